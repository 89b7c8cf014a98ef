/*
 * Runs a loopback TCP server on a background thread that polls either the listening socket or the
 * current client, so a second connection waits in the backlog until the first ends. Received bytes
 * are stored for the test and then passed to answer(), which cuts them into documents and replies
 * by the chosen mode. Other threads may send or shut down the connection meanwhile, so flags and
 * counters are atomic and mutex_ guards the two containers.
 */
#include "fakeofdserver.h"

#include "operatormessage.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

FakeOfdServer::FakeOfdServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port was left at zero, so bind picks a free one and getsockname writes it back.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("fake server: no loopback port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeOfdServer::~FakeOfdServer()
{
    // The thread must end before the sockets are closed; it notices the flag within one 20 ms
    // poll.
    stop_ = true;
    thread_.join();
    if (client_ >= 0)
        ::close(client_);
    ::close(listener_);
}

std::string FakeOfdServer::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool FakeOfdServer::send(const std::string &bytes)
{
    const int fd = client_;
    return fd >= 0 && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// The serving thread sees the end and closes the socket: its number is never
// freed under it.
void FakeOfdServer::drop()
{
    const int fd = client_;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

std::vector<uint32_t> FakeOfdServer::acknowledged() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return acknowledged_;
}

void FakeOfdServer::answer(int fd, const std::string &bytes)
{
    namespace message = regnemu::operatormessage;
    const Answer mode = answer_;
    if (mode == Answer::None)
        return;
    // One document may arrive over several reads, so the tail waits here for more bytes.
    pending_ += bytes;
    uint32_t number = 0;
    while (message::takeDocument(pending_, number)) {
        ++documents_;
        if (mode == Answer::DropBeforeAck) {
            drop();
            return;
        }
        // WrongAck answers document 7 with number 8 and doesn't list it as acknowledged.
        const regnemu::Bytes ack = message::acknowledgement(mode == Answer::WrongAck ? number + 1 : number);
        if (mode == Answer::CutAck) {
            ::send(fd, ack.data(), ack.size() / 2, MSG_NOSIGNAL);
            drop();
            return;
        }
        ::send(fd, ack.data(), ack.size(), MSG_NOSIGNAL);
        if (mode == Answer::Acknowledge) {
            std::lock_guard<std::mutex> lock(mutex_);
            acknowledged_.push_back(number);
        }
    }
}

void FakeOfdServer::serve()
{
    while (!stop_) {
        const int fd = client_;
        pollfd p{fd >= 0 ? fd : listener_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        if (fd < 0) {
            const int accepted = ::accept(listener_, nullptr, nullptr);
            if (accepted >= 0) {
                // Half a document from the last connection must not join the new one's bytes.
                pending_.clear();
                client_ = accepted;
                ++accepted_;
            }
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buffer, size_t(n));
            }
            answer(fd, std::string(buffer, size_t(n)));
        } else {
            // Reached on the peer's close, on drop() and on errors.
            client_ = -1;
            ::close(fd);
        }
    }
}
