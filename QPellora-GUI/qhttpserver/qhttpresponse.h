#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

class QHttpConnection;

// The answer to one request: headers in the order set, then writeHead() and
// end(). end() releases the object; done() also comes when the client left.
class QHttpResponse : public QObject
{
    Q_OBJECT
public:
    void setHeader(const QByteArray &field, const QByteArray &value);
    void writeHead(int status);
    void end(const QByteArray &body = QByteArray());
    bool isFinished() const { return finished_; }

signals:
    void done();

private:
    friend class QHttpConnection;
    QHttpResponse(QHttpConnection *connection, bool keepAlive);
    bool hasHeader(const QByteArray &field) const;
    // The client went away before the answer was finished.
    void abandon();

    QHttpConnection *connection_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    int status_ = 200;
    bool keepAlive_;
    bool finished_ = false;
};
