// The task loop of XMonitoringThread: cycle after cycle it gathers task files
// from its own status polls, the local HTTP interface, the cloud task server,
// the work folder and the FTP server, and has them executed.

#include "xmonitoringthread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QUrl>

#include "qdownloadmanagerftp.h"
#include "qkkmvalues.h"
#include "qwebserver.h"
#include "xfiles.h"
#include "xhttptransport.h"

namespace {

const char *const loopSignature = "void XMonitoringThread::runAsHTTPMode()";
const char *const ftpCopyFolder = "ftp-tasks"; // in the work folder; the scans list files only
const char *const defaultFtpUser = "ftpposuser";

QString timeStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd_hh_mm_ss_zzz"));
}

// The local name of an FTP task file: its base name without anything that
// could leave the copy folder or upset a log.
QString localCopyName(const QString &remote)
{
    // Without a slash lastIndexOf gives -1 and the whole string is kept. "/in/a.txt" becomes
    // "a.txt", while "/in/" leaves nothing and ends up as "task.txt".
    QString name = remote.mid(remote.lastIndexOf('/') + 1);
    name.remove('\\');
    QString clean;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            clean += c;
    // This check has to follow the clean-up: a name such as ".\." turns into ".." only once its
    // backslash is gone.
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        clean = QStringLiteral("task.txt");
    return clean;
}

} // namespace

// Has to run before the loop, since runCycle uses webServer_ once the settings call for it. The
// object is therefore made even while the interface is off; only its start depends on the setting.
void XMonitoringThread::setupTaskSources()
{
    setSectionsCount(1);
    QWebServer::Config web;
    web.enabled = settings_.isAjaxApiEnabled;
    web.address = QHostAddress(settings_.listenAddress);
    if (web.address.isNull()) {
        qWarning() << "AJAX/listenAddress is no address, using 127.0.0.1:" << settings_.listenAddress;
        web.address = QHostAddress::LocalHost;
    }
    web.port = quint16(settings_.vAjaxPort & 0xFFFF);
    web.workFolder = settings_.path;
    web.answerTimeoutSec = qMax(1, settings_.answerTimeOut);
    // The bounds of one exchange added up: with the defaults 30000 + 180000 + 180000 = 390000 ms.
    // furtherDataMs is left out because it lies within wholeAnswerMs.
    web.takenTaskWaitMs = limits_.connectMs + limits_.firstDataMs + limits_.wholeAnswerMs;
    webServer_ = std::make_unique<QWebServer>(web);
    // A task handed in by HTTP is taken at once, not at the next turn.
    connect(webServer_.get(), &QWebServer::sigTaskWritten, this, &XMonitoringThread::wakeUp, Qt::DirectConnection);
    if (settings_.isAjaxApiEnabled)
        webServer_->start();
}

// Rebuilds the poll list and starts it from the beginning. Each section adds a state request and
// two register requests: one section gives "d;", "d;", "m;193", "m;195", two give seven entries,
// and from four on it stays at thirteen. With isOldFR set the list is the single "d;".
void XMonitoringThread::setSectionsCount(unsigned char n)
{
    static const char *const registers[4][2] = {{"193", "195"}, {"197", "199"}, {"201", "203"}, {"205", "207"}};
    sectionsCount_ = n;
    registerPollList_.clear();
    registerPollIndex_ = 0;
    registerPollList_ << QStringLiteral("d;\n");
    settings_.readSettings();
    if (settings_.isOldFR)
        return;
    for (int section = 0; section < qMin<int>(n, 4); ++section) {
        registerPollList_ << QStringLiteral("d;\n") << QStringLiteral("m;%1\n").arg(registers[section][0])
                          << QStringLiteral("m;%1\n").arg(registers[section][1]);
    }
}

void XMonitoringThread::slotPause(bool isSetPaused)
{
    paused_ = isSetPaused;
}

// Hides QThread::terminate, which is not virtual: called through a QThread pointer, the base
// version would run instead and kill the thread in the middle of a task.
void XMonitoringThread::terminate()
{
    stop_ = true;
}

