/*
 * Keeps the body of the latest finished reply, which both downloadedData() and sigDownloadDone
 * deliver; it is empty until a first reply ends and replaced by the next.
 */
#pragma once
// Fetches a URL into memory with one GET (the price list).

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class FileDownloader : public QObject
{
    Q_OBJECT
public:
    explicit FileDownloader(QObject *parent = nullptr);
    ~FileDownloader() override;

    QByteArray downloadedData() const { return data_; }

public slots:
    void slotStartDownload(const QUrl &url);

signals:
    void sigDownloadDone(const QByteArray &answer);

private slots:
    void fileDownloaded(QNetworkReply *pReply);

private:
    QNetworkAccessManager *manager_;
    QByteArray data_;
};
