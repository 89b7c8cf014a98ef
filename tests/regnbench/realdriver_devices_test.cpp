// The device list page on the real driver library with two emulated
// registers: adding through the settings dialog's stand-in, selecting,
// removing, and the current device's name in the panel.
#include "modalanswer.h"
#include "qt_squeezedlabel.h"
#include "realdriverwindow.h"
#include "testfiles.h"
#include "windowslots.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Cmd = regnemu::Cmd;

// Fixture with two registers: the fixture itself is the first, which the window is connected to
// from the start, and `second` waits until a test points a device at it. Adding a register runs a
// settings dialog whose answer comes from a script file, so a test picks the outcome by rewriting
// that file before it presses the button.
class RealDriverDevices : public RealDriverWindow
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scriptFolder.isValid());
        // The variable and a script that cancels are in place before the base `SetUp` creates the
        // window, so no dialog can run without an answer.
        qputenv("FORMDECK_SCRIPT", scriptPath().toLocal8Bit());
        answerDialogWith(0);
        RealDriverWindow::SetUp();
    }
    void TearDown() override
    {
        RealDriverWindow::TearDown();
        // The environment belongs to the whole process; left set, the variable would point later
        // tests at a folder that is deleted with this fixture.
        qunsetenv("FORMDECK_SCRIPT");
    }
    // The settings dialog's stand-in returns `result` without asking: 1 confirmed.
    void answerDialogWith(int result)
    {
        // Only the file's content changes, so the answer can be switched in the middle of a test
        // while the variable keeps its path.
        writeFile(scriptPath().toStdString(), "return " + std::to_string(result) + "\n");
    }
    // "Войти" into the register's mode 1 with the models' password; the mode
    // list shows the device's own mode after every refresh.
    void enterMode()
    {
        int password = 0;
        // Read from the first register's model, and used for the second one too.
        model.edit([&password](regnemu::RegisterModel::State &s) { password = s.password; });
        QComboSelect(child<QComboBox>("cmbMode"), 1);
        child<QLineEdit>("lePassword")->setText(QString::number(password));
        pressButton(window.get(), "pbtnSetMode");
    }
    QString scriptPath() const { return scriptFolder.filePath("dialog-script"); }
    QComboBox *devices() const { return child<QComboBox>("cmbDeviceList"); }
    // Commands each register received since `before` (a count of its commands).
    static size_t receivedSince(const EmulatedRegister &target, size_t before)
    {
        // An unsigned difference: `before` has to be an earlier count of the same register, for
        // example 12 now and 9 before give 3.
        return target.emulator->commands().size() - before;
    }

    QTemporaryDir scriptFolder;
    EmulatedRegister second;
};

TEST_F(RealDriverDevices, AConfirmedRegisterIsSelectedAndTheNextModeReachesOnlyIt)
{
    const QString first = devices()->currentText();
    answerDialogWith(1);
    pressButton(window.get(), "pbtnAddECR");
    ASSERT_EQ(devices()->count(), 2);
    EXPECT_EQ(devices()->currentIndex(), 1);
    // The full text is compared because the label may show a shortened one.
    EXPECT_EQ(child<SqueezedLabel>("lbCurrentDeviceName")->fullText(), devices()->currentText());
    EXPECT_FALSE(child<QCheckBox>("cbEnable")->isChecked()) << "the new device is not connected yet";

    // The new device has to point at the second register before it is enabled, since enabling is
    // what connects it.
    pointCurrentDeviceAt(second);
    child<QCheckBox>("cbEnable")->click();
    ASSERT_EQ(errorText(), "");
    // Both counts are taken after connecting, so only the traffic of entering the mode is
    // measured.
    const size_t firstBefore = emulator->commands().size();
    const size_t secondBefore = second.emulator->commands().size();
    enterMode();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(second.commandsOf(Cmd::EnterMode).empty());
    EXPECT_GT(receivedSince(second, secondBefore), 0u);
    EXPECT_EQ(receivedSince(*this, firstBefore), 0u);

    // Back on the first device, the first register is the one asked.
    devices()->setCurrentIndex(0);
    EXPECT_EQ(child<SqueezedLabel>("lbCurrentDeviceName")->fullText(), first);
    // A fresh baseline, as the second register has already received commands in the first half of
    // the test.
    const size_t secondAfter = second.emulator->commands().size();
    enterMode();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(commandsOf(Cmd::EnterMode).empty());
    EXPECT_EQ(receivedSince(second, secondAfter), 0u);
}

