// The tunnels through the register: the pin pad on its external serial port,
// the GSM modem and the Wi-Fi module. Their data travel in 0xE1 commands; the
// protocol fetches or receives what comes back.
#include "ovradrv.h"

#include "driverclock.h"
#include "encodings.h"
#include "noxerror.h"
#include "ovraprotocol.h"
#include "ovraregnport.h"
#include "propertyid.h"

#include <arpa/inet.h>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

enum Command : unsigned char { Power = 0xE0, Data = 0xE1, Connection = 0xE4, Status = 0xE5 };
enum ConnectionOperation : unsigned char { Connect = 1, Disconnect = 2 };
// Values of the state byte that the Connector polls. States not listed here count as still in
// progress.
enum ConnectionState { DeviceOff = 0, NoConnection = 2, Connected = 4, ModemNoConnection = 7 };
// Flags for sending data without awaiting the answer, used in place of kDefaultFlags.
constexpr int kNoAnswerFlag = OvraDrv::RaiseError;
constexpr int kCp866 = 10;
constexpr int kOpenAttempts = 2;
constexpr int kNoSignal = 0x63;
constexpr int kMaxTcpPort = 65535;

// What tells the modem's connection sequences from the Wi-Fi module's.
struct ConnectionRules {
    // Second byte of the connection command, which selects the module addressed.
    int tunnel;
    int waitMs;          // for the connection once asked for
    bool askAgainOnIdle; // the device went back to no connection: ask again
    // When the wait runs out, close the connection before raising the error, so the module does
    // not go on connecting.
    bool closeOnTimeout;
    // Closing also succeeds on state 7, not only on NoConnection.
    bool alsoClosedState7;
};
// A Connector keeps a reference to one of these, so they have to be objects that last as long as
// the program.
const ConnectionRules kModemRules{OvraProtocol::Modem, OvraDrv::kModemConnectWaitMs, true, true, true};
const ConnectionRules kWiFiRules{OvraProtocol::WiFi, OvraDrv::kWiFiConnectWaitMs, false, false, false};

CmdBuf command(std::initializer_list<unsigned char> bytes)
{
    return CmdBuf(std::vector<unsigned char>(bytes));
}

int le16(const CmdBuf &answer, int at)
{
    // Low byte first: 2C 01 gives 300. The caller must have checked that the byte after `at`
    // exists.
    return answer[at] | (answer[at + 1] << 8);
}

CmdBuf lowBytes(const std::wstring &text)
{
    CmdBuf bytes(int(text.size()));
    // Nothing is encoded: a character stands for one byte of data, and any part above 0xFF is
    // lost. Callers pass binary data as text in this form.
    for (size_t i = 0; i < text.size(); ++i)
        bytes[int(i)] = (unsigned char)(text[i] & 0xFF);
    return bytes;
}

int writeText(AbstractRegnPort *port, const std::wstring &text)
{
    // Empty text ends here with 0 and the port is not called.
    if (text.empty())
        return 0;
    const CmdBuf bytes = lowBytes(text);
    return port->write(bytes.const_data(), bytes.size());
}

std::wstring readText(AbstractRegnPort *port, int size)
{
    if (size < 0)
        raiseError(Result::BadValue, Param::None, L"");
    // The extra element gives read a real buffer even when size is 0; no more than size bytes are
    // asked for.
    std::vector<unsigned char> buffer(size_t(size) + 1);
    const int n = port->read(buffer.data(), size);
    // A negative result of read is taken as nothing read and gives an empty string.
    return std::wstring(buffer.begin(), buffer.begin() + std::max(n, 0));
}

// Four dotted decimal parts only: what inet_addr would also take ("1", "0x7f.1")
// is no address a register connects to.
unsigned parseAddress(const std::wstring &text)
{
    in_addr parsed{};
    // inet_pton returns 1 only for a valid address, so 0 and -1 are both refused.
    if (inet_pton(AF_INET, Utils::Encodings::wstr_to_utf8(text).c_str(), &parsed) != 1)
        raiseError(Result::BadValue, Param::ModemAddress, L"");
    const unsigned char *octet = reinterpret_cast<const unsigned char *>(&parsed.s_addr);
    const unsigned address = unsigned(octet[0]) | unsigned(octet[1]) << 8 | unsigned(octet[2]) << 16 |
                             unsigned(octet[3]) << 24;
    if (address == 0 || address == 0xFFFFFFFFu)
        raiseError(Result::BadValue, Param::ModemAddress, L"");
    return address;
}

