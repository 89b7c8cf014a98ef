/*
 * Turns the bytes of one client socket into requests and sends the answers back in order.
 * readClient() adds input to pending_, parse() feeds it to http-parser, and the static callbacks
 * fill request_, announce it after its headers and complete it after its body. While a complete
 * request is unanswered, parse() stops and later bytes stay in pending_. QHttpResponse::end()
 * calls writeResponse() and then responseFinished(), which releases the pair and schedules parse()
 * again. Once closing_ is set, no more input is parsed.
 */
#include "qhttpconnection.h"

#include <QTcpSocket>
#include <QTimer>

#include "qhttprequest.h"
#include "qhttpresponse.h"

namespace {
QHttpConnection *self(http_parser *p)
{
    // http-parser is a C library and calls static functions; data holds the connection stored
    // there by the constructor.
    return static_cast<QHttpConnection *>(p->data);
}
} // namespace

QHttpConnection::QHttpConnection(QTcpSocket *socket, qint64 maxBodySize, int requestTimeoutMs, QObject *parent)
    : QObject(parent)
    , socket_(socket)
    , maxBodySize_(maxBodySize)
{
    socket_->setParent(this);
    http_parser_init(&parser_, HTTP_REQUEST);
    parser_.data = this;
    http_parser_settings_init(&settings_);
    settings_.on_message_begin = &QHttpConnection::onMessageBegin;
    settings_.on_url = &QHttpConnection::onUrl;
    settings_.on_header_field = &QHttpConnection::onHeaderField;
    settings_.on_header_value = &QHttpConnection::onHeaderValue;
    settings_.on_headers_complete = &QHttpConnection::onHeadersComplete;
    settings_.on_body = &QHttpConnection::onBody;
    settings_.on_message_complete = &QHttpConnection::onMessageComplete;
    connect(socket_, &QTcpSocket::readyRead, this, &QHttpConnection::readClient);
    connect(socket_, &QTcpSocket::disconnected, this, &QHttpConnection::clientGone);
    requestTimer_.setSingleShot(true);
    requestTimer_.setInterval(requestTimeoutMs);
    connect(&requestTimer_, &QTimer::timeout, this, &QHttpConnection::requestTimedOut);
    // Started before any byte has come, so a client that connects and sends nothing is dropped
    // too.
    requestTimer_.start();
}

void QHttpConnection::requestTimedOut()
{
    // A finished request waits for its answer as long as that takes.
    if (request_ && request_->isComplete())
        return;
    if (request_)
        refuse(408, "Request Timeout");
    else
        socket_->disconnectFromHost();
}

QHttpConnection::~QHttpConnection()
{
    // The response is a child and would be destroyed without notice; abandon() emits done() first,
    // so listeners can let go of it.
    if (response_)
        response_->abandon();
}

void QHttpConnection::readClient()
{
    // The time-out counts from the request's first byte, not from the latest:
    // a client trickling bytes must not keep its request open for ever.
    if (!(request_ && request_->isComplete()) && !requestTimer_.isActive())
        requestTimer_.start();
    pending_ += socket_->readAll();
    parse();
}

void QHttpConnection::parse()
{
    while (!closing_ && !pending_.isEmpty()) {
        // A pipelined request waits until the answer before it is finished.
        if (response_ && request_ && request_->isComplete())
            return;
        const size_t n = http_parser_execute(&parser_, &settings_, pending_.constData(),
                                             static_cast<size_t>(pending_.size()));
        // A callback may have called refuse(), which empties pending_ and sends an answer. Going
        // on would send a second one for the parser error that its -1 causes.
        if (closing_)
            return;
        const auto err = HTTP_PARSER_ERRNO(&parser_);
        if (err == HPE_PAUSED) {
            // onMessageComplete() paused the parser after n bytes. With 300 bytes pending and a
            // first request of 200, 200 are dropped here and 100 wait for the answer.
            pending_.remove(0, static_cast<int>(n));
            http_parser_pause(&parser_, 0);
            continue;
        }
        if (err != HPE_OK || parser_.upgrade) {
            refuse(400, "Bad Request");
            return;
        }
        pending_.remove(0, static_cast<int>(n));
    }
}

