// The printing, device memory, SD card and port slots of the driver bench
// window against the recording fake driver: what each puts, in which order,
// which command runs on which thread behind which busy text, where a refused
// step stops the script, and what the window shows of the results.
#include "extendedlineedit.h"
#include "modalanswer.h"
#include "qt_utils.h"
#include "windowslots.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>

#include <functional>
#include <vector>

namespace {

// The busy label is compared with these texts character for character, so a change of wording in
// the window has to be repeated here.
const QString Printing = "Идет печать...";
const QString Waiting = "Подождите...";

// Async means that the command is expected on a worker thread, Sync that it is not. This is
// independent of the busy text: CloseModem and CloseWiFi are Sync and still show one.
enum Call { Sync, Async };

// One press of one button on the filled form. The tests reuse the same rows for the call order,
// the thread, a failing command, a refused put and a missing device, so a new slot needs just a
// row here to get those checks.
struct SlotRow
{
    // Object name of the button. It need not be unique: pbtnPrintBarcode has four rows, one for
    // each barcode type tried.
    const char *button;
    // The last entry must be the command, since the tests hold or fail log.last(). The entries
    // before it are the puts, and log.first() is the one refused. A row with a single entry is a
    // command without puts.
    QStringList log;      // puts and commands, in order
    Call call;
    // An empty text also means that the window is expected to stay enabled during the command,
    // while any other text expects a disabled window and a visible busy bar.
    QString busy;         // the busy label while the command runs; "" for none
    // Runs after fill() and before the log is marked, so driver calls that the change itself might
    // cause are not counted as the slot's.
    std::function<void(RegnMainWindow *)> adjust = {};  // a change to the filled form
    // Names a QTextEdit or a QLabel, as the failure test can put old content into just those two
    // classes. It stays null when there is no such field.
    const char *emptiedOnFailure = nullptr;              // a result field a failure empties
    // The dialog is expected after a successful command only: the tests with a failure or without
    // a device press the button with nobody ready to answer a dialog.
    bool asksForFile = false;                            // a save dialog follows the command
};

// Searches the whole widget tree below the window. The result is null when the name is missing or
// belongs to a widget of another class, and the failure test relies on that to tell a QTextEdit
// from a QLabel.
template <class T>
T *field(RegnMainWindow *window, const char *name)
{
    return window->findChild<T *>(name);
}

// The barcode puts every type shares, for the form that fill() leaves.
QStringList barcodeShared(int type)
{
    // The order is part of the expectation, because the lists are compared as a whole. Just the
    // type varies: barcodeShared(4) has put_BarcodeType(4) as its second entry and is otherwise
    // equal to barcodeShared(1).
    return {"put_BarcodePrintType(1)", QString("put_BarcodeType(%1)").arg(type), "put_Barcode(\"46012345\")",
            "put_Scale(150.5)", "put_Alignment(1)", "put_LeftMargin(12)", "put_BarcodeControlCode(1)",
            "put_PrintBarcodeText(0)", "put_BarcodeDeferredPrint(1)", "put_BottomMargin(9)"};
}

// Follows the shared puts for type 4. Correction 3 here and 4 on the PDF 417 page go through the
// same put_BarcodeCorrection, so the number tells which page the slot read.
const QStringList QrPage = {"put_BarcodeVersion(7)", "put_BarcodeCorrection(3)", "put_BarcodeEncoding(0)",
                            "put_BarcodeEncodingMode(2)"};
// Follows the shared puts for type 5. The use flags alternate between 1 and 0, so that
// neighbouring check boxes which got swapped would mostly show up in the log.
const QStringList Pdf417Page = {"put_BarcodeCorrection(4)", "put_BarcodePackingMode(3)",
                                "put_BarcodeProportions(60)", "put_BarcodePixelProportions(250)",
                                "put_BarcodeRows(5)", "put_BarcodeColumns(6)", "put_BarcodeUseColumns(1)",
                                "put_BarcodeUseRows(0)", "put_BarcodeUseProportions(0)",
                                "put_BarcodeUseCodeWords(1)", "put_BarcodeUseCorrection(0)", "put_BarcodeInvert(1)"};
// The single setting expected for types 1 and 11, which stand for the types without a page of
// their own.
const QStringList SimplePage = {"put_Height(40)"};

std::function<void(RegnMainWindow *)> barcodeType(int type)
{
    // The type is captured by value because the returned function is stored in the static table
    // and called long after barcodeType() has returned.
    return [type](RegnMainWindow *w) { QComboSelect(field<QComboBox>(w, "cmbBarcodeType"), type); };
}

const std::vector<SlotRow> &slotRows()
{
    // Built once, on the first call, and constant from then on, so a pointer to a row stays valid
    // for the rest of the run. AFailedCommandLeavesTheResultFields keeps such a pointer.
    static const std::vector<SlotRow> rows = {
        // text
        {"pbtnPrintText", {"put_TextWrap(1)", "put_Alignment(2)", "put_Caption(\"Итог\t1\")", "PrintString()"}, Sync, ""},
        {"pbtnAddField", {"put_TestMode(1)", "put_FontNegative(1)", "put_FontUnderline(0)", "put_FontBold(1)",
                          "put_Caption(\"Поле\n3\")", "AddTextField()"}, Sync, ""},
        {"pbtnPrintFormattedText", {"put_TestMode(1)", "put_TextWrap(2)", "put_Alignment(1)", "put_FontNegative(1)",
                                    "put_FontUnderline(0)", "put_FontBold(1)", "put_FontDblWidth(1)",
                                    "put_PrintPurpose(0)", "put_ReceiptFont(3)", "put_ReceiptFontHeight(1)",
                                    "put_ReceiptBrightness(4)", "put_ReceiptLinespacing(5)", "put_JournalFont(6)",
                                    "put_JournalFontHeight(2)", "put_JournalBrightness(7)",
                                    "put_JournalLinespacing(8)", "put_Caption(\"Поле\n3\")", "PrintFormattedText()"},
         Sync, ""},
        // barcodes: the shared settings and only the chosen type's page
        {"pbtnPrintBarcode", barcodeShared(1) + SimplePage + QStringList{"PrintBarcode()"}, Async, Printing,
         barcodeType(1)},
        {"pbtnPrintBarcode", barcodeShared(4) + QrPage + QStringList{"PrintBarcode()"}, Async, Printing, barcodeType(4)},
        {"pbtnPrintBarcode", barcodeShared(5) + Pdf417Page + QStringList{"PrintBarcode()"}, Async, Printing,
         barcodeType(5)},
        {"pbtnPrintBarcode", barcodeShared(11) + SimplePage + QStringList{"PrintBarcode()"}, Async, Printing,
         barcodeType(11)},
        {"pbtnPrintBarcodeByNumber", {"put_BarcodeNumber(17)", "put_PrintPurpose(1)", "PrintBarcodeByNumber()"}, Sync, ""},
        // pictures on paper
        {"pbtnPrintPictureFromFile", {"put_FileName(\"logo.png\")", "put_LeftMargin(15)", "put_Scale(75.5)",
                                      "put_Alignment(2)", "PrintPicture()"}, Async, Printing},
        {"pbtnPrintPictureFromDevice", {"put_PictureNumber(3)", "put_LeftMargin(15)", "PrintPictureByNumber()"}, Sync, ""},
        // pictures in memory
        {"pbtnLoadPictureFromFile", {"put_FileName(\"stored.png\")", "AddPictureFromFile()"}, Async, Waiting},
        {"pbtnLoadPictureFromBuffer", {"put_Width(2)", "put_Height(1)", "put_Caption(\"000000ffffffffff\")", "AddPicture()"},
         Async, Waiting,
         [](RegnMainWindow *w) {
             // Two pixels are enough to show the layout of the buffer: the expected Caption has
             // eight hex digits for each pixel, left one first.
             QImage picture(2, 1, QImage::Format_ARGB32);
             // qRgb() sets alpha to 255, so this pixel is expected as 000000ff, which puts the
             // alpha byte last.
             picture.setPixel(0, 0, qRgb(0, 0, 0));
             // White gives ffffffff, which completes 000000ffffffffff. Black and white have equal
             // colour channels, so the row does not pin down the order of red, green and blue.
             picture.setPixel(1, 0, qRgb(255, 255, 255));
             field<QLabel>(w, "lePicture")->setPixmap(QPixmap::fromImage(picture));
         }},
        {"pbtnSavePictureToBuffer", {"put_PictureNumber(4)", "GetPicture()"}, Async, Waiting, {}, "lePicture"},
        {"pbtnSavePictureToFile", {"put_PictureNumber(4)", "GetPicture()"}, Async, Waiting, {}, nullptr, true},
        {"pbtnGetPictureStatus", {"put_PictureNumber(4)", "GetPictureStatus()"}, Sync, ""},
        {"pbtnGetPictureArrayStatus", {"GetPictureArrayStatus()"}, Sync, ""},
        {"pbtnRemoveLastPicture", {"DeleteLastPicture()"}, Sync, ""},
        {"pbtnClearPictureArray", {"ClearPictureArray()"}, Sync, ""},
        // barcodes in memory
        {"pbtnGetBarcode", {"put_BarcodeNumber(8)", "GetBarcode()"}, Async, Waiting, {}, "teBarcodeInfo"},
        {"pushGetBarcodeArrayStatus", {"GetBarcodeArrayStatus()"}, Sync, ""},
        {"pbtnDeleteBarcode", {"DeleteLastBarcode()"}, Sync, ""},
        {"pbtnClearBarcodeArray", {"ClearBarcodeArray()"}, Sync, ""},
        // SD card
        {"pbtnOpenDirectory", {"put_Directory(\"/logs\")", "OpenDirectory()"}, Sync, ""},
        {"pbtnReadDirectory", {"ReadDirectory()"}, Sync, ""},
        {"pbtnCloseDirectory", {"CloseDirectory()"}, Sync, ""},
        {"pbtnOpenFile", {"put_FileOpenType(1)", "put_FileOpenMode(2)", "put_FileName(\"z.txt\")", "OpenFile()"}, Sync, ""},
        {"pbtnReadFile", {"put_FileOffset(32)", "put_FileReadSize(16)", "ReadFile()"}, Sync, ""},
        {"pbtnWriteFile", {"put_FileOffset(32)", "put_Caption(\"0a0b\")", "WriteFileToSD()"}, Sync, ""},
        {"pbtnRemoveFile", {"put_FileName(\"z.txt\")", "DeleteFileFromSD()"}, Sync, ""},
        {"pbtnCloseFile", {"CloseFile()"}, Sync, ""},
        // pin pad
        {"pbtnOpenPinPad", {"put_PinPadMode(1)", "OpenPinPad()"}, Sync, ""},
        {"pbtnClosePinPad", {"ClosePinPad()"}, Sync, ""},
        {"pbtnPowerOnPinPad", {"PowerOnPinPad()"}, Sync, ""},
        {"pbtnPowerOffPinPad", {"PowerOffPinPad()"}, Sync, ""},
        {"pbtnWritePinPad", {"put_CommandBuffer(\"0102\")", "WritePinPad()"}, Sync, ""},
        {"pbtnReadPinPad", {"put_ReadSize(5)", "ReadPinPad()"}, Sync, ""},
        // modem
        {"pbtnOpenModem", {"put_ModemAddress(\"127.0.0.2\")", "put_ModemPort(7001)", "put_ModemMode(2)",
                           "put_ModemConnectionType(2)", "OpenModem()"}, Async, Waiting},
        {"pbtnCloseModem", {"CloseModem()"}, Sync, Waiting},
        {"pbtnPowerOnModem", {"PowerOnModem()"}, Sync, ""},
        {"pbtnPowerOffModem", {"PowerOffModem()"}, Sync, ""},
        {"pbtnWriteModem", {"put_CommandBuffer(\"aa\")", "WriteModem()"}, Sync, ""},
        {"pbtnReadModem", {"put_ReadSize(6)", "ReadModem()"}, Sync, ""},
        {"pbtnGetModemStatus", {"GetModemStatus()"}, Sync, ""},
        // Wi-Fi ("Асинхронно" is mode 2)
        {"pbtnOpenWiFi", {"put_WiFiAddress(\"127.0.0.3\")", "put_WiFiPort(7002)", "put_WiFiMode(2)",
                          "put_WiFiConnectionType(1)", "OpenWiFi()"}, Async, Waiting},
        {"pbtnCloseWiFi", {"CloseWiFi()"}, Sync, Waiting},
        {"pbtnPowerOnWiFi", {"PowerOnWiFi()"}, Sync, ""},
        {"pbtnPowerOffWiFi", {"PowerOffWiFi()"}, Sync, ""},
        {"pbtnWriteWiFi", {"put_CommandBuffer(\"bb\")", "WriteWiFi()"}, Sync, ""},
        {"pbtnReadWiFi", {"put_ReadSize(7)", "ReadWiFi()"}, Sync, ""},
        {"pbtnGetWiFiStatus", {"GetWiFiStatus()"}, Sync, ""},
    };
    return rows;
}

std::string rowName(const SlotRow &row)
{
    // The calls are added to the name because the button alone does not tell the barcode rows
    // apart in a failure message.
    return std::string(row.button) + " " + row.log.join(" ").toStdString();
}

// The operation of a log line: "put_Width(2)" -> "put_Width".
std::string operation(const QString &line)
{
    // A line without a bracket would come back whole, since indexOf() gives -1 and left() returns
    // the full string for a negative length.
    return line.left(line.indexOf('(')).toStdString();
}

// Adds a known form and readers for the result fields to the window fixture. The usual order in a
// test is prepareRow(), then the script of a failure if there is one, then the press, then the
// checks.
class RegnPrintPortsTest : public RegnWindowTest
{
protected:
    template <class T>
    T *w(const char *name) const
    {
        return child<T>(name);
    }
    // Selects by the key stored with the item, not by its index, and reads it back, so a key that
    // the combo box lacks is reported here instead of as a puzzling difference in the log. A
    // failed ASSERT leaves just this helper, and fill() carries on.
    void combo(const char *name, int key)
    {
        QComboSelect(w<QComboBox>(name), key);
        ASSERT_EQ(cmbData(w<QComboBox>(name)), key) << name;
    }
    // The value is read back because QSpinBox silently clamps it to its range. Setting 250 in a
    // box that ends at 100 would give 100 and fail here.
    void spin(const char *name, int value)
    {
        w<QSpinBox>(name)->setValue(value);
        ASSERT_EQ(w<QSpinBox>(name)->value(), value) << name;
    }
    void check(const char *name, bool on) { w<QCheckBox>(name)->setChecked(on); }

