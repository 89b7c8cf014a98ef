// The status and mode flag accessors: the bits of the status flags as real
// status and mode answers of the register model leave them, the patterns only
// a scripted register driver gives, and the two mode bits the setters change.
#include "driverlog.h"
#include "emulatedregister.h"
#include "fillingdriver.h"
#include "objecttest.h"
#include "propertyid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

// Checks how getters turn stored words into flags and how a few setters change them. The
// StatusAccessors tests write the property values directly, beside a scripted driver whose answers
// a test can set; the StatusFromTheRegister tests let an emulated register send the words, run a
// query command and read the getters. Both groups share the table statusCases and statusOf(), so a
// changed bit must be right for stored and for received words. The getters work on what is stored,
// so a query must run before they show a new register state.
const std::string logFolder = logIntoTempFolder(3);

// Also the model a new Regn starts with, so the fixture gets its scripted driver without a
// configure() call.
constexpr int kScripted = 27;
constexpr int kNoDriverModel = 66;

typedef int (IRegn::*FlagGetter)(int *);

struct NamedGetter {
    const char *name;
    FlagGetter get;
};

// The getters of the status flags, in the order of the expectations below.
const NamedGetter statusGetters[] = {
    {"get_Fiscal", &IRegn::get_Fiscal},
    {"get_DrawerOpened", &IRegn::get_DrawerOpened},
    {"get_CheckPaperPresent", &IRegn::get_CheckPaperPresent},
    {"get_ControlPaperPresent", &IRegn::get_ControlPaperPresent},
    {"get_CoverOpened", &IRegn::get_CoverOpened},
    {"get_BatteryLow", &IRegn::get_BatteryLow},
};
typedef std::vector<int> Flags;

Flags statusOf(IRegn &regn)
{
    Flags flags;
    for (const NamedGetter &g : statusGetters) {
        // Starts at -1 so that a getter which writes nothing stands out in the list.
        int value = -1;
        EXPECT_EQ((regn.*g.get)(&value), 0) << g.name;
        flags.push_back(value);
    }
    return flags;
}

struct StatusCase {
    int flags;             // property 8
    Flags withDriver;      // fiscal, drawer open, receipt paper, control paper, cover open, battery low
    Flags withoutDriver;   // the paper sensors count as present
};

// Drawer open is the inverted flag: it reads 1 for the word 0. 24 is 8 + 16 and sets both paper
// flags; 136 is 8 + 128 and sets receipt paper and battery low; 37 is 1 + 4 + 32 and sets fiscal
// and cover open while clearing drawer open. Without a driver both paper columns are 1 whatever
// the word says.
const StatusCase statusCases[] = {
    {0, {0, 1, 0, 0, 0, 0}, {0, 1, 1, 1, 0, 0}},
    {255, {1, 0, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 1}},
    {24, {0, 1, 1, 1, 0, 0}, {0, 1, 1, 1, 0, 0}},
    {37, {1, 0, 0, 0, 1, 0}, {1, 0, 1, 1, 1, 0}},
    {136, {0, 1, 1, 0, 0, 1}, {0, 1, 1, 1, 0, 1}},
};

class StatusAccessors : public ::testing::Test
{
protected:
    StatusAccessors() : model(script, filling, kScripted), regn(new Regn) {}

    // Gives the stored value itself, so a test can put in a word without going through a setter.
    Value &property(PropertyId::Id id) { return regn->testProperties()(id); }
    int read(FlagGetter get)
    {
        int value = -1;
        EXPECT_EQ(((*regn).*get)(&value), 0);
        return value;
    }

    // The order of these members matters: script and filling must exist before the model that
    // takes them, and the model before the Regn, whose constructor already makes a driver.
    // Destruction runs the other way, so the Regn goes first.
    Script script;
    Filling filling;
    FillingModel model;
    std::unique_ptr<Regn> regn;
};

TEST_F(StatusAccessors, StatusBitsWithAndWithoutARegisterDriver)
{
    ASSERT_NE(regn->testDriver(), nullptr);
    for (const StatusCase &c : statusCases) {
        property(PropertyId::StatusFlags) = c.flags;
        EXPECT_EQ(statusOf(*regn), c.withDriver) << c.flags;
    }
    property(PropertyId::StatusFlags) = L"-";  // no number reads as 0
    EXPECT_EQ(statusOf(*regn), statusCases[0].withDriver);

    configure(*regn, kNoDriverModel);
    ASSERT_EQ(regn->testDriver(), nullptr);
    for (const StatusCase &c : statusCases) {
        property(PropertyId::StatusFlags) = c.flags;
        EXPECT_EQ(statusOf(*regn), c.withoutDriver) << c.flags;
    }
}

