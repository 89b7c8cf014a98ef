// The tunnels through the register: blocks of data, the waits between them,
// connection sequences, status decoding and data coming back.
#include "devicetest.h"

#include "driverlog.h"
#include "ovraregnport.h"
#include "propertyid.h"
#include "waituntil.h"

#include <gtest/gtest.h>

using namespace Nox::Regn;
using Nox::Regn::Ovra::OvraDrv;
using Nox::Regn::Ovra::OvraRegnPort;
using Nox::Regn::Ovra::OvraTunnelPort;
namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;
using Tunnel = RM::State::Tunnel;

namespace {

// Exercises the driver's three tunnels, 0 for the pin pad, 1 for the modem and 2 for Wi-Fi,
// against an emulated register with scripted states and buffer counts. A command starts with its
// code and the tunnel number; the third byte holds flags for Data, an action for Connection and
// Power, and the item asked for in Status. Tests script a tunnel, call the driver or a port, and
// compare the recorded commands, the port's state and the bytes that arrived. Time limits are
// checked on the rig's own clock.
enum : uint8_t { Power = 0xE0, Data = 0xE1, ReadData = 0xE2, Connection = 0xE4, Status = 0xE5 };

std::vector<Bytes> withCode(const std::vector<Bytes> &sent, uint8_t code)
{
    std::vector<Bytes> out;
    for (const Bytes &c : sent)
        if (!c.empty() && c[0] == code)
            out.push_back(c);
    return out;
}

// Bytes without the link's special values, so that the frame pieces are full.
std::vector<unsigned char> payload(int count)
{
    // The bytes run from 0x20 to 0x79 and start again every 90. As 247 is no multiple of 90, the
    // pieces cut there begin with different bytes, which the busy test uses to tell them apart.
    std::vector<unsigned char> data(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        data[size_t(i)] = (unsigned char)(0x20 + i % 90);
    return data;
}

struct Raised {
    int code;
    int param;
};

// Two zeros stand for a call that returned normally. Exceptions not derived from Nox::Exception
// pass through, so they fail the test instead of looking like a result.
template <class F>
Raised raised(F &&f)
{
    try {
        f();
    } catch (const Nox::Exception &e) {
        return {e.code(), e.param()};
    }
    return {0, 0};
}

// The cast is not checked at run time, so it holds only for ports that really are OvraTunnelPort;
// the callers here pass the driver's own tunnel ports.
OvraTunnelPort *portOf(AbstractRegnPort *port)
{
    return static_cast<OvraTunnelPort *>(port);
}

// The change gets the tunnel itself, not a copy. Fields it does not assign keep their values, so a
// test can add polled data later without losing the scripted states.
void script(DeviceRig &rig, int tunnel, const std::function<void(Tunnel &)> &change)
{
    rig.model.edit([&](RM::State &s) { change(s.tunnels[tunnel]); });
}

Bytes written(DeviceRig &rig, int tunnel)
{
    Bytes out;
    rig.model.edit([&](RM::State &s) { out = s.tunnels[tunnel].written; });
    return out;
}

}  // namespace

class Tunnels : public ::testing::TestWithParam<Wire>
{
};

INSTANTIATE_TEST_SUITE_P(Wires, Tunnels, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

// 600 bytes become 247 + 247 + 106, each piece behind three head bytes. In the flag byte 1 marks
// the first piece and 2 the last, so a block that fits one piece carries 3 after a purge and 2
// when it continues a sequence.
TEST(TunnelWrite, PinPadBlockIsCutIntoFramePiecesWithoutWaiting)
{
    DeviceRig rig(Wire::V2Pty);
    AbstractRegnPort *pinPad = rig.drv->pinPadDevice();
    const std::vector<unsigned char> data = payload(600);
    EXPECT_EQ(pinPad->write(data.data(), 600), 600);
    const std::vector<Bytes> sent = rig.commands();
    ASSERT_EQ(sent.size(), 3u);  // no buffer poll in between
    const struct {
        size_t size;
        int flags;
    } pieces[] = {{247, 1}, {247, 0}, {106, 2}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].size(), 3 + pieces[i].size);
        EXPECT_EQ((Bytes{sent[i][0], sent[i][1], sent[i][2]}), (Bytes{Data, 0x00, uint8_t(pieces[i].flags)}));
    }
    EXPECT_EQ(written(rig, 0), Bytes(data.begin(), data.end()));

