/*
 * Opens shared libraries at run time and resolves their functions for the wrapper classes.
 * lib_import owns one dlopen handle and walks the search list. DynamicLibrary adds the order of
 * loading: open a file, resolve the entry points, then mark the wrapper as loaded. Its failures go
 * through raiseError, while try_load only logs and returns false.
 */
#include "libloader.h"

#include "encodings.h"
#include "noxlog.h"
#include "strutils.h"
#include "ulvarbase.h"

#include <dlfcn.h>
#include <link.h>

#include <vector>

using Nox::Utils::Encodings::utf8_to_wstr;
using Nox::Utils::Encodings::wstr_to_utf8;

namespace {

// The file the system's loader actually opened.
std::wstring loadedPath(void *handle, const std::wstring &tried)
{
    // A library found by the system search was tried by bare name; the link map gives its real
    // path.
    link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return utf8_to_wstr(map->l_name);
    return tried;
}

}  // namespace

lib_import::~lib_import()
{
    close();
}

void lib_import::close()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    m_directory.clear();
}

bool lib_import::try_load(const std::wstring &searchList, const std::wstring &fileName)
{
    close();
    std::vector<std::wstring> entries;
    Nox::Utils::String::split(searchList, entries, Nox::Utils::String::SymbolSet<wchar_t>(L":"), true);
    for (const std::wstring &entry : entries) {
        if (!entry.empty() && entry.front() != L'/') {
            log().write_log(2, L"Каталог поиска библиотек \"%ls\" пропущен: путь не абсолютный", entry.c_str());
            continue;
        }
        const std::wstring path = entry.empty() ? fileName : entry + L"/" + fileName;
        m_handle = dlopen(wstr_to_utf8(path).c_str(), RTLD_LAZY);
        if (m_handle) {
            m_directory = entry;
            log().write_log(3, L"Загружена библиотека %ls", loadedPath(m_handle, path).c_str());
            return true;
        }
        // dlerror gives the text of the last failure once, so it is fetched before other calls can
        // replace it.
        const char *message = dlerror();
        log().write_log(0, L"Ошибка загрузки библиотеки %ls: %ls", (entry + L"/" + fileName).c_str(),
                        utf8_to_wstr(message ? message : "").c_str());
    }
    return false;
}

namespace Nox {
namespace Utils {

DynamicLibrary::DynamicLibrary(int errorCode, const std::wstring &errorText)
    : m_errorCode(errorCode), m_errorText(errorText)
{
}

// Derived classes must unload in their own destructors, because their unloadMethods can no longer
// be reached here. The handle itself is closed by m_library.
DynamicLibrary::~DynamicLibrary() = default;

bool DynamicLibrary::isLoaded() const
{
    return m_loaded;
}

void DynamicLibrary::openLibrary(const std::wstring &searchList, std::initializer_list<const wchar_t *> fileNames)
{
    if (m_loaded)
        return;
    bool opened = false;
    for (const wchar_t *fileName : fileNames) {
        if ((opened = m_library.try_load(searchList, fileName)))
            break;
    }
    if (!opened)
        raiseError(m_errorCode, 0, m_errorText);
    // When an entry point is missing this raises with m_loaded still false, so a later load
    // searches again.
    loadMethods();
    m_loaded = true;
}

void DynamicLibrary::closeLibrary()
{
    // Pointers into the library go first, before the code they lead to may be unmapped.
    unloadMethods();
    m_library.close();
    m_loaded = false;
}

void *DynamicLibrary::resolve(const char *name)
{
    if (void *symbol = m_library.handle() ? dlsym(m_library.handle(), name) : nullptr)
        return symbol;
    raiseError(m_errorCode, 0, m_errorText + L" (не найден метод \"" + Encodings::utf8_to_wstr(name) + L"\")");
    // Reached only when the error code is 0, for which raiseError returns.
    return nullptr;
}

}  // namespace Utils
}  // namespace Nox

void ReleaseBaseInterface(Nox::IUlvarBase **object)
{
    log().write_log(3, L">> %ls()", L"ReleaseBaseInterface");
    if (!object)
        return;
    // Clearing the caller's pointer makes a second release through it harmless.
    delete *object;
    *object = nullptr;
}
