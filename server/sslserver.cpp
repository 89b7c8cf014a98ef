/*
 * Accepts clients over TCP or TLS and handles one XML request per connection, then closes it.
 * readyRead collects bytes until the root element closes, the client pauses for the quiet period,
 * or a size or time limit is passed. finishRequest then parses the text and has the executor run
 * it, while refuseRequest answers without running anything. stage_ goes from Reading to Answered
 * once and never back, which keeps later bytes from starting a second operation on the register.
 * After the answer the socket's disconnected signal leads to the connection's deletion.
 */
#include "sslserver.h"

#include <QDebug>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <sys/socket.h>

#include "qstablexml.h"

SslServer::SslServer(const QHostAddress &address, quint16 port, KkmPlugin *plugin, bool tls,
                     QObject *parent)
    : QTcpServer(parent)
    , address_(address)
    , port_(port)
    , plugin_(plugin)
    , tls_(tls)
{
    setMaxPendingConnections(1);
    runServer();
}

// Closes a running listener first, because listen() fails on a server that is already listening. A
// failure is only logged, so callers have to ask isListening().
void SslServer::runServer()
{
    qWarning() << "Start server";
    if (isListening())
        close();
    if (listen(address_, port_))
        qWarning() << "Сервер запущен. Ожидание  клиентского подключения";
    else
        qWarning() << "Невозможно запустить сервер. Порт занят другим приложением!";
}

// Does nothing while the listener is up, so it can be called repeatedly.
void SslServer::checkRun()
{
    if (!isListening())
        runServer();
}

// The new object is a child of the server and has no other owner: it deletes itself once its
// socket disconnects, or goes with the server if that is deleted earlier.
void SslServer::incomingConnection(qintptr socketDescriptor)
{
    qWarning() << "Входящее подключение. ";
    // Not queued as a pending connection: the connection owns its socket.
    new SSLServerConnection(socketDescriptor, plugin_, tls_, this);
}

namespace {

// A file that cannot be opened gives empty data and so a null certificate or key; the connection's
// constructor does not stop for that.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SSLServerConnection::SSLServerConnection(qintptr socketDescriptor, KkmPlugin *plugin, bool tls,
                                         SslServer *listener)
    : QObject(listener)
    , listener_(listener)
    , socket_(new QSslSocket(this))
    , executor_(plugin, protocol_)
{
    socket_->setSocketDescriptor(socketDescriptor);
    // One byte above the limit, so that a request that is too large can be recognised while Qt
    // still buffers no more than that.
    socket_->setReadBufferSize(maxRequestBytes + 1);

    quiet_.setSingleShot(true);
    quiet_.setInterval(listener->quietPeriod());
    connect(&quiet_, &QTimer::timeout, this, &SSLServerConnection::finishRequest);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        refuseRequest(QStringLiteral("Запрос не получен полностью за %1 мс").arg(requestDeadlineMs));
    });
    // Ends a connection whose client does not take its answer. abort() drops the unsent bytes and
    // brings the disconnected signal, which frees the object.
    writeLimit_.setSingleShot(true);
    connect(&writeLimit_, &QTimer::timeout, this, [this] {
        if (logTimeout_)
            qWarning() << "TIMEOUT SEND MESSAGE!!!";
        socket_->abort();
    });
    connect(socket_, &QSslSocket::connected, this, &SSLServerConnection::acceptedClient);
    connect(socket_, &QSslSocket::disconnected, this, &SSLServerConnection::connectionClosed);
    connect(socket_, &QSslSocket::errorOccurred, this, &SSLServerConnection::error);
    connect(listener, &SslServer::newConnection, this, &SSLServerConnection::server_handleConnection);
    connect(socket_, &QSslSocket::encrypted, this, &SSLServerConnection::ready);
    connect(socket_, &QSslSocket::readyRead, this, &SSLServerConnection::readyRead);

    // The whole request, TLS handshake included, has one deadline.
    deadline_.start(requestDeadlineMs);

    if (tls) {
        // A failed handshake would leave the client waiting for nothing.
        connect(socket_, &QSslSocket::errorOccurred, this, [this] {
            // Errors after a completed handshake, such as the client closing, are left to the
            // disconnected signal.
            if (socket_->isEncrypted())
                return;
            qWarning().noquote() << "Ошибка TLS:" << socket_->errorString();
            socket_->abort();
        });
        // Relative to the working folder, which is the program's folder.
        socket_->setLocalCertificate(QSslCertificate(readFile(QStringLiteral("ssl/server.crt")),
                                                     QSsl::Pem));
        socket_->setPrivateKey(QSslKey(readFile(QStringLiteral("ssl/server.key")), QSsl::Rsa,
                                       QSsl::Pem));
        // Certificate and key have to be set before this call, as the handshake uses them.
        socket_->startServerEncryption();
    }
}

QByteArray SSLServerConnection::answerText(const QDomDocument &answer)
{
    return QStableXml::toString(answer, 1).toUtf8();
}

void SSLServerConnection::acceptedClient() {}
void SSLServerConnection::error(QAbstractSocket::SocketError) {}
void SSLServerConnection::ready() {}
void SSLServerConnection::server_handleConnection() {}