    // Every field the slots read, to a value that differs from its default.
    void fill()
    {
        combo("cmbTextWrap", 1);
        combo("cmbTextAlignment", 2);
        // The field shows a tab as a visible mark: this text is expected at the driver as "Итог",
        // a tab and "1".
        w<ExtendedLineEdit>("leText")->setText("Итог»1");
        check("cbTextFieldTestMode", true);
        check("cbFontNegative", true);
        check("cbFontUnderline", false);
        check("cbFontBold", true);
        check("cbFontDblWidth", true);
        // The same for a line break: the pilcrow is expected at the driver as a newline, in the
        // AddTextField() row as well as in the PrintFormattedText() row.
        w<ExtendedLineEdit>("leFieldText")->setText("Поле¶3");
        combo("cmbFmtTextWrap", 2);
        combo("cmbFmtTextAlignment", 1);
        combo("cmbPrintPurpose", 0);
        // The CQ fields feed the receipt puts and the CR fields below feed the journal puts.
        // Index, height, brightness and spacing differ between the two groups (3, 1, 4, 5 against
        // 6, 2, 7, 8), so a mix-up changes the log.
        spin("spinCQFontIndex", 3);
        combo("cmbCQFontHeight", 1);
        spin("spinCQFontBrightness", 4);
        spin("spinCQFontLinespacing", 5);
        spin("spinCRFontIndex", 6);
        combo("cmbCRFontHeight", 2);
        spin("spinCRFontBrightness", 7);
        spin("spinCRFontLinespacing", 8);

        w<QRadioButton>("rbBarcodeHardware")->setChecked(true);
        // A starting value: the rows that print a barcode replace it through their adjust
        // function, which runs after fill().
        combo("cmbBarcodeType", 1);
        w<QLineEdit>("leBarcode")->setText("46012345");
        // Half steps such as 150.5 and 75.5 are exact in binary, so the logged number has no
        // rounding tail, and a slot that dropped the fraction would be noticed.
        w<QDoubleSpinBox>("spinBarcodeScale")->setValue(150.5);
        combo("cmbBarcodeAlignment", 1);
        spin("spinBarcodeLeftMargine", 12);
        check("cbBarcodeCheckCRC", true);
        check("cbBarcodePrintText", false);
        check("cbBarcodeDefferedPrint", true);
        spin("spinBarcodeBottomMargin", 9);
        // The QR, PDF 417 and simple pages are all filled whatever type is chosen, so that a slot
        // reading the wrong page puts recognisable values.
        spin("spinBarcodeQRVersion", 7);
        combo("cmbBarcodeQRCorrection", 3);
        combo("cmbBarcodeQREncoding", 0);
        combo("cmbBarcodeQREncodingMode", 2);
        spin("spinBarcodePDFCorrection", 4);
        combo("cmbBarcodePDFPackingMode", 3);
        spin("spinBarcodePDFProportions", 60);
        spin("spinBarcodePDFPixelProportions", 250);
        spin("spinBarcodePDFRows", 5);
        spin("spinBarcodePDFColumns", 6);
        check("cbBarcodePDFUseColumns", true);
        check("cbBarcodePDFUseRows", false);
        check("cbBarcodePDFUseProprotions", false);
        check("cbBarcodePDFUseCodewords", true);
        check("cbBarcodePDFUseCorrection", false);
        check("cbBarcodePDFInvert", true);
        spin("spinBarcodeSimpleHeight", 40);
        spin("spinBarcodeNumber", 17);
        // Differs from the 0 in cmbPrintPurpose because both boxes end in put_PrintPurpose, one
        // for a barcode by number and the other for formatted text.
        combo("cmbBarcodePrintPurpose", 1);

        w<QLineEdit>("lePictureFilename")->setText("logo.png");
        spin("spinPictureLeftMargine", 15);
        w<QDoubleSpinBox>("spinPictureScale")->setValue(75.5);
        combo("cmbPictureAlignment", 2);
        // The number for printing is 3 and the one for the memory slots below is 4. Both go
        // through put_PictureNumber, so equal values would hide a slot that reads the wrong box.
        spin("spinPrintPictureNumber", 3);
        w<QLineEdit>("lePictureMemFilename")->setText("stored.png");
        spin("spinPictureMemNumber", 4);
        spin("spinBarcodeMemNumber", 8);

        w<QLineEdit>("leSDDirectory")->setText("/logs");
        combo("cmbSDFileOpenType", 1);
        combo("cmbSDFileOpenMode", 2);
        // Shared by opening and removing a file, and overwritten by reading a directory, which
        // shows the name of the entry found.
        w<QLineEdit>("leSDFileName")->setText("z.txt");
        spin("spinSDFileOffset", 32);
        spin("spinSDFileReadSize", 16);
        w<QLineEdit>("leSDFileData")->setText("0a0b");

        combo("cmbPinPadMode", 1);
        w<QLineEdit>("lePinPadData")->setText("0102");
        // The pin pad, modem and Wi-Fi sizes are 5, 6 and 7, as all three go through put_ReadSize
        // and would otherwise be indistinguishable in the log.
        spin("spinReadPinPadSize", 5);
        w<QLineEdit>("leModemIpAddress")->setText("127.0.0.2");
        spin("spinModemIpPort", 7001);
        combo("cmbModemMode", 2);
        combo("cmbModemConnectionType", 2);
        w<QLineEdit>("leModemData")->setText("aa");
        spin("spinReadModemSize", 6);
        w<QLineEdit>("leWiFiIpAddress")->setText("127.0.0.3");
        spin("spinWiFiIpPort", 7002);
        auto *wiFiMode = w<QComboBox>("cmbWiFiMode");
        // This combo box is selected by the end of the item's text instead of by key. The slot
        // must then put mode 2.
        wiFiMode->setCurrentIndex(wiFiMode->findText("Асинхронно", Qt::MatchEndsWith));
        // findText() returns -1 when nothing matches, and setting that index clears the selection,
        // so the check tells a missing item from a wrong mode.
        ASSERT_GE(wiFiMode->currentIndex(), 0);
        combo("cmbWiFiConnectionType", 1);
        w<QLineEdit>("leWiFiData")->setText("bb");
        spin("spinReadWiFiSize", 7);
    }

