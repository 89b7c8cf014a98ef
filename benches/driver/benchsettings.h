#pragma once

#include <QString>

// The passwords the bench's form starts with. They live in the bench's own
// per-user settings file, private to the user, written with the driver
// family's factory values when it does not exist yet.
struct BenchPasswords
{
    QString mode;
    QString taxInspector;
};

// The settings file in the per-user settings folder.
QString benchSettingsPath();
BenchPasswords readBenchPasswords(const QString &path = benchSettingsPath());
