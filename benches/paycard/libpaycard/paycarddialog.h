#pragma once

#include "ipaycard.h"
#include "unifieddriver.h"

#include <string>

namespace Nox {
namespace PayCard {

// What the settings dialog library works on: the driver object's single
// settings by name, its status, its settings page and a test of the terminal.
class UnifiedDriver_PayCard : public UnifiedDriver::AbstractUnifiedDriver
{
public:
    explicit UnifiedDriver_PayCard(IPayCard *card);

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

    // The settings page: root ULVAR_GUI, one parameter per setting.
    static const char SettingsPage[];

private:
    IPayCard *card_;
    std::wstring status_;
};

}  // namespace PayCard
}  // namespace Nox
