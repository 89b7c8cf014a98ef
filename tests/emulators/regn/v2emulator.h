#pragma once

#include "regncodes.h"
#include "responder.h"

#include <chrono>

namespace regnemu {

// Use: regnemu::PtyLink pty; regnemu::V2Emulator emu(pty, responder); then point the
// driver at Port "TTY" with TTYSuffix pty.ttySuffix() (or at a TcpLink's loopback port).
// The register's side of link protocol version 2: answers ENQ, takes DLE-stuffed
// STX..ETX frames with their XOR check, executes the command once, and sends the
// answer frame under its own ENQ, waiting for the driver's acknowledgement.
class V2Emulator : public Emulator
{
public:
    enum Fault {
        SilentEnq,        // no reply to the driver's ENQ
        NakEnq,           // NAK to the driver's ENQ
        EnqConflict,      // ENQ back: the register wants the line too
        NakFrame,         // NAK to a good frame
        LostAck,          // frame taken but its ACK lost; ENQ when the repeat comes
        SilentAnswer,     // command executed, answer never sent
        BadCheck,         // answer frame with a wrong check byte
        RepeatFrame,      // answer frame sent again after the driver's ACK (per count)
        Garbage,          // line noise before the answer's ENQ
        Babble,           // more noise before the answer's ENQ than a driver waits through
        EnqForStx,        // ENQ again where the answer frame should start (per count)
        NoiseForStx,      // noise where the answer frame should start
        DropConnection,   // connection dropped instead of answering
    };

    explicit V2Emulator(Link &link, Responder responder = echoResponder());
    ~V2Emulator() override;

    void inject(Fault fault, int times = 1) { injectFault(fault, times); }
    // Whether frames carry the two password bytes after STX (they do unless the
    // driver's password is negative).
    void setPasswordBytes(int n) { passwordBytes_ = n; }
    // Every frame body received, password bytes included (repeats too).
    std::vector<Bytes> frames() const;
    int enqCount() const { return enqs_; }

    static constexpr uint8_t ENQ = 0x05, ACK = 0x06, NAK = 0x15, STX = 0x02, ETX = 0x03, EOT = 0x04,
                         DLE = 0x10;
    // STX, stuffed data, ETX, XOR check: what the register sends.
    static Bytes frame(const Bytes &data, bool badCheck = false);

private:
    enum class Rx { Frame, BadCheck, Enq, Nothing };
    void serve() override;
    void serveHost();
    Rx receiveFrame(Bytes &body);
    bool waitFor(uint8_t wanted, int ms, uint8_t *other = nullptr);
    bool sendAnswer(const Bytes &answer, bool enqSent);
    void tryPush();

    std::atomic<int> passwordBytes_{2};
    std::atomic<int> enqs_{0};
    // No pushing until the driver has been served (after a crossed ENQ) or the pause ran out.
    bool backoff_ = false;
    std::chrono::steady_clock::time_point quietUntil_;
    std::vector<Bytes> frames_;
};

}
