// Text, formatted text, barcodes and pictures on paper.
#include "regnmainwindow.h"

#include "extendedlineedit.h"
#include "qt_nohelpbuttonfiledialog.h"
#include "qt_utils.h"
#include "regntypes.h"
#include "ui_regnmainwindow.h"

namespace {

// The pages of stackedWidgetBarcodes.
enum BarcodePage { SimpleBarcodePage = 0, QrBarcodePage = 1, Pdf417BarcodePage = 2 };

// BarcodePrintType: drawn by the driver, by the register, or by the register
// with the driver's drawing as the fallback.
enum BarcodePrintType { BarcodeBySoftware = 0, BarcodeByHardware = 1, BarcodeAuto = 2 };

// The driver's switches are integer properties, so a button becomes 1 or 0 before it goes through
// setInt. Taking QAbstractButton lets the helper accept check boxes and radio buttons alike.
int checked(const QAbstractButton *button)
{
    return button->isChecked() ? 1 : 0;
}

}  // namespace

// --- text

void RegnMainWindow::on_pbtnPrintText_clicked()
{
    // PrintString gets no arguments here: wrap, alignment and text travel as driver properties, so
    // they have to be put before the command runs.
    guard([this] {
        setInt(&Regn::put_TextWrap, cmbData(ui->cmbTextWrap));
        setInt(&Regn::put_Alignment, cmbData(ui->cmbTextAlignment));
        // Text meant for the paper goes through ecrText first, here and in the two field slots
        // below. Barcode data and file names are put as typed.
        setBuff(&Regn::put_Caption, ecrText(ui->leText->text()));
        execMethod(&Regn::PrintString);
        resetError();
    });
}

