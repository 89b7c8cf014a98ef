// The relay to the fiscal data operator: the register's side scripted over an
// in-memory device or the register protocol, the operator's side a loopback server.
#include "devicetest.h"

#include "driverlog.h"
#include "fakeofdserver.h"
#include "ofd.h"
#include "ovraofdsoftport.h"
#include "relayregister.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

using Nox::Regn::Ofd;
using Nox::Regn::Ovra::OvraOfdSoftPort;

namespace {

std::string port(int p)
{
    return std::string{char(p & 0xFF), char(p >> 8)};
}

struct Relay {
    Relay() : reg(clock)
    {
        ofd.setTransport(&reg);
        ofd.configure(Settings().set(Ofd::kAllowedHostsSetting, L"127.0.0.1"));
    }
    ~Relay() { ofd.stop(); }
    // Waits for the count-th unit with this tag.
    bool sent(int tag, size_t count = 1)
    {
        return waitUntil([&] { return reg.units(tag).size() >= count; });
    }
    void connect(int channel, int tcpPort)
    {
        reg.queueUnit(Ofd::TxPort0 + channel, port(tcpPort));
        reg.queueUnit(Ofd::TxConnect0 + channel, "127.0.0.1");
    }

    FastClock clock;
    RelayRegister reg;
    Ofd ofd{&clock};
};

}  // namespace

TEST(Relay, VersionIsAskedEverySecondUntilTheRegisterAgrees)
{
    Relay r;
    DriverLog log;
    r.ofd.start();
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion));
    r.reg.queueUnit(Ofd::TxResponseVersion, "\x03");
    ASSERT_TRUE(waitUntil([&] { return log.contains("Ofd | Несовпадение версии протокола [3 > 2]"); }));
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion, 3));
    const auto asked = r.reg.units(Ofd::RxRequestVersion);
    EXPECT_EQ(asked[2].at - asked[1].at, Ofd::kPendingDelayMs);
    // Before the version is agreed nothing else counts.
    r.reg.queueUnit(Ofd::TxRequestVersion, "");
    r.reg.queueUnit(Ofd::TxResponseVersion, "\x02");
    r.reg.queueUnit(Ofd::TxRequestVersion, "");
    ASSERT_TRUE(r.sent(Ofd::RxResponseVersion));
    EXPECT_EQ(r.reg.units(Ofd::RxResponseVersion).size(), 1u);
    EXPECT_EQ(r.reg.units(Ofd::RxResponseVersion)[0].value, "\x02");
    EXPECT_EQ(r.reg.opened(), 1);
}

TEST(Relay, SessionCarriesDataBothWaysAndReportsTheLostConnectionAfterItsBytes)
{
    FakeOfdServer server;
    Relay r;
    r.ofd.start();
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion));
    r.reg.queueUnit(Ofd::TxResponseVersion, "\x01");
    r.connect(0, server.port());
    ASSERT_TRUE(r.sent(Ofd::RxConnectState0));
    EXPECT_EQ(r.reg.units(Ofd::RxConnectState0)[0].value, "\x01");
    ASSERT_TRUE(waitUntil([&] { return server.connected(); }));

    r.reg.queueUnit(Ofd::TxData0, "hello");
    ASSERT_TRUE(waitUntil([&] { return server.received() == "hello"; }));

    // A request for bytes waits until some arrive; then they go in one unit.
    r.reg.queueUnit(Ofd::TxPacketSize0, "\xC8");
    const std::string reply(150, 'r');
    ASSERT_TRUE(server.send(reply));
    ASSERT_TRUE(r.sent(Ofd::RxData0));
    EXPECT_EQ(r.reg.units(Ofd::RxData0)[0].value, reply);

    // Lost with bytes still queued: they reach the register before the state 0.
    ASSERT_TRUE(server.send("0123456789"));
    server.drop();
    ASSERT_TRUE(waitUntil([&] { return !server.connected(); }));
    r.reg.queueUnit(Ofd::TxPacketSize0, "\xC8");
    ASSERT_TRUE(r.sent(Ofd::RxConnectState0, 2));
    std::vector<int> order;
    std::string drained;
    for (const auto &u : r.reg.units()) {
        if (u.tag == Ofd::RxData0 && u.value != reply)
            drained += u.value, order.push_back(u.tag);
        if (u.tag == Ofd::RxConnectState0 && u.value == std::string(1, '\0'))
            order.push_back(u.tag);
    }
    EXPECT_EQ(drained, "0123456789");
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), Ofd::RxConnectState0);

    // Connected again, then closed by the register.
    r.connect(0, server.port());
    ASSERT_TRUE(waitUntil([&] { return server.accepted() == 2 && server.connected(); }));
    r.reg.queueUnit(Ofd::TxClose0, "");
    EXPECT_TRUE(waitUntil([&] { return !server.connected(); }));
}

