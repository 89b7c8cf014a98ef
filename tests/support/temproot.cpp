/*
 * Points the root variable at a temporary folder while a TempRoot lives, then restores what was
 * there.
 */
#include "temproot.h"

#include <QDir>
#include <QFileInfo>

#include "qfixedpaths.h"

// The old state is read in the initialisers, before the body overwrites it. `hadPrevious_` keeps
// an empty value apart from an unset variable.
TempRoot::TempRoot()
    : previous_(qgetenv(QFixedPaths::rootVariable))
    , hadPrevious_(qEnvironmentVariableIsSet(QFixedPaths::rootVariable))
{
    qputenv(QFixedPaths::rootVariable, dir_.path().toUtf8());
}

TempRoot::~TempRoot()
{
    if (hadPrevious_)
        qputenv(QFixedPaths::rootVariable, previous_);
    else
        qunsetenv(QFixedPaths::rootVariable);
}

QString TempRoot::file(const QString &absolutePath) const
{
    // The paths are simply joined, so `absolutePath` must begin with "/".
    const QString full = dir_.path() + absolutePath;
    QDir().mkpath(QFileInfo(full).path());
    return full;
}

QString builtBinaryDir()
{
    return QStringLiteral(PELLORA_BIN_DIR);
}
