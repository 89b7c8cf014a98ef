#pragma once

#include "noxerror.h"

#include <initializer_list>
#include <string>

// One shared library opened at run time through a colon-separated search list.
class lib_import
{
public:
    lib_import() = default;
    ~lib_import();
    lib_import(const lib_import &) = delete;
    lib_import &operator=(const lib_import &) = delete;

    // Entries that are no absolute folders are skipped: a setting must not
    // load code relative to the working folder. An empty entry asks the
    // system's own search. Every failed attempt is logged.
    bool try_load(const std::wstring &searchList, const std::wstring &fileName);
    void close();
    void *handle() const { return m_handle; }
    // The entry the library was opened through (empty for the system search).
    const std::wstring &directory() const { return m_directory; }

private:
    void *m_handle = nullptr;
    std::wstring m_directory;
};

namespace Nox {
namespace Utils {

// Base of the wrappers of optional system libraries.
class DynamicLibrary
{
public:
    DynamicLibrary(int errorCode, const std::wstring &errorText);
    virtual ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    virtual void load(const std::wstring &searchList) = 0;
    virtual void unload() = 0;
    virtual bool isLoaded() const;
    virtual void loadMethods() = 0;
    virtual void unloadMethods() = 0;

protected:
    // The common load: nothing when loaded; else the first file name that
    // opens, raising the wrapper's error when none does; then the entry points.
    void openLibrary(const std::wstring &searchList, std::initializer_list<const wchar_t *> fileNames);
    // The common unload: entry points forgotten, library closed.
    void closeLibrary();

    // Raises the wrapper's error, naming the entry point, when it cannot be resolved.
    template <typename F>
    F loadMethod(const char *name)
    {
        return reinterpret_cast<F>(resolve(name));
    }

    lib_import m_library;
    bool m_loaded = false;
    int m_errorCode;
    std::wstring m_errorText;

private:
    void *resolve(const char *name);
};

// One wrapper object per library for the whole process; creating it loads nothing.
template <typename T>
class Singleton
{
public:
    virtual ~Singleton() = default;
    static T &instance()
    {
        static T object;
        return object;
    }
};

// Hands out the process's one wrapper. The folder list stays with each
// caller: objects on several threads would otherwise write one shared text.
template <typename T>
class DynamicLibraryLoader
{
public:
    virtual ~DynamicLibraryLoader() = default;
    T &getLib()
    {
        static T &lib = Singleton<T>::instance();
        return lib;
    }
};

}  // namespace Utils
}  // namespace Nox
