#pragma once
// The settings dialog's view of a driver object: the names the dialog library
// addresses, forwarded to the object's own operations.

#include "iregn.h"
#include "unifieddriver.h"

#include <string>

namespace Nox {
namespace Regn {

// Lives only for one dialog; the driver object is not owned.
class UnifiedDriver_Regn : public UnifiedDriver::AbstractUnifiedDriver
{
public:
    explicit UnifiedDriver_Regn(IRegn *regn);

    void *get_BaseDriver() override;
    int get_StatusDescription(wchar_t *buffer, int size) override;
    int get_InfoLine(wchar_t *buffer, int size) override;
    int ExecuteMethod(const wchar_t *name) override;
    int ExecuteGetter(const wchar_t *name, int *value) override;
    int ExecuteGetter(const wchar_t *name, double *value) override;
    int ExecuteGetter(const wchar_t *name, wchar_t *buffer, int size) override;
    int ExecuteSetter(const wchar_t *name, int value) override;
    int ExecuteSetter(const wchar_t *name, double value) override;
    int ExecuteSetter(const wchar_t *name, const wchar_t *value) override;
    int GetFormData(const wchar_t *page, wchar_t *buffer, int size) override;
    int DoTest() override;

    // The settings page without the parameters of other platforms' links.
    static std::string filteredSettingsPage();

private:
    IRegn *regn_;
    std::wstring status_;
    std::string settingsPage_;
};

}  // namespace Regn
}  // namespace Nox