    // Only the first block since the port was made or purged carries the flag.
    EXPECT_EQ(pinPad->write(data.data(), 10), 10);
    EXPECT_EQ(rig.commands()[0][2], 0x02);
    pinPad->purge();
    EXPECT_EQ(pinPad->write(data.data(), 10), 10);
    EXPECT_EQ(rig.commands()[0][2], 0x03);
    EXPECT_EQ(pinPad->write(data.data(), 0), 0);
    EXPECT_TRUE(rig.commands().empty());
}

// Unlike the pin pad, the modem asks for Status item 4 after its first block and goes on when the
// count is 0, so the script 40, 12, 0 gives three polls. The first block is complete in itself and
// has both flag bits.
TEST_P(Tunnels, ModemWaitsForTheOutputBufferBetweenBlocks)
{
    DeviceRig rig(GetParam());
    script(rig, 1, [](Tunnel &t) { t.outputCounts = {40, 12, 0}; });
    DriverLog log;
    const std::vector<unsigned char> data = payload(300);
    EXPECT_EQ(rig.drv->modemDevice()->write(data.data(), 300), 300);
    const std::vector<Bytes> sent = rig.commands();
    std::vector<Bytes> heads;
    for (const Bytes &c : sent)
        heads.push_back(Bytes(c.begin(), c.begin() + 3));
    std::vector<Bytes> expected{{Data, 1, 3}, {Status, 1, 4}, {Status, 1, 4}, {Status, 1, 4}};
    // The rest follows in blocks of at most 250 bytes, the last piece flagged.
    for (size_t i = 4; i < heads.size(); ++i)
        expected.push_back(Bytes{Data, 1, uint8_t(i + 1 == heads.size() ? 2 : 0)});
    EXPECT_EQ(heads, expected);
    EXPECT_EQ(written(rig, 1), Bytes(data.begin(), data.end()));
    EXPECT_TRUE(log.contains("Выходной буфер модема - 12 б"));
    if (GetParam() == Wire::V2Pty) {
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[0].size(), 3u + 247);
        EXPECT_EQ(sent[4].size(), 3u + 53);
    }
}

TEST(TunnelWrite, GivesUpWhenTheOutputBufferStaysFull)
{
    DeviceRig rig(Wire::V2Pty);
    // The last scripted count stays in force, so the register reports nine waiting bytes at each
    // poll.
    script(rig, 2, [](Tunnel &t) { t.outputCounts = {9}; });
    // Each buffer poll takes a second of the driver's time.
    regnemu::Responder model = rig.model.responder();
    rig.emulator->setResponder([&rig, model](const Bytes &c) {
        if (!c.empty() && c[0] == Status)
            rig.clock.sleep(1000);
        return model(c);
    });
    const std::vector<unsigned char> data = payload(300);
    AbstractRegnPort *wifi = rig.drv->wiFiDevice();
    EXPECT_EQ(wifi->write(data.data(), 300), -1);
    const std::vector<Bytes> sent = rig.commands();
    EXPECT_EQ(withCode(sent, Data).size(), 1u);
    // One poll per second until kOutputWaitMs has passed. The second block is not sent, and write
    // reports this with -1 instead of throwing.
    EXPECT_EQ(withCode(sent, Status).size(), size_t(OvraTunnelPort::kOutputWaitMs / 1000));
    // The broken sequence is not continued: the next block is a first one.
    EXPECT_EQ(wifi->write(data.data(), 5), 5);
    EXPECT_EQ(rig.commands()[0], (Bytes{Data, 2, 3, data[0], data[1], data[2], data[3], data[4]}));
}

