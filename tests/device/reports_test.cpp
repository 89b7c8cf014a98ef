// Printed reports, the long operations and the service commands, on the wire.
#include "devicetest.h"

#include "driverlog.h"
#include "propertyid.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Nox::Regn;
namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;

namespace {

// The commands sent, without the status polls of the waits.
std::vector<Bytes> withoutPolls(const std::vector<Bytes> &commands)
{
    // A poll is recognised as the bare command byte. A ShortStatus sent for any other reason is
    // dropped too, so a test that cares about one must compare the unfiltered list.
    std::vector<Bytes> out;
    for (const Bytes &c : commands)
        if (c != Bytes{Cmd::ShortStatus})
            out.push_back(c);
    return out;
}

// Counts what withoutPolls removes, so together the two account for each command sent.
long polls(const std::vector<Bytes> &commands)
{
    return long(std::count(commands.begin(), commands.end(), Bytes{Cmd::ShortStatus}));
}

}  // namespace

class PrintedReports : public ::testing::TestWithParam<Wire>
{
};
INSTANTIATE_TEST_SUITE_P(Wires, PrintedReports, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

// Each report runs twice. The first run ends normally and shows the bytes and the query timeout;
// in the second the model keeps showing the running state, so the driver must give up after
// exactly the row's waiting time.
TEST_P(PrintedReports, EveryRowBytesTimeoutAndWait)
{
    // Two dates of day, month and year, matching the properties set below: 5.3.2024 and
    // 31.12.2024.
    const Bytes dates{0x05, 0x03, 0x24, 0x31, 0x12, 0x24};
    // Shift numbers take two packed bytes each: 12 becomes 00 12 and 345 becomes 03 45.
    const Bytes shifts{0x00, 0x12, 0x03, 0x45};
    auto with = [](Bytes head, const Bytes &tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Both are -1 but belong to different columns: Default is the query timeout when the driver
    // names none of its own, None marks a report that is not waited for.
    enum { None = -1, Default = -1 };
    const struct {
        int type;
        Bytes sent;
        int queryTimeout;
        // The mode byte the model shows while the report runs. Holding a byte the driver does not
        // take as running would end the wait early.
        int runningByte;  // None: no wait
        int waitMs;
    } cases[] = {
        {2, {0x67, 0x01}, Default, 0x22, 30000},
        {3, with({0x65, 0x00}, dates), Default, 0x25, 5000},
        {5, with({0x65, 0x01}, dates), Default, 0x25, 5000},
        {4, with({0x66, 0x00}, shifts), Default, 0x25, 5000},
        {6, with({0x66, 0x01}, shifts), Default, 0x25, 5000},
        {7, {0x67, 0x02}, Default, 0x22, 5000},
        {8, {0x67, 0x03}, Default, 0x22, 5000},
        {10, {0x67, 0x05}, Default, 0x22, 5000},
        {11, {0x67, 0x07}, Default, 0x22, 5000},
        {22, {0xA8}, Default, 0x26, 5000},
        {23, {0xA9, 0x00, 0x12}, Default, 0x26, 120000},
        {24, {0xAA, 0x00, 0x12}, Default, 0x26, 120000},
        {25, {0xAB, 0x01, 0x23, 0x45, 0x67}, Default, 0x26, 120000},
        {26, with({0xAC, 0x00}, dates), Default, 0x26, 120000},
        {27, with({0xAC, 0x01}, dates), Default, 0x26, 120000},
        {28, with({0xAC, 0x02}, dates), Default, 0x26, 120000},
        {29, with({0xAC, 0x03}, dates), Default, 0x26, 120000},
        {30, with({0xAD, 0x00}, shifts), Default, 0x26, 120000},
        {31, with({0xAD, 0x01}, shifts), Default, 0x26, 120000},
        {32, with({0xAD, 0x02}, shifts), Default, 0x26, 120000},
        {33, with({0xAD, 0x03}, shifts), Default, 0x26, 120000},
        {34, {0xB6, 0x12, 0x34, 0x56}, Default, 0x23, 30000},
        {35, {0xB7, 0x01, 0x01}, Default, 0x23, 120000},
        {36, {0xB7, 0x02, 0x01}, Default, 0x23, 120000},
        {43, {0x82, 0x01, 0x01, 0x00}, Default, 0x71, 15000},
        {44, {0x82, 0x01, 0x03, 0x00}, 30000, None, 0},
        {45, {0x82, 0x01, 0x06, 0x00}, 120000, 0x22, 120000},
        {47, {0x67, 0x10}, Default, 0x22, 20000},
        {48, {0x67, 0x11}, Default, 0x22, 20000},
        {49, {0x67, 0x12}, Default, 0x22, 20000},
    };
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    using P = PropertyId;
    // The values differ from each other, so a report that takes the wrong property sends visibly
    // wrong bytes: 1234567 must arrive as 01 23 45 67 and 123456 as 12 34 56.
    for (const auto &set : {std::make_pair(P::DateDay, 5), {P::DateMonth, 3}, {P::DateYear, 2024},
                            {P::DateEndDay, 31}, {P::DateEndMonth, 12}, {P::DateEndYear, 2024}, {P::Session, 12},
                            {P::SessionEnd, 345}, {P::EKLZKPKNumber, 1234567}, {P::DocNumber, 123456},
                            {P::ClearFlag, 1}})
        p[set.first] = set.second;
    for (const auto &c : cases) {
        SCOPED_TRACE("report " + std::to_string(c.type));
        EXPECT_EQ(rig.drv->report(c.type, p), 0);
        const std::vector<Bytes> sent = rig.commands();
        // An exact match, so these reports do not read register 55 afterwards as the Z report
        // does.
        EXPECT_EQ(withoutPolls(sent), std::vector<Bytes>{c.sent});
        // Status polling must happen exactly for the rows that have a running byte.
        EXPECT_EQ(polls(sent) > 0, c.runningByte != None);
        const std::vector<Asked> asked = rig.asked();
        ASSERT_FALSE(asked.empty());
        // The first query is the report command itself; the polls come after it.
        EXPECT_EQ(asked[0].timeout, c.queryTimeout);
        if (c.runningByte == None)
            continue;
        // A run that does not end is given up after the row's time.
        rig.model.holdModeByte(c.runningByte, c.waitMs / int(Nox::Regn::Ovra::OvraDrv::kEndOfReportPollMs) + 5);
        const long long before = rig.clock.slept();
        EXPECT_EQ(rig.run([&] { rig.drv->report(c.type, p); }), Result::ReportInterrupted);
        // Measured on the rig's clock, which adds up the pauses the driver asks for. The equality
        // is exact: one pause too many or too few fails.
        EXPECT_EQ(rig.clock.slept() - before, c.waitMs);
        // Some held bytes are left over after the driver gives up; without clearing them the next
        // row would start with a printer that still looks busy.
        rig.model.clearHeldModeBytes();
        rig.commands();
        // Empties the timeout record as well, because the next row takes its first entry to be its
        // own command.
        rig.asked();
    }
    // The service report refreshes the receipt width.
    rig.model.setLineWidths(32, 32, 0);
    rig.drv->report(38, p);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x67, 0x08}, {0x91, 24, 0, 0}}));
    EXPECT_EQ(rig.drv->receiptLineWidth(), 32);
}

