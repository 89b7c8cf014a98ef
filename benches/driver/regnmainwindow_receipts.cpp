// The sales side of a receipt: session, receipt control, positions of every
// kind, payments, discounts and taxes, cash, the cash total and the fiscal
// properties. Each slot puts its fields in a fixed order and runs one command;
// the first refused put ends it.
#include "regnmainwindow.h"

#include "extendedlineedit.h"
#include "qt_utils.h"
#include "regntypes.h"
#include "ui_regnmainwindow.h"

namespace {

// The fiscal data format's tag of the customer's address (telephone or
// e-mail) to which the electronic receipt goes.
const int CustomerAddressTag = 1008;
// Sent as FiscalPropertyPrint with the customer's address, where the other writing slots send the
// state of a check box.
const int PrintedTag = 1;

// The switches are integer properties, so a ticked box is sent as 1 and an empty one as 0.
int flag(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

}  // namespace

// This runs a second command after the caller's own, and it is called inside the caller's guard,
// so a failure here ends the slot before resetError. A slot that needs results of its own command
// should read them before calling this, since GetStatus works on the same driver properties.
void RegnMainWindow::refreshDevice()
{
    execMethod(&Regn::GetStatus);
    updateDeviceInfo();
}

// --- receipt control

void RegnMainWindow::on_pbtnOpenSession_clicked()
{
    guard([this] {
        // The password is put as typed, while the caption, being text to print, goes through
        // ecrText.
        setBuff(&Regn::put_UserPassword, ui->lePassword->text());
        setBuff(&Regn::put_Caption, ecrText(ui->leSessionCaption->text()));
        setInt(&Regn::put_TestMode, flag(ui->cbRegistrationTestMode));
        execMethod(&Regn::OpenSession);
        refreshDevice();
        resetError();
    });
}

void RegnMainWindow::on_pbtnOpenCheque_clicked()
{
    guard([this] {
        // The receipt type, the test mode and the printing switch have to be known to the driver
        // before OpenCheck. The panel is then refreshed, because opening a receipt changes the
        // state that it shows.
        setInt(&Regn::put_CheckType, cmbData(ui->cmbChequeType));
        setInt(&Regn::put_TestMode, flag(ui->cbRegistrationTestMode));
        setInt(&Regn::put_PrintCheck, flag(ui->cbPrintCheck));
        execMethod(&Regn::OpenCheck);
        refreshDevice();
        resetError();
    });
}

void RegnMainWindow::on_pbtnCloseCheque_clicked()
{
    guard([this] {
        // The payment type comes from the same combo box that payment() uses, so the choice left
        // there by the last payment also applies to closing.
        setInt(&Regn::put_TypeClose, cmbData(ui->cmbPaymentType));
        setInt(&Regn::put_TestMode, flag(ui->cbRegistrationTestMode));
        execMethod(&Regn::CloseCheck);
        refreshDevice();
        resetError();
    });
}

void RegnMainWindow::on_pbtnCancelCheque_clicked()
{
    guard([this] {
        execMethod(&Regn::CancelCheck);
        refreshDevice();
        resetError();
    });
}

void RegnMainWindow::on_pbtnNewDocument_clicked()
{
    guard([this] {
        // The mode and password are put for this command, and no refreshDevice follows, unlike the
        // session and receipt slots above.
        setInt(&Regn::put_Mode, cmbData(ui->cmbMode));
        setBuff(&Regn::put_UserPassword, ui->lePassword->text());
        execMethod(&Regn::NewDocument);
        resetError();
    });
}

// --- positions

// The position properties in their one order; each kind of slot puts a subset.
void RegnMainWindow::putPosition(PositionKind kind)
{
    // The kinds are nested, and the early returns cut the list short. An annulment stops after the
    // department with 7 properties, a correction after Summ with 15, a storno takes 17, and a sale
    // takes 18 because it also has PrintCheck. When adding a property, place it above the return
    // of the smallest kind that needs it; below that return it is silently left out.
    setInt(&Regn::put_TestMode, flag(ui->cbRegistrationTestMode));
    if (kind == SalePosition)
        setInt(&Regn::put_PrintCheck, flag(ui->cbPrintCheck));
    setInt(&Regn::put_EnableCheckSumm, flag(ui->cbCheckSumm));
    setInt(&Regn::put_TextWrap, cmbData(ui->cmbCommodityNameWrap));
    setBuff(&Regn::put_Name, ecrText(ui->leCommodityName->text()));
    setDouble(&Regn::put_Quantity, ui->spinQuantity->value());
    setDouble(&Regn::put_Price, ui->spinPrice->value());
    setInt(&Regn::put_Department, ui->spinDepartment->value());
    if (kind == AnnulmentPosition)
        return;
    // From here on come the tax and payment details, which annulments do without.
    setInt(&Regn::put_TaxNumber, cmbData(ui->cmbTaxNumber));
    setDouble(&Regn::put_TaxSum, ui->spinTaxSum->value());
    setInt(&Regn::put_TaxMode, cmbData(ui->cmbTaxMode));
    setInt(&Regn::put_PositionType, ui->spinPositionType->value());
    setInt(&Regn::put_PositionPaymentType, ui->spinPositionPaymentType->value());
    setBuff(&Regn::put_Classifier, ui->lePositionClassifier->text());
    setDouble(&Regn::put_PositionSum, ui->spinPositionSum->value());
    // Summ carries the discount information here, while the position's own total went into
    // PositionSum just above. Elsewhere Summ means the amount paid, the discount value or the cash
    // moved, so slots put it anew before their command.
    setDouble(&Regn::put_Summ, ui->spinPositionDiscountInfo->value());
    if (kind == CorrectionPosition)
        return;
    setInt(&Regn::put_PositionQuantityType, flag(ui->cbPiece));
    setInt(&Regn::put_UseOnlyTaxNumber, flag(ui->cbUseOnlyTaxNumber));
}

// A storno leaves the device panel as it was.
void RegnMainWindow::registerPosition(PositionKind kind, Command command)
{
    // The caller chooses two things, the set of properties and the command to run on them; the
    // order of steps is the same for the eleven slots below. The properties have to go first
    // because the command itself carries none of them.
    guard([this, kind, command] {
        putPosition(kind);
        execMethod(command);
        if (kind != StornoPosition)
            refreshDevice();
        resetError();
    });
}

// Sales, purchases and their returns send identical properties; the command alone decides what the
// register does with them.
void RegnMainWindow::on_pbtnSell_clicked() { registerPosition(SalePosition, &Regn::Registration); }
void RegnMainWindow::on_pbtnSellReturn_clicked() { registerPosition(SalePosition, &Regn::Return); }
void RegnMainWindow::on_pbtnBuy_clicked() { registerPosition(SalePosition, &Regn::Buy); }
void RegnMainWindow::on_pbtnBuyReturn_clicked() { registerPosition(SalePosition, &Regn::BuyReturn); }
// A storno sends what a sale does except PrintCheck.
void RegnMainWindow::on_pbtnStorno_clicked() { registerPosition(StornoPosition, &Regn::Storno); }
// The four corrections leave out the piece switch and the tax-number-only switch.
void RegnMainWindow::on_pbtnCorrection_clicked() { registerPosition(CorrectionPosition, &Regn::Correction); }
void RegnMainWindow::on_pbtnReturnCorrection_clicked()
{
    registerPosition(CorrectionPosition, &Regn::ReturnCorrection);
}
void RegnMainWindow::on_pbtnBuyCorrection_clicked() { registerPosition(CorrectionPosition, &Regn::BuyCorrection); }
void RegnMainWindow::on_pbtnBuyReturnCorrection_clicked()
{
    registerPosition(CorrectionPosition, &Regn::BuyReturnCorrection);
}
// Annulments send the shortest set: name, quantity, price and department with the test, sum-check
// and wrap settings. Tax and position-sum widgets have no effect on them.
void RegnMainWindow::on_pbtnSellAnnulate_clicked() { registerPosition(AnnulmentPosition, &Regn::Annulate); }
void RegnMainWindow::on_pbtnBuyAnnulate_clicked() { registerPosition(AnnulmentPosition, &Regn::BuyAnnulate); }

// The position sum follows price and quantity, and stays editable.
void RegnMainWindow::on_spinQuantity_valueChanged(double quantity)
{
    // The new quantity comes from the signal and the price from its box: 2.5 at 10.20 gives 25.50.
    // A sum typed by hand lasts until the quantity or the price changes next. The box rounds the
    // product to its own decimals and holds it within its range.
    ui->spinPositionSum->setValue(ui->spinPrice->value() * quantity);
}

void RegnMainWindow::on_spinPrice_valueChanged(double price)
{
    // The mirror of the quantity slot. Both are needed, since either factor may be the last one
    // edited.
    ui->spinPositionSum->setValue(ui->spinQuantity->value() * price);
}

// --- payments

void RegnMainWindow::payment(Command command)
{
    guard([this, command] {
        // Payments share the test-mode box with the receipt and position slots, not the one on the
        // discount or cash tab.
        setInt(&Regn::put_TestMode, flag(ui->cbRegistrationTestMode));
        setDouble(&Regn::put_Summ, ui->spinPaymentSumm->value());
        setInt(&Regn::put_TypeClose, cmbData(ui->cmbPaymentType));
        execMethod(command);
        // The remainder and the change are results of the command, so they are read after it and
        // before anything else is run. If the command fails, both boxes keep their earlier
        // numbers.
        ui->spinRemainder->setValue(getDouble(&Regn::get_Remainder));
        ui->spinChange->setValue(getDouble(&Regn::get_Change));
        resetError();
    });
}

void RegnMainWindow::on_pbtnPayment_clicked() { payment(&Regn::Payment); }
void RegnMainWindow::on_pbtnStornoPayment_clicked() { payment(&Regn::StornoPayment); }

// --- discounts, charges and taxes (the tab's own test-mode box)

void RegnMainWindow::discount(Command command)
{
    guard([this, command] {
        setInt(&Regn::put_TestMode, flag(ui->cbDiscountTestMode));
        // Summ takes the number in the value box whatever discount type is chosen; the type
        // travels separately in DiscountType.
        setDouble(&Regn::put_Summ, ui->spinDiscountValue->value());
        setInt(&Regn::put_DiscountType, cmbData(ui->cmbDiscountType));
        setInt(&Regn::put_Destination, cmbData(ui->cmbDestination));
        setInt(&Regn::put_DiscountNumber, ui->spinDiscountNumber->value());
        execMethod(command);
        resetError();
    });
}

// A discount and a charge differ in the command alone, so the sign is not expressed in the value.
void RegnMainWindow::on_pbtnDiscount_clicked() { discount(&Regn::Discount); }
void RegnMainWindow::on_pbtnCharge_clicked() { discount(&Regn::Charge); }

void RegnMainWindow::on_pbtnTax_clicked()
{
    guard([this] {
        setInt(&Regn::put_TestMode, flag(ui->cbDiscountTestMode));
        setInt(&Regn::put_TaxNumber, cmbData(ui->cmbReceiptTaxNumber));
        // The tax amount is read from the discount value box, so this box serves four buttons:
        // discount, charge, tax and tax storno.
        setDouble(&Regn::put_Summ, ui->spinDiscountValue->value());
        setInt(&Regn::put_Destination, cmbData(ui->cmbDestination));
        execMethod(&Regn::SummTax);
        resetError();
    });
}

void RegnMainWindow::on_pbtnStornoTax_clicked()
{
    guard([this] {
        // The same inputs as for the tax itself, but without a destination.
        setInt(&Regn::put_TestMode, flag(ui->cbDiscountTestMode));
        setInt(&Regn::put_TaxNumber, cmbData(ui->cmbReceiptTaxNumber));
        setDouble(&Regn::put_Summ, ui->spinDiscountValue->value());
        execMethod(&Regn::StornoTax);
        resetError();
    });
}

void RegnMainWindow::on_pbtnResetChargeDiscount_clicked()
{
    guard([this] {
        execMethod(&Regn::ResetChargeDiscount);
        resetError();
    });
}

// --- cash and the cash total

void RegnMainWindow::cash(Command command)
{
    guard([this, command] {
        // Income and outcome share this amount box and the cash tab's own test-mode box; the
        // direction lies in the command.
        setDouble(&Regn::put_Summ, ui->spinCashSumm->value());
        setInt(&Regn::put_TestMode, flag(ui->cbCashTestMode));
        execMethod(command);
        resetError();
    });
}

void RegnMainWindow::on_pbtnCashIncome_clicked() { cash(&Regn::CashIncome); }
void RegnMainWindow::on_pbtnCashOutcome_clicked() { cash(&Regn::CashOutcome); }

void RegnMainWindow::on_pbtnCashGetSumm_clicked()
{
    guard([this] {
        execMethod(&Regn::GetSumm);
        // The total is written into the very box that cash() reads. Pressing income or outcome
        // straight afterwards would therefore move the whole queried total unless the amount is
        // changed first.
        ui->spinCashSumm->setValue(getDouble(&Regn::get_Summ));
        resetError();
    });
}

void RegnMainWindow::on_pbtnQueryGetSumm_clicked()
{
    guard(
        [this] {
            execMethod(&Regn::GetSumm);
            // The same query as above, shown as text with two decimals, so 1500 reads "1500.00".
            // The amount box of the cash tab is not touched.
            ui->teQueryResult->setPlainText(tr("Сумма: %1").arg(QString::number(getDouble(&Regn::get_Summ), 'f', 2)));
            resetError();
        },
        [this] { ui->teQueryResult->clear(); });
}

// --- fiscal properties

void RegnMainWindow::on_pbtnAddFiscalProperty_clicked()
{
    guard([this] {
        // This slot has its own set of widgets, the ones with Pos in their names, and ends in
        // AddFiscalProperty, whereas the two slots that write properties use WriteFiscalProperty.
        setInt(&Regn::put_FiscalPropertyNumber, ui->spinPosFiscalPropertyNumber->value());
        setInt(&Regn::put_FiscalPropertyPrint, flag(ui->cbPosFiscalPropertyPrint));
        setInt(&Regn::put_FiscalPropertyType, cmbData(ui->cmbPosFiscalPropertyType));
        setBuff(&Regn::put_FiscalPropertyValue, ui->lePosFiscalPropertyValue->text());
        execMethod(&Regn::AddFiscalProperty);
        resetError();
    });
}

void RegnMainWindow::on_pbtnRecWriteFiscalProperty_clicked()
{
    guard([this] {
        // The number, the print switch and the type are fixed, so the form supplies just the
        // address. The type has to be the string one because the value is text, and the general
        // slot's widgets are neither read nor changed.
        setInt(&Regn::put_FiscalPropertyNumber, CustomerAddressTag);
        setInt(&Regn::put_FiscalPropertyPrint, PrintedTag);
        setInt(&Regn::put_FiscalPropertyType, Nox::Regn::FiscalString);
        setBuff(&Regn::put_FiscalPropertyValue, ui->leUserAddressFiscalProperty->text());
        execMethod(&Regn::WriteFiscalProperty);
        resetError();
    });
}

void RegnMainWindow::on_pbtnResetFiscalProperties_clicked()
{
    guard([this] {
        execMethod(&Regn::ResetFiscalProperties);
        resetError();
    });
}

void RegnMainWindow::on_pbtnWriteFiscalProperty_clicked()
{
    guard([this] {
        setInt(&Regn::put_FiscalPropertyNumber, ui->spinFiscalPropertyNumber->value());
        setInt(&Regn::put_FiscalPropertyPrint, flag(ui->cbFiscalPropertyPrint));
        setInt(&Regn::put_FiscalPropertyType, cmbData(ui->cmbFiscalPropertyType));
        setBuff(&Regn::put_FiscalPropertyValue, ui->leFiscalPropertyValue->text());
        // The user switch is put here alone; the address slot and the position slot do not send
        // it.
        setInt(&Regn::put_FiscalPropertyUser, flag(ui->cbFiscalPropertyUser));
        execMethod(&Regn::WriteFiscalProperty);
        resetError();
    });
}

void RegnMainWindow::on_pbtnReadFiscalProperty_clicked()
{
    guard([this] {
        // The type and the number tell the driver which property to fetch and how to treat it, so
        // they go before the command.
        setInt(&Regn::put_FiscalPropertyType, cmbData(ui->cmbFiscalPropertyType));
        setInt(&Regn::put_FiscalPropertyNumber, ui->spinFiscalPropertyNumber->value());
        execMethod(&Regn::ReadFiscalProperty);
        // The answer lands in the same field that on_pbtnWriteFiscalProperty_clicked sends, so a
        // value can be read, edited and written back under the same number and type. A failed read
        // leaves the field as it was.
        ui->leFiscalPropertyValue->setText(getBuff(&Regn::get_FiscalPropertyValue));
        resetError();
    });
}
