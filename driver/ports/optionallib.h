#pragma once

#include "libloader.h"

#include <initializer_list>
#include <string>

namespace Nox {
namespace Utils {

// A wrapper of an optional system library used by a port: a library that does not
// open raises -13 with the wrapper text; a missing entry point the wrapper's own code.
class OptionalLibrary : public DynamicLibrary
{
public:
    using DynamicLibrary::DynamicLibrary;
    void unload() override;

protected:
    void openOrRaise(const std::wstring &searchList, std::initializer_list<const wchar_t *> fileNames);
    // Raises -13 with the wrapper text unless loaded.
    void requireLoaded() const;
    void *symbol(const char *name) const;
};

}  // namespace Utils
}  // namespace Nox
