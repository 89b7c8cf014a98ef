#pragma once

#include "ulvarbase.h"

// A driver object that does nothing: every base operation returns 0. Tests
// derive from it where only the object's life matters; an interface built on
// the base one (a payment-card object, say) gets the same idle base operations.
template <class Interface>
class IdleBaseOperations : public Interface
{
public:
    int put_AndroidContext(void *) override { return 0; }
    int get_Version(wchar_t *, int) override { return 0; }
    int get_DriverName(wchar_t *, int) override { return 0; }
    int get_DeviceEnabled(int *) override { return 0; }
    int put_DeviceEnabled(int) override { return 0; }
    int get_ResultCode(int *) override { return 0; }
    int get_ResultDescription(wchar_t *, int) override { return 0; }
    int get_BadParam(int *) override { return 0; }
    int get_BadParamDescription(wchar_t *, int) override { return 0; }
    int get_ApplicationHandle(void **) override { return 0; }
    int put_ApplicationHandle(void *) override { return 0; }
    int ShowProperties() override { return 0; }
    int get_DeviceSettings(wchar_t *, int) override { return 0; }
    int put_DeviceSettings(const wchar_t *) override { return 0; }
    int get_DeviceSingleSetting(const wchar_t *, wchar_t *, int) override { return 0; }
    int put_DeviceSingleSetting(const wchar_t *, const wchar_t *) override { return 0; }
    int get_DeviceSingleSetting(const wchar_t *, int *) override { return 0; }
    int put_DeviceSingleSetting(const wchar_t *, int) override { return 0; }
    int get_DeviceSingleSetting(const wchar_t *, double *) override { return 0; }
    int put_DeviceSingleSetting(const wchar_t *, double) override { return 0; }
    int get_DeviceSingleSettingMapping(const wchar_t *, wchar_t *, int) override { return 0; }
    int ApplySingleSettings() override { return 0; }
    int ResetSingleSettings() override { return 0; }
    int put_ErrorHandler(Nox::AbstractErrorHandler *) override { return 0; }
};

using IdleUlvarBase = IdleBaseOperations<Nox::IUlvarBase>;