// A refusal inside a block makes the driver start again from its first piece. The register
// therefore holds that piece twice when the write succeeds: 247 + 600 = 847 bytes.
TEST(TunnelWrite, BusyRegisterGetsTheWholeBlockAgainBounded)
{
    const std::vector<unsigned char> data = payload(600);
    for (bool keepsBusy : {false, true}) {
        SCOPED_TRACE(keepsBusy ? "keeps busy" : "busy once");
        DeviceRig rig(Wire::V2Pty);
        std::vector<CmdBuf> pieces;
        // The driver's own cutting lets the responder recognise a piece by its first byte: data[0]
        // is 0x20, and data[247] is 0x20 + 67 = 0x63.
        rig.drv->splitData(CmdBuf(data), pieces);
        ASSERT_EQ(pieces.size(), 3u);
        // The block's second piece is refused as long as the register is busy:
        // until the driver gave the piece up once, or for good.
        auto resent = std::make_shared<std::atomic<int>>(0);
        regnemu::Responder model = rig.model.responder();
        // The count is 1 after the block's first sending and 2 when it starts again, which is when
        // the second piece is let through. It sits behind a shared pointer so that copies of the
        // responder count together.
        rig.emulator->setResponder([=](const Bytes &c) {
            if (c.size() > 3 && c[0] == Data && c[3] == pieces[0][0] && c[2] == 1)
                ++*resent;
            if (c.size() > 3 && c[0] == Data && c[3] == pieces[1][0] && (keepsBusy || *resent < 2))
                return regnemu::Reply::error(RM::Busy);
            return model(c);
        });
        const long long before = rig.clock.slept();
        DriverLog log;
        // If the register stays busy, write throws: the inner comparison with 600 is not reached,
        // and run returns the exception's code.
        const int code = rig.run([&] { EXPECT_EQ(rig.drv->pinPadDevice()->write(data.data(), 600), 600); });
        if (!keepsBusy) {
            EXPECT_EQ(code, 0);
            Bytes expected(pieces[0].begin(), pieces[0].end());
            expected.insert(expected.end(), data.begin(), data.end());
            EXPECT_EQ(written(rig, 0), expected);
            // The query's own minute of asking, then the block's pause.
            EXPECT_EQ(rig.clock.slept() - before, OvraDrv::kBusyLimitMs + OvraTunnelPort::kBusyResendPauseMs);
        } else {
            EXPECT_EQ(code, Result::PreviousNotFinished);
            EXPECT_TRUE(portOf(rig.drv->pinPadDevice())->firstBlock());
            EXPECT_GE(rig.clock.slept() - before, OvraTunnelPort::kBusyResendLimitMs);
        }
    }
}

// Semicolons divide the entries and a colon divides key from value. A third part is dropped, so
// 8080:1 gives 8080, and Broken is left out for want of a value. A second call replaces the whole
// set, which is why one entry remains at the end.
TEST(TunnelPort, SettingsKeepEntriesWithAKeyAndAValue)
{
    DeviceRig rig(Wire::V2Pty);
    AbstractRegnPort *modem = rig.drv->modemDevice();
    EXPECT_EQ(modem->setSettings(L"IPAddress:16777226;IPPort:8080:1;Broken"), 0);
    const Settings &s = portOf(modem)->settings();
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(std::wstring(s.value(L"IPAddress")), L"16777226");
    EXPECT_EQ(std::wstring(s.value(L"IPPort")), L"8080");
    modem->setSettings(L"IPPort:1");
    EXPECT_EQ(portOf(modem)->settings().size(), 1u);
}

