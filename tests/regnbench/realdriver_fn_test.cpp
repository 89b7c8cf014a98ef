// The fiscal storage page's buttons on the real driver library and a
// register model with a fiscal storage over link protocol version 3: fiscal
// properties read and written, a raw command, reports and the life cycle.
#include "realdriverpages.h"
#include "realdriverwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <string>

namespace {

namespace Cmd = regnemu::Cmd;
using regnemu::Bytes;

// Set while the program starts, before the tests, so that the driver's log goes to the temporary
// folder from the first window on.
const std::string logFolder = logIntoTempFolder(3);

// Runs the shared window fixture against the model with a fiscal storage; the choice is made by
// the constructor's argument, and the tests use the window, model and emulator of the base.
class RealDriverStorage : public RealDriverWindow
{
protected:
    RealDriverStorage() : RealDriverWindow(Storage) {}
};

// Fiscal property types of the list, by key.
enum { Word = 2, Text = 5 };

TEST_F(RealDriverStorage, AReadPutsTheTypeBeforeTheNumberAndShowsTheValueHeld)
{
    struct Row
    {
        int tag;
        int type;
        Bytes record;
        QString shown;
    };
    // A record is the tag, the length and the value, numbers with the low byte first. 1008 is
    // 0x03F0, so F0 03, then 05 00 for five characters. 1031 is 0x0407, so 07 04, then 02 00, and
    // 39 30 is 0x3039, which is 12345.
    const Row rows[] = {
        {1008, Text, {0xF0, 0x03, 0x05, 0x00, 'a', 'b', '@', 'c', 'd'}, "ab@cd"},
        {1031, Word, {0x07, 0x04, 0x02, 0x00, 0x39, 0x30}, "12345"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tag);
        model.edit([&](regnemu::RegisterModel::State &s) { s.fiscalProperties[row.tag] = row.record; });
        child<QSpinBox>("spinFiscalPropertyNumber")->setValue(row.tag);
        QComboSelect(child<QComboBox>("cmbFiscalPropertyType"), row.type);
        // Text that neither record holds, so the value shown afterwards must come from the read.
        child<QLineEdit>("leFiscalPropertyValue")->setText("typed");
        const DriverLog log;
        pressButton(window.get(), "pbtnReadFiscalProperty");
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(child<QLineEdit>("leFiscalPropertyValue")->text(), row.shown);
        // The type has to be put before the number, and the typed value is not put at all when
        // reading.
        EXPECT_EQ(settersIn(log, "put_FiscalProperty"),
                  (QStringList{"put_FiscalPropertyType", "put_FiscalPropertyNumber"}));
        const auto reads = commandsOf(Cmd::ReadFiscalProperty);
        ASSERT_FALSE(reads.empty());
        // The tag is cut into its low and high byte: 1008 gives F0 and 03. The last read is
        // compared because the list also keeps those of earlier rows.
        EXPECT_EQ(reads.back(), (Bytes{Cmd::ReadFiscalProperty, uint8_t(row.tag), uint8_t(row.tag >> 8), 0x00}));
    }

    // A tag the storage does not hold: the field keeps what it showed.
    child<QSpinBox>("spinFiscalPropertyNumber")->setValue(1009);
    pressButton(window.get(), "pbtnReadFiscalProperty");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(child<QLineEdit>("leFiscalPropertyValue")->text(), "12345");
}

TEST_F(RealDriverStorage, AWritePutsTheFiveFieldsAndTheStorageKeepsTheProperty)
{
    struct Row
    {
        bool print;
        bool user;
        int flags;
    };
    // The expected flags are 1 for printing plus 2 for the user property, so the four rows cover 0
    // to 3.
    const Row rows[] = {{true, true, 3}, {false, true, 2}, {true, false, 1}, {false, false, 0}};
    child<QSpinBox>("spinFiscalPropertyNumber")->setValue(1225);
    QComboSelect(child<QComboBox>("cmbFiscalPropertyType"), Text);
    child<QLineEdit>("leFiscalPropertyValue")->setText("ab@cd");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        child<QCheckBox>("cbFiscalPropertyPrint")->setChecked(row.print);
        child<QCheckBox>("cbFiscalPropertyUser")->setChecked(row.user);
        const DriverLog log;
        pressButton(window.get(), "pbtnWriteFiscalProperty");
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(settersIn(log, "put_FiscalProperty"),
                  (QStringList{"put_FiscalPropertyNumber", "put_FiscalPropertyPrint", "put_FiscalPropertyType",
                               "put_FiscalPropertyValue", "put_FiscalPropertyUser"}));
        // edit() hands the model's state to the function, so the checks look at what the register
        // stored and not at what was sent. 1225 is 0x04C9, hence C9 04 at the front of the record.
        model.edit([&](regnemu::RegisterModel::State &s) {
            EXPECT_EQ(s.fiscalProperties[1225], (Bytes{0xC9, 0x04, 0x05, 0x00, 'a', 'b', '@', 'c', 'd'}));
            EXPECT_EQ(s.propertyFlags[1225], row.flags);
        });
    }
}

