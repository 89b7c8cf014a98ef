#pragma once
// A throw-away installation of the QPellora program: a relocated system root
// (PELLORA_ROOT), a program folder <root>/opt/<parent>/QPellora holding a copy
// of the built program and of the plug-ins a test puts there, and the
// running process with its collected standard output.
//
// The program is copied, not linked: it finds its plug-ins and its ssl/
// folder beside its own resolved path, and the build folder stays untouched.

#include <QByteArray>
#include <QProcess>
#include <QSslCertificate>
#include <QStringList>
#include <QTemporaryDir>

#include "freeport.h"

class ServerInstallation
{
public:
    explicit ServerInstallation(const QString &parentFolder = QStringLiteral("ZelmarSoft"));
    ~ServerInstallation();

    QString root() const { return root_.path(); }
    QString programDir() const { return programDir_; }
    QString configPath(const QString &suffix = QString()) const;
    QString logFolder() const;

    // Copies the recording fake (or another built fake) under `fileName`.
    void addPlugin(const QString &fileName, const QString &fake = QStringLiteral("fake_kkmplugin"));
    void copyPlugin(const QString &sourcePath, const QString &fileName);
    void writeConfig(const QString &text, const QString &suffix = QString());
    // Makes ssl/server.crt and ssl/server.key with the openssl program.
    QSslCertificate makeCertificate();

    void setEnv(const QString &name, const QString &value) { env_.insert(name, value); }
    // For long runs: what the program writes goes nowhere instead of into a
    // pipe that nobody empties.
    void discardOutput() { discardOutput_ = true; }
    void start(const QStringList &arguments = {});
    QProcess &process() { return process_; }

    // Waits (up to a generous bound) for a text on standard output.
    bool waitForOutput(const QString &text, int timeoutMs = 10000);
    QString output();
    // Calls recorded by the fake plug-in, one line each.
    QStringList pluginCalls() const;
    int countCalls(const QString &operation) const;
    bool waitForCalls(const QString &operation, int count, int timeoutMs = 10000);

private:
    QTemporaryDir root_;
    QString programDir_;
    QProcessEnvironment env_;
    QProcess process_;
    QByteArray stdout_;
    bool discardOutput_ = false;
};


// Sends `request` over a fresh plain connection and returns everything the
// server wrote until it closed the connection.
QByteArray exchange(quint16 port, const QByteArray &request,
                    const QString &host = QStringLiteral("127.0.0.1"));
