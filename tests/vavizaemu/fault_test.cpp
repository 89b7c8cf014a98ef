/*
 * Checks how scripted faults disturb the link, and that normal service returns once they are used
 * up. The tests turn a text script into a Fault, add it to the emulator and then play the host
 * byte by byte, or through cmd() where only the result counts. Matching occurrences use a fault
 * up, so the order of the commands in a test decides which of them is hit. The last test checks
 * the script parser alone, without an emulator.
 */
#include "emulatorfixture.h"

using namespace vavizaemu;
using Bytes = VavizaClient::Bytes;

namespace {

// Well inside every scripted delay below, so "not yet" cannot be a race.
constexpr int kNotYetMs = 60;
// Has to equal the ms=400 written in the scripts. Reads that wait for a late byte allow five times
// as much, 2000 ms.
constexpr int kDelayMs = 400;

// A bad script fails the test at EXPECT_TRUE, but the function still returns, so the test goes on
// with whatever f holds.
Fault fault(const std::string &script)
{
    Fault f;
    std::string why;
    EXPECT_TRUE(parseFault(script, &f, &why)) << why;
    return f;
}

} // namespace

class FaultTest : public EmulatorTest
{
protected:
    void SetUp() override { start(Transport::Tcp); }

    // ENQ, NAK, the frame; returns the reply to the frame.
    int sendFrame(uint16_t code, const Bytes &data = {})
    {
        EXPECT_EQ(host.enq(), 0x15);
        host.write(VavizaClient::frame(VavizaClient::body(code, kOperator, data)));
        return host.readByte();
    }
};

TEST_F(FaultTest, SilentRegisterAnswersNothingAndDoesNothing)
{
    emu->setSilent(true);
    host.write({0x05});
    EXPECT_EQ(host.readByte(kNotYetMs * 3), -1);
    host.write(VavizaClient::frame(VavizaClient::body(0xE0, kOperator)));
    EXPECT_TRUE(host.readUntilQuiet().empty());
    EXPECT_FALSE(emu->state().sessionOpen);

    emu->setSilent(false);
    // Error 0 and not "already open" shows that the frame sent during the silence was not kept and
    // carried out later.
    EXPECT_EQ(cmd(0xE0).error(), 0);
    EXPECT_TRUE(emu->state().sessionOpen);
}

TEST_F(FaultTest, SilenceOfOneCommandLeavesTheRestAnswered)
{
    // With cmd= the ENQ before the frame is still answered, which sendFrame() checks; only the
    // frame itself meets silence.
    emu->addFault(fault("silence:cmd=e0,times=always"));
    EXPECT_EQ(sendFrame(0xE0), -1);
    EXPECT_EQ(cmd(0x13).error(), 0);
    EXPECT_EQ(emu->state().beeps, 1u);
    EXPECT_FALSE(emu->state().sessionOpen);
}

TEST_F(FaultTest, SkippedOccurrencesPassFirst)
{
    // A register that dies in the middle of an operation: two commands, then nothing.
    emu->addFault(fault("silence:skip=4,times=always"));
    EXPECT_EQ(cmd(0x13).error(), 0);  // ENQ and frame: two occurrences
    EXPECT_EQ(cmd(0x13).error(), 0);
    // The fifth occurrence: without cmd= an ENQ counts as well as a frame, so skip=4 is spent on
    // two whole commands.
    EXPECT_EQ(host.enq(), -1);
    EXPECT_EQ(emu->state().beeps, 2u);

    emu->clearFaults();
    // With cmd=13 the first frame is skipped, the second gets 0x50, and the fault, which acts once
    // by default, is gone for the third.
    emu->addFault(fault("error:cmd=13,code=0x50,skip=1"));
    EXPECT_EQ(cmd(0x13).error(), 0);
    EXPECT_EQ(cmd(0x13).error(), 0x50);
    EXPECT_EQ(cmd(0x13).error(), 0);
}

TEST_F(FaultTest, NakedFrameIsNotCarriedOutAndTheRepeatIs)
{
    emu->addFault(fault("nak:cmd=e0"));
    EXPECT_EQ(sendFrame(0xE0), 0x15);
    // A refused frame is not recorded, so the size of 1 below counts the repeat alone.
    EXPECT_TRUE(emu->commands().empty());
    EXPECT_EQ(cmd(0xE0).error(), 0);
    EXPECT_EQ(emu->commands().size(), 1u);
    EXPECT_TRUE(emu->state().sessionOpen);
}

