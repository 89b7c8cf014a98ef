#pragma once

#include "cmdbuf.h"

#include <exception>
#include <functional>
#include <string>

class AbstractIODevice;

namespace Nox {

class AbstractErrorHandler;

namespace Regn {
namespace Ovra {

enum TransportError {
    BadCheck = 1,       // the check byte differs from the CRC of ID and data
    ForeignPacket = 2,  // an older command ID, the asynchronous ID, or an empty packet of another ID
    NoStart = 3,        // no start byte before the timeout
    TooLong = 4,        // more data than a packet holds
    PortFailure = 5,    // the port failed to deliver a byte the packet needs
    StartInPacket = 6,  // a start byte inside a packet
    BadEscape = 7,      // an escape byte followed by neither 0xED nor 0xEE
    EmptyPacket = 9,    // an empty packet with the expected ID
};

// A fault of the packet layer; the command buffer above turns its number into a
// retry or a result code, so it never leaves the protocol.
class TransportException : public std::exception
{
public:
    explicit TransportException(int code) : code_(code) {}
    int code() const { return code_; }
    const char *what() const noexcept override;

private:
    int code_;
    mutable std::string text_;
};

// Packet layer of protocol version 3: start byte 0xFE, 14-bit length, packet ID,
// escaped data and a CRC-8 over ID and data.
class Ovra30Transport
{
public:
    static constexpr unsigned char kStart = 0xFE, kEscape = 0xFD;
    static constexpr int kAsyncResultId = 0xF0;
    static constexpr int kMaxData = 16382;
    static constexpr int kLastCommandId = 220;

    Ovra30Transport() = default;
    virtual ~Ovra30Transport() = default;

    // Data of the next packet answering expectedId or sent by the register by itself
    // (async set).
    virtual CmdBuf read(int timeout, bool &async, int expectedId);
    // Writes one packet; returns its ID. The third argument has no effect.
    virtual int write(const CmdBuf &data, bool async, bool flag = false);
    virtual void setPort(AbstractIODevice *port) { port_ = port; }
    virtual void setErrorHandler(AbstractErrorHandler *handler);

    unsigned char readByte();
    static int nextID();
    static int nextAsyncID();
    // The asynchronous ID last used, -1 before the first.
    static int currentAsyncID();
    static unsigned char calcCRC(const CmdBuf &buffer);
    static void mask(CmdBuf &buffer);
    static CmdBuf mask(unsigned char byte);

protected:
    // While set, the wait for a start byte ends (as a time-out) once it holds:
    // a listen that leaves the line to an exchange waiting for it.
    std::function<bool()> yieldWhen_;

private:
    AbstractIODevice *requirePort() const;
    AbstractIODevice *port_ = nullptr;
};

}
}
}
