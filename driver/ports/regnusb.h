#pragma once

#include "abstractiodevice.h"
#include "settings.h"
#include "usbport.h"

#include <memory>
#include <mutex>

namespace Nox {
namespace Utils {
// The vendor and product id of the device that setting Port names; false only when
// a device named by its bus position could not be looked up. Never raises.
bool getPidAndVid(const Settings &settings, int &vid, int &pid);
}  // namespace Utils

namespace Regn {
namespace Ovra {

// The register's USB port: an FTDI port for vendor 0x0403, else a CDC port, made anew
// by every open.
class OvraUsbPort : public AbstractIODevice
{
public:
    OvraUsbPort();
    ~OvraUsbPort() override;

    int read(void *buffer, int n) override;
    int write(const void *data, int n) override;
    int init(const Settings &settings) override;
    int open() override;
    int close() override;
    bool enabled() const override;
    int clsid() const override { return Usb; }
    int setTimeouts(int total, int wait, int third) override;
    void setErrorHandler(Nox::AbstractErrorHandler *handler) override;
    bool isConnectionLost() override;
    void setReadGiveUp(std::function<bool()> giveUp) override;
    void wakeReads() override;

    // The port open made last (null before the first open).
    Nox::Ports::LibUSBPort *innerPort() const { return inner_.get(); }

    static constexpr int kFtdiVendor = 0x0403;
    // Until the protocol hands timeouts over, a new inner port waits as long as the
    // link protocol waits for a write: a timeout of 0 would let a write block for ever.
    static constexpr int kInitialTimeoutMs = 500;

private:
    std::unique_ptr<Nox::Ports::LibUSBPort> inner_;
    // Guards replacing inner_ against a wake from another thread.
    std::mutex innerMutex_;
    Settings settings_;
    int timeouts_[3] = {kInitialTimeoutMs, 0, 0};
};

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
