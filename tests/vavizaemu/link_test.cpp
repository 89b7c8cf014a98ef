/*
 * Checks the exchange of bytes between host and register: ENQ, frame, ACK, answer, ACK. In reply
 * to ENQ, 0x15 means that the register is ready for a frame and 0x06 that an answer still waits
 * and will follow, so many tests end with an ENQ to see whether the answer was really taken.
 * TransportTest cases run over TCP and over a pty, LinkTest cases over TCP only. The last test
 * covers the rules for starting an emulator.
 */
#include "emulatorfixture.h"

using vavizaemu::Emulator;
using Bytes = VavizaClient::Bytes;

namespace {

// Covers the half-open range from..to. For a 51-byte answer, 1 to 50 takes in LEN and the body and
// leaves out STX and the check byte.
uint8_t xorOf(const Bytes &b, size_t from, size_t to)
{
    uint8_t x = 0;
    for (size_t i = from; i < to; ++i)
        x ^= b[i];
    return x;
}

} // namespace

TEST_P(TransportTest, EnqFrameAckAnswerAck)
{
    EXPECT_EQ(host.enq(), 0x15);
    ASSERT_TRUE(host.write(VavizaClient::frame(VavizaClient::body(0x11, kOperator))));
    EXPECT_EQ(host.readByte(), 0x06);
    const Bytes answer = host.readFrame();
    // STX, LEN, 48 bytes of body and the check byte.
    ASSERT_EQ(answer.size(), 51u);
    EXPECT_EQ(answer[1], 48);
    EXPECT_EQ(answer[2], 0x11);
    EXPECT_EQ(answer[3], 0x00);
    EXPECT_EQ(answer.back(), xorOf(answer, 1, answer.size() - 1));
    ASSERT_TRUE(host.write({0x06}));
    // Answer taken: the register is ready again.
    EXPECT_EQ(host.enq(), 0x15);

    ASSERT_EQ(emu->commands().size(), 1u);
    EXPECT_EQ(emu->commands()[0].code, 0x11);
    EXPECT_EQ(emu->commands()[0].password, kOperator);
    // The record holds both directions byte for byte.
    const Bytes rx = emu->received();
    // One ENQ, then a frame of 8 bytes: STX, LEN, code, four password bytes, check byte.
    ASSERT_GE(rx.size(), 1u + 8u);
    EXPECT_EQ(Bytes(rx.begin() + 1, rx.begin() + 9), VavizaClient::frame(VavizaClient::body(0x11, kOperator)));
    const Bytes tx = emu->sent();
    // The NAK to ENQ and the ACK to the frame come first, so the 51 bytes of the answer start at
    // offset 2.
    ASSERT_GE(tx.size(), 53u);
    EXPECT_EQ(Bytes(tx.begin() + 2, tx.begin() + 53), answer);
}

TEST_P(TransportTest, UnacknowledgedAnswerIsOfferedAgainOnEnq)
{
    ASSERT_EQ(host.enq(), 0x15);
    host.write(VavizaClient::frame(VavizaClient::body(0x13, kOperator)));
    ASSERT_EQ(host.readByte(), 0x06);
    const Bytes first = host.readFrame();
    ASSERT_FALSE(first.empty());
    // No ACK from the host: ENQ finds the answer waiting.
    EXPECT_EQ(host.enq(), 0x06);
    EXPECT_EQ(host.readFrame(), first);
    host.write({0x06});
    EXPECT_EQ(host.enq(), 0x15);
    EXPECT_EQ(emu->commands().size(), 1u) << "the command ran once";
}

TEST_P(TransportTest, HostNakMakesTheAnswerComeAgain)
{
    ASSERT_EQ(host.enq(), 0x15);
    host.write(VavizaClient::frame(VavizaClient::body(0x1A, kOperator, {241})));
    ASSERT_EQ(host.readByte(), 0x06);
    const Bytes first = host.readFrame();
    ASSERT_FALSE(first.empty());
    // NAK alone brings the same bytes again; no new ENQ is needed.
    host.write({0x15});
    EXPECT_EQ(host.readFrame(), first);
    host.write({0x06});
    EXPECT_EQ(host.enq(), 0x15);
}

TEST_P(TransportTest, HostComingBackFindsAnAnswerLeftBehind)
{
    ASSERT_TRUE(Emulator::waitUntil([&] { return emu->clientConnected(); }, VavizaClient::kWaitMs));
    ASSERT_EQ(host.enq(), 0x15);
    host.write(VavizaClient::frame(VavizaClient::body(0x13, kOperator)));
    ASSERT_EQ(host.readByte(), 0x06);
    const Bytes answer = host.readFrame();
    host.close();
    // Reconnecting before the emulator has noticed the close could blur the two visits, which
    // connections() below counts separately.
    ASSERT_TRUE(Emulator::waitUntil([&] { return !emu->clientConnected(); }, VavizaClient::kWaitMs));
    reconnect(GetParam());
    ASSERT_TRUE(Emulator::waitUntil([&] { return emu->clientConnected(); }, VavizaClient::kWaitMs));
    EXPECT_EQ(host.enq(), 0x06);
    EXPECT_EQ(host.readFrame(), answer);
    EXPECT_EQ(emu->connections(), 2u);
}