    // Marking the log must stay last: calls that filling the form might cause would otherwise
    // count as the slot's. Failures are scripted after this function, because it starts by
    // resetting the fake driver.
    void prepareRow(const SlotRow &row)
    {
        regn->reset();
        fill();
        if (row.adjust)
            row.adjust(window.get());
        // Clears the error left by the row before, so that errorText() afterwards speaks of this
        // press alone.
        window->resetError();
        markLog();
    }

    // Presses the row's button, cancelling the save dialog that may follow.
    void press(const SlotRow &row)
    {
        if (row.asksForFile) {
            // Has to exist before the press, because a modal dialog does not return control to the
            // test until somebody closes it.
            ModalAnswer cancel("Cancel");
            pressButton(window.get(), row.button);
            EXPECT_TRUE(cancel.answered()) << rowName(row) << ": " << cancel.error().toStdString();
            return;
        }
        pressButton(window.get(), row.button);
    }

    // What a result field shows, whatever its class.
    QString shown(const char *name) const
    {
        // Looks the field up as a plain QObject and picks the reader by its class below, so the
        // tables can hold just a name and a text.
        QObject *found = window->findChild<QObject *>(name);
        if (auto *edit = qobject_cast<QLineEdit *>(found))
            return edit->text();
        if (auto *spinBox = qobject_cast<QSpinBox *>(found))
            return QString::number(spinBox->value());
        if (auto *text = qobject_cast<QTextEdit *>(found))
            return text->toPlainText();
        // A label counts as a picture field: its text is ignored, and just the presence of a
        // pixmap is told, as "picture" or an empty string.
        if (auto *label = qobject_cast<QLabel *>(found))
            return label->pixmap(Qt::ReturnByValue).isNull() ? "" : "picture";
        // The null string returned next compares equal to "", so without this failure a misspelt
        // name would pass as an emptied field.
        ADD_FAILURE() << "no result field " << name;
        return QString();
    }
};

TEST_F(RegnPrintPortsTest, EachSlotPutsTheFormInOrderAndRunsItsCommand)
{
    for (const SlotRow &row : slotRows()) {
        prepareRow(row);
        press(row);
        // Compares the whole list, so an extra, missing or moved call fails the row just as a
        // wrong value does.
        EXPECT_EQ(log(), row.log) << rowName(row);
        EXPECT_EQ(errorText(), "") << rowName(row);
    }
}

TEST_F(RegnPrintPortsTest, EachCommandRunsOnItsThreadBehindItsBusyText)
{
    for (const SlotRow &row : slotRows()) {
        prepareRow(row);
        // Looks at the window while the row's command, its last log entry, is held in the driver.
        // The dialog of a saving row comes after the command, so press() has to run inside the
        // held call to cancel it.
        const HeldCall seen = runHeld(operation(row.log.last()), [&] { press(row); });
        // Fatal, because the other members describe the moment of the call and mean nothing if the
        // command was never reached.
        ASSERT_TRUE(seen.reached) << rowName(row);
        EXPECT_EQ(seen.onWorkerThread, row.call == Async) << rowName(row);
        EXPECT_EQ(seen.windowEnabled, row.busy.isEmpty()) << rowName(row);
        EXPECT_EQ(seen.busyBar, !row.busy.isEmpty()) << rowName(row);
        EXPECT_EQ(seen.busyText, row.busy) << rowName(row);
        // The window has to be usable again after the press, whether or not it was disabled during
        // the command.
        EXPECT_TRUE(window->isEnabled()) << rowName(row);
    }
}

TEST_F(RegnPrintPortsTest, AFailingCommandShowsItsTextAndOnlyTheFailureFieldIsEmptied)
{
    for (const SlotRow &row : slotRows()) {
        prepareRow(row);
        // The puts still succeed and just the command fails. The returned text is the one that the
        // window is expected to show.
        const QString text = scriptFailure(operation(row.log.last()), -3, "Нет связи");
        if (row.emptiedOnFailure) {
            // Something to empty.
            if (auto *info = window->findChild<QTextEdit *>(row.emptiedOnFailure))
                info->setPlainText("старое");
            // At most one of the two lookups finds a widget, since each asks for its own class.
            // The size of the pixmap does not matter, it just must not be null.
            if (auto *label = window->findChild<QLabel *>(row.emptiedOnFailure))
                label->setPixmap(QPixmap(4, 4));
            // Guards the check below: a field that was empty from the start would pass as emptied.
            ASSERT_NE(shown(row.emptiedOnFailure), "") << rowName(row);
        }
        pressButton(window.get(), row.button);
        // The failing command is the last entry, so the log must be complete, with no further call
        // added after the failure.
        EXPECT_EQ(log(), row.log) << rowName(row);
        EXPECT_EQ(errorText(), text) << rowName(row);
        if (row.emptiedOnFailure) {
            EXPECT_EQ(shown(row.emptiedOnFailure), "") << rowName(row);
        }
        EXPECT_TRUE(window->isEnabled()) << rowName(row);
    }
}

TEST_F(RegnPrintPortsTest, ARefusedFirstPutStopsTheScript)
{
    for (const SlotRow &row : slotRows()) {
        // Without a put before the command there is nothing to refuse, and the failing command
        // itself is covered by the test above.
        if (row.log.size() < 2)
            continue;
        prepareRow(row);
        const QString text = scriptFailure(operation(row.log.first()), -6, "Неверный параметр");
        pressButton(window.get(), row.button);
        // The refused put is logged, and nothing may follow it. For pbtnOpenDirectory that leaves
        // put_Directory("/logs") without OpenDirectory().
        EXPECT_EQ(log(), QStringList{row.log.first()}) << rowName(row);
        EXPECT_EQ(errorText(), text) << rowName(row);
    }
}

TEST_F(RegnPrintPortsTest, EachPrintTypeButtonPutsItsCode)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"rbBarcodeSoftware", "put_BarcodePrintType(0)"},
        {"rbBarcodeHardware", "put_BarcodePrintType(1)"},
        {"rbBarcodeAuto", "put_BarcodePrintType(2)"},
    };
    for (const auto &c : cases) {
        w<QRadioButton>(c.first)->setChecked(true);
        // The form is left as it was apart from the radio button, and the mark separates the calls
        // of this press from those of the previous case.
        markLog();
        pressButton(window.get(), "pbtnPrintBarcode");
        const QStringList calls = log();
        // Must stop here on an empty log, because first() may not be called on an empty list.
        ASSERT_FALSE(calls.isEmpty()) << c.first;
        EXPECT_EQ(calls.first(), c.second) << c.first;
    }
}

