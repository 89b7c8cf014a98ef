/*
 * Opens an optional library by the first file name that loads, resolves its entry points through
 * the wrapper's loadMethods(), and marks it loaded only when both steps succeed.
 */
#include "optionallib.h"

#include "noxerror.h"

#include <dlfcn.h>

namespace Nox {
namespace Utils {

void OptionalLibrary::unload()
{
    if (m_loaded)
        closeLibrary();
}

void OptionalLibrary::openOrRaise(const std::wstring &searchList, std::initializer_list<const wchar_t *> fileNames)
{
    // Once loaded, later calls ignore their search list.
    if (m_loaded)
        return;
    bool opened = false;
    for (const wchar_t *fileName : fileNames)
        if ((opened = m_library.try_load(searchList, fileName)))
            break;
    if (!opened)
        raiseError(Result::LibraryMissing, 0, m_errorText);
    try {
        loadMethods();
    } catch (...) {
        // A half-resolved library is not kept: the next use tries again.
        unloadMethods();
        m_library.close();
        throw;
    }
    m_loaded = true;
}

void OptionalLibrary::requireLoaded() const
{
    if (!m_loaded)
        raiseError(Result::LibraryMissing, 0, m_errorText);
}

void *OptionalLibrary::symbol(const char *name) const
{
    // Null means either that the library is not open or that it lacks this name.
    return m_library.handle() ? dlsym(m_library.handle(), name) : nullptr;
}

}  // namespace Utils
}  // namespace Nox
