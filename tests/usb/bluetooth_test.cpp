// The Bluetooth port over a local socket pair, with the fake libbluetooth for
// the SDP search; and the real socket call, which this kernel refuses.
#include "bttest.h"
#include "usbtest.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

using Nox::Ports::BluetoothPortLinux;

namespace {

// The UUID as the fake's log prints it. It is service class 0x1101, Serial Port, written out on
// the Bluetooth base UUID: 00001101-0000-1000-8000-00805F9B34FB.
const char kSerialPortUuid[] = "uuid 0000110100001000800000805F9B34FB";

Settings bluetoothSettings(const wchar_t *address = L"00:11:22:33:44:55")
{
    Settings s;
    s.set(L"Port", L"BLUETOOTH").set(L"MACAddress", address);
    return s;
}

class BluetoothPortTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running. Without the fake, adding a record
    // would throw from FakeBluez::fn and not give this hint.
    void SetUp() override { ASSERT_TRUE(bluez.present()) << "LD_LIBRARY_PATH must lead to the fake libbluetooth"; }
    FakeBluez bluez;
};

TEST(BluetoothAddress, PairsAreReadAsHexAndStoredLastFirst)
{
    // A text needs exactly six non-empty groups; empty ones between colons are passed over. Only
    // the first two characters of a group count, read as hex up to the first that is no hex digit:
    // 1G gives 0x01, G1 gives 0x00 and 456 gives 0x45. bytes[0] comes from the last group.
    const struct {
        const char *text;
        bool valid;
        uint8_t bytes[6];  // first address byte first
    } cases[] = {
        {"00:11:22:33:44:55", true, {0x55, 0x44, 0x33, 0x22, 0x11, 0x00}},
        {"aa:BB:cc:dd:EE:ff", true, {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA}},
        {"1G:G1:2:3:456:7", true, {0x07, 0x45, 0x03, 0x02, 0x00, 0x01}},
        {"::00:11::22:33:44:55:", true, {0x55, 0x44, 0x33, 0x22, 0x11, 0x00}},
        {"", false, {}},
        {"00:11:22:33:44", false, {}},
        {"00:11:22:33:44:55:66", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        bdaddr_t address{};
        ASSERT_EQ(BluetoothPortLinux::parseAddress(c.text, address), c.valid);
        if (c.valid) {
            EXPECT_EQ(std::memcmp(address.b, c.bytes, 6), 0);
        }
    }
}

TEST_F(BluetoothPortTest, AMalformedAddressRaisesBeforeASocketIsMade)
{
    // One text without any group and one with three. Both stop open before createSocket runs,
    // which the empty sockets() list shows. A port that never connected answers read and write
    // with -1; the LinkLost raise is for a link that once stood.
    for (const wchar_t *address : {L"", L"00:11:22"}) {
        SocketPairPort port;
        port.init(bluetoothSettings(address));
        EXPECT_EQ(codeOf([&] { port.open(); }), Nox::Result::NoLink);
        EXPECT_TRUE(port.sockets().empty());
        EXPECT_FALSE(port.enabled());
        unsigned char b = 0;
        EXPECT_EQ(port.read(&b, 1), -1);
        EXPECT_EQ(port.write(&b, 1), -1);
    }
}

TEST_F(BluetoothPortTest, TheChannelComesFromTheSerialPortServiceRecord)
{
    // The last record that carries protocols wins, so 5 then 7 gives 7, and a record without
    // protocols behind it does not undo that. With no channel found, or with a failed search
    // although a record says 5, the port falls back to channel 1.
    const struct {
        const char *name;
        std::vector<std::pair<bool, int>> records;
        int searchResult;
        int channel;
    } cases[] = {
        {"one record", {{true, 5}}, 0, 5},
        {"the last record with protocols decides", {{false, 0}, {true, 5}, {true, 7}, {false, 0}}, 0, 7},
        {"no record", {}, 0, 1},
        {"records without protocols", {{false, 0}, {false, 0}}, 0, 1},
        {"a record without an RFCOMM channel", {{true, 0}}, 0, 1},
        {"the search fails", {{true, 5}}, -1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A second handle on the library the fixture already holds. Its constructor resets the
        // shared state, so it must come before the records are added; it also drops the calls of
        // the previous row.
        FakeBluez fake;
        for (const auto &r : c.records)
            fake.addRecord(r.first, r.second);
        fake.searchResult(c.searchResult);
        SocketPairPort port;
        port.init(bluetoothSettings());
        const DriverLog log;
        ASSERT_EQ(port.open(), 0);
        EXPECT_TRUE(port.enabled());
        ASSERT_EQ(port.targets().size(), 1u);
        // targets() returns a copy of the list, so the entry is copied out before that temporary
        // goes away.
        const sockaddr_rc target = port.targets()[0];
        EXPECT_EQ(target.rc_family, AF_BLUETOOTH);
        EXPECT_EQ(target.rc_channel, c.channel);
        const uint8_t address[6] = {0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
        EXPECT_EQ(std::memcmp(target.rc_bdaddr.b, address, 6), 0);
        EXPECT_TRUE(log.contains("Используется канал " + std::to_string(c.channel)));
        // The order counts: session, UUID, search, close. It is the same for each row, so a failed
        // search must close its session too.
        EXPECT_EQ(fake.calls(), (std::vector<std::string>{"connect 00:00:00:00:00:00 00:11:22:33:44:55 0",
                                                          kSerialPortUuid, "search 2 0000FFFF uuid128", "close"}));
        // Every list, record and the session are given back.
        EXPECT_EQ(fake.outstanding(), 0);
    }
}

TEST_F(BluetoothPortTest, TheChannelIsSearchedOncePerPort)
{
    bluez.addRecord(true, 4);
    SocketPairPort port;
    port.init(bluetoothSettings());
    ASSERT_EQ(port.open(), 0);
    // Making another FakeBluez wipes the records and the call log of the one library, so an empty
    // log after the next open proves that no search was made. The record now says 9, yet the port
    // keeps the 4 it found first.
    FakeBluez later;
    later.addRecord(true, 9);
    ASSERT_EQ(port.open(), 0);
    EXPECT_TRUE(later.calls().empty());
    ASSERT_EQ(port.targets().size(), 2u);
    EXPECT_EQ(port.targets()[1].rc_channel, 4);

    // A new port searches again.
    SocketPairPort fresh;
    fresh.init(bluetoothSettings());
    ASSERT_EQ(fresh.open(), 0);
    EXPECT_EQ(fresh.targets()[0].rc_channel, 9);
}

TEST_F(BluetoothPortTest, NoSdpSessionRaisesAndTheSocketIsClosed)
{
    bluez.refuseSession(true);
    SocketPairPort port;
    port.init(bluetoothSettings());
    EXPECT_EQ(codeOf([&] { port.open(); }), Nox::Result::NoLink);
    // One peer but no target: the socket is made before the SDP session is tried, and the raise
    // comes before any connect. The port must close the socket on that way out as well.
    ASSERT_EQ(port.peers().size(), 1u);
    EXPECT_TRUE(portEndClosed(port.peers()[0]));
    EXPECT_TRUE(port.targets().empty());
}

TEST_F(BluetoothPortTest, TwoConnectAttemptsAndTheSocketsOfFailedOnes)
{
    {
        SocketPairPort port;
        port.init(bluetoothSettings());
        // The first attempt is refused, the second goes through. Each attempt has a socket of its
        // own, hence two peers.
        port.failConnects(1, ECONNREFUSED);
        EXPECT_EQ(port.open(), 0);
        ASSERT_EQ(port.peers().size(), 2u);
        EXPECT_TRUE(portEndClosed(port.peers()[0]));
        EXPECT_FALSE(portEndClosed(port.peers()[1]));
        EXPECT_TRUE(port.enabled());
    }
    SocketPairPort port;
    port.init(bluetoothSettings());
    port.failConnects(2, EHOSTDOWN);
    const DriverLog log;
    // When both attempts fail, open returns -1 and does not raise. The same line is logged once
    // per attempt, with the errno value and its text.
    EXPECT_EQ(port.open(), -1);
    const std::string line = "Не удалось соединиться с устройством 00:11:22:33:44:55 [" + std::to_string(EHOSTDOWN) +
                             " - " + std::strerror(EHOSTDOWN) + "]";
    EXPECT_EQ(log.starting("Не удалось соединиться"), (std::vector<std::string>{line, line}));
    ASSERT_EQ(port.peers().size(), 2u);
    for (int peer : port.peers())
        EXPECT_TRUE(portEndClosed(peer));
    EXPECT_FALSE(port.enabled());
    EXPECT_FALSE(port.isConnectionLost());
}

TEST_F(BluetoothPortTest, TheReaderQueuesWhatArrivesAndReadCollectsIt)
{
    SocketPairPort port;
    port.init(bluetoothSettings());
    ASSERT_EQ(port.open(), 0);
    const int device = port.peers().back();

    std::vector<uint8_t> sent(40);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = uint8_t(i + 1);
    ASSERT_EQ(::write(device, sent.data(), sent.size()), 40);
    // Gives the reader thread time to queue the bytes. Asking for 100 then yields the 40 there
    // are: a short count is a normal result here, whereas the USB CDC port returns 0 and keeps a
    // partial answer queued.
    port.setTimeouts(300, 0, 0);
    std::vector<uint8_t> got(100);
    ASSERT_EQ(port.read(got.data(), 100), 40);
    got.resize(40);
    EXPECT_EQ(got, sent);

    // A timeout of 0 takes what is queued after a single look.
    port.setTimeouts(0, 0, 0);
    unsigned char b[8] = {};
    EXPECT_EQ(port.read(b, 8), 0);
    ASSERT_EQ(::write(device, "\x07\x08", 2), 2);
    int total = 0;
    // As read does not wait now, the reader thread may have queued nothing yet, or one byte only.
    // The loop adds up the counts and reads on behind what it already has.
    EXPECT_TRUE(waitUntil([&] { return (total += port.read(b + total, 8 - total)) == 2; }));
    EXPECT_EQ(b[1], 0x08);

    ASSERT_EQ(port.write("\x10\x20\x30", 3), 3);
    unsigned char echo[3] = {};
    ASSERT_EQ(::read(device, echo, 3), 3);
    EXPECT_EQ(echo[2], 0x30);
}

TEST_F(BluetoothPortTest, ALostLinkRaises21UntilTheNextOpen)
{
    SocketPairPort port;
    port.init(bluetoothSettings());
    ASSERT_EQ(port.open(), 0);
    const DriverLog log;
    ::close(port.peers().back());  // the device goes away
    // The reader thread notices the closed device end by itself. From then on read and write
    // raise, while enabled() stays true: it does not tell whether the link still stands.
    ASSERT_TRUE(waitUntil([&] { return port.isConnectionLost(); }));
    EXPECT_EQ(log.starting("bluetooth read error - 0 ").size(), 1u);
    unsigned char b[4] = {};
    EXPECT_EQ(codeOf([&] { port.read(b, 4); }), Nox::Result::LinkLost);
    EXPECT_EQ(codeOf([&] { port.write(b, 4); }), Nox::Result::LinkLost);
    EXPECT_TRUE(port.enabled());

    ASSERT_EQ(port.open(), 0);
    EXPECT_FALSE(port.isConnectionLost());
    port.setTimeouts(10, 0, 0);
    EXPECT_EQ(port.read(b, 4), 0);

    // A connected port whose reopen fails stays enabled with its link lost.
    port.failConnects(2, ECONNREFUSED);
    EXPECT_EQ(port.open(), -1);
    EXPECT_TRUE(port.enabled());
    EXPECT_TRUE(port.isConnectionLost());
    EXPECT_EQ(codeOf([&] { port.read(b, 4); }), Nox::Result::LinkLost);
}

TEST_F(BluetoothPortTest, AFailedWriteMarksTheLinkLost)
{
    SocketPairPort port;
    port.init(bluetoothSettings());
    ASSERT_EQ(port.open(), 0);
    // The port's own receiving side stays open, so its reader sees no end of stream and the loss
    // must come from the write. That write returns -1; the next one raises.
    ASSERT_EQ(::shutdown(port.peers().back(), SHUT_RD), 0);  // the device takes nothing more
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_EQ(port.write(b, 4), -1);
    EXPECT_TRUE(port.isConnectionLost());
    EXPECT_EQ(codeOf([&] { port.write(b, 4); }), Nox::Result::LinkLost);
}

TEST_F(BluetoothPortTest, CloseEmptiesTheQueueAndIsSafeTwice)
{
    SocketPairPort port;
    port.init(bluetoothSettings());
    ASSERT_EQ(port.open(), 0);
    ASSERT_EQ(::write(port.peers().back(), "abc", 3), 3);
    EXPECT_EQ(port.close(), 0);
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.enabled());
    EXPECT_FALSE(port.isConnectionLost());  // closing is no lost link
    EXPECT_TRUE(portEndClosed(port.peers().back()));
    unsigned char b[3];
    EXPECT_EQ(port.read(b, 3), -1);
    ASSERT_EQ(port.open(), 0);
    port.setTimeouts(20, 0, 0);
    EXPECT_EQ(port.read(b, 3), 0);
}

TEST(BluetoothPortLinux, TheRealSocketCallIsRefusedHere)
{
    // Asks the kernel first, since on a machine with Bluetooth sockets the open below would reach
    // for a real device.
    const int probe = ::socket(AF_BLUETOOTH, SOCK_STREAM, BTPROTO_RFCOMM);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this kernel offers Bluetooth sockets; no real device is tried";
    }
    std::unique_ptr<Nox::Ports::BluetoothPort> port(Nox::Ports::BluetoothPort::create());
    EXPECT_EQ(port->clsid(), 7);
    port->init(bluetoothSettings());
    EXPECT_EQ(codeOf([&] { port->open(); }), Nox::Result::NoLink);
    EXPECT_FALSE(port->enabled());
}

}  // namespace