TEST_P(Tunnels, OpenModemConnectsAndDeliversDataUntilClosed)
{
    for (int mode : {ModemSync, ModemAsync}) {
        SCOPED_TRACE(mode);
        DeviceRig rig(GetParam());
        rig.drv->setModemMode(mode);
        rig.props[PropertyId::ModemConnectionType] = 3;
        // The state is 2 until the connect command, then 3, 3 and 4, where 4 is connected. That
        // makes the four state queries expected below, one before connecting and three after. On
        // closing, 5 is passed through and 7 ends the wait.
        script(rig, 1, [](Tunnel &t) {
            t.states = {2};
            t.onConnect = {3, 3, 4};
            t.onDisconnect = {5, 7};
        });
        EXPECT_EQ(rig.drv->openModem(L"10.0.0.1", 8080, rig.props), 0);
        auto *modem = portOf(rig.drv->modemDevice());
        EXPECT_EQ(modem->state(), OvraRegnPort::Open);
        const std::vector<Bytes> sent = rig.commands();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Bytes{Status, 1, 0}));
        // After action 1 come the asynchronous flag, the connection type, the address parts in
        // written order and the port with its low byte first: 8080 is 0x1F90, sent as 90 1F.
        EXPECT_EQ(sent[1], (Bytes{Connection, 1, 1, uint8_t(mode == ModemAsync), 3, 0x0A, 0x00, 0x00, 0x01, 0x90, 0x1F}));
        EXPECT_EQ(withCode(sent, Status).size(), 4u);

        // Data come back by polling or pushed; Wi-Fi data never reach the modem.
        if (mode == ModemSync)
            script(rig, 1, [](Tunnel &t) { t.polled = {{'o', 'k'}}; });
        else
            rig.emulator->push({0xE3, 0x01, 0x00, 'o', 'k'});
        rig.emulator->push({0xE3, 0x02, 0x00, 'w'});
        std::string got;
        // Data arrive while the test goes on, and one read may return just a part, so the reads
        // are joined until two characters are there.
        ASSERT_TRUE(waitUntil([&] {
            Properties p(kPropertyCount);
            for (wchar_t c : rig.drv->readFromModem(10, p))
                got += char(c);
            return got.size() >= 2;
        }));
        EXPECT_EQ(got, "ok");

        EXPECT_EQ(rig.drv->closeModem(rig.props), 0);
        EXPECT_EQ(modem->state(), OvraRegnPort::Closed);
        const std::vector<Bytes> closing = rig.commands();
        const std::vector<Bytes> disconnect = withCode(closing, Connection);
        EXPECT_EQ(disconnect, (std::vector<Bytes>{{Connection, 1, 2}}));
        // Returned on state 7, the second state read after the disconnect.
        const auto at = std::find(closing.begin(), closing.end(), disconnect[0]);
        EXPECT_EQ(std::count(at, closing.end(), Bytes{Status, 1, 0}), 2);
    }
}

