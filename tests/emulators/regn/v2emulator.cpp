/*
 * Plays the register's side of protocol version 2, where each message is an exchange of ENQ, ACK,
 * a checked frame, ACK and EOT. serve() sends a waiting push or looks for the host's ENQ;
 * serveHost() then takes the command frame, records it, gets the answer and returns it through
 * sendAnswer(), which tryPush() shares. Scripted faults are spent at the step they disturb, and
 * backoff_ and quietUntil_ hold pushes back so the host can have the line.
 */
#include "v2emulator.h"

#include <chrono>

namespace regnemu {

namespace {
const int kFrameStartMs = 1000;
const int kByteMs = 500;
const int kAckMs = 2000;
const int kMaxFrameTries = 12;
}

V2Emulator::V2Emulator(Link &link, Responder responder) : Emulator(link, std::move(responder))
{
    start();
}

V2Emulator::~V2Emulator()
{
    stop();
}

std::vector<Bytes> V2Emulator::frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

Bytes V2Emulator::frame(const Bytes &data, bool badCheck)
{
    Bytes f{STX};
    uint8_t x = 0;
    // The check covers the added DLEs and the closing ETX but not STX. Data of the single byte
    // 0x03 (ETX) goes out as 02 10 03 03 10: the two 03s cancel out and leave DLE as the check.
    for (uint8_t b : data) {
        if (b == ETX || b == DLE) {
            f.push_back(DLE);
            x ^= DLE;
        }
        f.push_back(b);
        x ^= b;
    }
    f.push_back(ETX);
    x ^= ETX;
    f.push_back(badCheck ? uint8_t(x ^ 0x5A) : x);
    return f;
}

void V2Emulator::serve()
{
    if (!backoff_ && std::chrono::steady_clock::now() >= quietUntil_ && pushPending()) {
        tryPush();
        return;
    }
    uint8_t b;
    if (link_.readByte(b, 20) && b == ENQ)
        serveHost();
}

bool V2Emulator::waitFor(uint8_t wanted, int ms, uint8_t *other)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    uint8_t b;
    while (std::chrono::steady_clock::now() < end && !stopping()) {
        if (!link_.readByte(b, 20))
            continue;
        if (b == wanted)
            return true;
        // A caller that passes other gives up at the first unexpected byte and learns which it
        // was; without it such bytes are skipped until the time is over. On a timeout other is
        // left untouched, so callers set it to 0 first.
        if (other) {
            *other = b;
            return false;
        }
    }
    return false;
}

V2Emulator::Rx V2Emulator::receiveFrame(Bytes &body)
{
    uint8_t b = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameStartMs);
    do {
        if (std::chrono::steady_clock::now() > end || stopping())
            return Rx::Nothing;
    } while (!link_.readByte(b, 20) || (b != STX && b != ENQ));
    // An ENQ in place of a frame means the host is still asking for the line; serveHost()
    // acknowledges it again and goes on waiting.
    if (b == ENQ)
        return Rx::Enq;
    body.clear();
    uint8_t x = 0;
    bool escaped = false;
    for (;;) {
        if (!link_.readByte(b, kByteMs))
            return Rx::Nothing;
        // Taken in before the DLE and ETX tests, because both count towards the check, as in
        // frame().
        x ^= b;
        if (!escaped && b == DLE) {
            escaped = true;
            continue;
        }
        if (!escaped && b == ETX)
            break;
        escaped = false;
        body.push_back(b);
    }
    // Read raw, outside the escaping: the check may itself equal DLE or ETX.
    uint8_t check;
    if (!link_.readByte(check, kByteMs))
        return Rx::Nothing;
    return check == x ? Rx::Frame : Rx::BadCheck;
}

void V2Emulator::serveHost()
{
    ++enqs_;
    backoff_ = false;
    if (takeFault(SilentEnq))
        return;
    if (takeFault(NakEnq)) {
        link_.write({NAK});
        return;
    }
    if (takeFault(EnqConflict)) {
        link_.write({ENQ});
        return;
    }
    link_.write({ACK});

    Bytes body;
    bool taken = false, lostAck = false;
    for (int tries = 0; tries < kMaxFrameTries && !taken; ++tries) {
        Rx rx = receiveFrame(body);
        if (rx == Rx::Enq) {
            link_.write({ACK});
            continue;
        }
        if (rx == Rx::Nothing)
            return;
        {
            // Every whole frame is kept, also one with a bad check or a repeat, whereas record()
            // below sees a command once.
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(body);
        }
        if (rx == Rx::BadCheck || takeFault(NakFrame)) {
            link_.write({NAK});
            continue;
        }
        // The frame is dropped without a reply so that the host repeats it; the lostAck test
        // limits this to once per exchange.
        if (!lostAck && takeFault(LostAck)) {
            lostAck = true;
            continue;
        }
        taken = true;
    }
    if (!taken)
        return;
    // A body shorter than the password gives an empty command instead of running past its end.
    size_t skip = std::min(body.size(), size_t(passwordBytes_.load()));
    Bytes command(body.begin() + skip, body.end());
    record(command);
    // A repeat after the lost ACK: the register shows it is answering the first copy.
    link_.write({lostAck ? ENQ : ACK});
    Bytes answer = Emulator::answer(command);
    // After a lost ACK the ENQ above already opened the answer, so no EOT is awaited and
    // sendAnswer() must not send another ENQ.
    if (!lostAck && !waitFor(EOT, kFrameStartMs))
        return;
    if (!lostAck && !command.empty() && command[0] == Cmd::NoAnswer)
        return;
    if (takeFault(DropConnection)) {
        link_.dropConnection();
        return;
    }
    if (takeFault(SilentAnswer))
        return;
    // Each in an exchange of its own, as the register sends scanner data.
    if (!lostAck)
        for (const Bytes &before : takeBeforeAnswers())
            if (!sendAnswer(before, false))
                return;
    sendAnswer(answer, lostAck);
}

bool V2Emulator::sendAnswer(const Bytes &answer, bool enqSent)
{
    if (!enqSent) {
        if (takeFault(Garbage))
            link_.write({0x55, 0xAA, 0x00});
        if (takeFault(Babble))
            link_.write(Bytes(120, 0x55));
        link_.write({ENQ});
    }
    uint8_t other = 0;
    if (!waitFor(ACK, kAckMs, &other)) {
        // The driver's own ENQ crossed ours: give it the line, answer later.
        if (other == ENQ)
            backoff_ = true;
        return false;
    }
    while (takeFault(EnqForStx)) {
        link_.write({ENQ});
        if (!waitFor(ACK, kAckMs))
            return false;
    }
    if (takeFault(NoiseForStx))
        link_.write(Bytes(120, 0x55));
    for (int tries = 0; tries < kMaxFrameTries; ++tries) {
        // The fault is taken anew for each try, so a single BadCheck spoils one copy and the next
        // goes out right. Silence or any reply but ACK leads to another try, up to kMaxFrameTries.
        Bytes f = frame(answer, takeFault(BadCheck));
        link_.write(f);
        uint8_t reply = 0;
        if (!waitFor(ACK, kFrameStartMs, &reply))
            continue;
        while (takeFault(RepeatFrame)) {
            link_.write(f);
            if (!waitFor(ACK, kFrameStartMs))
                return false;
        }
        link_.write({EOT});
        return true;
    }
    return false;
}

void V2Emulator::tryPush()
{
    Bytes data;
    if (!takePush(data))
        return;
    if (!sendAnswer(data, false)) {
        unpush(data);
        // The pause lets serve() listen for the host before the same push is tried again.
        quietUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    }
}

}
