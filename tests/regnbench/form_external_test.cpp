// The external devices page of the driver window's form: its four tabs'
// controls with their captions, cells and value properties, and its part of
// the focus chain.
#include "formfixture.h"
#include "formtable.h"
#include "regnbenchresources.h"
#include "ui_regnmainwindow.h"

#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// Each row gives the object name, the class, the tab it belongs to, the expected property values
// as text, and the grid cell as layout, row, column, row span and column span. For example,
// {"gridLayout_tabScanner", 0, 0, 2, 1} is the cell at the top left that covers two rows and one
// column. Where the cell is left empty, the row states no position. The mode and connection combo
// boxes have no row here; they appear in the focus chain test at the end.
const std::vector<Control> &externalControls()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The size boxes are compared by their text "1 б", which covers the value 1 and the
    // unit together; 32767 is QLineEdit's default maximum length, so those fields have no limit of
    // their own.
    static const std::vector<Control> table = {
        {"lwScannerData", "QListWidget", "tabScanner", {{"count", "0"}}, {"gridLayout_tabScanner", 0, 0, 2, 1}},
        {"cbScannerEnabled", "QCheckBox", "tabScanner", {{"text", "Включить сканер"}, {"checked", "false"}}, {"gridLayout_tabScanner", 0, 1, 1, 1}},
        {"pbtnClearScanData", "QPushButton", "tabScanner", {{"text", "Очистить"}}, {"gridLayout_tabScanner", 2, 0, 1, 1}},

        {"pbtnPowerOnPinPad", "QPushButton", "tabPinPad", {{"text", "Включить питание"}}, {"gridLayout_tabPinPad", 2, 2, 1, 2}},
        {"pbtnPowerOffPinPad", "QPushButton", "tabPinPad", {{"text", "Выключить питание"}}, {"gridLayout_tabPinPad", 3, 2, 1, 2}},
        {"pbtnOpenPinPad", "QPushButton", "tabPinPad", {{"text", "Открыть порт"}}, {"gridLayout_tabPinPad", 4, 2, 1, 2}},
        {"label_501", "QLabel", "tabPinPad", {{"text", "Режим обмена:"}}, {"gridLayout_tabPinPad", 7, 0, 1, 1}},
        {"pbtnClosePinPad", "QPushButton", "tabPinPad", {{"text", "Закрыть порт"}}, {"gridLayout_tabPinPad", 7, 2, 1, 2}},
        {"label_502", "QLabel", "tabPinPad", {{"text", "Данные:"}}, {"gridLayout_tabPinPad", 8, 0, 1, 1}},
        {"lePinPadData", "QLineEdit", "tabPinPad", {{"text", ""}, {"inputMask", ""}, {"maxLength", "32767"}}, {"gridLayout_tabPinPad", 8, 1, 1, 1}},
        {"pbtnWritePinPad", "QPushButton", "tabPinPad", {{"text", "Отправить"}}, {"gridLayout_tabPinPad", 8, 2, 1, 2}},
        {"label_503", "QLabel", "tabPinPad", {{"text", "Ответ:"}}, {"gridLayout_tabPinPad", 9, 0, 1, 1}},
        {"lePinPadAnswer", "QLineEdit", "tabPinPad", {{"text", ""}, {"readOnly", "true"}}, {"gridLayout_tabPinPad", 9, 1, 1, 1}},
        {"pbtnReadPinPad", "QPushButton", "tabPinPad", {{"text", "Принять"}}, {"gridLayout_tabPinPad", 9, 2, 1, 1}},
        {"spinReadPinPadSize", "QSpinBox", "tabPinPad", {{"text", "1 б"}}, {"gridLayout_tabPinPad", 9, 3, 1, 1}},

        {"teModemStatus", "QTextEdit", "tabModem", {{"plainText", ""}, {"readOnly", "true"}}, {}},
        {"pbtnPowerOnModem", "QPushButton", "tabModem", {{"text", "Включить питание"}}, {"gridLayout_tabModem", 0, 6, 1, 2}},
        {"pbtnPowerOffModem", "QPushButton", "tabModem", {{"text", "Выключить питание"}}, {"gridLayout_tabModem", 1, 6, 1, 2}},
        {"pbtnOpenModem", "QPushButton", "tabModem", {{"text", "Открыть порт"}}, {"gridLayout_tabModem", 2, 6, 1, 2}},
        {"pbtnCloseModem", "QPushButton", "tabModem", {{"text", "Закрыть порт"}}, {"gridLayout_tabModem", 3, 6, 1, 2}},
        {"pbtnGetModemStatus", "QPushButton", "tabModem", {{"text", "Статус"}}, {"gridLayout_tabModem", 4, 6, 1, 2}},
        {"label_504", "QLabel", "tabModem", {{"text", "Режим обмена:"}}, {"gridLayout_tabModem", 9, 0, 1, 1}},
        {"label_505", "QLabel", "tabModem", {{"text", "Соединение:"}}, {"gridLayout_tabModem", 10, 0, 1, 1}},
        {"label_506", "QLabel", "tabModem", {{"text", "Адрес:"}}, {"gridLayout_tabModem", 11, 0, 1, 1}},
        {"leModemIpAddress", "QLineEdit", "tabModem", {{"text", ""}, {"inputMask", ""}, {"maxLength", "32767"}}, {}},
        {"label_507", "QLabel", "tabModem", {{"text", ":"}}, {"gridLayout_tabModem", 11, 2, 1, 1}},
        {"spinModemIpPort", "QSpinBox", "tabModem", {{"value", "0"}}, {}},
        {"label_508", "QLabel", "tabModem", {{"text", "Данные:"}}, {"gridLayout_tabModem", 13, 0, 1, 1}},
        {"leModemData", "QLineEdit", "tabModem", {{"text", ""}, {"inputMask", ""}, {"maxLength", "32767"}}, {}},
        {"pbtnWriteModem", "QPushButton", "tabModem", {{"text", "Отправить"}}, {"gridLayout_tabModem", 13, 6, 1, 2}},
        {"label_509", "QLabel", "tabModem", {{"text", "Ответ:"}}, {"gridLayout_tabModem", 14, 0, 1, 1}},
        {"leModemAnswer", "QLineEdit", "tabModem", {{"text", ""}}, {}},
        {"pbtnReadModem", "QPushButton", "tabModem", {{"text", "Принять"}}, {"gridLayout_tabModem", 14, 6, 1, 1}},
        {"spinReadModemSize", "QSpinBox", "tabModem", {{"text", "1 б"}}, {}},

        {"teWiFiStatus", "QTextEdit", "tabWiFi", {{"plainText", ""}, {"readOnly", "true"}}, {}},
        {"pbtnPowerOnWiFi", "QPushButton", "tabWiFi", {{"text", "Включить питание"}}, {"gridLayout_tabWiFi", 0, 4, 1, 2}},
        {"pbtnPowerOffWiFi", "QPushButton", "tabWiFi", {{"text", "Выключить питание"}}, {"gridLayout_tabWiFi", 1, 4, 1, 2}},
        {"pbtnOpenWiFi", "QPushButton", "tabWiFi", {{"text", "Открыть порт"}}, {"gridLayout_tabWiFi", 2, 4, 1, 2}},
        {"pbtnCloseWiFi", "QPushButton", "tabWiFi", {{"text", "Закрыть порт"}}, {"gridLayout_tabWiFi", 3, 4, 1, 2}},
        {"pbtnGetWiFiStatus", "QPushButton", "tabWiFi", {{"text", "Статус"}}, {"gridLayout_tabWiFi", 4, 4, 1, 2}},
        {"label_510", "QLabel", "tabWiFi", {{"text", "Режим обмена:"}}, {"gridLayout_tabWiFi", 6, 0, 1, 1}},
        {"label_511", "QLabel", "tabWiFi", {{"text", "Соединение:"}}, {"gridLayout_tabWiFi", 7, 0, 1, 1}},
        {"label_512", "QLabel", "tabWiFi", {{"text", "Адрес:"}}, {"gridLayout_tabWiFi", 8, 0, 1, 1}},
        {"leWiFiIpAddress", "QLineEdit", "tabWiFi", {{"text", ""}, {"inputMask", ""}, {"maxLength", "32767"}}, {}},
        {"label_513", "QLabel", "tabWiFi", {{"text", ":"}}, {"gridLayout_tabWiFi", 8, 2, 1, 1}},
        {"spinWiFiIpPort", "QSpinBox", "tabWiFi", {{"value", "0"}}, {}},
        {"label_514", "QLabel", "tabWiFi", {{"text", "Данные:"}}, {"gridLayout_tabWiFi", 9, 0, 1, 1}},
        {"leWiFiData", "QLineEdit", "tabWiFi", {{"text", ""}, {"inputMask", ""}, {"maxLength", "32767"}}, {}},
        {"pbtnWriteWiFi", "QPushButton", "tabWiFi", {{"text", "Отправить"}}, {"gridLayout_tabWiFi", 9, 4, 1, 2}},
        {"label_515", "QLabel", "tabWiFi", {{"text", "Ответ:"}}, {"gridLayout_tabWiFi", 10, 0, 1, 1}},
        {"leWiFiAnswer", "QLineEdit", "tabWiFi", {{"text", ""}}, {}},
        {"pbtnReadWiFi", "QPushButton", "tabWiFi", {{"text", "Принять"}}, {"gridLayout_tabWiFi", 10, 4, 1, 1}},
        {"spinReadWiFiSize", "QSpinBox", "tabWiFi", {{"text", "1 б"}}, {}},
    };
    return table;
}