// Writes one entry of the poll list as an internal*.int file, which the poll in runCycle then
// finds and runs. It uses settings_ and the poll index without a lock, so it belongs on the engine
// thread; other threads use requestRegisterPoll.
void XMonitoringThread::slotNeedLoadRegisters()
{
    if (QCoreApplication::arguments().contains(QStringLiteral("disableStatus")))
        return;
    const QString line = registerPollList_.value(registerPollIndex_);
    // Each call moves one entry on and wraps: with four entries the index goes 0, 1, 2, 3, 0. qMax
    // keeps the divisor at 1 for an empty list, for which value() gives an empty line.
    registerPollIndex_ = (registerPollIndex_ + 1) % qMax(1, registerPollList_.size());
    settings_.readSettings();
    XFiles::writeNew(QStringLiteral("%1/internalRegRequests-%2").arg(settings_.path, timeStamp(now())),
                     QStringLiteral(".int"), line.toUtf8());
}

void XMonitoringThread::slotGetDeviceStatus()
{
    XFiles::writeNew(QStringLiteral("%1/internalSRequests-%2").arg(workFolder(), timeStamp(now())),
                     QStringLiteral(".int"), QByteArrayLiteral("d;\n"));
}

void XMonitoringThread::run()
{
    removeOldAnswers();
    // The device server gets its start time whatever arrives meanwhile.
    rest(startWaitMs, false);
    runAsHTTPMode();
}

// The difference must exceed the interval: for 20 s, 20 is not due yet and 21 is. Resetting a time
// to null makes its source due at once, as runAsHTTPMode does before the first cycle.
bool XMonitoringThread::isDue(const QDateTime &last, qint64 seconds) const
{
    return last.isNull() || last.secsTo(now()) > seconds;
}

QFileInfoList XMonitoringThread::taskFiles(const QStringList &patterns) const
{
    return QDir(workFolder()).entryInfoList(patterns, QDir::Files, QDir::Name);
}

void XMonitoringThread::runAsHTTPMode()
{
    // Objects of the engine thread: their waits run local event loops here.
    taskReader();
    if (!cloud_) {
        XHttpTransport::Settings s;
        s.scriptTask = settings_.scriptTask;
        s.scriptAnswer = settings_.scriptAnswer;
        s.frId = settings_.frId;
        s.loginScript = settings_.loginScript;
        s.userToken = settings_.userToken;
        s.pswdToken = settings_.pswdToken;
        s.loginToken = settings_.loginToken;
        s.timeOut = settings_.timeOut;
        s.isExtHandShake = settings_.isExtHandShake;
        s.workFolder = settings_.path;
        s.storeToken = [](const QString &token) {
            OSettings fresh;
            fresh.loginToken = token;
            fresh.writeSetting(QStringLiteral("WebAPI/loginToken"));
        };
        cloud_ = std::make_unique<XHttpTransport>(s);
        // Direct, because a thread object belongs to the thread that created it: an automatic
        // connection would queue the signal there instead of passing it on at once from the engine
        // thread.
        connect(cloud_.get(), &XHttpTransport::sigErrorInTask, this, &XMonitoringThread::sigError, Qt::DirectConnection);
        connect(cloud_.get(), &XHttpTransport::sigMsgForStatus, this, &XMonitoringThread::sigMsgForStatus,
                Qt::DirectConnection);
        connect(this, &XMonitoringThread::sigSendWebAPIAnswer, cloud_.get(), &XHttpTransport::slotSendAnswer,
                Qt::DirectConnection);
    }
    if (!ftp_) {
        QUrl url;
        url.setScheme(QStringLiteral("ftp"));
        url.setHost(settings_.ftpHost);
        url.setPort(settings_.ftpPort);
        url.setUserName(settings_.ftpUser.isEmpty() ? QString::fromLatin1(defaultFtpUser) : settings_.ftpUser);
        url.setPassword(settings_.ftpPswd);
        ftp_ = std::make_unique<QDownloadManagerFTP>(url);
        connect(ftp_.get(), &QDownloadManagerFTP::sigShowMessageInTray, this, &XMonitoringThread::sigShowInfoMessage,
                Qt::DirectConnection);
        ftpPathSource_ = settings_.ftpService;
    }
    lastStatusPoll_ = QDateTime();
    lastScan_ = QDateTime();
    lastFtpPass_ = QDateTime();
    mobileFolderMade_ = false;
    // A stop asked for before the loop began still counts.
    while (!stop_) {
        if (paused_)
            rest(pausedSleepMs, true);
        else
            runCycle();
    }
}

