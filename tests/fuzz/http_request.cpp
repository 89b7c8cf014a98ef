// Bytes a client sends to the local HTTP interface, over a real loopback
// connection: a request that is answered gets a whole HTTP reply; a task file
// it writes is answered through the interface like the engine does.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>

#include "fuzzqt.h"
#include "qwebserver.h"

namespace {

QWebServer *web = nullptr;
QString folder;

// Runs the event loop until the server closed the connection or a short
// quiet spell passed.
void settle(QTcpSocket &client, QByteArray &reply)
{
    QElapsedTimer quiet;
    quiet.start();
    while (client.state() == QAbstractSocket::ConnectedState && quiet.elapsed() < 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QByteArray more = client.readAll();
        if (!more.isEmpty()) {
            reply += more;
            quiet.restart();
        }
    }
    reply += client.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv);
    folder = fuzz::freshFolder(QStringLiteral("ajax"));
    QWebServer::Config config;
    config.enabled = true;
    config.port = 0;
    config.workFolder = folder;
    config.answerTimeoutSec = 1;
    web = new QWebServer(config);
    if (!web->isListening())
        fuzz::broken(QStringLiteral("the interface does not listen"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, web->serverPort());
    if (!client.waitForConnected(2000))
        fuzz::broken(QStringLiteral("no connection to the interface"));
    client.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    QByteArray reply;
    settle(client, reply);

    const QStringList tasks = QDir(folder).entryList({QStringLiteral("ajax-task-*.txt")}, QDir::Files);
    for (const QString &task : tasks) {
        const QString id = task.mid(10, task.size() - 14);
        web->slotSendAnswerToClient(id.toULongLong(), QStringLiteral("0;Ошибок нет;"));
    }
    if (!tasks.isEmpty())
        settle(client, reply);
    if (!reply.isEmpty() && !reply.startsWith("HTTP/1.1 "))
        fuzz::broken(QStringLiteral("reply is not HTTP: ") + QString::fromLatin1(reply.left(200)));
    client.abort();
    QCoreApplication::processEvents();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return 0;
}
