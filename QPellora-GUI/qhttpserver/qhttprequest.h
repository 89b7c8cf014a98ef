#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QHttpConnection;

// One parsed request. Header names are kept as received; header() looks them
// up without regard to case.
class QHttpRequest : public QObject
{
    Q_OBJECT
public:
    QString method() const { return method_; }
    const QUrl &url() const { return url_; }
    // The decoded path of the target, with its leading "/", without the query.
    QString path() const { return url_.path(QUrl::FullyDecoded); }
    QByteArray header(const QByteArray &name) const;
    bool isComplete() const { return complete_; }

signals:
    void data(const QByteArray &piece);
    void end();

private:
    friend class QHttpConnection;
    explicit QHttpRequest(QObject *parent) : QObject(parent) {}

    QString method_;
    QUrl url_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    bool complete_ = false;
};