// The same report number can mean different bytes, or none, depending on the model. Report 0 is
// 0x54 on model 30 but the bytes of report 35 on model 57, and report 39 works on 52 while 27
// refuses it.
TEST_P(PrintedReports, ModelsAndRefusedTypes)
{
    const struct {
        int model;
        int type;
        std::vector<Bytes> sent;
        int code;
    } cases[] = {
        {30, 0, {{0x54}}, 0},
        {57, 0, {{0xB7, 0x01, 0x01}}, 0},
        {52, 39, {{0xC0, 0x00, 0x00, 0x00, 0x07}}, 0},
        {27, 39, {}, Result::NotSupported},
        {14, 9, {}, Result::NotSupported},
        {14, 46, {}, Result::NotSupported},
        {14, -1, {}, Result::NotSupported},
        {14, 19, {}, Result::NotSupported},
        {14, 50, {}, Result::NotSupported},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + " report " + std::to_string(c.type));
        DeviceRig rig(GetParam(), c.model);
        // Report 39 sends the shift in four bytes, so 7 appears as 00 00 00 07.
        rig.props[PropertyId::Session] = 7;
        EXPECT_EQ(rig.run([&] { rig.drv->report(c.type, rig.props); }), c.code);
        EXPECT_EQ(withoutPolls(rig.commands()), c.sent);
    }
}