// The modes are set anew for each case because they outlast a call. A lone 1 and 0x7f.1 are forms
// that inet_aton accepts but the driver refuses, and 70000 is above the highest port, 65535. Wi-Fi
// calls report their faults with the modem's parameters.
TEST(TunnelOpen, BadParametersAreRefusedBeforeAnythingIsSent)
{
    DeviceRig rig(Wire::V2Pty);
    Properties &p = rig.props;
    const struct {
        const char *name;
        int pinPad, modem, wifi;
        std::function<void()> run;
        Raised expected;
    } cases[] = {
        {"modem off", 1, 0, 1, [&] { rig.drv->openModem(L"10.0.0.1", 80, p); }, {Result::BadValue, Param::ModemMode}},
        {"Wi-Fi off", 1, 1, 0, [&] { rig.drv->openWiFi(L"10.0.0.1", 80, p); }, {Result::BadValue, Param::ModemMode}},
        {"pin pad off", 0, 1, 1, [&] { rig.drv->openPinPad(p); }, {Result::BadValue, Param::PinPadMode}},
        {"one part", 1, 1, 1, [&] { rig.drv->openModem(L"1", 80, p); }, {Result::BadValue, Param::ModemAddress}},
        {"hex part", 1, 1, 1, [&] { rig.drv->openWiFi(L"0x7f.1", 80, p); }, {Result::BadValue, Param::ModemAddress}},
        {"host name", 1, 1, 1, [&] { rig.drv->openModem(L"host.example", 80, p); }, {Result::BadValue, Param::ModemAddress}},
        {"any address", 1, 1, 1, [&] { rig.drv->openModem(L"0.0.0.0", 80, p); }, {Result::BadValue, Param::ModemAddress}},
        {"broadcast", 1, 1, 1, [&] { rig.drv->openModem(L"255.255.255.255", 80, p); }, {Result::BadValue, Param::ModemAddress}},
        {"port too big", 1, 1, 1, [&] { rig.drv->openModem(L"10.0.0.1", 70000, p); }, {Result::BadValue, Param::ModemPort}},
        {"negative port", 1, 1, 1, [&] { rig.drv->openWiFi(L"10.0.0.1", -1, p); }, {Result::BadValue, Param::ModemPort}},
        {"negative read", 1, 1, 1, [&] { rig.drv->readFromModem(-1, p); }, {Result::BadValue, Param::None}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rig.drv->setPinPadMode(c.pinPad);
        rig.drv->setModemMode(c.modem);
        rig.drv->setWiFiMode(c.wifi);
        const Raised r = raised(c.run);
        EXPECT_EQ(r.code, c.expected.code);
        EXPECT_EQ(r.param, c.expected.param);
        EXPECT_TRUE(rig.commands().empty());
    }
    // The ports' own open turns the failure into -1.
    rig.drv->setPinPadMode(0);
    EXPECT_EQ(rig.drv->pinPadDevice()->open(), -1);
    rig.drv->setModemMode(0);
    EXPECT_EQ(rig.drv->modemDevice()->open(), -1);
}

// The states after a connect or disconnect command come from onConnect and onDisconnect, and the
// last one stays in force. State 4 is connected and 0 is switched off. A modem that falls from 3
// back to 2 is asked to connect again, while the same fall on Wi-Fi ends the attempt. A modem that
// stays at 3 is disconnected before RemoteConnectFailed is reported.
TEST(TunnelOpen, ConnectionSequences)
{
    const struct {
        const char *name;
        int tunnel;
        std::deque<int> states, onConnect, onDisconnect;
        int connectFailures;
        int expected;
        int connects, disconnects;
    } cases[] = {
        {"modem connected at once", 1, {2}, {4}, {}, 0, 0, 1, 0},
        {"modem already connected is closed first", 1, {4}, {4}, {7}, 0, 0, 1, 1},
        {"connect retried after failures", 1, {2}, {4}, {}, 2, 0, 1, 0},
        {"modem falls back to no connection: asked again", 1, {2}, {3, 2, 4}, {}, 0, 0, 2, 0},
        {"modem switched off", 1, {2}, {3, 0}, {}, 0, Result::ModemOff, 1, 0},
        {"modem never connects: closed, then given up", 1, {2}, {3}, {2}, 0, Result::RemoteConnectFailed, 1, 1},
        {"Wi-Fi never connects: given up without closing", 2, {2}, {3, 2}, {}, 0, Result::RemoteConnectFailed, 1, 0},
        {"Wi-Fi switched off", 2, {2}, {0}, {}, 0, Result::ModemOff, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig(Wire::V2Pty);
        rig.drv->setModemMode(1);
        rig.drv->setWiFiMode(1);
        script(rig, c.tunnel, [&](Tunnel &t) {
            t.states = c.states;
            t.onConnect = c.onConnect;
            t.onDisconnect = c.onDisconnect;
        });
        if (c.connectFailures)
            rig.model.failNext(Connection, 0x03, c.connectFailures);
        const int code = rig.run([&] {
            if (c.tunnel == 1)
                rig.drv->openModemConnection(0x0100000A, 80, 1);
            else
                rig.drv->openWiFiConnection(0x0100000A, 80, 1);
        });
        EXPECT_EQ(code, c.expected);
        const std::vector<Bytes> connection = withCode(rig.commands(), Connection);
        // Refused connect commands are recorded too, so two failures and one success make three.
        // The third byte tells a connect, 1, from a disconnect, 2.
        EXPECT_EQ(size_t(std::count_if(connection.begin(), connection.end(), [](const Bytes &b) { return b[2] == 1; })),
                  size_t(c.connects + c.connectFailures));
        EXPECT_EQ(size_t(std::count_if(connection.begin(), connection.end(), [](const Bytes &b) { return b[2] == 2; })),
                  size_t(c.disconnects));
        const OvraRegnPort *port = portOf(c.tunnel == 1 ? rig.drv->modemDevice() : rig.drv->wiFiDevice());
        EXPECT_EQ(port->state(), code == 0 ? OvraRegnPort::Open : OvraRegnPort::Closed);
    }
}

// State 2 confirms the disconnect on both tunnels, 7 on the modem alone. Wi-Fi with 7, 7, 2
// therefore needs three queries, and Wi-Fi that stays at 7 ends in GsmModuleFailure. State 0 is
// not taken as a confirmation but reported as ModemOff.
TEST(TunnelClose, DisconnectIsConfirmedByTheState)
{
    const struct {
        const char *name;
        int tunnel;
        std::deque<int> onDisconnect;
        int expected;
    } cases[] = {
        {"modem: no connection 7", 1, {5, 7}, 0},
        {"modem: no connection 2", 1, {2}, 0},
        {"Wi-Fi does not count 7", 2, {7, 7, 2}, 0},
        {"switched off", 1, {5, 0}, Result::ModemOff},
        {"never confirmed", 2, {7}, Result::GsmModuleFailure},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig(Wire::V2Pty);
        script(rig, c.tunnel, [&](Tunnel &t) { t.onDisconnect = c.onDisconnect; });
        const int code = rig.run([&] {
            if (c.tunnel == 1)
                rig.drv->closeModemConnection();
            else
                rig.drv->closeWiFiConnection();
        });
        EXPECT_EQ(code, c.expected);
        const std::vector<Bytes> sent = rig.commands();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], (Bytes{Connection, uint8_t(c.tunnel), 2}));
        if (c.name == std::string("Wi-Fi does not count 7")) {
            EXPECT_EQ(withCode(sent, Status).size(), 3u);
        }
    }
}

