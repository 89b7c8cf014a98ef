#pragma once

#include "callbacks.h"
#include "cmdbuf.h"
#include "noxthread.h"
#include "settings.h"

#include <atomic>
#include <memory>

namespace Nox {
namespace Regn {
namespace Ovra {

class OvraDrv;

// A tunnelled port over the register driver. The protocol's poll thread adds
// received bytes while the caller's thread reads or purges them: the receive
// buffer is guarded by the port's own lock.
class OvraTunnelPort : public OvraRegnPort
{
public:
    explicit OvraTunnelPort(OvraDrv *driver);
    ~OvraTunnelPort() override;

    int setSettings(const wchar_t *text) override;
    int open() override;
    int close() override;
    int write(const unsigned char *bytes, int count) override;
    int read(unsigned char *buffer, int capacity) override;
    void purge() override;
    int waitForWrited() override;
    bool isConnectionLost() override;
    void setState(State state) override { state_ = state; }
    State state() const override { return state_; }
    void addData(const unsigned char *data, int count) override;

    // Whether the next block sent is the first since the port was made or purged.
    bool firstBlock() const { return firstBlock_; }
    const Settings &settings() const { return settings_; }

protected:
    OvraDrv *driver_;

private:
    CmdBuf received_;
    std::unique_ptr<AbstractCriticalSection> lock_;
    bool firstBlock_ = true;
    Settings settings_;
    std::atomic<State> state_{Closed};
};

class OvraRegnPinPadPort : public OvraTunnelPort
{
public:
    using OvraTunnelPort::OvraTunnelPort;
    int maxBlockSize() const override { return 1024; }
    int port() override { return 0; }
};

class OvraRegnModemPort : public OvraTunnelPort
{
public:
    using OvraTunnelPort::OvraTunnelPort;
    int maxBlockSize() const override { return 250; }
    int port() override { return 1; }
};

class OvraRegnWiFiPort : public OvraTunnelPort
{
public:
    using OvraTunnelPort::OvraTunnelPort;
    int maxBlockSize() const override { return 250; }
    int port() override { return 2; }
};

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
