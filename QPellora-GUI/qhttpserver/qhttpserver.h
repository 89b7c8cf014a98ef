#pragma once
// A small HTTP/1.1 server over http-parser: one server object that accepts
// connections and announces each request once its headers are complete.

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QHttpRequest;
class QHttpResponse;

class QHttpServer : public QObject
{
    Q_OBJECT
public:
    // Bodies above this are refused with 413 before they are read.
    static constexpr qint64 defaultMaxBodySize = 1024 * 1024;
    // A client that leaves a request unfinished this long is disconnected.
    static constexpr int defaultRequestTimeoutMs = 30000;

    explicit QHttpServer(QObject *parent = nullptr);
    ~QHttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;

    void setMaxBodySize(qint64 bytes) { maxBodySize_ = bytes; }
    void setRequestTimeout(int ms) { requestTimeoutMs_ = ms; }

signals:
    // The body follows through the request's data() signal, then end().
    void newRequest(QHttpRequest *request, QHttpResponse *response);

private slots:
    void newConnection();

private:
    QTcpServer *tcp_ = nullptr;
    qint64 maxBodySize_ = defaultMaxBodySize;
    int requestTimeoutMs_ = defaultRequestTimeoutMs;
};