TEST_P(PrintedReports, ZReportWaitFailureIsSettledByTheLastCommand)
{
    DeviceRig rig(GetParam());
    rig.model.setMode(3);
    EXPECT_EQ(rig.drv->report(1, rig.props), 0);
    EXPECT_EQ(withoutPolls(rig.commands()), (std::vector<Bytes>{{0x5A}, {0x91, 55, 0, 0}}));
    // The timeout of the 0x5A command itself, separate from the wait for the printout that
    // follows.
    EXPECT_EQ(rig.asked()[0].timeout, 45000);

    // The first wait runs out: the second is not run, and the register's word
    // that the Z report ended well settles it.
    rig.model.holdModeByte(0x23, 900000 / 500 + 5);
    const long long before = rig.clock.slept();
    EXPECT_EQ(rig.drv->report(1, rig.props), 0);
    // Exactly one full wait. A second wait after the failed one would add its own time to this
    // difference.
    EXPECT_EQ(rig.clock.slept() - before, 900000);
    const std::vector<Bytes> sent = rig.commands();
    // One read per pause and one at the start.
    EXPECT_EQ(polls(sent), 900000 / 500 + 1);
    EXPECT_EQ(withoutPolls(sent), (std::vector<Bytes>{{0x5A}, {0x91, 55, 0, 0}}));
}

