/*
 * Builds the register's answer bytes and runs the thread that serves one link. The loop in start()
 * calls the derived class's serve() over and over; that passes a command to execute(), or to
 * record() and then answer(), which asks the current responder for the bytes. The responder,
 * queues, fault counts and command record are used under mutex_, while the stop and drop requests
 * are atomic flags.
 */
#include "responder.h"

namespace regnemu {

Reply Reply::error(int code, uint8_t answerCode)
{
    Reply r;
    r.bytes.push_back(answerCode);
    r.bytes.push_back(uint8_t(code & 0xFF));
    if (code > 0xFF)
        r.bytes.push_back(uint8_t(code >> 8));
    return r;
}

Reply Reply::ok(const Bytes &data)
{
    Reply r;
    r.bytes.reserve(data.size() + 2);
    r.bytes.push_back('U');
    r.bytes.push_back(0x00);
    for (uint8_t b : data)
        r.bytes.push_back(b);
    return r;
}

Responder echoResponder()
{
    return [](const Bytes &command) {
        return Reply::ok(command.empty() ? Bytes{} : Bytes{command[0]});
    };
}

}

namespace regnemu {

Emulator::Emulator(Link &link, Responder responder)
    : link_(link), responder_(std::move(responder))
{
}

Emulator::~Emulator() = default;

void Emulator::start()
{
    thread_ = std::thread([this] {
        while (!stop_) {
            // exchange() reads and clears the request in one step, so it is acted on once, and
            // between two serve() calls.
            if (dropWanted_.exchange(false))
                link_.dropConnection();
            serve();
            link_.exchangeOver();
        }
    });
}

// The loop looks at the flag only between serve() calls, so the join lasts until the current one
// returns. The derived destructor has to do this, as the thread still calls its serve().
void Emulator::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void Emulator::setResponder(Responder responder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
}

std::vector<Bytes> Emulator::commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

void Emulator::push(const Bytes &data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pushes_.push_back(data);
}

bool Emulator::pushPending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !pushes_.empty();
}

bool Emulator::takePush(Bytes &data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pushes_.empty())
        return false;
    data = pushes_.front();
    pushes_.pop_front();
    return true;
}

void Emulator::sendBeforeNextAnswer(const Bytes &data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    beforeAnswer_.push_back(data);
}

std::deque<Bytes> Emulator::takeBeforeAnswers()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<Bytes> taken;
    taken.swap(beforeAnswer_);
    return taken;
}

void Emulator::unpush(const Bytes &data)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Back at the front, so a push that failed keeps its place before later ones.
    pushes_.push_front(data);
}

void Emulator::injectFault(int kind, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[kind] += times;
}

void Emulator::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

bool Emulator::takeFault(int kind)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = faults_.find(kind);
    if (it == faults_.end() || it->second <= 0)
        return false;
    --it->second;
    return true;
}

Bytes Emulator::execute(const Bytes &command)
{
    record(command);
    return answer(command);
}

void Emulator::record(const Bytes &command)
{
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(command);
}

Bytes Emulator::answer(const Bytes &command)
{
    Responder r;
    {
        // Copied under the lock but called without it: a responder that itself calls push() or
        // commands() would otherwise deadlock on mutex_.
        std::lock_guard<std::mutex> lock(mutex_);
        r = responder_;
    }
    return r ? r(command).bytes : Bytes{};
}

}