TEST_F(RegnPrintPortsTest, ChoosingABarcodeTypeShowsItsSettingsPage)
{
    auto *types = w<QComboBox>("cmbBarcodeType");
    auto *pages = w<QStackedWidget>("stackedWidgetBarcodes");
    // The loop below uses indexes 0 to 11, so a type added to the box has to be added there too.
    ASSERT_EQ(types->count(), 12);
    // Away from page 0 first, so that a switch back is seen.
    for (int index : {4, 0, 5, 1, 2, 3, 4, 6, 7, 8, 5, 9, 10, 11}) {
        types->setCurrentIndex(index);
        // Index 4 has page 1, index 5 page 2 and the rest page 0. The sequence therefore shows
        // pages 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, and each visit to page 1 or 2 is
        // followed by a return to 0.
        const int page = index == 4 ? 1 : index == 5 ? 2 : 0;
        EXPECT_EQ(pages->currentIndex(), page) << "type " << index;
    }
}

// --- what the slots show

struct ResultRow
{
    // Must also be the button of a row in slotRows(), where the failure test finds the command to
    // fail.
    const char *button;
    // Loads the fake driver with the values that the slot reads back after its command.
    std::function<void(FakeRegnControl *)> script;
    // Names of fields with the text that shown() gives for them, so numbers from spin boxes are
    // written as strings.
    std::vector<std::pair<const char *, QString>> shown;
};

