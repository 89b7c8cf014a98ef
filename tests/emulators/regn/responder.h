#pragma once

#include "emulink.h"

#include <functional>

namespace regnemu {

// What the emulated register does with one command: the answer bytes it sends back.
struct Reply
{
    Bytes bytes;
    // Answer code 'U' followed by the register's error code; codes above 245 take
    // a second byte, low byte first, as the register's error table numbers them.
    static Reply error(int code, uint8_t answerCode = 'U');
    static Reply ok(const Bytes &data = {});
};

using Responder = std::function<Reply(const Bytes &command)>;

// 'U', no error, then the command code: enough for a driver to see its own command come back.
Responder echoResponder();

}

#include <atomic>
#include <deque>
#include <map>
#include <thread>

namespace regnemu {

// Shared skeleton of both emulators: the serving thread, the responder, scripted
// faults (counted per kind) and the record of executed commands.
class Emulator
{
public:
    explicit Emulator(Link &link, Responder responder);
    virtual ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    void setResponder(Responder responder);
    // Commands the register executed, in order, without password or buffer framing.
    std::vector<Bytes> commands() const;
    // Bytes the register sends by itself once the line allows it.
    void push(const Bytes &data);
    bool pushPending() const;
    // Data the register sends as answers of their own just before the next
    // command's answer, in order (scanner frames: data beginning 0xFE; version 2).
    void sendBeforeNextAnswer(const Bytes &data);
    // Ends the current connection from the serving thread, as a register that
    // lost power would, at the next moment the line is idle (TCP only).
    void dropConnectionWhenIdle() { dropWanted_ = true; }
    // Forgets every scripted fault not yet taken: the register answers again.
    void clearFaults();
    Link &link() { return link_; }

protected:
    // Call at the end of the derived constructor; the derived destructor calls stop().
    void start();
    void stop();
    virtual void serve() = 0;
    void injectFault(int kind, int times);
    bool takeFault(int kind);
    Bytes execute(const Bytes &command);
    // The same in two steps, for a link that acknowledges a command before it
    // answers: the record goes first, so a host that returns on the
    // acknowledgement finds the command recorded.
    void record(const Bytes &command);
    Bytes answer(const Bytes &command);
    bool takePush(Bytes &data);
    void unpush(const Bytes &data);
    // All queued at this moment: what is queued later waits for the next answer.
    std::deque<Bytes> takeBeforeAnswers();
    bool stopping() const { return stop_; }

    Link &link_;
    mutable std::mutex mutex_;

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropWanted_{false};
    Responder responder_;
    std::map<int, int> faults_;
    std::vector<Bytes> commands_;
    std::deque<Bytes> pushes_;
    std::deque<Bytes> beforeAnswer_;
};

}
