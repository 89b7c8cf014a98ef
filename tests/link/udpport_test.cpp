/*
 * Runs the UDP port against a real loopback socket that plays the register. The port is told the
 * peer's port number, opened, and made to write first, because the peer learns where to answer
 * only from a datagram it has received. From then on the peer sends datagrams and the tests watch
 * what the port's reads return: slices of a long datagram, time-outs, nothing from strangers, and
 * an early end when woken. One test puts a protocol transport on top of the port, and another
 * counts the process's descriptors.
 */
#include "linktest.h"

#include "udpport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Nox::Ports::UDPPort;

namespace {

// The register's end: a loopback datagram socket.
struct Peer
{
    Peer()
    {
        fd = bindLoopback(SOCK_DGRAM, &port);
        // With a two-second limit a lost datagram gives an empty result and a failed check instead
        // of a test that hangs.
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Peer() { ::close(fd); }
    regnemu::Bytes receive()
    {
        unsigned char b[4096];
        socklen_t len = sizeof driver;
        // The sender's address is stored in driver, and send() answers to it, so a receive() must
        // have succeeded before the first send(). Any length above 4096 bytes would be cut.
        ssize_t r = ::recvfrom(fd, b, sizeof b, 0, reinterpret_cast<sockaddr *>(&driver), &len);
        return r > 0 ? regnemu::Bytes(b, b + r) : regnemu::Bytes{};
    }
    void send(const regnemu::Bytes &d)
    {
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&driver), sizeof driver);
    }
    int fd;
    int port;
    sockaddr_in driver{};
};

Settings udp(int port)
{
    Settings s;
    s.set(L"IPAddress", L"127.0.0.1").set(L"IPPort", port);
    return s;
}

// Opens the port towards the peer and sends one datagram, so the peer knows
// where the driver sits.
void introduce(UDPPort &port, Peer &peer)
{
    port.init(udp(peer.port));
    port.open();
    port.write("x", 1);
    peer.receive();
}

int openDescriptors()
{
    // The count includes the "." and ".." entries and the descriptor opendir itself holds, so it
    // only means something when compared with another count taken the same way.
    int n = 0;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

}

TEST(UdpPort, DatagramsAreHandedOutInSlices)
{
    Peer peer;
    UDPPort port;
    port.init(udp(peer.port));
    ASSERT_EQ(port.open(), 0);
    EXPECT_EQ(port.clsid(), 5);
    port.setTimeouts(2000, 0, 0);
    EXPECT_EQ(port.write("hi", 2), 2);
    EXPECT_EQ(peer.receive(), (regnemu::Bytes{'h', 'i'}));

    regnemu::Bytes big(300);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i);
    peer.send(big);
    peer.send({0xAA, 0xBB});
    unsigned char b[100];
    // Byte i holds i modulo 256, so the slice starting at 200 ends with byte 299, which is 43. The
    // casts to uint8_t wrap in the same way.
    for (int slice = 0; slice < 3; ++slice) {
        ASSERT_EQ(port.read(b, 100), 100);
        EXPECT_EQ(b[0], uint8_t(slice * 100));
        EXPECT_EQ(b[99], uint8_t(slice * 100 + 99));
    }
    // Only now a new datagram is received.
    EXPECT_EQ(port.read(b, 100), 2);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(port.read(nullptr, 1), -1);
}

TEST(UdpPort, TimeOutsLeaveNoStaleBytes)
{
    Peer peer;
    UDPPort port;
    introduce(port, peer);
    unsigned char b[4];
    for (int timeout : {30, 0, -7}) {
        EXPECT_EQ(port.setTimeouts(timeout, 0, 0), 0);
        EXPECT_EQ(port.read(b, 4), -1);
    }
    port.setTimeouts(2000, 0, 0);
    peer.send({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(port.read(b, 4), 4);
    // The read took four of six bytes. Unless the purge drops 5 and 6, the next read would return
    // those instead of the 9.
    port.purgeIn(true);
    peer.send({9});
    EXPECT_EQ(port.read(b, 4), 1);
    EXPECT_EQ(b[0], 9);
}

TEST(UdpPort, DatagramsFromAnyoneButTheRegisterAreIgnored)
{
    Peer peer, stranger;
    UDPPort port;
    introduce(port, peer);
    port.setTimeouts(300, 0, 0);
    // The stranger has received nothing and so knows no address; it borrows the one the peer
    // learned from introduce().
    stranger.driver = peer.driver;
    stranger.send({0x66});
    unsigned char b[4];
    EXPECT_EQ(port.read(b, 4), -1);
    peer.send({0x42});
    EXPECT_EQ(port.read(b, 4), 1);
    EXPECT_EQ(b[0], 0x42);
}

TEST(UdpPort, ReopeningClosesThePreviousSocket)
{
    Peer peer;
    UDPPort port;
    port.init(udp(peer.port));
    port.open();
    // Taken after the first open, so one socket is already counted. Five leaked sockets would show
    // as five more descriptors.
    const int before = openDescriptors();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(port.open(), 0);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_TRUE(port.enabled());
    port.close();
    EXPECT_FALSE(port.enabled());
}

TEST(UdpPort, SilenceIsATimeOutForProtocolVersion3)
{
    Peer peer;
    UDPPort port;
    introduce(port, peer);
    Nox::Regn::Ovra::Ovra30Transport transport;
    transport.setPort(&port);
    bool async = false;
    try {
        transport.read(30, async, 3);
        ADD_FAILURE() << "no error";
    } catch (const Nox::Regn::Ovra::TransportException &e) {
        EXPECT_EQ(e.code(), Nox::Regn::Ovra::NoStart);
    }
    // The same transport is used again, so a time-out must leave it able to read the next packet.
    peer.send(regnemu::V3Emulator::packet(3, {regnemu::V3::Result, 'U', 0x00}));
    EXPECT_EQ(toBytes(transport.read(2000, async, 3)), (regnemu::Bytes{regnemu::V3::Result, 'U', 0x00}));
}

// A read that may give up waits on the socket and on a wake-up: woken once its
// test holds, it ends as a time-out long before its bound; a datagram that comes
// later is left for the next read.
TEST(UdpPort, AReadThatMayGiveUpEndsWhenWokenAndKeepsLaterData)
{
    Peer peer;
    UDPPort port;
    introduce(port, peer);
    port.setTimeouts(2 * kBoundedWaitMs, 0, 0);
    std::atomic<bool> wanted{false};
    std::atomic<int> looks{0};
    port.setReadGiveUp([&] {
        ++looks;
        return wanted.load();
    });
    unsigned char b = 0;
    // Marks a read that has not returned yet; it must differ from -1, the result expected of a
    // read that gives up.
    std::atomic<int> result{-2};
    std::thread reader([&] { result = port.read(&b, 1); });
    // Once the read has looked and found no reason to give up, only the wake-up ends it.
    EXPECT_TRUE(waitUntil([&] { return looks > 0; }));
    // The condition is set before the wake-up. In the other order the read could look again, still
    // find false and go back to waiting.
    wanted = true;
    port.wakeReads();
    const bool ended = waitUntil([&] { return result != -2; });
    // Joined before the assertion, which returns from the test on failure; destroying a thread
    // that is still joinable ends the whole process.
    reader.join();
    ASSERT_TRUE(ended) << "the wake-up did not end the read";
    EXPECT_EQ(result, -1);

    // wanted is still true, so with the old test in place the next read would have reason to give
    // up.
    port.setReadGiveUp(nullptr);
    peer.send({0x42});
    EXPECT_EQ(port.read(&b, 1), 1);
    EXPECT_EQ(b, 0x42);
}
