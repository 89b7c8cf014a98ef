#include "tunnelpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace regnemu {

namespace {
// How often the reader looks whether it is being stopped.
const int StopCheckMs = 50;
}

TunnelPeer::TunnelPeer(RegisterModel &model, int tunnel, int port) : model_(model), tunnel_(tunnel)
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (socket_ >= 0 && ::connect(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        ::close(socket_);
        socket_ = -1;
    }
    if (socket_ < 0)
        return;
    const int s = socket_;
    model_.edit([s, tunnel](RegisterModel::State &state) {
        state.tunnels[tunnel].peer = [s](const Bytes &bytes) {
            ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        };
    });
    reader_ = std::thread([this] { readLoop(); });
}

TunnelPeer::~TunnelPeer()
{
    const int tunnel = tunnel_;
    model_.edit([tunnel](RegisterModel::State &state) { state.tunnels[tunnel].peer = nullptr; });
    stopping_ = true;
    if (reader_.joinable())
        reader_.join();
    if (socket_ >= 0)
        ::close(socket_);
}

void TunnelPeer::readLoop()
{
    while (!stopping_) {
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, StopCheckMs) <= 0)
            continue;
        // One poll answer of the register holds a short piece.
        uint8_t chunk[200];
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        const Bytes bytes(chunk, chunk + n);
        const int tunnel = tunnel_;
        model_.edit([&](RegisterModel::State &state) { state.tunnels[tunnel].polled.push_back(bytes); });
    }
}

}  // namespace regnemu
