#pragma once

#include "abstractiodevice.h"
#include "callbacks.h"
#include "cmdbuf.h"
#include "noxthread.h"

#include <atomic>
#include <memory>

namespace Nox {
namespace Regn {
namespace Ovra {

class OvraProtocol;

// The relay's transport inside the register protocol: bytes for the register
// go as command 0xDA, the register's 0xDA messages fill the receive buffer.
class OvraOfdSoftPort : public IOvraOfdProxy, public AbstractIODevice
{
public:
    static constexpr unsigned char kOfdCommand = 0xDA;

    // The protocol is not owned.
    explicit OvraOfdSoftPort(OvraProtocol *protocol);
    ~OvraOfdSoftPort() override;

    int onDataFromOfdReceived(const CmdBuf &data) override;
    int sendDataToOfd(const CmdBuf &data) override;
    AbstractIODevice *proxyDevice() override { return this; }

    // All of n bytes or nothing.
    int read(void *buffer, int n) override;
    int write(const void *data, int n) override;
    int init(const Settings &) override { return 0; }
    int open() override;
    int close() override;
    bool enabled() const override { return enabled_; }
    int clsid() const override { return 0; }

private:
    OvraProtocol *protocol_;
    std::atomic<bool> enabled_{false};
    std::unique_ptr<AbstractCriticalSection> lock_;
    CmdBuf received_;
};

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
