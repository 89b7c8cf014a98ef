/*
 * Downloads with two requests: a HEAD learns the size and whether byte ranges are accepted, then a
 * GET fills a ".part" file that finished() renames to the target once its size fits. reply_ is the
 * request in flight and null between requests; offset_ counts the bytes the partial file held
 * before the current reply's body. pause() drops the request but keeps those bytes, and resume()
 * asks for the rest, while download() with a URL starts from nothing. timer_ reports a server that
 * has gone quiet.
 */
#include "downloadmanagerHTTP.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>

DownloadManagerHTTP::DownloadManagerHTTP(const QString &path, QObject *parent)
    : QObject(parent)
    , path_(path)
{
    timer_.setSingleShot(true);
    timer_.setInterval(stallTimeoutMs);
    connect(&timer_, &QTimer::timeout, this, &DownloadManagerHTTP::timeout);
}

DownloadManagerHTTP::~DownloadManagerHTTP()
{
    pause();
}

void DownloadManagerHTTP::download(const QUrl &url, const QString &saveFileFullPath, const QString &downloadId)
{
    pause();
    path_ = saveFileFullPath;
    id_ = downloadId;
    // The old target stays until a complete body replaces it.
    part_.close();
    // The name is set again for each download because a successful rename() leaves part_ carrying
    // the target's name.
    part_.setFileName(path_ + ".part");
    part_.remove();
    qDebug() << "download: URL=" << url.toString() << " ID=" << id_;
    received_ = 0;
    offset_ = 0;
    total_ = 0;
    if (manager_)
        manager_->deleteLater();
    // The proxy is copied to the manager here, so setProxy() takes effect with the next download,
    // not the current one.
    manager_ = new QNetworkAccessManager(this);
    manager_->setProxy(proxy_);
    request_ = QNetworkRequest(url);
    reply_ = manager_->head(request_);
    connect(reply_, &QNetworkReply::finished, this, &DownloadManagerHTTP::finishedHead);
    connect(reply_, &QNetworkReply::errorOccurred, this, &DownloadManagerHTTP::error);
    timer_.start();
}

void DownloadManagerHTTP::finishedHead()
{
    timer_.stop();
    QNetworkReply *head = reply_;
    reply_ = nullptr;
    head->deleteLater();
    acceptRanges_ = false;
    // Qt emits errorOccurred before finished, so the failure has already been signalled. part_
    // stays closed, which makes a later resume() do nothing.
    if (head->error() != QNetworkReply::NoError)
        return; // reported by error()
    for (const auto &h : head->rawHeaderPairs())
        emit addLine(QString::fromLatin1(h.first) + " = " + QString::fromLatin1(h.second));
    if (head->hasRawHeader("Accept-Ranges")) {
        const QByteArray v = head->rawHeader("Accept-Ranges");
        acceptRanges_ = v.compare("bytes", Qt::CaseInsensitive) == 0;
        qDebug() << "Accept-Ranges = " << v << (acceptRanges_ ? "true" : "false");
    }
    // A missing length header converts to 0, which the rest of the class reads as an unknown size.
    total_ = head->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    request_.setRawHeader("Connection", "Keep-Alive");
    request_.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    qDebug() << "FName part=" << part_.fileName();
    if (!acceptRanges_)
        part_.remove();
    if (!part_.open(QIODevice::ReadWrite | QIODevice::Append)) {
        qWarning() << "cannot open" << part_.fileName();
        reportError();
        return;
    }
    offset_ = part_.size();
    download();
}

void DownloadManagerHTTP::resume()
{
    qDebug() << "resume() = " << offset_;
    // There is something to resume only after a GET was paused or failed: a running reply, a
    // download not yet begun or a closed partial file ends the call here.
    if (reply_ || !manager_ || !part_.isOpen())
        return;
    download();
}

void DownloadManagerHTTP::download()
{
    qDebug() << "download()";
    if (acceptRanges_) {
        // With 400 bytes on disk and a total of 1000 this asks for "bytes=400-1000"; HTTP servers
        // cut a last position beyond the end back to the last byte.
        QByteArray range = "bytes=" + QByteArray::number(offset_) + "-";
        if (total_ > 0)
            range += QByteArray::number(total_);
        request_.setRawHeader("Range", range);
    }
    statusChecked_ = false;
    failed_ = false;
    reply_ = manager_->get(request_);
    connect(reply_, &QNetworkReply::finished, this, &DownloadManagerHTTP::finished);
    connect(reply_, &QNetworkReply::downloadProgress, this, &DownloadManagerHTTP::downloadProgress);
    connect(reply_, &QNetworkReply::errorOccurred, this, &DownloadManagerHTTP::error);
    timer_.start();
}

