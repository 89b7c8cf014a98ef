#pragma once
// The fixed system folders of the suite (/etc, /var/cache, /var/log, /usr/lib
// under the maker's folder), formed in one place for every program.
//
// Test seam: when the environment variable PELLORA_ROOT names a folder, every
// fixed path is placed under it (PELLORA_ROOT=/tmp/r gives /tmp/r/etc/...).
// Unset or empty, the paths are the real ones.

#include <QString>

namespace QFixedPaths {

extern const char *const rootVariable; // "PELLORA_ROOT"

// "ZelmarSoft", the maker's folder in every fixed path.
QString makerFolder();

// The prefix of every fixed path: empty in production.
QString systemRoot();

// An absolute system path placed under systemRoot().
QString rooted(const QString &absolutePath);

// The name of the folder that holds `programDir`, followed by "/"; empty when
// that name is the maker's folder (any case). Tells installations apart.
QString installSubfolder(const QString &programDir);

// /etc/ZelmarSoft/<sub>qpellora<suffix>.cfg.xml; suffix is "" or "-<configNum>".
QString serverConfigPath(const QString &programDir, const QString &configSuffix);

// /etc/ZelmarSoft/qpellora.cfg.xml: the one the settings window writes and
// shows, whatever the installation.
QString standardServerConfigPath();

// /etc/ZelmarSoft/<sub>supervisor.ini
QString operatorSettingsPath(const QString &programDir);

// /var/cache/ZelmarSoft/<sub>Exchange
QString defaultWorkFolder(const QString &programDir);

// /var/log/ZelmarSoft/<sub><module>/ ("QPellora" or "DozerIduzu").
QString defaultLogFolder(const QString &programDir, const QString &module);

// /usr/lib/ZelmarSoft/<sub>QPellora/QPellora, the device server program.
QString deviceServerProgram(const QString &programDir);

// /var/cache/Marbelo2/Dozeriduzu, the operator program's local price list.
QString priceListFolder();

// /var/cache/ZelmarSoft/<sub>DozerIduzu/, the operator program's own cache
// (its request history).
QString operatorCacheFolder(const QString &programDir);

// <operator cache>update, the private folder of downloaded updates.
QString updateFolder(const QString &programDir);

// /usr/lib/ZelmarSoft/<sub>DozerIduzu/update-key.pem, the public key that
// signs the operator program's updates, installed with the program.
QString updateKeyFile(const QString &programDir);

} // namespace QFixedPaths
