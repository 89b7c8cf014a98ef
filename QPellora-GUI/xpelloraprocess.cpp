/*
 * Runs the device server as a child process from a thread of its own. The thread lasts as long as
 * one server run: run calls reStart, which starts the program and blocks until it ends, so the
 * next run needs the thread started again. Other threads reach the server through pid_, which
 * mutex_ guards and which is 0 while no server is known to run. stopProcess kills by that id and
 * waits for the thread; shutDown first asks with SIGTERM. A stop that comes too early for an id is
 * left in stopRequested_ for reStart.
 */
#include "xpelloraprocess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include "qfixedpaths.h"

namespace {

constexpr int killWaitMs = 3000;
constexpr int afterStopPauseMs = 500;

} // namespace

XPelloraProcess::XPelloraProcess(QObject *parent, const QStringList &arguments)
    : QThread(nullptr)
    , arguments_(arguments)
{
    Q_UNUSED(parent) // the thread object stays parentless
}

XPelloraProcess::~XPelloraProcess()
{
    const qint64 pid = runningPid();
    // An id of 0 would make kill signal the program's own process group. The wait below lets the
    // thread end, because destroying a running QThread aborts the program.
    if (pid > 0) {
        qDebug().noquote() << Q_FUNC_INFO << "Stop process PID=" << pid;
        ::kill(pid_t(pid), SIGKILL);
    }
    wait(killWaitMs);
}

void XPelloraProcess::slotSetConfigNum(const QString &configNum)
{
    qWarning().noquote() << "Restart core. Config id =" << configNum;
    configNum_ = configNum;
}

bool XPelloraProcess::startsDisabled() const
{
    return arguments_.contains(QStringLiteral("coreAutoStartOff"));
}

QString XPelloraProcess::programPath() const
{
    return QFixedPaths::deviceServerProgram(QCoreApplication::applicationDirPath());
}

QStringList XPelloraProcess::serverArguments() const
{
    QStringList args;
    if (settings_.isDebugOn)
        args << QStringLiteral("--d");
    if (!configNum_.isEmpty())
        args << QStringLiteral("--configNum=%1").arg(configNum_);
    return args;
}

qint64 XPelloraProcess::runningPid() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pid_;
}

void XPelloraProcess::run()
{
    {
        // A stop left over from an earlier run would otherwise kill the server started now.
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = false;
    }
    reStart();
}

void XPelloraProcess::reStart()
{
    if (!settings_.isUseKkm) {
        qDebug().noquote() << Q_FUNC_INFO
                 << "Запуск кассового сервера отменен, т.к. это прописано в настройках.";
        return;
    }
    if (startsDisabled()) {
        qDebug().noquote() << Q_FUNC_INFO
                 << "Запуск кассового сервера отменен, т.к. это прописано в параметрах запуска.";
        return;
    }
    // On this thread stopProcess leaves stopRequested_ alone. Called from another thread with no
    // server running, it would set the flag and the new server would be killed below.
    stopProcess();

    const QFileInfo program(programPath());
    if (!program.exists()) {
        qWarning().noquote() << Q_FUNC_INFO << "Device server not found:" << program.absoluteFilePath();
        return;
    }
    qWarning().noquote() << "Go to start";
    const QStringList args = serverArguments();
    qDebug().noquote() << Q_FUNC_INFO << "FPath=" << program.absoluteFilePath() << args.join(' ');

    QProcess process;
    process.setWorkingDirectory(program.absolutePath());
    // Nobody reads the server's output here: forwarded, it neither fills a
    // pipe nor piles up in memory while the server runs for days.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program.absoluteFilePath(), args, QIODevice::ReadWrite);
    if (!process.waitForStarted()) {
        qWarning().noquote() << Q_FUNC_INFO << "Device server did not start:" << process.errorString();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pid_ = process.processId();
        // The server has run since before waitForStarted returned: a stop in
        // that gap found no process id and is carried out now.
        if (stopRequested_)
            ::kill(pid_t(pid_), SIGKILL);
    }
    qDebug().noquote() << "QPELLORA PID=" << runningPid();
    process.waitForFinished(-1);
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared so that a later stop does not signal an id the system may have given to another
    // process.
    pid_ = 0;
}

void XPelloraProcess::stopProcess()
{
    if (startsDisabled()) {
        qDebug().noquote() << Q_FUNC_INFO
                 << "Запуск кассового сервера отменен, т.к. это прописано в параметрах запуска.";
        return;
    }
    // The thread cannot wait for its own end, so only calls from outside wait or leave a stop
    // request behind.
    const bool fromOutside = QThread::currentThread() != this;
    qint64 pid = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pid = pid_;
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        else if (fromOutside)
            stopRequested_ = true;
    }
    if (pid > 0)
        qDebug().noquote() << "QPELLORA PID=" << pid;
    // The waiting thread returns once the process is gone.
    if (fromOutside && isRunning())
        wait(killWaitMs);
    QThread::msleep(afterStopPauseMs);
    qDebug().noquote() << Q_FUNC_INFO << "Terminate";
}

void XPelloraProcess::shutDown()
{
    if (startsDisabled())
        return;
    const qint64 pid = runningPid();
    // The waiting thread returns once the process is gone.
    if (pid > 0 && QThread::currentThread() != this) {
        qDebug().noquote() << Q_FUNC_INFO << "QPELLORA PID=" << pid;
        ::kill(pid_t(pid), SIGTERM);
        if (wait(shutDownWaitMs))
            return;
    }
    // Reached when the server outlasts the SIGTERM wait, and also when no id is known yet:
    // stopProcess then leaves the request for a server that is just being started.
    stopProcess();
}
