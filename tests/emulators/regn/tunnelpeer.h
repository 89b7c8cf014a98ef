#pragma once

#include "registermodel.h"

#include <atomic>
#include <thread>

namespace regnemu {

// Puts a device emulator listening on 127.0.0.1 behind one of the model's
// tunnels: bytes the register is given for the tunnel go to it, and what it
// sends comes back as the tunnel's polled data.
class TunnelPeer
{
public:
    TunnelPeer(RegisterModel &model, int tunnel, int port);
    // The same once the register is told to connect to a host: it connects to
    // the address and port it was given, on 127.0.0.0/8 only (any other
    // address is never reached), and shuts the connection on a disconnect.
    // One connection per peer.
    TunnelPeer(RegisterModel &model, int tunnel);
    ~TunnelPeer();
    TunnelPeer(const TunnelPeer &) = delete;
    TunnelPeer &operator=(const TunnelPeer &) = delete;

    bool connected() const { return socket_ >= 0; }

private:
    bool open(uint32_t address, int port);
    // Lock held.
    void attach(RegisterModel::State::Tunnel &tunnel);
    void readLoop();

    RegisterModel &model_;
    int tunnel_;
    std::atomic<int> socket_{-1};
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

}  // namespace regnemu
