#pragma once
// Fetches one file into a path through a partial file beside it, with pause
// and resume over byte ranges when the server offers them. The target is
// replaced only by a complete body.

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class DownloadManagerHTTP : public QObject
{
    Q_OBJECT
public:
    static constexpr int stallTimeoutMs = 5000;

    explicit DownloadManagerHTTP(const QString &path = QString(), QObject *parent = nullptr);
    ~DownloadManagerHTTP() override;

    void setProxy(const QNetworkProxy &proxy) { proxy_ = proxy; }
    // Test seam: a shorter stall report.
    void setStallTimeout(int ms) { timer_.setInterval(ms); }

public slots:
    void download(const QUrl &url, const QString &saveFileFullPath, const QString &downloadId = QString());
    void pause();
    void resume();

signals:
    void addLine(const QString &qsLine);
    void downloadComplete();
    void downloadComplete(const QString &fName);
    void downloadComplete(const QString &fName, const QString &taskId);
    void downloadError(const QString &fName);
    void downloadError(const QString &fName, const QString &taskId);
    void progress(int nPercentage);
    void sigFileDownloadedProgress(qint64 bytesSent, qint64 bytesTotal);
    void sigFileDownloadedProgressExt(quint64 bytesSent, quint64 bytesTotal, const QString &downloadId);

private slots:
    void download();
    void finishedHead();
    void finished();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void error(QNetworkReply::NetworkError code);
    void timeout();

private:
    // Checks the GET's status once: a resume the server did not honour starts over.
    bool acceptStatus();
    void reportError();

    QString path_;
    QString id_;
    QNetworkAccessManager *manager_ = nullptr;
    QNetworkRequest request_;
    QNetworkReply *reply_ = nullptr;
    QNetworkProxy proxy_ = QNetworkProxy::applicationProxy();
    QFile part_;
    qint64 total_ = 0;
    bool acceptRanges_ = false;
    qint64 received_ = 0;
    qint64 offset_ = 0;
    QTimer timer_;
    bool statusChecked_ = false;
    bool statusOk_ = false;
    bool failed_ = false;
};
