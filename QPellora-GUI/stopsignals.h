#pragma once
// Ends a program through its event loop on SIGTERM, SIGINT and SIGHUP, so
// that it stops like a service: the event loop returns and the program's
// objects release what they hold (child processes, shared memory, ports)
// on their way out. The signal handler only writes the signal's number into
// a socket pair; the event loop reads it and quits.

#include <QObject>

class QSocketNotifier;

class StopSignals : public QObject
{
    Q_OBJECT
public:
    // Needs the application object; one per process.
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

private slots:
    void received();

private:
    QSocketNotifier *notifier_ = nullptr;
};