TEST(Relay, UnitsFromTheRegisterAreCheckedAndCompleted)
{
    FakeOfdServer server;
    Relay r;
    DriverLog log;
    r.ofd.start();
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion));
    r.reg.queueUnit(Ofd::TxResponseVersion, "\x02");
    // Too short for its tag: dropped, nothing else read.
    r.reg.queueUnit(Ofd::TxPort0, "\x01");
    ASSERT_TRUE(waitUntil([&] { return log.contains("Ofd | Команда U2E_TLV_TX_PORT0 слишком короткая [1]"); }));
    // Arriving in parts: completed in a later round.
    for (const std::string &part : {std::string{char(Ofd::TxPort0)}, std::string{char(2)}, port(443).substr(0, 1)}) {
        r.reg.queue(part);
        ASSERT_TRUE(waitUntil([&] { return r.reg.unread() == 0; }));
    }
    r.reg.queue(port(443).substr(1));
    r.reg.queueUnit(Ofd::TxConnect0, "127.0.0.1");
    ASSERT_TRUE(waitUntil([&] { return log.contains("Ofd | Connect to 127.0.0.1:443"); }));
    // Never completed: dropped after a while, and the version is agreed anew.
    const size_t asked = r.reg.units(Ofd::RxRequestVersion).size();
    r.reg.queue(std::string{char(Ofd::TxData0), char(5), 'a'});
    ASSERT_TRUE(waitUntil([&] { return log.contains("Ofd | Ошибка чтения данных - не совпадает размер [1 != 5]"); }));
    EXPECT_TRUE(r.sent(Ofd::RxRequestVersion, asked + 1));
}

TEST(Relay, OnlyAllowedPeersAreConnected)
{
    FakeOfdServer server;
    const std::string p = std::to_string(server.port());
    const struct {
        const char *allowed;
        std::string host;
        std::string logged;
    } cases[] = {
        // The default allows no address of this machine, by address or by name.
        {"", "127.0.0.1", "Ofd | Connect refused 127.0.0.1:" + p},
        {"", "localhost", "Ofd | Connect refused localhost:" + p},
        {"10.0.0.1; 127.0.0.2", "127.0.0.1", "Ofd | Connect refused 127.0.0.1:" + p},
        {"127.0.0.1:1", "127.0.0.1", "Ofd | Connect refused 127.0.0.1:" + p},
        {"", "127.0.0.1\x1b[2J", "Ofd | Connect refused 127.0.0.1#1B [2J:" + p},
        {"127.0.0.1:1;127.0.0.1:", "127.0.0.1", "Ofd | Connect refused 127.0.0.1:" + p},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host + " with " + c.allowed);
        Relay r;
        r.ofd.setAllowedHosts(std::wstring(c.allowed, c.allowed + std::strlen(c.allowed)));
        DriverLog log;
        r.ofd.start();
        ASSERT_TRUE(r.sent(Ofd::RxRequestVersion));
        r.reg.queueUnit(Ofd::TxResponseVersion, "\x02");
        r.reg.queueUnit(Ofd::TxPort0, port(server.port()));
        r.reg.queueUnit(Ofd::TxConnect0, c.host);
        ASSERT_TRUE(r.sent(Ofd::RxConnectState0));
        EXPECT_EQ(r.reg.units(Ofd::RxConnectState0)[0].value, std::string(1, '\0'));
        EXPECT_TRUE(log.contains(c.logged));
    }
    EXPECT_EQ(server.accepted(), 0);
    // Listed with its port, the peer is connected.
    Relay r;
    r.ofd.setAllowedHosts(L"10.0.0.1;127.0.0.1:" + std::to_wstring(server.port()));
    r.ofd.start();
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion));
    r.reg.queueUnit(Ofd::TxResponseVersion, "\x02");
    r.connect(0, server.port());
    ASSERT_TRUE(r.sent(Ofd::RxConnectState0));
    EXPECT_EQ(r.reg.units(Ofd::RxConnectState0)[0].value, "\x01");
    EXPECT_TRUE(waitUntil([&] { return server.accepted() == 1; }));
}

// A channel whose connection failed is closed at once: data the register
// sends on it anyway is dropped, not retried on a port with no connection
// for the port's whole reconnect window, whatever order the units come in.
TEST(Relay, DataForAChannelThatFailedToConnectIsDroppedAtOnce)
{
    int deadPort = 0;
    {
        FakeOfdServer gone;
        deadPort = gone.port();
    }
    Relay r;
    r.ofd.setAllowedHosts(L"127.0.0.1:" + std::to_wstring(deadPort));
    DriverLog log;
    const auto unit = [](int tag, const std::string &value) {
        return Ofd::TlvField{static_cast<unsigned char>(tag),
                             CmdBuf(reinterpret_cast<const unsigned char *>(value.data()), int(value.size()))};
    };
    r.ofd.process(unit(Ofd::TxResponseVersion, "\x02"));
    r.ofd.process(unit(Ofd::TxPort0, port(deadPort)));
    r.ofd.process(unit(Ofd::TxConnect0, "127.0.0.1"));
    ASSERT_TRUE(log.contains("Ofd | Connect ERROR"));
    r.ofd.process(unit(Ofd::TxData0, "abc"));
    EXPECT_EQ(log.starting("tcpip write error").size(), 0u) << log.text();
}

