/*
 * Turns each button press into task text and writes it out as a file. Handlers read the form, pass
 * the values through numberOf() or fieldText(), and give a keyword with its fields to
 * writeCommand(), which ends in writeFile(). No connect() calls are needed: setupUi() binds the
 * handlers by their on_<object>_<signal> names, so a widget and its slot must be renamed together.
 * Apart from the form itself, only the chosen picture's path is kept between presses; what was
 * sent before is not tracked, so the order of commands is the operator's.
 */
#include "xcommandsdialog.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QIntValidator>
#include <QMessageBox>
#include <QPixmap>

#include <iterator>

#include "osettings.h"
#include "ui_xcommandsdialog.h"
#include "xtaskfiles.h"

namespace {

// The name every task file of this window starts with.
const char *const taskFileName = "manualCommand";

// Bounds of the price, quantity and tendered amount fields.
const int maxFieldNumber = 99999999;

// The tag the tag field offers first: the buyer's e-mail address or telephone.
const int buyerAddressTag = 1008;

// Data types of a fiscal tag: caption and the code written (there is no 4).
const struct {
    const char *caption;
    // Stored as the item's data and read back from there, so the row number does not matter:
    // "Строка" is row 4 but gives 5.
    int code;
} tagTypes[] = {
    {"Массив байт", 0}, {"1 байт", 1}, {"2 байтa", 2}, {"4 байтa", 3}, {"Строка", 5},
};

// Correction kinds, in the rows of cbCorCheckType.
const char *const correctionKinds[] = {"docIn", "docRetIn", "docOut", "docRetOut"};

const char *const lineBreakMark = "#kkm_br#";

// A number field as the register takes it: empty or not a number gives 0.
QString numberOf(const QString &text)
{
    // The text converts as a whole or not at all: "007" gives "7", but "12.50" gives "0", not
    // "12".
    return QString::number(text.toLongLong());
}

QString numberOf(int value)
{
    return QString::number(value);
}

} // namespace

XCommandsDialog::XCommandsDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_XCommandsDialog>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The validator limits typing but still lets a field stay empty; the handlers do not check for
    // that, and numberOf() then sends 0. Each validator belongs to its field and is freed with it.
    for (QLineEdit *edit : {ui->leSaleAmount, ui->leSalePrice, ui->leSaleSumma})
        edit->setValidator(new QIntValidator(0, maxFieldNumber, edit));
    for (const auto &type : tagTypes)
        ui->cbType->addItem(QString::fromUtf8(type.caption), type.code);
    ui->sbTag->setValue(buyerAddressTag);
}

XCommandsDialog::~XCommandsDialog() = default;

void XCommandsDialog::updateExample(QString text)
{
    // Shown as written: a task text is never markup.
    ui->tbCode->setPlainText(text);
}

void XCommandsDialog::writeFile(QByteArray task)
{
    const OSettings settings; // the file as it is now, not an open settings window
    const XTaskFiles::TaskFile file =
        XTaskFiles::write(settings.path, QLatin1String(taskFileName), QStringLiteral(".txt"), task);
    // Only the preview stops at the first NUL; the whole task has already gone to write(). The
    // preview is updated before the result is checked, so after a failed write it shows the text
    // that was not sent.
    const int nul = task.indexOf('\0');
    updateExample(QString::fromUtf8(nul < 0 ? task : task.left(nul)));
    if (!file.written) {
        qWarning().noquote() << "Не удалось записать файл задания" << file.path;
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Не удалось записать файл задания:\n%1\nКоманда не отправлена.").arg(file.path));
    }
}

void XCommandsDialog::writeCommand(const char *keyword, const QStringList &fields)
{
    // Fields are joined without escaping, so a ";" inside one would split it and shift those after
    // it; callers pass typed text through fieldText() first. With no fields "g" becomes "g;", and
    // "feed" with "3" becomes "feed;3;".
    QString line = QLatin1String(keyword) + QLatin1Char(';');
    for (const QString &field : fields)
        line += field + QLatin1Char(';');
    writeFile(line.toUtf8());
}

QString XCommandsDialog::multiLineText() const
{
    // Line breaks become marks before fieldText() sees the text, so an entry of several lines
    // travels as one field: "a", a break and "b" turn into "a#kkm_br#b".
    return XTaskFiles::fieldText(ui->txtMEdit->toPlainText().replace(QLatin1Char('\n'), QLatin1String(lineBreakMark)));
}

void XCommandsDialog::on_btnOpenSaleCheck_clicked()
{
    writeCommand("b", {QStringLiteral("0"), XTaskFiles::fieldText(ui->leKassirName->text()), QStringLiteral("1")});
}

void XCommandsDialog::on_btnOpenReturnSaleCheck_clicked()
{
    // Differs from the sale check only in the first field, 1 in place of 0.
    writeCommand("b", {QStringLiteral("1"), XTaskFiles::fieldText(ui->leKassirName->text()), QStringLiteral("1")});
}

void XCommandsDialog::on_btnSale_clicked()
{
    // The order is title, price, amount, a fixed 0, section. The section is read as displayed
    // text, so a prefix or suffix given to that box in the form would make numberOf() return 0.
    writeCommand("salemde", {XTaskFiles::fieldText(ui->leSaleTitle->text()), numberOf(ui->leSalePrice->text()),
                             numberOf(ui->leSaleAmount->text()), QStringLiteral("0"),
                             numberOf(ui->sbSectionNumber->text())});
}

