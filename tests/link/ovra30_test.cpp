/*
 * Drives Ovra30Protocol against an emulated register that works with a buffer of tasks: a command
 * is put there by Add, its result comes with the reply, later by itself or on request, and the
 * next Add acknowledges a task that had a result. The tests script the emulator's status replies
 * or inject line faults, call query, and compare the answer with the numbers of Adds, Aborts and
 * executed commands. One Abort follows open, so abort counts start from 1.
 */
#include "linktest.h"

using namespace Nox::Regn::Ovra;
using regnemu::Bytes;
namespace V3 = regnemu::V3;
using regnemu::Reply;
using regnemu::V3Emulator;

namespace {

template <class LinkT = regnemu::PtyLink>
struct V3Rig
{
    explicit V3Rig(int password = 30)
    {
        Settings s = settingsFor(link);
        s.set(L"AccessPassword", password);
        p.init(s);
        p.open();
    }
    LinkT link;
    V3Emulator emu{link};
    Quick<Ovra30Protocol> p;
};

// The emulator's default answer to command 45: head U, error byte 00, then the command byte.
const Bytes kEcho{'U', 0x00, 0x45};

// Scripts the reply to one Add. withAnswer puts the answer behind the status; execute false means
// that the register has not run the command, so that a second Add does not run it twice.
V3Emulator::TaskScript addReply(Bytes head, bool withAnswer = false, bool execute = true)
{
    V3Emulator::TaskScript t;
    t.addReply = V3Emulator::status(std::move(head), withAnswer);
    t.execute = execute;
    return t;
}

}

template <class LinkT>
void roundTrip()
{
    V3Rig<LinkT> rig;
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x45, 0x10}), 2000, 5)), kEcho);
    const auto adds = rig.emu.adds();
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].options, 1);
    EXPECT_EQ(adds[0].password, 0x0030);
    EXPECT_EQ(adds[0].command, (Bytes{0x45, 0x10}));
    EXPECT_EQ(rig.emu.aborts(), 1);
    // Byte for byte: the Abort that clears the buffer after open, then the Add.
    const uint8_t id = adds[0].packetId;
    Bytes wire = V3Emulator::packet(uint8_t(id == 0 ? 220 : id - 1), {V3::Abort});
    const Bytes add = V3Emulator::packet(id, {V3::Add, 0x01, adds[0].taskId, 0x00, 0x30, 0x45, 0x10});
    wire.insert(wire.end(), add.begin(), add.end());
    EXPECT_EQ(rig.link.received(), wire);
    Bytes reply{V3::Result};
    reply.insert(reply.end(), kEcho.begin(), kEcho.end());
    EXPECT_EQ(rig.link.written(), V3Emulator::packet(id, reply));

    // The next Add first acknowledges the task that had a result.
    rig.p.query(bytes({0x45}), 2000, 5);
    EXPECT_EQ(rig.emu.acks(), std::vector<int>{adds[0].taskId});
    EXPECT_EQ(rig.emu.adds()[1].taskId, Ovra30Protocol::kLastTaskId == adds[0].taskId
                                             ? 0
                                             : adds[0].taskId + 1);
}

TEST(Ovra30, RoundTripIsByteExactOverPty)
{
    roundTrip<regnemu::PtyLink>();
}

TEST(Ovra30, RoundTripIsByteExactOverTcp)
{
    roundTrip<regnemu::TcpLink>();
}

// Flag 4 asks for the result and becomes option 1, 8 becomes 2 and 0x20 becomes 4, so 0x2D gives 1
// + 2 + 4 = 7. Without flag 4 the answer stays empty, and command 47 01 drops the option even when
// flag 4 is set.
TEST(Ovra30, FlagsBecomeAddOptions)
{
    const struct {
        Bytes command;
        int flags, options;
        Bytes answer;
    } cases[] = {
        {{0x45}, 5, 1, kEcho},
        {{0x45}, 1 | 8, 2, {}},
        {{0x45}, 1 | 0x20, 4, {}},
        {{0x45}, 0x2C | 1, 7, kEcho},
        {{0x47, 0x01}, 5, 0, {}},
    };
    V3Rig<> rig;
    for (const auto &c : cases) {
        EXPECT_EQ(toBytes(rig.p.query(CmdBuf(c.command), 2000, c.flags)), c.answer);
        EXPECT_EQ(rig.emu.adds().back().options, c.options);
        EXPECT_EQ(rig.p.lastDeviceError(), 0);
    }
}

