#pragma once
// Wires the task engine for the operator program while it runs without
// windows: the settings, the engine in console mode, the device server
// process thread and the connections between them. The main window takes
// this place once it exists; the engine does not change for it.

#include <QObject>
#include <QStringList>

#include "osettings.h"

class QKkmValues;
class XMonitoringThread;
class XPelloraProcess;

class XConsoleHost : public QObject
{
    Q_OBJECT
public:
    explicit XConsoleHost(const QStringList &arguments, QObject *parent = nullptr);
    ~XConsoleHost() override;

    XMonitoringThread *engine() const { return engine_; }
    XPelloraProcess *process() const { return process_; }

signals:
    void sigClose();

public slots:
    void ReceiveMessageFromOtherInstance(QStringList messages);
    void slotRestartCore(QString configNum);
    void slotShowTransportErrorMessage(QString text);
    void slotAddToLog(QString request, QString answer);
    void showMessageInTray(QString text);
    void slotShowInStatusBar(QString text);

private:
    OSettings settings_;
    XMonitoringThread *engine_ = nullptr;
    XPelloraProcess *process_ = nullptr;
    QKkmValues *kkmValues_ = nullptr;
};
