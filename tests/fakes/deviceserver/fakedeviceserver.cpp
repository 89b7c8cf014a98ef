/*
 * Runs a TCP server on its own thread and plays back replies prepared by a test. Accepting, timing
 * and sending happen on that thread, while the test queues replies and reads requests from
 * another; a mutex guards the script, the fallback and the request list. Once a connection falls
 * silent, its data is recorded, the next reply is taken, and a chain of single-shot timers sends
 * the pieces. Blocking calls create and delete the server on its thread, so the port is known when
 * construction returns.
 */
#include "fakedeviceserver.h"

#include "freeport.h"

#include <QDomDocument>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

// The real server's end of a request: this long without new data.
const int requestSilenceMs = 100;

} // namespace

struct FakeDeviceServer::State {
    QThread thread;
    QObject context; // lives on the thread
    QTcpServer *server = nullptr;
    quint16 port = 0;
    mutable QMutex mutex;
    QQueue<Reply> script;
    Reply fallback = Reply::answer(answerDocument(0, QStringLiteral("Ошибок нет")));
    QList<QByteArray> requests;

    // A scripted reply is used up, whereas the fallback stays for further connections.
    Reply nextReply()
    {
        QMutexLocker lock(&mutex);
        return script.isEmpty() ? fallback : script.dequeue();
    }

    void record(const QByteArray &request)
    {
        QMutexLocker lock(&mutex);
        requests.append(request);
    }

    // Sends one piece and schedules the next; the index past the last piece ends the chain. Three
    // pieces with a 50 ms gap go out at about 0, 50 and 100 ms, and the close follows without
    // another gap.
    static void sendPiece(QTcpSocket *socket, const Reply &reply, int index)
    {
        // The client may have hung up during a delay or gap.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (index >= reply.pieces.size()) {
            if (reply.close)
                socket->disconnectFromHost();
            return;
        }
        socket->write(reply.pieces.at(index));
        // Pushes the piece out now, so that it is not held back and joined with the next one.
        socket->flush();
        // With the socket as context, a pending step is dropped when the socket is deleted.
        QTimer::singleShot(index + 1 < reply.pieces.size() ? reply.gapMs : 0, socket,
                           [socket, reply, index] { sendPiece(socket, reply, index + 1); });
    }

    void accept()
    {
        // One signal may stand for several waiting connections, so take them until none is left.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto *silence = new QTimer(socket);
            silence->setSingleShot(true);
            silence->setInterval(requestSilenceMs);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, silence, buffer] {
                *buffer += socket->readAll();
                // Restarts a running timer: data at 0 and 80 ms ends the request at about 180 ms.
                // A connection that sends nothing never starts it, and so is neither recorded nor
                // answered.
                silence->start();
            });
            QObject::connect(silence, &QTimer::timeout, socket, [this, socket, buffer] {
                record(*buffer);
                const Reply reply = nextReply();
                QTimer::singleShot(reply.delayMs, socket, [socket, reply] { sendPiece(socket, reply, 0); });
            });
        }
    }
};

FakeDeviceServer::Reply FakeDeviceServer::Reply::answer(const QByteArray &bytes)
{
    Reply reply;
    reply.pieces = {bytes};
    return reply;
}

FakeDeviceServer::Reply FakeDeviceServer::Reply::delayed(const QByteArray &bytes, int delayMs)
{
    Reply reply = answer(bytes);
    reply.delayMs = delayMs;
    return reply;
}

FakeDeviceServer::Reply FakeDeviceServer::Reply::inPieces(const QList<QByteArray> &pieces, int gapMs)
{
    Reply reply;
    reply.pieces = pieces;
    reply.gapMs = gapMs;
    return reply;
}

FakeDeviceServer::Reply FakeDeviceServer::Reply::closeWithoutAnswer()
{
    // A default reply has no pieces and close set, so sendPiece disconnects at once.
    return Reply();
}

FakeDeviceServer::Reply FakeDeviceServer::Reply::silence()
{
    Reply reply;
    reply.close = false;
    return reply;
}

QByteArray FakeDeviceServer::answerDocument(int id, const QString &text, const QString &command,
                                            const Attributes &attributes)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ControlProtocol"));
    root.setAttribute(QStringLiteral("messageType"), QStringLiteral("answer"));
    doc.appendChild(root);
    QDomElement error = doc.createElement(QStringLiteral("error"));
    error.setAttribute(QStringLiteral("id"), id);
    error.setAttribute(QStringLiteral("text"), text);
    root.appendChild(error);
    if (!command.isEmpty()) {
        QDomElement element = doc.createElement(command);
        for (const auto &attribute : attributes)
            element.setAttribute(attribute.first, attribute.second);
        root.appendChild(element);
    }
    // A negative indent adds no whitespace between the elements.
    return doc.toByteArray(-1);
}

quint16 FakeDeviceServer::unusedPort()
{
    return freePort();
}

FakeDeviceServer::FakeDeviceServer()
    : d(new State)
{
    // Must come before the calls below, which run on whichever thread the context belongs to.
    d->context.moveToThread(&d->thread);
    d->thread.start();
    QMetaObject::invokeMethod(
        &d->context,
        [this] {
            // Created inside the call so that the server and its sockets belong to the server
            // thread.
            d->server = new QTcpServer;
            QObject::connect(d->server, &QTcpServer::newConnection, d->server, [this] { d->accept(); });
            // No port is given, so the system picks a free one.
            d->server->listen(QHostAddress::LocalHost);
            d->port = d->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

FakeDeviceServer::~FakeDeviceServer()
{
    // The server goes first, on its own thread while the event loop still runs, and takes its
    // sockets and their timers along. Waiting for the thread afterwards ensures that nothing uses
    // State when it is destroyed.
    QMetaObject::invokeMethod(
        &d->context, [this] { delete d->server; }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 FakeDeviceServer::port() const
{
    // Needs no lock: it is written once, before the constructor's blocking call returns.
    return d->port;
}

void FakeDeviceServer::enqueue(const Reply &reply)
{
    QMutexLocker lock(&d->mutex);
    d->script.enqueue(reply);
}

void FakeDeviceServer::setDefaultReply(const Reply &reply)
{
    QMutexLocker lock(&d->mutex);
    d->fallback = reply;
}

QList<QByteArray> FakeDeviceServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}
