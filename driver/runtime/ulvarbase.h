#pragma once

#include <wchar.h>

namespace Nox {

class AbstractErrorHandler;

// Root interface of every driver object the library's factories hand out; a
// payment-card library's interface derives from it too, so nothing here is
// particular to fiscal registers. Outside binaries call these operations by
// their slot: never reorder them, never insert one.
//
// Results: 0 or -1; text getters return the size the whole text needs,
// terminator included, and cut the copy to the caller's buffer.
class IUlvarBase
{
public:
    virtual ~IUlvarBase() = default;

    virtual int put_AndroidContext(void *context) = 0;
    virtual int get_Version(wchar_t *buffer, int size) = 0;
    virtual int get_DriverName(wchar_t *buffer, int size) = 0;
    virtual int get_DeviceEnabled(int *enabled) = 0;
    virtual int put_DeviceEnabled(int enabled) = 0;
    virtual int get_ResultCode(int *code) = 0;
    virtual int get_ResultDescription(wchar_t *buffer, int size) = 0;
    virtual int get_BadParam(int *param) = 0;
    virtual int get_BadParamDescription(wchar_t *buffer, int size) = 0;
    virtual int get_ApplicationHandle(void **handle) = 0;
    virtual int put_ApplicationHandle(void *handle) = 0;
    virtual int ShowProperties() = 0;
    virtual int get_DeviceSettings(wchar_t *buffer, int size) = 0;
    virtual int put_DeviceSettings(const wchar_t *settings) = 0;
    virtual int get_DeviceSingleSetting(const wchar_t *name, wchar_t *buffer, int size) = 0;
    virtual int put_DeviceSingleSetting(const wchar_t *name, const wchar_t *value) = 0;
    virtual int get_DeviceSingleSetting(const wchar_t *name, int *value) = 0;
    virtual int put_DeviceSingleSetting(const wchar_t *name, int value) = 0;
    virtual int get_DeviceSingleSetting(const wchar_t *name, double *value) = 0;
    virtual int put_DeviceSingleSetting(const wchar_t *name, double value) = 0;
    virtual int get_DeviceSingleSettingMapping(const wchar_t *name, wchar_t *buffer, int size) = 0;
    virtual int ApplySingleSettings() = 0;
    virtual int ResetSingleSettings() = 0;
    virtual int put_ErrorHandler(Nox::AbstractErrorHandler *handler) = 0;
};

}  // namespace Nox

// Destroys a driver object obtained from the library and clears the caller's pointer.
extern "C" __attribute__((visibility("default"))) void ReleaseBaseInterface(Nox::IUlvarBase **object);