// The rows that expect two Adds are those whose script has execute false: the register did not run
// the task, so adding it again is harmless. A stop that names our own task ends in -199 after one
// Add, while a stop on another task lets the command be added again. Result 1 means that query
// returned an empty buffer without an error.
TEST(Ovra30, EveryStatusGetsItsVerdict)
{
    using S = V3Emulator::TaskScript;
    auto req = [](S s, Bytes head, bool withAnswer = false) {
        s.reqReply = V3Emulator::status(std::move(head), withAnswer);
        return s;
    };
    // Lets the outcome arrive by itself 50 ms after the reply to the Add, against the 400 passed
    // to query.
    auto later = [](S s, uint8_t status = V3::Result, int task = -1) {
        s.asyncAfterMs = 50;
        s.asyncStatus = status;
        s.asyncTask = task;
        return s;
    };
    const struct {
        const char *name;
        std::vector<S> scripts;
        int flags;
        int result;     // 0: the echo came back
        size_t adds;    // Add commands the register saw
        int aborts;     // beyond the one after open
    } cases[] = {
        {"A1 without a result wanted", {addReply({V3::Pending})}, 1, 1, 1, 0},
        {"A2 then the asynchronous result", {later(addReply({V3::InProgress}))}, 5, 0, 1, 0},
        {"A3 with the answer", {addReply({V3::Result}, true)}, 5, 0, 1, 0},
        {"A4 with the answer", {addReply({V3::AsyncResult}, true)}, 5, 0, 1, 0},
        {"A3 without a result wanted", {addReply({V3::Result}, true)}, 1, 1, 1, 0},
        {"A8 then the asynchronous result", {later(addReply({V3::Waiting}))}, 5, 0, 1, 0},
        {"unknown status then the result", {later(addReply({0x99}))}, 5, 0, 1, 0},
        {"A7 for any task", {later(addReply({V3::Pending}), V3::AsyncError, 0x77)}, 5, 0, 1, 0},
        {"overflow: added again", {addReply({V3::Overflow}, false, false)}, 5, 0, 2, 0},
        {"unknown task: added again", {addReply({V3::NoSuchTask}, false, false)}, 5, 0, 2, 0},
        {"illegal value", {addReply({V3::IllegalValue, 0x05})}, 5, -1, 1, 0},
        {"illegal, no value", {addReply({V3::IllegalValue})}, 5, -1, 1, 0},
        {"stopped, result on request", {req(addReply({V3::Stopped}), {V3::Result}, true)}, 5, 0, 1, 1},
        {"stopped twice on this task",
         {[] {
             S s = addReply({V3::Stopped});
             s.reqReply = [](uint8_t t, const Bytes &) { return Bytes{V3::Stopped, t}; };
             return s;
         }()},
         5, -199, 1, 1},
        {"stopped on another task", {req(addReply({V3::Stopped}, false, false), {V3::Stopped, 0xD0})}, 5, 0, 2, 1},
        {"stopped, task unknown", {req(addReply({V3::Stopped}, false, false), {V3::NoSuchTask})}, 5, 0, 2, 0},
        {"results without data", {req(addReply({V3::Result}), {V3::Result})}, 5, -15, 1, 0},
        {"stopped, no word", {req(addReply({V3::Stopped}, false, false), {V3::InProgress})}, 5, 0, 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        V3Rig<> rig;
        for (const auto &s : c.scripts)
            rig.emu.script(s);
        CmdBuf answer;
        const int code = codeOf([&] { answer = rig.p.query(bytes({0x45}), 400, c.flags); });
        if (c.result == 1) {
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(answer.is_empty());
            EXPECT_EQ(rig.p.lastDeviceError(), 0);
        } else {
            EXPECT_EQ(code, c.result);
            if (code == 0) {
                EXPECT_EQ(toBytes(answer), kEcho);
            }
        }
        EXPECT_EQ(rig.emu.adds().size(), c.adds);
        EXPECT_TRUE(waitUntil([&] { return rig.emu.aborts() == 1 + c.aborts; })) << rig.emu.aborts();
        EXPECT_LE(rig.emu.commands().size(), 1u);
    }
}

// A failed command costs one Abort whether or not flag 1 throws the error, so the count goes from
// 1 to 2 to 3. Error 502 is 0x1F6 and travels low byte first as F6 01, which maps to -4034.
TEST(Ovra30, DeviceErrorAbortsTheBuffer)
{
    V3Rig<> rig;
    rig.emu.setResponder([](const Bytes &) { return Reply::error(502); });
    EXPECT_EQ(codeOf([&] { rig.p.query(bytes({0x3F}), 2000, 5); }), Nox::Result::BadFfdVersion);
    EXPECT_TRUE(waitUntil([&] { return rig.emu.aborts() == 2; }));
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x3F}), 2000, 4)), (Bytes{'U', 0xF6, 0x01}));
    EXPECT_EQ(rig.p.lastError(), -4034);
    EXPECT_TRUE(waitUntil([&] { return rig.emu.aborts() == 3; }));
    rig.emu.setResponder([](const Bytes &) { return Reply::error(0x76); });
    EXPECT_EQ(codeOf([&] { rig.p.query(bytes({0x3F}), 2000, 5); }), Nox::Result::PreviousNotFinished);
}

