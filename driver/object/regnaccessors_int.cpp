// Integer property accessors.
#include "regnframe.h"

namespace Nox {
namespace Regn {

int Regn::put_PrintCheck(int value)
{
    return setFlag("put_PrintCheck", PropertyId::PrintCheck, value);
}

int Regn::put_UserPassword(const wchar_t *value)
{
    // The entry line carries the name alone: the password never reaches the log.
    return setter("put_UserPassword", [&] { entry(PropertyId::UserPassword) = value ? value : L""; });
}

int Regn::get_EKLZFlags(int *value)
{
    return getInt("get_EKLZFlags", PropertyId::EKLZFlags, value);
}

}  // namespace Regn
}  // namespace Nox
