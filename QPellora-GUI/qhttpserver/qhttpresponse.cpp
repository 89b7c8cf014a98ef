/*
 * Collects status and headers and writes the answer in one piece when end() is called. Either
 * end() or abandon() finishes the response, whichever comes first; both emit done() and release
 * the object through the event loop.
 */
#include "qhttpresponse.h"

#include <http_parser.h>

#include "qhttpconnection.h"

QHttpResponse::QHttpResponse(QHttpConnection *connection, bool keepAlive)
    : QObject(connection)
    , connection_(connection)
    , keepAlive_(keepAlive)
{
}

void QHttpResponse::setHeader(const QByteArray &field, const QByteArray &value)
{
    headers_.append(qMakePair(field, value));
}

bool QHttpResponse::hasHeader(const QByteArray &field) const
{
    for (const auto &h : headers_) {
        if (h.first.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void QHttpResponse::writeHead(int status)
{
    status_ = status;
}

void QHttpResponse::end(const QByteArray &body)
{
    if (finished_)
        return;
    // Set before done() is emitted, so a slot that calls end() or abandon() again has no effect.
    finished_ = true;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status_) + ' '
                     + http_status_str(static_cast<enum http_status>(status_)) + "\r\n";
    for (const auto &h : headers_)
        out += h.first + ": " + h.second + "\r\n";
    if (!hasHeader("Content-Length"))
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!keepAlive_)
        out += "Connection: close\r\n";
    out += "\r\n" + body;
    connection_->writeResponse(out, keepAlive_);
    emit done();
    deleteLater();
    // Comes last: the connection forgets this response and may then go on to the next request.
    connection_->responseFinished();
}

void QHttpResponse::abandon()
{
    if (finished_)
        return;
    finished_ = true;
    emit done();
    deleteLater();
}
