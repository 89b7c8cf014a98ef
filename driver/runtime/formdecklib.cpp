/*
 * Loads the settings dialog library on demand and forwards calls to its one entry point, with one
 * mutex over the loaded state and the resolved pointer.
 */
#include "formdecklib.h"

#include "noxerror.h"

namespace Nox {

const wchar_t FormdeckLibraryName[] = L"libformdeck.so";

namespace {
const int MissingEntryPoint = -5001;
const wchar_t LoadErrorText[] = L"Не удалось загрузить библиотеку libformdeck.so";
}  // namespace

FormdeckLib::FormdeckLib() : DynamicLibrary(MissingEntryPoint, LoadErrorText) {}

FormdeckLib::~FormdeckLib()
{
    unload();
}

void FormdeckLib::load(const std::wstring &searchList)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (m_loaded)
        return;
    if (!m_library.try_load(searchList, FormdeckLibraryName))
        raiseError(Result::LibraryMissing, Param::None, m_errorText);
    loadMethods();
    // Set last: when loadMethods raises, the flag stays false and a later call starts over.
    m_loaded = true;
}

void FormdeckLib::unload()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (m_loaded)
        closeLibrary();
}

void FormdeckLib::loadMethods()
{
    show_ = loadMethod<ShowFunction>("ShowUDrvProperties");
}

// Runs inside closeLibrary while unload holds mutex_, so it must not lock again.
void FormdeckLib::unloadMethods()
{
    show_ = nullptr;
}

int FormdeckLib::showProperties(const wchar_t *parentName, UnifiedDriver::AbstractUnifiedDriver *driver)
{
    // Copied under the lock but called outside it, so an open dialog does not block the other
    // methods.
    ShowFunction show;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        show = show_;
    }
    if (!show)
        raiseError(Result::LibraryMissing, Param::None, m_errorText);
    return show(parentName, driver);
}

}  // namespace Nox
