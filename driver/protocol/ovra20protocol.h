#pragma once

#include "ovraprotocol.h"

namespace Nox {
namespace Regn {
namespace Ovra {

// Link protocol version 2: half-duplex ENQ/ACK handshake, STX..ETX frames with
// DLE stuffing and an XOR check, EOT to hand the line over.
class Ovra20Protocol : public OvraProtocol
{
public:
    static constexpr unsigned char ENQ = 0x05, ACK = 0x06, NAK = 0x15, STX = 0x02, ETX = 0x03,
                               EOT = 0x04, DLE = 0x10;
    // Exchange status bits.
    enum Status { Conflict = 1, NotAcknowledged = 2, OtherData = 4, MoreData = 8 };
    static constexpr int kFrameBuffer = 1024;
    // The poll pass's pause while it only listens.
    static constexpr int kListenPauseMs = 100;
    // Scanner or tunnel frames the register may send before one answer.
    static constexpr int kInterleavedFrames = 64;

    Ovra20Protocol();
    ~Ovra20Protocol() override;

    CmdBuf query(const CmdBuf &command, int timeout, int flags) override;
    void setTimeout(int which, int milliseconds) override;
    void restoreTimeouts() override;
    int timeout(int which) const { return which >= 1 && which <= 8 ? t_[which].load() : 0; }
    int protocol() const override { return 1; }
    void init(const Settings &settings) override;
    void startWaitAsync() override;
    void stopWaitAsync() override;
    void splitData(const CmdBuf &data, std::vector<CmdBuf> &pieces) override;
    void thread_routine() override;

    // STX, password (unless negative) and command stuffed, ETX, check; ranges get
    // the positions of the password bytes and of the masked command bytes.
    static CmdBuf buildFrame(const CmdBuf &command, int password,
                             const Nox::Ports::ByteRanges &commandMask,
                             Nox::Ports::ByteRanges *secret = nullptr);

protected:
    CmdBuf exchange(const CmdBuf &command, int &status, int timeout, int flags) override;

private:
    CmdBuf doQuery(const CmdBuf &command, int &status, int timeout, int flags);
    // Waits for the register's next frame (the answer to `command`) and reads it.
    CmdBuf receiveAnswer(unsigned char command, int &status, int timeout, int flags);
    CmdBuf readAnswer(unsigned char command, int &status, int flags);
    void requestLine(int &status);
    bool sendFrame(const CmdBuf &command, int &status);
    void waitForAnswer(int timeout, bool listenOnly, bool &nothing);
    CmdBuf acceptAnswer();
    CmdBuf dispatch(const CmdBuf &answer, unsigned char command, int &status, int flags);
    int readOne(unsigned char &b, int timeout);
    void put(unsigned char b);
    [[noreturn]] void fail(int step, int code);
    [[noreturn]] void giveUp();

    std::atomic<int> t_[9];
};

}
}
}
