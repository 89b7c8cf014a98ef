#pragma once
// The task engine: takes task files, has their requests executed by the
// device server one at a time, writes the answers and watches that the
// device server keeps answering.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMutex>
#include <QQueue>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

#include "osettings.h"
#include "qkkmvalues.h"
#include "xconvert.h"

class QWebServer;
class XHttpTransport;
class QDownloadManagerFTP;

class XMonitoringThread : public QThread
{
    Q_OBJECT
public:
    enum eWorkMode { workModeService = 0, workModeConsole = 1 };

    // Queue runner that executes a task file's commands.
    enum eQueueRunner { runnerFileAPI, runnerWebAPI };

    struct sResultDoneCommand {
        QString answerCode;
        bool isOk = false;
        QDomDocument answerDocument;
    };

    // Bounds of one exchange with the device server.
    struct ExchangeLimits {
        int connectMs = 30000;
        int firstDataMs = 180000;
        // Silence after which an answer counts as complete.
        int furtherDataMs = 10000;
        // Whole answer after its first bytes, however many reads it takes.
        int wholeAnswerMs = 180000;
        int maxAnswerBytes = 16 * 1024 * 1024;
    };

    // The device server is restarted when it has not answered for longer.
    static constexpr int watchdogSeconds = 90;
    // Pauses between two commands, giving the register time.
    static constexpr int fileApiPauseMs = 130;
    static constexpr int webApiPauseMs = 100;
    // Answer files of the engine's own register requests, and all others.
    static constexpr int registerAnswerMaxAgeS = 60;
    static constexpr int answerMaxAgeS = 1500;
    // A task file written by an outside program is taken only once it has not
    // changed for this long: a writer may still be filling it.
    static constexpr int taskSettleMs = 2000;
    // Appended to a task file's name while the engine runs it.
    static constexpr const char *takenTaskSuffix = ".taken";

    explicit XMonitoringThread(eWorkMode mode);
    ~XMonitoringThread() override;

    // Both may be called from the GUI thread while the engine runs: the values
    // are handed over under a lock and taken by the engine at its next use.
    void setPathWorkDir(QString path);
    void setQpelloraAddress(QString host, quint64 port);
    void addTasks(QQueue<XConvert::strQueueData> tasks);

    // Reads one task file into the queue and runs it; the answer file is
    // named after the file.
    void processTaskFile(const QFileInfo &file, eQueueRunner runner);
    // Created on first use, on the calling (engine) thread.
    XConvert *taskReader();
    QKkmValues *kkmValues() const { return kkmValues_.get(); }

    sResultDoneCommand slotSendCommand(QString request);
    QString getAnswerCode(QString answer);
    void checkQPelloraState();

    QString compileXMLString(QDomDocument answer);
    // "command;id;text;<answer in URL-safe Base64>;<attribute list>\n"
    QString answerLine(const XConvert::strQueueData &command);
    void removeOldAnswers();
    void removeAnswersByParam(QStringList nameFilters, int seconds);
    void sendWebAPIAnswer(QString packageId, QString answer);

    // Test seams: the time the watchdog and the cleanup see, and the exchange bounds.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void setExchangeLimits(const ExchangeLimits &limits) { limits_ = limits; }

    // Written by the window's thread, read by the engine's watchdog.
    std::atomic<bool> isCoreAutoStart{true};

signals:
    void sigError(QString);
    void sigCommandDone(QFileInfo fileInfo, QByteArray hash, QString request, QString answer);
    void sigMsgForStatus(QString);
    void sigShowInfoMessage(QString);
    void sigQPelloraNotResponse();
    void sigRestartCore(QString id);
    // The cloud client's slotSendAnswer takes it; connect it directly, so the
    // answer leaves on the engine thread.
    void sigSendWebAPIAnswer(QString packageId, QString answer);

public slots:
    void slotRunQueue_FileAPI();
    void slotRunQueue_WebAPI();
    void slotReadyReadFromSocket();
    // Ends the loop's current rest: a task is waiting. Safe from any thread.
    void wakeUp();

private:
    QDateTime now() const { return clock_(); }
    QString workFolder() const;
    QPair<QString, quint16> serverAddress() const;
    QList<XConvert::strQueueData> executeQueue(int pauseMs, bool stopOnFailure);

