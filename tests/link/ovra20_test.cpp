/*
 * Drives Ovra20Protocol against an emulated register over a pseudo-terminal or TCP link and checks
 * both what the caller gets back and what the register saw. A command goes out as ENQ, a stuffed
 * frame with a check byte, and EOT; the register then opens the same exchange in the other
 * direction for its answer. V2Rig ties link, emulator and protocol together. The tests set up
 * faults, responders or unasked data on the emulator and then call query or let the poll thread
 * run.
 */
#include "linktest.h"

using namespace Nox::Regn::Ovra;
using regnemu::Bytes;
using regnemu::Reply;
using regnemu::V2Emulator;

namespace {

// A register on a line and the protocol talking to it, opened.
template <class LinkT = regnemu::PtyLink>
struct V2Rig
{
    explicit V2Rig(int password = 30, int scannerMode = 0)
    {
        quickTimeouts(p);
        Settings s = settingsFor(link);
        // The digits of the decimal setting become the two password bytes: 30 goes out as 00 30,
        // and 4321 as 43 21.
        s.set(L"AccessPassword", password);
        p.init(s);
        p.setScannerMode(scannerMode);
        p.open();
    }
    // Declared in order of dependence: emu is built on link, and destruction runs the other way,
    // so the protocol goes first while the line it uses still exists.
    LinkT link;
    V2Emulator emu{link};
    Quick<Ovra20Protocol> p;
};

const unsigned char ENQ = 0x05, ACK = 0x06, STX = 0x02, ETX = 0x03, EOT = 0x04, DLE = 0x10;

// Appends the check byte, an XOR over the stuffed frame that leaves out STX but takes in the DLE
// bytes and ETX. For STX 3F ETX it is 3F ^ 03 = 3C.
Bytes withCheck(Bytes frame)
{
    unsigned char x = 0;
    for (size_t i = 1; i < frame.size(); ++i)
        x ^= frame[i];
    frame.push_back(x);
    return frame;
}

}

// A data byte equal to DLE or ETX gets a DLE in front, so that a bare ETX ends the frame. The
// password is stuffed like the command: 0x1003 becomes 10 10 10 03, which makes four bytes to mask
// instead of two, while -1 leaves the password out altogether.
TEST(Ovra20, FrameStuffingPasswordAndCheck)
{
    const struct {
        Bytes command;
        int password;
        Bytes frame;
    } cases[] = {
        {{0x10, 0x03}, 0x30, withCheck({STX, 0x00, 0x30, DLE, 0x10, DLE, 0x03, ETX})},
        {{0x3F}, 0x1003, withCheck({STX, DLE, 0x10, DLE, 0x03, 0x3F, ETX})},
        {{0x3F}, -1, withCheck({STX, 0x3F, ETX})},
        {{}, 0, withCheck({STX, 0x00, 0x00, ETX})},
    };
    for (const auto &c : cases) {
        Nox::Ports::ByteRanges secret;
        const CmdBuf frame = Ovra20Protocol::buildFrame(CmdBuf(c.command), c.password, {}, &secret);
        EXPECT_EQ(toBytes(frame), c.frame);
        // Every password byte on the wire, stuffing included, is masked in dumps.
        int masked = 0;
        for (int i = 0; i < frame.size(); ++i)
            masked += Nox::Ports::ScopedDumpMask::covers(secret, i);
        EXPECT_EQ(masked, c.password < 0 ? 0 : c.password == 0x1003 ? 4 : 2);
    }
}