// Adds nothing to the base fixture; it exists to give the tests of this page a suite name of their
// own, while window and ui come from the base.
class ExternalDevicesForm : public FormFixture
{
};

TEST_F(ExternalDevicesForm, ControlsWithTheirCaptionsCellsAndValues)
{
    // The table names its controls by text, so a control renamed in the form shows up here as a
    // test failure, whereas the ui members used below would stop the build.
    expectControls(window, externalControls());

    // The page is the tab widget alone, edge to edge.
    QLayout *page = ui.pageExternalDevices->layout();
    // Fatal, because the lines below use the layout.
    ASSERT_NE(page, nullptr);
    // A single item in the layout means that nothing, not even a spacer, shares the page with the
    // tab widget.
    EXPECT_EQ(page->count(), 1);
    EXPECT_EQ(page->itemAt(0)->widget(), ui.twExternalDevices);
    // Default margins are zero on all four sides; a layout that keeps the style's own margins
    // would fail here.
    EXPECT_EQ(page->contentsMargins(), QMargins());
}

// Sizes and ports take 0 to 99999, the sizes with their unit after the number.
TEST_F(ExternalDevicesForm, SizeAndPortBoxesTakeTheirWholeRange)
{
    // A box with the unit it shows. The suffix includes its leading space, since Qt puts it
    // directly behind the number.
    struct Row
    {
        QSpinBox *box;
        QString suffix;
    };
    // Three sizes that carry a unit and two ports with none; all five share the same range, so one
    // loop checks them.
    const Row rows[] = {
        {ui.spinReadPinPadSize, " б"}, {ui.spinReadModemSize, " б"}, {ui.spinReadWiFiSize, " б"},
        {ui.spinModemIpPort, ""},      {ui.spinWiFiIpPort, ""},
    };
    for (const Row &row : rows) {
        // Names the box in a failure message, since the rows differ by pointer alone.
        SCOPED_TRACE(row.box->objectName().toStdString());
        EXPECT_EQ(row.box->suffix(), row.suffix);
        // Both ends of the range and a value in between. 65536 is one above the highest TCP port,
        // so the port boxes must not stop at 65535.
        for (const int value : {0, 65536, 99999}) {
            row.box->setValue(value);
            EXPECT_EQ(row.box->value(), value);
            // The shown text is the plain number and the suffix, for example "65536 б" for a size
            // and "65536" for a port. QString::number writes no group separators, so a box that
            // shows them would fail here.
            EXPECT_EQ(row.box->text(), QString::number(value) + row.suffix);
        }
        // QSpinBox moves a value outside its range to the nearest end: 100000 becomes 99999 and,
        // below, -1 becomes 0. Together the two pin down the limits exactly, where the loop above
        // only shows that the values inside are accepted.
        row.box->setValue(100000);
        EXPECT_EQ(row.box->value(), 99999);
        row.box->setValue(-1);
        EXPECT_EQ(row.box->value(), 0);
        // One click of an arrow changes the number by 1.
        EXPECT_EQ(row.box->singleStep(), 1);
    }
}

