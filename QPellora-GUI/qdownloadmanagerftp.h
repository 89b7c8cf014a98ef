#pragma once
// The FTP task exchange: finds the oldest task file of a folder, downloads,
// deletes and answers it. Every operation blocks its caller until its command
// has finished or its wait ran out; a wait that runs out counts as a failure.

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "qftp.h"

class QFile;

class QDownloadManagerFTP : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultLoginWaitMs = 5000;
    static constexpr int defaultCommandWaitMs = 15000;

    explicit QDownloadManagerFTP(const QUrl &url, QObject *parent = nullptr);
    ~QDownloadManagerFTP() override;

    void connectToFtp();
    QString getCurrentTaskFName(const QString &folder);
    // The same for the folder "/first/second".
    QString getCurrentTaskFName(const QString &first, const QString &second);
    // Changes to `path` and lists its task files; false when either fails.
    bool list(const QString &path);
    // Ends the session and waits until it has ended.
    void closeConnect();
    // Drops the command under way and the session, without waiting.
    void disconnectToFtp();
    QFtp::State state() const { return ftp->state(); }
    QString get(const QString &remote, const QString &local);
    // Whether the last get() brought the whole file (an empty file included).
    bool isLastGetComplete() const { return lastGetComplete_; }
    bool removeTaskFile(const QString &remote);
    bool upload(const QString &local, const QString &remote);
    bool mkPath(const QString &path);
    bool cd(const QString &path);

    // Test seam: shorter waits.
    void setWaits(int loginWaitMs, int commandWaitMs);

signals:
    void sigShowMessageInTray(const QString &message);
    void sigReadyWork();
    void sigFtpOperationDone();
    void sigFtpFSOperationDone();

private slots:
    void ftpCommandFinished(int id, bool error);
    void addToList(const QUrlInfo &urlInfo);

private:
    // Runs the command just issued to its end; false when it failed or its wait ran out.
    bool WaitFtpOperation();
    void releaseTransferFile(bool removeFile);

    QFtp *ftp;
    QUrl url;
    QFile *transferFile = nullptr;
    QString listedFolder;
    QList<QUrlInfo> listing;
    QString pendingFolder;
    QList<QUrlInfo> gatheredEntries;
    QString pendingRemote_;
    bool lastGetComplete_ = false;
    int loginWaitMs_ = defaultLoginWaitMs;
    int commandWaitMs_ = defaultCommandWaitMs;
};
