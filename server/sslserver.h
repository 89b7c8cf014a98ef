#pragma once
// The control link: a TCP listener, optionally speaking TLS, and one
// connection object per client. A connection reads one request document
// (ended by a quiet period), runs it on the plug-in, writes the answer and
// closes. Reading never blocks the server's one thread, so a slow or
// hostile client cannot hold back the others.

#include <QByteArray>
#include <QDomDocument>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include "commandexecutor.h"
#include "kkmplugin.h"
#include "qcontrolprotocol.h"
#include "qkkmcontrolprotocol.h"

class SslServer : public QTcpServer
{
    Q_OBJECT
public:
    SslServer(const QHostAddress &address, quint16 port, KkmPlugin *plugin, bool tls,
              QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    quint16 port_;
    KkmPlugin *plugin_;
    bool tls_;
};

class SSLServerConnection : public QObject
{
    Q_OBJECT
public:
    // Limits of one request from outside.
    static constexpr int quietPeriodMs = 100;
    static constexpr int requestDeadlineMs = 10000;
    static constexpr qint64 maxRequestBytes = 4 * 1024 * 1024;
    static constexpr int answerWriteMs = 60000;

    SSLServerConnection(qintptr socketDescriptor, KkmPlugin *plugin, bool tls,
                        SslServer *listener);

    // The answer as it goes on the wire: the serialised document, UTF-8,
    // kept well-formed (entity references stay as they are).
    static QByteArray answerText(const QDomDocument &answer);

private slots:
    void readyRead();
    void connectionClosed();

private:
    enum class Stage { Reading, Answered };

    void finishRequest();
    void refuseRequest(const QString &reason);
    void sendAnswer(const QDomDocument &answer);

    QSslSocket *socket_;
    QByteArray request_;
    qint64 received_ = 0;
    QKkmControlProtocol protocol_;
    CommandExecutor executor_;
    QControlProtocol::kkmCommand command_;
    QDomDocument answer_;
    Stage stage_ = Stage::Reading;
    QTimer quiet_;
    QTimer deadline_;
    QTimer writeLimit_;
};
