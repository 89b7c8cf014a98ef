/*
 * Runs a Python script as a child process, blocks until its first output line gives the port, and
 * kills it when the object is destroyed.
 */
#include "scriptedpeer.h"

#include <gtest/gtest.h>

ScriptedPeer::ScriptedPeer(const QString &script, const QStringList &args)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -u stops Python from holding the port line back in its output buffer.
    process_.start(QStringLiteral(SYSTEM_PYTHON3), QStringList{"-u", script} + args);
    EXPECT_TRUE(process_.waitForStarted(5000));
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    port_ = static_cast<quint16>(process_.readLine().trimmed().toUInt());
    EXPECT_NE(port_, 0) << "peer did not start: " << script.toStdString();
}

ScriptedPeer::~ScriptedPeer()
{
    process_.kill();
    process_.waitForFinished(5000);
}
