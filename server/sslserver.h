#pragma once
// The control link: a TCP listener, optionally speaking TLS, and one
// connection object per client. A connection reads one request document
// (ended as soon as it is whole, or by a quiet period), runs it on the
// plug-in, writes the answer and closes. Reading never blocks the server's
// one thread, so a slow or hostile client cannot hold back the others.

#include <QByteArray>
#include <QDomDocument>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QXmlStreamReader>

#include "commandexecutor.h"
#include "kkmplugin.h"
#include "qcontrolprotocol.h"
#include "qkkmcontrolprotocol.h"

class SslServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr int quietPeriodMs = 100;

    SslServer(const QHostAddress &address, quint16 port, KkmPlugin *plugin, bool tls,
              QObject *parent = nullptr);

    int quietPeriod() const { return quietPeriod_; }
    // Test seam: a quiet period long enough that only a whole document ends a request.
    void setQuietPeriod(int ms) { quietPeriod_ = ms; }

public slots:
    // Listens (again) on the configured address and port.
    void runServer();
    void checkRun();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QHostAddress address_;
    quint16 port_;
    KkmPlugin *plugin_;
    bool tls_;
    int quietPeriod_ = quietPeriodMs;
};

class SSLServerConnection : public QObject
{
    Q_OBJECT
public:
    // Limits of one request from outside.
    static constexpr int requestDeadlineMs = 10000;
    static constexpr qint64 maxRequestBytes = 4 * 1024 * 1024;
    static constexpr int answerWriteMs = 60000;
    static constexpr int errorWriteMs = 5000;

    SSLServerConnection(qintptr socketDescriptor, KkmPlugin *plugin, bool tls,
                        SslServer *listener);

    // The answer as it goes on the wire: the serialised document, UTF-8,
    // kept well-formed (entity references stay as they are).
    static QByteArray answerText(const QDomDocument &answer);

public slots:
    void acceptedClient();
    void connectionClosed();
    void error(QAbstractSocket::SocketError err);
    void ready();
    void server_handleConnection();
    void readyRead();
    // Runs one request given as text, without the socket, and logs the answer.
    void runTest(QString str);

private:
    enum class Stage { Reading, Answered };

    // Whether the bytes so far close the request's root element.
    bool isWhole(const QByteArray &piece);
    // A client that has closed (or half-closed) its side is gone: its
    // request is not run, as it could never learn the outcome.
    bool isClientGone() const;
    void finishRequest();
    void refuseRequest(const QString &reason);
    void sendAnswer(const QDomDocument &answer);
    void sendError();
    void send(const QByteArray &bytes, int limitMs, bool logTimeout);

    SslServer *listener_;
    QSslSocket *socket_;
    QByteArray request_;
    qint64 received_ = 0;
    QKkmControlProtocol protocol_;
    CommandExecutor executor_;
    QControlProtocol::kkmCommand command_;
    QDomDocument answer_;
    Stage stage_ = Stage::Reading;
    QXmlStreamReader shape_;
    int depth_ = 0;
    bool logTimeout_ = true;
    QTimer quiet_;
    QTimer deadline_;
    QTimer writeLimit_;
};
