/*
 * Reads the form's starting passwords from an INI file and creates that file with the factory
 * values on first use.
 */
#include "benchsettings.h"

#include "qt_utils.h"
#include "regntypes.h"

#include <QFile>
#include <QSettings>

namespace {

const char SettingsFileName[] = "regnbench.ini";
const char ModePasswordKey[] = "Passwords/Mode";
const char TaxPasswordKey[] = "Passwords/TaxInspector";
// The family's factory tax-inspector password (one decimal digit).
const char FactoryTaxPassword[] = "0";
const QFile::Permissions PrivateFile = QFile::ReadOwner | QFile::WriteOwner;

}  // namespace

QString benchSettingsPath()
{
    return configDir() + SettingsFileName;
}

BenchPasswords readBenchPasswords(const QString &path)
{
    const BenchPasswords factory{QString::number(Nox::Regn::kFactoryUserPassword), FactoryTaxPassword};
    // Asked before anything is written, since sync creates the file.
    const bool existed = QFile::exists(path);
    QSettings settings(path, QSettings::IniFormat);
    if (!existed) {
        settings.setValue(ModePasswordKey, factory.mode);
        settings.setValue(TaxPasswordKey, factory.taxInspector);
        // The file must be on disk before its permissions can be narrowed.
        settings.sync();
        QFile::setPermissions(path, PrivateFile);
    }
    // The defaults here serve an existing file that lacks a key; they are not written back.
    return {settings.value(ModePasswordKey, factory.mode).toString(),
            settings.value(TaxPasswordKey, factory.taxInspector).toString()};
}
