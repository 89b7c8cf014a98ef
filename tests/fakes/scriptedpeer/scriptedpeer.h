#pragma once
// A peer written in Python (FTP server, scripted HTTP servers) that a test
// starts on 127.0.0.1; the script prints its port as its first line.

#include <QProcess>
#include <QStringList>

class ScriptedPeer
{
public:
    ScriptedPeer(const QString &script, const QStringList &args);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    quint16 port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    QProcess process_;
    quint16 port_ = 0;
};