TEST(Relay, FailedWritesAreKeptThenTheTransportIsReopened)
{
    Relay r;
    r.reg.failWrites(3);
    r.ofd.start();
    // Each round tries the same unit first.
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion));
    r.reg.queueUnit(Ofd::TxResponseVersion, "\x02");
    ASSERT_TRUE(waitUntil([&] { return !r.reg.units(Ofd::RxRequestVersion).empty(); }));
    EXPECT_EQ(r.reg.opened(), 1);

    // Ten failures in a row: the transport counts as lost.
    r.reg.failWrites(Ofd::kSendFailureLimit);
    r.reg.queueUnit(Ofd::TxRequestVersion, "");
    ASSERT_TRUE(waitUntil([&] { return r.reg.opened() == 2; }));
    // Reopened: two seconds, then the version is agreed anew.
    const size_t asked = r.reg.units(Ofd::RxRequestVersion).size();
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion, asked + 1));

    // A transport that reports its link lost is closed and opened again.
    r.reg.loseConnection();
    const size_t before = r.reg.units(Ofd::RxRequestVersion).size();
    ASSERT_TRUE(waitUntil([&] { return r.reg.opened() == 3; }));
    ASSERT_TRUE(r.sent(Ofd::RxRequestVersion, before + 1));
    EXPECT_GE(r.reg.units(Ofd::RxRequestVersion)[before].at - r.reg.openedAt(), Ofd::kAfterOpenMs);
}

TEST(Relay, AgreedVersionIsAskedAgainAfterAMinuteOfRounds)
{
    // Rounds run one by one here, without the worker.
    FastClock clock;
    RelayRegister reg(clock);
    Ofd ofd(&clock);
    ofd.setTransport(&reg);
    ofd.thread_routine();
    ASSERT_EQ(reg.units(Ofd::RxRequestVersion).size(), 1u);
    reg.queueUnit(Ofd::TxResponseVersion, "\x02");
    int rounds = 0;
    // The round that agrees asks once more before and once as its keep-alive.
    while (reg.units(Ofd::RxRequestVersion).size() < 4 && rounds < 2000) {
        ofd.thread_routine();
        ++rounds;
    }
    const auto asked = reg.units(Ofd::RxRequestVersion);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3].at - asked[2].at, Ofd::kKeepAliveMs + Ofd::kAgreedDelayMs);
    ofd.stop();
}

TEST(Relay, WithoutTransportNothingStartsAndStopIsSeenWithinARound)
{
    Ofd idle;
    idle.start();
    EXPECT_FALSE(idle.isRunning());
    idle.stop();

    RelayRegister reg(*Nox::Regn::DriverClock::system());
    Ofd ofd;
    ofd.setTransport(&reg);
    ofd.start();
    EXPECT_TRUE(ofd.isRunning());
    ASSERT_TRUE(waitUntil([&] { return !reg.units(Ofd::RxRequestVersion).empty(); }));
    // The next round waits a second: stop does not wait it out.
    const auto before = std::chrono::steady_clock::now();
    ofd.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(Ofd::kPendingDelayMs));
    EXPECT_FALSE(ofd.isRunning());
    EXPECT_FALSE(reg.enabled());
}

TEST(Relay, ThroughTheProtocolEachUnitIsOneCommand)
{
    DeviceRig rig(Wire::V3Tcp, 14, 0x199, nullptr, nullptr, L"PROTO");
    OvraOfdSoftPort soft(rig.drv->protocol());
    rig.drv->protocol()->setOfdProxy(&soft);
    rig.drv->protocol()->startWaitAsync();
    Ofd ofd(&rig.clock);
    ofd.setTransport(soft.proxyDevice());
    ofd.start();
    ASSERT_TRUE(waitUntil([&] {
        for (const Bytes &c : rig.emulator->commands())
            if (c == Bytes{0xDA, Ofd::RxRequestVersion, 0x00})
                return true;
        return false;
    }));
    // The register's 0xDA messages feed the relay.
    rig.emulator->push({0xDA, Ofd::TxResponseVersion, 0x01, 0x02, Ofd::TxRequestVersion, 0x00});
    EXPECT_TRUE(waitUntil([&] {
        for (const Bytes &c : rig.emulator->commands())
            if (c == Bytes{0xDA, Ofd::RxResponseVersion, 0x01, 0x02})
                return true;
        return false;
    }));
    ofd.stop();
    EXPECT_FALSE(soft.enabled());
}