void XMonitoringThread::runCycle()
{
    settings_.readSettings();
    // Read once, before the poll: if the register comes online during it, the HTTP, cloud and FTP
    // sources notice only in the next cycle, while scanWorkFolder asks for the current state
    // itself.
    const bool online = kkmValues_->isOnline;
    const bool canPrint = online || settings_.isUsePrinter;

    // The flag is cleared before the poll, so a request that arrives while the poll runs is kept
    // for the next cycle.
    const bool pollAsked = registerPollRequested_.exchange(false);
    if (!settings_.host.isEmpty()
        && (pollAsked || isDue(lastStatusPoll_, online ? statusPollOnlineS : statusPollOfflineS))) {
        lastStatusPoll_ = now();
        qDebug() << "-------------------  Внутренний запрос состояний сервера ---------------";
        slotNeedLoadRegisters();
        for (const QFileInfo &file : taskFiles({QStringLiteral("internal*.int"), QStringLiteral("slip*.txt")}))
            processTaskFile(file, runnerFileAPI);
        qDebug() << "-------------------  Внутренний запрос состояний сервера end ---------------";
    }

    if (settings_.isAjaxApiEnabled && canPrint) {
        qDebug() << "------  AjaxAPI Request -----------";
        processSource(QStringLiteral("ajax-task-*.txt"), "Found task AjaxAPI", runnerFileAPI);
        qDebug() << "------  AjaxAPI Request end -----------";
    }

    if (settings_.isUseWebAPI) {
        qDebug() << "------  WebAPI module -----------";
        // As long as an unsent answer is stored, the cycle only tries to send that one and fetches
        // no new package.
        if (!isAnswerSendedToServer()) {
            cloud_->slotSendStoredAnswer(false);
        } else if (canPrint) {
            const bool ajax = settings_.isAjaxApiEnabled;
            const bool afterAjax = settings_.isWebAPIRqAfterAjaxRq;
            // Without the local HTTP interface the cloud is asked by interval; with both it and
            // isWebAPIRqAfterAjaxRq on, only when the web server has raised its flag. With just
            // one of the two on, nothing is requested. The flag stands last in its condition, so
            // it is taken only when it decides.
            const bool due = (!ajax && !afterAjax && isDue(lastCloudRequest_, settings_.requestInterval))
                             || (ajax && afterAjax && webServer_->takeWebApiRequestFlag());
            if (due) {
                lastCloudRequest_ = now();
                qDebug() << "------  WebAPI Request -----------";
                getHTTPTasksAndStoreToFile();
                processSource(QStringLiteral("web-task-*.txt"), "Found task WebAPI", runnerWebAPI);
                qDebug() << "------  WebAPI Request end -----------";
            }
        }
    }

    if ((settings_.isUseKkm || settings_.isUsePrinter) && isDue(lastScan_, settings_.timeOutScan))
        scanWorkFolder();

    if (settings_.isUseFtp && canPrint && isDue(lastFtpPass_, ftpPassS))
        ftpPass();

    if (isDue(lastCleanup_, cleanupS)) {
        lastCleanup_ = now();
        removeOldAnswers();
    }
    rest(cycleSleepMs, true);
}

void XMonitoringThread::processSource(const QString &pattern, const char *foundText, eQueueRunner runner)
{
    const QFileInfoList files = taskFiles({pattern});
    if (!files.isEmpty())
        qDebug() << foundText;
    for (const QFileInfo &file : files)
        processTaskFile(file, runner);
}