void checkPort(int port)
{
    // The port travels in two bytes, so a larger number would be cut to a different port. Zero is
    // let through.
    if (port < 0 || port > kMaxTcpPort)
        raiseError(Result::BadValue, Param::ModemPort, L"");
}

}  // namespace

int OvraDrv::wiFiMode() const
{
    return protocol_->wifiMode();
}

// Commands -------------------------------------------------------------------

void OvraDrv::enablePort(bool on, int tunnel)
{
    query(command({Power, (unsigned char)tunnel, (unsigned char)(on ? 1 : 0)}));
}

int OvraDrv::writeToRegnPort(int tunnel, const unsigned char *data, int count, int blockFlags, bool answerAwaited)
{
    // With nothing to send no command goes out, and the result is 0.
    if (count < 1)
        return 0;
    // The payload follows three bytes: the command code, the tunnel and the block flags.
    CmdBuf bytes = command({Data, (unsigned char)tunnel, (unsigned char)blockFlags});
    bytes.append(data, unsigned(count));
    query(bytes, answerAwaited ? kDefaultFlags : kNoAnswerFlag, kTunnelDataTimeout);
    // The count given is returned whole, there is no partial write. If no answer was awaited, it
    // does not show that the register took the data.
    return count;
}

CmdBuf OvraDrv::portStatus(int tunnel, int item)
{
    // The content of the answer begins at index 2. Its length depends on the item, so each caller
    // checks the size before indexing.
    return query(command({Status, (unsigned char)tunnel, (unsigned char)item}), kDefaultFlags, kTunnelCommandTimeout);
}

int OvraDrv::getModemState()
{
    const CmdBuf answer = portStatus(OvraProtocol::Modem, ConnectionItem);
    // Index 2 is read below, so three bytes are the least that will do. A short answer is raised
    // as an error here, while modemStatus just leaves its default.
    if (answer.size() < 3)
        raiseError(Result::BadDeviceData, Param::None, L"");
    return answer[2];
}

int OvraDrv::getWiFiState()
{
    const CmdBuf answer = portStatus(OvraProtocol::WiFi, ConnectionItem);
    if (answer.size() < 3)
        raiseError(Result::BadDeviceData, Param::None, L"");
    return answer[2];
}

void OvraDrv::doModemConnect(unsigned address, int port, int type)
{
    const int mode = modemMode();
    // Mode 0 is refused before anything is sent. Of the others, mode 2 sends 1 in the fourth byte
    // and the rest send 0.
    if (mode == 0)
        raiseError(Result::BadValue, Param::ModemMode, L"");
    // Address and port both go low byte first: port 443, which is 0x01BB, is sent as BB 01. The
    // command only asks for the connection; the Connector then polls for the result.
    query(command({Connection, OvraProtocol::Modem, Connect, (unsigned char)(mode == 2 ? 1 : 0), (unsigned char)type,
                   (unsigned char)address, (unsigned char)(address >> 8), (unsigned char)(address >> 16),
                   (unsigned char)(address >> 24), (unsigned char)port, (unsigned char)(port >> 8)}),
          kDefaultFlags, kTunnelCommandTimeout);
}

void OvraDrv::doWiFiConnect(unsigned address, int port, int type)
{
    const int mode = wiFiMode();
    if (mode == 0)
        raiseError(Result::BadValue, Param::ModemMode, L"");
    // The same layout as for the modem, only the tunnel byte differs; a change to one command
    // normally belongs in both.
    query(command({Connection, OvraProtocol::WiFi, Connect, (unsigned char)(mode == 2 ? 1 : 0), (unsigned char)type,
                   (unsigned char)address, (unsigned char)(address >> 8), (unsigned char)(address >> 16),
                   (unsigned char)(address >> 24), (unsigned char)port, (unsigned char)(port >> 8)}),
          kDefaultFlags, kTunnelCommandTimeout);
}

// Connection sequences -------------------------------------------------------

