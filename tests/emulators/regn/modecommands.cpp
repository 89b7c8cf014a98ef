// Modes, status and register reads.
#include "registermodel.h"

#include <algorithm>
#include <ctime>

namespace regnemu {

namespace {

// The registers of the cash in the drawer, of the open shift's deadline and
// of the open receipt's sums.
enum { DrawerCash = 10, ShiftDeadline = 18, ReceiptSums = 20 };
// How long a shift may stay open.
constexpr long long kShiftSeconds = 24 * 60 * 60;

// An open shift: a flag, then the date (day, month, year) and time (hour,
// minute, second) by which it must be closed, BCD; zeros with no open shift.
Bytes shiftDeadline(const RegisterModel::State &s)
{
    Bytes d(registerLength(ShiftDeadline));
    if (!(s.statusFlags & RegisterModel::State::SessionOpenFlag))
        return d;
    const std::time_t deadline = std::time_t((s.shiftOpenedAt >= 0 ? s.shiftOpenedAt : modelTime(s)) + kShiftSeconds);
    std::tm t{};
    ::gmtime_r(&deadline, &t);
    d[0] = 1;
    size_t at = 1;
    for (int part : {t.tm_mday, t.tm_mon + 1, t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec})
        d[at++] = toBcd(part, 1).at(0);
    return d;
}

// Status answer: 'D' and the register's state: the clock (BCD) at bytes 3 to
// 8, the status flags at 9, the model at 14, mode and sub-mode at 17, the
// receipt and session numbers (BCD) at 18 and 20 (with a fiscal storage),
// the receipt state (BCD) at 22, the decimal point at 28.
Reply status(RegisterModel &m, const Bytes &)
{
    Bytes d(30);
    d[0] = 'D';
    const RegisterModel::State::Clock clock = clockNow(m.state());
    size_t at = 3;
    for (int part : {clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second})
        d[at++] = toBcd(part, 1).at(0);
    d[9] = uint8_t(m.state().statusFlags);
    d[14] = uint8_t(m.state().model);
    d[17] = uint8_t(m.state().mode | (m.state().submode << 4));
    const RegisterModel::State::FiscalStorage &storage = m.state().storage;
    if (storage.present) {
        const Bytes numbers[] = {toBcd(storage.receipts, 2), toBcd(storage.session, 2)};
        std::copy(numbers[0].begin(), numbers[0].end(), d.begin() + 18);
        std::copy(numbers[1].begin(), numbers[1].end(), d.begin() + 20);
    }
    d[22] = toBcd(m.state().chequeState, 1).at(0);
    d[28] = uint8_t(m.state().pointPosition);
    Reply r;
    r.bytes = d;
    return r;
}

Reply shortStatus(RegisterModel &m, const Bytes &)
{
    Reply r;
    r.bytes = {'U', uint8_t(m.modeByte()), uint8_t(m.state().printerFlags)};
    return r;
}

Reply resetMode(RegisterModel &m, const Bytes &)
{
    m.state().mode = 0;
    return Reply::ok();
}

Reply enterMode(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 6)
        return Reply::error(0x01);
    if (fromBcd(c, 2, 4) != m.state().password)
        return Reply::error(RegisterModel::WrongPassword);
    m.state().mode = c[1];
    return Reply::ok();
}

Reply readRegister(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 4)
        return Reply::error(0x01);
    RegisterModel::State &s = m.state();
    auto fixed = s.registers.find(c[1]);
    if (fixed != s.registers.end())
        return Reply::ok(fixed->second);
    Bytes content;
    if (storageRegister(s, c, &content))
        return Reply::ok(content);
    switch (c[1]) {
    case DrawerCash:
        return Reply::ok(toBcd(s.cashSumm, registerLength(DrawerCash)));
    case ShiftDeadline:
        return Reply::ok(shiftDeadline(s));
    case 19: {
        Bytes d{uint8_t(s.mode | (s.submode << 4))};
        for (const Bytes &part : {toBcd(s.chequeState, 1), toBcd(1, 2), toBcd(1, 4)})
            d.insert(d.end(), part.begin(), part.end());
        return Reply::ok(d);
    }
    case 55:
        return Reply::ok({0x00, uint8_t(s.lastCommand), uint8_t(s.lastAnswerCode), uint8_t(s.lastError), 0, 0, 0, 0});
    case 24: {
        Bytes d;
        for (const Bytes &part : {toBcd(s.receiptChars, 1), toBcd(s.receiptChars * 12, 2), toBcd(s.journalChars, 1),
                                  toBcd(s.journalChars * 12, 2), toBcd(s.slipChars, 1), toBcd(s.slipChars * 12, 2)})
            d.insert(d.end(), part.begin(), part.end());
        return Reply::ok(d);
    }
    case ReceiptSums: {
        // The open receipt's total, what remains to be paid, the change.
        Bytes d = toBcd(s.chequeTotal, 5);
        for (long long part : {std::max(s.chequeTotal - s.paid, 0LL), std::max(s.paid - s.chequeTotal, 0LL)}) {
            const Bytes b = toBcd(part, 5);
            d.insert(d.end(), b.begin(), b.end());
        }
        return Reply::ok(d);
    }
    default:
        return Reply::ok(Bytes(registerLength(c[1])));
    }
}

// The daily report closes the shift.
Reply zReport(RegisterModel &m, const Bytes &)
{
    RegisterModel::State &s = m.state();
    s.chequeState = 0;
    s.statusFlags &= ~RegisterModel::State::SessionOpenFlag;
    s.shiftOpenedAt = -1;
    closeStorageSession(s);
    return Reply::ok();
}

}  // namespace

long long modelTime(const RegisterModel::State &s)
{
    const RegisterModel::State::Clock &c = s.clock;
    if (c.year == 0 && c.month == 0 && c.day == 0)
        return (long long)std::time(nullptr);
    std::tm t{};
    t.tm_year = 100 + c.year;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    return (long long)::timegm(&t);
}

void addModeCommands(RegisterModel &model)
{
    model.on(Cmd::Status, status);
    model.on(Cmd::ShortStatus, shortStatus);
    model.on(Cmd::ResetMode, resetMode);
    model.on(Cmd::EnterMode, enterMode);
    model.on(Cmd::ReadRegister, readRegister);
    model.on(Cmd::ZReport, zReport);
}

}  // namespace regnemu
