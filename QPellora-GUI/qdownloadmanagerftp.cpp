/*
 * Runs FTP commands through a QFtp and makes each look like a blocking call. Operations such as
 * get() and upload() log in through connectToFtp(), queue a command and spin a local event loop in
 * WaitFtpOperation(), which ftpCommandFinished() ends with sigFtpFSOperationDone. Connecting and
 * logging in are chained in that slot and end with sigReadyWork instead. The loops go on handling
 * other events, so a second operation must not start on the same object while one waits. Results
 * travel through members: listing and listedFolder for a listing, transferFile for the file being
 * moved.
 */
#include "qdownloadmanagerftp.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

QDownloadManagerFTP::QDownloadManagerFTP(const QUrl &url, QObject *parent)
    : QObject(parent)
    , ftp(new QFtp(this))
    , url(url)
{
    qRegisterMetaType<QUrlInfo>();
    // Direct, so that the slot runs inside QFtp::finish() while currentCommand() still names the
    // finished command; a queued call would find None there.
    connect(ftp, &QFtp::commandFinished, this, &QDownloadManagerFTP::ftpCommandFinished, Qt::DirectConnection);
    connect(ftp, &QFtp::listInfo, this, &QDownloadManagerFTP::addToList, Qt::DirectConnection);
}

QDownloadManagerFTP::~QDownloadManagerFTP()
{
    delete transferFile;
}

void QDownloadManagerFTP::setWaits(int loginWaitMs, int commandWaitMs)
{
    loginWaitMs_ = loginWaitMs;
    commandWaitMs_ = commandWaitMs;
}

// Starts a connection only when there is none or it is closing; one under way is just waited for.
// The loop ends on sigReadyWork or after loginWaitMs_, so a refused connection or login takes the
// full wait. Nothing is returned: the command that follows shows whether there is a session.
void QDownloadManagerFTP::connectToFtp()
{
    qDebug() << Q_FUNC_INFO << "Connect";
    if (ftp->state() == QFtp::LoggedIn)
        return;
    qDebug() << Q_FUNC_INFO << "State=" << ftp->state();
    if (ftp->state() == QFtp::Unconnected || ftp->state() == QFtp::Closing) {
        qDebug() << Q_FUNC_INFO << "Need reconnect ot FTP";
        ftp->connectToHost(url.host(QUrl::FullyDecoded), static_cast<quint16>(url.port(21)));
    }
    qDebug() << Q_FUNC_INFO << "Loop start";
    QEventLoop loop;
    QTimer::singleShot(loginWaitMs_, &loop, &QEventLoop::quit);
    // Queued, so the quit arrives as an event and counts even if the signal came before exec()
    // started.
    connect(this, &QDownloadManagerFTP::sigReadyWork, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    qDebug() << Q_FUNC_INFO << "Loop end";
}

bool QDownloadManagerFTP::WaitFtpOperation()
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &QDownloadManagerFTP::sigFtpFSOperationDone, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    bool finished = false;
    // Runs at the moment of the signal, so the flag tells a finished command from a timeout. It
    // refers to a local variable and is therefore disconnected before the function returns.
    auto mark = connect(this, &QDownloadManagerFTP::sigFtpFSOperationDone, this, [&finished] { finished = true; });
    timer.start(commandWaitMs_);
    loop.exec();
    disconnect(mark);
    if (!finished) {
        // An unfinished command is abandoned with its connection; the next
        // operation connects afresh.
        qCritical() << Q_FUNC_INFO << "FTP command timed out";
        // abort() reports the running command as failed, so ftpCommandFinished() still does its
        // cleanup, such as deleting a half-written download.
        ftp->abort();
        return false;
    }
    return ftp->error() == QFtp::NoError;
}

void QDownloadManagerFTP::releaseTransferFile(bool removeFile)
{
    if (!transferFile)
        return;
    transferFile->close();
    if (removeFile)
        transferFile->remove();
    delete transferFile;
    transferFile = nullptr;
}

