/*
 * Talks to a device over a Bluetooth RFCOMM socket, finding the channel through SDP functions
 * loaded at run time. init() must supply the address before open(), which drops any old link,
 * connects and starts the reader thread. That thread moves incoming bytes from the socket into
 * queue_, where read() waits for them, while write() sends straight to the socket. The reader and
 * the callers share enabled_, which tells a wanted close from a failure, and linkLost_, which
 * makes read() and write() raise LinkLost until the next successful connect.
 */
#include "btport.h"

#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "portdump.h"
#include "settings.h"
#include "strutils.h"
#include "sysutils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace Nox {
namespace Utils {

BluezLibrary::BluezLibrary() : OptionalLibrary(-5012, L"Не удалось загрузить библиотеку libbluetooth.so.3") {}

BluezLibrary::~BluezLibrary()
{
    unload();
}

void BluezLibrary::load(const std::wstring &searchList)
{
    openOrRaise(searchList, {L"libbluetooth.so.3"});
}

// Each pointer takes its type from the member it fills, so the member's declaration must match the
// signature of the library function named here; nothing checks it at run time.
void BluezLibrary::loadMethods()
{
    m_connect = loadMethod<decltype(m_connect)>("sdp_connect");
    m_uuid128Create = loadMethod<decltype(m_uuid128Create)>("sdp_uuid128_create");
    m_listAppend = loadMethod<decltype(m_listAppend)>("sdp_list_append");
    m_searchAttrReq = loadMethod<decltype(m_searchAttrReq)>("sdp_service_search_attr_req");
    m_getAccessProtos = loadMethod<decltype(m_getAccessProtos)>("sdp_get_access_protos");
    m_getProtoPort = loadMethod<decltype(m_getProtoPort)>("sdp_get_proto_port");
    m_listFree = loadMethod<decltype(m_listFree)>("sdp_list_free");
    m_close = loadMethod<decltype(m_close)>("sdp_close");
    m_recordFree = loadMethod<decltype(m_recordFree)>("sdp_record_free");
}

// Cleared so that no pointer is left leading into a library that is no longer mapped.
void BluezLibrary::unloadMethods()
{
    m_connect = nullptr;
    m_uuid128Create = nullptr;
    m_listAppend = nullptr;
    m_searchAttrReq = nullptr;
    m_getAccessProtos = nullptr;
    m_getProtoPort = nullptr;
    m_listFree = nullptr;
    m_close = nullptr;
    m_recordFree = nullptr;
}

// The pointers are null once the library is unloaded, so this and the other wrappers call
// requireLoaded() before using one.
sdp_session_t *BluezLibrary::sdpConnect(const bdaddr_t *local, const bdaddr_t *remote, uint32_t flags)
{
    requireLoaded();
    return m_connect(local, remote, flags);
}

uuid_t *BluezLibrary::sdpUUID128Create(uuid_t *uuid, const void *bytes)
{
    requireLoaded();
    return m_uuid128Create(uuid, bytes);
}

sdp_list_t *BluezLibrary::sdpListAppend(sdp_list_t *list, void *element)
{
    requireLoaded();
    return m_listAppend(list, element);
}

int BluezLibrary::sdpServiceSearchAttrReq(sdp_session_t *session, const sdp_list_t *search, sdp_attrreq_type_t type,
                                          const sdp_list_t *attributes, sdp_list_t **response)
{
    requireLoaded();
    return m_searchAttrReq(session, search, type, attributes, response);
}

int BluezLibrary::sdpGetAccessProtos(const sdp_record_t *record, sdp_list_t **protocols)
{
    requireLoaded();
    return m_getAccessProtos(record, protocols);
}

int BluezLibrary::sdpGetProtoPort(const sdp_list_t *protocols, int protocol)
{
    requireLoaded();
    return m_getProtoPort(protocols, protocol);
}

// With deep set, each element's data is itself a list, as sdp_get_access_protos returns them. The
// inner lists go first, because the outer nodes hold the only pointers to them.
void BluezLibrary::sdpListFree(sdp_list_t *list, sdp_free_func_t free, bool deep)
{
    requireLoaded();
    if (deep)
        for (sdp_list_t *i = list; i; i = i->next)
            m_listFree(static_cast<sdp_list_t *>(i->data), nullptr);
    m_listFree(list, free);
}

int BluezLibrary::sdpClose(sdp_session_t *session)
{
    requireLoaded();
    return m_close(session);
}

void BluezLibrary::sdpRecordFree(sdp_record_t *record)
{
    requireLoaded();
    m_recordFree(record);
}

}  // namespace Utils

