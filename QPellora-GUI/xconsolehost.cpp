/*
 * Creates the engine, the device server's process thread and the register values, and connects
 * them so that everything a window would display goes to the log instead. The log level keeps the
 * kinds apart: errors are critical, tray messages are warnings, status lines and exchanges are
 * debug output. The engine is started only after its settings and connections are in place, so no
 * early signal is lost.
 */
#include "xconsolehost.h"

#include <QDebug>

#include "qkkmvalues.h"
#include "xmonitoringthread.h"
#include "xpelloraprocess.h"

XConsoleHost::XConsoleHost(const QStringList &arguments, QObject *parent)
    : QObject(parent)
{
    settings_.readSettings();
    // The engine and the process object get no parent, so the destructor deletes them by hand;
    // kkmValues_ is a child and goes later, with this object's base class.
    engine_ = new XMonitoringThread(XMonitoringThread::workModeConsole);
    process_ = new XPelloraProcess(nullptr, arguments);
    // The host is compared as text, so "localhost" does not start the process here.
    if (settings_.host == QLatin1String("127.0.0.1") && settings_.isUseKkm)
        process_->start();
    connect(this, &XConsoleHost::sigClose, process_, &QThread::quit);

    engine_->setSectionsCount(settings_.sections);
    engine_->setPathWorkDir(settings_.path);
    engine_->setQpelloraAddress(settings_.host, settings_.port);

    kkmValues_ = new QKkmValues(settings_.path, this);
    // With this object as context, the lambda runs in its thread even when the engine emits from
    // another.
    connect(engine_, &XMonitoringThread::sigCommandDone, this,
            [this](QFileInfo, QByteArray, QString request, QString answer) {
                slotAddToLog(request, answer);
            });
    connect(engine_, &XMonitoringThread::sigError, this, &XConsoleHost::slotShowTransportErrorMessage);
    connect(engine_, &XMonitoringThread::sigShowInfoMessage, this, &XConsoleHost::showMessageInTray);
    connect(engine_, &XMonitoringThread::sigMsgForStatus, this, &XConsoleHost::slotShowInStatusBar);
    connect(engine_, &XMonitoringThread::sigQPelloraNotResponse, process_,
            [this] { process_->start(); });
    connect(engine_, &XMonitoringThread::sigRestartCore, this, &XConsoleHost::slotRestartCore);
    connect(kkmValues_, &QKkmValues::sigNeedUpdateRegisters, engine_,
            &XMonitoringThread::slotNeedLoadRegisters);
    engine_->start();

    slotShowInStatusBar(arguments.contains(QStringLiteral("isUpdate"))
                            ? QStringLiteral("Старт ПО после обновления")
                            : QStringLiteral("ПО запущено"));
}

XConsoleHost::~XConsoleHost()
{
    // Like the window it stands in for, on the way out: the engine finishes
    // the task file it is running (each of its waits is bounded), then the
    // device server it started is asked to stop.
    emit sigClose();
    engine_->terminate();
    // Destroying a QThread that is still running aborts the program, so the delete below has to
    // wait for this.
    engine_->wait();
    process_->shutDown();
    delete process_;
    delete engine_;
}

void XConsoleHost::ReceiveMessageFromOtherInstance(QStringList messages)
{
    Q_UNUSED(messages)
    qDebug() << "Detected run second copy of programm.";
}

void XConsoleHost::slotRestartCore(QString configNum)
{
    // "--" keeps the current configuration; any other value is set before the restart, so it is in
    // place when the process starts again.
    if (configNum != QLatin1String("--"))
        process_->slotSetConfigNum(configNum);
    // Stays false across the stop and the start, then becomes true whatever it was before. An
    // early return added in between would leave it false.
    engine_->isCoreAutoStart = false;
    process_->stopProcess();
    process_->start();
    engine_->isCoreAutoStart = true;
}

void XConsoleHost::slotShowTransportErrorMessage(QString text)
{
    // No box to wait for: the error is logged and the engine goes on.
    engine_->slotPause(true);
    qCritical().noquote() << text;
    engine_->slotPause(false);
}

void XConsoleHost::slotAddToLog(QString request, QString answer)
{
    qDebug().noquote() << Q_FUNC_INFO << request << answer;
}

void XConsoleHost::showMessageInTray(QString text)
{
    qWarning().noquote() << text;
}

void XConsoleHost::slotShowInStatusBar(QString text)
{
    qDebug().noquote() << text;
}
