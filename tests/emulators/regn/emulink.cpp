/*
 * Carries bytes between the emulated register and a driver, over a pseudo-terminal or a loopback
 * TCP socket. The shared base keeps a mutex-guarded log of both directions: a read is logged once
 * it succeeds, a write before it is tried. The TCP side accepts its client from inside a read, so
 * nothing reaches a driver there until readByte or ensureClient has run. The client descriptor and
 * the speeds are atomics, since other threads may write, drop or reset while one thread reads.
 */
#include "emulink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace regnemu {

Bytes Link::written() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

Bytes Link::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

Bytes Link::readBytes(size_t count, int ms)
{
    Bytes got;
    uint8_t b = 0;
    // The time-out starts anew for each byte, so 3 bytes at 100 ms can take much longer than 100
    // ms in all.
    while (got.size() < count && readByte(b, ms))
        got.push_back(b);
    return got;
}

void Link::clearWritten()
{
    std::lock_guard<std::mutex> lock(mutex_);
    written_.clear();
    received_.clear();
}

void Link::recordReceived(uint8_t b)
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(b);
}

void Link::recordWritten(const Bytes &bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    written_.insert(written_.end(), bytes.begin(), bytes.end());
}

static bool pollIn(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    // A hang-up or an error counts as ready too, so the read that follows meets it at once instead
    // of the wait running out.
    return ::poll(&p, 1, ms) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

static void writeAll(int fd, const Bytes &bytes)
{
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process. A pseudo-terminal is no socket, so there send fails
        // with ENOTSOCK and write takes over.
        ssize_t r = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (r < 0 && errno == ENOTSOCK)
            r = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (r <= 0)
            return;
        done += size_t(r);
    }
}

PtyLink::PtyLink()
{
    char name[128] = {};
    // The slave stays open for the object's lifetime: on Linux, reads from the master fail while
    // no slave is open, which would happen whenever the driver closes its device.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath_ = name;
    // Raw from the start: a driver that never sets the line up must not get echoes.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
}

PtyLink::~PtyLink()
{
    ::close(master_);
    ::close(slave_);
}

// The speeds the driver's end can be set to, as the terminal names them.
static int baudOf(speed_t speed)
{
    static const struct {
        speed_t speed;
        int baud;
    } speeds[] = {{B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
                  {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
                  {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    for (const auto &s : speeds)
        if (s.speed == speed)
            return s.baud;
    // An unlisted speed gives 0, which never equals the non-zero speed heard() compares it with.
    return 0;
}

bool PtyLink::heard() const
{
    const int speed = lineSpeed_;
    if (speed == 0)
        return true;
    termios t{};
    return ::tcgetattr(slave_, &t) == 0 && baudOf(::cfgetospeed(&t)) == speed;
}

void PtyLink::exchangeOver()
{
    // Taking and clearing the request in one step keeps a change asked for meanwhile from being
    // lost.
    const int speed = pendingSpeed_.exchange(0);
    if (speed != 0)
        lineSpeed_ = speed;
}

bool PtyLink::readByte(uint8_t &b, int ms)
{
    if (!pollIn(master_, ms) || ::read(master_, &b, 1) != 1)
        return false;
    // The byte has already left the terminal here, so one sent at the wrong speed is gone and
    // never enters the log.
    if (!heard())
        return false;
    recordReceived(b);
    return true;
}

void PtyLink::write(const Bytes &bytes)
{
    recordWritten(bytes);
    writeAll(master_, bytes);
}

TcpLink::TcpLink()
{
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, so the system picks a free one; getsockname below finds out which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0)
        throw std::runtime_error("loopback listen failed");
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
}

TcpLink::~TcpLink()
{
    dropConnection();
    ::close(listen_);
}

bool TcpLink::ensureClient(int ms)
{
    if (client_ >= 0)
        return true;
    if (!pollIn(listen_, ms))
        return false;
    int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0)
        return false;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    client_ = fd;
    ++accepted_;
    return true;
}

bool TcpLink::readByte(uint8_t &b, int ms)
{
    if (!ensureClient(ms))
        return false;
    int fd = client_;
    if (!pollIn(fd, ms))
        return false;
    ssize_t r = ::recv(fd, &b, 1, 0);
    if (r == 1) {
        recordReceived(b);
        return true;
    }
    // The driver closed its end; wait for its next connection.
    if (client_.compare_exchange_strong(fd, -1))
        ::close(fd);
    return false;
}

void TcpLink::write(const Bytes &bytes)
{
    recordWritten(bytes);
    writeAll(client_, bytes);
}

void TcpLink::resetConnection()
{
    int fd = client_.exchange(-1);
    if (fd >= 0) {
        // Lingering for zero seconds makes close send a reset instead of the usual orderly end.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd);
    }
}

void TcpLink::dropConnection()
{
    int fd = client_.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

}
