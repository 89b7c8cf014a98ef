// The query and receipt slots of the driver bench window against the
// recording fake driver: what each puts, in which order, which command runs,
// where a refused step stops the script, and what the window shows.
#include "qt_utils.h"
#include "regnvocabulary.h"
#include "windowslots.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>

#include "extendedlineedit.h"

#include <functional>
#include <vector>

namespace {

const QString MissingDevice = "Несуществующее устройство";
// What the cheque state label shows after a refresh when get_CheckState is scripted as 1.
const QString RefreshedChequeState = "Чек продажи / прихода";

// The position table's properties as the form below puts them, by number.
QStringList position(const std::vector<int> &numbers)
{
    // The order is the order of the puts, and the columns below refer to it by position, so an
    // entry inserted in the middle shifts all the numbers after it. The sum 16.4 is deliberately
    // not price times quantity, 15.375, which shows that the sum field is what gets put.
    static const QStringList properties = {
        "put_TestMode(1)", "put_PrintCheck(0)", "put_EnableCheckSumm(1)", "put_TextWrap(2)",
        "put_Name(\"Хлеб\t1\")", "put_Quantity(1.5)", "put_Price(10.25)", "put_Department(3)",
        "put_TaxNumber(4)", "put_TaxSum(1.25)", "put_TaxMode(1)", "put_PositionType(4)",
        "put_PositionPaymentType(3)", "put_Classifier(\"0401\")", "put_PositionSum(16.4)", "put_Summ(-2.5)",
        "put_PositionQuantityType(1)", "put_UseOnlyTaxNumber(0)"};
    QStringList lines;
    // Numbers count from 1: {1, 3} gives put_TestMode(1) and put_EnableCheckSumm(1). One outside 1
    // to 18 has no entry.
    for (int number : numbers)
        lines << properties.at(number - 1);
    return lines;
}

const std::vector<int> SaleColumn = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
// As for a sale but without 2, put_PrintCheck.
const std::vector<int> StornoColumn = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
// Leaves out 2 and also 17 and 18, the quantity type and the tax-number-only flag.
const std::vector<int> CorrectionColumn = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Stops at 8, the department: no tax, position type, classifier or sum is put.
const std::vector<int> AnnulmentColumn = {1, 3, 4, 5, 6, 7, 8};

// One press of a button on the filled form. The same row serves the success test, the refusal test
// and the test without a device.
struct SlotRow
{
    // Object name of the button; it may recur in several rows that differ in their adjustment.
    const char *button;
    QStringList log;                  // puts and commands, in order
    // Runs after the form is filled, so it has the last word on the field it changes; empty for
    // most buttons.
    std::function<void(RegnMainWindow *)> adjust = {};  // a change to the form below
    // Null means that a failure leaves every result box as it was.
    const char *emptiedOnFailure = nullptr;              // a result box a failure empties
};

// Lets a row append commands to a column of puts. The sum is taken from the left:
// position(SaleColumn) has 18 lines, with "Registration()" 19, with "GetStatus()" 20. The first
// list is copied, not changed.
QStringList operator+(const QStringList &first, const char *line)
{
    QStringList joined = first;
    joined << line;
    return joined;
}

// Gives the adjustments above the fixture, which are handed only the window, access to a field by
// type and name; null when there is none.
template <class T>
T *field(RegnMainWindow *window, const char *name)
{
    return window->findChild<T *>(name);
}

const std::vector<SlotRow> &slotRows()
{
    // Built on the first call and shared by the tests. A log is exact: a put added to a slot,
    // dropped or moved has to be changed here too. GetStatus() at the end marks a slot that
    // refreshes the device panel, which Storno, the payments and NewDocument do not. The rows with
    // an adjustment cover an empty selection, put as -1, and an empty password, put as "".
    static const std::vector<SlotRow> rows = {
        {"pbtnOpenSession", {"put_UserPassword(\"31\")", "put_Caption(\"Смена\t5\")", "put_TestMode(1)",
                             "OpenSession()", "GetStatus()"}},
        {"pbtnOpenCheque", {"put_CheckType(7)", "put_TestMode(1)", "put_PrintCheck(0)", "OpenCheck()", "GetStatus()"}},
        {"pbtnOpenCheque", {"put_CheckType(-1)", "put_TestMode(1)", "put_PrintCheck(0)", "OpenCheck()", "GetStatus()"},
         [](RegnMainWindow *w) { field<QComboBox>(w, "cmbChequeType")->setCurrentIndex(-1); }},
        {"pbtnCloseCheque", {"put_TypeClose(3)", "put_TestMode(1)", "CloseCheck()", "GetStatus()"}},
        {"pbtnCancelCheque", {"CancelCheck()", "GetStatus()"}},
        {"pbtnNewDocument", {"put_Mode(4)", "put_UserPassword(\"31\")", "NewDocument()"}},
        {"pbtnNewDocument", {"put_Mode(4)", "put_UserPassword(\"\")", "NewDocument()"},
         [](RegnMainWindow *w) { field<QLineEdit>(w, "lePassword")->clear(); }},
        {"pbtnSell", position(SaleColumn) + "Registration()" + "GetStatus()"},
        {"pbtnSellReturn", position(SaleColumn) + "Return()" + "GetStatus()"},
        {"pbtnBuy", position(SaleColumn) + "Buy()" + "GetStatus()"},
        {"pbtnBuyReturn", position(SaleColumn) + "BuyReturn()" + "GetStatus()"},
        {"pbtnStorno", position(StornoColumn) + "Storno()"},
        {"pbtnCorrection", position(CorrectionColumn) + "Correction()" + "GetStatus()"},
        {"pbtnReturnCorrection", position(CorrectionColumn) + "ReturnCorrection()" + "GetStatus()"},
        {"pbtnBuyCorrection", position(CorrectionColumn) + "BuyCorrection()" + "GetStatus()"},
        {"pbtnBuyReturnCorrection", position(CorrectionColumn) + "BuyReturnCorrection()" + "GetStatus()"},
        {"pbtnSellAnnulate", position(AnnulmentColumn) + "Annulate()" + "GetStatus()"},
        {"pbtnBuyAnnulate", position(AnnulmentColumn) + "BuyAnnulate()" + "GetStatus()"},
        {"pbtnPayment", {"put_TestMode(1)", "put_Summ(50)", "put_TypeClose(3)", "Payment()"}},
        {"pbtnStornoPayment", {"put_TestMode(1)", "put_Summ(50)", "put_TypeClose(3)", "StornoPayment()"}},
        // The discounts tab's own test-mode box, unticked below.
        {"pbtnDiscount", {"put_TestMode(0)", "put_Summ(7.5)", "put_DiscountType(1)", "put_Destination(1)",
                          "put_DiscountNumber(2)", "Discount()"}},
        {"pbtnCharge", {"put_TestMode(0)", "put_Summ(7.5)", "put_DiscountType(1)", "put_Destination(1)",
                        "put_DiscountNumber(2)", "Charge()"}},
        {"pbtnTax", {"put_TestMode(0)", "put_TaxNumber(3)", "put_Summ(7.5)", "put_Destination(1)", "SummTax()"}},
        {"pbtnStornoTax", {"put_TestMode(0)", "put_TaxNumber(3)", "put_Summ(7.5)", "StornoTax()"}},
        {"pbtnResetChargeDiscount", {"ResetChargeDiscount()"}},
        {"pbtnCashIncome", {"put_Summ(250.75)", "put_TestMode(0)", "CashIncome()"}},
        {"pbtnCashOutcome", {"put_Summ(250.75)", "put_TestMode(0)", "CashOutcome()"}},
        {"pbtnCashGetSumm", {"GetSumm()"}},
        {"pbtnQueryGetSumm", {"GetSumm()"}, {}, "teQueryResult"},
        {"pbtnAddFiscalProperty", {"put_FiscalPropertyNumber(1191)", "put_FiscalPropertyPrint(1)",
                                   "put_FiscalPropertyType(5)", "put_FiscalPropertyValue(\"доп\")",
                                   "AddFiscalProperty()"}},
        // The customer's address, whatever the fiscal storage page holds.
        {"pbtnRecWriteFiscalProperty", {"put_FiscalPropertyNumber(1008)", "put_FiscalPropertyPrint(1)",
                                        "put_FiscalPropertyType(5)", "put_FiscalPropertyValue(\"+79990001122\")",
                                        "WriteFiscalProperty()"}},
        {"pbtnResetFiscalProperties", {"ResetFiscalProperties()"}},
        {"pbtnWriteFiscalProperty", {"put_FiscalPropertyNumber(1084)", "put_FiscalPropertyPrint(0)",
                                     "put_FiscalPropertyType(2)", "put_FiscalPropertyValue(\"abc\")",
                                     "put_FiscalPropertyUser(1)", "WriteFiscalProperty()"}},
        {"pbtnReadFiscalProperty", {"put_FiscalPropertyType(2)", "put_FiscalPropertyNumber(1084)",
                                    "ReadFiscalProperty()"}},
        {"pbtnGetStatus", {"GetStatus()"}},
        {"pbtnQueryGetStatus", {"GetStatus()"}, {}, "teQueryResult"},
        {"pbtnGetRegister", {"put_RegisterNumber(20)", "put_Count(7)", "put_TypeClose(2)", "put_CheckType(4)",
                             "put_OperationType(6)", "put_DiscountNumber(5)", "put_TaxNumber(6)",
                             "put_CounterType(2)", "put_StepCounterType(1)", "put_PowerSupplyType(2)",
                             "put_CounterDimension(1)", "put_Department(9)", "GetRegister()"},
         {}, "teRegisterData"},
        {"pbtnGetRegister", {"put_RegisterNumber(-1)", "put_Count(7)", "put_TypeClose(2)", "put_CheckType(4)",
                             "put_OperationType(6)", "put_DiscountNumber(5)", "put_TaxNumber(6)",
                             "put_CounterType(2)", "put_StepCounterType(1)", "put_PowerSupplyType(2)",
                             "put_CounterDimension(1)", "put_Department(9)", "GetRegister()"},
         [](RegnMainWindow *w) { field<QComboBox>(w, "cmbRegisterNumber")->setCurrentIndex(-1); }, "teRegisterData"},
    };
    return rows;
}

// Fills the form with known values, presses slots and compares the log and the result fields. The
// short setters below skip a field that is not found instead of using a null pointer.
class RegnSlotTest : public RegnWindowTest
{
protected:
    void set(const char *name, int value)
    {
        // A Qt spin box clamps to its range, so a value outside it would be put as something else
        // than written here.
        if (auto *box = child<QSpinBox>(name))
            box->setValue(value);
    }
    void setMoney(const char *name, double value)
    {
        // The box also rounds to its number of decimals, so the values used must fit them.
        if (auto *box = child<QDoubleSpinBox>(name))
            box->setValue(value);
    }
    void check(const char *name, bool checked)
    {
        if (auto *box = child<QCheckBox>(name))
            box->setChecked(checked);
    }
    void select(const char *name, int key)
    {
        // Selects by the item's key, not by its index; the same key is what the log shows, as in
        // put_Mode(4).
        if (auto *box = child<QComboBox>(name))
            QComboSelect(box, key);
    }
    void type(const char *name, const QString &text)
    {
        if (auto *edit = child<QLineEdit>(name))
            edit->setText(text);
    }