void XMonitoringThread::scanWorkFolder()
{
    lastScan_ = now();
    qDebug() << loopSignature << "--------------Scan файлы-задания-------------";
    const QFileInfoList files = taskFiles({QStringLiteral("*.txt"), QStringLiteral("*.check")});
    if (!files.isEmpty())
        qDebug() << "Found task other";
    // Taken from the system clock rather than now(), which a test may replace. With the 2000 ms
    // limit a file changed 1500 ms ago waits for a later scan, one changed 2500 ms ago is taken,
    // and so is one dated 3000 ms ahead.
    const QDateTime realNow = QDateTime::currentDateTime();
    for (const QFileInfo &file : files) {
        if (settings_.isUseKkm && !kkmValues_->isOnline)
            break; // the rest waits for the register
        // File times are the real clock's; a time far off either way is no writer's.
        if (qAbs(file.lastModified().msecsTo(realNow)) < taskSettleMs) {
            qDebug().noquote() << loopSignature << "Файл-задание ещё пишется, жду:" << file.fileName();
            continue;
        }
        currentScanFile_ = file;
        if (settings_.isControlFileName) {
            qDebug() << "Prev" << previousScanFile_.fileName() << "Current" << currentScanFile_.fileName();
            // Names alone are compared, and just with the last one taken: a.txt, a.txt loses the
            // second, while a.txt, b.txt, a.txt runs all three. The refused file is deleted, or
            // later scans would find it again.
            if (previousScanFile_.fileName() == currentScanFile_.fileName()) {
                const QString notice = QStringLiteral("Внимание! Отклонена попытка повторной (ошибочной) печати чека.");
                emit sigShowInfoMessage(notice);
                qWarning().noquote() << notice;
                QFile::remove(file.absoluteFilePath());
                continue;
            }
            previousScanFile_ = currentScanFile_;
        }
        qDebug() << loopSignature << "Добавляю комнду в очередь";
        processTaskFile(file, runnerFileAPI);
    }
    qDebug() << loopSignature << "--------------Scan файлы-задания end -------------";
}

void XMonitoringThread::ftpPass()
{
    lastFtpPass_ = now();
    qDebug() << "-------------------  FtpAPI request ---------------";
    if (settings_.isUseMobile && !mobileFolderMade_) {
        mobileFolderMade_ = true;
        ftp_->mkPath(QStringLiteral("/") + settings_.guid);
    }
    const int paths = getFtpPathCount();
    for (int i = 0; i < paths; ++i)
        ftpVisit(getNextFtpPath());
    qDebug() << "-------------------  FtpAPI request end ---------------";
}

// Fetches, removes and executes one task after another until the folder has none left. The removal
// comes before the execution: the other way round, a failed removal would have the same task
// executed again on the next pass. Both failures end the visit, since the task file is still on
// the server and asking again could name it without end.
void XMonitoringThread::ftpVisit(const QString &folder)
{
    const QString copies = settings_.path + QLatin1Char('/') + QLatin1String(ftpCopyFolder);
    for (QString remote = ftp_->getCurrentTaskFName(folder); !remote.isEmpty();
         remote = ftp_->getCurrentTaskFName(folder)) {
        const QString local = copies + QLatin1Char('/') + localCopyName(remote);
        qDebug() << loopSignature << "На ФТП    файл имя" << remote << "Локальное файл имя" << local;
        ftp_->get(remote, local);
        qDebug() << "+++++++++++++++++++  task ++++++++++++++++++++++++" << remote
                 << "-----------------    task ------------------------";
        // Only a whole copy may cost the server its task file; a task file
        // that stays on the server is never executed.
        if (!ftp_->isLastGetComplete()) {
            qCritical() << loopSignature << "Не могу получить с FTP файл-задание" << remote;
            return;
        }
        if (!ftp_->removeTaskFile(remote)) {
            qCritical() << loopSignature << "Не могу удалить с FTP файл-задание" << remote;
            QFile::remove(local);
            return;
        }
        processTaskFile(QFileInfo(local), runnerFileAPI);
        // For a local a.txt the answer is a.txt.answer, and it goes up next to the task under the
        // remote name plus ".answer". The local answer is deleted only after a successful upload.
        const QString answer = QStringLiteral("%1.answer").arg(local);
        if (ftp_->upload(answer, QStringLiteral("%1.answer").arg(remote)))
            QFile::remove(answer);
    }
}

