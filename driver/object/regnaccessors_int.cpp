// Integer property accessors.
#include "regnframe.h"

#include "abstractregndriver.h"

namespace Nox {
namespace Regn {

// One token supplies the method suffix, the logged name and the PropertyId member, so a row works
// only when the property is spelled exactly like the accessor without its get_ prefix.
#define REGN_DEFINE_INT_GETTER(name) \
    int Regn::get_##name(int *value) { return getInt("get_" #name, PropertyId::name, value); }
REGN_INT_GETTERS(REGN_DEFINE_INT_GETTER)
REGN_RESULT_GETTERS(REGN_DEFINE_INT_GETTER)
#undef REGN_DEFINE_INT_GETTER

int Regn::get_Date(int *day, int *month, int *year)
{
    // The order of the identifiers must match the order of the outputs; swapping two would compile
    // and return day and month exchanged.
    return getInts("get_Date", {PropertyId::DateDay, PropertyId::DateMonth, PropertyId::DateYear}, day, month, year);
}

int Regn::get_Time(int *hour, int *minute, int *second)
{
    return getInts("get_Time", {PropertyId::TimeHour, PropertyId::TimeMinute, PropertyId::TimeSecond}, hour, minute,
                   second);
}

int Regn::get_DateEnd(int *day, int *month, int *year)
{
    return getInts("get_DateEnd", {PropertyId::DateEndDay, PropertyId::DateEndMonth, PropertyId::DateEndYear}, day,
                   month, year);
}

int Regn::get_TimeEnd(int *hour, int *minute, int *second)
{
    return getInts("get_TimeEnd", {PropertyId::TimeEndHour, PropertyId::TimeEndMinute, PropertyId::TimeEndSecond},
                   hour, minute, second);
}

int Regn::get_ValueIsSupported(int *value)
{
    return getter("get_ValueIsSupported", [&] {
        // Unlike the plain getters, a null out is a failed query.
        if (!value)
            return -1;
        // Without a driver the query still succeeds and answers 0; the null test must come first
        // because && then skips the call. The purpose is read from its property, so the caller
        // sets ValuePurpose before asking.
        const bool supported =
            driver_ && driver_->isValueSupported(entry(PropertyId::ValuePurpose).toInt(0), properties_);
        *value = supported ? 1 : 0;
        return 0;
    });
}

int Regn::get_CaptionIsSupported(int *value)
{
    return getter("get_CaptionIsSupported", [&] {
        if (!value)
            return -1;
        // Same rule as for values, but keyed by CaptionPurpose, so the two queries do not share a
        // selector.
        const bool supported =
            driver_ && driver_->isCaptionSupported(entry(PropertyId::CaptionPurpose).toInt(0), properties_);
        *value = supported ? 1 : 0;
        return 0;
    });
}

int Regn::put_PrintCheck(int value)
{
    return setFlag("put_PrintCheck", PropertyId::PrintCheck, value);
}

// Null stores an empty password. Routing this through setText would pass the text to the entry
// line.
int Regn::put_UserPassword(const wchar_t *value)
{
    // The entry line carries the name alone: the password never reaches the log.
    return setter("put_UserPassword", [&] { entry(PropertyId::UserPassword) = value ? value : L""; });
}

}  // namespace Regn
}  // namespace Nox
