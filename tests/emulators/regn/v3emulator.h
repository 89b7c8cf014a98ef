#pragma once

#include "regncodes.h"
#include "responder.h"

#include <chrono>

namespace regnemu {

// Use as the version 2 emulator; script() shapes the register's answers to the next
// Add, inject() breaks the next reply, push() sends data through the standing task.
// The register's side of protocol version 3: 0xFE packets with 0xFD escapes and
// CRC-8, and the command buffer behind them (Add, Ack, Req, Abort), with scripted
// task statuses, the standing asynchronous task and pushed packets.
class V3Emulator : public Emulator
{
public:
    enum Fault {
        SilentReply,    // the next reply is not sent
        BadCrc,         // the next reply has a wrong check byte
        Garbage,        // line noise before the next reply
        BadEscape,      // the next reply holds 0xFD followed by a byte that is no escape
        StartInside,    // the next reply holds a bare 0xFE
        EmptyPacket,    // an empty packet (ID only) instead of the next reply
        OldId,          // a stale copy with the previous packet ID before the next reply
        RepeatReply,    // the next reply is sent twice
        DropConnection, // the connection is dropped instead of the next reply
    };

    // A reply is built from the task ID and the command's answer.
    using ReplyFn = std::function<Bytes(uint8_t taskId, const Bytes &answer)>;
    struct TaskScript
    {
        bool execute = true;
        ReplyFn addReply;      // answer to the Add; null: the default
        ReplyFn reqReply;      // answer to each Req of the task; null: the default
        int asyncAfterMs = -1; // >= 0: the result also comes as an asynchronous packet
        uint8_t asyncStatus = V3::Result;
        int asyncTask = -1;    // the task ID that packet names; -1: the task's own
    };
    // Default: A3 and the answer when the Add asks for a result, else A1; a Req of a
    // known task gets A3 and the answer, of an unknown one B3.
    static ReplyFn status(Bytes head, bool withAnswer = false);

    struct Add
    {
        uint8_t packetId, taskId, options;
        int password;
        Bytes command;
    };

    explicit V3Emulator(Link &link, Responder responder = echoResponder());
    ~V3Emulator() override;

    void inject(Fault fault, int times = 1) { injectFault(fault, times); }
    // Scripts the next Add of a command (not the asynchronous task's).
    void script(const TaskScript &task);
    std::vector<Add> adds() const;
    std::vector<int> acks() const;
    std::vector<int> reqs() const;
    std::vector<int> asyncArms() const;
    int aborts() const;
    int badPackets() const;
    int asyncTask() const;

    static uint8_t crc8(const Bytes &bytes);
    static Bytes packet(uint8_t id, const Bytes &data, bool badCrc = false);

private:
    struct Task
    {
        Bytes answer;
        ReplyFn reqReply;
    };
    struct Delayed
    {
        std::chrono::steady_clock::time_point due;
        uint8_t id;
        Bytes data;
    };
    void serve() override;
    bool readPacket(uint8_t &id, Bytes &data);
    bool readRaw(uint8_t &b);
    void reply(uint8_t id, const Bytes &data);
    void onAdd(uint8_t id, const Bytes &data);
    void onReq(uint8_t id, uint8_t taskId);

    std::deque<TaskScript> scripts_;
    std::map<int, Task> tasks_;
    std::vector<Delayed> delayed_;
    std::vector<Add> adds_;
    std::vector<int> acks_, reqs_, asyncArms_;
    int aborts_ = 0;
    int bad_ = 0;
    int asyncTask_ = -1;
};

}