// The answer fields and the status boxes show results only.
TEST_F(ExternalDevicesForm, AnswersAndStatusBoxesCannotBeEdited)
{
    // Read-only stops typing, while the program can still set the text and the user can still
    // select and copy it. The table above states the property for the PIN pad's field, so this
    // loop is what covers the other two answers.
    for (QLineEdit *answer : {ui.lePinPadAnswer, ui.leModemAnswer, ui.leWiFiAnswer})
        EXPECT_TRUE(answer->isReadOnly()) << answer->objectName().toStdString();
    // The status boxes are text edits, a class that shares no isReadOnly() with the line edits,
    // hence the separate loop.
    for (QTextEdit *status : {ui.teModemStatus, ui.teWiFiStatus})
        EXPECT_TRUE(status->isReadOnly()) << status->objectName().toStdString();
    // The counterpart: data and address fields must stay editable, so making a whole tab read-only
    // would not pass.
    for (QLineEdit *input : {ui.lePinPadData, ui.leModemData, ui.leWiFiData, ui.leModemIpAddress, ui.leWiFiIpAddress})
        EXPECT_FALSE(input->isReadOnly()) << input->objectName().toStdString();
}

// The focus chain links the widgets of the window whether or not their tab is showing, so the
// controls of all four tabs can be checked without switching between them.
TEST_F(ExternalDevicesForm, FocusChainRunsThroughThePageAndTheWiFiTabInCreationOrder)
{
    // The order within each list matters, and a control added to the page may need a place in one
    // of them.
    const QStringList scanner{"lwScannerData", "cbScannerEnabled", "pbtnClearScanData"};
    // The PIN pad and modem controls form a single list, so the step from the last PIN pad button
    // to the modem's status box is checked as well. On both tabs the fields come first and the
    // buttons after them.
    const QStringList pinPadAndModem{
        "cmbPinPadMode",     "lePinPadData",      "lePinPadAnswer",     "spinReadPinPadSize", "pbtnPowerOnPinPad",
        "pbtnPowerOffPinPad", "pbtnOpenPinPad",   "pbtnClosePinPad",    "pbtnWritePinPad",    "pbtnReadPinPad",
        "teModemStatus",     "cmbModemMode",      "cmbModemConnectionType", "leModemIpAddress", "spinModemIpPort",
        "leModemData",       "leModemAnswer",     "spinReadModemSize",  "pbtnWriteModem",     "pbtnReadModem",
        "pbtnPowerOnModem",  "pbtnPowerOffModem", "pbtnOpenModem",      "pbtnCloseModem",     "pbtnGetModemStatus"};
    // The Wi-Fi tab is not in the declared chain: its controls follow one
    // another as they were created, top to bottom.
    const QStringList wiFi{"teWiFiStatus", "pbtnPowerOnWiFi", "pbtnPowerOffWiFi", "pbtnOpenWiFi", "pbtnCloseWiFi",
                           "pbtnGetWiFiStatus", "cmbWiFiMode", "cmbWiFiConnectionType", "leWiFiIpAddress",
                           "spinWiFiIpPort", "leWiFiData", "pbtnWriteWiFi", "leWiFiAnswer", "pbtnReadWiFi",
                           "spinReadWiFiSize"};
    // The walk starts from a control that is in none of the three lists. Qt appends a new widget
    // to the end of its window's focus chain, so the Wi-Fi run depends on the order in which the
    // form creates its controls: there the send button stands between the data and the answer
    // field, while on the modem tab both fields come before the buttons. Moving a Wi-Fi control
    // within the form can therefore change this run, even if its grid cell stays the same.
    expectRunsInFocusChain(ui.cbCheckSumm, {scanner, pinPadAndModem, wiFi});
}

}  // namespace
