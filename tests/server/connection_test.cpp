// The listener and its connections in this process, against the recording
// fake plug-in. The server's event loop turns only while a test waits, so a
// client can send and close before the server sees any of it.

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fakeplugin.h"
#include "freeport.h"
#include "qcontrolprotocol.h"
#include "sslserver.h"

namespace {

const QByteArray cashIn = QStringLiteral("<ControlProtocol messageType=\"request\">"
                                         "<CashIn Summa=\"1250\"/><!-- Кассир --></ControlProtocol>")
                              .toUtf8();

int countOf(const QStringList &calls, const QString &prefix)
{
    int n = 0;
    for (const QString &call : calls)
        n += call.startsWith(prefix) ? 1 : 0;
    return n;
}

QControlProtocol::answerByCommand parsed(const QByteArray &answer)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(answer)) << answer.toStdString();
    return QControlProtocol::parseAnswer(document);
}

struct Listener {
    FakePlugin fake;
    quint16 port = freePort();
    SslServer server{QHostAddress::LocalHost, port, fake.plugin(), false};

    // A quiet period no test waits out: only a whole document ends a request.
    Listener() { server.setQuietPeriod(10 * 60 * 1000); }

    // Reads everything until the server closes.
    QByteArray readAnswer(QTcpSocket &client)
    {
        QByteArray answer;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            answer += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        }, 20000));
        return answer + client.readAll();
    }
};

// A raw client that can half-close its side.
int rawClient(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address));
    return fd;
}

} // namespace

// A request ends when its root element closes, however it was cut into
// pieces, and runs once; the quiet period is left for incomplete ones.
TEST(Connection, AWholeDocumentEndsTheRequestInWhateverPiecesItCame)
{
    const struct {
        const char *what;
        int cut; // 0: in one piece
    } cases[] = {
        {"one piece", 0},
        {"inside the root's name", 5},
        {"inside an attribute value", cashIn.indexOf("1250") + 2},
        {"between the command and the comment", cashIn.indexOf("<!--")},
        {"inside a Cyrillic letter", cashIn.indexOf("Кассир") + 1},
        {"before the last byte", cashIn.size() - 1},
    };
    Listener listener;
    MessageCapture log;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = countOf(listener.fake.calls(), "CashIn");
        const int connections = countOf(log.messages(), "Подключение клиента IP:");
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, listener.port);
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));
        if (c.cut > 0) {
            client.write(cashIn.left(c.cut));
            // The server has read the first piece before the second is sent.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return countOf(log.messages(), "Подключение клиента IP:") > connections; }, 10000));
        }
        client.write(cashIn.mid(c.cut));
        const auto answer = parsed(listener.readAnswer(client));
        EXPECT_EQ(answer.errorId, 0);
        EXPECT_EQ(answer.command, "CashIn");
        EXPECT_EQ(countOf(listener.fake.calls(), "CashIn 1250"), before + 1);
    }
}

// A client gone before its request ran gets nothing run: it would never
// learn that a receipt was printed, and would send it again.
TEST(Connection, AClientThatClosedItsSideGetsNothingRun)
{
    for (const int how : {SHUT_WR, SHUT_RDWR}) {
        SCOPED_TRACE(how == SHUT_WR ? "half-closed" : "closed");
        Listener listener;
        MessageCapture log;
        const int fd = rawClient(listener.port);
        ASSERT_EQ(cashIn.size(), ::send(fd, cashIn.constData(), size_t(cashIn.size()), 0));
        if (how == SHUT_WR)
            ::shutdown(fd, SHUT_WR);
        else
            ::close(fd);
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("команда не исполнена"); }, 10000));
        EXPECT_EQ(countOf(listener.fake.calls(), "CashIn"), 0);
        if (how == SHUT_WR) {
            char byte = 0;
            EXPECT_EQ(0, ::recv(fd, &byte, 1, 0)) << "closed without an answer";
            ::close(fd);
        }
    }
}

TEST(Connection, RunTestExecutesAGivenTextAndLogsTheAnswer)
{
    Listener listener;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.port);
    SSLServerConnection *connection = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        connection = listener.server.findChild<SSLServerConnection *>();
        return connection != nullptr;
    }, 5000));

    MessageCapture log;
    connection->runTest(QString::fromUtf8(cashIn));
    EXPECT_EQ(countOf(listener.fake.calls(), "CashIn 1250"), 1);
    EXPECT_TRUE(log.contains("Command done"));
    ASSERT_TRUE(log.contains("XML < "));
    for (const QString &line : log.messages()) {
        if (line.startsWith("XML < ")) {
            EXPECT_EQ(parsed(line.mid(6).toUtf8()).command, "CashIn");
        }
    }

    connection->runTest(QStringLiteral("<ControlProtocol"));
    EXPECT_TRUE(log.contains("Ошибка в команде в ККМ."));
    EXPECT_EQ(listener.fake.calls().size(), 1) << "a text that does not parse runs nothing";
    EXPECT_EQ(client.bytesAvailable(), 0) << "nothing goes to the socket";
}

// A listener whose port was taken says so, and listens once asked again
// after the port is free, on its configured address.
TEST(Connection, ListenerReportsATakenPortAndListensAgainOnRequest)
{
    FakePlugin fake;
    const quint16 port = freePort();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port));

    MessageCapture log;
    SslServer server(QHostAddress::LocalHost, port, fake.plugin(), false);
    EXPECT_FALSE(server.isListening());
    EXPECT_TRUE(log.contains("Невозможно запустить сервер. Порт занят другим приложением!"));
    server.checkRun();
    EXPECT_FALSE(server.isListening());

    squatter.close();
    server.checkRun();
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(server.serverPort(), port);
    EXPECT_TRUE(log.contains("Сервер запущен. Ожидание  клиентского подключения"));
}
