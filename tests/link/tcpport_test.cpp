/*
 * Checks the TCP port against a server on the loopback address. Bytes that arrive are put in a
 * queue on their own, and read() waits on that queue up to the time-out from setTimeouts(). Loss
 * of the connection is also noticed apart from the caller, so tests wait for hasData(),
 * waitingReads() or isConnectionLost() before the next step instead of sleeping. A lost connection
 * is repaired by the next read or write, and the server must accept a client meanwhile, which is
 * why some tests run it in a second thread.
 */
#include "linktest.h"

#include "porttcpip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// By default a failed send may be repeated once, and -1 turns off reconnecting by interval, so a
// test sees a new connection only where it causes one.
Settings tcp(int port, int retry = 1, int reconnectTo = -1)
{
    Settings s;
    s.set(L"IPAddress", L"127.0.0.1").set(L"IPPort", port);
    s.set(L"RetryCount", retry).set(L"ReconnectTo", reconnectTo);
    return s;
}

// Gives up after about three seconds and returns what has come, so missing bytes fail the caller's
// comparison instead of blocking the test.
regnemu::Bytes readFrom(regnemu::Link &link, size_t n)
{
    regnemu::Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    uint8_t b;
    while (got.size() < n && std::chrono::steady_clock::now() < end)
        if (link.readByte(b, 50))
            got.push_back(b);
    return got;
}

// A loopback port nobody listens on.
int closedPort()
{
    // The socket is bound to get a port number and closed without listening, so a connect to that
    // number is refused.
    int port = 0;
    ::close(bindLoopback(SOCK_STREAM, &port));
    return port;
}

}

TEST(TcpPort, DefaultsAndRefusedConnect)
{
    PortTcpIp port;
    EXPECT_EQ(port.clsid(), 3);
    EXPECT_FALSE(port.enabled());
    unsigned char b = 0;
    EXPECT_EQ(port.read(&b, 1), -1);
    EXPECT_EQ(port.write(&b, 1), -1);

    port.init(tcp(closedPort()));
    EXPECT_EQ(codeOf([&] { port.open(); }), Nox::Result::NoLink);
    // A failed open leaves the port enabled: the next use tries again.
    EXPECT_TRUE(port.enabled());
    // The address is logged before the outcome is known, so failed attempts can be found in the
    // log too.
    EXPECT_TRUE(logText().find("try 127.0.0.1:") != std::string::npos);
}

TEST(TcpPort, ReaderQueuesWhatArrives)
{
    regnemu::TcpLink server;
    PortTcpIp port;
    port.init(tcp(server.port()));
    port.open();
    EXPECT_EQ(port.write("\x01\x02\x03", 3), 3);
    EXPECT_EQ(readFrom(server, 3), (regnemu::Bytes{1, 2, 3}));

    server.write({7, 8, 9, 10});
    ASSERT_TRUE(waitUntil([&] { return port.hasData(); }));
    // Asking for 0 bytes gives an empty result and takes nothing out: the four bytes are still
    // queued for the two reads of two below.
    ASSERT_TRUE(waitUntil([&] { return port.getData(0).is_empty(); }));
    // Even a time-out below one millisecond takes what is queued.
    for (int timeout : {0, -5}) {
        port.setTimeouts(timeout, 0, 0);
        unsigned char b[2] = {};
        ASSERT_TRUE(waitUntil([&] { return port.hasData(); }));
        EXPECT_EQ(port.read(b, 2), 2);
    }
    EXPECT_FALSE(port.hasData());

    // Nothing is queued now, so this read has to wait for the byte instead of finding it.
    port.setTimeouts(2000, 0, 0);
    server.write({0x55});
    unsigned char b = 0;
    EXPECT_EQ(port.read(&b, 1), 1);
    EXPECT_EQ(b, 0x55);
}

// A read waits on the reader's queue: bytes that come while it waits end the
// wait at once (its bound is far beyond the test's), and bytes that come
// after its bound has passed are left for the next read.
TEST(TcpPort, AReadIsServedByBytesBeforeItsBoundAndNotByBytesAfterIt)
{
    regnemu::TcpLink server;
    PortTcpIp port;
    port.init(tcp(server.port()));
    port.open();
    ASSERT_EQ(port.write("\x01", 1), 1);
    ASSERT_EQ(readFrom(server, 1).size(), 1u);

    // Far longer than waitUntil() waits, so a read that slept to its bound could not pass for one
    // woken by data.
    const int farBound = 20 * kBoundedWaitMs;
    port.setTimeouts(farBound, 0, 0);
    for (const regnemu::Bytes &answer : {regnemu::Bytes{0x42}, regnemu::Bytes{1, 2, 3}}) {
        unsigned char got[3] = {};
        // read() gives -1, 0 or a count, so -2 can stand for "still running". It is atomic because
        // the reader thread writes it while this one polls.
        std::atomic<int> result{-2};
        std::thread reader([&] { result = port.read(got, int(answer.size())); });
        ASSERT_TRUE(waitUntil([&] { return port.waitingReads() > 0; }));
        // Split over two sends where there are two parts: the read waits on after the first.
        server.write({answer[0]});
        if (answer.size() > 1) {
            // Both conditions are needed: a waiting read alone could be the state before the first
            // byte was handled. With the queue empty as well, the read has taken that byte and is
            // waiting for the rest.
            ASSERT_TRUE(waitUntil([&] { return port.waitingReads() > 0 && !port.hasData(); }));
            server.write(regnemu::Bytes(answer.begin() + 1, answer.end()));
        }
        const bool served = waitUntil([&] { return result != -2; });
        // Joined before the ASSERT, which leaves the function on failure: destroying a thread that
        // is still joinable ends the program.
        reader.join();
        ASSERT_TRUE(served) << "the read slept past bytes that had come";
        EXPECT_EQ(result, int(answer.size()));
        EXPECT_EQ(regnemu::Bytes(got, got + answer.size()), answer);
    }

    // The bound passes with nothing in: nothing read; what comes later waits for the next read.
    port.setTimeouts(0, 0, 0);
    unsigned char b = 0;
    EXPECT_EQ(port.read(&b, 1), 0);
    server.write({0x77});
    ASSERT_TRUE(waitUntil([&] { return port.hasData(); }));
    EXPECT_EQ(port.read(&b, 1), 1);
    EXPECT_EQ(b, 0x77);
}

