#pragma once

#include "abstractiodevice.h"
#include "cmdbuf.h"
#include "driverclock.h"
#include "handlers.h"
#include "noxthread.h"
#include "porttcpip.h"
#include "settings.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Nox {
namespace Regn {

// The host side of the register's relay to the fiscal data operator: the
// register asks, in tag-length-value units over its transport, for up to two
// TCP connections and for bytes to be carried on them.
class Ofd : public AbstractRoutine
{
public:
    struct TlvField {
        unsigned char tag = 0;
        CmdBuf value;
    };
    enum Tag : unsigned char {
        RxRequestVersion = 0x01,
        RxResponseVersion = 0x02,
        RxConnectState0 = 0x10,
        RxConnectState1 = 0x11,
        RxData0 = 0x20,
        RxData1 = 0x21,
        TxResponseVersion = 0x40,
        TxDns = 0x41,
        TxRequestVersion = 0x42,
        TxPacketSize0 = 0x50,
        TxPacketSize1 = 0x51,
        TxPort0 = 0x60,
        TxPort1 = 0x61,
        TxConnect0 = 0x70,
        TxConnect1 = 0x71,
        TxClose0 = 0x80,
        TxClose1 = 0x81,
        TxData0 = 0x90,
        TxData1 = 0x91,
    };
    static constexpr int kHostVersion = 2;
    static constexpr int kRoundIntervalMs = 50;
    static constexpr int kWaitStepMs = 50;
    static constexpr int kPendingDelayMs = 1000;
    static constexpr int kAgreedDelayMs = 100;
    static constexpr int kOpenFailedDelayMs = 2000;
    static constexpr int kAfterOpenMs = 2000;
    static constexpr int kKeepAliveMs = 60000;
    static constexpr int kTransportReadMs = 100;
    static constexpr int kChannelReadMs = 10;
    // A unit not complete within this is dropped.
    static constexpr int kPartialUnitMs = 2000;
    // Failed writes of one unit in a row before the transport counts as lost.
    static constexpr int kSendFailureLimit = 10;

    // The clock is not owned.
    explicit Ofd(DriverClock *clock = DriverClock::system());
    ~Ofd();
    Ofd(const Ofd &) = delete;
    Ofd &operator=(const Ofd &) = delete;

    void setTransport(AbstractIODevice *transport) { transport_ = transport; }
    AbstractIODevice *port() const { return transport_; }
    // Peers the register may connect to: "host" or "host:port" entries
    // separated by ";". Empty: any public address.
    void setAllowedHosts(const std::wstring &hosts);
    // The device setting that holds them.
    static constexpr const wchar_t *kAllowedHostsSetting = L"OfdAllowedHosts";
    void configure(const Settings &deviceSettings);
    void start();
    void stop();
    bool isRunning();
    void setNeedSendDisconnect(int channel, bool flag);

    void send(const TlvField &unit);
    bool recv(TlvField &unit);
    void process(const TlvField &unit);
    void thread_routine() override;

    static std::wstring cmdToStr(int tag);
    static CmdBuf tlvEncode(const TlvField &unit);

private:
    class TcpErrorHandler;

    bool wait(int ms);
    void round();
    bool flush();
    bool readInto(int count);
    bool partialExpired();
    void connectChannel(int channel, const CmdBuf &host);
    // The address to connect to, empty when the peer is not allowed.
    std::wstring allowedAddress(const std::wstring &host, int port) const;

    DriverClock *clock_;
    AbstractIODevice *transport_ = nullptr;
    std::unique_ptr<AbstractThread> thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> needVersion_{true};
    std::atomic<int> packetSize_[2] = {{0}, {0}};
    std::atomic<bool> needDisconnect_[2] = {{false}, {false}};
    int delay_ = kPendingDelayMs;
    int keepAlive_ = 0;
    Settings channelSettings_[2];
    PortTcpIp channel_[2];
    std::unique_ptr<TcpErrorHandler> errorHandler_[2];
    std::vector<std::wstring> allowedHosts_;
    // Encoded units the transport did not take yet, oldest first.
    std::deque<CmdBuf> unsent_;
    int sendFailures_ = 0;
    bool transportLost_ = false;
    // A unit read in part, kept until it is complete.
    CmdBuf incoming_;
    long long incomingSince_ = 0;
};

}  // namespace Regn
}  // namespace Nox
