// The control and memory-card pages' buttons on the real driver library and
// the emulated register: the peripherals' commands as they reach the
// register, and a directory and files on the card of a card model.
#include "driverlog.h"
#include "realdriverwindow.h"
#include "windowlock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <map>
#include <string>

namespace {

namespace Cmd = regnemu::Cmd;
using RM = regnemu::RegisterModel;
using regnemu::Bytes;

// The driver writes its log into a folder of this test program.
const std::string logFolder = logIntoTempFolder(3);

// Fixture for the button tests. A test notes how many commands the emulated register has received,
// presses a button, and compares what came after that count. `sentSince` cuts off that tail and
// `peripheralsSince` thins it to the commands worth comparing.
class RealDriverControl : public RealDriverWindow
{
protected:
    // The commands the register received since `from`.
    std::vector<Bytes> sentSince(size_t from) const
    {
        // Both iterators below have to come from one vector, so the list is held in a local.
        // Clamping `from` keeps the start inside it: 12 against 10 commands gives an empty result.
        const std::vector<Bytes> all = emulator->commands();
        return std::vector<Bytes>(all.begin() + long(std::min(from, all.size())), all.end());
    }
    // The commands of the register's peripherals among them (no state reads).
    std::vector<Bytes> peripheralsSince(size_t from) const
    {
        // The first byte of a command is its code. With the three state-reading codes left out, a
        // test can expect an exact list, however many state reads go along with an operation.
        std::vector<Bytes> found;
        for (const Bytes &command : sentSince(from))
            if (command[0] != Cmd::ShortStatus && command[0] != Cmd::Status && command[0] != Cmd::ReadRegister)
                found.push_back(command);
        return found;
    }
};

enum : uint8_t { Beep = 0x47, Cut = 0x75, OpenDrawer = 0x80, PulseDrawer = 0x85, Sound = 0x88, PowerOff = 0xCE };

// Whatever the page's fields hold, these commands carry nothing of them.
TEST_F(RealDriverControl, PlainPeripheralCommandsTakeNoInput)
{
    struct Row
    {
        const char *button;
        Bytes command;
    };
    // The cut and power-off commands carry one fixed parameter byte; for the cut, 0 is the full
    // one and 1 the partial one.
    const Row rows[] = {
        {"pbtnBeep", {Beep}},
        {"pbtnOpedDrawer", {OpenDrawer}},
        {"pbtnFullCut", {Cut, 0}},
        {"pbtnPartialCut", {Cut, 1}},
        {"pbtnPowerOff", {PowerOff, 0}},
    };
    // The value 7 occurs in none of the expected commands, so a field that leaked into one would
    // break the comparison.
    for (const char *field : {"spinFrequency", "spinDuration", "spinDrawerOnTimeout", "spinDrawerOffTimeout",
                              "spinDrawerOnQuantity"})
        child<QSpinBox>(field)->setValue(7);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        // Counted anew for each row, so a row is compared with its own command only.
        const size_t before = emulator->commands().size();
        const WindowLockWatch watch(window.get());
        pressButton(window.get(), row.button);
        EXPECT_EQ(errorText(), "");
        // These buttons run without disabling the window, unlike the sound and pulsed drawer
        // buttons in the next test.
        EXPECT_FALSE(watch.disabled);
        // Comparing whole vectors also catches a command sent twice or one extra byte.
        EXPECT_EQ(peripheralsSince(before), std::vector<Bytes>{row.command});
    }
}

TEST_F(RealDriverControl, SoundAndPulsedDrawerTakeTheStartValuesLocked)
{
    size_t before = emulator->commands().size();
    // Created before the press, so that the two property writes of the sound button fall into it.
    const DriverLog log;
    EXPECT_EQ(pressLocked(window.get(), "pbtnSound"), "Подождите...");
    EXPECT_EQ(errorText(), "");
    // The list is exact: frequency first, then duration, each with the value its field starts
    // with, and no other property written.
    EXPECT_EQ(log.starting(">> put_"), (std::vector<std::string>{">> put_Frequency() 1000", ">> put_Duration() 100"}))
        << log.text();
    std::vector<Bytes> sent = peripheralsSince(before);
    // These two checks are fatal because the line after them indexes into the first command. Only
    // its code is compared, not how the tone is encoded.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent.front().size(), 1u);
    EXPECT_EQ(sent.front()[0], Sound);

    // Retaken so that the sound command does not show up in the drawer's exact comparison.
    before = emulator->commands().size();
    EXPECT_EQ(pressLocked(window.get(), "pbtnAdvancedOpenDrawer"), "Подождите...");
    EXPECT_EQ(errorText(), "");
    // On and off times of 100 and 10 pulses, in decimal digits.
    EXPECT_EQ(peripheralsSince(before), std::vector<Bytes>{(Bytes{PulseDrawer, 0x01, 0x00, 0x01, 0x00, 0x10})});
}

