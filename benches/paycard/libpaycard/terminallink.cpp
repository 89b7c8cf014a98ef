/*
 * Carries one request and its answer over a transport, with acknowledgements, repeats and a single
 * time limit. exchange sends the frame until it is acknowledged, then reads the answer's frame;
 * all reading goes through pending_, which keeps bytes that arrived ahead of need. An exchange
 * that fails after sending began marks the link broken, and the next one reopens the transport
 * first.
 */
#include "terminallink.h"

#include "encodings.h"
#include "noxlog.h"

#include <chrono>

namespace Nox {
namespace PayCard {

namespace {

long long nowMs()
{
    using namespace std::chrono;
    // A steady clock, so that setting the system time cannot stretch or cut a deadline.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TerminalLink::TerminalLink(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

bool TerminalLink::open()
{
    broken_ = false;
    pending_.clear();
    return transport_->open();
}

void TerminalLink::close()
{
    transport_->close();
    pending_.clear();
}

int TerminalLink::remainingMs() const
{
    const long long left = deadline_ - nowMs();
    return left > 0 ? int(left) : 0;
}

TerminalLink::ByteResult TerminalLink::readByte(uint8_t &byte)
{
    // A read that brings no bytes just loops until the deadline. Bytes already pending are handed
    // out even after it has passed.
    while (pending_.empty()) {
        const int wait = remainingMs();
        if (wait == 0)
            return Timeout;
        char chunk[4096];
        const int n = transport_->read(chunk, sizeof chunk, wait);
        if (n < 0)
            return Closed;
        pending_.append(chunk, size_t(n));
    }
    byte = uint8_t(pending_[0]);
    pending_.erase(0, 1);
    return Byte;
}

bool TerminalLink::readExactly(std::string &out, size_t count)
{
    out.clear();
    while (out.size() < count) {
        if (pending_.empty()) {
            uint8_t byte;
            if (readByte(byte) != Byte)
                return false;
            out += char(byte);
            continue;
        }
        const size_t n = std::min(count - out.size(), pending_.size());
        out.append(pending_, 0, n);
        pending_.erase(0, n);
    }
    return true;
}

// Tells a damaged frame from a lost one: BadCheck means the length and ETX fit and only the check
// failed, so asking for a repeat makes sense.
TerminalLink::FrameResult TerminalLink::readFrame(std::string &body)
{
    uint8_t byte = 0;
    for (int noise = 0;; ++noise) {
        const ByteResult r = readByte(byte);
        if (r == Timeout)
            return FrameTimeout;
        if (r == Closed || noise > MaxNoise)
            return Broken;
        if (byte == Frame::STX)
            break;
    }
    std::string length;
    if (!readExactly(length, 2))
        return Broken;
    const size_t size = size_t(uint8_t(length[0])) << 8 | uint8_t(length[1]);
    std::string rest;
    // The two extra bytes are ETX and the check: length bytes 01 02 mean a body of 258 bytes and a
    // read of 260.
    if (!readExactly(rest, size + 2))
        return Broken;
    if (uint8_t(rest[size]) != Frame::ETX)
        return Broken;
    body = rest.substr(0, size);
    if (uint8_t(rest[size + 1]) != Frame::check(uint8_t(length[0]), uint8_t(length[1]), body))
        return BadCheck;
    return Frame;
}

TerminalLink::Outcome TerminalLink::exchange(const Message &request, int timeoutMs, Message &answer)
{
    const std::string body = request.toBody();
    if (body.size() > Frame::MaxBody)
        return NotSent;
    // Reopening keeps a late answer to the failed exchange from being taken for the answer to this
    // one.
    if (broken_) {
        transport_->close();
        if (!open())
            return NotSent;
    }
    // One deadline covers both stages and all their repeats; a repeat gets no fresh time.
    deadline_ = nowMs() + timeoutMs;
    pending_.clear();
    transport_->purge();
    const std::string frame = Frame::encode(body);
    log().write_log(3, L"Терминалу: %ls", Utils::escape_log_text(Utils::Encodings::utf8_to_wstr(loggedMessage(request))).c_str());

    // Stage 1: the request, until the terminal takes it.
    bool taken = false;
    for (int attempt = 0; attempt <= MaxRepeats && !taken; ++attempt) {
        const size_t sent = transport_->write(frame);
        if (sent < frame.size()) {
            broken_ = true;
            // NotSent promises that the terminal saw nothing, which holds only if the first write
            // sent no byte. After a partial or repeated write the outcome is Lost.
            return sent == 0 && attempt == 0 ? NotSent : Lost;
        }
        for (int noise = 0;; ++noise) {
            uint8_t byte = 0;
            const ByteResult r = readByte(byte);
            if (r == Timeout) {
                broken_ = true;
                return NoAck;
            }
            if (r == Closed || noise >= MaxNoise) {
                broken_ = true;
                return Lost;
            }
            if (byte == Frame::ACK) {
                taken = true;
                break;
            }
            // Leaves only the inner loop, so the same frame is sent again while attempts remain;
            // other bytes are skipped as noise.
            if (byte == Frame::NAK)
                break;
        }
    }
    if (!taken) {
        broken_ = true;
        return Refused;
    }

    // Stage 2: the answer, asked for again while its check fails.
    for (int attempt = 0; attempt <= MaxRepeats; ++attempt) {
        std::string answerBody;
        const FrameResult r = readFrame(answerBody);
        if (r == BadCheck) {
            log().write_log(2, L"Ответ терминала с неверной контрольной суммой");
            // The last attempt sends no NAK, since no read would follow it.
            if (attempt < MaxRepeats && transport_->write(std::string(1, char(Frame::NAK))) == 1)
                continue;
            break;
        }
        if (r != Frame)
            break;
        // Acknowledges the intact frame before its body is parsed; a body that is no message still
        // ends as Lost.
        transport_->write(std::string(1, char(Frame::ACK)));
        if (!Message::fromBody(answerBody, answer)) {
            log().write_log(2, L"Ответ терминала не разобран");
            break;
        }
        log().write_log(3, L"От терминала: %ls",
                        Utils::escape_log_text(Utils::Encodings::utf8_to_wstr(loggedMessage(answer))).c_str());
        return Answered;
    }
    broken_ = true;
    return Lost;
}

}  // namespace PayCard
}  // namespace Nox
