/*
 * Wraps a QTcpServer: each accepted socket gets its own QHttpConnection, whose newRequest signal
 * is passed on as the server's own.
 */
#include "qhttpserver.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "qhttpconnection.h"
#include "qhttprequest.h"
#include "qhttpresponse.h"

QHttpServer::QHttpServer(QObject *parent)
    : QObject(parent)
    , tcp_(new QTcpServer(this))
{
    connect(tcp_, &QTcpServer::newConnection, this, &QHttpServer::newConnection);
}

QHttpServer::~QHttpServer() = default;

bool QHttpServer::listen(const QHostAddress &address, quint16 port)
{
    return tcp_->listen(address, port);
}

quint16 QHttpServer::serverPort() const
{
    return tcp_->serverPort();
}

void QHttpServer::newConnection()
{
    // Takes all sockets waiting at this moment. The limits are passed by value, so later setter
    // calls affect new connections only.
    while (QTcpSocket *socket = tcp_->nextPendingConnection()) {
        auto *connection = new QHttpConnection(socket, maxBodySize_, requestTimeoutMs_, this);
        connect(connection, &QHttpConnection::newRequest, this, &QHttpServer::newRequest);
    }
}