const std::vector<ResultRow> &resultRows()
{
    // Besides plain values the rows cover codes turned into words, among them Wi-Fi status 42,
    // which has no text and leaves just the prefix.
    static const std::vector<ResultRow> rows = {
        {"pbtnLoadPictureFromFile", [](FakeRegnControl *f) { f->setNumbers("get_PictureNumber", {9}); },
         {{"spinPictureMemNumber", "9"}}},
        {"pbtnGetPictureStatus",
         [](FakeRegnControl *f) {
             f->setNumbers("get_Height", {60});
             f->setNumbers("get_Width", {120});
             f->setNumbers("get_PictureState", {1});
         },
         {{"spinPictureMemHeight", "60"}, {"spinPictureMemWidth", "120"}, {"lePictureMemState", "открыта"}}},
        {"pbtnGetPictureStatus", [](FakeRegnControl *f) { f->setNumbers("get_PictureState", {0}); },
         {{"lePictureMemState", "закрыта"}}},
        {"pbtnGetPictureArrayStatus",
         [](FakeRegnControl *f) {
             f->setNumbers("get_Memory", {2048});
             // State 3 is expected to read the same as state 1 in the row for a single picture,
             // while 0 reads as closed.
             f->setNumbers("get_PictureState", {3});
             f->setNumbers("get_PictureNumber", {5});
         },
         {{"leFreeMemory", "2048"}, {"lePictureMemState", "открыта"}, {"spinPictureMemNumber", "5"}}},
        {"pushGetBarcodeArrayStatus",
         [](FakeRegnControl *f) {
             f->setNumbers("get_Memory", {512});
             f->setNumbers("get_BarcodeNumber", {3});
         },
         {{"leBarcodeFreeMemory", "512"}, {"spinBarcodeMemNumber", "3"}}},
        {"pbtnReadDirectory",
         [](FakeRegnControl *f) {
             f->setNumbers("get_FileSize", {1234});
             f->setText("get_FileName", L"kassa.log");
         },
         {{"spinSDFileSize", "1234"}, {"leSDFileName", "kassa.log"}}},
        {"pbtnOpenFile", [](FakeRegnControl *f) { f->setNumbers("get_FileSize", {77}); }, {{"spinSDFileSize", "77"}}},
        {"pbtnReadFile",
         [](FakeRegnControl *f) {
             // The read slot is expected to move the offset field to what the driver reports, here
             // from 32 to 16. The write row does the same with 34, which is the filled 32 plus the
             // two bytes of 0a0b.
             f->setNumbers("get_FileOffset", {16});
             f->setNumbers("get_FileReadSize", {16});
             // Sixteen bytes as 32 hex digits, in agreement with the reported read size.
             f->setText("get_Caption", L"000102030405060708090a0b0c0d0e0f");
         },
         {{"spinSDFileOffset", "16"}, {"spinSDFileReadSize", "16"}, {"leSDFileData", "000102030405060708090a0b0c0d0e0f"}}},
        {"pbtnWriteFile", [](FakeRegnControl *f) { f->setNumbers("get_FileOffset", {34}); }, {{"spinSDFileOffset", "34"}}},
        {"pbtnReadPinPad", [](FakeRegnControl *f) { f->setText("get_AnswerBuffer", L"9000"); }, {{"lePinPadAnswer", "9000"}}},
        {"pbtnReadModem", [](FakeRegnControl *f) { f->setText("get_AnswerBuffer", L"4f4b"); }, {{"leModemAnswer", "4f4b"}}},
        {"pbtnReadWiFi", [](FakeRegnControl *f) { f->setText("get_AnswerBuffer", L"0d0a"); }, {{"leWiFiAnswer", "0d0a"}}},
        {"pbtnGetModemStatus",
         [](FakeRegnControl *f) {
             f->setNumbers("get_ModemStatus", {4});
             // The sign has to survive into the text, "-71 dBm". The next row scripts just the
             // status, and signal, operator and error are then expected as question marks.
             f->setNumbers("get_ModemSignal", {-71});
             f->setText("get_ModemOperator", L"Связьтел");
             f->setText("get_ModemError", L"+CME ERROR: 30");
         },
         {{"teModemStatus", "Модем подключен\nМощность сигнала -71 dBm\nОператор - Связьтел\n"
                            "Последняя ошибка - \n+CME ERROR: 30\n"}}},
        {"pbtnGetModemStatus", [](FakeRegnControl *f) { f->setNumbers("get_ModemStatus", {0}); },
         {{"teModemStatus", "Модем выключен\nМощность сигнала ? dBm\nОператор - ?\nПоследняя ошибка - \n?\n"}}},
        {"pbtnGetWiFiStatus", [](FakeRegnControl *f) { f->setNumbers("get_WiFiStatus", {2}); },
         {{"teWiFiStatus", "Wi-Fi подключен к точке доступа\n"}}},
        {"pbtnGetWiFiStatus", [](FakeRegnControl *f) { f->setNumbers("get_WiFiStatus", {42}); },
         {{"teWiFiStatus", "Wi-Fi \n"}}},
    };
    return rows;
}

