/*
 * Joins one of the model's tunnels to a TCP socket: the tunnel's peer callback sends written bytes
 * out, and a reader thread queues what arrives as polled data. The connection is opened either by
 * the constructor or by the register's connect command through connectHost. The destructor takes
 * the callbacks out of the model first, then stops the thread, then closes the socket.
 */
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
const uint32_t LoopbackNet = 0x7F000000, LoopbackMask = 0xFF000000;
}

TunnelPeer::TunnelPeer(RegisterModel &model, int tunnel, int port) : model_(model), tunnel_(tunnel)
{
    if (open(INADDR_LOOPBACK, port))
        model_.edit([this, tunnel](RegisterModel::State &state) { attach(state.tunnels[tunnel]); });
}

TunnelPeer::TunnelPeer(RegisterModel &model, int tunnel) : model_(model), tunnel_(tunnel)
{
    model_.edit([this, tunnel](RegisterModel::State &state) {
        state.tunnels[tunnel].connectHost = [this](RegisterModel::State::Tunnel &t, uint32_t address, int port) {
            if (!connected() && (address & LoopbackMask) == LoopbackNet && open(address, port))
                attach(t);
        };
        state.tunnels[tunnel].disconnectHost = [this](RegisterModel::State::Tunnel &t) {
            t.peer = nullptr;
            // Only shut down, since the reader may still be using the descriptor: its recv() then
            // returns 0 and the thread ends. socket_ keeps its number, so connected() stays true
            // and a later connect does nothing.
            if (connected())
                ::shutdown(socket_, SHUT_RDWR);
        };
    });
}

TunnelPeer::~TunnelPeer()
{
    const int tunnel = tunnel_;
    model_.edit([tunnel](RegisterModel::State &state) {
        state.tunnels[tunnel].peer = nullptr;
        state.tunnels[tunnel].connectHost = nullptr;
        state.tunnels[tunnel].disconnectHost = nullptr;
    });
    // Joined outside edit(), which holds the model's lock: readLoop() may need that lock for its
    // last piece.
    stopping_ = true;
    if (reader_.joinable())
        reader_.join();
    if (socket_ >= 0)
        ::close(socket_);
}

bool TunnelPeer::open(uint32_t address, int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(address);
    peer.sin_port = htons(uint16_t(port));
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr *>(&peer), sizeof peer) < 0) {
        ::close(s);
        // socket_ is still -1 here, so a later connect command can try again.
        return false;
    }
    socket_ = s;
    return s >= 0;
}

void TunnelPeer::attach(RegisterModel::State::Tunnel &tunnel)
{
    const int s = socket_;
    tunnel.peer = [s](const Bytes &bytes) { ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL); };
    reader_ = std::thread([this] { readLoop(); });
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
