/*
 * Converts doubles to whole counts of smallest units and back. Both conversions to units scale by
 * a power of ten, round to a whole number and pass one range check, which raises BadValue with the
 * caller's parameter.
 */
#include "regnamounts.h"

#include "noxerror.h"
#include "number.h"
#include "strutils.h"
#include "sysutils.h"

namespace Nox {
namespace Regn {
namespace Amounts {

namespace {

// The decimal type rounds halves away from zero.
Number scaledAndRounded(double value, int places)
{
    // Scaling is done in the decimal type: 1.005 at two places becomes exactly 100.5 and rounds to
    // 101, while double arithmetic would fall just below the half.
    Number scaled = Number::fromDouble(value) * Number::pow(Number(10), places);
    return scaled.round(0);
}

long long checked(const Number &whole, bool allowNegative, int badParam)
{
    const Number largest(kLargestUnits);
    const bool fits = whole.isInteger() && whole.abs() <= largest && (allowNegative || !(whole < Number(0)));
    if (!fits)
        raiseError(Result::BadValue, badParam, L"");
    return whole.toInt64();
}

}  // namespace

long long units(double value, int places, int badParam)
{
    return checked(scaledAndRounded(value, places), false, badParam);
}

long long signedUnits(double value, int places, int badParam)
{
    return checked(scaledAndRounded(value, places), true, badParam);
}

double money(long long units, int places)
{
    return extra_long_to_double(units, places);
}

bool inPaymentRange(double value, int places)
{
    return is_double_in_range(value, 0.0, money(kLargestUnits, places));
}

}  // namespace Amounts
}  // namespace Regn
}  // namespace Nox