TEST_F(RealDriverStorage, ACommandRunsLockedAndShowsTheStoragesAnswerInHex)
{
    child<QLineEdit>("leFNCommandBuffer")->setText("30");
    // The answer is held back while the window is looked at, so the lock and the notice are
    // observed during the command and not after it.
    const HeldAnswer seen = pressWithAnswerHeld(
        window.get(), model, Cmd::StorageCommand,
        [](regnemu::RegisterModel &, const Bytes &) { return regnemu::Reply::ok({0x01, 0x02, 0xAB}); },
        "pbtnRunFNCommand");
    ASSERT_TRUE(seen.reached) << errorText().toStdString();
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_EQ(seen.notice, "Подождите...");
    EXPECT_TRUE(window->isEnabled());
    ASSERT_EQ(errorText(), "");
    // The three answer bytes appear as upper-case hex pairs with spaces between them.
    EXPECT_EQ(child<QLineEdit>("leFNAnswerBuffer")->text(), "01 02 AB");
    const auto sent = commandsOf(Cmd::StorageCommand);
    ASSERT_FALSE(sent.empty());
    // The typed 30 is read as hex: it travels as the byte 0x30, not as two characters.
    EXPECT_EQ(sent.back(), (Bytes{Cmd::StorageCommand, 0x30}));

    // Refused: the answer field keeps the last answer.
    model.failNext(Cmd::StorageCommand, regnemu::RegisterModel::StorageError);
    pressButton(window.get(), "pbtnRunFNCommand");
    EXPECT_NE(errorText(), "");
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(child<QLineEdit>("leFNAnswerBuffer")->text(), "01 02 AB");
}

TEST_F(RealDriverStorage, AReportPutsTheDocumentNumberAndTheReportType)
{
    enum : uint8_t { DocumentReport = 0xAB };
    // Goes into the frame as eight packed digits, so 321 becomes 00 00 03 21.
    child<QSpinBox>("spinFNDocNumber")->setValue(321);
    // The entry is chosen by its key 25, for which the driver must send the document report
    // command.
    QComboSelect(child<QComboBox>("cmbFNReportType"), 25);
    const DriverLog log;
    pressButton(window.get(), "pbtnPrintFNReport");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(settersIn(log, "put_"), (QStringList{"put_EKLZKPKNumber", "put_ReportType"}));
    const auto sent = commandsOf(DocumentReport);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{DocumentReport, 0x00, 0x00, 0x03, 0x21}));
}

TEST_F(RealDriverStorage, ActivationAndArchiveClosingTakeNothingFromThePage)
{
    // Command codes the register must receive for the two buttons.
    const std::pair<const char *, uint8_t> buttons[] = {{"pbtnFNActivation", 0xA6}, {"pbtnFNClose", 0xA7}};
    // The page's fields are filled so that a button that did pass one of them on would show it in
    // the log or as extra bytes in the frame.
    child<QSpinBox>("spinFiscalPropertyNumber")->setValue(1225);
    child<QSpinBox>("spinFNDocNumber")->setValue(321);
    child<QLineEdit>("leFiscalPropertyValue")->setText("ab@cd");
    child<QLineEdit>("leFNCommandBuffer")->setText("30");
    for (const auto &[button, code] : buttons) {
        SCOPED_TRACE(button);
        const DriverLog log;
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(settersIn(log, "put_"), QStringList());
        const auto sent = commandsOf(code);
        ASSERT_EQ(sent.size(), 1u);
        // The frame is the bare code, one byte long.
        EXPECT_EQ(sent[0], Bytes{code});
    }
}

}  // namespace
