/*
 * Runs KkmPluginDevice against an emulated register, over a pseudo-terminal and over TCP, and
 * checks the link protocol beneath the commands. A test brings both ends up through PluginTestBed,
 * adds faults to the emulator, calls the device, and compares the answer and device state with
 * what the emulator recorded. Initialisation itself sends four commands, so the journal is cleared
 * where exact traffic matters. Link results (LinkOk, LinkNak, LinkNone) are kept apart from the
 * register's own error code throughout.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "plugintestbed.h"
#include "waituntil.h"

using vavizaemu::Bytes;
using vavizaemu::Fault;
using vavizaemu::FaultKind;

namespace {

using Codes = std::vector<uint16_t>;

// init: the set-up's beep, the readiness status, then the beep and status of a
// successful start.
const Codes InitSequence{0x13, 0x11, 0x13, 0x11};

// Needs a device that is already initialised with operator password 30, since the expected frame
// is rebuilt here with that value.
void expectHandshake(PluginTestBed &bed)
{
    // ENQ -> NAK, frame -> ACK -> answer -> ACK, and the check ENQ -> NAK.
    bed.emu.clearJournal();
    EXPECT_EQ(answered(bed.device.Beep()).id, 0);
    QVavizaCommands commands;
    commands.setUserPassword(30);
    const QByteArray frame = commands.Beep();
    Bytes expectedIn(frame.begin(), frame.end());
    // The host side should send 11 bytes in all: ENQ, the 8-byte Beep frame, ACK for the answer
    // and the closing ENQ.
    expectedIn.insert(expectedIn.begin(), vavizaemu::ENQ);
    expectedIn.push_back(vavizaemu::ACK);
    expectedIn.push_back(vavizaemu::ENQ);
    EXPECT_EQ(vavizaemu::hex(bed.emu.received()), vavizaemu::hex(expectedIn));
    // The emulator writes its reply before it records it.
    EXPECT_TRUE(vavizaemu::Emulator::waitUntil([&] { return bed.emu.sent().size() >= 2u + 6u + 1u; }, 5000));
    const Bytes out = bed.emu.sent();
    // out[3] is read below, so four bytes must be there.
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], vavizaemu::NAK);
    EXPECT_EQ(out[1], vavizaemu::ACK);
    EXPECT_EQ(out[2], vavizaemu::STX);
    // out[3] is the answer's length byte. NAK and ACK come first, the frame adds 3 to its length,
    // and a last NAK closes: with length 3 that is 2 + 3 + 3 + 1 = 9.
    EXPECT_EQ(out.size(), 2u + out[3] + 3u + 1u);
    EXPECT_EQ(out.back(), vavizaemu::NAK);
}

// By default the fault hits any command, once. Settings that belong to one kind, such as bytes,
// cut, ms or code, are filled in by the caller.
Fault fault(FaultKind kind, int command = vavizaemu::kAnyCommand, int times = 1)
{
    Fault f;
    f.kind = kind;
    f.command = command;
    f.times = times;
    return f;
}

TEST(VavizaLink, HandshakeOverPseudoTerminal)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty({{"boudrate", "9600"}})) << bed.emu.error();
    EXPECT_EQ(bed.codes(), InitSequence);
    expectHandshake(bed);
    EXPECT_TRUE(bed.device.state().isOnline);
    // expectHandshake cleared the journal, so the front entry is its Beep and not a command from
    // initialisation.
    EXPECT_EQ(bed.emu.commands().front().password, 30u);
}

TEST(VavizaLink, HandshakeOverTcp)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnTcp()) << bed.emu.error();
    EXPECT_EQ(bed.codes(), InitSequence);
    expectHandshake(bed);
}

TEST(VavizaLink, SilentRegisterIsNoLink)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty());
    // Silenced after a good start, so the online flag has to change from true to false.
    bed.emu.setSilent(true);
    EXPECT_EQ(bed.device.sendENQ(), KkmPluginDevice::LinkNone);
    EXPECT_FALSE(bed.device.state().isOnline);
    EXPECT_EQ(bed.device.state().deviceErrorCode, 255);
    QByteArray reply;
    QVavizaCommands commands;
    EXPECT_EQ(bed.device.doneCommand(commands.Beep(), reply, false), KkmPluginDevice::LinkNone);
    const Answered a = answered(bed.device.Beep());
    // With no link there is no code from the register, and the answer carries 255 instead.
    EXPECT_EQ(a.id, 255);
    EXPECT_EQ(a.text, "Ошибка исполнения команды");
    EXPECT_EQ(a.element, "Beep");
}

TEST(VavizaLink, PortIsReleasedOnlyAfterTheIdleTime)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnTcp());
    EXPECT_TRUE(bed.device.port()->isOpen());
    // Just used: stays open, however long a loaded machine took to get here.
    KkmPluginDevice::LinkTimings timings;
    timings.maxCommandPauseMs = 50;
    timings.idleSeconds = 3600;
    bed.device.setLinkTimings(timings);
    bed.device.checkPortState();
    EXPECT_TRUE(bed.device.port()->isOpen());

    timings.idleSeconds = 0; // "more than 0 whole seconds"
    bed.device.setLinkTimings(timings);
    // Idle time counts in whole seconds and must exceed the limit. 1100 ms counts as 1, which is
    // more than 0; anything under a second would leave the port open.
    QThread::msleep(1100);
    bed.device.checkPortState();
    EXPECT_FALSE(bed.device.port()->isOpen());
    // The emulator notices the closed socket a little later, so this is waited for.
    ASSERT_TRUE(vavizaemu::Emulator::waitUntil([&] { return !bed.emu.clientConnected(); }, kBoundedWaitMs));

    // The next command opens the port again.
    EXPECT_EQ(answered(bed.device.Beep()).id, 0);
    EXPECT_EQ(bed.emu.connections(), 2u);
}

TEST(VavizaLink, CommandPausesFollowTheCommand)
{
    // The argument is one byte, so two-byte commands such as 0xFF0B are all looked up under 0xFF.
    const std::pair<quint8, int> table[] = {
        {0x10, 20}, {0x11, 20}, {0x13, 3},    {0x17, 3},    {0x1A, 75}, {0x40, 7000},
        {0x41, 7000}, {0x42, 7000}, {0x85, 1000}, {0xE0, 3000}, {0xFF, 25}, {0x12, 25}, {0x8D, 25}};
    for (const auto &[command, ms] : table)
        EXPECT_EQ(KkmPluginDevice::commandPauseMs(command), ms) << int(command);
    // Tests shorten the waits; the defaults are the register's.
    EXPECT_EQ(KkmPluginDevice::LinkTimings().idleSeconds, 5);
    EXPECT_EQ(KkmPluginDevice::LinkTimings().maxCommandPauseMs, 7000);
}

struct CorruptCase {
    const char *name;
    Fault fault;
    int id;
};

TEST(VavizaLink, CorruptedAnswersAreRefusedAndReadAgain)
{
    Fault stray = fault(FaultKind::StrayBytes, 0x13);
    stray.bytes = {0x00, 0x15, 0x06, 0xFF};
    Fault shortAnswer = fault(FaultKind::ShortAnswer, 0x13);
    shortAnswer.cut = 2;
    Fault delayed = fault(FaultKind::DelayAnswer, 0x13);
    delayed.ms = 150;
    // One or two bad check bytes still end in 0 because the answer is asked for again. If every
    // answer is bad, the attempts run out and the result is 255.
    const CorruptCase cases[] = {
        {"wrong check byte once", fault(FaultKind::BadCheckByte, 0x13), 0},
        {"wrong check byte twice", fault(FaultKind::BadCheckByte, 0x13, 2), 0},
        {"wrong check byte always", fault(FaultKind::BadCheckByte, 0x13, vavizaemu::kAlways), 255},
        {"short answer", shortAnswer, 0},
        {"stray bytes before STX", stray, 0},
        {"late answer", delayed, 0},
        {"frame refused with NAK", fault(FaultKind::NakFrame, 0x13), 255},
    };
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty());
    for (const CorruptCase &c : cases) {
        // A kAlways fault would otherwise stay active for the rows after it.
        bed.emu.clearFaults();
        bed.emu.addFault(c.fault);
        // The counter runs on through all rows, so each row compares with its own starting value.
        const unsigned beeps = bed.emu.state().beeps;
        const Answered a = answered(bed.device.Beep());
        EXPECT_EQ(a.id, c.id) << c.name;
        EXPECT_EQ(a.text, c.id ? "Ошибка исполнения команды" : "Ошибок нет") << c.name;
        // Carried out once whatever happened to the answer, never twice.
        EXPECT_EQ(bed.emu.state().beeps, beeps + (c.fault.kind == FaultKind::NakFrame ? 0 : 1)) << c.name;
    }
}

TEST(VavizaLink, GarbageRepliesToEnqAreBounded)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty());
    Fault garbage = fault(FaultKind::GarbageEnqReply);
    garbage.bytes = {0x33, 0x44};
    bed.emu.addFault(garbage);
    // The garbage is used up by the first enquiry, and a repeat then gets the proper NAK.
    EXPECT_EQ(bed.device.sendENQ(), KkmPluginDevice::LinkNak);

    garbage.times = vavizaemu::kAlways;
    bed.emu.clearFaults();
    bed.emu.addFault(garbage);
    // Endless garbage has to end in LinkNone instead of an endless loop.
    EXPECT_EQ(bed.device.sendENQ(), KkmPluginDevice::LinkNone);
    EXPECT_FALSE(bed.device.state().isOnline);
}

TEST(VavizaLink, DeviceErrorIsReadFromTheRightOffset)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty());
    // This command has two bytes, so the error code sits one byte further into the answer than
    // after a one-byte command.
    Fault refusal = fault(FaultKind::DeviceError, 0xFF0B);
    refusal.code = 0x4F;
    bed.emu.addFault(refusal);
    QByteArray reply;
    QVavizaCommands commands;
    commands.setUserPassword(30);
    // LinkOk means the exchange was completed; the refusal shows in deviceErrorCode alone.
    EXPECT_EQ(bed.device.doneCommand(commands.OpenSessionFN(), reply, false), KkmPluginDevice::LinkOk);
    EXPECT_EQ(bed.device.state().deviceErrorCode, 0x4F);

    // A whole frame too short to carry a code leaves the code alone.
    bed.emu.addFault(fault(FaultKind::BareAnswer, 0x13));
    EXPECT_EQ(bed.device.doneCommand(commands.Beep(), reply, false), KkmPluginDevice::LinkOk);
    // Start byte, length, one body byte and check byte: there is no room for a code.
    EXPECT_EQ(reply.size(), 4);
    // The previous command left 0x4F, so 0 shows that an old refusal is not carried over to a new
    // command.
    EXPECT_EQ(bed.device.state().deviceErrorCode, 0);
}

TEST(VavizaLink, ExecutedCommandKeepsItsCodeWhenTheCheckGoesUnanswered)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty());
    // Silence the enquiry that follows the answer, once the frame is in.
    std::thread silencer([&] {
        if (bed.emu.waitForCommands(1, 3000))
            bed.emu.addFault(fault(FaultKind::Silence));
    });
    bed.emu.clearJournal();
    const Answered a = answered(bed.device.CutCheck(true));
    // The thread uses bed by reference, and destroying a thread that was not joined would end the
    // program.
    silencer.join();
    EXPECT_EQ(bed.emu.state().cuts, 1u);
    // The answer had already arrived, so silence on the closing enquiry must not turn 0 into 255.
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.element, "CutCheck");
}

TEST(VavizaLink, HeldAnswerAfterTheCheckIsDrained)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty());
    bed.emu.addFault(fault(FaultKind::RepeatAnswer, 0x28));
    const Answered a = answered(bed.device.OpenCashBox(1));
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(bed.emu.state().drawerOpenings, 1u);
    // The line is clean afterwards.
    EXPECT_EQ(bed.device.sendENQ(), KkmPluginDevice::LinkNak);
}

} // namespace
