// The printing page's tabs on the real driver library and the emulated
// register: text with its wrap and alignment, the stored header and receipt
// end, continued printing, text fields, barcodes and pictures from files.
#include "driverlog.h"
#include "realdriverpages.h"
#include "realdriverwindow.h"
#include "testfiles.h"
#include "windowlock.h"
#include "windowslots.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCodec>

#include "extendedlineedit.h"

#include <algorithm>
#include <string>

namespace {

namespace Cmd = regnemu::Cmd;

// The driver writes its log into a folder of this test program.
const std::string logFolder = logIntoTempFolder(3);

// Seventeen characters. The wrap and alignment rows need it to fit on one line, so that only the
// padding in front of it changes.
const QString StartText = "Строка для печати";

// The register's commands that print a stored barcode and a stored picture.
const uint8_t PrintStoredBarcode = 0x7C;
const uint8_t PrintStoredPicture = 0x8D;

// Two ways to isolate what one press produced. Text lines pile up in the model, so a test notes
// their count as a mark and then compares what follows it. Picture lines are cleared before the
// press and read back after it.
class RealDriverPrintTabs : public RealDriverWindow
{
protected:
    // The register keeps and prints text in its own code page.
    static QTextCodec *registerCodec() { return QTextCodec::codecForName("IBM 866"); }
    // The model holds raw bytes, so text planted in it has to be encoded first; printed() does the
    // reverse, and expectations can then be written as plain strings.
    static std::string registerText(const QString &text) { return registerCodec()->fromUnicode(text).toStdString(); }
    std::vector<QString> printed() const
    {
        std::vector<QString> lines;
        for (const std::string &line : model.printed())
            lines.push_back(registerCodec()->toUnicode(line.data(), int(line.size())));
        return lines;
    }
    std::vector<QString> printedSince(size_t mark) const
    {
        // Held in a local because both iterators below must come from the same vector; two calls
        // of printed() would give two different ones.
        const std::vector<QString> all = printed();
        // The clamp keeps the start iterator within the vector: a mark past the end gives an empty
        // result instead of an invalid range.
        return std::vector<QString>(all.begin() + std::min(mark, all.size()), all.end());
    }
    std::vector<regnemu::RegisterModel::State::PictureLine> pictureLines()
    {
        std::vector<regnemu::RegisterModel::State::PictureLine> lines;
        // The lines are copied out inside the callback, so the caller compares its own copy and
        // not the model's live state.
        model.edit([&](regnemu::RegisterModel::State &s) { lines = s.pictureLines; });
        return lines;
    }
    void clearPictureLines()
    {
        model.edit([](regnemu::RegisterModel::State &s) { s.pictureLines.clear(); });
    }
};

// --- text

TEST_F(RealDriverPrintTabs, TheLineIsPrintedWithTheChosenWrapAndAlignment)
{
    int width = 0;
    // The width comes from the model rather than a constant, so the padding and the cut position
    // below follow the line width the model is set to.
    model.edit([&](regnemu::RegisterModel::State &s) { width = s.receiptChars; });
    const QString longer = "Строка для печати, строка для печати, строка для печати";
    // The text has 55 characters. If it fitted on one line, the two wrapping rows and the refusal
    // at the end would have nothing to show.
    ASSERT_GT(longer.size(), width);
    struct Row
    {
        const char *name;
        QString text;
        int wrap;
        int alignment;
        std::vector<QString> lines;
    };
    // Padding is expected only in front of the text. At a width of 40, centring gives (40 - 17) /
    // 2 = 11 blanks, rounded down, and right alignment gives 23. The row by words holds for widths
    // from 37 to 43: its first line takes 37 characters, and the next word would need 44. The row
    // by line cuts at exactly the width, even inside a word.
    const Row rows[] = {
        {"start values", StartText, 0, 0, {StartText}},
        {"centred", StartText, 0, 1, {QString((width - StartText.size()) / 2, ' ') + StartText}},
        {"right", StartText, 0, 2, {QString(width - StartText.size(), ' ') + StartText}},
        {"by words", longer, 1, 0, {"Строка для печати, строка для печати,", "строка для печати"}},
        {"by line", longer, 2, 0, {longer.left(width), longer.mid(width)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        child<ExtendedLineEdit>("leText")->setText(row.text);
        QComboSelect(child<QComboBox>("cmbTextWrap"), row.wrap);
        QComboSelect(child<QComboBox>("cmbTextAlignment"), row.alignment);
        // Taken anew for each row, since the model still holds the lines of the rows before.
        const size_t mark = model.printed().size();
        child<QPushButton>("pbtnPrintText")->click();
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(printedSince(mark), row.lines);
    }

    // Without wrapping a line wider than the tape is the driver's error, and nothing is printed.
    child<ExtendedLineEdit>("leText")->setText(longer);
    QComboSelect(child<QComboBox>("cmbTextWrap"), 0);
    const size_t mark = model.printed().size();
    child<QPushButton>("pbtnPrintText")->click();
    EXPECT_TRUE(looksLikeDriverError(errorText())) << errorText().toStdString();
    EXPECT_TRUE(printedSince(mark).empty());
}

// The log writes a control character as #NN and a blank.
TEST_F(RealDriverPrintTabs, TheDoubleWidthMarkerReachesTheDriverAsCode9)
{
    child<ExtendedLineEdit>("leText")->setText(QString("Строка%1для печати").arg(QChar(0xBB)));
    const DriverLog log;
    child<QPushButton>("pbtnPrintText")->click();
    EXPECT_EQ(errorText(), "");
    const std::vector<std::string> captions = log.starting(">> put_Caption()");
    // Stops the test here if nothing was logged, because front() on an empty vector is undefined.
    ASSERT_EQ(captions.size(), 1u) << log.text();
    EXPECT_EQ(captions.front(), ">> put_Caption() Строка#09 для печати");
}

// The header leaves the device panel as it was; the receipt end refreshes it.
TEST_F(RealDriverPrintTabs, TheHeaderAndTheReceiptEndPrintTheirStoredLines)
{
    model.edit([](regnemu::RegisterModel::State &s) {
        s.headerLines = {registerText("ООО Ромашка"), registerText("Касса 1")};
        s.footerLines = {registerText("Спасибо за покупку")};
    });
    auto *cheque = child<QLabel>("lbChequeState");
    const QString shown = cheque->text();
    // The label's own text serves as the sign of a refresh further down, so it has to be something
    // other than blank.
    ASSERT_FALSE(shown.isEmpty());

    // A placeholder that a refresh would overwrite. If it is still there after the press, the
    // panel was left alone; if the earlier text is back, the panel was read again.
    cheque->setText("-");
    size_t mark = model.printed().size();
    child<QPushButton>("pbtnPrintHeader")->click();
    EXPECT_EQ(errorText(), "");
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(printedSince(mark), (std::vector<QString>{"ООО Ромашка", "Касса 1"}));
    EXPECT_EQ(cheque->text(), "-");

    mark = model.printed().size();
    child<QPushButton>("pbtnPrintFooter")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(printedSince(mark), std::vector<QString>{"Спасибо за покупку"});
    EXPECT_EQ(cheque->text(), shown);
}

TEST_F(RealDriverPrintTabs, ContinuedPrintingRunsWithTheWindowLockedUnderTheWaitingNotice)
{
    EXPECT_EQ(pressLocked(window.get(), "pbtnContinuePrint"), "Подождите...");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(commandsOf(Cmd::ContinuePrint).size(), 1u);
}

// --- text fields

TEST_F(RealDriverPrintTabs, ATextFieldAndAFormattedLineReachTheRegister)
{
    child<QCheckBox>("cbFontBold")->setChecked(true);
    child<ExtendedLineEdit>("leFieldText")->setText("Поле один");
    size_t mark = model.printed().size();
    child<QPushButton>("pbtnAddField")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(printedSince(mark), std::vector<QString>{"Поле один"});
    // The field's attribute byte carries the bold flag alone.
    enum { AttributesAt = 9, Bold = 0x01 };
    const auto fields = commandsOf(Cmd::FormattedText);
    ASSERT_EQ(fields.size(), 1u);
    // Guards the index below; a shorter command ends the test instead of being read past its end.
    ASSERT_GT(fields[0].size(), size_t(AttributesAt));
    // Compared as a whole byte rather than masked, so any other attribute bit set along with bold
    // fails too.
    EXPECT_EQ(fields[0][AttributesAt], Bold);

    child<ExtendedLineEdit>("leFieldText")->setText("Итого по чеку");
    mark = model.printed().size();
    child<QPushButton>("pbtnPrintFormattedText")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(printedSince(mark), std::vector<QString>{"Итого по чеку"});
    // The count covers both presses: one command for the field and one for the formatted line.
    EXPECT_EQ(commandsOf(Cmd::FormattedText).size(), 2u);
}

// --- barcodes

// Only the page of the chosen type feeds the driver: its own properties, and
// none of the other pages'.
TEST_F(RealDriverPrintTabs, ABarcodePutsOnlyItsPagesPropertiesAndIsPrintedWithTheWindowLocked)
{
    // Ten setters expected for every type, ahead of the page's own. The full lists therefore have
    // 11 entries for the simple page, 14 for QR and 22 for PDF. Order matters in the comparison,
    // so a reordered setter fails just as a missing one does.
    const QStringList shared = {"put_BarcodePrintType", "put_BarcodeType", "put_Barcode", "put_Scale",
                                "put_Alignment", "put_LeftMargin", "put_BarcodeControlCode",
                                "put_PrintBarcodeText", "put_BarcodeDeferredPrint", "put_BottomMargin"};
    const QStringList simple = {"put_Height"};
    const QStringList qr = {"put_BarcodeVersion", "put_BarcodeCorrection", "put_BarcodeEncoding",
                            "put_BarcodeEncodingMode"};
    const QStringList pdf = {"put_BarcodeCorrection", "put_BarcodePackingMode", "put_BarcodeProportions",
                             "put_BarcodePixelProportions", "put_BarcodeRows", "put_BarcodeColumns",
                             "put_BarcodeUseColumns", "put_BarcodeUseRows", "put_BarcodeUseProportions",
                             "put_BarcodeUseCodeWords", "put_BarcodeUseCorrection", "put_BarcodeInvert"};
    struct Row
    {
        int type;
        // A reference, so the lists above must outlive the rows.
        const QStringList &own;
    };
    // Types 0 and 11 are both expected to use the page that has only a height; 4 and 5 each have a
    // page of their own.
    const Row rows[] = {{0, simple}, {4, qr}, {5, pdf}, {11, simple}};
    for (const Row &row : rows) {
        SCOPED_TRACE(child<QComboBox>("cmbBarcodeType")->itemText(row.type).toStdString());
        QComboSelect(child<QComboBox>("cmbBarcodeType"), row.type);
        // Without this, lines left by the previous type would satisfy the check that something was
        // printed.
        clearPictureLines();
        // Made after the type is chosen and right before the press; the exact list expected below
        // leaves no room for setters logged by an earlier row.
        const DriverLog log;
        EXPECT_EQ(pressLocked(window.get(), "pbtnPrintBarcode"), "Идет печать...");
        EXPECT_EQ(errorText(), "");
        EXPECT_FALSE(pictureLines().empty()) << "the register received no barcode lines";

        EXPECT_EQ(settersIn(log, "put_"), shared + row.own);
    }
}

TEST_F(RealDriverPrintTabs, TheStartValuesAskForTheAutomaticPrintMode)
{
    // No control is touched before the press, so the values in the log are the ones the window
    // starts with.
    const DriverLog log;
    child<QPushButton>("pbtnPrintBarcode")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(log.contains(">> put_BarcodePrintType() 2")) << log.text();
    EXPECT_TRUE(log.contains(">> put_Barcode() 1234567")) << log.text();
}

TEST_F(RealDriverPrintTabs, DataTheSymbologyRefusesIsTheDriversErrorAndFreesTheWindow)
{
    // The type stays at its start value; only the print mode and the data are changed.
    child<QRadioButton>("rbBarcodeSoftware")->setChecked(true);
    child<QLineEdit>("leBarcode")->setText("ABC");  // EAN8 takes digits only
    clearPictureLines();
    child<QPushButton>("pbtnPrintBarcode")->click();
    EXPECT_TRUE(looksLikeDriverError(errorText())) << errorText().toStdString();
    // The lock taken for printing has to be released on the error path as well, or the window
    // would stay unusable after a refused barcode.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(pictureLines().empty());
}

TEST_F(RealDriverPrintTabs, AStoredBarcodeIsPrintedByItsNumberAndPrintTargetAlone)
{
    model.edit([](regnemu::RegisterModel::State &s) {
        // Two identical entries make number 2 exist. As their contents are the same, only the
        // number in the command can tell which one was asked for.
        s.barcodes.assign(2, regnemu::RegisterModel::State::Barcode{{0x02}, {'4', '6', '0'}});
    });
    child<QSpinBox>("spinBarcodeNumber")->setValue(2);
    QComboSelect(child<QComboBox>("cmbBarcodePrintPurpose"), 1);
    const DriverLog log;
    child<QPushButton>("pbtnPrintBarcodeByNumber")->click();
    EXPECT_EQ(errorText(), "");
    // Nothing from the barcode pages may appear here, such as the data or the type: the stored
    // entry is chosen by number alone.
    EXPECT_EQ(settersIn(log, "put_"), (QStringList{"put_BarcodeNumber", "put_PrintPurpose"}));
    const auto prints = commandsOf(PrintStoredBarcode);
    ASSERT_EQ(prints.size(), 1u);
    ASSERT_GE(prints[0].size(), 3u);
    EXPECT_EQ(prints[0][2], 2);
    size_t printedBarcodes = 0;
    // The command above shows what was sent; this count shows that the register acted on it.
    model.edit([&](regnemu::RegisterModel::State &s) { printedBarcodes = s.printedBarcodes.size(); });
    EXPECT_EQ(printedBarcodes, 1u);
}

// --- pictures

class RealDriverPictures : public RealDriverPrintTabs
{
protected:
    // A black rectangle in a file of the given format.
    QString pictureFile(const char *name, const char *format, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QString path = QString::fromStdString(folder.file(name));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    }
    int lineDots() const
    {
        int dots = 0;
        window->device()->nox()->get_PixelLineLength(&dots);
        return dots;
    }
    // Belongs to the fixture object, so each test gets its own folder for its files.
    TempFolder folder{"regnbench-pictures"};
};

// Dots of a line: the margin's white columns, then the picture's black ones.
std::vector<bool> dotsOf(const regnemu::Bytes &bytes, size_t count)
{
    std::vector<bool> dots;
    // The highest bit of a byte is its leftmost dot: dot 10 is in byte 1 under the mask 0x80 >> 2
    // = 0x20. Dots beyond the last byte count as white, so a line shorter than count still gives
    // count entries.
    for (size_t i = 0; i < count; ++i)
        dots.push_back(i / 8 < bytes.size() && (bytes[i / 8] & (0x80 >> (i % 8))) != 0);
    return dots;
}

TEST_F(RealDriverPictures, BmpAndPngFilesPrintWithTheirMarginScaleAndAlignment)
{
    struct Row
    {
        const char *file;
        const char *format;
        int margin;
        double scale;
        int alignment;
    };
    const Row rows[] = {
        {"logo.bmp", "BMP", 0, 100, 0},
        {"logo.png", "PNG", 8, 100, 2},
        {"wide.png", "PNG", 16, 200, 1},
        {"small.bmp", "BMP", 4, 50, 0},
    };
    // Small enough to work out by hand. The third row doubles the picture to 32 by 16 dots, and
    // the fourth halves it to 8 by 4.
    const int width = 16, height = 8;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        child<QLineEdit>("lePictureFilename")->setText(pictureFile(row.file, row.format, width, height));
        child<QSpinBox>("spinPictureLeftMargine")->setValue(row.margin);
        child<QDoubleSpinBox>("spinPictureScale")->setValue(row.scale);
        QComboSelect(child<QComboBox>("cmbPictureAlignment"), row.alignment);
        clearPictureLines();
        EXPECT_EQ(pressLocked(window.get(), "pbtnPrintPictureFromFile"), "Идет печать...");
        ASSERT_EQ(errorText(), "");

        // The scale applies to the picture but not to the margin: the third row gives 16 * 200 /
        // 100 + 16 = 48 dots, the fourth 8 + 4 = 12.
        const int drawn = int(width * row.scale / 100) + row.margin;
        // The margin counts as part of the width being aligned. Centring the third row leaves
        // (line - 48) / 2 dots on the left, and right alignment of the second leaves line - 24.
        const int offset = row.alignment == 1 ? (lineDots() - drawn) / 2 : row.alignment == 2 ? lineDots() - drawn : 0;
        std::vector<bool> expected(size_t(row.margin), false);
        // Resizing fills only the new entries with black, so the margin's white ones stay in
        // front: 4 white and then 8 black for the last row.
        expected.resize(size_t(drawn), true);
        // Hides the array of the same name within the loop body; the loop over the array is
        // already bound to it and is not affected.
        int rows = 0;
        for (const auto &line : pictureLines()) {
            EXPECT_EQ(line.offset, offset);
            EXPECT_EQ(dotsOf(line.dots, size_t(drawn)), expected);
            // One received line can stand for several printed rows, so heights are added up from
            // the repeats and not from the number of lines.
            rows += line.repeat;
        }
        // Also catches a print that sent no lines at all: the loop above would then check nothing
        // and leave the sum at 0.
        EXPECT_EQ(rows, int(height * row.scale / 100));
    }
}

TEST_F(RealDriverPictures, AMissingOrDamagedFileIsTheDriversErrorAndFreesTheWindow)
{
    // A PNG cut off halfway through its pixels.
    const std::string whole = readFile(pictureFile("good.png", "PNG", 16, 8).toStdString());
    ASSERT_FALSE(whole.empty());
    // The front half keeps the PNG signature, so the file still looks like a picture at its start
    // and fails only further in.
    writeFile(folder.file("damaged.png"), whole.substr(0, whole.size() / 2));
    // The first file is never created, the second was written just above. Both must end the same
    // way: an error, an enabled window and no lines sent.
    for (const std::string &path : {folder.file("missing.png"), folder.file("damaged.png")}) {
        SCOPED_TRACE(path);
        child<QLineEdit>("lePictureFilename")->setText(QString::fromStdString(path));
        clearPictureLines();
        child<QPushButton>("pbtnPrintPictureFromFile")->click();
        EXPECT_TRUE(looksLikeDriverError(errorText())) << errorText().toStdString();
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(pictureLines().empty());
    }
}

TEST_F(RealDriverPictures, AStoredPictureIsPrintedByItsNumberAndMarginAlone)
{
    // Three pictures, each a single row of two bytes, which is 16 dots; number 3 is the last one
    // that exists.
    model.edit([](regnemu::RegisterModel::State &s) { s.pictures.assign(3, {regnemu::Bytes(2, 0xFF)}); });
    // A path with no file behind it: if printing by number used the file name, an extra setter or
    // an error would give it away.
    child<QLineEdit>("lePictureFilename")->setText("/nowhere/unused.png");
    child<QSpinBox>("spinPrintPictureNumber")->setValue(3);
    child<QSpinBox>("spinPictureLeftMargine")->setValue(24);
    const DriverLog log;
    child<QPushButton>("pbtnPrintPictureFromDevice")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(settersIn(log, "put_"), (QStringList{"put_PictureNumber", "put_LeftMargin"}));
    const auto prints = commandsOf(PrintStoredPicture);
    ASSERT_EQ(prints.size(), 1u);
    // Tape, number, then the margin as the offset, high byte first.
    EXPECT_EQ(prints[0], (regnemu::Bytes{PrintStoredPicture, prints[0][1], 3, 0, 24}));
}

}  // namespace
