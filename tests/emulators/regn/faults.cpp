/*
 * Lays planned faults over another responder. Each command is matched against the rules in the
 * order they were added, and the first match decides between the inner answer and a broken one.
 * Rules, silence callback and count share one mutex, held only while a rule is chosen.
 */
#include "faults.h"

namespace regnemu {

FaultPlan::FaultPlan(Responder inner) : inner_(std::move(inner)) {}

Responder FaultPlan::responder()
{
    // The returned function holds a bare pointer to this plan, which must outlive it.
    return [this](const Bytes &command) { return answer(command); };
}

void FaultPlan::setSilence(std::function<void(bool dropLine)> silence)
{
    std::lock_guard<std::mutex> lock(mutex_);
    silence_ = std::move(silence);
}

void FaultPlan::add(int command, Fault fault, int value, int skip, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.push_back({command, fault, value, skip, times});
}

void FaultPlan::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.clear();
}

int FaultPlan::broken() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return broken_;
}

Reply FaultPlan::answer(const Bytes &command)
{
    // Zero times marks that no fault applies.
    Rule rule{kAnyCommand, CutShort, 0, 0, 0};
    std::function<void(bool)> silence;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = rules_.begin(); it != rules_.end(); ++it) {
            if (it->command != kAnyCommand && (command.empty() || command[0] != it->command))
                continue;
            // A skipped answer still uses up the match: with skip 1 and times 2, the first answer
            // is good, the next two are broken, then the rule goes.
            if (it->skip > 0) {
                --it->skip;
                break;
            }
            rule = *it;
            if (--it->times <= 0)
                rules_.erase(it);
            ++broken_;
            // Copied so it can run unlocked: it may block while the test calls add() or clear().
            silence = silence_;
            break;
        }
    }
    if (rule.times <= 0)
        return inner_(command);
    switch (rule.fault) {
    case CutShort: {
        Reply r = inner_(command);
        if (r.bytes.size() > size_t(rule.value))
            r.bytes.resize(size_t(rule.value));
        return r;
    }
    case OtherAnswer:
        // The real command never reaches the model here, nor for ErrorCode; the other faults do
        // execute it.
        return inner_(Bytes{uint8_t(rule.value)});
    case ErrorCode:
        return Reply::error(rule.value);
    case Silenced:
    case Unplugged: {
        Reply r = inner_(command);
        if (silence)
            silence(rule.fault == Unplugged);
        return r;
    }
    }
    return inner_(command);
}

}  // namespace regnemu