TEST_F(RealDriverDevices, ACancelledAddKeepsTheListAndTheCurrentDevice)
{
    const QString first = devices()->currentText();
    // The script still holds the 0 written by `SetUp`, so the dialog is cancelled.
    pressButton(window.get(), "pbtnAddECR");
    ASSERT_EQ(devices()->count(), 1);
    EXPECT_EQ(devices()->currentText(), first);
    EXPECT_TRUE(child<QCheckBox>("cbEnable")->isChecked());
    // An unchanged list alone would not show that the connection survived; entering a mode does.
    enterMode();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(commandsOf(Cmd::EnterMode).empty());
}

// The receipt-printer library beside the program is the fake one.
TEST_F(RealDriverDevices, APrinterIsAddedOnlyWhenItsDialogIsConfirmed)
{
    FakeRegnControl *printer = fakeControl("quillet");
    ASSERT_NE(printer, nullptr);
    struct Row
    {
        int dialog;
        int count;
    };
    // The rows build on each other: the cancelled dialog leaves one device, then the confirmed one
    // makes two. The selection stays on the last entry, index 0 and then 1.
    for (const Row &row : {Row{0, 1}, Row{1, 2}}) {
        printer->setResult("ShowProperties", row.dialog);
        pressButton(window.get(), "pbtnAddPrinter");
        EXPECT_EQ(devices()->count(), row.count) << row.dialog;
        EXPECT_EQ(devices()->currentIndex(), row.count - 1) << row.dialog;
    }
    // The dialog came up both times, so the cancelled row was a real refusal and not a press
    // without effect.
    EXPECT_EQ(printer->callsOf("ShowProperties").size(), 2u);
}

TEST_F(RealDriverDevices, WithoutDevicesTheDeviceControlsAreOffAndOperationsSaySo)
{
    // Removing the only device empties the list, the state the rest of the test needs.
    pressButton(window.get(), "pbtnRemoveDevice");
    ASSERT_EQ(devices()->count(), 0);
    for (const char *control : {"pbtnRemoveDevice", "pbtnRenameDevice", "pbtnProperties", "cbEnable",
                                "cbScannerEnabled"})
        EXPECT_FALSE(child<QWidget>(control)->isEnabled()) << control;
    EXPECT_EQ(child<SqueezedLabel>("lbCurrentDeviceName")->text(), "");
    const size_t before = emulator->commands().size();
    // This button still responds without a device: the press ends in an error text, and the
    // unchanged count shows the register was not asked.
    pressButton(window.get(), "pbtnOpenSession");
    EXPECT_EQ(errorText(), "Несуществующее устройство");
    EXPECT_EQ(receivedSince(*this, before), 0u);
}

TEST_F(RealDriverDevices, ANameWiderThanThePanelIsElidedWithItsTooltip)
{
    struct Row
    {
        QString name;
        bool elided;
    };
    // The order matters: a short name after the long one shows that the tooltip and the shortened
    // text go away again.
    const Row rows[] = {
        {"Касса", false},
        {"Касса у входа в торговый зал на первом этаже", true},
        {"ККТ", false},
    };
    auto *label = child<SqueezedLabel>("lbCurrentDeviceName");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // Prepared before the press, because the rename dialog is modal and has to be filled in
        // and confirmed while the press is still being handled.
        ModalAnswer rename("OK");
        rename.inspect([&row](QWidget *dialog) { qobject_cast<QInputDialog *>(dialog)->setTextValue(row.name); });
        pressButton(window.get(), "pbtnRenameDevice");
        ASSERT_TRUE(rename.answered()) << rename.error().toStdString();
        // The list and `fullText` keep the whole name; only the text the label displays is cut.
        EXPECT_EQ(devices()->currentText(), row.name);
        EXPECT_EQ(label->fullText(), row.name);
        EXPECT_EQ(label->text() != row.name, row.elided) << label->text().toStdString();
        EXPECT_EQ(label->toolTip(), row.elided ? row.name : QString());
        // Measured in the label's own font: whatever is displayed, cut or not, takes at most 150
        // pixels.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 150);
    }
}

}  // namespace