TEST(TunnelClose, StateAnswerWithoutItsByteIsBadData)
{
    DeviceRig rig(Wire::V2Pty);
    regnemu::Responder model = rig.model.responder();
    // State queries for the modem and Wi-Fi are answered with success but no data; other commands,
    // the disconnect among them, go to the model. closeWiFiConnection thus gets as far as its
    // confirmation and fails there.
    rig.emulator->setResponder([model](const Bytes &c) {
        return c == Bytes{Status, 1, 0} || c == Bytes{Status, 2, 0} ? regnemu::Reply::ok() : model(c);
    });
    EXPECT_EQ(rig.run([&] { rig.drv->getModemState(); }), Result::BadDeviceData);
    EXPECT_EQ(rig.run([&] { rig.drv->closeWiFiConnection(); }), Result::BadDeviceData);
}

// Power has to come before the connection. Neither opening nor closing asks for a state, and
// closing disconnects without switching the power off.
TEST(TunnelPinPad, OpenAndClose)
{
    DeviceRig rig(Wire::V2Pty);
    rig.drv->setPinPadMode(PinPadAsync);
    AbstractRegnPort *pinPad = rig.drv->pinPadDevice();
    EXPECT_EQ(pinPad->open(), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Power, 0, 1}, {Connection, 0, 1, 1}}));
    EXPECT_EQ(portOf(pinPad)->state(), OvraRegnPort::Open);
    EXPECT_EQ(pinPad->close(), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Connection, 0, 2}}));
    EXPECT_EQ(portOf(pinPad)->state(), OvraRegnPort::Closed);
    // One failed attempt is tried again.
    rig.model.failNext(Connection, 0x03, 1);
    EXPECT_EQ(rig.drv->openPinPad(rig.props), 0);
    EXPECT_EQ(withCode(rig.commands(), Connection).size(), 2u);
    rig.model.failNext(Connection, 0x03, 2);
    EXPECT_NE(rig.run([&] { rig.drv->openPinPad(rig.props); }), 0);
}