TEST_F(StatusAccessors, PaperSensorsOnlyWhereTheModelHasThem)
{
    // The driver now says that the model has no paper sensors, so both getters must give 1
    // although the word is 0. Each asks the driver once, hence 2 questions.
    filling.paperSensors = false;
    property(PropertyId::StatusFlags) = 0;
    EXPECT_EQ(read(&IRegn::get_CheckPaperPresent), 1);
    EXPECT_EQ(read(&IRegn::get_ControlPaperPresent), 1);
    EXPECT_EQ(filling.flagQuestions, 2);

    // A null out-pointer asks nothing and reads nothing.
    filling.flagQuestions = 0;
    const DriverLog log;
    EXPECT_EQ(regn->get_CheckPaperPresent(nullptr), 0);
    EXPECT_EQ(regn->get_ControlPaperPresent(nullptr), 0);
    EXPECT_EQ(filling.flagQuestions, 0);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{">> get_CheckPaperPresent()", ">> get_ControlPaperPresent()"}));
}

TEST_F(StatusAccessors, TheModeBitsChangeAloneAndTheRecordIsCleared)
{
    // 6 has bits 1 and 2 set and bit 0 clear, so test mode on must give 7 and off must give 6
    // again.
    property(PropertyId::ModeFlags) = 6;
    ASSERT_EQ(regn->Beep(), -1);  // leaves -11
    const DriverLog log;
    EXPECT_EQ(regn->put_TestMode(1), 0);
    // The setter has to wipe the -11 that Beep() left, or a caller would read an old failure after
    // a success.
    EXPECT_EQ(outcomeOf(*regn).code, 0);
    EXPECT_EQ(std::wstring(property(PropertyId::ModeFlags).toWString()), L"7");
    EXPECT_EQ(read(&IRegn::get_TestMode), 1);
    EXPECT_EQ(regn->put_TestMode(0), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::ModeFlags).toWString()), L"6");
    EXPECT_EQ(read(&IRegn::get_TestMode), 0);
    EXPECT_EQ(log.starting(">> put_"), (std::vector<std::string>{">> put_TestMode() 1", ">> put_TestMode() 0"}));

    // The sum check is the inverted bit 1.
    property(PropertyId::ModeFlags) = 0;
    EXPECT_EQ(read(&IRegn::get_EnableCheckSumm), 1);
    EXPECT_EQ(regn->put_EnableCheckSumm(0), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::ModeFlags).toWString()), L"2");
    EXPECT_EQ(read(&IRegn::get_EnableCheckSumm), 0);
    // A non-zero argument counts as on: 5 clears bit 1, and the word goes from 2 back to 0.
    EXPECT_EQ(regn->put_EnableCheckSumm(5), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::ModeFlags).toWString()), L"0");
    EXPECT_EQ(read(&IRegn::get_EnableCheckSumm), 1);

    // Every other bit stays; a word that is no number starts from 0.
    property(PropertyId::ModeFlags) = 0x7C;
    EXPECT_EQ(regn->put_TestMode(-3), 0);
    EXPECT_EQ(regn->put_EnableCheckSumm(0), 0);
    EXPECT_EQ(property(PropertyId::ModeFlags).toInt(), 0x7F);
    EXPECT_EQ(regn->put_EnableCheckSumm(1), 0);
    EXPECT_EQ(regn->put_TestMode(0), 0);
    EXPECT_EQ(property(PropertyId::ModeFlags).toInt(), 0x7C);
    property(PropertyId::ModeFlags) = L"x";
    EXPECT_EQ(regn->put_TestMode(1), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::ModeFlags).toWString()), L"1");
}

TEST_F(StatusAccessors, DoubleHeightOnlyForTheHeightOne)
{
    // The height is read as a number, so a leading space and "1.000000" still match 1, while "a"
    // reads as 0 and does not.
    const struct {
        const wchar_t *height;
        int doubleHeight;
    } cases[] = {{L"1", 1}, {L" 1", 1}, {L"1.000000", 1}, {L"2", 0}, {L"0", 0}, {L"3", 0}, {L"-1", 0}, {L"a", 0}};
    for (const auto &c : cases) {
        property(PropertyId::ReceiptFontHeight) = c.height;
        EXPECT_EQ(read(&IRegn::get_FontDblHeight), c.doubleHeight) << utf8(c.height);
    }
}