    // Known values in every field the slots read; each differs from the
    // form's start value.
    void fillForm()
    {
        type("lePassword", "31");
        select("cmbMode", 4);
        // The double-width mark in the field reaches the driver as a tab, hence "Смена\t5" in the
        // expected caption.
        child<ExtendedLineEdit>("leSessionCaption")->setText(QString("Смена") + DoubleWidthChar + "5");
        // Ticked here while the discount and cash boxes are unticked, so a slot that reads another
        // tab's box puts the wrong value.
        check("cbRegistrationTestMode", true);
        check("cbPrintCheck", false);
        check("cbCheckSumm", true);
        select("cmbChequeType", 7);
        select("cmbPaymentType", 3);
        select("cmbCommodityNameWrap", 2);
        child<ExtendedLineEdit>("leCommodityName")->setText(QString("Хлеб") + DoubleWidthChar + "1");
        setMoney("spinQuantity", 1.5);
        setMoney("spinPrice", 10.25);
        set("spinDepartment", 3);
        // Three fields feed put_TaxNumber, each with its own value: 4 for a position, 3 for the
        // receipt tax, 6 for a register.
        select("cmbTaxNumber", 4);
        setMoney("spinTaxSum", 1.25);
        select("cmbTaxMode", 1);
        set("spinPositionType", 4);
        set("spinPositionPaymentType", 3);
        type("lePositionClassifier", "0401");
        // Has to come after quantity and price, because changing either recalculates the sum and
        // would overwrite 16.4.
        setMoney("spinPositionSum", 16.4);
        // put_Summ has four sources, filled with -2.5, 50, 7.5 and 250.75, so the log tells which
        // one a slot read.
        setMoney("spinPositionDiscountInfo", -2.5);
        check("cbPiece", true);
        check("cbUseOnlyTaxNumber", false);
        setMoney("spinPaymentSumm", 50);
        set("spinPosFiscalPropertyNumber", 1191);
        check("cbPosFiscalPropertyPrint", true);
        select("cmbPosFiscalPropertyType", 5);
        type("lePosFiscalPropertyValue", "доп");
        // Differs from both other property values, so the row for the customer's address shows
        // that it is taken from this field.
        type("leUserAddressFiscalProperty", "+79990001122");
        check("cbDiscountTestMode", false);
        setMoney("spinDiscountValue", 7.5);
        select("cmbDiscountType", 1);
        select("cmbDestination", 1);
        set("spinDiscountNumber", 2);
        select("cmbReceiptTaxNumber", 3);
        // Also a result field, overwritten by the cash total, so it needs filling again before
        // each press.
        setMoney("spinCashSumm", 250.75);
        check("cbCashTestMode", false);
        set("spinFiscalPropertyNumber", 1084);
        check("cbFiscalPropertyPrint", false);
        select("cmbFiscalPropertyType", 2);
        type("leFiscalPropertyValue", "abc");
        check("cbFiscalPropertyUser", true);
        select("cmbRegisterNumber", 20);
        set("spinRegisterCounter", 7);
        select("cmbRegisterPaymentType", 2);
        select("cmbRegisterChequeType", 4);
        select("cmbOperationType", 6);
        set("spinDiscountTypeNumber", 5);
        set("spinTaxTypeNumber", 6);
        select("cmbCounterType", 2);
        select("cmbStepCounterType", 1);
        select("cmbPowerSupplyType", 2);
        select("cmbCounterDimension", 1);
        set("spinRegisterDepartment", 9);
    }

