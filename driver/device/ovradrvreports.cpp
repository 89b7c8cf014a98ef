// Printed reports, shifts, cash moves, the drawer, beeper and cutter, the
// protection module of the older models and the service commands.
#include "ovradrv.h"

#include "answer.h"
#include "noxerror.h"
#include "noxlog.h"
#include "ovracodes.h"
#include "ovraprotocol.h"
#include "portdump.h"
#include "propertyid.h"
#include "strutils.h"
#include "sysutils.h"

#include <set>
#include <sstream>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

enum EklzKpkStep : unsigned char { KpkStart = 0x21, KpkNext = 0x05, KpkEnd = 0x06 };
constexpr int kKpkFound = 0x0B;
constexpr int kKpkMaxReads = 100;
// Must differ from the wait types in use: -1 is a real one in the table below, and -2 and -3 are
// passed to waitEOR elsewhere.
constexpr int kNoWait = -100;  // a row without a wait
constexpr int kMaxDrawerTime = 9999;

CmdBuf bytes(std::initializer_list<unsigned char> list)
{
    return CmdBuf(std::vector<unsigned char>(list));
}

// One printed report: its command's fixed bytes, the query timeout and the wait.
struct ReportRow {
    int type;
    std::vector<unsigned char> command;
    int queryTimeout;
    int waitType;  // kNoWait: none
    int waitMs;
    int modeByte;
};

