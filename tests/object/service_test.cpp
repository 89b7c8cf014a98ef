// Service, clock and fiscal-memory commands through the driver object, and
// the checked date and time setters, which need no device.
#include "driverlog.h"
#include "emulatedregn.h"
#include "objecttest.h"

#include <gtest/gtest.h>

using Nox::Regn::IRegn;
using regnemu::Bytes;
using regnemu::Reply;

namespace {

// Checks what a caller sees after calling setters and commands on the driver object: the return
// value, the outcome record with its code and param, and the bytes that reached an emulated
// register. The setters store values and a later command reads them, so a test stores first, then
// runs the command and looks at what was sent. The ClockSetters tests work without an enabled
// device, the Service fixture gives each test a fresh register to enable, and StorageService
// builds its own for another model.
const std::string logFolder = logIntoTempFolder(3);

// A model with a fiscal storage.
constexpr int kStorageModel = 57;
enum : uint8_t { TestConnectorCommand = 0x01, SetSerialNumberCommand = 0x61, SystemOperationCommand = 0xEF };

struct Triple {
    int a, b, c;
    bool operator==(const Triple &o) const { return a == o.a && b == o.b && c == o.c; }
};
std::ostream &operator<<(std::ostream &out, const Triple &t)
{
    return out << t.a << "," << t.b << "," << t.c;
}

typedef int (IRegn::*Put3)(int, int, int);
typedef int (IRegn::*Get3)(int *, int *, int *);

// Each row stores a valid value, tries the given one and checks that a refusal leaves the first in
// place. Rows with several bad fields pin the order of the checks: 25:61:00 reports the hour
// (-14), and day 0 of month 13 in 1990 reports the year (-17). The date rows accept 1998 and 2089
// and refuse 1997 and 2090, while 31.2.2017 passes because only ranges are checked here.
TEST(ClockSetters, CheckTheirRangesWithoutADevice)
{
    const struct {
        const char *name;
        Put3 put;
        Get3 get;
        Triple given;
        int param;  // 0: stored
    } cases[] = {
        {"last second", &IRegn::put_Time, &IRegn::get_Time, {23, 59, 59}, 0},
        {"hour 24", &IRegn::put_Time, &IRegn::get_Time, {24, 0, 0}, -14},
        {"negative hour", &IRegn::put_Time, &IRegn::get_Time, {-1, 0, 0}, -14},
        {"only the hour is reported", &IRegn::put_Time, &IRegn::get_Time, {25, 61, 0}, -14},
        {"minute", &IRegn::put_Time, &IRegn::get_Time, {0, 60, 0}, -13},
        {"second", &IRegn::put_Time, &IRegn::get_Time, {0, 0, -1}, -12},
        {"end time", &IRegn::put_TimeEnd, &IRegn::get_TimeEnd, {23, 59, 58}, 0},
        {"end time hour", &IRegn::put_TimeEnd, &IRegn::get_TimeEnd, {24, 0, 0}, -14},
        {"last day", &IRegn::put_Date, &IRegn::get_Date, {31, 12, 2089}, 0},
        {"year before", &IRegn::put_Date, &IRegn::get_Date, {1, 1, 1997}, -17},
        {"month 13", &IRegn::put_Date, &IRegn::get_Date, {1, 13, 2017}, -16},
        {"day 0", &IRegn::put_Date, &IRegn::get_Date, {0, 1, 2017}, -15},
        {"the year first", &IRegn::put_Date, &IRegn::get_Date, {0, 13, 1990}, -17},
        {"the register judges the calendar", &IRegn::put_Date, &IRegn::get_Date, {31, 2, 2017}, 0},
        {"lowest year", &IRegn::put_Date, &IRegn::get_Date, {1, 1, 1998}, 0},
        {"end date", &IRegn::put_DateEnd, &IRegn::get_DateEnd, {1, 2, 2020}, 0},
        {"end date year", &IRegn::put_DateEnd, &IRegn::get_DateEnd, {1, 2, 2090}, -17},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Nox::Regn::Regn regn;
        // Values within the group's range, to be kept by a refusal.
        const bool date = c.put == &IRegn::put_Date || c.put == &IRegn::put_DateEnd;
        // Year 2000 suits a date but would be no valid second, and 9 would be no valid year, so
        // the two groups need their own starting values.
        const Triple before = date ? Triple{7, 8, 2000} : Triple{7, 8, 9};
        ASSERT_EQ((regn.*c.put)(before.a, before.b, before.c), 0);
        Triple kept{};
        (regn.*c.get)(&kept.a, &kept.b, &kept.c);
        EXPECT_EQ((regn.*c.put)(c.given.a, c.given.b, c.given.c), c.param ? -1 : 0);
        const Outcome o = outcomeOf(regn);
        EXPECT_EQ(o.code, c.param ? -6 : 0);
        EXPECT_EQ(o.param, c.param);
        Triple now{};
        (regn.*c.get)(&now.a, &now.b, &now.c);
        // After a refusal such as 24:00:00 the getter must still give 7, 8, 9; after an accepted
        // value it gives the new one.
        EXPECT_EQ(now, c.param ? kept : c.given);
    }
}

TEST(ClockSetters, EntryLinesShowTheArgumentsAsGiven)
{
    Nox::Regn::Regn regn;
    DriverLog log;
    regn.put_Date(31, 2, 2017);
    // 70 is no valid second, yet the entry line must show it as passed. Times are padded to two
    // digits (09:05:70), dates are not (31.2.2017).
    regn.put_TimeEnd(9, 5, 70);
    EXPECT_TRUE(log.contains(">> put_Date() 31.2.2017"));
    EXPECT_TRUE(log.contains(">> put_TimeEnd() 09:05:70"));
}

// The setters succeed on a configured but not enabled object. The commands then fail with -11, and
// the empty command list shows that nothing was sent first.
TEST(ClockSetters, ClockCommandsThenNeedTheDevice)
{
    EmulatedRegn reg;
    configure(*reg.regn, EmulatedRegn::kModel);
    ASSERT_EQ(reg.regn->put_Date(19, 12, 2026), 0);
    ASSERT_EQ(reg.regn->put_Time(9, 30, 0), 0);
    for (int (IRegn::*c)() : {&IRegn::SetDate, &IRegn::SetTime, &IRegn::SetDateTime}) {
        EXPECT_EQ((reg.regn.get()->*c)(), -1);
        EXPECT_EQ(outcomeOf(*reg.regn).code, -11);
    }
    EXPECT_TRUE(reg.commands().empty());
}

class Service : public ::testing::Test
{
protected:
    void enable() { ASSERT_EQ(reg.enable(), 0) << utf8(outcomeOf(*reg.regn).description); }
    Outcome outcome() { return outcomeOf(*reg.regn); }
    // The commands sent since the last call that start with the code.
    std::vector<Bytes> sentWith(uint8_t code)
    {
        std::vector<Bytes> out;
        for (const Bytes &c : reg.commands())
            if (!c.empty() && c[0] == code)
                out.push_back(c);
        return out;
    }

