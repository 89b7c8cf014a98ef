#pragma once
// A register that answers wrongly on purpose: a plan of named faults laid over
// the register model's responder, each for the next answers of one command.

#include "responder.h"

#include <deque>
#include <functional>
#include <mutex>

namespace regnemu {

class FaultPlan
{
public:
    enum Fault {
        CutShort,      // the answer ends after `value` bytes
        OtherAnswer,   // the answer the one-byte command `value` gets (a status read)
        ErrorCode,     // the register's error `value`, whatever the command was
        Silenced,      // the command is executed, then the register says nothing more
        Unplugged,     // the same, the line dropped first (TCP)
    };
    static constexpr int kAnyCommand = -1;

    explicit FaultPlan(Responder inner);
    // Serves the emulator in place of the inner responder.
    Responder responder();
    // Called from the serving thread for Silenced (false) and Unplugged (true):
    // keeps the register silent, dropping the line first when asked, until the
    // test lets it answer again. The link layer's faults do both.
    void setSilence(std::function<void(bool dropLine)> silence);

    // The fault for `times` answers of the command, after `skip` good ones.
    void add(int command, Fault fault, int value = 0, int skip = 0, int times = 1);
    void clear();
    // Answers the plan broke so far.
    int broken() const;

private:
    struct Rule
    {
        int command;
        Fault fault;
        int value;
        int skip;
        int times;
    };
    Reply answer(const Bytes &command);

    Responder inner_;
    std::function<void(bool)> silence_;
    mutable std::mutex mutex_;
    std::deque<Rule> rules_;
    int broken_ = 0;
};

}  // namespace regnemu