TEST_F(StatusAccessors, FlagGettersReadAnyNonZeroAsOne)
{
    const struct {
        const char *name;
        FlagGetter get;
        PropertyId::Id id;
    } getters[] = {
        {"get_SessionOpened", &IRegn::get_SessionOpened, PropertyId::SessionOpened},
        {"get_OutOfPaper", &IRegn::get_OutOfPaper, PropertyId::OutOfPaper},
        {"get_PrinterConnectionFailed", &IRegn::get_PrinterConnectionFailed, PropertyId::PrinterConnectionFailed},
        {"get_PrinterMechanismError", &IRegn::get_PrinterMechanismError, PropertyId::PrinterMechanismError},
        {"get_PrinterCutMechanismError", &IRegn::get_PrinterCutMechanismError,
         PropertyId::PrinterCutMechanismError},
        {"get_PrinterOverheatError", &IRegn::get_PrinterOverheatError, PropertyId::PrinterOverheatError},
        {"get_FiscalPropertyPrint", &IRegn::get_FiscalPropertyPrint, PropertyId::FiscalPropertyPrint},
        {"get_PrintCheck", &IRegn::get_PrintCheck, PropertyId::PrintCheck},
        {"get_FiscalPropertyUser", &IRegn::get_FiscalPropertyUser, PropertyId::FiscalPropertyUser},
    };
    // The getters narrow whatever is stored to 0 or 1: "3" and "-1" read as 1, and text without a
    // number reads as 0.
    const struct {
        const wchar_t *text;
        int flag;
    } cases[] = {{L"1", 1}, {L"-1", 1}, {L"3", 1}, {L"0", 0}, {L"a", 0}, {L"", 0}};
    for (const auto &g : getters) {
        for (const auto &c : cases) {
            property(g.id) = c.text;
            EXPECT_EQ(read(g.get), c.flag) << g.name << " " << utf8(c.text);
        }
    }
}

TEST_F(StatusAccessors, FiscalPropertyPrintIsStoredAsAFlag)
{
    ASSERT_EQ(regn->put_FiscalPropertyPrint(7), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::FiscalPropertyPrint).toWString()), L"1");
    EXPECT_EQ(read(&IRegn::get_FiscalPropertyPrint), 1);
    ASSERT_EQ(regn->put_FiscalPropertyPrint(0), 0);
    EXPECT_EQ(read(&IRegn::get_FiscalPropertyPrint), 0);
    ASSERT_EQ(regn->put_PrintCheck(-1), 0);
    EXPECT_EQ(read(&IRegn::get_PrintCheck), 1);
}

TEST_F(StatusAccessors, NullOutPointersReadNothing)
{
    const NamedGetter getters[] = {
        {"get_Fiscal", &IRegn::get_Fiscal},
        {"get_TestMode", &IRegn::get_TestMode},
        {"get_EnableCheckSumm", &IRegn::get_EnableCheckSumm},
        {"get_SessionOpened", &IRegn::get_SessionOpened},
        {"get_FontDblHeight", &IRegn::get_FontDblHeight},
        {"get_DrawerOpened", &IRegn::get_DrawerOpened},
        {"get_OutOfPaper", &IRegn::get_OutOfPaper},
        {"get_PrinterOverheatError", &IRegn::get_PrinterOverheatError},
        {"get_FiscalPropertyUser", &IRegn::get_FiscalPropertyUser},
        {"get_WiFiMode", &IRegn::get_WiFiMode},
        {"get_WiFiConnectionType", &IRegn::get_WiFiConnectionType},
        {"get_WiFiPort", &IRegn::get_WiFiPort},
    };
    // Leaves code -11 as a marker, which must still be there after each getter call.
    ASSERT_EQ(regn->Beep(), -1);
    for (const NamedGetter &g : getters) {
        // A new log for each getter, so that the exact comparison sees its entry line alone.
        const DriverLog log;
        EXPECT_EQ(((*regn).*g.get)(nullptr), 0) << g.name;
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string(">> ") + g.name + "()"});
        EXPECT_EQ(outcomeOf(*regn).code, -11) << g.name;  // getters never clear the record
    }
}