bool XMonitoringThread::isAnswerSendedToServer()
{
    settings_.readSettings();
    return !QFile::exists(settings_.path + QLatin1Char('/') + QLatin1String(XHttpTransport::storedAnswerName));
}

void XMonitoringThread::getHTTPTasksAndStoreToFile()
{
    cloud_->slotGetTask();
    const qint64 id = cloud_->taskPackageId;
    if (id == 0) {
        qDebug() << "Получено фиктивное задание WebAPI (id=0)";
        return;
    }
    qDebug() << "Получено активное задание WebAPI (id!=0)";
    const QString idFile = workFolder() + QStringLiteral("/web-task.id");
    QFile last(idFile);
    // Just the last accepted package is remembered. A missing file gives no match, and content
    // that is no number converts to 0, which cannot equal the id, as 0 has already been dealt with
    // above.
    if (last.open(QIODevice::ReadOnly) && QString::fromUtf8(last.readAll()).trimmed().toLongLong() == id) {
        qCritical() << "ИД полученного WebAPI пакета и последнего исполненного совпадают. Пакет с задание "
                       "ИГНОРИРУЕТСЯ! ИД_Пакета ="
                    << id;
        emit sigMsgForStatus(QStringLiteral("ИД полученного WebAPI пакета и последнего исполненного совпадают. "
                                            "Пакет с задание ИГНОРИРУЕТСЯ! ИД_Пакета =%1")
                                 .arg(id));
        return;
    }
    last.close();
    // The task file is written before the id. In the reverse order a stop between the two writes
    // would leave the package marked as seen but without a task file, and it would be ignored when
    // offered again. For id 57 the name ends in "-id=57.txt", which the web-task-*.txt listing
    // finds.
    XFiles::writeWhole(QStringLiteral("%1/web-task-%2-id=%3.txt")
                           .arg(workFolder(), now().toString(QStringLiteral("yyyyMMdd-hhmmsszzz")))
                           .arg(id),
                       cloud_->taskText.toUtf8());
    cloudPackageId_ = id;
    XFiles::writeWhole(idFile, QByteArray::number(id));
}

void XMonitoringThread::initQueueFtpPath()
{
    ftpPathQueue_.clear();
    ftpPathSource_ = settings_.ftpService;
    if (ftpPathSource_.isEmpty())
        ftpPathQueue_ << QStringLiteral("/");
    // Empty parts are dropped: "/a;;/b" gives "/a" and "/b", followed by "/" plus the guid if
    // isUseMobile is on.
    const QStringList parts = ftpPathSource_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        ftpPathQueue_ << QStringLiteral("/");
    ftpPathQueue_ << parts;
    if (settings_.isUseMobile)
        ftpPathQueue_ << QStringLiteral("/") + settings_.guid;
}

// Hands out the folders in turn by moving the first to the end, so a full round restores the
// order. A changed ftpService rebuilds the queue. takeFirst needs an entry, and initQueueFtpPath
// leaves at least one.
QString XMonitoringThread::getNextFtpPath()
{
    if (ftpPathQueue_.isEmpty() || settings_.ftpService != ftpPathSource_)
        initQueueFtpPath();
    const QString path = ftpPathQueue_.takeFirst();
    ftpPathQueue_.append(path);
    return path;
}

// Fills an empty queue first: a count of 0 would end ftpPass before getNextFtpPath could fill it.
int XMonitoringThread::getFtpPathCount()
{
    if (ftpPathQueue_.isEmpty())
        initQueueFtpPath();
    return ftpPathQueue_.size();
}
