/*
 * Carries the register's bytes over a UDP socket connected to the configured address. Each write
 * sends one datagram, while a read serves the bytes left from the last datagram and goes to the
 * socket only when none remain. A single read therefore never joins the bytes of two datagrams.
 * Opening, closing and purging drop the leftover bytes, so stale input does not reach a later
 * exchange.
 */
#include "udpport.h"

#include "encodings.h"
#include "noxlog.h"
#include "portdump.h"
#include "settings.h"
#include "sysutils.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace Nox {
namespace Ports {

UDPPort::~UDPPort()
{
    close();
}

int UDPPort::init(const Settings &settings)
{
    // These values are only stored; the remote address and port are used at the next open.
    address_ = settings.value(L"IPAddress").isSet() ? settings.value(L"IPAddress").toWString()
                                                    : L"127.0.0.1";
    port_ = settings.value(L"IPPort").toInt(9100);
    bindAddress_ = settings.value(L"IPBindAddress").isSet()
                       ? settings.value(L"IPBindAddress").toWString()
                       : L"127.0.0.1";
    bindPort_ = settings.value(L"IPBindPort").toInt(0);
    return 0;
}

int UDPPort::open()
{
    // A second open must not leak the first socket.
    if (socket_ >= 0)
        close();
    enabled_ = true;
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket_ < 0) {
        const int e = errno;
        log().write_log(3, L"Ошибка создания сокета %d [%ls]", e,
                        Nox::Utils::Encodings::utf8_to_wstr(std::strerror(e)).c_str());
        return -1;
    }
    remote_ = sockaddr_in{};
    remote_.sin_family = AF_INET;
    remote_.sin_port = htons(uint16_t(port_));
    // inet_addr understands numeric IPv4 addresses only and resolves no host names.
    remote_.sin_addr.s_addr = ::inet_addr(Nox::Utils::Encodings::to_char(address_, 100).c_str());
    // Connecting the socket makes the system drop datagrams from any other sender.
    ::connect(socket_, reinterpret_cast<sockaddr *>(&remote_), sizeof remote_);
    received_.clear();
    return 0;
}

int UDPPort::close()
{
    enabled_ = false;
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    received_.clear();
    return 0;
}

int UDPPort::setTimeouts(int total, int, int)
{
    // -1 stands for 20 seconds. Other values of 0 or less become 1 ms, because a receive time-out
    // of 0 would make the socket wait without limit.
    receiveTimeout_ = total == -1 ? 20000 : total <= 0 ? 1 : total;
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval tv{receiveTimeout_ / 1000, (receiveTimeout_ % 1000) * 1000};
    return ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 ? 0 : -1;
}

int UDPPort::purgeIn(bool)
{
    received_.clear();
    return 0;
}

int UDPPort::write(const void *data, int n)
{
    // A negative n is sent as 0, since size_t would turn it into a huge length. MSG_NOSIGNAL
    // reports a broken socket as an error instead of raising SIGPIPE.
    const ssize_t r = ::send(socket_, data, size_t(n > 0 ? n : 0), MSG_NOSIGNAL);
    dump(5, L"UDPPort::write():", data, r > 0 ? int(r) : 0, n);
    return int(r);
}

int UDPPort::read(void *buffer, int n)
{
    if (!buffer)
        return -1;
    if (received_.empty()) {
        // A read that may give up waits on the socket or a wake-up first: no
        // datagram by then reads as the receive time-out.
        if (readGiveUp() && (readGivenUp() || !waker_.waitReadable(socket_, receiveTimeout_)))
            return -1;
        // Received into a full-size buffer whatever n is, because recv discards the part of a
        // datagram that does not fit.
        unsigned char datagram[kMaxDatagram];
        const ssize_t r = ::recv(socket_, datagram, sizeof datagram, MSG_NOSIGNAL);
        if (r <= 0)
            return int(r);
        received_.assign(datagram, datagram + r);
    }
    // With 10 bytes received and n at 4, three reads return 4, 4 and 2 bytes, and the fourth
    // receives a new datagram.
    const int count = std::min(n, int(received_.size()));
    if (count <= 0)
        return 0;
    std::memcpy(buffer, received_.data(), size_t(count));
    received_.erase(received_.begin(), received_.begin() + count);
    dump(5, L"UDPPort::read():", buffer, count, n);
    return count;
}

}
}
