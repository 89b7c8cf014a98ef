#pragma once

#include "ovra30transport.h"
#include "ovraprotocol.h"

#include <initializer_list>

namespace Nox {
namespace Regn {
namespace Ovra {

// Protocol version 3: every command is a task in the register's command buffer
// (Add, Ack, Req, Abort), and a standing asynchronous task brings the data the
// register pushes by itself to a background poll thread.
class Ovra30Protocol : public OvraProtocol, public Ovra30Transport
{
public:
    enum Flag { ResultExpected = 4, AddOption1 = 8, AddOption2 = 0x20, NoWait = 0x40 };
    enum Status { NotSent = 4, PushedData = 0x10 };
    enum Verdict {
        WaitOn = 1,
        AddAgain = 2,
        AsyncAnswer = 3,
        AsyncA7 = 4,
        NotConnected = 5,
        DoneNoAnswer = 6,
        Result = 7,
        StoppedAgain = 8,
    };
    static constexpr int kLastTaskId = 220;
    static constexpr int kAsyncIdle = 5000;
    // The poll pass's pause while it only listens, and after a failed listen.
    static constexpr int kListenPauseMs = 20, kListenErrorPauseMs = 1000;

    Ovra30Protocol();
    ~Ovra30Protocol() override;

    CmdBuf query(const CmdBuf &command, int timeout, int flags) override;
    void setTimeout(int, int) override {}
    void restoreTimeouts() override {}
    int protocol() const override { return 2; }
    int open() override;
    void init(const Settings &settings) override;
    void startWaitAsync() override;
    void stopWaitAsync() override;
    void splitData(const CmdBuf &data, std::vector<CmdBuf> &pieces) override;
    void thread_routine() override;

    static int nextTID();
    void sendAck(int task = -1);
    void sendAbort(bool rearm);
    void reinitWaitAsync(bool force);
    int asyncTask() const { return asyncTask_; }
    bool asyncArmed() const { return asyncArmed_; }

protected:
    CmdBuf exchange(const CmdBuf &command, int &status, int timeout, int flags) override;
    void afterExchange(int status) override;
    void beforeResend() override { startWaitAsyncIfNeeded(); }

private:
    int addCommand(const CmdBuf &command, int task, int flags);
    int sendReq(int task);
    // Writes one buffer command, logged under its title; returns its packet ID.
    int sendCommand(std::initializer_list<unsigned char> bytes, const std::wstring &title,
                    bool async = false);
    void sendAsyncAck(int task);
    int verdictOf(const CmdBuf &packet, int flags, int task, CmdBuf &data);
    int waitForAnswer(int task, int flags, int timeout, int packetId, CmdBuf &data);
    int stoppedHandling(int task, CmdBuf &data);
    int badPacketRecovery(int task, int flags, int timeout, CmdBuf &data);
    bool deliverPushed(const CmdBuf &data);
    void processError(unsigned char command, const CmdBuf &answer, int flags);

    std::atomic<int> ackPending_{-1};
    std::atomic<int> lastAcked_{-1};
    std::atomic<int> asyncTask_{-1};
    std::atomic<int> asyncRequest_{-1};
    std::atomic<bool> abortNeeded_{true};
    std::atomic<bool> asyncArmed_{false};
    std::atomic<int> idle_{0};
};

}
}
}
