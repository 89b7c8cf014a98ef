// Printed reports, shifts, cash moves and the service prints: a report holds its running
// mode byte for a while and leaves the register in the report's mode.
#include "registermodel.h"

namespace regnemu {

namespace {

enum { RunPolls = 2 };
enum : uint8_t { CashIn = 0x49, CashOut = 0x4F, OpenSession = 0x9A };

struct Run {
    uint8_t command;
    int runningByte;  // -1: the print does not show in the mode byte
    int endMode;
};

const Run runs[] = {
    {0x67, 0x22, 2}, {0x65, 0x25, 5}, {0x66, 0x25, 5},
    {0xA6, 0x26, 6}, {0xA7, 0x26, 6}, {0xA8, 0x26, 6}, {0xA9, 0x26, 6}, {0xAA, 0x26, 6},
    {0xAB, 0x26, 6}, {0xAC, 0x26, 6}, {0xAD, 0x26, 6},
    {0x54, 0x23, 3}, {0xB6, 0x23, 3}, {0xB7, 0x23, 3},
    {0x9A, 0x71, 1}, {0x82, -1, 0},
};

Reply report(RegisterModel &m, const Bytes &c)
{
    RegisterModel::State &s = m.state();
    for (const Run &run : runs) {
        if (run.command != c[0])
            continue;
        for (int i = 0; run.runningByte >= 0 && i < RunPolls; ++i)
            s.heldModeBytes.push_back(run.runningByte);
        s.mode = run.endMode;
        s.submode = 0;
    }
    if (c[0] == OpenSession) {
        s.statusFlags |= RegisterModel::State::SessionOpenFlag;
        s.shiftOpenedAt = modelTime(s);
    }
    return Reply::ok();
}

// Cash in and out move the drawer's sum: flags, then the amount (5).
Reply moveCash(RegisterModel &m, const Bytes &c)
{
    if (c.size() != 7)
        return Reply::error(RegisterModel::BadFormat);
    const long long amount = fromBcd(c, 2, 5);
    RegisterModel::State &s = m.state();
    s.cashSumm += c[0] == CashOut ? -amount : amount;
    return Reply::ok();
}

}  // namespace

void addReportCommands(RegisterModel &model)
{
    model.on(CashIn, moveCash);
    model.on(CashOut, moveCash);
    for (const Run &run : runs)
        model.on(run.command, report);
}

}  // namespace regnemu
