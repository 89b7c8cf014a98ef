#pragma once
// The frame of the commands that refresh the receipt line widths instead of
// testing the device first: the refresh makes the enabled test.

#include "regnframe.h"

#include <string>
#include <utility>

namespace Nox {
namespace Regn {

// A text property read without marking it set.
inline const std::wstring &textProperty(Properties &properties, PropertyId::Id id)
{
    return static_cast<const Value &>(property(properties, id));
}

// The frame of a setter without its value: entry line, reset, catch ladder.
template <class Body>
int Regn::refreshedCommand(const char *name, Body &&body)
{
    return setter(name, std::forward<Body>(body));
}

}  // namespace Regn
}  // namespace Nox