int OvraDrv::openExternalSerialPort()
{
    int lastCode = Result::Unknown;
    // The mode is read anew for each attempt. Its check stands outside the try block, so mode 0
    // ends the call at once and is not retried.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const int mode = pinPadMode();
        if (mode == 0)
            raiseError(Result::BadValue, Param::PinPadMode, L"");
        try {
            query(command({Connection, OvraProtocol::PinPad, Connect, (unsigned char)(mode == 2 ? 1 : 0)}),
                  kDefaultFlags, kTunnelCommandTimeout);
            // Reached only when the connect command did not raise. The port is marked open before
            // the wait for incoming data starts.
            pinPad_->setState(OvraRegnPort::Open);
            protocol_->startWaitAsync();
            return 0;
        } catch (const Nox::Exception &e) {
            lastCode = e.code();
        }
    }
    // Only the code of the last failed attempt is passed on.
    raiseError(lastCode, Param::None, L"");
    return lastCode;
}

void OvraDrv::closeExternalSerialPort()
{
    // The port is closed on this side first, so it stays closed even if the disconnect command
    // below raises.
    pinPad_->setState(OvraRegnPort::Closed);
    protocol_->stopWaitAsyncIfInactive();
    query(command({Connection, OvraProtocol::PinPad, Disconnect}), kDefaultFlags, kTunnelCommandTimeout);
}

namespace {

// Both connection sequences over the driver's own operations.
class Connector
{
public:
    // The driver, rules and port are held by reference and must outlive this object. The three
    // callbacks lead back into the driver's own methods, which keeps the sequence the same for
    // both modules.
    Connector(OvraDrv &drv, const ConnectionRules &rules, OvraRegnPort &port, std::function<int()> state,
              std::function<void(unsigned, int, int)> connect, std::function<int()> close)
        : drv_(drv), rules_(rules), port_(port), state_(state), connect_(connect), close_(close)
    {
    }

    int open(int mode, unsigned address, int tcpPort, int type)
    {
        DriverClock *clock = drv_.clock();
        if (mode == 0)
            raiseError(Result::BadValue, Param::ModemMode, L"");
        // An existing connection may lead to another address, so it is closed first. That call
        // returns only after the module reports the closed state and raises if it does not.
        if (state_() == Connected)
            close_();
        const long long askedAt = clock->now();
        // Repeats the request until it is accepted or the retry time is over. Errors are not
        // raised from here, and only PreviousNotFinished causes a pause before the next try;
        // success or failure is decided by the state polled below.
        while (clock->now() - askedAt < OvraDrv::kConnectRetryMs) {
            try {
                connect_(address, tcpPort, type);
                break;
            } catch (const Nox::Exception &e) {
                if (e.code() == Result::PreviousNotFinished)
                    clock->sleep(OvraTunnelPort::kBusyResendPauseMs);
            }
        }
        // The wait has its own start time, so time spent on repeated requests does not shorten it.
        const long long waitFrom = clock->now();
        for (;;) {
            if (clock->now() - waitFrom >= rules_.waitMs) {
                // If closing raises an error itself, the caller sees that one instead of
                // RemoteConnectFailed.
                if (rules_.closeOnTimeout)
                    close_();
                raiseError(Result::RemoteConnectFailed, Param::None, L"");
            }
            const int state = state_();
            if (state == Connected)
                break;
            // A module that is off cannot connect, so the remaining wait is not used up.
            if (state == DeviceOff)
                raiseError(Result::ModemOff, Param::None, L"");
            // This request is outside any try block: unlike in the loop above, an error here ends
            // the whole opening.
            if (state == NoConnection && rules_.askAgainOnIdle)
                connect_(address, tcpPort, type);
            clock->sleep(OvraDrv::kTunnelStatePollMs);
        }
        // Only now, with the state confirmed, does the port count as open and the wait for
        // incoming data start. Every failure above leaves without reaching this.
        port_.setState(OvraRegnPort::Open);
        drv_.protocol()->startWaitAsync();
        return 0;
    }