void SSLServerConnection::readyRead()
{
    // Read even when the request is already answered, so late bytes are discarded instead of
    // filling the buffer.
    const QByteArray data = socket_->readAll();
    if (stage_ != Stage::Reading)
        return;
    if (received_ == 0)
        qWarning().noquote() << "Подключение клиента IP:" << socket_->peerAddress().toString();
    received_ += data.size();
    if (received_ > maxRequestBytes) {
        refuseRequest(QStringLiteral("Запрос больше %1 байт").arg(maxRequestBytes));
        return;
    }
    // A NUL byte ends what this read brings.
    const int nul = data.indexOf('\0');
    // For the bytes "abc", NUL, "def" the piece is "abc": request_ grows by 3, but received_ has
    // counted all 7 towards the limit.
    const QByteArray piece = nul < 0 ? data : data.left(nul);
    // Appended before the test below, because finishRequest parses request_. A read that is blank
    // or starts with NUL ends the request at once.
    request_ += piece;
    if (piece.trimmed().isEmpty() || isWhole(piece))
        finishRequest();
    else
        quiet_.start();
}

// Feeds the reader only the new piece; shape_ and depth_ carry over between reads. "<a><b/>" moves
// the depth through 1, 2 and 1 and returns false; a following "</a>" brings it to 0 and returns
// true. This only decides when to stop waiting, as finishRequest parses the full text again.
bool SSLServerConnection::isWhole(const QByteArray &piece)
{
    shape_.addData(piece);
    while (!shape_.atEnd()) {
        switch (shape_.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth_;
            break;
        case QXmlStreamReader::EndElement:
            if (--depth_ == 0)
                return true;
            break;
        default:
            break;
        }
    }
    // Still open, or not XML at all: the quiet period decides.
    return false;
}

bool SSLServerConnection::isClientGone() const
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return true;
    // Everything sent has been read: a readable end of stream is the client's FIN.
    char byte = 0;
    // Peeking takes nothing from the stream and does not wait. A silent but connected client gives
    // -1 and waiting bytes give 1; only 0 means end of stream. A client that shuts down just its
    // sending side therefore counts as gone, and must keep it open until the answer arrives.
    return ::recv(int(socket_->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void SSLServerConnection::finishRequest()
{
    stage_ = Stage::Answered;
    quiet_.stop();
    deadline_.stop();
    qWarning() << "Get task finished";

    // Decoded as UTF-8 whatever encoding the XML declaration names, since setContent gets text and
    // not bytes.
    const QString text = QString::fromUtf8(request_);
    QDomDocument request;
    QString message;
    int line = 0;
    int column = 0;
    if (!request.setContent(text, false, &message, &line, &column)) {
        qWarning() << "Ошибка в команде в ККМ.";
        qWarning().noquote() << tr("Parse error at line %1, column %2:\n%3\n%4")
                                    .arg(line)
                                    .arg(column)
                                    .arg(message, text);
        sendError();
        return;
    }
    // Tested directly before the run, so that no operation is started on the register for a client
    // that can no longer receive its result.
    if (isClientGone()) {
        qWarning().noquote() << "Клиент отключился до исполнения команды, команда не исполнена:"
                             << socket_->peerAddress().toString();
        socket_->abort();
        return;
    }
    command_ = protocol_.parseCommand(request);
    answer_ = executor_.doCommand(command_);
    sendAnswer(answer_);
}

// Runs a request given as text on the same plug-in, so it has the same effect on the device as a
// client's request. It bypasses the stage and the client check, and the answer goes to the log
// instead of a socket.
void SSLServerConnection::runTest(QString str)
{
    QDomDocument request;
    if (!request.setContent(str)) {
        qWarning() << "Ошибка в команде в ККМ.";
        return;
    }
    command_ = protocol_.parseCommand(request);
    answer_ = executor_.doCommand(command_);
    qWarning() << "void SSLServerConnection::runTest(QString)" << "Command done";
    qCritical().noquote() << "XML < " + answer_.toString(1);
}

void SSLServerConnection::refuseRequest(const QString &reason)
{
    // The deadline can fire after an answer has been chosen; a connection must not get two.
    if (stage_ != Stage::Reading)
        return;
    stage_ = Stage::Answered;
    quiet_.stop();
    deadline_.stop();
    qWarning().noquote() << reason;
    sendAnswer(protocol_.getErrorsByCode(QKkmControlProtocol::errIncorrectMessage));
}

void SSLServerConnection::sendAnswer(const QDomDocument &answer)
{
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        qWarning() << "void SSLServerConnection::readyRead()"
                   << "Не могу записать ответ. Клиент отвалился...";
        return;
    }
    // Taken before send(), which may complete the disconnect and with it clear the peer address.
    const QString peer = socket_->peerAddress().toString();
    send(answerText(answer), answerWriteMs, true);
    qWarning().noquote() << "Отключение клиента IP:" << peer;
}

void SSLServerConnection::sendError()
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return;
    send(protocol_.getErrorsByCode(QKkmControlProtocol::errIncorrectMessage).toString(1).toLocal8Bit(),
         errorWriteMs, false);
}

void SSLServerConnection::send(const QByteArray &bytes, int limitMs, bool logTimeout)
{
    if (socket_->mode() != QSslSocket::UnencryptedMode && !socket_->isEncrypted()) {
        // No handshake, no channel for an answer.
        socket_->abort();
        return;
    }
    socket_->write(bytes);
    logTimeout_ = logTimeout;
    // disconnectFromHost waits for the queued bytes to go out, and a client that does not read
    // could hold it open without end; this timer bounds that wait.
    writeLimit_.start(limitMs);
    socket_->flush();
    // Queued data is sent before the connection closes.
    socket_->disconnectFromHost();
}

void SSLServerConnection::connectionClosed()
{
    // A client that leaves before its request is run never learns the outcome.
    if (stage_ == Stage::Reading && !request_.trimmed().isEmpty())
        qWarning() << "Клиент отключился до исполнения команды, команда не исполнена";
    stage_ = Stage::Answered;
    // Deferred because this runs inside a signal of socket_, which is a child of this object and
    // would be destroyed while still emitting.
    deleteLater();
}
