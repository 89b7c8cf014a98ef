#pragma once

#include "libloader.h"
#include "unifieddriver.h"

#include <mutex>
#include <string>

namespace Nox {

// The file the settings dialog library is loaded from, in the folders of a
// driver's SearchDir setting.
extern const wchar_t FormdeckLibraryName[];

// The outside settings dialog library, one per process: loaded by the first
// dialog that finds it, kept until the process ends.
class FormdeckLib : public Utils::DynamicLibrary, public Utils::Singleton<FormdeckLib>
{
public:
    using ShowFunction = int (*)(const wchar_t *parentName, UnifiedDriver::AbstractUnifiedDriver *driver);

    FormdeckLib();
    ~FormdeckLib() override;

    // Nothing once loaded; raises -13 when no folder holds the library and
    // -5001 when it lacks its entry point (the next load tries again).
    void load(const std::wstring &searchList) override;
    void unload() override;
    void loadMethods() override;
    void unloadMethods() override;

    // Raises -13 while the entry point is not resolved.
    int showProperties(const wchar_t *parentName, UnifiedDriver::AbstractUnifiedDriver *driver);

private:
    std::mutex mutex_;
    ShowFunction show_ = nullptr;
};

}  // namespace Nox
