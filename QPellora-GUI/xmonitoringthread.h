#pragma once
// The task engine: takes task files, has their requests executed by the
// device server one at a time, writes the answers and watches that the
// device server keeps answering.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

#include "osettings.h"
#include "qkkmvalues.h"
#include "xconvert.h"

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

    explicit XMonitoringThread(eWorkMode mode);
    ~XMonitoringThread() override;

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

    bool isCoreAutoStart = true;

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

private:
    QDateTime now() const { return clock_(); }
    QList<XConvert::strQueueData> executeQueue(int pauseMs, bool stopOnFailure);

    QString lastAnswerCode_;
    bool lastExchangeOk_ = false;
    QDomDocument lastAnswerDocument_;
    eWorkMode workMode_;
    QDir workDir_;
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
};