void QHttpConnection::refuse(int status, const char *text)
{
    closing_ = true;
    pending_.clear();
    // Marks the response finished, so a later end() writes nothing after the answer sent here.
    if (response_)
        response_->abandon();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + text
                     + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    writeResponse(out, false);
}

void QHttpConnection::writeResponse(const QByteArray &bytes, bool keepAlive)
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->write(bytes);
    if (!keepAlive) {
        closing_ = true;
        // Qt closes the socket after the bytes already written have gone out.
        socket_->disconnectFromHost();
    }
}

void QHttpConnection::responseFinished()
{
    // end() may be running inside a signal of this very request, so it must not be deleted on the
    // spot.
    if (request_)
        request_->deleteLater();
    request_.clear();
    response_.clear();
    requestTimer_.start();
    // Continue with a pipelined request outside the caller's stack.
    QTimer::singleShot(0, this, &QHttpConnection::parse);
}

void QHttpConnection::clientGone()
{
    closing_ = true;
    if (response_)
        response_->abandon();
    deleteLater();
}

int QHttpConnection::onMessageBegin(http_parser *p)
{
    QHttpConnection *c = self(p);
    // These buffers serve successive requests of the connection and must start empty.
    c->url_.clear();
    c->field_.clear();
    c->value_.clear();
    c->lastWasValue_ = false;
    c->bodySize_ = 0;
    c->request_ = new QHttpRequest(c);
    return 0;
}

int QHttpConnection::onUrl(http_parser *p, const char *at, size_t len)
{
    self(p)->url_.append(at, static_cast<int>(len));
    return 0;
}

int QHttpConnection::onHeaderField(http_parser *p, const char *at, size_t len)
{
    QHttpConnection *c = self(p);
    // A name that follows a value means the previous header is complete. Until then pieces are
    // joined: "Ho" and "st" become "Host".
    if (c->lastWasValue_) {
        c->request_->headers_.append(qMakePair(c->field_, c->value_));
        c->field_.clear();
        c->value_.clear();
        c->lastWasValue_ = false;
    }
    c->field_.append(at, static_cast<int>(len));
    return 0;
}

int QHttpConnection::onHeaderValue(http_parser *p, const char *at, size_t len)
{
    QHttpConnection *c = self(p);
    c->value_.append(at, static_cast<int>(len));
    c->lastWasValue_ = true;
    return 0;
}

int QHttpConnection::onHeadersComplete(http_parser *p)
{
    QHttpConnection *c = self(p);
    // No further name follows the last header, so its pair is stored here.
    if (!c->field_.isEmpty())
        c->request_->headers_.append(qMakePair(c->field_, c->value_));
    // With a limit of 1048576, a declared length of 1048576 passes and 1048577 is refused before
    // newRequest is emitted. A chunked body declares no length and is counted in onBody().
    if ((p->flags & F_CONTENTLENGTH) && p->content_length > static_cast<quint64>(c->maxBodySize_)) {
        c->refuse(413, "Payload Too Large");
        return -1;
    }
    c->request_->method_ = QString::fromLatin1(http_method_str(static_cast<enum http_method>(p->method)));
    c->request_->url_ = QUrl::fromEncoded(c->url_);
    c->response_ = new QHttpResponse(c, http_should_keep_alive(p) != 0);
    emit c->newRequest(c->request_, c->response_);
    return 0;
}

int QHttpConnection::onBody(http_parser *p, const char *at, size_t len)
{
    QHttpConnection *c = self(p);
    c->bodySize_ += static_cast<qint64>(len);
    if (c->bodySize_ > c->maxBodySize_) {
        c->refuse(413, "Payload Too Large");
        return -1;
    }
    // request_ is null if the response was ended before the body had come; the rest of the body is
    // then read and dropped.
    if (c->request_)
        emit c->request_->data(QByteArray(at, static_cast<int>(len)));
    return 0;
}

int QHttpConnection::onMessageComplete(http_parser *p)
{
    QHttpConnection *c = self(p);
    if (c->request_) {
        c->request_->complete_ = true;
        c->requestTimer_.stop();
        emit c->request_->end();
    }
    // Hold the next request until this one is answered.
    if (c->response_)
        http_parser_pause(p, 1);
    return 0;
}