    void prepareRow(const SlotRow &row)
    {
        // Repeated for every press, since an earlier one may have written into the fields and an
        // earlier row's adjustment would otherwise remain.
        fillForm();
        // An empty std::function throws when called, hence the test.
        if (row.adjust)
            row.adjust(window.get());
        // Placeholders no slot produces: after the press they tell a field that was written from
        // one left alone.
        child<QLabel>("lbChequeState")->setText("-");
        child<QTextEdit>("teQueryResult")->setPlainText("earlier");
        child<QTextEdit>("teRegisterData")->setPlainText("earlier");
        window->setError("earlier");
        // Last, so the log examined after the press starts with the press and not with the
        // preparation.
        markLog();
    }

    // The fields the slots write their results into.
    QStringList results() const
    {
        QStringList shown;
        // Taken as displayed text, which makes before and after comparable as one list.
        for (const char *name : {"spinRemainder", "spinChange", "spinCashSumm", "spinPositionSum"})
            shown << child<QDoubleSpinBox>(name)->text();
        // Both an input and a result: its text is put when writing a property and replaced when
        // reading one.
        shown << child<QLineEdit>("leFiscalPropertyValue")->text();
        shown << child<QTextEdit>("teQueryResult")->toPlainText();
        shown << child<QTextEdit>("teRegisterData")->toPlainText();
        shown << child<QDateEdit>("dateEdit")->text() << child<QTimeEdit>("timeEdit")->text();
        shown << child<QLabel>("lbChequeState")->text();
        return shown;
    }
};

QString opOf(const QString &line)
{
    // "put_Summ(50)" gives "put_Summ", the name under which results are scripted. A line without a
    // bracket comes back whole, since left() with -1 returns the entire string.
    return line.left(line.indexOf('('));
}

// Every slot with the form above: its puts and its command in order; the
// slots that refresh the device panel run GetStatus and reread it.
TEST_F(RegnSlotTest, EachSlotPutsItsFieldsInOrderAndRunsItsCommand)
{
    // Scripted once for all rows; a refresh turns it into the label text compared below.
    regn->setNumbers("get_CheckState", {1});
    for (const SlotRow &row : slotRows()) {
        SCOPED_TRACE(row.button);
        prepareRow(row);
        pressButton(window.get(), row.button);
        EXPECT_EQ(log(), row.log);
        EXPECT_EQ(errorText(), "");
        // Derived from the expected log, so the label must change exactly where GetStatus is
        // expected and keep its "-" elsewhere.
        const bool refreshes = row.log.contains("GetStatus()");
        EXPECT_EQ(child<QLabel>("lbChequeState")->text(), refreshes ? RefreshedChequeState : "-");
    }
}

// A tab's "Тестовый режим" box is read by that tab's operations and by no
// other: one box ticked at a time, one button per operation that puts it.
TEST_F(RegnSlotTest, EachTabsTestModeBoxGovernsOnlyThatTabsOperations)
{
    // Needs no filled form, because only the test mode put is compared. Three boxes times eleven
    // buttons make 33 presses.
    const struct
    {
        const char *box;
        std::vector<const char *> buttons;
    } tabs[] = {
        {"cbRegistrationTestMode", {"pbtnOpenSession", "pbtnOpenCheque", "pbtnCloseCheque", "pbtnSell", "pbtnPayment"}},
        {"cbDiscountTestMode", {"pbtnDiscount", "pbtnCharge", "pbtnTax", "pbtnStornoTax"}},
        {"cbCashTestMode", {"pbtnCashIncome", "pbtnCashOutcome"}},
    };
    for (const auto &ticked : tabs) {
        // Elements are compared by address, so exactly one box is ticked in each round.
        for (const auto &tab : tabs)
            check(tab.box, &tab == &ticked);
        for (const auto &tab : tabs) {
            for (const char *button : tab.buttons) {
                SCOPED_TRACE(std::string(ticked.box) + " ticked, " + button);
                markLog();
                pressButton(window.get(), button);
                const QStringList puts = log().filter("put_TestMode(");
                // Comparing the whole filtered list also requires that the operation puts the test
                // mode just once.
                EXPECT_EQ(puts, QStringList{&tab == &ticked ? "put_TestMode(1)" : "put_TestMode(0)"});
            }
        }
    }
}

// Whichever step the driver refuses, nothing after it runs: no later put, no
// command, no refresh; the refusal is shown and the results stay.
TEST_F(RegnSlotTest, TheFirstRefusedStepEndsTheScript)
{
    // These answers differ from what the fields hold, so a slot that went on reading after a
    // refusal would be caught by the comparison of results.
    regn->setNumbers("get_CheckState", {1});
    regn->setNumbers("get_Remainder", {9});
    regn->setNumbers("get_Change", {8});
    regn->setNumbers("get_Summ", {7});
    regn->setText("get_FiscalPropertyValue", L"read");
    for (const SlotRow &row : slotRows()) {
        // Each line of the log is refused in turn, commands and the final GetStatus included: the
        // four lines of pbtnPayment give four presses.
        for (int step = 0; step < row.log.size(); ++step) {
            SCOPED_TRACE(QString("%1 refused at %2").arg(row.button, row.log[step]).toStdString());
            prepareRow(row);
            // Taken after the preparation, so it holds the filled values and placeholders.
            const QStringList before = results();
            // Refusal goes by name, not by position. It hits the intended step because no name
            // occurs twice within a row.
            const std::string op = opOf(row.log[step]).toStdString();
            const QString refusal = scriptFailure(op, -3803, "Неверная цена (сумма)");
            pressButton(window.get(), row.button);
            // Withdrawn before the checks, so the next step meets a driver that accepts this call
            // again.
            regn->setResult(op, 0);

            // The refused call is logged, hence the + 1: pbtnPayment refused at step 2,
            // put_TypeClose, leaves three puts and no Payment().
            EXPECT_EQ(log(), row.log.mid(0, step + 1));
            EXPECT_EQ(errorText(), refusal);
            if (row.emptiedOnFailure) {
                auto *box = child<QTextEdit>(row.emptiedOnFailure);
                EXPECT_EQ(box->toPlainText(), "");
                // Puts back the placeholder, so the comparison below can cover all fields, this
                // box included.
                box->setPlainText("earlier");
            }
            EXPECT_EQ(results(), before);
        }
    }
}

TEST_F(RegnSlotTest, WithoutADeviceEverySlotShowsTheMissingDeviceTextAndChangesNothing)
{
    // Once is enough, as no row adds a device again.
    click("pbtnRemoveDevice");
    for (const SlotRow &row : slotRows()) {
        SCOPED_TRACE(row.button);
        prepareRow(row);
        const QStringList before = results();
        pressButton(window.get(), row.button);
        EXPECT_TRUE(log().isEmpty());
        EXPECT_EQ(errorText(), MissingDevice);
        // Unlike a refusal by the driver, a missing device does not even empty the query and
        // register boxes.
        EXPECT_EQ(results(), before);
    }
}

// The sum follows price and quantity at once, and a sum typed afterwards is
// the one registered.
TEST_F(RegnSlotTest, PositionSumFollowsPriceAndQuantityAndATypedSumIsPut)
{
    auto *sum = child<QDoubleSpinBox>("spinPositionSum");
    // The sum shown at the start, before any edit.
    EXPECT_EQ(sum->text(), "12.90");
    setMoney("spinQuantity", 3);
    // Three times the start price of 5.50.
    EXPECT_EQ(sum->text(), "16.50");
    setMoney("spinPositionSum", 20);
    // Changing the price discards the typed 20 in favour of 10 times 3.
    setMoney("spinPrice", 10);
    EXPECT_EQ(sum->text(), "30.00");
    // Typed last and different from the calculated 30, so the log shows which of the two is
    // registered.
    setMoney("spinPositionSum", 27.35);
    markLog();
    pressButton(window.get(), "pbtnSell");
    // Only these lines are looked for, because the rest of the form keeps its start values here.
    EXPECT_TRUE(log().contains("put_PositionSum(27.35)")) << log().join(", ").toStdString();
    EXPECT_TRUE(log().contains("put_Price(10)"));
    EXPECT_TRUE(log().contains("put_Quantity(3)"));
}

TEST_F(RegnSlotTest, PaymentsShowTheRemainderAndChangeTheDriverReports)
{
    // Remainder and change trade places between the first two rows, so a value left from the press
    // before or a swap of the two fields would fail.
    const struct
    {
        const char *button;
        double remainder, change;
        QString remainderText, changeText;
    } rows[] = {
        {"pbtnPayment", 0, 7.1, "0.00", "7.10"},
        {"pbtnPayment", 12.5, 0, "12.50", "0.00"},
        {"pbtnStornoPayment", 30.25, 0, "30.25", "0.00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        regn->setNumbers("get_Remainder", {row.remainder});
        regn->setNumbers("get_Change", {row.change});
        pressButton(window.get(), row.button);
        EXPECT_EQ(child<QDoubleSpinBox>("spinRemainder")->text(), row.remainderText);
        EXPECT_EQ(child<QDoubleSpinBox>("spinChange")->text(), row.changeText);
    }
}

// The cash total in both places: the money box, and the query text with two
// decimals and a point, also in a Russian locale.
TEST_F(RegnSlotTest, CashTotalIsShownWithTwoDecimals)
{
    // Saved before the loop and restored after it, because the default locale outlives the test.
    const QLocale previous;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        regn->setNumbers("get_Summ", {1234.5});
        pressButton(window.get(), "pbtnQueryGetSumm");
        // A Russian locale would write 1234,50, so the point shows that the text ignores the
        // default locale.
        EXPECT_EQ(child<QTextEdit>("teQueryResult")->toPlainText(), "Сумма: 1234.50");
        pressButton(window.get(), "pbtnCashGetSumm");
        // Compared as a number, so the check does not depend on how the box prints its decimals.
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("spinCashSumm")->value(), 1234.5);
    }
    QLocale::setDefault(previous);
}

}  // namespace