// Report 42 is followed by a look at register 55, the last command and its result. If the register
// names this command with an error, that error wins even when the wait went well. If it confirms
// success, a failed wait is forgiven. An unreadable register or one that names another command
// decides nothing, and the outcome of the wait stands.
TEST_P(PrintedReports, CompletionCheckOutcomes)
{
    // What the driver finds in register 55: Natural leaves the model's own answer, the next two
    // replace its contents, and the last three make the read itself fail with different codes.
    enum Reg55 { Natural, OtherCommand, CommandFailed, Unreadable, NotKnown, ReadFails };
    const struct {
        const char *name;
        bool waitFails;
        Reg55 reg55;
        int code;
    } cases[] = {
        {"done", false, Natural, 0},
        {"done, the register names a failure", false, CommandFailed, Result::ZReportInterrupted},
        {"done, register unreadable", false, Unreadable, 0},
        {"done, register not known", false, NotKnown, 0},
        {"done, register read fails", false, ReadFails, 0},
        {"wait failed, confirmed", true, Natural, 0},
        {"wait failed, another command", true, OtherCommand, Result::ReportInterrupted},
        {"wait failed, the register names a failure", true, CommandFailed, Result::ZReportInterrupted},
        {"wait failed, register unreadable", true, Unreadable, Result::ReportInterrupted},
        {"wait failed, register not known", true, NotKnown, Result::ReportInterrupted},
        {"wait failed, register read fails", true, ReadFails, Result::ReportInterrupted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig(GetParam());
        // 25 held reads outlast the 20 pauses of 500 ms that make up a wait of 10000 ms.
        if (c.waitFails)
            rig.model.holdModeByte(0x22, 10000 / 500 + 5);
        switch (c.reg55) {
        case Natural: break;
        // The second byte is the command the register remembers. 0x5A is not the 0x67 just sent,
        // so the entry says nothing about this report.
        case OtherCommand: rig.model.setRegister(55, {0x00, 0x5A, 'U', 0x00, 0, 0, 0, 0}); break;
        // Here the command matches and the byte after 'U' carries the failure.
        case CommandFailed: rig.model.setRegister(55, {0x00, 0x67, 'U', RM::ZReportInterrupted, 0, 0, 0, 0}); break;
        case Unreadable: rig.model.failNext(Cmd::ReadRegister, RM::BadRegister); break;
        case NotKnown: rig.model.failNext(Cmd::ReadRegister, RM::UnknownCommand); break;
        case ReadFails: rig.model.failNext(Cmd::ReadRegister, RM::BadFormat); break;
        }
        EXPECT_EQ(rig.run([&] { rig.drv->report(42, rig.props); }), c.code);
        // Register 55 is read once in each case; a failed read is not repeated.
        EXPECT_EQ(withoutPolls(rig.commands()), (std::vector<Bytes>{{0x67, 0x09}, {0x91, 55, 0, 0}}));
        EXPECT_EQ(rig.asked()[0].timeout, 600000);
    }
}

// A journal that cannot be written.
class JournalFails : public Nox::Regn::Ovra::OvraDrv
{
public:
    using OvraDrv::OvraDrv;

protected:
    // Replaces the writing step with a failure, so the tests can see what becomes of an error
    // raised after the register has already done its work.
    void writeLastFiscalDocumentToJournal(Properties &) override
    {
        Nox::raiseError(Result::FileError, Param::None, L"");
    }
};

// The document exists in the register once the command is done, so reporting a failure could lead
// the caller to repeat it. Both calls must therefore return 0 and leave one log entry each, two in
// total.
TEST(ReportsLog, JournalFailuresAfterTheDocumentAreLoggedOnly)
{
    // The last argument builds the driver, which lets the rig run on the failing subclass with
    // everything else unchanged.
    DeviceRig rig(Wire::V3Tcp, 14, 0x199, nullptr,
                  [](int model, int flags, const Tables *tables, Nox::Regn::Ovra::OvraProtocol *protocol) {
                      return new JournalFails(model, flags, tables, protocol);
                  });
    rig.model.setMode(3);
    // Created before the two calls, whose messages it has to hold.
    const DriverLog log;
    EXPECT_EQ(rig.drv->report(1, rig.props), 0);
    EXPECT_EQ(rig.drv->openSession(0, L"", rig.props), 0);
    EXPECT_EQ(log.starting("Документ не записан в журнал").size(), 2u) << log.text();
}

// The width is read from register 24 first, and the text is then made exactly that long: ABCDE is
// cut to ABC, and A is filled up with two zero bytes. With width 0 no text is sent at all.
TEST_P(PrintedReports, ShiftOpeningFitsTheLineWidth)
{
    const struct {
        int width;
        const wchar_t *text;
        Bytes sent;
    } cases[] = {
        {3, L"ABCDE", {0x9A, 0x01, 'A', 'B', 'C'}},
        {3, L"A", {0x9A, 0x01, 'A', 0x00, 0x00}},
        {0, L"ABCDE", {0x9A, 0x01}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        DeviceRig rig(GetParam());
        rig.model.setLineWidths(c.width, 0, 0);
        EXPECT_EQ(rig.drv->openSession(1, c.text, rig.props), 0);
        EXPECT_EQ(withoutPolls(rig.commands()), (std::vector<Bytes>{{0x91, 24, 0, 0}, c.sent, {0x91, 55, 0, 0}}));
        // Entry 0 is the read of register 24, so the opening command is entry 1.
        EXPECT_EQ(rig.asked()[1].timeout, 20000);
    }
}

// The rows share one rig and run in order, so the cash moved by two of them adds up for the check
// after the loop. The demo print sends the purpose plus one: 2 goes out as 3, and text that is no
// number counts as 0 and goes out as 1. A cut type other than 0 or 1 is sent as a full cut.
TEST_P(PrintedReports, ServiceCommands)
{
    DeviceRig rig(GetParam(), 52);
    Properties &p = rig.props;
    // The model needs enough cash before the row that takes 12345 out.
    rig.model.setCashSumm(20000);
    const struct {
        const char *name;
        // The properties are set inside the call, when the row runs; setting them while the table
        // is built would let later rows overwrite earlier ones.
        std::function<void()> run;
        std::vector<Bytes> sent;
        int timeout;
    } cases[] = {
        {"sound", [&] { rig.drv->sound(1000, 200, p); }, {{0x88, 0xFC, 0x67, 0x14}}, 400},
        {"drawer", [&] { rig.drv->openDrawer(p); }, {{0x80}}, -1},
        {"pulsed drawer", [&] {
             p[PropertyId::DrawerOnTimeout] = 20;
             p[PropertyId::DrawerOffTimeout] = 30;
             p[PropertyId::DrawerOnQuantity] = 2;
             rig.drv->advancedOpenDrawer(p);
         },
         {{0x85, 0x00, 0x20, 0x00, 0x30, 0x02}}, 1260},
        {"full cut", [&] { rig.drv->cut(0, p); }, {{0x75, 0x00}}, -1},
        {"partial cut", [&] { rig.drv->cut(1, p); }, {{0x75, 0x01}}, -1},
        {"other cut", [&] { rig.drv->cut(7, p); }, {{0x75, 0x00}}, -1},
        {"connector", [&] { rig.drv->testConnector(3, p); }, {{0x01, 0x03}}, -1},
        {"cash out", [&] { rig.drv->moveCash(CashMoveDirection(1), 1, 12345, p); },
         {{0x91, 5, 0, 0}, {0x4F, 0x01, 0x00, 0x00, 0x01, 0x23, 0x45}}, 45000},
        {"cash in", [&] { rig.drv->moveCash(CashMoveDirection(0), 0, 99, p); },
         {{0x91, 4, 0, 0}, {0x49, 0x00, 0x00, 0x00, 0x00, 0x00, 0x99}}, 45000},
        {"tech zero", [&] { rig.drv->techZero(p); }, {{0x6B}}, 60000},
        {"reset summary", [&] { rig.drv->resetSummary(p); }, {{0x77}}, -1},
        {"init tables", [&] { rig.drv->initTables(p); }, {{0x71}}, -1},
        {"power off", [&] { rig.drv->poweroff(p); }, {{0xCE, 0x00}}, -1},
        {"demo print", [&] {
             p[PropertyId::PrintPurpose] = 2;
             rig.drv->demoPrint(p);
         },
         {{0x82, 0x03, 0x00, 0x00}}, -1},
        {"demo print, no number", [&] {
             p[PropertyId::PrintPurpose] = L"abc";
             rig.drv->demoPrint(p);
         },
         {{0x82, 0x01, 0x00, 0x00}}, -1},
        {"beep", [&] { rig.drv->beep(p); }, {{0x47}}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_EQ(withoutPolls(rig.commands()), c.sent);
        const std::vector<Asked> asked = rig.asked();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].timeout, c.timeout);
    }
    // Confirms that asked() empties its record, which the check of the first entry in each row
    // depends on.
    EXPECT_EQ(rig.asked().size(), 0u);
    long long cash = 0;
    rig.drv->summ(cash, p);
    // 20000 - 12345 + 99 = 7754, in the smallest unit and without a point.
    EXPECT_EQ(cash, 20000 - 12345 + 99);

    // Drawer pulse lengths on other models.
    for (const auto &model : {std::make_pair(30, 13800), std::make_pair(14, 1500)}) {
        DeviceRig other(GetParam(), model.first);
        other.props[PropertyId::DrawerOnTimeout] = 20;
        other.props[PropertyId::DrawerOffTimeout] = 30;
        other.props[PropertyId::DrawerOnQuantity] = 2;
        other.drv->advancedOpenDrawer(other.props);
        EXPECT_EQ(other.asked()[0].timeout, model.second) << model.first;
    }
    DeviceRig old(GetParam(), 30);
    old.drv->sound(1000, 200, old.props);
    // For the same 200 ms the last byte is 2 here and 0x14 = 20 on model 52, so the unit of the
    // length depends on the model. The two frequency bytes are zero on this one.
    EXPECT_EQ(old.commands(), (std::vector<Bytes>{{0x88, 0x00, 0x00, 0x02}}));
}

// Many of the bad values are the first that no longer fit the packed field: 100 pulses need more
// than one byte, shift 10000 more than two, document 100000000 more than four and the cash amount
// more than five. They have to be refused here, since cut digits would print or book a wrong
// number.
TEST_P(PrintedReports, ParameterRefusalsSendNothing)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    // Sets all three values each time, so a row is not influenced by the one before it.
    auto drawer = [&](int on, int off, int count) {
        p[PropertyId::DrawerOnTimeout] = on;
        p[PropertyId::DrawerOffTimeout] = off;
        p[PropertyId::DrawerOnQuantity] = count;
        rig.drv->advancedOpenDrawer(p);
    };
    // The three texts are set anew each time; a row makes one of them bad, and the failure must
    // name that one.
    auto fiscalize = [&](const wchar_t *machine, const wchar_t *inn, const wchar_t *password) {
        p[PropertyId::MachineNumber] = machine;
        p[PropertyId::INN] = inn;
        p[PropertyId::TaxPassword] = password;
        rig.drv->fiscalization(p);
    };
    const struct {
        const char *name;
        std::function<void()> run;
        Failure failure;
    } cases[] = {
        {"low frequency", [&] { rig.drv->sound(99, 200, p); }, {Result::BadValue, Param::Frequency}},
        {"high frequency", [&] { rig.drv->sound(2501, 200, p); }, {Result::BadValue, Param::Frequency}},
        {"long sound", [&] { rig.drv->sound(1000, 65536, p); }, {Result::BadValue, Param::Duration}},
        {"pulses", [&] { drawer(1, 1, 100); }, {Result::BadValue, Param::DrawerOnQuantity}},
        {"on time", [&] { drawer(10000, 1, 1); }, {Result::BadValue, Param::DrawerOnTimeout}},
        {"negative on time", [&] { drawer(-1, 1, 1); }, {Result::BadValue, Param::DrawerOnTimeout}},
        {"off time", [&] { drawer(1, 65535, 1); }, {Result::BadValue, Param::DrawerOffTimeout}},
        {"demo purpose", [&] {
             p[PropertyId::PrintPurpose] = 3;
             rig.drv->demoPrint(p);
         },
         {Result::BadValue, Param::PrintPurpose}},
        {"machine number", [&] { fiscalize(L"12345678901", L"771234567890", L"1"); },
         {Result::BadValue, Param::MachineNumber}},
        {"machine number text", [&] { fiscalize(L"12a", L"771234567890", L"1"); },
         {Result::BadValue, Param::MachineNumber}},
        {"tax number", [&] { fiscalize(L"1", L"7712345678901", L"1"); }, {Result::BadValue, Param::INN}},
        {"tax number sign", [&] { fiscalize(L"1", L"-1", L"1"); }, {Result::BadValue, Param::INN}},
        {"tax password", [&] { fiscalize(L"1", L"1", L""); }, {Result::BadValue, Param::Password}},
        {"cash", [&] { rig.drv->moveCash(CashMoveDirection(0), 0, 10000000000LL, p); },
         {Result::BadValue, Param::Summ}},
        {"shift number", [&] {
             p[PropertyId::Session] = 10000;
             rig.drv->report(4, p);
         },
         {Result::BadValue, Param::Session}},
        {"document number", [&] {
             p[PropertyId::EKLZKPKNumber] = 100000000;
             rig.drv->report(25, p);
         },
         {Result::BadValue, Param::EKLZKPKNumber}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the code and the parameter together, so a refusal for the wrong reason does not
        // pass.
        EXPECT_EQ(failureOf(c.run), c.failure);
        // The list is not filtered: even the register read that precedes a normal cash movement
        // must not have been sent.
        EXPECT_TRUE(rig.commands().empty());
    }
}

TEST(ReportsLog, FiscalizationMasksTheTaxPassword)
{
    DeviceRig rig(Wire::V3Tcp);
    Properties &p = rig.props;
    p[PropertyId::MachineNumber] = L"1234567890";
    p[PropertyId::INN] = L"771234567890";
    p[PropertyId::TaxPassword] = L"87654321";
    const DriverLog log;
    EXPECT_EQ(rig.drv->fiscalization(p), 0);
    // The command byte is followed by five bytes of machine number, six of tax number and four of
    // password, in that order. The password does go to the register in full; only the log hides
    // it.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x62, 0x12, 0x34, 0x56, 0x78, 0x90, 0x77, 0x12, 0x34, 0x56,
                                                   0x78, 0x90, 0x87, 0x65, 0x43, 0x21}}));
    const std::string text = log.text();
    // Proves that the command was logged at all; with an empty log the next check would pass
    // without meaning anything.
    EXPECT_NE(text.find("62"), std::string::npos);
    EXPECT_EQ(text.find("87 65 43 21"), std::string::npos) << text;
}