// Must run before the body is written or offset_ is used, since a full 200 answer to a resume
// empties the partial file and sets offset_ to 0. Until a status has arrived it returns false
// without storing the verdict, so the next call looks again.
bool DownloadManagerHTTP::acceptStatus()
{
    if (statusChecked_)
        return statusOk_;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return false; // headers not there yet
    statusChecked_ = true;
    const bool ranged = request_.hasRawHeader("Range");
    statusOk_ = status == 200 || (status == 206 && ranged);
    if (status == 200 && offset_ > 0) {
        // The server sends the whole file again: start the copy over.
        part_.resize(0);
        offset_ = 0;
    }
    if (!statusOk_)
        qWarning() << "unexpected status" << status << "for" << request_.url().toString();
    return statusOk_;
}

void DownloadManagerHTTP::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    timer_.stop();
    if (!acceptStatus())
        return;
    received_ = offset_ + bytesReceived;
    qDebug() << "Download Progress: Received=" << received_ << ": Total=" << bytesTotal + offset_ << " ID=" << id_;
    part_.write(reply_->readAll());
    // A reply counts only its own bytes, so offset_ is added on both sides: 400 on disk with 300
    // of 600 received gives 700 of 1000, or 70. An unknown total, which Qt reports as -1, gives 0.
    const int percentage = bytesTotal > 0
        ? static_cast<int>(static_cast<double>(bytesReceived + offset_) * 100.0 / static_cast<double>(bytesTotal + offset_))
        : 0;
    emit progress(percentage);
    emit sigFileDownloadedProgress(bytesReceived, bytesTotal);
    emit sigFileDownloadedProgressExt(static_cast<quint64>(bytesReceived), static_cast<quint64>(qMax<qint64>(bytesTotal, 0)), id_);
    timer_.start();
}

void DownloadManagerHTTP::finished()
{
    qDebug() << "finished";
    timer_.stop();
    QNetworkReply *reply = reply_;
    const bool statusOk = acceptStatus();
    // What arrived of a broken body stays in the partial file for a resume.
    if (statusOk)
        part_.write(reply->readAll());
    const bool ok = statusOk && reply->error() == QNetworkReply::NoError;
    // The length of a partial answer covers only the remainder, so offset_ is added: 400 + 600 =
    // 1000. offset_ must still hold its old value here; it is moved to the file's end a few lines
    // below.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).isValid()
        ? offset_ + reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
        : -1;
    part_.flush();
    offset_ = part_.size();
    reply_ = nullptr;
    reply->deleteLater();
    qDebug() << "FName part=" << part_.fileName() << "FName full=" << path_;
    // The size from the HEAD wins over the GET's own; with neither known, expected is -1 and the
    // size is not checked.
    const qint64 expected = total_ > 0 ? total_ : announced;
    if (!ok || (expected >= 0 && part_.size() != expected)) {
        qWarning() << "incomplete download:" << part_.size() << "of" << expected << "bytes";
        // error() has normally reported a network failure by now; the flag keeps listeners from
        // hearing of it twice.
        if (!failed_)
            reportError();
        return;
    }
    part_.close();
    // QFile::rename() does not overwrite an existing file, so the old target has to go first.
    QFile::remove(path_);
    if (!part_.rename(path_)) {
        reportError();
        return;
    }
    emit downloadComplete();
    emit downloadComplete(path_);
    emit downloadComplete(path_, id_);
}

void DownloadManagerHTTP::error(QNetworkReply::NetworkError code)
{
    qDebug() << "error" << code;
    reportError();
}

void DownloadManagerHTTP::reportError()
{
    failed_ = true;
    emit downloadError(path_);
    emit downloadError(path_, id_);
}

// A stall is only reported: the request stays in flight, and its next accepted progress starts the
// timer again. Because reply_ is still set, resume() has no effect until pause() has been called.
void DownloadManagerHTTP::timeout()
{
    qDebug() << "timeout";
    emit downloadError(path_);
}

void DownloadManagerHTTP::pause()
{
    qDebug() << "pause() = " << received_;
    if (!reply_)
        return;
    timer_.stop();
    // abort() makes the reply emit its error and finished signals, so it is disconnected first;
    // otherwise a deliberate pause would run finished() and be reported as a failure.
    reply_->disconnect(this);
    if (statusChecked_ && statusOk_)
        part_.write(reply_->readAll());
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
    part_.flush();
    offset_ = part_.size();
    received_ = 0;
}