    EmulatedRegn reg;
};

// configure() alone does not enable the device, so each listed command must return -1 with code
// -11 before anything is sent.
TEST_F(Service, EveryServiceCommandNeedsAnEnabledDevice)
{
    configure(*reg.regn, EmulatedRegn::kModel);
    for (int (IRegn::*c)() :
         {&IRegn::SetDate, &IRegn::SetTime, &IRegn::SetDateTime, &IRegn::SetSerialNumber, &IRegn::Fiscalization,
          &IRegn::TechZero, &IRegn::ResetSummary, &IRegn::InitTables, &IRegn::EKLZActivate, &IRegn::EKLZCloseArchive,
          &IRegn::EKLZGetStatus, &IRegn::EKLZGetKPK, &IRegn::GetRange, &IRegn::DemoPrint, &IRegn::PowerOff,
          &IRegn::TestConnector, &IRegn::ExecSystemOperation, &IRegn::GetJournalStatus}) {
        EXPECT_EQ((reg.regn.get()->*c)(), -1);
        EXPECT_EQ(outcome().code, -11);
    }
    EXPECT_TRUE(reg.commands().empty());
}

TEST_F(Service, CommandsPassWhatTheSettersStored)
{
    enable();
    // No setter stores a text that is not a number: the test hook does.
    reg.property(Nox::Regn::PropertyId::SlotNumber) = std::wstring(L"x");
    // A slot text that is no number goes out as 0, so the first command is 01 00 and the second,
    // after the setter, 01 03.
    EXPECT_EQ(reg.regn->TestConnector(), 0);
    ASSERT_EQ(reg.regn->put_SlotNumber(3), 0);
    EXPECT_EQ(reg.regn->TestConnector(), 0);
    EXPECT_EQ(sentWith(TestConnectorCommand),
              (std::vector<Bytes>{{TestConnectorCommand, 0}, {TestConnectorCommand, 3}}));

    ASSERT_EQ(reg.regn->put_SerialNumber(L"12345678"), 0);
    EXPECT_EQ(reg.regn->SetSerialNumber(), 0) << utf8(outcome().description);
    const std::vector<Bytes> serial = sentWith(SetSerialNumberCommand);
    ASSERT_EQ(serial.size(), 1u);
    // The text is packed two digits to a byte, so "12345678" ends the command as 12 34 56 78; the
    // bytes before are not checked.
    EXPECT_EQ(Bytes(serial[0].end() - 4, serial[0].end()), (Bytes{0x12, 0x34, 0x56, 0x78}));

    ASSERT_EQ(reg.regn->put_PrintPurpose(3), 0);
    // Purpose 3 gets past the setter and is refused only by the command, with code -6 and param
    // -65.
    EXPECT_EQ(reg.regn->DemoPrint(), -1);
    EXPECT_EQ(outcome().code, -6);
    EXPECT_EQ(outcome().param, -65);
}

// The fields go out as packed decimal digits: day 19 is 0x19, not 0x13, and the year 2026 shrinks
// to 0x26. SetDateTime sends the date fields first, then the time.
TEST_F(Service, ClockCommandsSendWhatTheSettersStored)
{
    enable();
    ASSERT_EQ(reg.regn->put_Date(19, 12, 2026), 0);
    ASSERT_EQ(reg.regn->put_Time(9, 30, 5), 0);
    const struct {
        const char *name;
        int (IRegn::*command)();
        uint8_t code;
        Bytes fields;  // the command's last bytes, in decimal digits
    } cases[] = {
        {"date", &IRegn::SetDate, regnemu::Cmd::SetDate, {0x19, 0x12, 0x26}},
        {"time", &IRegn::SetTime, regnemu::Cmd::SetTime, {0x09, 0x30, 0x05}},
        {"both", &IRegn::SetDateTime, regnemu::Cmd::SetDateTime, {0x19, 0x12, 0x26, 0x09, 0x30, 0x05}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((reg.regn.get()->*c.command)(), 0) << utf8(outcome().description);
        const std::vector<Bytes> sent = sentWith(c.code);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_GE(sent[0].size(), c.fields.size());
        EXPECT_EQ(Bytes(sent[0].end() - long(c.fields.size()), sent[0].end()), c.fields);
    }
}

// The scripted amount bytes 00 00 01 23 45 read as 12345, and point position 2 makes that 123.45.
TEST_F(Service, JournalAmountIsScaledByThePointPosition)
{
    reg.model.on(regnemu::Cmd::EklzStatus, [](regnemu::RegisterModel &, const Bytes &) {
        // Amount 12345, date, time, record number, journal number, flags, session.
        return Reply::ok({0x00, 0x00, 0x01, 0x23, 0x45, 0x26, 0x12, 0x19, 0x10, 0x30, 0x00, 0x00, 0x00, 0x00, 0x07,
                          0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x42});
    });
    enable();
    ASSERT_EQ(reg.regn->put_SummPointPosition(2), 0);
    ASSERT_EQ(reg.regn->EKLZGetStatus(), 0) << utf8(outcome().description);
    double summ = 0;
    reg.regn->get_Summ(&summ);
    EXPECT_DOUBLE_EQ(summ, 123.45);
}

TEST_F(Service, FiscalizationClearsAnEarlierFailure)
{
    enable();
    ASSERT_EQ(reg.regn->put_MachineNumber(L"1234567890"), 0);
    ASSERT_EQ(reg.regn->put_INN(L"7701234567"), 0);
    ASSERT_EQ(reg.regn->put_TaxPassword(L"30"), 0);
    // The refused hour comes last, so that its record (code -6, param -14) still stands when the
    // command starts. Fiscalization() must then leave both at 0, not just return 0.
    EXPECT_EQ(reg.regn->put_Time(24, 0, 0), -1);
    EXPECT_EQ(reg.regn->Fiscalization(), 0) << utf8(outcome().description);
    EXPECT_EQ(outcome().code, 0);
    EXPECT_EQ(outcome().param, 0);
}

TEST(StorageService, SystemOperationTakesTheStoredType)
{
    EmulatedRegn reg(kStorageModel);
    // Counted by the register's thread under the model's lock; read under it too.
    size_t asked = 0;
    auto timesAsked = [&] {
        size_t n = 0;
        reg.model.edit([&](regnemu::RegisterModel::State &) { n = asked; });
        return n;
    };
    reg.model.on(SystemOperationCommand, [&](regnemu::RegisterModel &, const Bytes &) {
        ++asked;
        return Reply::ok({0xAB, 0xCD});
    });
    ASSERT_EQ(reg.enable(), 0) << utf8(outcomeOf(*reg.regn).description);
    // Enabling may itself ask for this command, so counting starts anew and a later 1 can come
    // only from ExecSystemOperation().
    reg.model.edit([&](regnemu::RegisterModel::State &) { asked = 0; });

    ASSERT_EQ(reg.regn->put_SystemOperationType(2), 0);
    EXPECT_EQ(reg.regn->ExecSystemOperation(), 0) << utf8(outcomeOf(*reg.regn).description);
    ASSERT_EQ(timesAsked(), 1u);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return reg.regn->get_SystemOperationResult(b, s); }), L"AB CD");

    ASSERT_EQ(reg.regn->put_SystemOperationType(4), 0);
    // Type 4 passes the setter and fails in the command with -12. The count staying at 1 shows
    // that the register was not asked.
    EXPECT_EQ(reg.regn->ExecSystemOperation(), -1);
    EXPECT_EQ(outcomeOf(*reg.regn).code, -12);
    EXPECT_EQ(timesAsked(), 1u);
}

}  // namespace
