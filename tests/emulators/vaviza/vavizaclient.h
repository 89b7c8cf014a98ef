#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A host for the emulator under test, written apart from it: raw bytes over
// a TCP socket or a pseudo-terminal slave, with bounded waits.
class VavizaClient
{
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr int kWaitMs = 2000;   // bound for any reply the test expects
    static constexpr int kQuietMs = 150;   // how long "nothing more comes" is watched

    ~VavizaClient();
    bool connectTcp(const std::string &address, uint16_t port);
    bool openPty(const std::string &path);
    void close();

    bool write(const Bytes &b);
    // Next byte within the time, or -1.
    int readByte(int timeoutMs = kWaitMs);
    // Everything that arrives until the line has been quiet for quietMs.
    Bytes readUntilQuiet(int quietMs = kQuietMs);

    // STX LEN body XOR(LEN..body).
    static Bytes frame(const Bytes &body);
    static Bytes body(uint16_t code, uint32_t password, const Bytes &data = {});

    // Reads STX, LEN and the rest of one answer frame; empty on time-out or a wrong first byte.
    Bytes readFrame(int timeoutMs = kWaitMs);

    // ENQ and its one-byte reply (-1: none).
    int enq();

    struct Exchange {
        int ack = -1;       // reply to the frame
        Bytes answer;       // the answer frame, STX to check byte
        int error() const { return answer.size() > 4 ? answer[answer[2] == 0xFF ? 4 : 3] : -1; }
        // Answer data after the error code.
        Bytes data() const;
    };
    // ENQ, frame, ACK, answer, ACK: the whole exchange a well-behaved host makes.
    Exchange command(uint16_t code, uint32_t password, const Bytes &data = {});

private:
    int fd_ = -1;
};

// Little-endian field of `width` bytes.
VavizaClient::Bytes le(uint64_t value, int width);
uint64_t fromLe(const VavizaClient::Bytes &b, size_t offset, int width);