    int close()
    {
        DriverClock *clock = drv_.clock();
        // Marked closed before the command and the polling, so an error in either does not leave
        // the port open on this side.
        port_.setState(OvraRegnPort::Closed);
        drv_.protocol()->stopWaitAsyncIfInactive();
        drv_.query(command({Connection, (unsigned char)rules_.tunnel, Disconnect}), OvraDrv::kDefaultFlags,
                   OvraDrv::kTunnelCommandTimeout);
        const long long from = clock->now();
        // The answer to the disconnect command does not prove that the connection is down, so the
        // state is polled until it says so or the time is over.
        while (clock->now() - from < OvraDrv::kDisconnectWaitMs) {
            const int state = state_();
            if (state == DeviceOff)
                raiseError(Result::ModemOff, Param::None, L"");
            // State 7 ends the wait for the modem only; for Wi-Fi the polling goes on.
            if (state == NoConnection || (rules_.alsoClosedState7 && state == ModemNoConnection))
                return 0;
            clock->sleep(OvraDrv::kTunnelStatePollMs);
        }
        raiseError(Result::GsmModuleFailure, Param::None, L"");
        return Result::GsmModuleFailure;
    }

private:
    OvraDrv &drv_;
    const ConnectionRules &rules_;
    OvraRegnPort &port_;
    std::function<int()> state_;
    std::function<void(unsigned, int, int)> connect_;
    // Used by open only, to drop an old connection or give up a new one. close does the work
    // itself, so the two do not call each other in a circle.
    std::function<int()> close_;
};

Connector modemConnector(OvraDrv &drv, OvraRegnPort &port)
{
    // The callbacks hold the driver by reference. That is fine for an object used within one call,
    // as below, but it must not be stored beyond the driver's life.
    return Connector(
        drv, kModemRules, port, [&drv] { return drv.getModemState(); },
        [&drv](unsigned a, int p, int t) { drv.doModemConnect(a, p, t); }, [&drv] { return drv.closeModemConnection(); });
}

Connector wiFiConnector(OvraDrv &drv, OvraRegnPort &port)
{
    return Connector(
        drv, kWiFiRules, port, [&drv] { return drv.getWiFiState(); },
        [&drv](unsigned a, int p, int t) { drv.doWiFiConnect(a, p, t); }, [&drv] { return drv.closeWiFiConnection(); });
}

}  // namespace

int OvraDrv::openModemConnection(unsigned address, int port, int type)
{
    // The mode is read once here for the check in open; doModemConnect reads it again each time it
    // builds a request.
    return modemConnector(*this, *modem_).open(modemMode(), address, port, type);
}

int OvraDrv::closeModemConnection()
{
    return modemConnector(*this, *modem_).close();
}

int OvraDrv::openWiFiConnection(unsigned address, int port, int type)
{
    return wiFiConnector(*this, *wifi_).open(wiFiMode(), address, port, type);
}

int OvraDrv::closeWiFiConnection()
{
    return wiFiConnector(*this, *wifi_).close();
}

// Operations of the driver interface ------------------------------------------

int OvraDrv::powerPinPad(bool on, Properties &)
{
    enablePort(on, OvraProtocol::PinPad);
    return 0;
}

int OvraDrv::powerModem(bool on, Properties &)
{
    enablePort(on, OvraProtocol::Modem);
    return 0;
}

int OvraDrv::powerWiFi(bool on, Properties &)
{
    enablePort(on, OvraProtocol::WiFi);
    return 0;
}

int OvraDrv::writeToPinPad(const std::wstring &text, Properties &)
{
    // Goes through the port object and not straight to the register, so the result is whatever the
    // port's write reports.
    return writeText(pinPad_.get(), text);
}

int OvraDrv::writeToModem(const std::wstring &text, Properties &)
{
    return writeText(modem_.get(), text);
}

int OvraDrv::writeToWiFi(const std::wstring &text, Properties &)
{
    return writeText(wifi_.get(), text);
}

std::wstring OvraDrv::readFromPinPad(int size, Properties &)
{
    // Takes what the port has to give, up to size bytes; the text may be shorter than asked for.
    return readText(pinPad_.get(), size);
}

std::wstring OvraDrv::readFromModem(int size, Properties &)
{
    return readText(modem_.get(), size);
}

std::wstring OvraDrv::readFromWiFi(int size, Properties &)
{
    return readText(wifi_.get(), size);
}

int OvraDrv::openPinPad(Properties &)
{
    // Purged before connecting, so that data left from an earlier session are not taken for
    // answers in the new one.
    pinPad_->purge();
    return openExternalSerialPort();
}

int OvraDrv::closePinPad(Properties &)
{
    pinPad_->purge();
    closeExternalSerialPort();
    return 0;
}

