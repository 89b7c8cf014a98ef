#pragma once

#include "callbacks.h"
#include "portdump.h"
#include "protocolbase.h"
#include "settings.h"

#include <atomic>
#include <string>
#include <vector>

namespace Nox {

class AbstractErrorHandler;

namespace Regn {
namespace Ovra {

// The link protocol interface the register driver uses: port creation from the
// settings, the access password, the error-handler plumbing that defers link-loss
// reports to the end of an exchange, the device error table, the tunnelled ports,
// the scanner and the fiscal-data channel with the background poll that serves them.
class OvraProtocol : public ProtocolBase, public AbstractRoutine
{
public:
    enum DriverType { Classic = 0, FiscalStorage = 1 };
    enum QueryFlag { RaiseDeviceError = 1, ListenOnly = 2 };
    enum Tunnel { PinPad = 0, Modem = 1, WiFi = 2 };

    OvraProtocol();
    ~OvraProtocol() override;

    int open() override;
    int close() override;
    bool isEnabled() override { return enabled_; }
    void init(const Settings &settings) override;

    virtual int protocol() const = 0;
    virtual void setScannerMode(int mode);
    virtual void setPinPadMode(int mode) { tunnelMode_[PinPad] = mode; }
    virtual void setModemMode(int mode) { tunnelMode_[Modem] = mode; }
    virtual void setWiFiMode(int mode) { tunnelMode_[WiFi] = mode; }
    virtual int modemMode() const { return tunnelMode_[Modem]; }
    virtual int pinPadMode() const { return tunnelMode_[PinPad]; }
    virtual int wifiMode() const { return tunnelMode_[WiFi]; }
    virtual void startWaitAsync() = 0;
    virtual void stopWaitAsync() = 0;
    virtual void stopWaitAsyncIfInactive();
    virtual void startWaitAsyncIfNeeded();
    virtual void setPinPadDevice(OvraRegnPort *port) { tunnelPort_[PinPad] = port; }
    virtual void setModemDevice(OvraRegnPort *port) { tunnelPort_[Modem] = port; }
    virtual void setWiFiDevice(OvraRegnPort *port) { tunnelPort_[WiFi] = port; }
    virtual void setOfdProxy(IOvraOfdProxy *proxy);
    virtual void setScannerEventHandler(AbstractScannerEventHandler *handler) { scanner_ = handler; }
    virtual int lastError();
    virtual int lastDeviceError() const { return lastDeviceError_; }
    virtual void splitData(const CmdBuf &data, std::vector<CmdBuf> &pieces) = 0;
    virtual void setErrorHandler(AbstractErrorHandler *handler);
    virtual void unsetErrorHandler();
    virtual void restoreErrorHandler();
    virtual bool isConnectionLost();
    virtual void raiseConnectionLostIfNeeded();
    virtual int portType();
    virtual int errorOvraToRegn(int code);
    virtual void reconnectToDevice();

    void setDriverType(DriverType type) { driverType_ = type; }
    DriverType driverType() const { return driverType_; }
    // Low 16 bits go on the wire, high byte first; negative: no password bytes.
    int accessPassword() const { return accessPassword_; }
    const Settings &settings() const { return settings_; }
    bool isUseOfd() const;
    bool isPollRunning() const;

    // Factory default of AccessPassword when the settings hold none.
    static constexpr int kDefaultAccessPassword = 0;

protected:
    // Tunnel answers from the register: 0xE3, tunnel, more-data flag, bytes.
    static constexpr unsigned char kScannerData = 0xFE, kTunnelData = 0xE3, kOfdData = 0xDA;
    // The poll pass: how long a listen waits for pushed data, how long a tunnel
    // request may take, and the pauses after a tunnel's data, after the pin pad
    // had none and after a tunnel's failure.
    static constexpr int kListenMs = 5, kTunnelRequestMs = 1000;
    static constexpr int kTunnelDataPauseMs = 50, kPinPadIdlePauseMs = 500, kTunnelErrorPauseMs = 300;

    // Stops the poll thread; derived destructors call it before their parts go.
    void stopPollThread();
    void startPollThread();
    bool scannerNeedsData() const;
    // The scanner in mode 1 or a pushing tunnel with an open port (or, when asked,
    // the fiscal-data channel) needs the register's pushed data.
    bool listenNeeded(bool withOfd) const;
    OvraRegnPort *openTunnel(int tunnel) const;
    void deliverScanner(const unsigned char *data, int n);
    void deliverTunnel(int tunnel, const unsigned char *data, int n);
    void deliverOfd(const CmdBuf &data);
    // Maps the answer's error byte(s) to a result code (stored as the last device error).
    int processAnswerError(unsigned char command, const CmdBuf &answer);
    // One pass over the tunnels in request mode; false when the pass must end at once.
    bool pollTunnels(int flags, bool stopOnLostLink, int &pause);
    // Cuts data so that each piece fits one frame after escaping.
    static void splitFrames(const CmdBuf &data, std::vector<CmdBuf> &pieces, unsigned char special1,
                            unsigned char special2, int doubleLimit, int singleLimit);

    // The query frame shared by both protocols: lock, detached handler, one resend
    // after a reconnect only while the register never took the command.
    CmdBuf runQuery(const CmdBuf &command, int timeout, int flags, int unsentBit, int retryLogLevel);
    virtual CmdBuf exchange(const CmdBuf &command, int &status, int timeout, int flags) = 0;
    // A debug dump of a command with the caller's password bytes masked.
    void dumpCommand(const wchar_t *title, const CmdBuf &command) const;
    virtual void afterExchange(int status) { (void)status; }
    virtual void beforeResend() {}

    int reconnectPauseMs_ = 5000;
    std::atomic<bool> enabled_{false};
    std::atomic<int> scannerMode_{0};
    std::atomic<int> tunnelMode_[3] = {{0}, {0}, {0}};
    std::atomic<OvraRegnPort *> tunnelPort_[3] = {{nullptr}, {nullptr}, {nullptr}};
    std::atomic<AbstractScannerEventHandler *> scanner_{nullptr};
    std::atomic<IOvraOfdProxy *> ofdProxy_{nullptr};
    std::unique_ptr<AbstractThread> pollThread_;
    // Password positions the caller marked in the command of the running exchange.
    Nox::Ports::ByteRanges commandMask_;
    // Exchanges waiting for the line: the poll thread leaves its listening to
    // them, as their exchanges take the pushed data as well.
    bool lineWanted() const { return waitingForLine_ > 0; }
    std::atomic<int> waitingForLine_{0};

private:
    int accessPassword_ = kDefaultAccessPassword;
    Settings settings_;
    std::atomic<int> lastDeviceError_{0};
    // Read by the poll thread, so kept apart from the settings that init replaces.
    std::atomic<bool> useOfd_{true};
    DriverType driverType_ = Classic;
    std::atomic<AbstractErrorHandler *> errorHandler_{nullptr};
};

// Detaches the error handler for one exchange and reports a lost link at its end,
// on the exchange's own thread.
class ScoppedErrorHandlerHelper
{
public:
    explicit ScoppedErrorHandlerHelper(OvraProtocol *protocol);
    virtual ~ScoppedErrorHandlerHelper();

private:
    OvraProtocol *protocol_;
};

}
}
}
