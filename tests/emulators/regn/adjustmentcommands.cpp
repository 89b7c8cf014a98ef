// What changes the open receipt's total besides its positions: storno and
// annulment, discounts and surcharges, taxes; and the decimal places of money.
#include "registermodel.h"

namespace regnemu {

namespace {

enum { PercentScale = 10000, BadData = 0x01 };
enum DiscountKind { Percent = 0, Amount = 1 };

// 0x4E and 0x41: flags, price (5), quantity (5); a check (flags bit 0) books nothing.
Reply takeBack(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 12)
        return Reply::error(BadData);
    if (!(c[1] & 1))
        m.state().chequeTotal -= positionSum(fromBcd(c, 2, 5), fromBcd(c, 7, 5));
    return Reply::ok();
}

// 0x43: flags, destination, kind, sign (1 a surcharge), amount (5) or percentage (3).
Reply discount(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 5)
        return Reply::error(BadData);
    RegisterModel::State &s = m.state();
    const bool amount = c[3] == Amount;
    const size_t digits = amount ? 5 : 3;
    if (c.size() != 5 + digits)
        return Reply::error(BadData);
    const long long value = fromBcd(c, 5, digits);
    const long long change = amount ? value : s.chequeTotal * value / PercentScale;
    s.chequeTotal += c[4] ? change : -change;
    return Reply::ok();
}

// 0xB8: flags, destination, tax number, sum (5, or 7 on the fiscal-storage models).
Reply summTax(RegisterModel &m, const Bytes &c)
{
    if (c.size() != 9 && c.size() != 11)
        return Reply::error(BadData);
    m.state().taxTotal += fromBcd(c, 4, c.size() - 4);
    return Reply::ok();
}

// 0xB9: flags, tax number, sum (5).
Reply stornoTax(RegisterModel &m, const Bytes &c)
{
    if (c.size() != 8)
        return Reply::error(BadData);
    m.state().taxTotal -= fromBcd(c, 3, 5);
    return Reply::ok();
}

// 0x69: the decimal places the status reports from now on.
Reply setPointPosition(RegisterModel &m, const Bytes &c)
{
    if (c.size() != 2)
        return Reply::error(BadData);
    m.state().pointPosition = c[1];
    return Reply::ok();
}

}  // namespace

void addAdjustmentCommands(RegisterModel &model)
{
    model.on(Cmd::Storno, takeBack);
    model.on(Cmd::Annulate, takeBack);
    model.on(Cmd::Discount, discount);
    model.on(Cmd::SummTax, summTax);
    model.on(Cmd::StornoTax, stornoTax);
    model.on(Cmd::SetPointPosition, setPointPosition);
}

}  // namespace regnemu