void QDownloadManagerFTP::ftpCommandFinished(int, bool error)
{
    emit sigFtpOperationDone();
    switch (ftp->currentCommand()) {
    case QFtp::ConnectToHost:
        if (!error) {
            qDebug() << Q_FUNC_INFO << "Connect done to FTP. Start Login";
            qDebug() << "Login=" << url.userName();
            ftp->login(QString::fromLatin1(QByteArray::fromPercentEncoding(url.userName(QUrl::FullyEncoded).toLatin1())),
                       url.password(QUrl::FullyDecoded));
        } else {
            qCritical() << Q_FUNC_INFO << "Ошибка подключения к FTP.";
            emit sigShowMessageInTray(QStringLiteral("Ошибка подключения к FTP."));
            ftp->abort();
            ftp->close();
        }
        break;
    case QFtp::Login:
        if (!error) {
            qDebug() << Q_FUNC_INFO << "Login done";
            emit sigReadyWork();
        } else {
            emit sigShowMessageInTray(QStringLiteral("FTP: ошибка авторизации"));
            qCritical() << Q_FUNC_INFO << "FTP: ошибка авторизации";
        }
        break;
    case QFtp::Cd:
        if (!error)
            qDebug() << Q_FUNC_INFO << "CD done";
        else
            qCritical() << Q_FUNC_INFO << "FTP: ошибка пути";
        emit sigFtpFSOperationDone();
        break;
    case QFtp::List:
        if (!error) {
            // Folder and entries are taken over together and only on success, so a failed listing
            // leaves the previous pair matching.
            listedFolder = pendingFolder;
            listing = gatheredEntries;
            qDebug() << Q_FUNC_INFO << "LIST START PRINT=============";
            for (const QUrlInfo &i : listing)
                qDebug() << Q_FUNC_INFO << i.name();
            qDebug() << Q_FUNC_INFO << "LIST END PRINT=============";
        } else {
            qCritical() << Q_FUNC_INFO << "Ошибка получения списка файлов FTP" << ftp->errorString();
        }
        emit sigFtpFSOperationDone();
        break;
    case QFtp::Get:
        if (error) {
            emit sigShowMessageInTray(QStringLiteral("Ошибка получения файла по FTP"));
            qCritical() << Q_FUNC_INFO << "Ошибка получения файла в"
                        << (transferFile ? transferFile->fileName() : QString()) << " по FTP" << ftp->errorString();
        }
        // Closing here flushes the data before get() reopens the file by name to read it.
        releaseTransferFile(error);
        emit sigFtpFSOperationDone();
        break;
    case QFtp::Remove:
        if (error) {
            emit sigShowMessageInTray(QStringLiteral("Ошибка удаления файла по FTP"));
            qCritical() << Q_FUNC_INFO << "Ошибка удаления файла" << pendingRemote_ << " по FTP" << ftp->errorString();
        }
        emit sigFtpFSOperationDone();
        break;
    case QFtp::Put:
        if (error) {
            emit sigShowMessageInTray(QStringLiteral("Ошибка загрузки файла на FTP"));
            qCritical() << Q_FUNC_INFO << "Ошибка загрузки файла"
                        << (transferFile ? transferFile->fileName() : QString()) << " на FTP" << ftp->errorString();
        }
        emit sigFtpFSOperationDone();
        break;
    case QFtp::Mkdir:
        if (error) {
            emit sigShowMessageInTray(QStringLiteral("Ошибка создания папки на FTP"));
            qCritical() << Q_FUNC_INFO << "Ошибка создания папки на FTP" << ftp->errorString();
        }
        emit sigFtpFSOperationDone();
        break;
    case QFtp::Close:
        emit sigFtpFSOperationDone();
        break;
    case QFtp::None:
        break;
    }
}

