/*
 * Adapts the register driver's three-integer date and time calls to Qt types, through member
 * pointers chosen by the caller. Reads ignore the driver's result, while writes pass it to
 * raiseError, which throws when the driver has recorded an error code.
 */
#include "qnoxregn.h"

namespace {
// First buffer of a text read from a register driver.
const int RegnTextBufferSize = 256;
}

QNoxRegn::QNoxRegn() = default;

QNoxRegn::QNoxRegn(Regn *object)
    : QNoxInterface<Regn>(object)
{
}

int QNoxRegn::defaultBufferSize() const
{
    // getBuff asks for this virtually, so 256 replaces the base's 1024; longer texts are read a
    // second time.
    return RegnTextBufferSize;
}

QDate QNoxRegn::getDate(DateGetter getter) const
{
    int day = 0, month = 0, year = 0;
    (nox()->*getter)(&day, &month, &year);
    return QDate(year, month, day);
}

QTime QNoxRegn::getTime(DateGetter getter) const
{
    int hour = 0, minute = 0, second = 0;
    (nox()->*getter)(&hour, &minute, &second);
    return QTime(hour, minute, second);
}

int QNoxRegn::setDate(DateSetter setter, const QDate &date) const
{
    return raiseError((nox()->*setter)(date.day(), date.month(), date.year()));
}

int QNoxRegn::setTime(DateSetter setter, const QTime &time) const
{
    return raiseError((nox()->*setter)(time.hour(), time.minute(), time.second()));
}
