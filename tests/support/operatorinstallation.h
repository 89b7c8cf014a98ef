#pragma once
// The operator program installed as a shop has it, under a relocated root:
// /usr/lib/ZelmarSoft/DozerIduzu/QPellora.Dozeriduzu with its settings in
// /etc/ZelmarSoft/supervisor.ini, and, when asked, the device server with the
// Vaviza-M plug-in beside it in /usr/lib/ZelmarSoft/QPellora, which the
// operator program starts itself. Every process it leaves is ended by its id.

#include <QProcess>
#include <QString>
#include <QStringList>

class OperatorInstallation
{
public:
    // Installs into `root` (a relocated system root the caller owns).
    explicit OperatorInstallation(const QString &root);
    ~OperatorInstallation();
    OperatorInstallation(const OperatorInstallation &) = delete;
    OperatorInstallation &operator=(const OperatorInstallation &) = delete;

    // The device server listening on loopback at `serverPort`, its plug-in
    // dialling the register at `registerAddress`. False with nothing copied.
    bool installDeviceServer(quint16 serverPort, const QString &registerAddress);
    // The same device server told to load the driver-library plug-in instead,
    // with the driver library under its folder, dialling the register with the
    // given attributes of the connection element. False when a file is missing.
    bool installDeviceServerWithDriverLib(quint16 serverPort, const QString &pluginFile, const QString &pluginName,
                                          const QString &regnFile, const QString &connectionAttributes);
    // The settings: the device server at 127.0.0.1:`serverPort`, the work
    // folder, the local HTTP interface at `httpPort` when it is not 0, no
    // receipt printer.
    void configure(quint16 serverPort, quint16 httpPort = 0);

    void start(const QStringList &arguments = {});
    // Waits until the local HTTP interface takes connections.
    bool waitForHttp(int timeoutMs = 60000);
    // Posts task lines to the local HTTP interface; the answer lines.
    QString post(const QString &lines, int timeoutSeconds = 120);
    // Ends the operator program and the device server it started.
    void stop();

    QString root() const { return root_; }
    QString workDir() const { return root_ + QStringLiteral("/work"); }
    QString programPath() const;
    QString output() const;
    QProcess &process() { return process_; }
    // The processes the operator program started, by id.
    QList<qint64> children() const;

private:
    QString root_;
    quint16 httpPort_ = 0;
    QProcess process_;
};

// Process ids whose parent is `pid`.
QList<qint64> childProcesses(qint64 pid);
