#pragma once

#include "usbqueued.h"

namespace Nox {
namespace Ports {

// A register that is a USB communication-class device: 115200 8N1 on its data interface.
class UsbCdcPort : public UsbQueuedPort
{
public:
    UsbCdcPort();
    ~UsbCdcPort() override;

    int read(void *buffer, int n) override;
    int write(const void *data, int n) override;
    int close() override;
    bool checkInterface(const libusb_interface &iface) override;
    int resetDevice() override;

    static constexpr uint8_t kDataClass = 0x0A;
    static constexpr int kCloseGraceMs = 200;

protected:
    void setUp() override;
};

}  // namespace Ports
}  // namespace Nox
