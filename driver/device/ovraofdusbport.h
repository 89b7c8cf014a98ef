#pragma once

#include "callbacks.h"
#include "regnusb.h"
#include "settings.h"

namespace Nox {
namespace Regn {
namespace Ovra {

// The relay's transport over the register's own USB device: its interface 3
// is a plain byte pipe, so nothing passes through the register protocol.
class OvraOfdUsbPort : public IOvraOfdProxy, public OvraUsbPort
{
public:
    static constexpr int kRelayInterface = 3;

    explicit OvraOfdUsbPort(const Settings &deviceSettings);

    int onDataFromOfdReceived(const CmdBuf &) override { return 0; }
    int sendDataToOfd(const CmdBuf &) override { return 0; }
    AbstractIODevice *proxyDevice() override { return this; }

private:
    Settings settings_;
};

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
