// Clients of the local HTTP interface that connect and send nothing, or
// trickle a request byte by byte. Guaranteed: every other client is served
// meanwhile; the server closes both once the request time-out has passed (the
// trickler with 408); neither leaves a task file behind. The interface runs
// on a server with a short time-out, so the test need not wait the default.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "qhttprequest.h"
#include "qhttpresponse.h"
#include "qhttpserver.h"
#include "qwebserver.h"

namespace {

const int requestTimeoutMs = 1000;
// Generous against the time-out, so a loaded machine cannot fail the test.
const int closeWaitMs = 30000;

QStringList taskFiles(const QTemporaryDir &work)
{
    return QDir(work.path()).entryList({"ajax-task-*.txt"}, QDir::Files);
}

} // namespace

TEST(SlowHttpClients, OthersAreServedAndTheSlowOnesAreClosed)
{
    QTemporaryDir work;
    QWebServer::Config config;
    config.workFolder = work.path();
    QWebServer interface(config);
    interface.start(); // delivers the answer files
    QHttpServer server;
    server.setRequestTimeout(requestTimeoutMs);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QHttpServer::newRequest, &interface, &QWebServer::incomingRequest);

    QTcpSocket idle;
    idle.connectToHost("127.0.0.1", server.serverPort());
    ASSERT_TRUE(idle.waitForConnected(5000));
    QTcpSocket trickler;
    trickler.connectToHost("127.0.0.1", server.serverPort());
    ASSERT_TRUE(trickler.waitForConnected(5000));
    const QByteArray slowRequest = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\ndata=z;";
    trickler.write(slowRequest.left(10));

    // A client that behaves is answered while both are connected.
    QProcess curl;
    curl.start("curl", {"-s", "--max-time", "20", "--data-binary", "data=x;",
                        QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taskFiles(work).isEmpty(); }, 10000));
    const QString task = taskFiles(work).value(0);
    QFile::remove(work.filePath(task));
    QFile answer(work.filePath(task + ".answer"));
    ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
    answer.write("0;ok;");
    answer.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return curl.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(curl.readAllStandardOutput(), "0;ok;");

    // The trickler keeps sending, never finishing its body.
    QByteArray trickled, idleGot;
    QObject::connect(&trickler, &QTcpSocket::readyRead, [&] { trickled += trickler.readAll(); });
    QObject::connect(&idle, &QTcpSocket::readyRead, [&] { idleGot += idle.readAll(); });
    int sent = 10;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (trickler.state() == QAbstractSocket::ConnectedState)
            trickler.write(slowRequest.mid(sent++ % slowRequest.size(), 1));
        return trickler.state() != QAbstractSocket::ConnectedState
            && idle.state() != QAbstractSocket::ConnectedState;
    }, closeWaitMs));
    EXPECT_EQ(idleGot, QByteArray());
    EXPECT_TRUE(trickled.startsWith("HTTP/1.1 408")) << trickled.toStdString();
    EXPECT_TRUE(taskFiles(work).isEmpty());
}