TEST_F(RegnPrintPortsTest, EachSlotShowsWhatTheDriverReports)
{
    for (const ResultRow &row : resultRows()) {
        regn->reset();
        fill();
        // Comes after reset() and fill(), so the fields hold the form's values until the slot
        // replaces them with the driver's.
        row.script(regn);
        pressButton(window.get(), row.button);
        for (const auto &result : row.shown)
            EXPECT_EQ(shown(result.first), result.second) << row.button << " " << result.first;
        EXPECT_EQ(errorText(), "") << row.button;
    }
}

TEST_F(RegnPrintPortsTest, AFailedCommandLeavesTheResultFields)
{
    for (const ResultRow &row : resultRows()) {
        regn->reset();
        fill();
        QStringList before;
        // Taken after fill() and before the press, so it is the form's own content that has to
        // survive.
        for (const auto &result : row.shown)
            before << shown(result.first);
        // The driver has its answers ready although the command will fail. A slot that read them
        // without looking at the result would change the fields and be caught.
        row.script(regn);
        const SlotRow *slot = nullptr;
        for (const SlotRow &candidate : slotRows())
            if (QString(candidate.button) == row.button)
                slot = &candidate;
        // Catches a result row whose button has no slot row, before the pointer is used.
        ASSERT_NE(slot, nullptr) << row.button;
        scriptFailure(operation(slot->log.last()), -1, "Нет связи");
        pressButton(window.get(), row.button);
        QStringList after;
        for (const auto &result : row.shown)
            after << shown(result.first);
        EXPECT_EQ(after, before) << row.button;
    }
}

