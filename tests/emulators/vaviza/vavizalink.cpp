/*
 * Runs the device side of the line protocol and records what happens in a journal. Incoming bytes
 * pass through a small state machine; a complete frame is checked, executed on the register and
 * turned into an answer. Replies are not written here but queued in out_ by due time, and the
 * caller collects them with takeDue(). The caller also has to call tick(), since only that ends a
 * stalled frame, and can sleep until nextWake(). answerState_ links these steps: it says whether
 * an answer is absent, queued, held for ENQ or sent and awaiting the host's ACK.
 */
#include "vavizalink.h"

#include <algorithm>

namespace vavizaemu {

namespace {

// Drops the oldest half at once rather than one element per call, so the cost of shifting is paid
// rarely. With max 4, a fifth element removes two and leaves three.
template <typename C>
void keepBounded(C &c, size_t max)
{
    if (c.size() > max)
        c.erase(c.begin(), c.begin() + long(c.size() / 2));
}

// A parsed `cmd` is never negative, so a Silence fault with a command set does not match ENQ; one
// without a command silences both.
constexpr int kEnqEvent = -2;  // command value of ENQ for the fault plan

const char *kindName(PrintedLine::Kind k)
{
    switch (k) {
    case PrintedLine::Bold: return "bold";
    case PrintedLine::Font: return "font";
    case PrintedLine::Document: return "register";
    default: return "text";
    }
}

} // namespace

Journal::Journal() : start_(Clock::now()) {}

Journal::~Journal()
{
    if (file_)
        std::fclose(file_);
}

// Truncates an existing file. The former file is closed first, so after a failed open nothing is
// mirrored.
bool Journal::openFile(const std::string &path)
{
    if (file_)
        std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Journal::add(const std::string &tag, const std::string &text)
{
    const double s = std::chrono::duration<double>(Clock::now() - start_).count();
    entries.push_back(LogEntry{s, tag, text});
    // Trims memory only; the file keeps the older lines.
    keepBounded(entries, kMaxJournalEntries);
    if (file_) {
        std::fprintf(file_, "%.3f %s %s\n", s, tag.c_str(), text.c_str());
        std::fflush(file_);
    }
}

void Journal::bytes(bool rx, const uint8_t *data, size_t size)
{
    Bytes &b = rx ? received : sent;
    b.insert(b.end(), data, data + size);
    keepBounded(b, kMaxJournalBytes);
    add(rx ? "RX" : "TX", hex(data, size));
}

void Journal::command(const CommandRecord &c)
{
    commands.push_back(c);
    keepBounded(commands, kMaxJournalEntries);
    add("CMD", codeName(c.code) + " pswd=" + std::to_string(c.password) + " data=" + hex(c.data)
                   + " -> err=" + codeName(c.error) + " answer=" + hex(c.answer));
}

// The record file and the start time stay, so later entries go on counting from construction.
void Journal::clear()
{
    entries.clear();
    commands.clear();
    received.clear();
    sent.clear();
}

DeviceLink::DeviceLink(Register &reg, FaultPlan &faults, Journal &journal)
    : reg_(reg), faults_(faults), journal_(journal)
{
}

void DeviceLink::fault(const Fault &f, const std::string &detail)
{
    journal_.add("FAULT", faultName(f.kind) + (detail.empty() ? "" : " " + detail));
}

void DeviceLink::input(const uint8_t *data, size_t size, Clock::time_point now)
{
    for (size_t i = 0; i < size; ++i)
        byte(data[i], now);
}

// The state is tested before the value, so inside a frame 0x05 or 0x06 is plain data and not a
// control byte.
void DeviceLink::byte(uint8_t b, Clock::time_point now)
{
    switch (in_) {
    case In::Idle:
        if (b == STX) {
            frame_.clear();
            in_ = In::Length;
            lastByte_ = now;
        } else if (b == ENQ) {
            enq(now);
        } else if (b == ACK) {
            // An ACK means something only after an answer has gone out; while one is queued or
            // held it must not discard it.
            if (answerState_ != AnswerState::Sent)
                return;
            Fault f;
            if (faults_.take(FaultKind::RepeatAnswer, answerCode_, &f)) {
                fault(f, codeName(answerCode_));
                answerState_ = AnswerState::Held;
            } else {
                answerState_ = AnswerState::None;
            }
        } else if (b == NAK) {
            if (answerState_ == AnswerState::Sent) {
                journal_.add("LINK", "answer rejected, sent again");
                // What was still to go of it goes no more: the answer starts over.
                dropQueuedAnswer();
                // Rebuilt from the intact answer_, so a fault used up on the first sending is
                // gone: with one BadCheckByte the host gets a wrong check byte, sends NAK and then
                // receives a correct frame.
                queueAnswer(now);
            }
        } else {
            journal_.add("LINK", "stray byte " + hex(&b, 1));
        }
        return;
    case In::Length:
        lastByte_ = now;
        // frameDone() reads body[0], so an empty body must not get that far.
        if (b == 0) {
            journal_.add("LINK", "frame of length 0");
            in_ = In::Idle;
            send(now, {NAK});
            return;
        }
        frame_.push_back(b);
        // Counts LEN itself, the body and the check byte: LEN 5 needs 7 bytes in frame_.
        need_ = size_t(b) + 2;
        in_ = In::Body;
        return;
    case In::Body:
        lastByte_ = now;
        frame_.push_back(b);
        if (frame_.size() == need_) {
            in_ = In::Idle;
            frameDone(now);
        }
        return;
    }
}

// Applies only inside a frame. The log text adds 02 by hand because STX is not kept in frame_.
void DeviceLink::tick(Clock::time_point now)
{
    if (in_ != In::Idle && now - lastByte_ >= kInterByteTimeout) {
        journal_.add("LINK", "incomplete frame dropped: 02 " + hex(frame_));
        in_ = In::Idle;
        send(now, {NAK});
    }
}

// Silence and GarbageEnqReply return before the answer state is looked at, so a waiting answer is
// still there for the next ENQ.
void DeviceLink::enq(Clock::time_point now)
{
    Fault f;
    if (faults_.take(FaultKind::Silence, kEnqEvent, &f)) {
        fault(f, "enq");
        return;
    }
    if (faults_.take(FaultKind::GarbageEnqReply, kEnqEvent, &f)) {
        fault(f, hex(f.bytes));
        send(now, f.bytes);
        return;
    }
    Clock::time_point due = now;
    if (faults_.take(FaultKind::DelayEnqReply, kEnqEvent, &f)) {
        fault(f, std::to_string(f.ms) + " ms");
        due += std::chrono::milliseconds(f.ms);
    }
    switch (answerState_) {
    case AnswerState::None:
        send(due, {NAK});
        break;
    case AnswerState::Queued:
        send(due, {ACK});  // the answer follows when it is ready
        break;
    // A sent but unacknowledged answer is repeated too, so a host that lost it can ask again.
    case AnswerState::Held:
    case AnswerState::Sent:
        send(due, {ACK});
        queueAnswer(due);
        break;
    }
}

void DeviceLink::frameDone(Clock::time_point now)
{
    // frame_: LEN, body, check byte.
    const size_t len = frame_[0];
    const Bytes body(frame_.begin() + 1, frame_.begin() + 1 + long(len));
    uint16_t code = body[0];
    size_t at = 1;
    // A lone 0xFF has no second byte to join and stays the plain code 0xFF.
    if (code == kExtendedPrefix && body.size() >= 2) {
        code = extended(body[1]);
        at = 2;
    }
    Fault f;
    // Tested before the check byte, so even a damaged frame can use up a Silence fault.
    if (faults_.take(FaultKind::Silence, code, &f)) {
        fault(f, codeName(code));
        return;
    }
    if (checkByte(frame_.data(), frame_.size() - 1) != frame_.back()) {
        journal_.add("LINK", "bad check byte, NAK: 02 " + hex(frame_));
        send(now, {NAK});
        return;
    }
    if (faults_.take(FaultKind::NakFrame, code, &f)) {
        fault(f, codeName(code));
        send(now, {NAK});
        return;
    }

    Clock::time_point due = now;
    if (faults_.take(FaultKind::DelayAck, code, &f)) {
        fault(f, codeName(code) + " " + std::to_string(f.ms) + " ms");
        due += std::chrono::milliseconds(f.ms);
    }
    // Only an accepted frame replaces the previous answer; the rejections above leave it waiting.
    dropQueuedAnswer();
    send(due, {ACK});

    CommandRecord rec;
    rec.code = code;
    rec.password = uint32_t(getLE(body, at, 4));
    // The password takes four bytes after the code, so a plain command needs at least 5 body bytes
    // and an extended one 6. Anything shorter never reaches the register.
    if (body.size() < at + 4) {
        rec.error = err::BadParameters;  // no room for the password
    } else {
        rec.data.assign(body.begin() + long(at) + 4, body.end());
        if (faults_.take(FaultKind::DeviceError, code, &f)) {
            fault(f, codeName(code) + " code " + codeName(f.code));
            rec.error = f.code;
            rec.faulted = true;
        } else {
            const size_t printedBefore = reg_.state().printed.size();
            const Answer a = reg_.execute(code, rec.password, rec.data);
            rec.error = a.error;
            rec.answer = a.data;
            const auto &lines = reg_.state().printed;
            // The min() covers a command that shortened the printed list, where the old count
            // would lie past its end.
            for (size_t i = std::min(printedBefore, lines.size()); i < lines.size(); ++i)
                journal_.add("PRINT", std::string(kindName(lines[i].kind)) + " " + lines[i].text);
        }
    }
    // Recorded before the wire faults are applied, so the journal shows the real result even if
    // the host gets a damaged answer.
    journal_.command(rec);
    answer_ = answerFrame(code, rec.error, rec.answer);
    answerCode_ = code;

    if (faults_.take(FaultKind::HoldAnswer, code, &f)) {
        fault(f, codeName(code));
        answerState_ = AnswerState::Held;
        return;
    }
    if (faults_.take(FaultKind::DelayAnswer, code, &f)) {
        fault(f, codeName(code) + " " + std::to_string(f.ms) + " ms");
        // Adds to any ACK delay: DelayAck 200 and DelayAnswer 300 put the ACK at 200 ms and the
        // answer at 500 ms.
        due += std::chrono::milliseconds(f.ms);
    }
    queueAnswer(due);
}

// Damages a copy, in an order that matters. BareAnswer builds a new frame and so comes first; the
// length and check byte are changed while they still sit at index 1 and at the end; stray bytes go
// in front only after that.
void DeviceLink::queueAnswer(Clock::time_point due)
{
    Bytes wire = answer_;
    Fault f;
    if (faults_.take(FaultKind::BareAnswer, answerCode_, &f)) {
        fault(f, codeName(answerCode_));
        Bytes body;
        if (isExtended(answerCode_))
            body.push_back(uint8_t(kExtendedPrefix));
        body.push_back(uint8_t(answerCode_ & 0xFF));
        wire = frame(body);
    }
    if (faults_.take(FaultKind::BadLength, answerCode_, &f)) {
        fault(f, codeName(answerCode_) + " len " + std::to_string(f.len));
        wire[1] = f.len;
    }
    if (faults_.take(FaultKind::BadCheckByte, answerCode_, &f)) {
        fault(f, codeName(answerCode_));
        wire.back() ^= 0x5A;
    }
    if (faults_.take(FaultKind::ShortAnswer, answerCode_, &f)) {
        fault(f, codeName(answerCode_) + " cut " + std::to_string(f.cut));
        // At least STX remains: cut 2 leaves 3 bytes of a 5-byte frame, and cut 255 leaves 1.
        wire.resize(wire.size() > size_t(f.cut) ? wire.size() - size_t(f.cut) : 1);
    }
    if (faults_.take(FaultKind::StrayBytes, answerCode_, &f)) {
        fault(f, codeName(answerCode_) + " " + hex(f.bytes));
        wire.insert(wire.begin(), f.bytes.begin(), f.bytes.end());
    }
    answerState_ = AnswerState::Queued;
    // `at` counts from the first byte on the wire, stray bytes included. If it reaches the end the
    // answer goes out whole, though the occurrence is used up.
    if (faults_.take(FaultKind::SplitAnswer, answerCode_, &f) && size_t(f.at) < wire.size()) {
        fault(f, codeName(answerCode_) + " at " + std::to_string(f.at) + " " + std::to_string(f.ms) + " ms");
        Bytes rest(wire.begin() + f.at, wire.end());
        wire.resize(size_t(f.at));
        send(due, std::move(wire), true);
        send(due + std::chrono::milliseconds(f.ms), std::move(rest), true);
        return;
    }
    send(due, std::move(wire), true);
}

// Leaves control replies in the queue. The state becomes None, so a caller that still wants the
// answer must queue it again.
void DeviceLink::dropQueuedAnswer()
{
    out_.erase(std::remove_if(out_.begin(), out_.end(), [](const Out &o) { return o.answer; }), out_.end());
    answerState_ = AnswerState::None;
}

void DeviceLink::send(Clock::time_point due, Bytes bytes, bool answer)
{
    // upper_bound places an entry behind those with the same due time, which keeps an ACK ahead of
    // the answer queued for the same moment.
    auto it = std::upper_bound(out_.begin(), out_.end(), due,
                               [](Clock::time_point t, const Out &o) { return t < o.due; });
    out_.insert(it, Out{due, std::move(bytes), answer});
}

Bytes DeviceLink::takeDue(Clock::time_point now)
{
    Bytes b;
    while (!out_.empty() && out_.front().due <= now) {
        b.insert(b.end(), out_.front().bytes.begin(), out_.front().bytes.end());
        // The first piece of a split answer already counts as sent, so the host's ACK or NAK is
        // acted on while the rest is still queued.
        if (out_.front().answer)
            answerState_ = AnswerState::Sent;
        out_.pop_front();
    }
    return b;
}

// Returns the maximum time point when nothing is pending. The frame deadline matches the >= in
// tick(), so waking exactly then ends the frame.
Clock::time_point DeviceLink::nextWake() const
{
    Clock::time_point t = Clock::time_point::max();
    if (!out_.empty())
        t = out_.front().due;
    if (in_ != In::Idle)
        t = std::min(t, lastByte_ + kInterByteTimeout);
    return t;
}

// A half-received frame is dropped without a NAK. An answer already sent but not acknowledged
// keeps its state, and the next ENQ brings it again.
void DeviceLink::disconnected()
{
    in_ = In::Idle;
    frame_.clear();
    // Bytes not yet written have nowhere to go; an answer among them waits for ENQ.
    for (const Out &o : out_)
        if (o.answer)
            answerState_ = AnswerState::Held;
    out_.clear();
}

} // namespace vavizaemu