TEST(TcpPort, PeerCloseIsReportedOnceAndRepairedByTheNextRead)
{
    regnemu::TcpLink server;
    RecordingErrorHandler handler;
    PortTcpIp port;
    port.init(tcp(server.port()));
    port.setErrorHandler(&handler);
    port.open();
    ASSERT_TRUE(server.ensureClient(2000));

    server.dropConnection();
    ASSERT_TRUE(waitUntil([&] { return !handler.codes().empty(); }));
    EXPECT_TRUE(port.isConnectionLost());
    EXPECT_EQ(handler.codes(), std::vector<int>{-21});
    EXPECT_TRUE(logText().find("tcp read returns 0") != std::string::npos);

    port.setTimeouts(200, 0, 0);
    unsigned char b = 0;
    // The read below connects again by itself, so the server has to accept at the same time.
    std::thread serve([&] { server.ensureClient(3000); });
    // 0 and not -1: the connection was repaired within the call, but the new one brought no data
    // in 200 ms.
    EXPECT_EQ(port.read(&b, 1), 0);
    serve.join();
    EXPECT_FALSE(port.isConnectionLost());
    // One connection from open() and one from the repair. The handler still holds a single -21, so
    // the repair reports nothing more.
    EXPECT_EQ(server.acceptedConnections(), 2);
    EXPECT_EQ(handler.codes(), std::vector<int>{-21});
}

// Closing from this side also ends the reader's connection, but must not look like a loss by the
// peer. Unlike a failed open, it leaves the port disabled.
TEST(TcpPort, ClosingIsNoLinkLoss)
{
    regnemu::TcpLink server;
    RecordingErrorHandler handler;
    PortTcpIp port;
    port.init(tcp(server.port()));
    port.setErrorHandler(&handler);
    for (int i = 0; i < 3; ++i) {
        port.open();
        port.close();
    }
    EXPECT_TRUE(handler.codes().empty());
    EXPECT_FALSE(port.isConnectionLost());
    EXPECT_FALSE(port.enabled());
}

// With -1 both writes use the connection from open(). With 0 the interval has run out at each
// write, so the count is 1 + 2 = 3. 60000 does not run out between the writes, and the count stays
// 1.
TEST(TcpPort, ReconnectIntervalBeforeAWrite)
{
    const struct {
        int reconnectTo;
        int connections;
    } cases[] = {{-1, 1}, {0, 3}, {60000, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reconnectTo);
        regnemu::TcpLink server;
        PortTcpIp port;
        port.init(tcp(server.port(), 1, c.reconnectTo));
        port.open();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(port.write("ab", 2), 2);
            // Reading each pair before the next write makes sure that it has arrived before that
            // write may replace the connection.
            EXPECT_EQ(readFrom(server, 2), (regnemu::Bytes{'a', 'b'}));
        }
        EXPECT_EQ(server.acceptedConnections(), c.connections);
    }
}

TEST(TcpPort, FailedSendIsResentWholeAfterReconnectWithinRetryCount)
{
    for (int retry : {1, 0}) {
        SCOPED_TRACE(retry);
        regnemu::TcpLink server;
        PortTcpIp port;
        port.init(tcp(server.port(), retry));
        port.open();
        ASSERT_TRUE(server.ensureClient(2000));
        server.resetConnection();
        // Waits until the port knows of the reset, so that the write starts on a connection
        // already marked as lost.
        ASSERT_TRUE(waitUntil([&] { return port.isConnectionLost(); }));
        std::thread serve([&] { server.ensureClient(3000); });
        const int sent = port.write("xyz", 3);
        serve.join();
        if (retry == 1) {
            // The new connection gets all three bytes from the start. With a retry count of 0 the
            // same write gives -1.
            EXPECT_EQ(sent, 3);
            EXPECT_EQ(server.acceptedConnections(), 2);
            EXPECT_EQ(readFrom(server, 3), (regnemu::Bytes{'x', 'y', 'z'}));
        } else {
            EXPECT_EQ(sent, -1);
        }
    }
}

TEST(TcpPort, ConnectWaitIsBounded)
{
    // A listener whose queue is full drops new handshakes: connects hang in progress.
    int port = 0;
    const int listener = bindLoopback(SOCK_STREAM, &port);
    ASSERT_EQ(::listen(listener, 0), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because connects beyond the queue's room would otherwise hang the test
        // itself.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fillers.push_back(fd);
    }
    // The queue is full once the first filler's handshake has completed.
    ASSERT_TRUE(waitUntil([&] {
        // A connecting socket becomes writable when its handshake is done. The poll does not wait;
        // waitUntil() does the repeating.
        pollfd p{fillers.front(), POLLOUT, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
    }));

    PortTcpIp tcpPort;
    tcpPort.init(tcp(port));
    // A connect that gets no answer ends with the same NoLink as a refused one, so callers need
    // not tell them apart.
    EXPECT_EQ(codeOf([&] { tcpPort.open(); }), Nox::Result::NoLink);
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}
