#pragma once

#include "btport.h"

#include <mutex>
#include <string>
#include <vector>

// A Bluetooth port whose socket is one end of a local socket pair: the test holds
// the other end as the device. Connect attempts can be made to fail.
class SocketPairPort : public Nox::Ports::BluetoothPortLinux
{
public:
    ~SocketPairPort() override;
    // The device ends of the sockets made so far, oldest first.
    std::vector<int> peers() const;
    std::vector<int> sockets() const;
    std::vector<sockaddr_rc> targets() const;
    // The next attempts fail with this system error.
    void failConnects(int count, int error);

protected:
    int createSocket() override;
    int connectSocket(int fd, const sockaddr_rc &address) override;

private:
    mutable std::mutex mutex_;
    std::vector<int> peers_;
    std::vector<int> sockets_;
    std::vector<sockaddr_rc> targets_;
    int failures_ = 0;
    int error_ = 0;
};

// Whether the port has closed its end of the pair whose device end this is.
bool portEndClosed(int peer);

// The fake libbluetooth that the system's search finds first (LD_LIBRARY_PATH).
class FakeBluez
{
public:
    FakeBluez();
    ~FakeBluez();
    bool present() const;
    void refuseSession(bool refuse);
    void searchResult(int result);
    void addRecord(bool hasProtocols, int channel);
    std::vector<std::string> calls() const;
    int outstanding() const;

private:
    template <class F>
    F fn(const char *name) const;
    void *handle_;
};
