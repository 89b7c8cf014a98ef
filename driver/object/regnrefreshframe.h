#pragma once
// The frame of the commands that refresh the receipt line widths instead of
// testing the device first (the refresh makes the enabled test), and the
// property readers of the text, picture and service commands.

#include "regnframe.h"

#include <string>
#include <utility>

namespace Nox {
namespace Regn {

// A property read as an integer, 0 when it holds no number.
inline int intProperty(Properties &properties, PropertyId::Id id)
{
    return property(properties, id).toInt(0);
}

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