TEST_P(PrintedReports, RawCommand)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    p[PropertyId::TimeoutENQ] = 3000;
    p[PropertyId::TimeoutACK] = 700;
    // Old contents, to show that the call replaces the answer even when nothing arrives.
    std::wstring answer = L"old";
    // Nothing to send: listen briefly for what the register sends by itself.
    p[PropertyId::NeedResultFlag] = 0;
    EXPECT_EQ(rig.drv->runCommand(L"", answer, p), 0);
    EXPECT_EQ(answer, L"");
    EXPECT_TRUE(rig.commands().empty());
    std::vector<Asked> asked = rig.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].flags, 2);
    // The short listening time is fixed: neither of the two timeouts set above is used.
    EXPECT_EQ(asked[0].timeout, 100);

    p[PropertyId::NeedResultFlag] = 1;
    rig.model.setMode(2);
    // Each character gives one byte, its low eight bits, so 0x145 is sent as 0x45. The result 3 is
    // the length of the answer.
    EXPECT_EQ(rig.drv->runCommand(std::wstring(1, wchar_t(0x145)), answer, p), 3);
    // The raw answer, one character a byte and starting with its answer code; the 2 is the mode
    // set above.
    EXPECT_EQ(answer, (std::wstring{L'U', wchar_t(0x02), wchar_t(0x00)}));
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x45}}));
    asked = rig.asked();
    EXPECT_EQ(asked[0].flags, 4);
    // TimeoutENQ is what applies to an ordinary raw command.
    EXPECT_EQ(asked[0].timeout, 3000);

    rig.drv->runCommand(std::wstring(1, wchar_t(0xA4)), answer, p);
    // This command has its own longer time, which takes the place of the 3000 from the properties.
    EXPECT_EQ(rig.asked()[0].timeout, 10000);
    // The register's refusal is not raised: it is read afterwards.
    rig.model.failNext(0x45, 0x01);
    // The letter E is 0x45, the command just told to fail.
    EXPECT_EQ(rig.run([&] { rig.drv->runCommand(L"E", answer, p); }), 0);
}