TEST_F(StatusAccessors, ReadBackWhatTheSettersStored)
{
    // Double height stores 1 for any non-zero value and 2 for 0.
    for (int value : {1, 5, -1}) {
        ASSERT_EQ(regn->put_FontDblHeight(value), 0);
        EXPECT_EQ(read(&IRegn::get_FontDblHeight), 1) << value;
    }
    ASSERT_EQ(regn->put_FontDblHeight(0), 0);
    EXPECT_EQ(read(&IRegn::get_FontDblHeight), 0);
    // Both setters reach the one font height: 1 reads as double height and 3 does not, whichever
    // setter was used before.
    ASSERT_EQ(regn->put_ReceiptFontHeight(1), 0);
    EXPECT_EQ(read(&IRegn::get_FontDblHeight), 1);
    ASSERT_EQ(regn->put_ReceiptFontHeight(3), 0);
    EXPECT_EQ(read(&IRegn::get_FontDblHeight), 0);

    ASSERT_EQ(regn->put_FiscalPropertyUser(3), 0);
    EXPECT_EQ(read(&IRegn::get_FiscalPropertyUser), 1);
    ASSERT_EQ(regn->put_FiscalPropertyUser(0), 0);
    EXPECT_EQ(read(&IRegn::get_FiscalPropertyUser), 0);

    // The Wi-Fi channel's settings, as integers.
    ASSERT_EQ(regn->put_WiFiPort(5555), 0);
    ASSERT_EQ(regn->put_WiFiMode(2), 0);
    ASSERT_EQ(regn->put_WiFiConnectionType(2), 0);
    EXPECT_EQ(read(&IRegn::get_WiFiPort), 5555);
    EXPECT_EQ(read(&IRegn::get_WiFiMode), 2);
    EXPECT_EQ(read(&IRegn::get_WiFiConnectionType), 2);
    property(PropertyId::WiFiPort) = L"8080.000000";
    EXPECT_EQ(read(&IRegn::get_WiFiPort), 8080);
}

// The status and mode answers of the register model, over loopback TCP.
class StatusFromTheRegister : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so the queries do not run on
    // a register that failed to enable.
    void SetUp() override { ASSERT_TRUE(rig.enabled) << outcomeOf(*rig.regn).code; }
    int read(FlagGetter get)
    {
        int value = -1;
        EXPECT_EQ(((*rig.regn).*get)(&value), 0);
        return value;
    }

    EmulatedRegister rig;
};

TEST_F(StatusFromTheRegister, TheStatusAnswerFillsTheStatusBits)
{
    typedef int (IRegn::*Command)();
    for (Command query : {&IRegn::GetCurrentStatus, &IRegn::GetStatus}) {
        for (const StatusCase &c : statusCases) {
            rig.model.edit([&](regnemu::RegisterModel::State &s) { s.statusFlags = c.flags; });
            ASSERT_EQ(((*rig.regn).*query)(), 0) << outcomeOf(*rig.regn).code;
            EXPECT_EQ(statusOf(*rig.regn), c.withDriver) << c.flags;
            // Bit 1 tells an open session, which in this table only 255 has set.
            EXPECT_EQ(read(&IRegn::get_SessionOpened), (c.flags & 2) ? 1 : 0) << c.flags;
        }
    }
}

TEST_F(StatusFromTheRegister, TheModeAnswerFillsThePrinterFlags)
{
    // The order is that of the bits: the getter at index 2 must follow bit 2, so 0x04 sets the
    // mechanism error alone.
    const FlagGetter printer[] = {&IRegn::get_OutOfPaper, &IRegn::get_PrinterConnectionFailed,
                                  &IRegn::get_PrinterMechanismError, &IRegn::get_PrinterCutMechanismError,
                                  &IRegn::get_PrinterOverheatError};
    // Single bits come first, then all five. 0x00 after 0x1F shows that old flags are cleared, and
    // 0xE0 that bits 5 to 7 touch none of them.
    for (int flags : {0x01, 0x02, 0x04, 0x08, 0x10, 0x1F, 0x00, 0xE0}) {
        rig.model.setPrinterFlags(flags);
        ASSERT_EQ(rig.regn->GetCurrentMode(), 0) << outcomeOf(*rig.regn).code;
        for (int bit = 0; bit < 5; ++bit)
            EXPECT_EQ(read(printer[bit]), (flags >> bit) & 1) << "flags " << flags << " bit " << bit;
    }
}

}  // namespace
