/*
 * Runs a TCP client connection whose received bytes pass from a reader thread through a queue to
 * read(). connect() tries the host's IPv4 addresses in turn and starts the reader on the first
 * that answers; disconnect() stops the reader, then closes the socket. When the reader sees the
 * connection end, it sets linkLost_, tells the handler and stops, leaving the descriptor open. The
 * next read() then reconnects, while write() does so when a send fails.
 */
#include "porttcpip.h"

#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "portdump.h"
#include "settings.h"
#include "sysutils.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using Nox::Utils::get_tick_count;

PortTcpIp::PortTcpIp()
    : reader_(AbstractThread::create(this, true))
{
    // A send on a closed connection must fail, not end the process.
    ::signal(SIGPIPE, SIG_IGN);
}

PortTcpIp::~PortTcpIp()
{
    disconnect();
}

int PortTcpIp::init(const Settings &settings)
{
    address_ = settings.value(L"IPAddress").isSet() ? settings.value(L"IPAddress").toWString()
                                                    : L"127.0.0.1";
    port_ = settings.value(L"IPPort").toInt(9100);
    retryCount_ = settings.value(L"RetryCount").toInt(1);
    reconnectInterval_ = settings.value(L"ReconnectTo").toInt(-1);
    return 0;
}

int PortTcpIp::setTimeouts(int total, int, int)
{
    // -1 selects 20000, while 0 and other negative values become 1, so the stored timeout is
    // always positive.
    readTimeout_ = total == -1 ? 20000 : total <= 0 ? 1 : total;
    return 0;
}

int PortTcpIp::open()
{
    // Set before connect(), so the port stays enabled when connect() raises.
    enabled_ = true;
    connect();
    return 0;
}

int PortTcpIp::close()
{
    enabled_ = false;
    disconnect();
    return 0;
}

bool PortTcpIp::hasData()
{
    return !queue_.isEmpty();
}

void PortTcpIp::clearData()
{
    queue_.clear();
}

void PortTcpIp::addData(const CmdBuf &data)
{
    queue_.append(data.const_data(), data.size());
}

CmdBuf PortTcpIp::getData(int n)
{
    return queue_.take(n);
}

int PortTcpIp::connectTo(const void *address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    a.sin_addr = *static_cast<const in_addr *>(address);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    if (!connected && errno == EINPROGRESS) {
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(fd, &writable);
        timeval tv{kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
        int pending = 0;
        socklen_t len = sizeof pending;
        // A socket also turns writable when the connection attempt fails, so only a pending error
        // of 0 means connected.
        connected = ::select(fd + 1, nullptr, &writable, nullptr, &tv) > 0 &&
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) == 0 && pending == 0;
    }
    if (!connected) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void PortTcpIp::connect()
{
    // A lost link keeps its descriptor, so a caller that wants a new connection has to disconnect
    // first.
    if (socket_ >= 0)
        return;
    // Bytes left from an earlier connection must not be read as an answer on the new one.
    clearData();
    linkLost_ = false;

    const std::string host = Nox::Utils::Encodings::wstr_to_utf8(address_);
    std::vector<in_addr> candidates;
    in_addr direct{};
    if (::inet_pton(AF_INET, host.c_str(), &direct) == 1) {
        candidates.push_back(direct);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (rc != 0) {
            log().write_log(3, L"getaddrinfo error %d %ls", rc,
                            Nox::Utils::Encodings::utf8_to_wstr(::gai_strerror(rc)).c_str());
            Nox::raiseError(Nox::Result::NoLink, 0, L"");
        }
        for (addrinfo *i = found; i; i = i->ai_next)
            candidates.push_back(reinterpret_cast<sockaddr_in *>(i->ai_addr)->sin_addr);
        ::freeaddrinfo(found);
    }

    int fd = -1;
    for (const in_addr &candidate : candidates) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &candidate, text, sizeof text);
        log().write_log(3, L"try %ls:%d...", Nox::Utils::Encodings::utf8_to_wstr(text).c_str(), port_);
        fd = connectTo(&candidate);
        if (fd >= 0)
            break;
    }
    if (fd < 0)
        Nox::raiseError(Nox::Result::NoLink, 0, L"");

    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The socket is blocking again, so this limits one recv to 200 ms and lets the reader's pass
    // return regularly even on a silent link.
    timeval tv{0, kReceiveTimeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    lastActivity_ = get_tick_count();
    // Both are set before the reader starts, since it uses them: with socket_ still -1 its first
    // pass would request a stop.
    closing_ = false;
    socket_ = fd;
    reader_->start_thread(0, -1);
}