TEST_F(FaultTest, DeviceErrorRefusesWithoutChangingState)
{
    emu->addFault(fault("error:cmd=e0,code=0x4e,times=2"));
    EXPECT_EQ(cmd(0x13).error(), 0) << "other commands are not touched";
    for (int i = 0; i < 2; ++i) {
        const auto e = cmd(0xE0);
        EXPECT_EQ(e.error(), 0x4E);
        // STX, LEN, code, error and check byte.
        EXPECT_EQ(e.answer.size(), 5u) << "a refusal carries no data";
    }
    EXPECT_FALSE(emu->state().sessionOpen);
    EXPECT_EQ(cmd(0xE0).error(), 0) << "used up after two";
    EXPECT_TRUE(emu->faults().empty());

    emu->addFault(fault("error:cmd=ff01,code=255,times=always"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cmd(0xFF01).error(), 255);
    // A command refused by a fault is still recorded, marked as faulted.
    EXPECT_TRUE(emu->commands().back().faulted);
}

// Faults on the answer's way out: the host sees the damage, rejects the
// answer with NAK and gets a good one (each fault is once).
TEST_F(FaultTest, DamagedAnswerComesRightAfterNak)
{
    struct Case {
        const char *script;
        // Derives the damaged bytes from the good answer, so a case states exactly what its fault
        // may change.
        Bytes (*expectDamaged)(const Bytes &good);
    };
    const Case cases[] = {
        {"bad-check", [](const Bytes &g) { Bytes b = g; b.back() ^= 0x5A; return b; }},
        {"short:cut=3", [](const Bytes &g) { return Bytes(g.begin(), g.end() - 3); }},
        {"bare-answer", [](const Bytes &) { return VavizaClient::frame({0x1A}); }},
        {"bad-len:len=0x90", [](const Bytes &g) { Bytes b = g; b[1] = 0x90; return b; }},
        {"bad-len:len=3", [](const Bytes &g) { Bytes b = g; b[1] = 3; return b; }},
        {"stray:bytes=aa5500", [](const Bytes &g) {
             // The vector starts filled with zeros, so b[2] already is the 00 of aa5500.
             Bytes b(3 + g.size());
             b[0] = 0xAA;
             b[1] = 0x55;
             std::copy(g.begin(), g.end(), b.begin() + 3);
             return b;
         }},
    };
    // Read before any fault is added, as the pattern for the answers below. Its 12 bytes are STX,
    // LEN, code, error, operator, a six-byte value and the check byte.
    const auto good = cmd(0x1A, {241});
    ASSERT_EQ(good.answer.size(), 12u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        emu->addFault(fault(c.script));
        ASSERT_EQ(sendFrame(0x1A, {241}), 0x06);
        EXPECT_EQ(host.readUntilQuiet(), c.expectDamaged(good.answer));
        // The fault was spent on the first sending, so NAK brings the whole answer. The ACK after
        // it clears the answer; otherwise the next case's ENQ would not get the 0x15 that
        // sendFrame() expects.
        host.write({0x15});
        EXPECT_EQ(host.readFrame(), good.answer);
        host.write({0x06});
    }
}

TEST_F(FaultTest, GarbageReplyToEnqThenNormalService)
{
    emu->addFault(fault("garbage-enq:bytes=33"));
    EXPECT_EQ(host.enq(), 0x33);
    // The odd byte takes the place of the usual reply: no NAK follows it.
    EXPECT_TRUE(host.readUntilQuiet().empty());
    EXPECT_EQ(host.enq(), 0x15);
}

TEST_F(FaultTest, LateRepliesComeLate)
{
    struct Case {
        const char *script;
        bool frame;  // provoked by a frame, else by ENQ
    };
    for (const Case c : {Case{"delay-enq:ms=400", false}, Case{"delay-ack:ms=400", true}}) {
        SCOPED_TRACE(c.script);
        emu->addFault(fault(c.script));
        if (c.frame) {
            ASSERT_EQ(host.enq(), 0x15);
            host.write(VavizaClient::frame(VavizaClient::body(0x13, kOperator)));
        } else {
            host.write({0x05});
        }
        // The first read shows that the reply is really held back, the second waits out the rest
        // of the delay.
        EXPECT_EQ(host.readByte(kNotYetMs), -1);
        EXPECT_EQ(host.readByte(kDelayMs * 5), c.frame ? 0x06 : 0x15);
        if (c.frame) {
            EXPECT_EQ(host.readFrame().size(), 6u) << "the answer follows its ACK";
            host.write({0x06});
        }
    }
}

TEST_F(FaultTest, EnqWhileTheAnswerIsLateGetsAckThenTheAnswer)
{
    emu->addFault(fault("delay-answer:ms=400"));
    // The delay lies between the ACK and the answer, so the ACK itself comes on time.
    ASSERT_EQ(sendFrame(0x13), 0x06);
    EXPECT_TRUE(host.readFrame(kNotYetMs).empty());
    // Still preparing: ACK, and the answer follows once, when ready.
    EXPECT_EQ(host.enq(), 0x06);
    const Bytes answer = host.readFrame(kDelayMs * 5);
    ASSERT_EQ(answer.size(), 6u);
    EXPECT_EQ(answer[2], 0x13);
    EXPECT_TRUE(host.readUntilQuiet().empty());
    host.write({0x06});
    EXPECT_EQ(host.enq(), 0x15);
}

TEST_F(FaultTest, HeldAnswerWaitsForEnq)
{
    // The answer does not leave by itself; ENQ gets ACK and brings it out.
    emu->addFault(fault("hold-answer:cmd=13"));
    ASSERT_EQ(sendFrame(0x13), 0x06);
    EXPECT_TRUE(host.readUntilQuiet().empty());
    EXPECT_EQ(emu->state().beeps, 1u) << "carried out all the same";
    EXPECT_EQ(host.enq(), 0x06);
    EXPECT_EQ(host.readFrame().size(), 6u);
    host.write({0x06});
    EXPECT_EQ(host.enq(), 0x15);
}

TEST_F(FaultTest, RepeatedAnswerIsOfferedOnceMoreAfterAck)
{
    emu->addFault(fault("repeat-answer"));
    const auto first = cmd(0x1A, {241});
    ASSERT_FALSE(first.answer.empty());
    EXPECT_EQ(host.enq(), 0x06);
    EXPECT_EQ(host.readFrame(), first.answer);
    host.write({0x06});
    // The second ACK ends it: the fault adds a single extra offer.
    EXPECT_EQ(host.enq(), 0x15);
}

TEST(FaultScript, ParsesEveryKeyAndRefusesBadText)
{
    Fault f;
    std::string why;
    // cmd= is hexadecimal without a prefix, while code= takes decimal or 0x numbers.
    ASSERT_TRUE(parseFault("error:cmd=ff46,code=0x72,times=always", &f, &why)) << why;
    EXPECT_EQ(f.kind, FaultKind::DeviceError);
    EXPECT_EQ(f.command, 0xFF46);
    EXPECT_EQ(f.code, 0x72);
    EXPECT_EQ(f.times, kAlways);
    ASSERT_TRUE(parseFault("short:cut=2,times=3,skip=4", &f, &why));
    EXPECT_EQ(f.cut, 2);
    EXPECT_EQ(f.skip, 4);
    EXPECT_EQ(f.times, 3);
    ASSERT_TRUE(parseFault("bad-len:len=0x80", &f, &why));
    EXPECT_EQ(f.len, 0x80);
    ASSERT_TRUE(parseFault("delay-answer:ms=1500", &f, &why));
    EXPECT_EQ(f.ms, 1500);
    // Parsing starts from the defaults and not from what f held: the command ff46 set by the first
    // script is gone here.
    ASSERT_TRUE(parseFault("silence", &f, &why));
    EXPECT_EQ(f.command, kAnyCommand);
    EXPECT_EQ(f.times, 1);

    for (const char *bad : {"", "fire", "nak:cmd=zz", "nak:times=0", "error:code=256", "stray:bytes=abc",
                            "stray:bytes=", "nak:color=red", "delay-ack:ms=-5", "nak:skip=x", "bad-len:len=300"}) {
        SCOPED_TRACE(bad);
        // Emptied for each script, so that the reason left by the one before cannot satisfy the
        // last check.
        why.clear();
        EXPECT_FALSE(parseFault(bad, &f, &why));
        EXPECT_FALSE(why.empty());
    }
}