TEST_P(TransportTest, WhatTheHostLeftUnreadIsGoneButTheAnswerWaits)
{
    ASSERT_TRUE(Emulator::waitUntil([&] { return emu->clientConnected(); }, VavizaClient::kWaitMs));
    ASSERT_EQ(host.enq(), 0x15);
    host.write(VavizaClient::frame(VavizaClient::body(0x13, kOperator)));
    // Waits without reading, so that the command has been carried out while its ACK and answer
    // stay unread. Closing at once could cut the frame off before the register ran it.
    ASSERT_TRUE(emu->waitForCommands(1, VavizaClient::kWaitMs));
    host.close();  // ACK and answer never read
    ASSERT_TRUE(Emulator::waitUntil([&] { return !emu->clientConnected(); }, VavizaClient::kWaitMs));
    reconnect(GetParam());
    ASSERT_TRUE(Emulator::waitUntil([&] { return emu->clientConnected(); }, VavizaClient::kWaitMs));
    // Had the old ACK and answer survived, the new ones would come behind them and
    // readUntilQuiet() below would find them.
    EXPECT_EQ(host.enq(), 0x06);
    const Bytes answer = host.readFrame();
    ASSERT_EQ(answer.size(), 6u);
    EXPECT_EQ(answer[2], 0x13);
    EXPECT_TRUE(host.readUntilQuiet().empty()) << "no stale bytes from before";
    EXPECT_EQ(emu->state().beeps, 1u);
}

// Runs the TEST_P cases above once per transport, with names that end in /Tcp and /Pty.
INSTANTIATE_TEST_SUITE_P(Link, TransportTest, testing::Values(Transport::Tcp, Transport::Pty), transportName);

class LinkTest : public EmulatorTest
{
protected:
    void SetUp() override
    {
        vavizaemu::RegisterState s;
        // Differs from kOperator, so that a command for the administrator can be refused for its
        // password.
        s.adminPassword = 3535;
        start(Transport::Tcp, s);
    }
};

TEST_F(LinkTest, BrokenFramesAreRefusedAndNotCarriedOut)
{
    Bytes badCheck = VavizaClient::frame(VavizaClient::body(0xE0, kOperator));
    badCheck.back() ^= 0x01;
    const Bytes zeroLength{0x02, 0x00};
    // LEN promises five bytes of body and two arrive, so the NAK can come only when the register
    // gives up waiting.
    const Bytes truncated{0x02, 0x05, 0xE0, 0x1E};  // the rest never comes
    for (const Bytes &f : {badCheck, zeroLength, truncated}) {
        SCOPED_TRACE(testing::PrintToString(f));
        host.write(f);
        EXPECT_EQ(host.readByte(), 0x15);
        EXPECT_EQ(host.enq(), 0x15) << "nothing waits after a refused frame";
    }
    EXPECT_TRUE(emu->commands().empty());
    EXPECT_FALSE(emu->state().sessionOpen);
}

TEST_F(LinkTest, FrameTooShortForThePasswordIsRefusedByTheRegister)
{
    ASSERT_EQ(host.enq(), 0x15);
    // The body holds the code and two of the four password bytes. The link accepts it with ACK,
    // and the refusal comes as an ordinary answer with an error byte.
    host.write(VavizaClient::frame({0x13, 0x1E, 0x00}));
    EXPECT_EQ(host.readByte(), 0x06) << "a sound frame as far as the link goes";
    const Bytes answer = host.readFrame();
    ASSERT_EQ(answer.size(), 5u);
    EXPECT_EQ(answer[3], 0x33);
    EXPECT_EQ(emu->state().beeps, 0u);
}

TEST_F(LinkTest, StrayHostBytesAreIgnored)
{
    // ACK and NAK are among them: with no answer waiting they have nothing to act on.
    host.write({0x00, 0x42, 0xFF, 0x06, 0x15});
    EXPECT_TRUE(host.readUntilQuiet().empty());
    EXPECT_EQ(cmd(0x13).error(), 0);
}

TEST_F(LinkTest, ExtendedCommandsAnswerWithBothCodeBytes)
{
    const auto e = cmd(0xFF01);  // wrong password for an administrator command
    // The second code byte moves the error from index 3 to index 4, so a refusal is six bytes long
    // here and not five.
    ASSERT_EQ(e.answer.size(), 6u);
    EXPECT_EQ(e.answer[2], 0xFF);
    EXPECT_EQ(e.answer[3], 0x01);
    EXPECT_EQ(e.error(), 0x4F);
    EXPECT_EQ(host.command(0xFF01, 3535, {}).error(), 0);
}


TEST(EmulatorStart, OnlyLoopbackAndOnlyOnce)
{
    // "localhost" and "::1" are refused as well: the address has to be a numeric IPv4 loopback
    // one.
    for (const char *address : {"0.0.0.0", "10.0.0.1", "localhost", "::1", ""}) {
        SCOPED_TRACE(address);
        Emulator emu;
        EXPECT_FALSE(emu.startTcp(address, 0));
        EXPECT_NE(emu.error().find("loopback"), std::string::npos);
        EXPECT_FALSE(emu.running());
    }
    Emulator first;
    ASSERT_TRUE(first.startTcp("127.0.0.44", 0));
    EXPECT_FALSE(first.startPty()) << "one line per emulator";
    Emulator second;
    EXPECT_FALSE(second.startTcp("127.0.0.44", first.port()));
    EXPECT_NE(second.error().find("127.0.0.44"), std::string::npos);
    // A failed start leaves the emulator free to try again.
    EXPECT_TRUE(second.startTcp("127.0.0.45", first.port())) << "another loopback address, the same port";
}
