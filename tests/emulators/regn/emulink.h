#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace regnemu {

using Bytes = std::vector<uint8_t>;

// The register's end of a byte line. One emulator thread reads; any thread may write.
class Link
{
public:
    virtual ~Link() = default;
    // One byte within ms milliseconds; false on time-out or when no peer is there.
    virtual bool readByte(uint8_t &b, int ms) = 0;
    // Up to `count` bytes, each within ms milliseconds: fewer when the line stays quiet.
    Bytes readBytes(size_t count, int ms);
    virtual void write(const Bytes &bytes) = 0;
    // Ends the current connection as a register that lost power would (TCP only).
    virtual void dropConnection() {}
    // The register's port switches to this speed (baud) once the exchange under
    // way is over, as the register does after a change of its port's speed
    // (pseudo-terminal only).
    virtual void changeLineSpeed(int) {}
    // Called by the emulator between exchanges.
    virtual void exchangeOver() {}
    // Everything written towards the driver so far, in order.
    Bytes written() const;
    // Everything the driver sent, in order.
    Bytes received() const;
    void clearWritten();

protected:
    void recordWritten(const Bytes &bytes);
    void recordReceived(uint8_t b);

private:
    mutable std::mutex mutex_;
    Bytes written_;
    Bytes received_;
};

// Pseudo-terminal: the driver opens the slave as its serial device.
class PtyLink : public Link
{
public:
    PtyLink();
    ~PtyLink() override;
    bool readByte(uint8_t &b, int ms) override;
    void write(const Bytes &bytes) override;
    std::string slavePath() const { return slavePath_; }
    // The part after "/dev/", as the driver's TTYSuffix setting wants it.
    std::string ttySuffix() const { return slavePath_.substr(5); }
    // A descriptor on the slave, for checking the terminal options the driver set.
    int slaveFd() const { return slave_; }
    // The register's speed: bytes sent while the driver's end is set to
    // another speed are noise it cannot make out. 0, the start: every speed
    // is heard.
    void setLineSpeed(int baud) { lineSpeed_ = baud; }
    int lineSpeed() const { return lineSpeed_; }
    void changeLineSpeed(int baud) override { pendingSpeed_ = baud; }
    void exchangeOver() override;

private:
    bool heard() const;

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::atomic<int> lineSpeed_{0};
    std::atomic<int> pendingSpeed_{0};
};

// Loopback TCP server; accepts one driver connection at a time, again after a drop.
class TcpLink : public Link
{
public:
    TcpLink();
    ~TcpLink() override;
    bool readByte(uint8_t &b, int ms) override;
    void write(const Bytes &bytes) override;
    void dropConnection() override;
    // Ends the connection with a reset, so the driver's next send fails at once.
    void resetConnection();
    int port() const { return port_; }
    int acceptedConnections() const { return accepted_; }
    // Takes the driver's pending connection, if there is none yet.
    bool ensureClient(int ms);

private:
    int listen_ = -1;
    std::atomic<int> client_{-1};
    std::atomic<int> accepted_{0};
    int port_ = 0;
};

}