    QString lastAnswerCode_;
    bool lastExchangeOk_ = false;
    QDomDocument lastAnswerDocument_;
    eWorkMode workMode_;
    // Guards the work folder and the device server's address.
    mutable QMutex handOverLock_;
    QString workFolder_;
    QString lastRequest_;
    QString serverHost_;
    quint16 serverPort_ = 0;
    QFileInfo currentTaskFile_;
    std::unique_ptr<XConvert> reader_;
    QQueue<XConvert::strQueueData> queue_;
    qint64 cloudPackageId_ = -1;
    std::unique_ptr<QKkmValues> kkmValues_;
    OSettings settings_;
    QDateTime lastAnswerTime_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    ExchangeLimits limits_;

    // ---- The task loop and its sources (xmonitoringthread_loop.cpp) ----
public:
    // Pauses of the loop.
    static constexpr int startWaitMs = 5000;
    static constexpr int cycleSleepMs = 650;
    static constexpr int pausedSleepMs = 850;
    static constexpr int statusPollOnlineS = 20;
    static constexpr int statusPollOfflineS = 5;
    static constexpr int ftpPassS = 10;
    static constexpr int cleanupS = 900;

    void setSectionsCount(unsigned char n);
    QStringList registerPollList() const { return registerPollList_; }
    QWebServer *webServer() const { return webServer_.get(); }
    // Test seam: the loop's sleeps (the start wait and the cycle pauses),
    // which then no longer end early on wakeUp().
    void setSleeper(std::function<void(int ms)> sleeper) { sleeper_ = std::move(sleeper); }

public slots:
    void slotPause(bool isSetPaused);
    // Ends the loop after the cycle in which it is seen; never kills the thread.
    void terminate();
    void slotNeedLoadRegisters();
    // Asks for a register poll from any thread; the loop makes it at its next
    // turn, on the engine's own thread.
    void requestRegisterPoll()
    {
        registerPollRequested_ = true;
        wakeUp();
    }
    void slotGetDeviceStatus();
    void getHTTPTasksAndStoreToFile();

protected:
    void run() override;

private:
    void setupTaskSources();
    void runAsHTTPMode();
    void runCycle();
    QFileInfoList taskFiles(const QStringList &patterns) const;
    void processSource(const QString &pattern, const char *foundText, eQueueRunner runner);
    void scanWorkFolder();
    void ftpPass();
    void ftpVisit(const QString &folder);
    bool isAnswerSendedToServer();
    void initQueueFtpPath();
    QString getNextFtpPath();
    int getFtpPathCount();
    // A due interval: never run, or more than `seconds` ago.
    bool isDue(const QDateTime &last, qint64 seconds) const;
    // The loop's pause; a wakeable one ends as soon as a task is handed in.
    void rest(int ms, bool wakeable);

    std::atomic<bool> paused_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> registerPollRequested_{false};
    QFileInfo currentScanFile_;
    QFileInfo previousScanFile_;
    QStringList registerPollList_;
    int registerPollIndex_ = 0;
    unsigned char sectionsCount_ = 1;
    QDateTime lastCloudRequest_;
    QDateTime lastStatusPoll_;
    QDateTime lastScan_;
    QDateTime lastCleanup_;
    QDateTime lastFtpPass_;
    bool mobileFolderMade_ = false;
    std::unique_ptr<XHttpTransport> cloud_;
    std::unique_ptr<QDownloadManagerFTP> ftp_;
    QStringList ftpPathQueue_;
    QString ftpPathSource_;
    std::unique_ptr<QWebServer> webServer_;
    std::function<void(int ms)> sleeper_;
    QSemaphore wake_;
};