template <class LinkT>
void roundTrip()
{
    V2Rig<LinkT> rig;
    const CmdBuf answer = rig.p.query(bytes({0x3F, 0x10}), 0, 1);
    EXPECT_EQ(toBytes(answer), (Bytes{'U', 0x00, 0x3F}));
    const Bytes sent = rig.link.received();
    Bytes expected{ENQ};
    const Bytes frame = withCheck({STX, 0x00, 0x30, 0x3F, DLE, 0x10, ETX});
    expected.insert(expected.end(), frame.begin(), frame.end());
    // EOT ends the sending half; the two ACKs after it answer the register's ENQ and its answer
    // frame.
    expected.insert(expected.end(), {EOT, ACK, ACK});
    EXPECT_EQ(sent, expected);
    // The first ACK answers ENQ and the second the command frame; the register's own ENQ then
    // starts its answer.
    Bytes back{ACK, ACK, ENQ};
    const Bytes answerFrame = withCheck({STX, 'U', 0x00, 0x3F, ETX});
    back.insert(back.end(), answerFrame.begin(), answerFrame.end());
    back.push_back(EOT);
    EXPECT_EQ(rig.link.written(), back);
    EXPECT_EQ(rig.emu.commands(), (std::vector<Bytes>{{0x3F, 0x10}}));
    EXPECT_EQ(rig.p.lastDeviceError(), 0);
}

TEST(Ovra20, RoundTripIsByteExactOverPty)
{
    roundTrip<regnemu::PtyLink>();
}

TEST(Ovra20, RoundTripIsByteExactOverTcp)
{
    roundTrip<regnemu::TcpLink>();
}

// The result tells whether the command ran: in these rows -1 goes with a register that executed
// nothing, and -20 with one that ran the command but whose answer did not get through. Short runs
// of a fault are ridden out, such as 3 bad checks, while 11 exhaust the attempts.
TEST(Ovra20, EveryFaultHasItsOutcome)
{
    using F = V2Emulator::Fault;
    const struct {
        const char *name;
        std::vector<std::pair<F, int>> faults;
        int result;        // 0: the answer came back
        size_t executed;   // commands the register ran
        const char *logged; // a line the exchange must have logged
    } cases[] = {
        {"nak to enq", {{F::NakEnq, 2}}, 0, 1, nullptr},
        {"enq conflict", {{F::EnqConflict, 1}}, 0, 1, "Conflict"},
        {"silent enq then reconnect", {{F::SilentEnq, 5}}, 0, 1, "@ 554"},
        {"line never granted", {{F::SilentEnq, 10}}, -1, 0, "@ 554"},
        {"nak to frame", {{F::NakFrame, 2}}, 0, 1, nullptr},
        {"frame never taken", {{F::NakFrame, 20}}, -1, 0, "@ 554"},
        {"lost ack", {{F::LostAck, 1}}, 0, 1, nullptr},
        {"bad check repeated", {{F::BadCheck, 3}}, 0, 1, nullptr},
        {"bad check for good", {{F::BadCheck, 11}}, -20, 1, "@ 543"},
        {"repeated frame", {{F::RepeatFrame, 1}}, 0, 1, nullptr},
        {"garbage before answer", {{F::Garbage, 1}}, 0, 1, nullptr},
        {"endless noise before answer", {{F::Babble, 1}}, -20, 1, "@ 388"},
        {"enq again for the frame", {{F::EnqForStx, 3}}, 0, 1, nullptr},
        {"enq again and again", {{F::EnqForStx, 11}}, -20, 1, "@ 537"},
        {"noise for the frame", {{F::NoiseForStx, 1}}, -20, 1, "@ 423"},
        {"frame repeated too often", {{F::RepeatFrame, 11}}, -20, 1, "@ 549"},
        {"silent answer", {{F::SilentAnswer, 1}}, -20, 1, "@ 400"},
        {"lost ack then broken answer", {{F::LostAck, 1}, {F::BadCheck, 11}}, -20, 1, "@ 543"},
        {"lost ack then no answer", {{F::LostAck, 1}, {F::SilentAnswer, 1}}, -20, 1, "@ 427"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        V2Rig<> rig;
        for (const auto &f : c.faults)
            rig.emu.inject(f.first, f.second);
        // Several rows look for the same text, such as @ 554, so the search starts behind what
        // earlier exchanges logged.
        const size_t logged = logText().size();
        int result = 0;
        CmdBuf answer;
        result = codeOf([&] { answer = rig.p.query(bytes({0x3F}), 300, 1); });
        EXPECT_EQ(result, c.result);
        if (result == 0) {
            EXPECT_EQ(toBytes(answer), (Bytes{'U', 0x00, 0x3F}));
        }
        // Never twice: once the register took the frame, no failure resends it.
        EXPECT_EQ(rig.emu.commands().size(), c.executed);
        if (c.logged) {
            EXPECT_NE(logText().find(c.logged, logged), std::string::npos);
        }
    }
}

// The frame was taken before the connection dropped, so query reports NoAnswer and the count of
// executed commands stays at 1 until the next query.
TEST(Ovra20, DroppedConnectionAfterTheCommandIsNotResent)
{
    V2Rig<regnemu::TcpLink> rig;
    rig.emu.inject(V2Emulator::DropConnection);
    EXPECT_EQ(codeOf([&] { rig.p.query(bytes({0x3F}), 300, 1); }), Nox::Result::NoAnswer);
    EXPECT_EQ(rig.emu.commands().size(), 1u);
    // The link is repaired for the next command.
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x3F}), 300, 1)), (Bytes{'U', 0x00, 0x3F}));
    EXPECT_EQ(rig.emu.commands().size(), 2u);
}

