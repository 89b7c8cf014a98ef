#pragma once
// The frame of the commands that refresh the receipt line widths instead of
// testing the device first: the refresh makes the enabled test.

#include "regnframe.h"

#include <string>

namespace Nox {
namespace Regn {

// A text property read without marking it set.
inline const std::wstring &textProperty(Properties &properties, PropertyId::Id id)
{
    return static_cast<const Value &>(property(properties, id));
}

template <class Body>
int Regn::refreshedCommand(const char *name, Body &&body)
{
    logEntry(name);
    error_.reset();
    return guarded([&] {
        body();
        return 0;
    });
}

}  // namespace Regn
}  // namespace Nox