// A damaged or lost reply is made good without running the command again: after two successful
// queries the register has run exactly 2 commands. When it stays quiet, query ends in -1 after a
// single Add, although the command did run.
TEST(Ovra30, RecoveryFromBadPacketsNeverRunsACommandTwice)
{
    using F = V3Emulator::Fault;
    const struct {
        const char *name;
        F fault;
        int times;
        int result;
    } cases[] = {
        {"bad check", F::BadCrc, 1, 0},
        {"empty packet", F::EmptyPacket, 1, 0},
        {"bad escape", F::BadEscape, 1, 0},
        {"start inside", F::StartInside, 1, 0},
        {"lost reply", F::SilentReply, 1, 0},
        {"stale copy first", F::OldId, 1, 0},
        {"line noise", F::Garbage, 1, 0},
        {"reply twice", F::RepeatReply, 1, 0},
        {"register gone quiet", F::SilentReply, 1000, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        V3Rig<> rig;
        rig.emu.inject(c.fault, c.times);
        CmdBuf answer;
        EXPECT_EQ(codeOf([&] { answer = rig.p.query(bytes({0x45}), 300, 5); }), c.result);
        if (c.result == 0) {
            EXPECT_EQ(toBytes(answer), kEcho);
            // The line is clean for the next command.
            EXPECT_EQ(toBytes(rig.p.query(bytes({0x45}), 300, 5)), kEcho);
            EXPECT_EQ(rig.emu.commands().size(), 2u);
        } else {
            EXPECT_EQ(rig.emu.commands().size(), 1u);
            EXPECT_EQ(rig.emu.adds().size(), 1u);
        }
    }
    EXPECT_NE(logText().find("EC_NOT_CONNECT"), std::string::npos);
}

// The command has run when the connection drops, so query reconnects and still brings back the
// echo with one execution; a count of 2 or more accepted connections shows the reconnect.
TEST(Ovra30, DroppedConnectionIsRecoveredByRequest)
{
    V3Rig<regnemu::TcpLink> rig;
    rig.emu.inject(V3Emulator::DropConnection);
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x45}), 300, 5)), kEcho);
    EXPECT_EQ(rig.emu.commands().size(), 1u);
    EXPECT_GE(rig.link.acceptedConnections(), 2);
}

TEST(Ovra30, ListenOnlyDisabledAndLimits)
{
    V3Rig<> rig;
    rig.p.errorOvraToRegn(1);
    // A listen clears the last device error and adds no task.
    EXPECT_TRUE(rig.p.query(CmdBuf(), 5, 3).is_empty());
    EXPECT_EQ(rig.p.lastDeviceError(), 0);
    EXPECT_TRUE(rig.emu.adds().empty());

    // The transport takes at most 16382 data bytes and an Add puts 5 in front of the command, so
    // this one would make 16387 and is refused before anything is added.
    EXPECT_EQ(codeOf([&] { rig.p.query(CmdBuf(16382), 300, 5); }), Nox::Result::BadValue);
    EXPECT_TRUE(rig.emu.adds().empty());

    rig.p.close();
    EXPECT_EQ(codeOf([&] { rig.p.query(bytes({0x45}), 300, 5); }), Nox::Result::NoLink);
    EXPECT_TRUE(rig.p.query(CmdBuf(), 5, 3).is_empty());
    EXPECT_EQ(rig.p.protocol(), 2);
}

// The counter is shared and may start anywhere, so the test first runs it up to 220. The cycle has
// 221 values, which 300 steps are enough to cover.
TEST(Ovra30, TaskIdsWrapAfter220)
{
    int id = Ovra30Protocol::nextTID();
    for (int guard = 0; id != 220 && guard < 300; ++guard)
        id = Ovra30Protocol::nextTID();
    EXPECT_EQ(id, 220);
    EXPECT_EQ(Ovra30Protocol::nextTID(), 0);
}

// The limit is 236 bytes on the wire, and FD and FE count twice, so 118 of them fill a piece: 300
// = 118 + 118 + 64.
TEST(Ovra30, Splitting)
{
    Ovra30Protocol p;
    const struct {
        CmdBuf data;
        std::vector<int> sizes;
    } cases[] = {
        {CmdBuf(300), {236, 64}},
        {CmdBuf(), {}},
        {CmdBuf(236), {236}},
        {filled(300, 0xFE), {118, 118, 64}},
        {filled(120, 0xFD), {118, 2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pieceSizes(p, c.data), c.sizes);
}

TEST(Ovra30, PasswordNeverReachesTheLog)
{
    V3Rig<> rig(4321);
    rig.p.query(bytes({0x45}), 2000, 5);
    EXPECT_EQ(rig.emu.adds()[0].password, 0x4321);
    {
        // The range counts from the start of the command, not of the packet, where task ID and
        // password come first.
        Nox::Ports::ScopedDumpMask mask({{1, 2}});
        rig.p.query(bytes({0x45, 0x87, 0x65}), 2000, 5);
    }
    EXPECT_EQ(rig.emu.adds()[1].command, (Bytes{0x45, 0x87, 0x65}));
    const std::string log = logText();
    EXPECT_NE(log.find("send  transport"), std::string::npos);
    EXPECT_EQ(log.find("43 21"), std::string::npos);
    EXPECT_EQ(log.find("87 65"), std::string::npos);
}
