/*
 * Tests the HTTP server layer over raw sockets, which allow half-sent, pipelined and chunked
 * requests that an ordinary client would not produce. Server and client share one thread, so
 * nothing moves unless the event loop turns while a test waits. The small time and size limits set
 * up front make each limit easy to cross.
 */
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "qhttprequest.h"
#include "qhttpresponse.h"
#include "qhttpserver.h"

namespace {

// The server layer alone: each request is answered with its path once its
// body is in, after `answerDelayMs`.
class HttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Limits of 200 ms and 10 bytes, low enough for the tests to exceed quickly.
        server.setRequestTimeout(200);
        server.setMaxBodySize(10);
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QHttpServer::newRequest, [this](QHttpRequest *request, QHttpResponse *response) {
            // With the response as context object, neither this handler nor the timer below runs
            // once the response is gone. The path is copied now, so the delayed part does not
            // touch the request.
            QObject::connect(request, &QHttpRequest::end, response, [this, request, response] {
                const QByteArray body = request->path().toUtf8();
                QTimer::singleShot(answerDelayMs, response, [response, body] {
                    response->writeHead(200);
                    response->end(body);
                });
            });
        });
    }

    // Sends bytes and collects what comes back until the server closes or `until` holds.
    QByteArray exchange(const QByteArray &bytes, const std::function<bool(const QByteArray &)> &until = {})
    {
        QTcpSocket s;
        s.connectToHost("127.0.0.1", server.serverPort());
        EXPECT_TRUE(s.waitForConnected(5000));
        s.write(bytes);
        QByteArray got;
        // Without `until`, the wait ends when the server closes the connection or after 5 s. The
        // last readAll() picks up what arrived with the close.
        static_cast<void>(QTest::qWaitFor([&] {
            got += s.readAll();
            return s.state() != QAbstractSocket::ConnectedState || (until && until(got));
        }, 5000)); // the caller judges what came back
        return got + s.readAll();
    }

    QHttpServer server;
    int answerDelayMs = 0;
};

TEST_F(HttpServerTest, UnfinishedRequestsAndIdleClientsAreCut)
{
    // Five bytes are announced and two sent, so the request never completes. An unfinished header
    // gets the same 408, but a client that sends nothing is cut without a reply.
    EXPECT_TRUE(exchange("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nab").startsWith("HTTP/1.1 408"));
    EXPECT_TRUE(exchange("GET / HTTP/1.1\r\nHost").startsWith("HTTP/1.1 408"));
    EXPECT_EQ(exchange(""), "");
}

TEST_F(HttpServerTest, AnswerMayTakeLongerThanTheRequestTimeout)
{
    // Twice the request timeout: the limit covers receiving a request, not working out its answer.
    answerDelayMs = 400;
    const QByteArray got = exchange("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n",
                                    [](const QByteArray &g) { return g.endsWith("/slow"); });
    EXPECT_TRUE(got.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(got.endsWith("/slow"));
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder)
{
    const QByteArray got = exchange("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\nHost: x\r\n\r\n",
                                    [](const QByteArray &g) { return g.endsWith("/b"); });
    // Searching from the blank line finds the path as a body, not elsewhere in a header.
    const int a = got.indexOf("\r\n\r\n/a");
    const int b = got.indexOf("\r\n\r\n/b");
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
}

TEST_F(HttpServerTest, BodiesOverTheLimitAreRefused)
{
    // Eleven announced bytes are refused before a body is sent. The chunks are 8 bytes each, under
    // the limit singly, but their sum of 16 exceeds 10. One chunk of 4 passes.
    EXPECT_TRUE(exchange("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\n").startsWith("HTTP/1.1 413"));
    EXPECT_TRUE(exchange("POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                         "8\r\n12345678\r\n8\r\n12345678\r\n0\r\n\r\n")
                    .startsWith("HTTP/1.1 413"));
    EXPECT_TRUE(exchange("POST /ok HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n1234\r\n0\r\n\r\n",
                         [](const QByteArray &g) { return g.endsWith("/ok"); })
                    .startsWith("HTTP/1.1 200"));
}

} // namespace
