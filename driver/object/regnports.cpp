#include "regnports.h"

#include "iregn.h"
#include "regnframe.h"
#include "resultcodes.h"
#include "settings.h"

#include <cstdio>
#include <string>

namespace Nox {
namespace Regn {

namespace {

int resultCode(IRegn &regn)
{
    int code = 0;
    regn.get_ResultCode(&code);
    return code;
}

bool isEnabled(IRegn *regn)
{
    int value = 0;
    if (regn)
        regn->get_DeviceEnabled(&value);
    return value != 0;
}

// Enabled already, or enabled now: 0; else the code of the refusal.
int enable(IRegn &regn)
{
    if (isEnabled(&regn))
        return 0;
    return regn.put_DeviceEnabled(1) == 0 ? 0 : resultCode(regn);
}

// The spaced form of the raw-data command's buffer.
std::wstring spacedHex(const unsigned char *bytes, int size)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(size_t(size) * 3);
    for (int i = 0; i < size; ++i) {
        if (i > 0)
            text += L' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

int DisplayPort::write(const void *data, int size)
{
    // Refused before anything reaches the driver object.
    if (!regn_ || size < 0 || (size > 0 && !data))
        return regn_ ? Result::BadValue : -1;
    regn_->put_SlotNumber(port_);
    regn_->put_CommandBuffer(spacedHex(static_cast<const unsigned char *>(data), size).c_str());
    return regn_->WriteData() == 0 ? size : resultCode(*regn_);
}

int DisplayPort::init(const Settings &settings)
{
    port_ = settings.value(L"RegnPort").toInt(0);
    return 0;
}

int DisplayPort::open()
{
    return regn_ ? enable(*regn_) : -1;
}

int DisplayPort::close()
{
    return regn_ ? regn_->put_DeviceEnabled(0) : 0;
}

bool DisplayPort::enabled() const
{
    return isEnabled(regn_);
}

int InputPort::open()
{
    if (!regn_)
        return -1;
    // A refused mode change does not stop the opening.
    regn_->put_ScannerMode(1);
    return enable(*regn_);
}

int InputPort::close()
{
    return regn_ ? regn_->put_ScannerMode(0) : 0;
}

int InputPort::enabled() const
{
    return isEnabled(regn_) ? 1 : 0;
}

// The driver object hands out its own two ports; their addresses stay the same
// across any number of register drivers.
int Regn::get_ClsPtr(void **out)
{
    logEntry("get_ClsPtr");
    if (out)
        *out = &displayPort_;
    return 0;
}

int Regn::get_ScannerPortHandler(void **out)
{
    logEntry("get_ScannerPortHandler");
    if (out)
        *out = &inputPort_;
    return 0;
}

}  // namespace Regn
}  // namespace Nox
