/*
 * Sends the GET without blocking and hands the whole body over in fileDownloaded() when the
 * manager reports the reply finished; sigDownloadDone follows a failed request too.
 */
#include "filedownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

FileDownloader::FileDownloader(QObject *parent)
    : QObject(parent)
    , manager_(new QNetworkAccessManager)
{
    connect(manager_, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
}

FileDownloader::~FileDownloader()
{
    delete manager_;
}

void FileDownloader::slotStartDownload(const QUrl &url)
{
    manager_->get(QNetworkRequest(url));
}

void FileDownloader::fileDownloaded(QNetworkReply *pReply)
{
    data_ = pReply->readAll();
    pReply->deleteLater();
    emit sigDownloadDone(data_);
}
