// The driver's state, the handles it takes and hands out, and its
// descriptive texts. Several keep only part of the accessor frame: the state
// getters and the handle members have no guarded section, as nothing there
// can fail but the log itself.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "paramnames.h"

namespace Nox {
namespace Regn {

int Regn::get_Version(wchar_t *buffer, int size)
{
    return getTextOf("get_Version", buffer, size, [] { return std::wstring(kVersion); });
}

int Regn::get_DriverName(wchar_t *buffer, int size)
{
    return getTextOf("get_DriverName", buffer, size, [] { return std::wstring(kDriverName); });
}

int Regn::get_DeviceEnabled(int *enabled)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("get_DeviceEnabled");
    logEntry("get_DeviceEnabled");
    if (enabled)
        *enabled = configured_ && isEnable() ? 1 : 0;
    return 0;
}

int Regn::get_ResultCode(int *code)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("get_ResultCode");
    logEntry("get_ResultCode");
    if (code)
        *code = refusedHere() ? Result::PortBusy : driver_ ? error_.code() : Result::InitFailed;
    return 0;
}

int Regn::get_BadParam(int *param)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("get_BadParam");
    logEntry("get_BadParam");
    if (param)
        *param = driver_ && !refusedHere() ? error_.param() : 0;
    return 0;
}

int Regn::get_ApplicationHandle(void **handle)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("get_ApplicationHandle");
    logEntry("get_ApplicationHandle");
    if (handle)
        *handle = applicationHandle_;
    return 0;
}

int Regn::put_ApplicationHandle(void *handle)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_ApplicationHandle");
    logEntry("put_ApplicationHandle", static_cast<const void *>(handle));
    resetResult();
    applicationHandle_ = handle;
    return 0;
}

// The handler is kept only once the register driver took it, and every later
// register driver gets it from the apply step.
int Regn::put_ErrorHandler(AbstractErrorHandler *handler)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_ErrorHandler");
    logEntry("put_ErrorHandler", static_cast<const void *>(handler));
    resetResult();
    return guarded([&] {
        if (driver_)
            driver_->setErrorHandler(handler);
        errorHandler_ = handler;
        return 0;
    });
}

int Regn::put_ScannerEventHandler(AbstractScannerEventHandler *handler)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_ScannerEventHandler");
    logEntry("put_ScannerEventHandler", static_cast<const void *>(handler));
    resetResult();
    return guarded([&] {
        if (driver_)
            driver_->setScannerEventHandler(handler);
        scannerHandler_ = handler;
        return 0;
    });
}

int Regn::getPort(const char *name, void **out, AbstractRegnPort *(AbstractRegnDriver::*port)())
{
    return getter(name, [&] {
        if (out && driver_) {
            void *const address = (driver_.get()->*port)();
            *out = address;
        }
        return 0;
    });
}

int Regn::get_PinPadDevice(void **out)
{
    return getPort("get_PinPadDevice", out, &AbstractRegnDriver::pinPadDevice);
}

int Regn::get_ModemDevice(void **out)
{
    return getPort("get_ModemDevice", out, &AbstractRegnDriver::modemDevice);
}

int Regn::get_WiFiDevice(void **out)
{
    return getPort("get_WiFiDevice", out, &AbstractRegnDriver::wiFiDevice);
}

int Regn::get_CaptionName(wchar_t *buffer, int size)
{
    return getTextOf("get_CaptionName", buffer, size, [&] {
        const wchar_t *name = params_get_name(entry(PropertyId::CaptionPurpose).toInt(0), CaptionNameKind);
        return std::wstring(name ? name : L"");
    });
}

int Regn::get_ValueName(wchar_t *buffer, int size)
{
    return getTextOf("get_ValueName", buffer, size, [&] {
        const wchar_t *name = params_get_name(entry(PropertyId::ValuePurpose).toInt(0), ValueNameKind);
        return std::wstring(name ? name : L"");
    });
}

// Without a register driver this fails rather than answering 0: 0 is neither
// a size nor a failure, and a caller sizing its buffer from it would read a
// text with no end.
int Regn::get_ValueMapping(wchar_t *buffer, int size)
{
    return getTextOf("get_ValueMapping", buffer, size, [&] {
        if (!driver_)
            raiseError(Result::InitFailed, Param::None, L"");
        std::wstring mapping;
        driver_->valueMapping(mapping, entry(PropertyId::ValuePurpose).toInt(0), properties_);
        return mapping;
    });
}

// Printing is never buffered and no document waits to be sent: fixed answers.
int Regn::get_BufferedPrint(int *value)
{
    logEntry("get_BufferedPrint");
    if (value)
        *value = 0;
    return 0;
}

int Regn::put_BufferedPrint(int value)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_BufferedPrint");
    logEntry("put_BufferedPrint", value);
    resetResult();
    return 0;
}

int Regn::get_HasNotSendedDocs(int *value)
{
    logEntry("get_HasNotSendedDocs");
    if (value)
        *value = 0;
    return 0;
}

// The one getter without an entry line; the copy itself cannot fail.
int Regn::get_WiFiAddress(wchar_t *buffer, int size)
{
    const Admission admission(*this);
    if (!admission)
        return refuseText("get_WiFiAddress", buffer, size);
    const Value &address = entry(PropertyId::WiFiAddress);
    return Utils::String::wstringToBuff(address, buffer, size);
}

}  // namespace Regn
}  // namespace Nox
