#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <http_parser.h>

class QTcpSocket;
class QHttpRequest;
class QHttpResponse;

// One client connection: feeds the bytes to http-parser, hands out one
// request/response pair at a time and holds back pipelined requests until the
// pending response is finished.
class QHttpConnection : public QObject
{
    Q_OBJECT
public:
    QHttpConnection(QTcpSocket *socket, qint64 maxBodySize, int requestTimeoutMs, QObject *parent);
    ~QHttpConnection() override;

signals:
    void newRequest(QHttpRequest *request, QHttpResponse *response);

private slots:
    void readClient();
    void clientGone();
    void requestTimedOut();

private:
    friend class QHttpResponse;
    void writeResponse(const QByteArray &bytes, bool keepAlive);
    void responseFinished();
    void parse();
    // A request that cannot be served: answer at once and close.
    void refuse(int status, const char *text);

    static int onMessageBegin(http_parser *p);
    static int onUrl(http_parser *p, const char *at, size_t len);
    static int onHeaderField(http_parser *p, const char *at, size_t len);
    static int onHeaderValue(http_parser *p, const char *at, size_t len);
    static int onHeadersComplete(http_parser *p);
    static int onBody(http_parser *p, const char *at, size_t len);
    static int onMessageComplete(http_parser *p);

    QTcpSocket *socket_;
    qint64 maxBodySize_;
    http_parser parser_;
    http_parser_settings settings_;
    QByteArray pending_; // bytes held back while a response is outstanding
    QByteArray url_;
    QByteArray field_;
    QByteArray value_;
    bool lastWasValue_ = false;
    qint64 bodySize_ = 0;
    bool closing_ = false;
    QPointer<QHttpRequest> request_;
    QPointer<QHttpResponse> response_;
    QTimer requestTimer_; // runs while a request is unfinished or the connection idles
};
