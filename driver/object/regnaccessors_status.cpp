// Status and mode flag accessors.
#include "regnframe.h"

#include "abstractregndriver.h"

namespace Nox {
namespace Regn {

namespace {
// The model flag of registers whose status reports the paper sensors.
constexpr int kPaperSensorsFlag = 0x08;
// The receipt font height that double height stores.
constexpr int kDoubleHeight = 1;
}  // namespace

// The getters generated below share this body. With whenClear the answer is inverted, so a word of
// 0x05 and a bit of 0x04 give 1 normally and 0 with whenClear. It runs through getValue, which
// does not reset the stored result, so reading a flag keeps the last command's outcome readable.
int Regn::getBit(const char *name, PropertyId::Id id, int bit, bool whenClear, int *out)
{
    return getValue(name, out, [&] {
        const bool set = (entry(id).toInt(0) & bit) != 0;
        // Comparing two bools with != acts as an exclusive or, and the conditional turns the
        // answer into a plain 1 or 0.
        return set != whenClear ? 1 : 0;
    });
}

int Regn::getPaperSensor(const char *name, int bit, int *out)
{
    // Without the sensors (or a register driver to ask) the paper counts as present.
    return getValue(name, out, [&] {
        if (!driver_ || !driver_->isFlag(kPaperSensorsFlag))
            return 1;
        return (entry(PropertyId::StatusFlags).toInt(0) & bit) != 0 ? 1 : 0;
    });
}

// Changes one bit of the stored mode word and keeps the others; no driver call is made here. With
// setWhenZero a value of 0 sets the bit and any other value clears it, otherwise the roles are
// swapped.
int Regn::setModeBit(const char *name, int bit, bool setWhenZero, int value)
{
    return setter(name, value, [&] {
        Value &flags = entry(PropertyId::ModeFlags);
        const int word = flags.toInt(0);
        // With word 0x05, bit 0x04 and setWhenZero true, a value of 1 stores 0x01 and a value of 0
        // stores 0x05.
        flags = (value == 0) == setWhenZero ? word | bit : word & ~bit;
    });
}

// The row's name serves both as the method name and, through #name, as the text of its log entry.
#define REGN_DEFINE_BIT_GETTER(name, id, bit, whenClear) \
    int Regn::name(int *value) { return getBit(#name, PropertyId::id, bit, whenClear, value); }
REGN_BIT_GETTERS(REGN_DEFINE_BIT_GETTER)
#undef REGN_DEFINE_BIT_GETTER

#define REGN_DEFINE_PAPER_GETTER(name, bit) \
    int Regn::name(int *value) { return getPaperSensor(#name, bit, value); }
REGN_PAPER_GETTERS(REGN_DEFINE_PAPER_GETTER)
#undef REGN_DEFINE_PAPER_GETTER

#define REGN_DEFINE_MODE_BIT_SETTER(name, bit, setWhenZero) \
    int Regn::name(int value) { return setModeBit(#name, bit, setWhenZero, value); }
REGN_MODE_BIT_SETTERS(REGN_DEFINE_MODE_BIT_SETTER)
#undef REGN_DEFINE_MODE_BIT_SETTER

#define REGN_DEFINE_FLAG_GETTER(name, id) \
    int Regn::name(int *value) { return getFlag(#name, PropertyId::id, value); }
REGN_STATUS_FLAG_GETTERS(REGN_DEFINE_FLAG_GETTER)
#undef REGN_DEFINE_FLAG_GETTER

#define REGN_DEFINE_INT_GETTER(name, id) \
    int Regn::name(int *value) { return getInt(#name, PropertyId::id, value); }
REGN_WIFI_GETTERS(REGN_DEFINE_INT_GETTER)
#undef REGN_DEFINE_INT_GETTER

int Regn::get_FontDblHeight(int *value)
{
    return getValue("get_FontDblHeight", value,
                    [&] { return entry(PropertyId::ReceiptFontHeight).toInt(0) == kDoubleHeight ? 1 : 0; });
}

int Regn::put_FiscalPropertyPrint(int value)
{
    return setFlag("put_FiscalPropertyPrint", PropertyId::FiscalPropertyPrint, value);
}

}  // namespace Regn
}  // namespace Nox