TEST(TunnelStatus, ItemsAreDecoded)
{
    DeviceRig rig(Wire::V2Pty);
    Properties &p = rig.props;
    const struct {
        int signal;
        int dBm;
    } signals[] = {{0x63, 0}, {20, -73}, {0, -113}};
    // The signal follows the usual GSM scale, dBm = -113 + 2 * value, so 20 gives -73 and 0 gives
    // -113. On that scale 0x63, which is 99, means not known, and the driver shows it as 0.
    for (const auto &s : signals) {
        SCOPED_TRACE(s.signal);
        script(rig, 1, [&](Tunnel &t) {
            t.signal = s.signal;
            t.states = {4};
            t.outputCounts = {0x0102};
            t.inputCount = 7;
            t.lastError = {0x8E, 0xE8};  // "Ош" in CP866
            t.operatorName = {'M', 'T', 'S'};
        });
        EXPECT_EQ(rig.drv->modemStatus(p), 0);
        EXPECT_EQ(p[PropertyId::ModemSignal].toInt(), s.dBm);
        EXPECT_EQ(p[PropertyId::ModemStatus].toInt(), 4);
        EXPECT_EQ(p[PropertyId::WriteSize].toInt(), 0x0102);
        EXPECT_EQ(p[PropertyId::ReadSize].toInt(), 7);
        EXPECT_EQ(std::wstring(p[PropertyId::ModemError].toWString()), L"Ош");
        EXPECT_EQ(std::wstring(p[PropertyId::ModemOperator].toWString()), L"MTS");
    }
    // Five queries per call bring six values, because Status item 4 returns the output and input
    // counts together.
    EXPECT_EQ(rig.commands().size(), 5u * 3);

    script(rig, 2, [](Tunnel &t) {
        t.states = {4};
        t.outputCounts = {3};
    });
    EXPECT_EQ(rig.drv->wiFiStatus(p), 0);
    EXPECT_EQ(p[PropertyId::WiFiStatus].toInt(), 4);
    EXPECT_EQ(p[PropertyId::WriteSize].toInt(), 3);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Status, 2, 0}, {Status, 2, 4}}));

    script(rig, 0, [](Tunnel &t) {
        t.outputCounts = {5};
        t.inputCount = 6;
    });
    EXPECT_EQ(rig.drv->pinPadStatus(p), 0);
    EXPECT_EQ(p[PropertyId::WriteSize].toInt(), 5);
    EXPECT_EQ(p[PropertyId::ReadSize].toInt(), 6);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Status, 0, 4}}));

    // A failing item stops the reading; what came before stays.
    rig.model.failNext(Status, 0x03, 1);
    EXPECT_NE(rig.run([&] { rig.drv->modemStatus(p); }), 0);
    // The failure hits the call's first query, so no state was read; the 4 from the earlier calls
    // must not remain as if it were current.
    EXPECT_EQ(p[PropertyId::ModemStatus].toInt(), 0);
}

TEST(TunnelText, DriverOperationsCarryOneBytePerCharacter)
{
    DeviceRig rig(Wire::V2Pty);
    Properties &p = rig.props;
    EXPECT_EQ(rig.drv->writeToWiFi(L"", p), 0);
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_EQ(rig.drv->writeToModem(std::wstring(L"A\x0142z"), p), 3);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Data, 1, 3, 'A', 0x42, 'z'}}));
    EXPECT_EQ(rig.drv->powerWiFi(true, p), 0);
    EXPECT_EQ(rig.drv->powerModem(false, p), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{Power, 2, 1}, {Power, 1, 0}}));

    const unsigned char in[] = {0xFF, 'b', 'c', 'd'};
    portOf(rig.drv->pinPadDevice())->addData(in, 4);
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The byte 0xFF has to come back as U+00FF, not as a negative value.
    EXPECT_EQ(rig.drv->readFromPinPad(2, p), std::wstring(L"\xFF" L"b"));
    EXPECT_EQ(rig.drv->readFromPinPad(10, p), L"cd");
    EXPECT_EQ(rig.drv->readFromPinPad(10, p), L"");
    portOf(rig.drv->wiFiDevice())->addData(in, 4);
    // A length of 0 takes nothing although four bytes are waiting, and the modem does not see
    // them, since each tunnel keeps its own data.
    EXPECT_EQ(rig.drv->readFromWiFi(0, p), L"");
    EXPECT_EQ(rig.drv->readFromModem(10, p), L"");
}
