#include <gtest/gtest.h>

#include "plugintestbed.h"

// Every wait of the link ends when the register's bytes are there, and
// still gives a slow register each step's whole bound: a reply that comes
// shortly before a bound is served, one that comes well after it is not.

using vavizaemu::Fault;
using vavizaemu::FaultKind;

namespace {

using Device = KkmPluginDevice;

// Shortly before a bound: room for the loopback's own latency on a busy machine.
constexpr int Early = 120;
// Well after a bound, and after the steps behind it.
constexpr int Late = 1000;

constexpr int BeepPause = 3;
constexpr int BeepAnswerSize = 6; // STX, LEN, code, error, operator, check byte

struct Step {
    const char *name;
    FaultKind kind;
    int bound;  // what the plug-in allows the step
    int at = 0; // SplitAnswer: bytes sent before the gap
};

const Step Steps[] = {
    {"reply to ENQ", FaultKind::DelayEnqReply, Device::EnqReplyBoundMs},
    {"frame confirmation", FaultKind::DelayAck, Device::FrameAckBoundMs},
    {"answer start after the command pause", FaultKind::DelayAnswer, BeepPause + Device::AnswerStartBoundMs},
    {"length byte", FaultKind::SplitAnswer, Device::LengthBoundMs, 1},
    {"body", FaultKind::SplitAnswer, Device::BodyStallBoundMs, 3},
    {"check byte", FaultKind::SplitAnswer, Device::CheckByteBoundMs, BeepAnswerSize - 1},
};

Fault delay(const Step &step, int ms, int times)
{
    Fault f;
    f.kind = step.kind;
    f.command = 0x13;
    f.ms = ms;
    f.at = step.at;
    f.times = times;
    return f;
}

int beepWith(const Fault &f)
{
    PluginTestBed bed;
    if (!bed.initOnPty())
        return -2;
    bed.emu.addFault(f);
    return answered(bed.device.Beep()).id;
}

TEST(VavizaWaits, RegisterAnsweringJustBeforeEachBoundIsServed)
{
    for (const Step &step : Steps)
        EXPECT_EQ(beepWith(delay(step, step.bound - Early, 1)), 0) << step.name;
}

TEST(VavizaWaits, RegisterAnsweringAfterABoundIsNotServed)
{
    // Every repetition (a new ENQ, an answer read again) meets the same delay.
    for (const Step &step : Steps)
        EXPECT_EQ(beepWith(delay(step, step.bound + Late, vavizaemu::kAlways)), 255) << step.name;
}

TEST(VavizaWaits, ReportPauseIsABoundOnItsAnswer)
{
    // The register's longest execution time: an X report answered shortly
    // before its pause and the answer's own wait have both run out.
    PluginTestBed bed;
    bed.device.setLinkTimings(Device::LinkTimings());
    ASSERT_TRUE(bed.initOnPty());
    bed.emu.update([](vavizaemu::RegisterState &s) { s.sessionOpen = true; });
    Fault f;
    f.kind = FaultKind::DelayAnswer;
    f.command = 0x40;
    f.ms = Device::commandPauseMs(0x40) + Device::AnswerStartBoundMs - Early;
    bed.emu.addFault(f);
    const size_t printed = bed.emu.state().printed.size();
    EXPECT_EQ(answered(bed.device.XReport()).id, 0);
    EXPECT_EQ(bed.emu.state().printed.size(), printed + 1);
}

} // namespace
