#pragma once

#include "usbqueued.h"

namespace Nox {
namespace Ports {

// A register behind an FTDI serial converter.
class UsbFtdiPort : public UsbQueuedPort
{
public:
    UsbFtdiPort();
    ~UsbFtdiPort() override;

    int read(void *buffer, int n) override;
    int write(const void *data, int n) override;
    int close() override;

    // The divisor of the baud-rate request for a rate (3 MHz base clock).
    static uint16_t divisor(int baudRate);
    // The chip puts two modem-status bytes ahead of every packet it sends.
    static constexpr int kStatusBytes = 2;

protected:
    void setUp() override;
    void queueTransfer(const unsigned char *bytes, int count) override;
};

}  // namespace Ports
}  // namespace Nox