void XCommandsDialog::on_btnPayCheck_clicked()
{
    // An empty sum does not hold the command back: with payment type 0 it goes out as "tmde;0;0;".
    writeCommand("tmde", {numberOf(ui->leSaleSumma->text()), numberOf(ui->sbSalePayType->value())});
}

void XCommandsDialog::on_btnBreakCheck_clicked()
{
    writeCommand("g");
}

void XCommandsDialog::on_pushButton_clicked()
{
    // The type field is the code kept with the selected row, or 0 when no row is selected. The
    // data is not checked against that type.
    writeCommand("set_tlv", {numberOf(ui->sbTag->value()), numberOf(ui->cbType->currentData().toInt()),
                             XTaskFiles::fieldText(ui->leData->text())});
}

void XCommandsDialog::on_btnOpenSession_clicked()
{
    writeCommand("open_session");
}

void XCommandsDialog::on_btnXReport_clicked()
{
    writeCommand("x");
}

void XCommandsDialog::on_btnZReport_clicked()
{
    writeCommand("z");
}

void XCommandsDialog::on_btnSectionReport_clicked()
{
    writeCommand("rep_sections");
}

void XCommandsDialog::on_btnOpenSessionFN_clicked()
{
    writeCommand("open_session_fn");
}

void XCommandsDialog::on_btnGetNumDocs_clicked()
{
    // Four commands in one file, one to a line. writeCommand() builds a single command, so this
    // handler calls writeFile() itself.
    writeFile(QByteArrayLiteral("get_num_sale_check;\nget_num_returnsale_check;\n"
                                "get_num_buy_check;\nget_num_returnbuy_check;\n"));
}

void XCommandsDialog::on_btnPrintTextNormal_clicked()
{
    writeCommand("p", {XTaskFiles::fieldText(ui->leText->text())});
}

void XCommandsDialog::on_btnPrintTextBold_clicked()
{
    writeCommand("print_bold", {XTaskFiles::fieldText(ui->leText->text())});
}

void XCommandsDialog::on_btnPrintTextFont_clicked()
{
    writeCommand("print_font", {numberOf(ui->sbFontId->value()), XTaskFiles::fieldText(ui->leText->text())});
}

void XCommandsDialog::on_btnPrintTexMulti_clicked()
{
    writeCommand("pm", {multiLineText(), QStringLiteral("docCheck")});
}

void XCommandsDialog::on_btnPrintTexMulti_ControlList_clicked()
{
    writeCommand("pm", {multiLineText(), QStringLiteral("docControl")});
}

void XCommandsDialog::on_btnSelectImage_clicked()
{
    // Cancelling the file dialog returns an empty path, which replaces the earlier choice and
    // clears the preview; a later load then sends an empty picture.
    imagePath_ = QFileDialog::getOpenFileName(this, QStringLiteral("Open Image"), QString(),
                                              QStringLiteral("Image Files (*.bmp)"));
    ui->lblImage->setPixmap(QPixmap(imagePath_));
}

void XCommandsDialog::on_btnLoadImageToFR_clicked()
{
    // An unchosen or unreadable picture still goes out, empty: the device
    // server refuses it with its own error.
    QByteArray picture;
    // Read from disk at each press and not taken from the preview, so the file's own bytes are
    // sent, including changes made since it was chosen.
    QFile file(imagePath_);
    if (!imagePath_.isEmpty() && file.open(QIODevice::ReadOnly))
        picture = file.readAll();
    // Base64 output holds neither ";" nor line breaks, so it can be a field without fieldText().
    writeCommand("load_image", {QString::fromLatin1(picture.toBase64())});
}

void XCommandsDialog::on_btnPrintImage_clicked()
{
    writeCommand("print_image", {numberOf(ui->sbLineCount->value())});
}

void XCommandsDialog::on_btnCutCheck_clicked()
{
    writeCommand("cut_check");
}

void XCommandsDialog::on_btnFeedDocument_clicked()
{
    writeCommand("feed", {numberOf(ui->sbFeedCount->value())});
}

void XCommandsDialog::on_btnOpenCashBox_clicked()
{
    writeCommand("open_cash_box", {numberOf(ui->sbCashBoxId->value())});
}

void XCommandsDialog::on_btnPrintCheckCopy_clicked()
{
    writeCommand("c");
}

void XCommandsDialog::on_btnContinuePrint_clicked()
{
    writeCommand("continue_print");
}

void XCommandsDialog::on_btnCorCheck_clicked()
{
    // The row is the index into correctionKinds, so the form must list its entries in that order:
    // row 2 sends "docOut". With nothing selected the index is -1 and the kind goes out empty. The
    // sum is sent as text, not through numberOf(), which would turn "12.50" into 0.
    const int row = ui->cbCorCheckType->currentIndex();
    const QString kind = row >= 0 && row < int(std::size(correctionKinds)) ? QLatin1String(correctionKinds[row]) : QString();
    writeCommand("correction", {XTaskFiles::fieldText(ui->leCorrectionSumma->text()), kind});
}

void XCommandsDialog::on_btnGetFM_clicked()
{
    writeCommand("get_fiscal_mark", {numberOf(ui->sbFDNumber->value())});
}

void XCommandsDialog::on_btnPrintClishe_clicked()
{
    writeCommand("print_clishe");
}

void XCommandsDialog::on_btnPrintReklama_clicked()
{
    writeCommand("print_reklama");
}
