#pragma once
// Money and quantities between the caller's doubles and the register's whole
// smallest units.

namespace Nox {
namespace Regn {
namespace Amounts {

// Decimal places of a quantity and of a discount percentage on the register.
constexpr int kQuantityPlaces = 3;
constexpr int kPercentPlaces = 2;
// The register takes at most ten digits of any amount.
constexpr long long kLargestUnits = 9999999999LL;

// The value written with six decimals, read as an exact decimal, scaled by the
// places and rounded half away from zero. A result that is negative or longer
// than ten digits (or no number at all) is refused with -6 and the bad
// parameter given, never sent as 0.
long long units(double value, int places, int badParam);
// The same for amounts that carry their sign: only the length is refused.
long long signedUnits(double value, int places, int badParam);

// The register's whole units as money.
double money(long long units, int places);

// Whether a payment or cash amount lies between 0 and the largest amount the
// register takes at these places, within the usual tolerance of doubles.
bool inPaymentRange(double value, int places);

}  // namespace Amounts
}  // namespace Regn
}  // namespace Nox