// Null means the type has no row. Types 0, 1 and 42 have none either, because report handles them
// before the lookup.
const ReportRow *reportRow(int type)
{
    static const ReportRow rows[] = {
        {2, {Command::PrintStateReport, 0x01}, -1, 2, 30000, 0x02},
        {3, {Command::FiscalMemoryByDates, 0x00}, -1, 3, 5000, 0x05},
        {5, {Command::FiscalMemoryByDates, 0x01}, -1, 5, 5000, 0x05},
        {4, {Command::FiscalMemoryByShifts, 0x00}, -1, 4, 5000, 0x05},
        {6, {Command::FiscalMemoryByShifts, 0x01}, -1, 6, 5000, 0x05},
        {7, {Command::PrintStateReport, 0x02}, -1, 7, 5000, 0x02},
        {8, {Command::PrintStateReport, 0x03}, -1, 8, 5000, 0x02},
        {10, {Command::PrintStateReport, 0x05}, -1, 10, 5000, 0x02},
        {11, {Command::PrintStateReport, 0x07}, -1, 11, 5000, 0x02},
        {22, {Command::EklzActivationTotals}, -1, 22, 5000, 0x06},
        {23, {Command::EklzShiftTotals}, -1, 23, 120000, 0x06},
        {24, {Command::EklzShiftTape}, -1, 24, 120000, 0x06},
        {25, {Command::EklzDocument}, -1, 25, 120000, 0x06},
        {26, {Command::EklzByDates, 0x00}, -1, 26, 120000, 0x06},
        {27, {Command::EklzByDates, 0x01}, -1, 27, 120000, 0x06},
        {28, {Command::EklzByDates, 0x02}, -1, 28, 120000, 0x06},
        {29, {Command::EklzByDates, 0x03}, -1, 29, 120000, 0x06},
        {30, {Command::EklzByShifts, 0x00}, -1, 30, 120000, 0x06},
        {31, {Command::EklzByShifts, 0x01}, -1, 31, 120000, 0x06},
        {32, {Command::EklzByShifts, 0x02}, -1, 32, 120000, 0x06},
        {33, {Command::EklzByShifts, 0x03}, -1, 33, 120000, 0x06},
        {34, {Command::PrintDocument}, -1, 34, 30000, 0x03},
        {35, {Command::ControlTape, 0x01}, -1, 35, 120000, 0x03},
        {36, {Command::ControlTape, 0x02}, -1, 36, 120000, 0x03},
        {38, {Command::PrintStateReport, 0x08}, -1, kNoWait, 0, 0},
        {39, {Command::CardReport, 0x00}, -1, kNoWait, 0, 0},
        {43, {Command::ServicePrint, 0x01, 0x01, 0x00}, -1, -1, 15000, 0x00},
        {44, {Command::ServicePrint, 0x01, 0x03, 0x00}, 30000, kNoWait, 0, 0},
        {45, {Command::ServicePrint, 0x01, 0x06, 0x00}, 120000, 2, 120000, 0x00},
        {47, {Command::PrintStateReport, 0x10}, -1, 47, 20000, 0x02},
        {48, {Command::PrintStateReport, 0x11}, -1, 48, 20000, 0x02},
        {49, {Command::PrintStateReport, 0x12}, -1, 49, 20000, 0x02},
    };
    for (const ReportRow &row : rows)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Models that clear the control tape with the long form of the command.
bool clearsTapeLongForm(int model)
{
    static const std::set<int> models{47, 51, 52, 53, 54, 57, 61, 62, 63, 67, 69, 71, 72, 73,
                                      74, 75, 76, 77, 78, 80, 81, 82, 84, 86, 89, 90};
    return models.count(model) > 0;
}

bool capsDrawerOnTime(int model)
{
    static const std::set<int> models{47, 52, 53, 57, 62, 63, 69, 76, 77, 80, 81, 86, 89, 90};
    return models.count(model) > 0;
}

void appendDate(CmdBuf &command, Properties &p, unsigned day, unsigned month, unsigned year)
{
    // The arguments are property ids, not values. A full year is cut to its last two digits:
    // 31.12.2024 goes out as 31, 12, 24.
    for (unsigned id : {day, month, year})
        appendBcd(command, p[id].toLongLong(0) % 100, 1, Param::None);
}

// A decimal number of at most `digits` digits, else -6 with the bad parameter.
long long decimalField(const std::wstring &text, size_t digits, int badParam)
{
    // The length is tested before the conversion, so with the limits used here, 12 digits at most,
    // the number fits in long long.
    if (text.empty() || text.size() > digits || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        raiseError(Result::BadValue, badParam, L"");
    return Nox::Utils::String::fromWString<long long>(text);
}

// Puts the protocol's timeouts back however the exchange ends.
class TimeoutsRestored
{
public:
    explicit TimeoutsRestored(OvraProtocol *protocol) : protocol_(protocol) {}
    ~TimeoutsRestored() { protocol_->restoreTimeouts(); }
    // Copying is barred because a copy would restore the timeouts once more when it dies.
    TimeoutsRestored(const TimeoutsRestored &) = delete;
    TimeoutsRestored &operator=(const TimeoutsRestored &) = delete;

private:
    OvraProtocol *protocol_;
};

}  // namespace

int OvraDrv::report(ReportType type, Properties &p)
{
    // Type 0 clears the control tape. The command form depends on the model, and the long one also
    // gets a far longer wait, 120 seconds against 5.
    if (type == 0) {
        if (clearsTapeLongForm(model_)) {
            query(bytes({Command::ControlTape, 0x01, 0x01}));
            waitEOR(0, 120000, 0x03);
        } else {
            query(bytes({Command::ClearTape}));
            waitEOR(0, 5000, 0x03);
        }
        return 0;
    }
    if (type == 1) {
        // Types 1 and 42 go through longOperation, which asks the register for the outcome even
        // after a failed wait; reports from the table let a failed wait reach the caller directly.
        doPrintZReport();
        journalLastDocument(p);
        return 0;
    }
    if (type == 42) {
        doPrintReportAccountingState();
        return 0;
    }
    const ReportRow *row = reportRow(type);
    // Type 39 has a row, yet is sent on models 52 and 53 alone; an unknown type ends with the same
    // error.
    if (!row || (type == 39 && !isModel(52) && !isModel(53)))
        raiseError(Result::NotSupported, Param::None, L"");
    // A copy, since the parameters appended below must not grow the static row that later calls
    // share.
    CmdBuf command{std::vector<unsigned char>(row->command)};
    switch (type) {
    case 3: case 5: case 26: case 27: case 28: case 29:
        appendDate(command, p, PropertyId::DateDay, PropertyId::DateMonth, PropertyId::DateYear);
        // The end of the period follows its start with nothing between, so 01.02.2024 to
        // 29.02.2024 adds six bytes: 01 02 24 29 02 24.
        appendDate(command, p, PropertyId::DateEndDay, PropertyId::DateEndMonth, PropertyId::DateEndYear);
        break;
    case 4: case 6: case 30: case 31: case 32: case 33:
        appendBcd(command, p[PropertyId::Session].toLongLong(0), 2, Param::Session);
        appendBcd(command, p[PropertyId::SessionEnd].toLongLong(0), 2, Param::SessionEnd);
        break;
    case 23: case 24:
        appendBcd(command, p[PropertyId::Session].toLongLong(0), 2, Param::Session);
        break;
    case 25:
        appendBcd(command, p[PropertyId::EKLZKPKNumber].toLongLong(0), 4, Param::EKLZKPKNumber);
        break;
    case 34:
        appendBcd(command, p[PropertyId::DocNumber].toLongLong(0), 3, Param::None);
        break;
    case 35: case 36:
        command.push_back(p[PropertyId::ClearFlag].toInt(0) ? 1 : 0);
        break;
    case 39:
        appendBcd(command, p[PropertyId::Session].toLongLong(0), 3, Param::Session);
        break;
    default:
        break;
    }
    query(command, kDefaultFlags, row->queryTimeout);
    // Rows marked kNoWait are finished once the query returns; the others return only after
    // waitEOR has seen the run end.
    if (row->waitType != kNoWait)
        waitEOR(row->waitType, row->waitMs, row->modeByte);
    if (type == 38)
        updateChequeLineWidth(p);
    return 0;
}

// The journal is written after the document is out; a failure there must not
// turn a printed Z report or an opened shift into a failure.
void OvraDrv::journalLastDocument(Properties &p)
{
    try {
        writeLastFiscalDocumentToJournal(p);
    } catch (const Nox::Exception &e) {
        log().write_log(2, L"Документ не записан в журнал (%d)", e.code());
    } catch (const std::exception &e) {
        log().write_log(2, L"Документ не записан в журнал (%s)", e.what());
    }
}

// The electronic journal keeps nothing yet.
void OvraDrv::writeLastFiscalDocumentToJournal(Properties &) {}

int OvraDrv::openSession(int flags, const std::wstring &text, Properties &p)
{
    // doOpenShift leaves the text out when the width is 0, so an unknown width is read first.
    if (lineWidth_ == 0)
        updateChequeLineWidth(p);
    doOpenShift(text, flags);
    journalLastDocument(p);
    return 0;
}

int OvraDrv::moveCash(CashMoveDirection direction, int flags, long long amount, Properties &)
{
    const bool out = direction == 1;
    CmdBuf command = bytes({out ? Command::CashOut : Command::CashIn});
    appendByte(command, flags, Param::None);
    // The amount goes out as the integer it came in, not scaled by the point position; five bytes
    // hold ten digits.
    appendBcd(command, amount, 5, Param::Summ);
    // The answer is not used, but an exception from this read ends the call before the cash
    // command is sent.
    getReg(out ? Register::CashOutTotal : Register::CashInTotal, 0, 0);
    query(command);
    return 0;
}

int OvraDrv::beep(Properties &)
{
    try {
        query(bytes({Command::Beep}), RaiseError);
    } catch (const Nox::Exception &e) {
        if (e.code() != Result::NoAnswer)
            throw;
    }
    return 0;
}

int OvraDrv::sound(int frequency, int duration, Properties &)
{
    // These limits also keep the timer sum below within two bytes and its divisor away from zero:
    // 100 gives 56320 and 2500 gives 65168.
    if (frequency < 100 || frequency > 2500)
        raiseError(Result::BadValue, Param::Frequency, L"");
    if (duration < 0 || duration > 65535)
        raiseError(Result::BadValue, Param::Duration, L"");
    CmdBuf command = bytes({Command::Sound});
    if (isModel(30)) {
        command.append(bytes({0x00, 0x00, (unsigned char)(duration / 100)}));
    } else {
        // For 1000 the division gives 921 and the timer 64615, which is 0xFC67 and goes out high
        // byte first as FC 67.
        const int timer = 65536 - 921600 / frequency;
        command.append(bytes({(unsigned char)(timer >> 8), (unsigned char)timer, (unsigned char)(duration / 10)}));
    }
    // The timeout is twice the duration, 1000 for a sound of 500, which leaves the device time to
    // finish before it answers.
    query(command, kDefaultFlags, duration * 2);
    return 0;
}

int OvraDrv::openDrawer(Properties &)
{
    query(bytes({Command::OpenDrawer}));
    return 0;
}

int OvraDrv::advancedOpenDrawer(Properties &p)
{
    const int on = p[PropertyId::DrawerOnTimeout].toInt(0);
    const int off = p[PropertyId::DrawerOffTimeout].toInt(0);
    const int count = p[PropertyId::DrawerOnQuantity].toInt(0);
    if (count < 0 || count > 99)
        raiseError(Result::BadValue, Param::DrawerOnQuantity, L"");
    // The times go out as four BCD digits: anything else would pulse the drawer for another time.
    if (on < 0 || on > kMaxDrawerTime)
        raiseError(Result::BadValue, Param::DrawerOnTimeout, L"");
    if (off < 0 || off > kMaxDrawerTime)
        raiseError(Result::BadValue, Param::DrawerOffTimeout, L"");
    CmdBuf command = bytes({Command::PulseDrawer});
    appendBcd(command, on, 2, Param::DrawerOnTimeout);
    appendBcd(command, off, 2, Param::DrawerOffTimeout);
    appendBcd(command, count, 1, Param::DrawerOnQuantity);
    // From here on the figures serve the timeout alone; the command is already built. With 50 on,
    // 50 off and 2 pulses the query gets (500 + 500) * 2 * 1.5 = 3000.
    long long onPart = on * 10LL, offPart = off * 10LL;
    if (isModel(30)) {
        // Model 30 has other scales: the same 50, 50 and 2 make (10000 + 1000) * 2 * 1.5 = 33000.
        onPart = on * 200LL;
        offPart = off * 20LL;
    } else if (capsDrawerOnTime(model_) && onPart > 120) {
        // On these models the on time counts as 120 at most, so the same pulses give (120 + 500) *
        // 2 * 1.5 = 1860; the on time in the command is not cut.
        onPart = 120;
    }
    query(command, kDefaultFlags, int(double(onPart + offPart) * count * 1.5));
    return 0;
}

int OvraDrv::cut(int type, Properties &)
{
    query(bytes({Command::Cut, (unsigned char)(type == 1 ? 1 : 0)}));
    return 0;
}

int OvraDrv::testConnector(int connector, Properties &)
{
    CmdBuf command = bytes({Command::TestConnector});
    appendByte(command, connector, Param::None);
    query(command);
    return 0;
}

int OvraDrv::fiscalization(Properties &p)
{
    // Irreversible: every field must be the number the caller meant, never a cut one.
    CmdBuf command = bytes({Command::Fiscalization});
    // Each digit limit is twice the field's byte count, 10 in 5, 12 in 6 and 8 in 4, so a number
    // that passes decimalField fits whole.
    appendBcd(command, decimalField(p[PropertyId::MachineNumber], 10, Param::MachineNumber), 5, Param::MachineNumber);
    appendBcd(command, decimalField(p[PropertyId::INN], 12, Param::INN), 6, Param::INN);
    appendBcd(command, decimalField(p[PropertyId::TaxPassword], 8, Param::Password), 4, Param::Password);
    // Masks the password in the port dump until the function ends. After the command byte come
    // fields of 5 and 6 bytes, so it starts at offset 12 and takes 4; a change in the fields
    // before it must move this range too.
    const Nox::Ports::ScopedDumpMask secret(Nox::Ports::ByteRanges{{12, 4}});
    query(command);
    return 0;
}

int OvraDrv::techZero(Properties &)
{
    query(bytes({Command::TechZero}), kDefaultFlags, 60000);
    return 0;
}

int OvraDrv::resetSummary(Properties &)
{
    query(bytes({Command::ResetSummary}));
    return 0;
}

int OvraDrv::initTables(Properties &)
{
    query(bytes({Command::InitTables}));
    return 0;
}

int OvraDrv::poweroff(Properties &)
{
    query(bytes({Command::PowerOff, 0x00}));
    return 0;
}

int OvraDrv::demoPrint(Properties &p)
{
    // Text that does not start with a number counts as purpose 0 and is not refused.
    std::wistringstream in{std::wstring(p[PropertyId::PrintPurpose])};
    int purpose = 0;
    if (!(in >> purpose))
        purpose = 0;
    if (purpose < 0 || purpose > 2)
        raiseError(Result::BadValue, Param::PrintPurpose, L"");
    // The command counts from 1, so purposes 0 to 2 go out as 1 to 3.
    query(bytes({Command::ServicePrint, (unsigned char)(purpose + 1), 0x00, 0x00}));
    waitEOR(-3, 30000, 0x00);
    return 0;
}

int OvraDrv::runCommand(const std::wstring &text, std::wstring &answerText, Properties &p)
{
    enum { ListenMs = 100, SlowCommand = 0xA4, SlowCommandMs = 10000 };
    CmdBuf command;
    // Each character carries one raw byte: only its low eight bits are sent, and a character above
    // 0xFF loses the rest.
    for (wchar_t c : text)
        command.push_back((unsigned char)(c & 0xFF));
    int timeout = p[PropertyId::TimeoutENQ].toInt(0);
    int flags = p[PropertyId::NeedResultFlag].toBool(false) ? ResultExpected : 0;
    // With no bytes to send the call just listens: ListenOnly is set and the caller's timeout
    // gives way to 100 ms.
    if (command.size() == 0) {
        flags |= ListenOnly;
        timeout = ListenMs;
    } else if (command[0] == SlowCommand && timeout < SlowCommandMs) {
        // The caller's timeout is raised to 10 seconds for this command, never lowered.
        timeout = SlowCommandMs;
    }
    CmdBuf answer;
    {
        // The block ends before the answer is turned into text, so the timeouts are back as soon
        // as the exchange is over, also when query throws.
        const TimeoutsRestored restored(protocol_.get());
        protocol_->setTimeout(1, p[PropertyId::TimeoutACK].toInt(0));
        answer = query(command, flags, timeout);
    }
    answerText.clear();
    // Without the flag the text stays empty and the result is 0, even if bytes did arrive.
    if (flags & ResultExpected)
        for (int i = 0; i < answer.size(); ++i)
            answerText.push_back(wchar_t(answer[i]));
    return int(answerText.size());
}

int OvraDrv::eklzStatus(long long &amount, Properties &p)
{
    const CmdBuf answer = query(bytes({Command::EklzStatus}));
    const Answer a(answer);
    // The point position comes from the table, not from this answer, so a status read must have
    // stored it beforehand.
    const int point = p[PropertyId::SummPointPosition].toInt(0);
    amount = double_to_extra_long(money(a.bcd(2, 5), p), point);
    processEcrDateToProps(int(a.bcd(9, 1)), int(a.bcd(8, 1)), int(a.bcd(7, 1)), p);
    processEcrTimeToProps(int(a.bcd(10, 1)), int(a.bcd(11, 1)), 0, p);
    p[PropertyId::EKLZKPKNumber] = a.bcd(13, 4);
    if (!a.has(17, 5))
        raiseError(Result::BadDeviceData, Param::None, L"");
    std::wstring serial;
    bytes_as_hex(serial, answer.const_data() + 17, 5);
    p[PropertyId::SerialNumber] = serial;
    p[PropertyId::EKLZFlags] = a.byte(22);
    p[PropertyId::Session] = a.bcd(23, 2);
    return 0;
}

int OvraDrv::eklzActivate(Properties &)
{
    doEKLZActivate();
    return 0;
}

int OvraDrv::eklzCloseArchive(Properties &)
{
    doEKLZCloseArchive();
    return 0;
}

int OvraDrv::eklzKpk(Properties &p)
{
    CmdBuf start = bytes({Command::EklzKpk, KpkStart});
    appendBcd(start, p[PropertyId::EKLZKPKNumber].toLongLong(0), 4, Param::EKLZKPKNumber);
    query(start);
    // The register ends the search with an answer or an error; a bound keeps a
    // register that does neither from holding the caller for ever.
    for (int read = 0; read < kKpkMaxReads; ++read) {
        // One answer is one step of the search: a short one, or one with another byte 3, leads to
        // the next read, and an error from the register leaves the loop as an exception.
        const CmdBuf answer = query(bytes({Command::EklzKpk, KpkNext}));
        const Answer a(answer);
        if (a.size() >= 4 && a.byte(3) == kKpkFound) {
            p[PropertyId::EKLZKPK] = a.bcd(8, 3);
            query(bytes({Command::EklzKpk, KpkEnd}));
            return 0;
        }
    }
    // Reached after 100 reads without a match, and reported as if the register had not answered.
    raiseError(Result::NoAnswer, Param::None, L"");
    return 0;
}

int OvraDrv::fiscalRange(Properties &p)
{
    const CmdBuf answer = query(bytes({Command::FiscalRange}));
    const Answer a(answer);
    // This range comes day first, unlike the date in eklzStatus: the start is in bytes 2 to 4 and
    // the end in bytes 5 to 7.
    processEcrDateToProps(int(a.bcd(2, 1)), int(a.bcd(3, 1)), int(a.bcd(4, 1)), p);
    p[PropertyId::DateEndDay] = int(a.bcd(5, 1));
    p[PropertyId::DateEndMonth] = int(a.bcd(6, 1));
    p[PropertyId::DateEndYear] = fullYear(int(a.bcd(7, 1)));
    p[PropertyId::Session] = a.bcd(8, 2);
    p[PropertyId::SessionEnd] = a.bcd(10, 2);
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