// A register model with a memory card.
class RealDriverCard : public RealDriverControl
{
protected:
    void SetUp() override
    {
        RealDriverControl::SetUp();
        // A fatal failure in the base `SetUp` only returns from that function, so without this
        // check the steps below would go on with a half-built window.
        if (HasFatalFailure())
            return;
        // The box is on after the base `SetUp`, so this click disconnects. The model setting is
        // changed and applied while disconnected, and the second click connects again with it.
        child<QCheckBox>("cbEnable")->click();
        ASSERT_EQ(window->setSetting("Model", "52"), 0);
        ASSERT_EQ(window->device()->nox()->ApplySingleSettings(), 0);
        child<QCheckBox>("cbEnable")->click();
        ASSERT_EQ(errorText(), "");
        // The tests rely on these three files: two in /logs, of 11 and 2 bytes, and one elsewhere
        // that a listing of /logs must not show.
        model.edit([](RM::State &s) {
            s.cardFiles["/logs/day.txt"] = Bytes{'H', 'E', 'L', 'L', 'O', ' ', 'W', 'O', 'R', 'L', 'D'};
            s.cardFiles["/logs/old.bin"] = Bytes{0x01, 0x02};
            s.cardFiles["/other/x"] = Bytes{0x00};
        });
    }
    std::map<std::string, Bytes> files()
    {
        std::map<std::string, Bytes> copy;
        // Copied inside `edit`, so a test examines a snapshot and not the map the register model
        // works on.
        model.edit([&copy](RM::State &s) { copy = s.cardFiles; });
        return copy;
    }
    QLineEdit *line(const char *name) const { return child<QLineEdit>(name); }
    QSpinBox *spin(const char *name) const { return child<QSpinBox>(name); }
};

TEST_F(RealDriverCard, TheDirectoryIsReadEntryByEntry)
{
    line("leSDDirectory")->setText("/logs");
    // Placeholder text that the first directory read has to replace.
    line("leSDFileName")->setText("typed");
    pressButton(window.get(), "pbtnOpenDirectory");
    ASSERT_EQ(errorText(), "");
    struct Entry
    {
        QString name;
        int size;
    };
    // Each press advances by one entry. Names come without their directory, and the sizes are
    // those of the files seeded in `SetUp`.
    for (const Entry &entry : {Entry{"day.txt", 11}, Entry{"old.bin", 2}}) {
        pressButton(window.get(), "pbtnReadDirectory");
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(line("leSDFileName")->text(), entry.name);
        EXPECT_EQ(spin("spinSDFileSize")->value(), entry.size);
    }
    // Past the last entry: the refusal leaves name and size.
    pressButton(window.get(), "pbtnReadDirectory");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(line("leSDFileName")->text(), "old.bin");
    EXPECT_EQ(spin("spinSDFileSize")->value(), 2);
    // Closing still succeeds after the refused read, so running past the end does not close the
    // directory by itself.
    pressButton(window.get(), "pbtnCloseDirectory");
    EXPECT_EQ(errorText(), "");
}

TEST_F(RealDriverCard, ReadsGoOnFromTheOffsetTheDriverReports)
{
    line("leSDFileName")->setText("/logs/day.txt");
    // Deliberately wrong, so the 11 expected after opening can only come from the card.
    spin("spinSDFileSize")->setValue(99);
    pressButton(window.get(), "pbtnOpenFile");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(spin("spinSDFileSize")->value(), 11);
    struct Read
    {
        QString data;
        int offset;
        int size;
    };
    // Five bytes asked each time; the last read finds one left.
    const Read reads[] = {{"48454C4C4F", 5, 5}, {"20574F524C", 10, 5}, {"44", 11, 1}};
    // The test never sets the offset itself: the reads continue at 5 and 10 and stop at 11, as 5 +
    // 5 + 1 bytes are delivered. The data field shows them in hex, "48454C4C4F" being HELLO.
    for (const Read &read : reads) {
        SCOPED_TRACE(read.offset);
        // Set again before every read, because the field is overwritten with the number of bytes
        // really read, 1 after the last one.
        spin("spinSDFileReadSize")->setValue(5);
        pressButton(window.get(), "pbtnReadFile");
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(line("leSDFileData")->text(), read.data);
        EXPECT_EQ(spin("spinSDFileOffset")->value(), read.offset);
        EXPECT_EQ(spin("spinSDFileReadSize")->value(), read.size);
    }
    pressButton(window.get(), "pbtnCloseFile");
    EXPECT_EQ(errorText(), "");
    // With no file open the register refuses and the fields stay.
    pressButton(window.get(), "pbtnReadFile");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(line("leSDFileData")->text(), "44");
    EXPECT_EQ(spin("spinSDFileOffset")->value(), 11);
}

TEST_F(RealDriverCard, WritesMoveTheOffsetAndAFileIsRemoved)
{
    // Keys of the entries to select in the two combo boxes, not their positions.
    enum { ReadWrite = 2, CreateNew = 1 };
    QComboSelect(child<QComboBox>("cmbSDFileOpenMode"), ReadWrite);
    QComboSelect(child<QComboBox>("cmbSDFileOpenType"), CreateNew);
    line("leSDFileName")->setText("/logs/new.bin");
    pressButton(window.get(), "pbtnOpenFile");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(spin("spinSDFileSize")->value(), 0);
    // Two hex digits make one byte, so "010203" moves the offset from 0 to 3 and "04" on to 4. The
    // second write therefore appends to the first.
    for (const auto &[data, offset] : {std::pair<const char *, int>{"010203", 3}, {"04", 4}}) {
        line("leSDFileData")->setText(data);
        pressButton(window.get(), "pbtnWriteFile");
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(spin("spinSDFileOffset")->value(), offset);
    }
    pressButton(window.get(), "pbtnCloseFile");
    // Looked up in the model itself: both writes ended up in one file, in order.
    EXPECT_EQ(files().at("/logs/new.bin"), (Bytes{0x01, 0x02, 0x03, 0x04}));

    // Removal takes its path from the same name field that opening uses.
    line("leSDFileName")->setText("/logs/old.bin");
    pressButton(window.get(), "pbtnRemoveFile");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(files().count("/logs/old.bin"), 0u);
    // A second removal finds no file; the other files stay.
    pressButton(window.get(), "pbtnRemoveFile");
    EXPECT_NE(errorText(), "");
    // Three seeded files plus new.bin minus old.bin leave three.
    EXPECT_EQ(files().size(), 3u);
}

}  // namespace