TEST(Ovra20, CommandWithoutAnswer)
{
    V2Rig<> rig;
    EXPECT_TRUE(rig.p.query(bytes({0x47, 0x01}), 300, 1).is_empty());
    EXPECT_EQ(rig.emu.commands(), (std::vector<Bytes>{{0x47, 0x01}}));
}

// After 'U' the second byte holds the error, and F6 takes a third byte for detail: F6 01 gives
// -4034, a bare F6 gives -4037. For command A5 the first byte can be the error, as 0C is, and 45
// reads some codes differently: 07 passes and 18 gives -17. Flag 1 turns the error into an
// exception; without it the answer is returned and lastError keeps the code.
TEST(Ovra20, DeviceErrors)
{
    const struct {
        Bytes command, answer;
        int flags, thrown, lastError;
    } cases[] = {
        {{0x3F}, {'U', 0x00}, 1, 0, 0},
        {{0x3F}, {'U', 0x76}, 1, -3926, -3926},
        {{0x3F}, {'U', 0x76}, 0, 0, -3926},
        {{0x3F}, {'U', 0xF6, 0x01}, 1, -4034, -4034},
        {{0x3F}, {'U', 0xF6, 0x03}, 1, -4035, -4035},
        {{0x3F}, {'U', 0xF6, 0x04}, 1, -4036, -4036},
        {{0x3F}, {'U', 0xF6}, 1, -4037, -4037},
        {{0x3F}, {'U', 0x04}, 1, -199, -199},
        {{0x3F}, {'D', 0x76}, 1, 0, 0},
        {{0x4D}, {'M', 0x76}, 1, 0, 0},
        {{0x74}, {'L', 0x76}, 1, 0, 0},
        {{0x45}, {'U', 0x07}, 1, 0, 0},
        {{0x45}, {'U', 0x18}, 1, -17, -17},
        {{0xA5}, {0x00, 0x76}, 1, 0, 0},
        {{0xA5}, {'U', 0x67}, 1, -3807, -3807},
        {{0xA5}, {0x0C, 0x00}, 1, -3949, -3949},
        {{0x3F}, {'U'}, 1, 0, 0},
    };
    V2Rig<> rig;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.answer[0]) << " " << int(c.answer.back()));
        // A previous error must not stick to a clean answer.
        rig.p.errorOvraToRegn(1);
        rig.emu.setResponder([&](const Bytes &) { return Reply{c.answer}; });
        CmdBuf answer;
        EXPECT_EQ(codeOf([&] { answer = rig.p.query(CmdBuf(c.command), 300, c.flags); }), c.thrown);
        EXPECT_EQ(rig.p.lastError(), c.lastError);
        if (c.thrown == 0) {
            EXPECT_EQ(toBytes(answer), c.answer);
        }
    }
}