TEST_P(PrintedReports, ProtectionModule)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    p[PropertyId::SummPointPosition] = 2;
    // Fields in order: amount in five bytes, date with the year first, time, a four-byte number, a
    // five-byte serial, flags and a two-byte shift. The serial is kept as hexadecimal text, which
    // is why it may contain AB.
    rig.model.setStream(Cmd::EklzStatus, {{0x00, 0x00, 0x01, 0x23, 0x45, 0x24, 0x03, 0x05, 0x13, 0x45, 0x00,
                                           0x00, 0x12, 0x34, 0x56, 0x01, 0x02, 0x03, 0x04, 0xAB, 0x07, 0x00,
                                           0x42}});
    long long amount = 0;
    EXPECT_EQ(rig.drv->eklzStatus(amount, p), 0);
    // The amount is returned as whole smallest units, so the point position of 2 does not turn it
    // into 123.45.
    EXPECT_EQ(amount, 12345);
    EXPECT_EQ(p[PropertyId::DateDay].toInt(), 5);
    EXPECT_EQ(p[PropertyId::DateYear].toInt(), 2024);
    EXPECT_EQ(p[PropertyId::TimeMinute].toInt(), 45);
    EXPECT_EQ(p[PropertyId::EKLZKPKNumber].toInt(), 123456);
    EXPECT_EQ(std::wstring(p[PropertyId::SerialNumber]), L"01020304AB");
    EXPECT_EQ(p[PropertyId::EKLZFlags].toInt(), 7);
    EXPECT_EQ(p[PropertyId::Session].toInt(), 42);
    rig.commands();

    // The first two reads of the result find the search still running, so the third one brings the
    // number.
    rig.model.withState([](RM::State &s) {
        s.kpkSearchReads = 2;
        s.kpk = 654321;
    });
    p[PropertyId::EKLZKPKNumber] = 17;
    EXPECT_EQ(rig.drv->eklzKpk(p), 0);
    EXPECT_EQ(p[PropertyId::EKLZKPK].toInt(), 654321);
    // The search carries 17 in four packed bytes, then the result is asked for three times, and a
    // last 0xAF 0x06 follows.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0xAF, 0x21, 0x00, 0x00, 0x00, 0x17},
                                                  {0xAF, 0x05},
                                                  {0xAF, 0x05},
                                                  {0xAF, 0x05},
                                                  {0xAF, 0x06}}));
    // A search that never ends is given up.
    rig.model.withState([](RM::State &s) { s.kpkSearchReads = 1000; });
    EXPECT_EQ(rig.run([&] { rig.drv->eklzKpk(p); }), Result::NoAnswer);
    // The repeat count is limited: 101 commands in all, far fewer than the 1000 unfinished reads
    // prepared, so a stuck module cannot hold the caller for ever.
    EXPECT_EQ(rig.commands().size(), 101u);

    // Two dates with the day first, then two shift numbers of two bytes each. The years fall on
    // both sides of the turnover: 03 is 2003 and 95 is 1995.
    rig.model.setStream(Cmd::FiscalRange, {{0x01, 0x02, 0x03, 0x04, 0x05, 0x95, 0x00, 0x01, 0x01, 0x23}});
    EXPECT_EQ(rig.drv->fiscalRange(p), 0);
    EXPECT_EQ(p[PropertyId::DateYear].toInt(), 2003);
    EXPECT_EQ(p[PropertyId::DateEndDay].toInt(), 4);
    EXPECT_EQ(p[PropertyId::DateEndMonth].toInt(), 5);
    EXPECT_EQ(p[PropertyId::DateEndYear].toInt(), 1995);
    EXPECT_EQ(p[PropertyId::Session].toInt(), 1);
    EXPECT_EQ(p[PropertyId::SessionEnd].toInt(), 123);

    rig.model.setMode(6);
    EXPECT_EQ(rig.drv->eklzActivate(p), 0);
    EXPECT_EQ(rig.drv->eklzCloseArchive(p), 0);
    // The leading 0x63 is from the fiscalRange call above, whose command had not been taken yet.
    // Activation and closing the archive are each followed by the check of register 55.
    EXPECT_EQ(withoutPolls(rig.commands()),
              (std::vector<Bytes>{{0x63}, {0xA6}, {0x91, 55, 0, 0}, {0xA7}, {0x91, 55, 0, 0}}));
}