namespace Ports {

BluetoothPort *BluetoothPort::create()
{
    return new BluetoothPortLinux;
}

BluetoothPortLinux::BluetoothPortLinux()
    : reader_(AbstractThread::create(this, true))
{
    // A write to a socket whose link is gone must fail, not end the process.
    ::signal(SIGPIPE, SIG_IGN);
}

BluetoothPortLinux::~BluetoothPortLinux()
{
    close();
}

// The address is only stored here; its form is checked in connect(), where a malformed one raises
// NoLink.
int BluetoothPortLinux::init(const Settings &settings)
{
    address_ = Utils::Encodings::wstr_to_utf8(settings.value(L"MACAddress").toWString());
    return 0;
}

int BluetoothPortLinux::setTimeouts(int total, int, int)
{
    // Only the total is used: -1 becomes 20000, 0 becomes 1, and 500 stays 500.
    readTimeout_ = total == -1 ? 20000 : total == 0 ? 1 : total;
    return 0;
}

// bdaddr_t keeps the address with its last byte first, so the pieces are stored backwards:
// 00:11:22:33:44:55 puts 0x00 in b[5] and 0x55 in b[0]. Within a piece the digits add up from the
// left, so 1A gives 1 * 16 + 10 = 26.
bool BluetoothPortLinux::parseAddress(const std::string &text, bdaddr_t &address)
{
    std::vector<std::string> pieces;
    Utils::String::split(text, pieces, Utils::String::SymbolSet<char>(":"), false);
    if (pieces.size() != 6)
        return false;
    for (size_t i = 0; i < 6; ++i) {
        int value = 0;
        for (size_t k = 0; k < 2 && k < pieces[i].size(); ++k) {
            const char c = char(std::tolower(uint8_t(pieces[i][k])));
            const char *digit = std::strchr("0123456789abcdef", c);
            // strchr also finds the terminating zero, so without the test of c a zero character
            // would count as a digit worth 16.
            if (!c || !digit)
                break;
            value = value * 16 + int(digit - "0123456789abcdef");
        }
        address.b[5 - i] = uint8_t(value);
    }
    return true;
}

int BluetoothPortLinux::createSocket()
{
    return ::socket(AF_BLUETOOTH, SOCK_STREAM, BTPROTO_RFCOMM);
}

int BluetoothPortLinux::connectSocket(int fd, const sockaddr_rc &address)
{
    return ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
}

// A missing library or a search without a usable record falls back to kDefaultChannel, so
// connecting does not depend on SDP being installed. Only a failed SDP session raises NoLink. If
// several records offer a channel, the last one wins.
int BluetoothPortLinux::findChannel(const bdaddr_t &address)
{
    Utils::BluezLibrary &bluez = Utils::BluezLibrary::instance();
    try {
        // Only the system's own search: the library is part of the Bluetooth stack.
        bluez.load(L"");
    } catch (const Nox::Exception &) {
        return kDefaultChannel;
    }
    // The all-zero address is BDADDR_ANY: the system picks the local adapter.
    const bdaddr_t any{};
    sdp_session_t *session = bluez.sdpConnect(&any, &address, 0);
    if (!session)
        Nox::raiseError(Nox::Result::NoLink, 0, L"");
    // The Serial Port service class.
    static const uint8_t serialPort[16] = {0x00, 0x00, 0x11, 0x01, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    uuid_t uuid{};
    bluez.sdpUUID128Create(&uuid, serialPort);
    // The lists store pointers to uuid and range, not copies, so both locals must outlive the
    // request.
    sdp_list_t *search = bluez.sdpListAppend(nullptr, &uuid);
    // A range request packs the first attribute number into the high 16 bits and the last into the
    // low 16, so this asks for 0x0000 to 0xFFFF, which is all of them.
    uint32_t range = 0x0000FFFF;
    sdp_list_t *attributes = bluez.sdpListAppend(nullptr, &range);
    sdp_list_t *response = nullptr;
    int channel = kDefaultChannel;
    if (bluez.sdpServiceSearchAttrReq(session, search, SDP_ATTR_REQ_RANGE, attributes, &response) == 0) {
        for (sdp_list_t *r = response; r; r = r->next) {
            sdp_record_t *record = static_cast<sdp_record_t *>(r->data);
            sdp_list_t *protocols = nullptr;
            if (bluez.sdpGetAccessProtos(record, &protocols) == 0) {
                const int port = bluez.sdpGetProtoPort(protocols, RFCOMM_UUID);
                // A record without an RFCOMM channel offers nothing to connect to.
                if (port > 0)
                    channel = port;
                bluez.sdpListFree(protocols, nullptr, true);
            }
            bluez.sdpRecordFree(record);
        }
    }
    // No free function is passed: the records were freed in the loop, and the other two lists
    // point at locals, so only the nodes are released.
    bluez.sdpListFree(response, nullptr, false);
    bluez.sdpListFree(search, nullptr, false);
    bluez.sdpListFree(attributes, nullptr, false);
    bluez.sdpClose(session);
    return uint8_t(channel);
}

// Makes one attempt. A bad address or a socket that cannot be created raises NoLink; a refused
// connection returns a nonzero code.
int BluetoothPortLinux::connect()
{
    bdaddr_t address{};
    if (!parseAddress(address_, address))
        Nox::raiseError(Nox::Result::NoLink, 0, L"");
    const int fd = createSocket();
    if (fd < 0)
        Nox::raiseError(Nox::Result::NoLink, 0, L"");
    // From here socket_ owns the descriptor. Each close takes it out with exchange(-1), so a later
    // releaseLink() cannot close the same number again after the system has given it to something
    // else.
    socket_ = fd;
    try {
        // findChannel() answers 0 to 255, so a negative channel_ means no search has finished yet;
        // after one, later attempts reuse its result.
        if (channel_ < 0)
            channel_ = findChannel(address);
    } catch (...) {
        ::close(socket_.exchange(-1));
        throw;
    }
    log().write_log(2, L"Используется канал %d", channel_);
    sockaddr_rc target{};
    target.rc_family = AF_BLUETOOTH;
    target.rc_bdaddr = address;
    target.rc_channel = uint8_t(channel_);
    if (connectSocket(fd, target) != 0) {
        // Saved at once, because the logging and the close below may change errno.
        const int error = errno;
        log().write_log(2, L"Не удалось соединиться с устройством %ls [%d - %ls]",
                        Utils::Encodings::utf8_to_wstr(address_).c_str(), error,
                        Utils::Encodings::utf8_to_wstr(std::strerror(error)).c_str());
        // The socket of a failed attempt is not kept.
        ::close(socket_.exchange(-1));
        // An error that maps to 0 would look like success to open(), so it becomes -1.
        const int code = Nox::Utils::error_system_to_device(error);
        return code != 0 ? code : -1;
    }
    // Both flags are set before the reader starts. Otherwise a read that fails at once could be
    // taken for a wanted close, or its loss report be wiped out here.
    linkLost_ = false;
    enabled_ = true;
    reader_->start_thread(0, -1);
    return 0;
}

// Works without a link too, as a negative descriptor skips the socket calls. The shutdown ends a
// read() the reader is blocked in, so that stop_thread() need not wait for more data. The queue is
// cleared last, when no reader is left to add bytes of the old link.
void BluetoothPortLinux::releaseLink()
{
    const int fd = socket_;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    // The reader is joined before the descriptor goes, so it never reads a reused one.
    reader_->stop_thread();
    if (fd >= 0)
        ::close(socket_.exchange(-1));
    queue_.clear();
}

// Tries twice, with a pause before each attempt. The code of a refused connection is reduced to
// -1, and an exception from connect() leaves at once without the second try.
int BluetoothPortLinux::open()
{
    releaseLink();
    Utils::sleep_msec(kAttemptPauseMs);
    if (connect() == 0)
        return 0;
    releaseLink();
    Utils::sleep_msec(kAttemptPauseMs);
    return connect() == 0 ? 0 : -1;
}

int BluetoothPortLinux::close()
{
    // Cleared before the shutdown, so the reader it wakes sees a wanted close and does not report
    // a lost link.
    enabled_ = false;
    releaseLink();
    return 0;
}

// Does one blocking read per call; returning without request_stop() lets the thread come round
// again.
void BluetoothPortLinux::thread_routine()
{
    const int fd = socket_;
    unsigned char chunk[kReadChunk];
    const ssize_t r = fd >= 0 ? ::read(fd, chunk, sizeof chunk) : -1;
    if (r > 0) {
        queue_.append(chunk, int(r));
        return;
    }
    if (r < 0 && errno == EINTR)
        return;
    // A result of 0, the other side closing the stream, gets here as well as a read error. Both
    // count as a lost link unless close() has already cleared enabled_.
    if (!enabled_) {
        reader_->request_stop();
        return;
    }
    log().write_log(3, L"bluetooth read error - %d %d", int(r), errno);
    reader_->request_stop();
    linkLost_ = true;
}

int BluetoothPortLinux::read(void *buffer, int n)
{
    if (!enabled_)
        return -1;
    if (linkLost_)
        Nox::raiseError(Nox::Result::LinkLost, 0, L"");
    // The give-up test goes to the queue, since the wait happens there and not on the socket.
    return queue_.read(static_cast<unsigned char *>(buffer), n, readTimeout_, L"bluetooth read:", readGiveUp());
}

int BluetoothPortLinux::write(const void *data, int n)
{
    if (!enabled_)
        return -1;
    if (linkLost_)
        Nox::raiseError(Nox::Result::LinkLost, 0, L"");
    // A negative n is sent as 0, because converted to size_t it would become a huge length. The
    // result may be less than n, so the caller must compare the two.
    const ssize_t r = ::send(socket_, data, size_t(n > 0 ? n : 0), MSG_NOSIGNAL);
    dump(5, L"bluetooth write:", data, r > 0 ? int(r) : 0, n);
    if (r < 0) {
        // The link is gone: the protocol must learn it now, not at the next read.
        log().write_log(3, L"bluetooth write error - %d", errno);
        // This call still returns the negative result; the next read() or write() raises LinkLost.
        linkLost_ = true;
    }
    return int(r);
}

}  // namespace Ports
}  // namespace Nox