TEST_F(RegnPrintPortsTest, RepeatedReadsStepThroughAFile)
{
    spin("spinSDFileOffset", 0);
    spin("spinSDFileReadSize", 16);
    // One queued answer for each of the three reads. The last one is short, 8 bytes, and so moves
    // the offset from 32 to 40 instead of 48.
    regn->queueNumbers("get_FileOffset", {{16}, {32}, {40}});
    regn->queueNumbers("get_FileReadSize", {{16}, {16}, {8}});
    regn->queueTexts("get_Caption", {L"00112233445566778899aabbccddeeff", L"0f0e0d0c0b0a09080706050403020100",
                                     L"ffffffffffffffff"});
    QStringList seen;
    for (int read = 0; read < 3; ++read) {
        pressButton(window.get(), "pbtnReadFile");
        // Offset, size and data are joined, so that a mismatch shows the state after each read in
        // one line.
        seen << shown("spinSDFileOffset") + " " + shown("spinSDFileReadSize") + " " + shown("leSDFileData");
    }
    EXPECT_EQ(seen, (QStringList{"16 16 00112233445566778899aabbccddeeff", "32 16 0f0e0d0c0b0a09080706050403020100",
                                 "40 8 ffffffffffffffff"}));
    QStringList offsets;
    for (const auto &call : regn->callsOf("put_FileOffset"))
        offsets << QString::fromStdWString(call.args);
    // The offset is never set by the test between reads: the first read puts 0 and shows 16, the
    // second puts 16 and shows 32, the third puts 32. The final 40 is shown but not put, as no
    // read follows.
    EXPECT_EQ(offsets, (QStringList{"0", "16", "32"}));
}

TEST_F(RegnPrintPortsTest, ADirectoryEntryCanBeOpenedByTheNameJustRead)
{
    regn->setText("get_FileName", L"chek0001.txt");
    pressButton(window.get(), "pbtnReadDirectory");
    // Drops the calls of the directory read, so the name can be found just in what the open slot
    // puts.
    markLog();
    pressButton(window.get(), "pbtnOpenFile");
    // Looks for the one put instead of the whole list, because the form was not filled and the
    // other open settings are not the subject here.
    EXPECT_TRUE(log().contains("put_FileName(\"chek0001.txt\")")) << log().join(" ").toStdString();
}

// --- the barcode description of a barcode in memory

struct DescriptionRow
{
    // Used in failure messages only.
    const char *name;
    std::function<void(FakeRegnControl *)> script;
    QString text;
};