// The second byte of an E3 frame picks the device, 00 pinpad, 01 modem or 02 Wi-Fi, and the data
// begin after the third byte. A frame without data, or cut off after the device byte, delivers
// nothing, yet is not mistaken for the command's answer.
TEST(Ovra20, ScannerAndTunnelAnswersAreDispatched)
{
    V2Rig<> rig;
    RecordingScanner scanner;
    RecordingTunnel pinpad, modem, wifi;
    rig.p.setScannerEventHandler(&scanner);
    rig.p.setPinPadDevice(&pinpad);
    rig.p.setModemDevice(&modem);
    rig.p.setWiFiDevice(&wifi);

    // Sent before the command's answer, each in an exchange of its own: the
    // data are delivered and the command still gets its own answer.
    const Bytes own{'D', 0x01, 0x02};
    rig.emu.setResponder([&](const Bytes &) { return Reply{own}; });
    const struct {
        Bytes before;
        RecordingTunnel *tunnel;
        Bytes delivered;
    } cases[] = {
        {{0xE3, 0x01, 0x00, 'a', 'b'}, &modem, {'a', 'b'}},
        {{0xE3, 0x00, 0x01, 'p'}, &pinpad, {'p'}},
        {{0xE3, 0x02, 0x00}, &wifi, {}},
        {{0xE3, 0x01}, nullptr, {}},
    };
    for (const auto &c : cases) {
        rig.emu.sendBeforeNextAnswer(c.before);
        EXPECT_EQ(toBytes(rig.p.query(bytes({0x3F}), 300, 1)), own);
        if (c.tunnel) {
            EXPECT_EQ(c.tunnel->received(), c.delivered);
        }
    }
    EXPECT_TRUE(wifi.received().empty());
    // A tunnel the register does not have is no tunnel data: it is the answer.
    rig.emu.setResponder([](const Bytes &) { return Reply{{0xE3, 0x07, 0x00, 'z'}}; });
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x3F}), 300, 1)), (Bytes{0xE3, 0x07, 0x00, 'z'}));

    // Scanner data go to the handler only in scanner mode 1.
    rig.emu.setResponder([&](const Bytes &) { return Reply{own}; });
    rig.emu.sendBeforeNextAnswer({0xFE, '4', '2'});
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x3F}), 300, 1)), own);
    EXPECT_TRUE(scanner.received().empty());
    rig.p.setScannerMode(1);
    rig.p.stopWaitAsync();
    rig.emu.sendBeforeNextAnswer({0xFE, '4', '2'});
    rig.emu.sendBeforeNextAnswer({0xFE, '4', '3'});
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x3F}), 300, 1)), own);
    EXPECT_EQ(scanner.received(), (Bytes{'4', '2', '4', '3'}));
    // Listening: what the register sends by itself.
    rig.emu.push({0xFE, 'U', 0x00, '7'});
    // An empty command means listen. The lead byte FE is stripped, and U 00 stays in the data
    // because a scan has no status head.
    EXPECT_EQ(toBytes(rig.p.query(CmdBuf(), 3000, 3)), (Bytes{'U', 0x00, '7'}));
    EXPECT_EQ(scanner.received(), (Bytes{'4', '2', '4', '3', 'U', 0x00, '7'}));
    rig.emu.push({0xE3, 0x00, 0x01, 'q'});
    rig.emu.push({0xE3, 0x00, 0x00, 'r'});
    // One listen takes both pending frames, passes each to the pinpad and returns the last, here
    // with its E3 head still on.
    EXPECT_EQ(toBytes(rig.p.query(CmdBuf(), 3000, 2)), (Bytes{0xE3, 0x00, 0x00, 'r'}));
    EXPECT_EQ(pinpad.received(), (Bytes{'p', 'q', 'r'}));
    EXPECT_TRUE(rig.p.query(CmdBuf(), 5, 3).is_empty());

    // A register that sends nothing but such data never answers the command.
    rig.emu.setResponder([](const Bytes &) { return Reply{{0xFE, '9'}}; });
    // One frame more than kInterleavedFrames is queued, and the answer itself is scanner data, so
    // query must reach its limit and throw instead of waiting on for good.
    for (int i = 0; i < Ovra20Protocol::kInterleavedFrames + 1; ++i)
        rig.emu.sendBeforeNextAnswer({0xFE, '9'});
    EXPECT_THROW(rig.p.query(bytes({0x3F}), 300, 1), Nox::Exception);
}

