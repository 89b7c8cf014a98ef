// The integer setters of print layout, barcodes, device channels, receipts and
// reports, made from one table.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "regnsetters_int.h"

namespace Nox {
namespace Regn {

namespace {

// The double-height flag is kept as the receipt font height.
constexpr int kDoubleHeight = 1;
constexpr int kSingleHeight = 2;

}  // namespace

#define REGN_INT_SETTER_Plain(member, id) return setInt("put_" #member, PropertyId::id, value);
#define REGN_INT_SETTER_DoubleHeight(member, id) \
    return setter("put_" #member, value, \
                  [&] { entry(PropertyId::id) = value != 0 ? kDoubleHeight : kSingleHeight; });
// Stored also without a register driver, and before the hand-over: the next
// register driver takes the mode from the table when the settings are applied,
// and a refused hand-over keeps the new value.
#define REGN_INT_SETTER_Forwarded(member, id) \
    return setter("put_" #member, value, [&] { \
        entry(PropertyId::id) = value; \
        if (hasDriver()) \
            driver_->set##member(value); \
    });

#define REGN_DEFINE_INT_SETTER(member, id, form) \
    int Regn::put_##member(int value) { REGN_INT_SETTER_##form(member, id) }
REGN_INT_SETTERS(REGN_DEFINE_INT_SETTER)
#undef REGN_DEFINE_INT_SETTER
#undef REGN_INT_SETTER_Plain
#undef REGN_INT_SETTER_DoubleHeight
#undef REGN_INT_SETTER_Forwarded

}  // namespace Regn
}  // namespace Nox
