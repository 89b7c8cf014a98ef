#pragma once
// The thread that runs the device server as a child process: it starts the
// program, blocks until it ends, and kills it on request.

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <mutex>

#include "osettings.h"

class XPelloraProcess : public QThread
{
    Q_OBJECT
public:
    // `arguments` is the operator program's argument list ("coreAutoStartOff").
    explicit XPelloraProcess(QObject *parent = nullptr,
                             const QStringList &arguments = QCoreApplication::arguments());
    ~XPelloraProcess() override;

    // Starts the device server and waits for it to end; runs on this thread.
    void reStart();
    // Kills the device server started last; safe from any thread.
    void stopProcess();
    // At the program's end: asks the device server to stop (SIGTERM), so it
    // finishes the request it runs and releases the register port; kills it
    // when it has not ended within shutDownWaitMs.
    void shutDown();
    static constexpr unsigned long shutDownWaitMs = 30000;

    // The device server program and the arguments it is started with.
    QString programPath() const;
    QStringList serverArguments() const;

public slots:
    void slotSetConfigNum(const QString &configNum);

protected:
    void run() override;

private:
    bool startsDisabled() const;
    qint64 runningPid() const;

    OSettings settings_;
    QString configNum_;
    QStringList arguments_;
    // Guards pid_ and stopRequested_: a stop from another thread must either
    // see the new process id or leave word for the thread that is starting it.
    mutable std::mutex mutex_;
    // Process id of the running device server, 0 when none runs.
    qint64 pid_ = 0;
    // A stop arrived while this run had no process id yet.
    bool stopRequested_ = false;
};
