// A host behind the register's modem or Wi-Fi tunnel: the register reaches
// it only when told to connect, and only on loopback.
#include "emulink.h"
#include "registermodel.h"
#include "tunnelpeer.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using regnemu::Bytes;

enum : uint8_t { Data = 0xE1, Connection = 0xE4, Connect = 1, Disconnect = 2 };
const uint8_t WiFi = 2;
using Address = std::array<uint8_t, 4>;
// A bound for the bytes a host waits for; a passing test never waits it out.
const int ByteWaitMs = 30000;

// The register's connect command: mode, connection type, address, port low byte first.
Bytes connectTo(const Address &a, int port)
{
    return {Connection, WiFi, Connect, 0, 1, a[0], a[1], a[2], a[3], uint8_t(port), uint8_t(port >> 8)};
}

TEST(TunnelHost, ConnectsOnlyWhenToldAndOnlyToALoopbackAddress)
{
    regnemu::RegisterModel model;
    const regnemu::Responder answer = model.responder();
    regnemu::TcpLink host;
    regnemu::TunnelPeer peer(model, WiFi);
    EXPECT_FALSE(peer.connected());

    // Addresses off loopback are never reached; the register still answers.
    for (const Address &address : {Address{10, 0, 0, 1}, Address{192, 168, 1, 1}, Address{128, 0, 0, 1}}) {
        EXPECT_EQ(answer(connectTo(address, host.port())).bytes, regnemu::Reply::ok().bytes);
        EXPECT_FALSE(peer.connected());
    }

    answer(connectTo({127, 0, 0, 1}, host.port()));
    ASSERT_TRUE(peer.connected());
    answer({Data, WiFi, 0, 'h', 'i'});
    EXPECT_EQ(host.readBytes(2, ByteWaitMs), (Bytes{'h', 'i'}));

    // After a disconnect the host sees the end and gets nothing more.
    answer({Connection, WiFi, Disconnect});
    answer({Data, WiFi, 0, 'x'});
    uint8_t b = 0;
    EXPECT_FALSE(host.readByte(b, ByteWaitMs));
    Bytes written;
    model.edit([&](regnemu::RegisterModel::State &s) { written = s.tunnels[WiFi].written; });
    EXPECT_EQ(written, (Bytes{'h', 'i', 'x'}));
}

}  // namespace
