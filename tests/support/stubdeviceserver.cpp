/*
 * Puts a shell script where the device server's program is looked up, and reads its runs back from
 * a log in the test's root. The root must be in force before construction, because the program's
 * path is worked out there. Each run appends one line, which runs() splits out and waitForRuns()
 * polls for.
 */
#include "stubdeviceserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "qfixedpaths.h"
#include "temproot.h"
#include "waituntil.h"

namespace {
const int runWaitMs = 10000;
} // namespace

StubDeviceServer::StubDeviceServer(const TempRoot &root)
    : log_(root.path() + "/stub.log")
{
    const QString program = QFixedPaths::deviceServerProgram(QCoreApplication::applicationDirPath());
    QDir().mkpath(QFileInfo(program).path());
    QFile file(program);
    file.open(QIODevice::WriteOnly);
    // ">>" keeps the lines of earlier runs. With exec, sleep takes over the shell's process id, so
    // a signal to that id ends the sleep and leaves no child behind.
    file.write(QStringLiteral("#!/bin/sh\necho \"$PWD|$*\" >> '%1'\nexec sleep 30\n").arg(log_).toUtf8());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder_ = QFileInfo(program).path();
}

QStringList StubDeviceServer::runs() const
{
    QFile file(log_);
    // No log yet means that nothing has run.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool StubDeviceServer::waitForRuns(int count) const
{
    return waitUntil([&] { return runs().size() >= count; }, runWaitMs);
}
