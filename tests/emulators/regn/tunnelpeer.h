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
    ~TunnelPeer();
    TunnelPeer(const TunnelPeer &) = delete;
    TunnelPeer &operator=(const TunnelPeer &) = delete;

    bool connected() const { return socket_ >= 0; }

private:
    void readLoop();

    RegisterModel &model_;
    int tunnel_;
    int socket_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

}  // namespace regnemu
