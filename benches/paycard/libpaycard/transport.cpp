/*
 * Carries raw bytes to and from the terminal over either a non-blocking IPv4 socket or a
 * register's port. The socket variant sleeps in poll() until the socket is ready; the port variant
 * has nothing to wait on and retries on a timer. A call to open() comes first: without an open
 * socket the TCP variant writes 0 bytes and reads -1.
 */
#include "transport.h"

#include "callbacks.h"
#include "encodings.h"
#include "noxlog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Nox {
namespace PayCard {

namespace {

// True also when poll() reports an error or hang-up instead of the asked event, so the caller's
// next socket call has to tell which it was.
bool waitFor(int socket, short events, int timeoutMs)
{
    pollfd p{socket, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace

TcpTransport::TcpTransport(const std::wstring &address, int port) : address_(address), port_(port) {}

TcpTransport::~TcpTransport()
{
    close();
}

bool TcpTransport::open()
{
    close();
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port_));
    if (::inet_pton(AF_INET, Utils::Encodings::wstr_to_utf8(address_).c_str(), &target.sin_addr) != 1)
        return false;
    // Non-blocking from the start, so that connect() returns EINPROGRESS at once and the wait
    // below can end after ConnectTimeoutMs.
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0)
        return false;
    int r = ::connect(socket_, reinterpret_cast<sockaddr *>(&target), sizeof target);
    if (r < 0 && errno == EINPROGRESS && waitFor(socket_, POLLOUT, ConnectTimeoutMs)) {
        // A failed attempt wakes the wait too; only SO_ERROR tells it from a finished one. After a
        // timeout r simply stays -1.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length);
        r = error == 0 ? 0 : -1;
    }
    if (r < 0) {
        log().write_log(2, L"Нет соединения с терминалом %ls:%d", address_.c_str(), port_);
        close();
        return false;
    }
    const int on = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

void TcpTransport::close()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

size_t TcpTransport::write(const std::string &bytes)
{
    size_t sent = 0;
    while (socket_ >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a broken connection into an error return; without it SIGPIPE could
        // end the process.
        const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket_, POLLOUT, ConnectTimeoutMs))
                break;
        } else {
            break;
        }
    }
    return sent;
}

int TcpTransport::read(char *buffer, int capacity, int timeoutMs)
{
    if (socket_ < 0)
        return -1;
    if (!waitFor(socket_, POLLIN, timeoutMs))
        return 0;
    ssize_t n;
    do {
        n = ::recv(socket_, buffer, size_t(capacity), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    // recv() answers 0 when the peer has closed, which must become -1 here because 0 means a wait
    // that ended.
    return n > 0 ? int(n) : -1;
}

void TcpTransport::purge()
{
    // A terminal that keeps sending cannot hold the driver here.
    char scrap[512];
    // The zero timeout takes only what has already arrived. With full 512-byte reads the loop ends
    // after 65536 / 512 = 128 of them.
    for (size_t dropped = 0; dropped < MaxPurgeBytes && socket_ >= 0 && waitFor(socket_, POLLIN, 0);) {
        const ssize_t n = ::recv(socket_, scrap, sizeof scrap, 0);
        if (n <= 0)
            break;
        dropped += size_t(n);
    }
}

PortTransport::PortTransport(Regn::AbstractRegnPort *port, const std::wstring &settings)
    : port_(port), settings_(settings)
{
}

bool PortTransport::open()
{
    if (!settings_.empty() && port_->setSettings(settings_.c_str()) < 0)
        return false;
    return port_->open() >= 0;
}

void PortTransport::close()
{
    port_->close();
}

size_t PortTransport::write(const std::string &bytes)
{
    const int n = port_->write(reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    return n > 0 ? size_t(n) : 0;
}

int PortTransport::read(char *buffer, int capacity, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Reading before the deadline check gives even a timeout of 0 one attempt. With 25 ms the
        // attempts come at about 0, 10, 20 and 30 ms.
        const int n = port_->read(reinterpret_cast<unsigned char *>(buffer), capacity);
        if (n > 0)
            return n;
        if (port_->isConnectionLost())
            return -1;
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(PollIntervalMs));
    }
}

void PortTransport::purge()
{
    port_->purge();
}

}  // namespace PayCard
}  // namespace Nox