void QDownloadManagerFTP::addToList(const QUrlInfo &urlInfo)
{
    if (urlInfo.isFile() && urlInfo.name().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        gatheredEntries.append(urlInfo);
}

bool QDownloadManagerFTP::cd(const QString &path)
{
    qDebug() << Q_FUNC_INFO << "Run CD " << path;
    // addToList() only appends, so without this the entries of two listings would mix.
    gatheredEntries.clear();
    pendingFolder = path;
    ftp->cd(path);
    return WaitFtpOperation();
}

bool QDownloadManagerFTP::list(const QString &path)
{
    qDebug() << "bool QDownloadManagerFTP::list(QString)" << "Run";
    if (!cd(path))
        return false;
    ftp->list();
    return WaitFtpOperation();
}

QString QDownloadManagerFTP::getCurrentTaskFName(const QString &first, const QString &second)
{
    return getCurrentTaskFName(QStringLiteral("/%1/%2").arg(first, second));
}

void QDownloadManagerFTP::closeConnect()
{
    if (ftp->state() == QFtp::Unconnected)
        return;
    ftp->close();
    WaitFtpOperation();
}

void QDownloadManagerFTP::disconnectToFtp()
{
    ftp->abort();
    ftp->close();
}

// Returns the full path of the oldest task file, such as "/in/a.txt", or an empty string when the
// listing fails or holds none. Only a strictly earlier time replaces the current choice, so of the
// times 10:00, 09:00, 09:00 the second entry wins.
QString QDownloadManagerFTP::getCurrentTaskFName(const QString &folder)
{
    connectToFtp();
    if (!list(folder) || listing.isEmpty())
        return QString();
    const QUrlInfo *oldest = &listing.first();
    for (const QUrlInfo &entry : listing) {
        if (entry.lastModified() < oldest->lastModified())
            oldest = &entry;
    }
    const QString name = QStringLiteral("%1/%2").arg(listedFolder, oldest->name());
    qDebug() << Q_FUNC_INFO << name;
    return name;
}

QString QDownloadManagerFTP::get(const QString &remote, const QString &local)
{
    lastGetComplete_ = false;
    connectToFtp();
    // "/in/a.txt" splits into "/in" and "a.txt". Without a slash the folder is ".", and for
    // "/a.txt" the empty left part becomes "/".
    const int slash = remote.lastIndexOf('/');
    QString folder = slash < 0 ? QStringLiteral(".") : remote.left(slash);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    // Comes before the local file is opened, so a remote folder that cannot be entered leaves an
    // existing local file untouched.
    if (!cd(folder))
        return QString();
    QDir().mkpath(QFileInfo(local).absolutePath());
    releaseTransferFile(false);
    transferFile = new QFile(local);
    if (!transferFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical() << Q_FUNC_INFO
                    << QStringLiteral("Не могу сохранить файл с FTP в %1. Ошибка %2").arg(local, transferFile->errorString());
        releaseTransferFile(true);
        return QString();
    }
    ftp->get(remote.mid(slash + 1), transferFile, QFtp::Binary);
    lastGetComplete_ = WaitFtpOperation();
    // Usually a no-op, as ftpCommandFinished() has released the file; it matters when the wait ran
    // out before QFtp started the command.
    releaseTransferFile(!lastGetComplete_); // a broken download leaves no file
    QFile file(local);
    if (!lastGetComplete_ || !file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // The returned text stops at the first zero byte; the file on disk keeps all its bytes.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

bool QDownloadManagerFTP::removeTaskFile(const QString &remote)
{
    connectToFtp();
    pendingRemote_ = remote;
    ftp->remove(remote);
    return WaitFtpOperation();
}

// QFtp reads the open file during the transfer, so it is released only after the wait. It is
// closed but never deleted here, whether the upload worked or not.
bool QDownloadManagerFTP::upload(const QString &local, const QString &remote)
{
    qDebug() << Q_FUNC_INFO << "Upload file to FTP";
    connectToFtp();
    releaseTransferFile(false);
    transferFile = new QFile(local);
    if (!transferFile->open(QIODevice::ReadOnly)) {
        qCritical() << Q_FUNC_INFO << "Error open for read file " << local;
        releaseTransferFile(false);
        return false;
    }
    ftp->put(transferFile, remote, QFtp::Binary);
    const bool ok = WaitFtpOperation();
    releaseTransferFile(false);
    return ok;
}

bool QDownloadManagerFTP::mkPath(const QString &path)
{
    qDebug() << Q_FUNC_INFO << "Create FTP directory";
    connectToFtp();
    ftp->mkdir(path);
    return WaitFtpOperation();
}