TEST_F(RegnPrintPortsTest, ABarcodeInMemoryIsDescribedByItsType)
{
    // The first line holds the data and the type's name, and the lines after it depend on the
    // type. The fake is reset between rows, so a value scripted for one type cannot reach the
    // next.
    const std::vector<DescriptionRow> rows = {
        {"QR",
         [](FakeRegnControl *f) {
             f->setText("get_Barcode", L"https://example.test/?i=1");
             f->setNumbers("get_BarcodeType", {4});
             f->setNumbers("get_BarcodeVersion", {12});
             // For a QR code the correction is turned into words, 2 becoming "~37% (M)", while the
             // PDF 417 row expects its correction 3 as a bare number.
             f->setNumbers("get_BarcodeCorrection", {2});
             f->setNumbers("get_BarcodeEncoding", {1});
             f->setNumbers("get_BarcodeEncodingMode", {2});
         },
         "Штрихкод: https://example.test/?i=1 (QR Code)\nВерсия: 12\nКоррекция: ~37% (M)\nКодировка: UTF-8\n"
         "Режим кодировки: 8-битный\n"},
        {"PDF 417",
         [](FakeRegnControl *f) {
             f->setText("get_Barcode", L"PDF");
             f->setNumbers("get_BarcodeType", {5});
             f->setNumbers("get_BarcodeCorrection", {3});
             f->setNumbers("get_BarcodePackingMode", {1});
             f->setNumbers("get_BarcodeProportions", {50});
             f->setNumbers("get_BarcodePixelProportions", {300});
             f->setNumbers("get_BarcodeRows", {4});
             f->setNumbers("get_BarcodeColumns", {3});
             // The flags are expected as "да" for 1 and "нет" for 0. They alternate, so two
             // swapped neighbours change the text.
             f->setNumbers("get_BarcodeUseProportions", {1});
             f->setNumbers("get_BarcodeUseRows", {0});
             f->setNumbers("get_BarcodeUseColumns", {1});
             f->setNumbers("get_BarcodeUseCorrection", {0});
             f->setNumbers("get_BarcodeInvert", {1});
         },
         "Штрихкод: PDF (PDF 417)\nКоррекция: 3\nРежим упаковки: Текстовый\nПропорции ШК: 50\n"
         "Пропорции пиксела: 300\nСтрок: 4\nСтолбцов: 3\nИспользует пропорции: да\nИспользует строки: нет\n"
         "Использует столбцы: да\nИспользует коррекцию: нет\nИнвертирован: да\n"},
        {"EAN13",
         [](FakeRegnControl *f) {
             f->setText("get_Barcode", L"4600000000008");
             f->setNumbers("get_BarcodeType", {1});
             f->setNumbers("get_BarcodeControlCode", {1});
             f->setNumbers("get_PrintBarcodeText", {0});
         },
         "Штрихкод: 4600000000008 (EAN13)\nКС в штрихкоде: да\nПечатать символы: нет\n"},
        {"Code39", [](FakeRegnControl *f) {
             f->setText("get_Barcode", L"ABC-1");
             f->setNumbers("get_BarcodeType", {3});
             // Scripted although the expected text has no line for it: this type is described by
             // its first line alone, unlike EAN13 above.
             f->setNumbers("get_BarcodeControlCode", {1});
         },
         "Штрихкод: ABC-1 (Code39)\n"},
        {"unknown type", [](FakeRegnControl *f) {
             f->setText("get_Barcode", L"?");
             // A type without a name still shows its data, with empty brackets after it and no
             // further lines.
             f->setNumbers("get_BarcodeType", {42});
         },
         "Штрихкод: ? ()\n"},
    };
    for (const DescriptionRow &row : rows) {
        regn->reset();
        row.script(regn);
        pressButton(window.get(), "pbtnGetBarcode");
        EXPECT_EQ(shown("teBarcodeInfo"), row.text) << row.name;
        EXPECT_EQ(errorText(), "") << row.name;
    }
}

TEST_F(RegnPrintPortsTest, WithoutADeviceNothingIsPutOrRunAndTheScannerListStillClears)
{
    click("pbtnRemoveDevice");
    // The rest of the test depends on an empty device list, so it stops here if a device is left.
    ASSERT_EQ(w<QComboBox>("cmbDeviceList")->count(), 0);
    for (const SlotRow &row : slotRows()) {
        prepareRow(row);
        // Pressed directly, without an answer for a save dialog, since the saving row must not get
        // as far as its dialog.
        pressButton(window.get(), row.button);
        // Asks for all calls because the plain log leaves out the reads of results: the slot rows
        // list no get_ calls even for slots that show what the driver reports.
        EXPECT_EQ(log(AllCalls), QStringList()) << rowName(row);
        EXPECT_EQ(errorText(), "Несуществующее устройство") << rowName(row);
    }
    // The empty buffer is not even looked at without a device.
    w<QLabel>("lePicture")->clear();
    pressButton(window.get(), "pbtnLoadPictureFromBuffer");
    EXPECT_EQ(errorText(), "Несуществующее устройство");

    auto *list = w<QListWidget>("lwScannerData");
    list->addItem("4600000000008");
    list->addItem("2900000000011");
    // Removes the device error of the press above. Without it the empty error text below could not
    // show that clearing the list works with no device.
    window->resetError();
    pressButton(window.get(), "pbtnClearScanData");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(errorText(), "");
}

}  // namespace