// Both ways of getting data run on the poll thread: Wi-Fi in mode 1 is asked with E2 02, while
// scanner data and those of the modem in mode 2 come unasked. Hence the waits before the checks.
TEST(Ovra20, PollThreadServesScannerAndTunnels)
{
    V2Rig<> rig(30, 1);
    RecordingScanner scanner;
    RecordingTunnel wifi, modem;
    rig.p.setScannerEventHandler(&scanner);
    rig.p.setWiFiDevice(&wifi);
    rig.p.setWiFiMode(1);
    rig.p.setModemDevice(&modem);
    rig.p.setModemMode(2);
    rig.emu.setResponder([](const Bytes &c) {
        return c == Bytes{0xE2, 0x02} ? Reply::ok({'w', 'f'}) : Reply::error(175);
    });
    EXPECT_TRUE(rig.p.isPollRunning());
    rig.emu.push({0xFE, 's', 'c'});
    rig.emu.push({0xE3, 0x01, 0x00, 'm'});
    EXPECT_TRUE(waitUntil([&] { return scanner.received() == Bytes{'s', 'c'}; }));
    EXPECT_TRUE(waitUntil([&] { return modem.received() == Bytes{'m'}; }));
    EXPECT_TRUE(waitUntil([&] { return wifi.received().size() >= 2; }));
    EXPECT_EQ(wifi.received()[0], 'w');

    // Nothing needs the poll any more: it stops.
    wifi.st = modem.st = OvraRegnPort::Closed;
    // The check below does not wait, so setScannerMode must have ended the thread by the time it
    // returns.
    rig.p.setScannerMode(0);
    EXPECT_FALSE(rig.p.isPollRunning());
}

TEST(Ovra20, DisabledProtocol)
{
    regnemu::PtyLink pty;
    Quick<Ovra20Protocol> p;
    p.init(ptySettings(pty));
    EXPECT_EQ(codeOf([&] { p.query(bytes({0x3F}), 100, 1); }), Nox::Result::NoLink);
    EXPECT_TRUE(p.query(CmdBuf(), 100, 2).is_empty());
    EXPECT_EQ(p.protocol(), 1);
}

// A piece is closed once its bytes on the wire reach 247, counting a stuffed byte as two. With
// 0x10 throughout, 123 bytes make 246 and one more is taken, so 300 splits into 124 + 124 + 52.
TEST(Ovra20, TimeoutsAndSplitting)
{
    Ovra20Protocol p;
    p.setTimeout(3, 77);
    p.setTimeout(9, 1);
    EXPECT_EQ(p.timeout(3), 77);
    p.restoreTimeouts();
    const int defaults[] = {0, 500, 5000, 500, 500, 10000, 500, 500, 1000};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(p.timeout(i), defaults[i]);

    const struct {
        CmdBuf data;
        std::vector<int> sizes;
    } cases[] = {
        {CmdBuf(300), {247, 53}},
        {CmdBuf(), {}},
        {CmdBuf(247), {247}},
        {CmdBuf(248), {247, 1}},
        // Bytes that get stuffed count twice, so a piece of them is shorter.
        {filled(300, 0x10), {124, 124, 52}},
        {filled(130, 0x03), {124, 6}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pieceSizes(p, c.data), c.sizes);
}

TEST(Ovra20, PasswordNeverReachesTheLog)
{
    V2Rig<> rig(4321);
    rig.p.query(bytes({0x3F}), 300, 1);
    ASSERT_EQ(rig.emu.frames()[0][0], 0x43);
    {
        // The caller marks an operator password inside its command.
        Nox::Ports::ScopedDumpMask mask({{1, 2}});
        rig.p.query(bytes({0x3F, 0x87, 0x65}), 300, 1);
    }
    ASSERT_EQ(rig.emu.commands().back(), (Bytes{0x3F, 0x87, 0x65}));
    const std::string log = logText();
    // A log with no dumps would pass the two checks after it, so first make sure that writes were
    // logged.
    EXPECT_NE(log.find("serial write:"), std::string::npos);
    EXPECT_EQ(log.find("43 21"), std::string::npos);
    EXPECT_EQ(log.find("87 65"), std::string::npos);
}
