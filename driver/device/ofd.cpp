/*
 * Relays bytes between the register's transport and up to two TCP connections that the register
 * asks for. A worker thread runs thread_routine(), and each round() reopens or resets the
 * transport when needed, writes queued units, asks for the protocol version, passes on channel
 * data and closures, then reads at most one unit and hands it to process(). Outgoing units go
 * through send(), which queues them for flush(), so order holds even when a write fails. A
 * transport must be set before start(), which otherwise does nothing, and stop() halts the worker
 * before it clears the state the rounds use.
 */
#include "ofd.h"

#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cwctype>

namespace Nox {
namespace Regn {

namespace {

struct TagName {
    int tag;
    const wchar_t *name;
};
const TagName kTagNames[] = {
    {Ofd::RxRequestVersion, L"U2E_TLV_RX_REQUEST_VERSION"},
    {Ofd::RxResponseVersion, L"U2E_TLV_RX_RESPONSE_VERSION"},
    {Ofd::RxConnectState0, L"U2E_TLV_RX_CONNECT_STATE0"},
    {Ofd::RxConnectState1, L"U2E_TLV_RX_CONNECT_STATE1"},
    {Ofd::RxData0, L"U2E_TLV_RX_DATA0"},
    {Ofd::RxData1, L"U2E_TLV_RX_DATA1"},
    {Ofd::TxResponseVersion, L"U2E_TLV_TX_RESPONSE_VERSION"},
    {Ofd::TxDns, L"U2E_TLV_TX_DNS"},
    {Ofd::TxRequestVersion, L"U2E_TLV_TX_REQUEST_VERSION"},
    {Ofd::TxPacketSize0, L"U2E_TLV_TX_PACKET_SIZE0"},
    {Ofd::TxPacketSize1, L"U2E_TLV_TX_PACKET_SIZE1"},
    {Ofd::TxPort0, L"U2E_TLV_TX_PORT0"},
    {Ofd::TxPort1, L"U2E_TLV_TX_PORT1"},
    {Ofd::TxConnect0, L"U2E_TLV_TX_CONNECT0"},
    {Ofd::TxConnect1, L"U2E_TLV_TX_CONNECT1"},
    {Ofd::TxClose0, L"U2E_TLV_TX_CONNECT0_CLOSE"},
    {Ofd::TxClose1, L"U2E_TLV_TX_CONNECT1_CLOSE"},
    {Ofd::TxData0, L"U2E_TLV_TX_DATA0"},
    {Ofd::TxData1, L"U2E_TLV_TX_DATA1"},
};

// The value bytes each unit from the register needs at least.
int neededLength(int tag)
{
    // process() indexes these value bytes directly, so a tag whose handling starts to read fixed
    // bytes needs its minimum here. Other tags get 0, which lets an empty value through.
    switch (tag) {
    case Ofd::TxResponseVersion:
    case Ofd::TxPacketSize0:
    case Ofd::TxPacketSize1:
        return 1;
    case Ofd::TxPort0:
    case Ofd::TxPort1:
        return 2;
    default:
        return 0;
    }
}

Ofd::TlvField unit(unsigned char tag, std::initializer_list<unsigned char> value = {})
{
    Ofd::TlvField u;
    u.tag = tag;
    u.value = CmdBuf(std::vector<unsigned char>(value));
    return u;
}

// List entries and requested hosts both pass through here, which makes their comparison
// independent of case.
std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

// Loopback, link-local, multicast, unspecified, broadcast or one of this machine's.
bool isPrivateToHost(in_addr address)
{
    const uint32_t a = ntohl(address.s_addr);
    if ((a >> 24) == 127 || (a >> 16) == 0xA9FE || (a >> 28) == 0xE || a == 0 || a == 0xFFFFFFFFu || (a >> 24) == 0)
        return true;
    ifaddrs *list = nullptr;
    // Without the interface list the address can't be told from one of the machine's own, so it
    // counts as private.
    if (getifaddrs(&list) != 0)
        return true;
    bool own = false;
    // An interface may have no address, hence the null test before the family is read. Both sides
    // of the comparison are in network byte order.
    for (ifaddrs *i = list; i && !own; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
            own = reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr == address.s_addr;
    freeifaddrs(list);
    return own;
}

// Every IPv4 address the name stands for (a dotted address stands for itself).
std::vector<in_addr> resolve(const std::string &host)
{
    std::vector<in_addr> found;
    in_addr direct{};
    // A dotted address needs no lookup and is returned as the single result.
    if (inet_pton(AF_INET, host.c_str(), &direct) == 1)
        return {direct};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Fixing the socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    // A failed lookup gives an empty list, which allowedAddress() turns into a refusal.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0)
        return found;
    for (addrinfo *i = list; i; i = i->ai_next)
        found.push_back(reinterpret_cast<sockaddr_in *>(i->ai_addr)->sin_addr);
    freeaddrinfo(list);
    return found;
}

}  // namespace

// A broken channel connection is told to the register once its bytes are passed on.
class Ofd::TcpErrorHandler : public AbstractErrorHandler
{
public:
    TcpErrorHandler(Ofd &ofd, int channel) : ofd_(ofd), channel_(channel) {}
    int showWarning(const wchar_t *, const wchar_t *) override { return 0; }
    int onErrorOccurred(int code) override
    {
        // Only the flag is set here. round() sends the state unit with value 0 after hasData() has
        // turned false, so bytes already received still reach the register first.
        if (code == Result::LinkLost)
            ofd_.setNeedSendDisconnect(channel_, true);
        return 0;
    }

private:
    Ofd &ofd_;
    int channel_;
};

Ofd::Ofd(DriverClock *clock) : clock_(clock), thread_(AbstractThread::create(this, false))
{
    // Each handler holds a reference to this object and its own channel index, so the object must
    // stay in place while the handlers are in use.
    for (int c = 0; c < 2; ++c)
        errorHandler_[c].reset(new TcpErrorHandler(*this, c));
}

Ofd::~Ofd()
{
    // Raised before the thread is stopped so that a wait() in progress gives up at its next step
    // instead of sleeping out a delay of up to 2000 ms.
    stopping_ = true;
    thread_->stop_thread();
}

void Ofd::setAllowedHosts(const std::wstring &hosts)
{
    allowedHosts_.clear();
    size_t start = 0;
    // The last entry has no separator, so its end is clamped to the size, and start then passes
    // the size and ends the loop. For "a; B:80" the entries are "a" and, after trimming and
    // lowering, "b:80". Blank entries are skipped, so a string of only spaces and separators
    // counts as no list.
    while (start <= hosts.size()) {
        const size_t end = std::min(hosts.find(L';', start), hosts.size());
        std::wstring entry = hosts.substr(start, end - start);
        entry.erase(0, entry.find_first_not_of(L' '));
        entry.erase(entry.find_last_not_of(L' ') + 1);
        if (!entry.empty())
            allowedHosts_.push_back(lower(entry));
        start = end + 1;
    }
}

void Ofd::configure(const Settings &deviceSettings)
{
    setAllowedHosts(deviceSettings.value(kAllowedHostsSetting).toWString());
}

void Ofd::start()
{
    if (!transport_)
        return;
    // The first round must agree on the version again, whatever an earlier run had reached.
    needVersion_ = true;
    stopping_ = false;
    delay_ = kPendingDelayMs;
    keepAlive_ = kKeepAliveMs;
    thread_->start_thread(kRoundIntervalMs, -1);
}

void Ofd::stop()
{
    if (!transport_)
        return;
    stopping_ = true;
    thread_->stop_thread();
    // Channels, queue, partial unit and failure count are what the rounds work on, so they are
    // reset only after the thread has been told to stop.
    for (int c = 0; c < 2; ++c) {
        channel_[c].close();
        packetSize_[c] = 0;
        needDisconnect_[c] = false;
    }
    needVersion_ = true;
    unsent_.clear();
    sendFailures_ = 0;
    transportLost_ = false;
    incoming_.clear();
    transport_->close();
}

bool Ofd::isRunning()
{
    return !(thread_->flags() & AbstractThread::Stopped);
}

void Ofd::setNeedSendDisconnect(int channel, bool flag)
{
    // An index other than 0 or 1 is ignored, as the array has just two elements.
    if (channel == 0 || channel == 1)
        needDisconnect_[channel] = flag;
}

std::wstring Ofd::cmdToStr(int tag)
{
    for (const TagName &t : kTagNames)
        if (t.tag == tag)
            return t.name;
    return L"UNKNOWN";
}

CmdBuf Ofd::tlvEncode(const TlvField &unit)
{
    CmdBuf bytes;
    bytes.push_back(unit.tag);
    // The length takes one byte, so a value may hold at most 255 bytes. Data units ask getData()
    // for no more than that because packetSize_ comes from a single byte. Tag 0x10 with the value
    // 1 encodes as 10 01 01.
    bytes.push_back((unsigned char)(unit.value.size() & 0xFF));
    bytes.append(unit.value);
    return bytes;
}

void Ofd::send(const TlvField &unit)
{
    if (!transport_)
        return;
    const std::wstring name = cmdToStr(unit.tag);
    if (unit.tag == RxConnectState0 || unit.tag == RxConnectState1 || unit.tag == RxData0 || unit.tag == RxData1)
        log().write_dmp(2, (L"Ofd | Command --> " + name + L" |").c_str(), unit.value.const_data(),
                        unit.value.size(), -1);
    else
        log().write_log(2, L"Ofd | Command --> %ls", name.c_str());
    // The unit joins the end of the queue even when older ones are waiting. What this flush()
    // can't deliver is tried again in later rounds.
    unsent_.push_back(tlvEncode(unit));
    flush();
}

// Units go out in order; one the transport refused stays first for the next round.
bool Ofd::flush()
{
    while (!unsent_.empty() && !transportLost_) {
        const CmdBuf &bytes = unsent_.front();
        if (transport_->write(bytes.const_data(), bytes.size()) < 0) {
            // Failures add up across calls and a successful write resets them. At the tenth in a
            // row transportLost_ is set, and the next round() then drops the queue and closes the
            // transport.
            if (++sendFailures_ >= kSendFailureLimit) {
                log().write_log(2, L"Ofd | Передача не удалась %d раз подряд", sendFailures_);
                transportLost_ = true;
            }
            return false;
        }
        sendFailures_ = 0;
        unsent_.pop_front();
    }
    // False also when transportLost_ ended the loop with units still queued.
    return unsent_.empty();
}

bool Ofd::readInto(int count)
{
    CmdBuf part(count);
    const int n = transport_->read(part.data(), count);
    if (n <= 0)
        return false;
    // The age of a unit counts from its first byte, so the time must be taken before the append
    // makes the buffer non-empty.
    if (incoming_.is_empty())
        incomingSince_ = clock_->now();
    incoming_.append(part.const_data(), unsigned(std::min(n, count)));
    // A short read keeps its bytes in incoming_ but reports false, and the next recv() asks only
    // for the rest.
    return n >= count;
}

bool Ofd::partialExpired()
{
    if (incoming_.is_empty() || clock_->now() - incomingSince_ < kPartialUnitMs)
        return false;
    // Tag and length bytes are not counted, and the clamp covers a buffer that holds only the tag,
    // where the difference would be -1.
    const int have = std::max(incoming_.size() - 2, 0);
    const int expected = incoming_.size() >= 2 ? incoming_[1] : 0;
    log().write_log(2, L"Ofd | Ошибка чтения данных - не совпадает размер [%d != %d]", have, expected);
    incoming_.clear();
    // After a lost unit the version exchange starts over, and process() ignores other units until
    // it succeeds.
    needVersion_ = true;
    return true;
}

bool Ofd::recv(TlvField &unit)
{
    if (!transport_)
        return false;
    // The buffer size tells how far an earlier call got: the tag is read first, then the length,
    // then the value. An empty buffer with nothing to read is simply no unit, so no expiry check
    // is needed.
    if (incoming_.is_empty() && !readInto(1))
        return false;
    if (incoming_.size() < 2 && !readInto(1)) {
        partialExpired();
        return false;
    }
    const int length = incoming_[1];
    // With length 5 and four bytes buffered, two of them are value, so 5 - (4 - 2) = 3 are
    // missing. Length 0 leaves nothing to read and the unit is complete at once.
    const int missing = length - (incoming_.size() - 2);
    if (missing > 0 && !readInto(missing)) {
        partialExpired();
        return false;
    }
    unit.tag = incoming_[0];
    unit.value = incoming_.mid(2, length);
    incoming_.clear();
    return true;
}

void Ofd::process(const TlvField &unit)
{
    const std::wstring name = cmdToStr(unit.tag);
    if (unit.tag == TxData0 || unit.tag == TxData1)
        log().write_dmp(2, (L"Ofd | Command <-- " + name + L" |").c_str(), unit.value.const_data(),
                        unit.value.size(), -1);
    else
        log().write_log(2, L"Ofd | Command <-- %ls", name.c_str());
    // This check must stay ahead of the code below, which reads value[0] and value[1] without
    // testing the size.
    if (unit.value.size() < neededLength(unit.tag)) {
        log().write_log(2, L"Ofd | Команда %ls слишком короткая [%d]", name.c_str(), unit.value.size());
        return;
    }
    if (needVersion_) {
        if (unit.tag != TxResponseVersion)
            return;
        // Versions up to kHostVersion are accepted. A version of 3 leaves needVersion_ set, so
        // round() goes on asking and other units stay ignored.
        if (unit.value[0] <= kHostVersion)
            needVersion_ = false;
        else
            log().write_log(2, L"Ofd | Несовпадение версии протокола [%d > %d]", int(unit.value[0]), kHostVersion);
        return;
    }
    // The two tags of a channel pair differ only in the lowest bit: 0x70 gives channel 0 and 0x71
    // gives channel 1. A new per-channel tag must follow this.
    const int channel = unit.tag & 1;
    switch (unit.tag) {
    case TxRequestVersion:
        send(Ofd::TlvField{RxResponseVersion, CmdBuf(std::vector<unsigned char>{kHostVersion})});
        needVersion_ = false;
        break;
    case TxPacketSize0:
    case TxPacketSize1:
        // Grants one data unit of at most this many bytes. round() sets it back to 0 once it has
        // sent one.
        packetSize_[channel] = unit.value[0];
        break;
    case TxPort0:
    case TxPort1:
        // The low byte comes first: 0xBB, 0x01 is 187 + 256 * 1 = 443. The port is only stored, so
        // it must arrive before the connect unit that uses it.
        channelSettings_[channel].set(L"IPPort", unit.value[0] + 256 * unit.value[1]);
        break;
    case TxConnect0:
    case TxConnect1:
        connectChannel(channel, unit.value);
        break;
    case TxClose0:
    case TxClose1:
        channel_[channel].close();
        break;
    case TxData0:
    case TxData1:
        channel_[channel].write(unit.value.const_data(), unit.value.size());
        break;
    default:
        break;
    }
}

std::wstring Ofd::allowedAddress(const std::wstring &host, int port) const
{
    // A peer off the list is refused before its name is looked up.
    if (!allowedHosts_.empty()) {
        const std::wstring name = lower(host);
        const std::wstring withPort = name + L":" + std::to_wstring(port);
        // An entry without a port matches the host on whichever port is asked for, one with a port
        // matches only that port.
        if (std::find_if(allowedHosts_.begin(), allowedHosts_.end(),
                         [&](const std::wstring &e) { return e == name || e == withPort; }) == allowedHosts_.end())
            return std::wstring();
    }
    const std::vector<in_addr> addresses = resolve(Utils::Encodings::wstr_to_utf8(host));
    if (addresses.empty())
        return std::wstring();
    // The private-address test applies only when there is no list, so an entry may name a peer on
    // this machine. One private address among several refuses the whole name.
    if (allowedHosts_.empty()) {
        for (const in_addr &a : addresses)
            if (isPrivateToHost(a))
                return std::wstring();
    }
    // The channel connects to the address that was checked, not to a new resolution.
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addresses[0], text, sizeof text);
    return Utils::Encodings::utf8_to_wstr(text);
}

void Ofd::connectChannel(int channel, const CmdBuf &hostBytes)
{
    PortTcpIp &tcp = channel_[channel];
    tcp.close();
    tcp.setErrorHandler(errorHandler_[channel].get());
    const std::wstring host = Utils::Encodings::utf8_to_wstr(
        std::string(reinterpret_cast<const char *>(hostBytes.const_data()), size_t(hostBytes.size())));
    Settings &settings = channelSettings_[channel];
    // The stored settings keep the host as the register sent it, while the checked address goes
    // only into the copy used for opening.
    settings.set(L"IPAddress", host);
    const int port = settings.value(L"IPPort").toInt();
    // The host is text received from the register, so it is escaped before it reaches the log.
    const std::wstring shown = Utils::escape_log_text(host);
    const std::wstring address = allowedAddress(host, port);
    if (address.empty()) {
        log().write_log(2, L"Ofd | Connect refused %ls:%d", shown.c_str(), port);
        // The register learns of the refusal from a state unit with value 0, which round() sends.
        needDisconnect_[channel] = true;
        return;
    }
    Settings checked = settings;
    checked.set(L"IPAddress", address);
    tcp.init(checked);
    tcp.setTimeouts(kChannelReadMs, 0, 0);
    log().write_log(2, L"Ofd | Connect to %ls:%d", shown.c_str(), port);
    try {
        tcp.open();
        log().write_log(2, L"Ofd | Connect OK");
        send(Ofd::TlvField{channel ? RxConnectState1 : RxConnectState0, CmdBuf(std::vector<unsigned char>{1})});
    } catch (const Nox::Exception &) {
        log().write_log(2, L"Ofd | Connect ERROR");
        // No half-open channel: data for it is dropped, never retried.
        tcp.close();
        needDisconnect_[channel] = true;
    }
}

bool Ofd::wait(int ms)
{
    // Sleeps in short steps so that stopping_ is noticed quickly: 120 ms becomes 50, 50 and 20.
    for (int waited = 0; waited < ms; waited += kWaitStepMs) {
        if (stopping_)
            return false;
        clock_->sleep(std::min(kWaitStepMs, ms - waited));
    }
    return !stopping_;
}

void Ofd::thread_routine()
{
    if (stopping_) {
        // Keeps the thread from spinning if it calls in again while stopping.
        clock_->sleep(10);
        return;
    }
    if (!wait(delay_))
        return;
    // A failed exchange ends the round; the next one starts over.
    try {
        round();
    } catch (const std::exception &e) {
        log().write_log(2, L"Ofd | Ошибка цикла обмена [%ls]",
                        Utils::escape_log_text(Utils::Encodings::utf8_to_wstr(e.what())).c_str());
    }
}

void Ofd::round()
{
    if (!transport_)
        return;
    if (!transport_->enabled()) {
        // An exception and a negative result count alike as a failed open, and the next attempt
        // comes after kOpenFailedDelayMs.
        int opened = -1;
        try {
            opened = transport_->open();
        } catch (const Nox::Exception &) {
        }
        if (opened < 0) {
            log().write_log(2, L"Ofd | Не удалось открыть порт обмена");
            delay_ = kOpenFailedDelayMs;
            return;
        }
        transport_->setTimeouts(kTransportReadMs, 0, 0);
        if (!wait(kAfterOpenMs))
            return;
        delay_ = kAgreedDelayMs;
    }
    // Handled before flush() so that units queued for the lost connection are not written to a new
    // one. The TCP channels are left as they are.
    if (transport_->isConnectionLost() || transportLost_) {
        needVersion_ = true;
        unsent_.clear();
        sendFailures_ = 0;
        transportLost_ = false;
        incoming_.clear();
        transport_->close();
        return;
    }
    // While an older unit can't be written, no channel data is taken and no new unit is read.
    if (!flush())
        return;
    if (needVersion_)
        send(unit(RxRequestVersion));
    for (int c = 0; c < 2; ++c) {
        const int wanted = packetSize_[c];
        // A size of 0 means the register has not asked for data, so received bytes stay in the
        // channel.
        if (wanted == 0 || !channel_[c].hasData())
            continue;
        // Taken from the received queue as it stands: a read would first
        // reconnect a lost channel and drop what it still holds.
        const CmdBuf data = channel_[c].getData(wanted);
        if (!data.is_empty()) {
            send(Ofd::TlvField{c ? RxData1 : RxData0, data});
            packetSize_[c] = 0;
        }
    }
    for (int c = 0; c < 2; ++c) {
        // Waiting for hasData() to turn false keeps the closure behind the last bytes, which may
        // themselves wait for the register to send a packet size.
        if (!channel_[c].hasData() && needDisconnect_[c]) {
            send(Ofd::TlvField{c ? RxConnectState1 : RxConnectState0, CmdBuf(std::vector<unsigned char>{0})});
            channel_[c].close();
            needDisconnect_[c] = false;
        }
    }
    TlvField received;
    if (recv(received))
        process(received);
    delay_ = needVersion_ ? kPendingDelayMs : kAgreedDelayMs;
    if (!needVersion_) {
        if (keepAlive_ <= 0) {
            send(unit(RxRequestVersion));
            keepAlive_ = kKeepAliveMs;
        } else {
            // Only the delay is subtracted, so 60000 at 100 a round takes 600 rounds, and the real
            // interval is longer by the time the rounds take. The answer arrives with needVersion_
            // already clear and falls to the default case of process().
            keepAlive_ -= delay_;
        }
    }
}

}  // namespace Regn
}  // namespace Nox
