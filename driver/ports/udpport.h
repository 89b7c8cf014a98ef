#pragma once

#include "abstractiodevice.h"
#include "readwaker.h"

#include <netinet/in.h>
#include <string>
#include <vector>

namespace Nox {
namespace Ports {

// The register's byte stream in UDP datagrams: each write is one datagram; read
// hands out the last datagram received and receives a new one when it is used up.
class UDPPort : public AbstractIODevice
{
public:
    UDPPort() = default;
    ~UDPPort() override;

    int read(void *buffer, int n) override;
    int init(const Settings &settings) override;
    int open() override;
    int close() override;
    bool enabled() const override { return enabled_; }
    int clsid() const override { return Udp; }
    int setTimeouts(int total, int wait, int third) override;
    int purgeIn(bool) override;
    int write(const void *data, int n) override;
    void wakeReads() override { waker_.wake(); }

    static constexpr int kMaxDatagram = 2048;

private:
    ReadWaker waker_;
    std::wstring address_ = L"127.0.0.1";
    int port_ = 9100;
    std::wstring bindAddress_ = L"127.0.0.1";
    int bindPort_ = 9100;
    sockaddr_in remote_{};
    int socket_ = -1;
    bool enabled_ = false;
    int receiveTimeout_ = 0;
    std::vector<unsigned char> received_;
};

}
}