void RegnMainWindow::on_pbtnAddField_clicked()
{
    // A field gets the three style switches and its text but neither wrap nor alignment; those are
    // put with on_pbtnPrintFormattedText_clicked. Both slots read the same text box, style boxes
    // and test-mode box, so a change in one of these widgets affects both.
    guard([this] {
        setInt(&Regn::put_TestMode, checked(ui->cbTextFieldTestMode));
        setInt(&Regn::put_FontNegative, checked(ui->cbFontNegative));
        setInt(&Regn::put_FontUnderline, checked(ui->cbFontUnderline));
        setInt(&Regn::put_FontBold, checked(ui->cbFontBold));
        setBuff(&Regn::put_Caption, ecrText(ui->leFieldText->text()));
        execMethod(&Regn::AddTextField);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPrintFormattedText_clicked()
{
    guard([this] {
        setInt(&Regn::put_TestMode, checked(ui->cbTextFieldTestMode));
        setInt(&Regn::put_TextWrap, cmbData(ui->cmbFmtTextWrap));
        setInt(&Regn::put_Alignment, cmbData(ui->cmbFmtTextAlignment));
        setInt(&Regn::put_FontNegative, checked(ui->cbFontNegative));
        setInt(&Regn::put_FontUnderline, checked(ui->cbFontUnderline));
        setInt(&Regn::put_FontBold, checked(ui->cbFontBold));
        // Double width, the print purpose and the font settings below go out with this command but
        // not with AddTextField.
        setInt(&Regn::put_FontDblWidth, checked(ui->cbFontDblWidth));
        setInt(&Regn::put_PrintPurpose, cmbData(ui->cmbPrintPurpose));
        // The receipt and the journal have separate settings: the CQ widgets feed the Receipt
        // properties and the CR widgets the Journal ones. Heights come from combo-box data, while
        // font index, brightness and line spacing are plain spin-box numbers. A new font setting
        // needs both halves.
        setInt(&Regn::put_ReceiptFont, ui->spinCQFontIndex->value());
        setInt(&Regn::put_ReceiptFontHeight, cmbData(ui->cmbCQFontHeight));
        setInt(&Regn::put_ReceiptBrightness, ui->spinCQFontBrightness->value());
        setInt(&Regn::put_ReceiptLinespacing, ui->spinCQFontLinespacing->value());
        setInt(&Regn::put_JournalFont, ui->spinCRFontIndex->value());
        setInt(&Regn::put_JournalFontHeight, cmbData(ui->cmbCRFontHeight));
        setInt(&Regn::put_JournalBrightness, ui->spinCRFontBrightness->value());
        setInt(&Regn::put_JournalLinespacing, ui->spinCRFontLinespacing->value());
        setBuff(&Regn::put_Caption, ecrText(ui->leFieldText->text()));
        execMethod(&Regn::PrintFormattedText);
        resetError();
    });
}

// --- barcodes

void RegnMainWindow::on_pbtnPrintBarcode_clicked()
{
    guard([this] {
        // The locker is a local of the lambda, so it lives from before the first put until after
        // resetError and covers the asynchronous print in between. Moving it into an inner block
        // would shorten that span.
        ScopedLocker locker(this, true);
        // The automatic type has no test of its own: it is what remains when neither of the first
        // two radio buttons is on. Software checked gives 0, hardware checked gives 1, neither
        // gives 2.
        const int printType = ui->rbBarcodeSoftware->isChecked()   ? BarcodeBySoftware
                              : ui->rbBarcodeHardware->isChecked() ? BarcodeByHardware
                                                                   : BarcodeAuto;
        setInt(&Regn::put_BarcodePrintType, printType);
        setInt(&Regn::put_BarcodeType, cmbData(ui->cmbBarcodeType));
        setBuff(&Regn::put_Barcode, ui->leBarcode->text());
        setDouble(&Regn::put_Scale, ui->spinBarcodeScale->value());
        setInt(&Regn::put_Alignment, cmbData(ui->cmbBarcodeAlignment));
        setInt(&Regn::put_LeftMargin, ui->spinBarcodeLeftMargine->value());
        setInt(&Regn::put_BarcodeControlCode, checked(ui->cbBarcodeCheckCRC));
        setInt(&Regn::put_PrintBarcodeText, checked(ui->cbBarcodePrintText));
        setInt(&Regn::put_BarcodeDeferredPrint, checked(ui->cbBarcodeDefferedPrint));
        setInt(&Regn::put_BottomMargin, ui->spinBarcodeBottomMargin->value());
        // The switch uses the same combo-box data that was put as BarcodeType, so the extra
        // properties match the type sent. Properties common to the kinds are put above it; a
        // property needed by one kind belongs in its case.
        switch (cmbData(ui->cmbBarcodeType)) {
        case Nox::Regn::BarcodeQr:
            setInt(&Regn::put_BarcodeVersion, ui->spinBarcodeQRVersion->value());
            // BarcodeCorrection is shared by two kinds of code with different sources: for QR it
            // is the data of a combo box, for PDF417 the number in a spin box. Moving this put
            // above the switch would send the wrong widget's value for one of them.
            setInt(&Regn::put_BarcodeCorrection, cmbData(ui->cmbBarcodeQRCorrection));
            setInt(&Regn::put_BarcodeEncoding, cmbData(ui->cmbBarcodeQREncoding));
            setInt(&Regn::put_BarcodeEncodingMode, cmbData(ui->cmbBarcodeQREncodingMode));
            break;
        case Nox::Regn::BarcodePdf417:
            setInt(&Regn::put_BarcodeCorrection, ui->spinBarcodePDFCorrection->value());
            setInt(&Regn::put_BarcodePackingMode, cmbData(ui->cmbBarcodePDFPackingMode));
            setInt(&Regn::put_BarcodeProportions, ui->spinBarcodePDFProportions->value());
            setInt(&Regn::put_BarcodePixelProportions, ui->spinBarcodePDFPixelProportions->value());
            setInt(&Regn::put_BarcodeRows, ui->spinBarcodePDFRows->value());
            setInt(&Regn::put_BarcodeColumns, ui->spinBarcodePDFColumns->value());
            // Rows, columns and proportions are put above whether or not their boxes are ticked.
            // The Use properties go out beside them as separate 1 or 0 switches, so unticking a
            // box does not hold back the number.
            setInt(&Regn::put_BarcodeUseColumns, checked(ui->cbBarcodePDFUseColumns));
            setInt(&Regn::put_BarcodeUseRows, checked(ui->cbBarcodePDFUseRows));
            setInt(&Regn::put_BarcodeUseProportions, checked(ui->cbBarcodePDFUseProprotions));
            setInt(&Regn::put_BarcodeUseCodeWords, checked(ui->cbBarcodePDFUseCodewords));
            setInt(&Regn::put_BarcodeUseCorrection, checked(ui->cbBarcodePDFUseCorrection));
            setInt(&Regn::put_BarcodeInvert, checked(ui->cbBarcodePDFInvert));
            break;
        default:
            // Types other than QR and PDF417 end up here and take a height. For the two matrix
            // kinds no height is put.
            setInt(&Regn::put_Height, ui->spinBarcodeSimpleHeight->value());
            break;
        }
        // Barcodes and pictures from a file use execMethodAsync under a locker, whereas the text
        // slots and the by-number slots use plain execMethod without one.
        execMethodAsync(&Regn::PrintBarcode);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPrintBarcodeByNumber_clicked()
{
    guard([this] {
        // A stored barcode is chosen by its number, so no type, data, scale or margin is put, just
        // the number and where to print it.
        setInt(&Regn::put_BarcodeNumber, ui->spinBarcodeNumber->value());
        setInt(&Regn::put_PrintPurpose, cmbData(ui->cmbBarcodePrintPurpose));
        execMethod(&Regn::PrintBarcodeByNumber);
        resetError();
    });
}

void RegnMainWindow::on_cmbBarcodeType_currentIndexChanged(int index)
{
    const BarcodePage page = index == Nox::Regn::BarcodeQr       ? QrBarcodePage
                             : index == Nox::Regn::BarcodePdf417 ? Pdf417BarcodePage
                                                                 : SimpleBarcodePage;
    // The enumerators double as page indexes, so reordering the pages of stackedWidgetBarcodes
    // means changing BarcodePage as well.
    ui->stackedWidgetBarcodes->setCurrentIndex(page);
}

// --- pictures

void RegnMainWindow::on_pbtnPrintPictureFromFile_clicked()
{
    guard([this] {
        ScopedLocker locker(this, true);
        setBuff(&Regn::put_FileName, ui->lePictureFilename->text());
        // The same margin box serves the picture stored in the device, so its value carries over
        // between the two picture buttons.
        setInt(&Regn::put_LeftMargin, ui->spinPictureLeftMargine->value());
        setDouble(&Regn::put_Scale, ui->spinPictureScale->value());
        setInt(&Regn::put_Alignment, cmbData(ui->cmbPictureAlignment));
        execMethodAsync(&Regn::PrintPicture);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPrintPictureFromDevice_clicked()
{
    guard([this] {
        // A stored picture takes a number and a left margin; the scale and alignment widgets have
        // no effect on this button.
        setInt(&Regn::put_PictureNumber, ui->spinPrintPictureNumber->value());
        setInt(&Regn::put_LeftMargin, ui->spinPictureLeftMargine->value());
        execMethod(&Regn::PrintPictureByNumber);
        resetError();
    });
}

void RegnMainWindow::on_toolbtnPictureFileNameDialog_clicked()
{
    // An empty name means that no file was chosen, and the path already in the field then stays as
    // it was.
    const QString name = askPictureFile();
    if (!name.isEmpty())
        ui->lePictureFilename->setText(name);
}

QString RegnMainWindow::askPictureFile()
{
    // The second argument of tr is a note that tells translators where the phrase is used and is
    // not displayed. The extensions in brackets are what the dialog filters on, so a translation
    // has to keep them.
    return NoHelpButtonFileDialog::getOpenFileName(this, tr("Открыть", "Диалог выбора рисунка"), QString(),
                                                   tr("Изображения (*.bmp *.png)", "Диалог выбора рисунка"));
}