void PortTcpIp::disconnect()
{
    if (socket_ < 0)
        return;
    // Stop the reader before the socket goes, so closing is never taken for a lost link.
    closing_ = true;
    reader_->stop_thread();
    ::close(socket_.exchange(-1));
}

void PortTcpIp::reportLinkLoss(int code)
{
    if (code == -21)
        linkLost_ = true;
    // One load of the atomic pointer serves both the test and the call, so a concurrent
    // setErrorHandler() cannot slip a null in between.
    if (Nox::AbstractErrorHandler *h = handler_)
        h->onErrorOccurred(code);
}

void PortTcpIp::thread_routine()
{
    const int fd = socket_;
    if (fd < 0) {
        reader_->request_stop();
        return;
    }
    unsigned char scratch[2048];
    // Linux does not keep TCP_QUICKACK on permanently, so it is set again on every pass.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    const ssize_t r = ::recv(fd, scratch, sizeof scratch, 0);
    if (r > 0) {
        addData(CmdBuf(scratch, int(r)));
        return;
    }
    // A receive timeout or a signal: the link is intact and a later pass tries again.
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (closing_)
        return;
    if (r == 0)
        log().write_log(3, L"tcp read returns 0");
    else
        log().write_log(3, L"tcp read error - %d %d", int(r), errno);
    // The stop is requested before the report, so further passes do not report the same loss.
    reader_->request_stop();
    reportLinkLoss(-21);
}

bool PortTcpIp::reconnect()
{
    // The window is checked only between attempts, so the call can outlast it: if a single address
    // takes the full 5 s to fail, an attempt lasts 6 s with the pause, and the second one ends
    // near 12 s.
    const long long start = get_tick_count();
    while (get_tick_count() - start < kReconnectWindowMs) {
        // Needed even though the link is gone: while socket_ holds the old descriptor, connect()
        // returns without doing anything.
        close();
        Nox::Utils::sleep_msec(1000);
        try {
            open();
            return true;
        } catch (const Nox::Exception &) {
        }
    }
    return false;
}

int PortTcpIp::read(void *buffer, int n)
{
    if (!enabled_)
        return -1;
    if (linkLost_ && !reconnect())
        Nox::raiseError(Nox::Result::LinkLost, 0, L"");
    return queue_.read(static_cast<unsigned char *>(buffer), n, readTimeout_, L"tcpip read:", readGiveUp());
}

int PortTcpIp::write(const void *data, int n)
{
    if (!enabled_)
        return -1;
    if (n <= 0)
        return 0;
    // -1 turns this off. Otherwise a completed write or a new connection restarts the idle time;
    // received data does not.
    if (reconnectInterval_ != -1 && get_tick_count() - lastActivity_ >= reconnectInterval_) {
        disconnect();
        connect();
    }
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    int sent = 0;
    int resends = 0;
    while (sent < n) {
        int one = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        const ssize_t r = ::send(socket_, bytes + sent, size_t(n - sent), MSG_NOSIGNAL);
        // The offset is the position in the whole block, so the mask still fits after a partial
        // send.
        Nox::Ports::dump(5, L"tcpip write:", bytes + sent, r > 0 ? int(r) : 0, n - sent, sent);
        if (r > 0) {
            sent += int(r);
            resends = 0;
            continue;
        }
        log().write_log(3, L"tcpip write error - %d", errno);
        // Tried even when this write is about to fail, so the caller's repeat can find a fresh
        // connection. With retryCount_ 1, a block that fails before its first byte is sent once
        // more, and a second such failure returns the result of send.
        const bool reconnected = reconnect();
        // A new connection must never get the tail of a block: the register would
        // take it for a block of its own. Report it; the caller sends everything again.
        if (!reconnected || sent > 0 || resends >= retryCount_)
            return int(r);
        ++resends;
    }
    lastActivity_ = get_tick_count();
    return sent;
}
