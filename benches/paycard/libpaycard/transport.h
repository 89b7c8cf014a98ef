#pragma once

#include <string>

namespace Nox {
namespace Regn {
class AbstractRegnPort;
}

namespace PayCard {

// A byte stream to the terminal: loopback or network TCP, or a register's
// tunnelled port.
class Transport
{
public:
    virtual ~Transport() = default;
    virtual bool open() = 0;
    virtual void close() = 0;
    // The count of bytes that left, fewer than asked when the link broke.
    virtual size_t write(const std::string &bytes) = 0;
    // Bytes read (at least 1), 0 when the wait ended, -1 when the link is gone.
    virtual int read(char *buffer, int capacity, int timeoutMs) = 0;
    // Drops what arrived unasked.
    virtual void purge() = 0;
};

// TCP to an IPv4 address; the connection attempt is bounded.
class TcpTransport : public Transport
{
public:
    static constexpr int ConnectTimeoutMs = 5000;
    // What a purge drops at most before the request goes.
    static constexpr size_t MaxPurgeBytes = 0x10000;

    TcpTransport(const std::wstring &address, int port);
    ~TcpTransport() override;

    bool open() override;
    void close() override;
    size_t write(const std::string &bytes) override;
    int read(char *buffer, int capacity, int timeoutMs) override;
    void purge() override;

private:
    std::wstring address_;
    int port_;
    int socket_ = -1;
};

// A register driver's tunnelled port, which never waits: reads are polled.
class PortTransport : public Transport
{
public:
    static constexpr int PollIntervalMs = 10;

    // The modem port connects to a host: its address and port are passed on.
    PortTransport(Regn::AbstractRegnPort *port, const std::wstring &settings);

    bool open() override;
    void close() override;
    size_t write(const std::string &bytes) override;
    int read(char *buffer, int capacity, int timeoutMs) override;
    void purge() override;

private:
    Regn::AbstractRegnPort *port_;
    std::wstring settings_;
};

}  // namespace PayCard
}  // namespace Nox
