#include "xpelloraprocess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include "qfixedpaths.h"

namespace {

constexpr int killWaitMs = 3000;
// QProcess's own bound on a start.
constexpr int startWaitMs = 30000;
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
    const qint64 pid = pid_.load();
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

void XPelloraProcess::run()
{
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
    starting_ = true;
    process.start(program.absoluteFilePath(), args, QIODevice::ReadWrite);
    const bool started = process.waitForStarted(startWaitMs);
    pid_ = started ? process.processId() : 0;
    starting_ = false;
    if (!started) {
        qWarning().noquote() << Q_FUNC_INFO << "Device server did not start:" << process.errorString();
        return;
    }
    qDebug().noquote() << "QPELLORA PID=" << pid_.load();
    process.waitForFinished(-1);
    pid_ = 0;
}

void XPelloraProcess::stopProcess()
{
    if (startsDisabled()) {
        qDebug().noquote() << Q_FUNC_INFO
                 << "Запуск кассового сервера отменен, т.к. это прописано в параметрах запуска.";
        return;
    }
    // A server that is being started may already run before its id is
    // known: it is waited for, so that a stop never leaves it running.
    if (QThread::currentThread() != this) {
        QElapsedTimer clock;
        clock.start();
        while (starting_ && isRunning() && clock.elapsed() < startWaitMs)
            QThread::msleep(1);
    }
    const qint64 pid = pid_.load();
    if (pid > 0) {
        qDebug().noquote() << "QPELLORA PID=" << pid;
        ::kill(pid_t(pid), SIGKILL);
        // The waiting thread returns once the process is gone.
        if (QThread::currentThread() != this)
            wait(killWaitMs);
    }
    QThread::msleep(afterStopPauseMs);
    qDebug().noquote() << Q_FUNC_INFO << "Terminate";
}

void XPelloraProcess::shutDown()
{
    if (startsDisabled())
        return;
    const qint64 pid = pid_.load();
    // The waiting thread returns once the process is gone.
    if (pid > 0 && QThread::currentThread() != this) {
        qDebug().noquote() << Q_FUNC_INFO << "QPELLORA PID=" << pid;
        ::kill(pid_t(pid), SIGTERM);
        if (wait(shutDownWaitMs))
            return;
    }
    stopProcess();
}
