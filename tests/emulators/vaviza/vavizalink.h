#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "vavizafault.h"
#include "vavizaframe.h"
#include "vavizaregister.h"

// The register's side of the link: answers ENQ, takes command frames,
// acknowledges them, carries them out and offers the answer until the host
// acknowledges it. Driven by bytes and the clock; I/O is the caller's.
namespace vavizaemu {

using Clock = std::chrono::steady_clock;

// A command as the register understood it, with its answer.
struct CommandRecord {
    uint16_t code = 0;       // 0xFFxx for extended commands
    uint32_t password = 0;
    Bytes data;              // after the password
    uint8_t error = 0;
    Bytes answer;            // answer data after the error code
    bool faulted = false;    // refused by a scripted device error
};

struct LogEntry {
    double seconds = 0;      // since the emulator was created
    std::string tag;         // START, CONNECT, DISCONNECT, RX, TX, CMD, PRINT, FAULT, LINK
    std::string text;
};

// What the journal keeps in memory at most; the oldest half goes beyond it.
// The record file has everything.
constexpr size_t kMaxJournalEntries = 200000;
constexpr size_t kMaxJournalBytes = 4 * 1024 * 1024;

// Everything the emulator saw and did. Not locked: its owner locks.
class Journal
{
public:
    Journal();
    ~Journal();
    bool openFile(const std::string &path);
    void add(const std::string &tag, const std::string &text);
    void bytes(bool received, const uint8_t *data, size_t size);
    void command(const CommandRecord &c);
    void clear();

    std::vector<LogEntry> entries;
    std::vector<CommandRecord> commands;
    Bytes received, sent;

private:
    Clock::time_point start_;
    std::FILE *file_ = nullptr;
};

// A byte the host started a frame with but did not finish within this time
// is dropped and answered NAK.
constexpr std::chrono::milliseconds kInterByteTimeout{250};

class DeviceLink
{
public:
    DeviceLink(Register &reg, FaultPlan &faults, Journal &journal);

    void input(const uint8_t *data, size_t size, Clock::time_point now);
    // Drops a frame left unfinished for too long.
    void tick(Clock::time_point now);
    // Bytes due for sending by now, in order.
    Bytes takeDue(Clock::time_point now);
    // When tick or takeDue next has something to do; max() when nothing waits.
    Clock::time_point nextWake() const;
    // The host went away: an unfinished frame is dropped; a waiting answer stays.
    void disconnected();

private:
    enum class AnswerState { None, Queued, Held, Sent };
    struct Out {
        Clock::time_point due;
        Bytes bytes;
        bool answer;
    };

    void byte(uint8_t b, Clock::time_point now);
    void enq(Clock::time_point now);
    void frameDone(Clock::time_point now);
    void send(Clock::time_point due, Bytes bytes, bool answer = false);
    void queueAnswer(Clock::time_point due);
    void dropQueuedAnswer();
    void fault(const Fault &f, const std::string &detail);

    Register &reg_;
    FaultPlan &faults_;
    Journal &journal_;

    enum class In { Idle, Length, Body } in_ = In::Idle;
    Bytes frame_;           // LEN, body, check byte
    size_t need_ = 0;
    Clock::time_point lastByte_;

    std::deque<Out> out_;
    AnswerState answerState_ = AnswerState::None;
    Bytes answer_;          // the answer frame as it should be
    uint16_t answerCode_ = 0;
};

} // namespace vavizaemu