int OvraDrv::openModem(const std::wstring &address, int port, Properties &properties)
{
    // The purge comes before the checks, so a call refused for a bad address or port has still
    // purged the port.
    modem_->purge();
    const unsigned ip = parseAddress(address);
    checkPort(port);
    return openModemConnection(ip, port, properties[PropertyId::ModemConnectionType].toInt());
}

int OvraDrv::openWiFi(const std::wstring &address, int port, Properties &properties)
{
    wifi_->purge();
    const unsigned ip = parseAddress(address);
    checkPort(port);
    return openWiFiConnection(ip, port, properties[PropertyId::WiFiConnectionType].toInt());
}

int OvraDrv::closeModem(Properties &)
{
    modem_->purge();
    return closeModemConnection();
}

int OvraDrv::closeWiFi(Properties &)
{
    wifi_->purge();
    return closeWiFiConnection();
}

int OvraDrv::modemStatus(Properties &properties)
{
    // All results are reset before the first query. An answer of unexpected length, or an error
    // halfway, then leaves empty values rather than those of an earlier call.
    properties[PropertyId::ModemError] = std::wstring();
    properties[PropertyId::ModemOperator] = std::wstring();
    for (int id : {PropertyId::ModemSignal, PropertyId::ModemStatus, PropertyId::WriteSize, PropertyId::ReadSize})
        properties[id] = 0;
    const int modem = OvraProtocol::Modem;
    CmdBuf answer = portStatus(modem, ConnectionItem);
    if (answer.size() == 3)
        properties[PropertyId::ModemStatus] = int(answer[2]);
    answer = portStatus(modem, SignalItem);
    // The value for no signal is reported as 0; others are converted by the formula, so 20 gives 2
    // * 20 - 113 = -73. A real reading is thus negative up to 56.
    if (answer.size() == 3)
        properties[PropertyId::ModemSignal] = answer[2] == kNoSignal ? 0 : 2 * int(answer[2]) - 113;
    answer = portStatus(modem, OperatorItem);
    if (answer.size() > 2) {
        std::wstring name;
        // The name starts after the two header bytes and uses the register's own character table
        // for the current language, while the error text below is decoded by code page.
        ovraToWide(answer.const_data() + 2, answer.size() - 2, name, language());
        properties[PropertyId::ModemOperator] = name;
    }
    answer = portStatus(modem, LastErrorItem);
    if (answer.size() > 2)
        properties[PropertyId::ModemError] = Utils::Encodings::to_wchar(
            std::string(reinterpret_cast<const char *>(answer.const_data()) + 2, size_t(answer.size() - 2)), kCp866);
    answer = portStatus(modem, BuffersItem);
    // Two 16-bit sizes follow the header, in bytes 2 to 5, so at least six bytes are needed.
    if (answer.size() > 5) {
        properties[PropertyId::WriteSize] = le16(answer, 2);
        properties[PropertyId::ReadSize] = le16(answer, 4);
    }
    return 0;
}

int OvraDrv::wiFiStatus(Properties &properties)
{
    // Reset first for the same reason as in modemStatus: a short answer leaves zeros.
    for (int id : {PropertyId::WiFiStatus, PropertyId::WriteSize, PropertyId::ReadSize})
        properties[id] = 0;
    CmdBuf answer = portStatus(OvraProtocol::WiFi, ConnectionItem);
    if (answer.size() == 3)
        properties[PropertyId::WiFiStatus] = int(answer[2]);
    answer = portStatus(OvraProtocol::WiFi, BuffersItem);
    if (answer.size() > 5) {
        properties[PropertyId::WriteSize] = le16(answer, 2);
        properties[PropertyId::ReadSize] = le16(answer, 4);
    }
    return 0;
}

// Decoded like the other tunnels: the register reports the pin pad's buffers too.
int OvraDrv::pinPadStatus(Properties &properties)
{
    // Here the query comes before the reset, so if it raises, the properties keep their former
    // values.
    const CmdBuf answer = portStatus(OvraProtocol::PinPad, BuffersItem);
    properties[PropertyId::WriteSize] = 0;
    properties[PropertyId::ReadSize] = 0;
    if (answer.size() > 5) {
        properties[PropertyId::WriteSize] = le16(answer, 2);
        properties[PropertyId::ReadSize] = le16(answer, 4);
    }
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
