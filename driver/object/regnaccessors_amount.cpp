// Amount and quantity accessors.
#include "regnframe.h"

#include <cmath>

namespace Nox {
namespace Regn {

namespace {
// Ten digits of the last decimal place: the most an amount or quantity holds.
constexpr double kDigitLimit = 9999999999.0;
constexpr double kScaleStep = 0.1;
}  // namespace

int Regn::setFiniteAmount(const char *name, PropertyId::Id id, double value, int badParam)
{
    return setter(name, value, [&] {
        // A stored "nan" or "inf" would reach picture sizes and money conversions later.
        if (!std::isfinite(value))
            raiseError(Result::BadValue, badParam, L"");
        entry(id) = value;
    });
}

int Regn::setBoundedAmount(const char *name, PropertyId::Id id, double value, DecimalPlaces places, int code)
{
    return setter(name, value, [&] {
        double upper = kDigitLimit * kScaleStep * kScaleStep;
        double lower = -upper;
        if (places != DecimalPlaces::Two) {
            const PropertyId::Id scale =
                places == DecimalPlaces::OfAmounts ? PropertyId::SummPointPosition : PropertyId::QuantityPointPosition;
            upper = std::pow(kScaleStep, entry(scale).toDouble(0)) * kDigitLimit;
            lower = 0;
        }
        // The finite test holds also where odd decimal places make the bound infinite.
        if (!std::isfinite(value) || !is_double_in_range(value, lower, upper))
            raiseError(code, Param::None, L"");
        entry(id) = value;
    });
}

#define REGN_DEFINE_AMOUNT_GETTER(name, id) \
    int Regn::name(double *value) { return getDouble(#name, PropertyId::id, value); }
REGN_AMOUNT_GETTERS(REGN_DEFINE_AMOUNT_GETTER)
#undef REGN_DEFINE_AMOUNT_GETTER

#define REGN_DEFINE_FINITE_SETTER(name, id, badParam) \
    int Regn::name(double value) { return setFiniteAmount(#name, PropertyId::id, value, Param::badParam); }
REGN_FINITE_AMOUNT_SETTERS(REGN_DEFINE_FINITE_SETTER)
#undef REGN_DEFINE_FINITE_SETTER

#define REGN_DEFINE_BOUNDED_SETTER(name, id, places, code) \
    int Regn::name(double value) \
    { \
        return setBoundedAmount(#name, PropertyId::id, value, DecimalPlaces::places, Result::code); \
    }
REGN_BOUNDED_AMOUNT_SETTERS(REGN_DEFINE_BOUNDED_SETTER)
#undef REGN_DEFINE_BOUNDED_SETTER

}  // namespace Regn
}  // namespace Nox
