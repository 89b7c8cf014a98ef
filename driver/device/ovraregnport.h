#pragma once

#include "callbacks.h"
#include "cmdbuf.h"
#include "noxthread.h"
#include "settings.h"

#include <atomic>
#include <memory>
#include <vector>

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
    // Between blocks the modem and Wi-Fi wait this long for the device to send on.
    static constexpr int kOutputWaitMs = 30000;
    static constexpr int kOutputWaitErrors = 4;
    // A register still busy with the previous block: the pause before the block
    // goes again, and how long it keeps being sent.
    static constexpr int kBusyResendPauseMs = 500;
    static constexpr int kBusyResendLimitMs = 60000;

    explicit OvraTunnelPort(OvraDrv *driver);
    ~OvraTunnelPort() override;

    int setSettings(const wchar_t *text) override;
    int write(const unsigned char *bytes, int count) override;
    int read(unsigned char *buffer, int capacity) override;
    void purge() override;
    bool isConnectionLost() override;
    void setState(State state) override { state_ = state; }
    State state() const override { return state_; }
    void addData(const unsigned char *data, int count) override;

    // Whether the next block sent is the first since the port was made, purged
    // or a write failed.
    bool firstBlock() const { return firstBlock_; }
    const Settings &settings() const { return settings_; }
    OvraDrv *driver() const { return driver_; }
    // Sends one block, piece by piece; the result of the last piece.
    int writeBlock(const std::vector<CmdBuf> &pieces);

protected:
    // 1 once the register reports the tunnel's output buffer empty, 0 when it
    // stays full for the whole wait.
    int waitForEmptyOutput(const wchar_t *logLine);

    OvraDrv *driver_;

private:
    CmdBuf received_;
    std::unique_ptr<AbstractCriticalSection> lock_;
    std::atomic<bool> firstBlock_{true};
    Settings settings_;
    std::atomic<State> state_{Closed};
};

class OvraRegnPinPadPort : public OvraTunnelPort
{
public:
    using OvraTunnelPort::OvraTunnelPort;
    int open() override;
    int close() override;
    int waitForWrited() override;
    int maxBlockSize() const override { return 1024; }
    int port() override { return 0; }
};

class OvraRegnModemPort : public OvraTunnelPort
{
public:
    using OvraTunnelPort::OvraTunnelPort;
    int open() override;
    int close() override;
    int waitForWrited() override;
    int maxBlockSize() const override { return 250; }
    int port() override { return 1; }
};

class OvraRegnWiFiPort : public OvraTunnelPort
{
public:
    using OvraTunnelPort::OvraTunnelPort;
    int open() override;
    int close() override;
    int waitForWrited() override;
    int maxBlockSize() const override { return 250; }
    int port() override { return 2; }
};

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
