/*
 * Moves the operator's settings between the INI file and the object's members by way of one table.
 * Each row of the table ties a group and key name to a member pointer and a default, and reading
 * and writing both loop over it, so the two cannot drift apart. Reading fills the members when the
 * object is built and again on request; changes to members stay in memory until they are written.
 * Instances share nothing but the file, so one sees another's changes only after a write and a new
 * read.
 */
#include "osettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>
#include <QVariant>

#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qfixedpaths.h"

// A reserved name that never resolves: no FTP traffic until a host is set.
const char *const OSettings::defaultFtpHost = "ftp.zelmarsoft.invalid";

namespace {

using Member = std::variant<QString OSettings::*, bool OSettings::*, quint8 OSettings::*, quint32 OSettings::*,
                            qint32 OSettings::*, quint64 OSettings::*>;

// The variant holds a pointer to a member, not a value, so one table serves every instance. A row
// with written set to false is read from the file but never saved.
struct Key {
    const char *group;
    const char *name;
    Member member;
    QVariant fallback; // none for the work folder and the installation id: computed on each read
    bool written = true;
};

using S = OSettings;

// Every setting of the operator program, group by group, with its default.
const std::vector<Key> &keys()
{
    // Built once, on first use. A new setting needs a member of one of the six types in Member and
    // a row here; the INI name is group and name joined by "/", as in "Connect/port". Renaming a
    // key makes existing files fall back to the default.
    static const std::vector<Key> table = {
        {"Connect", "isUseKkm", &S::isUseKkm, true},
        {"Connect", "host", &S::host, QStringLiteral("127.0.0.1")},
        {"Connect", "port", &S::port, 20000u},
        {"Connect", "path", &S::path, QVariant()},
        {"Connect", "isControlFileName", &S::isControlFileName, true},
        {"Connect", "sections", &S::sections, 1},
        {"Connect", "pswd", &S::pswd, QString()},
        {"Connect", "isOldFR", &S::isOldFR, true},
        {"Connect", "isAutoZReport", &S::isAutoZReport, false},
        {"Connect", "kkmModelId", &S::kkmModelId, 0},
        {"Connect", "kkmPortName", &S::kkmPortName, QString()},
        {"Connect", "kkmSpeedId", &S::kkmSpeedId, 0},
        {"Connect", "kkmIPAddress", &S::kkmIPAddress, QString()},

        {"WebAPI", "isUseWebAPI", &S::isUseWebAPI, false},
        {"WebAPI", "scriptTask", &S::scriptTask, QString()},
        {"WebAPI", "isExtHandShake", &S::isExtHandShake, false},
        {"WebAPI", "scriptAnswer", &S::scriptAnswer, QString()},
        {"WebAPI", "scriptPriceList", &S::scriptPriceList, QString()},
        {"WebAPI", "loginScript", &S::loginScript, QString()},
        {"WebAPI", "loginToken", &S::loginToken, QString()},
        {"WebAPI", "userToken", &S::userToken, QString()},
        {"WebAPI", "pswdToken", &S::pswdToken, QString()},
        {"WebAPI", "frId", &S::frId, QStringLiteral("test")},
        {"WebAPI", "timeOut", &S::timeOut, 5000u},
        {"WebAPI", "requestInterval", &S::requestInterval, 30u},
        {"WebAPI", "isLockURLs", &S::isLockURLs, false, false},

        {"Other", "defSaleName", &S::defSaleName, QString()},
        {"Other", "isSingleApp", &S::isSingleApp, true},
        {"Other", "nonFiskalPrinterName", &S::nonFiskalPrinterName, QString()},
        {"Other", "outFormat", &S::outFormat, 0},
        {"Other", "isUsePrinter", &S::isUsePrinter, true},
        {"Other", "TextBeforeCheck", &S::TextBeforeCheck, QString()},
        {"Other", "kassirFIO", &S::kassirFIO, QString()},
        {"Other", "saleLastNalogId", &S::saleLastNalogId, 0},
        {"Other", "timeOutScan", &S::timeOutScan, 5},
        {"Other", "isPrintCheck", &S::isPrintCheck, true},
        {"Other", "isNoTrayIcon", &S::isNoTrayIcon, true},
        {"Other", "isDebugOn", &S::isDebugOn, true},

        {"FTP", "isUseFtp", &S::isUseFtp, false},
        {"FTP", "ftpUser", &S::ftpUser, QString()},
        {"FTP", "ftpPswd", &S::ftpPswd, QString()},
        {"FTP", "ftpService", &S::ftpService, QString()},
        {"FTP", "ftpHost", &S::ftpHost, QLatin1String(S::defaultFtpHost), false},
        {"FTP", "ftpPort", &S::ftpPort, 21, false},
        {"FTP", "isUseMobile", &S::isUseMobile, false},
        {"FTP", "guid", &S::guid, QVariant()},

        {"AJAX", "isAjaxApiEnabled", &S::isAjaxApiEnabled, false},
        {"AJAX", "vAjaxPort", &S::vAjaxPort, 8888},
        {"AJAX", "isWebAPIRqAfterAjaxRq", &S::isWebAPIRqAfterAjaxRq, false},
        {"AJAX", "listenAddress", &S::listenAddress, QStringLiteral("127.0.0.1")},
        {"AJAX", "answerTimeOut", &S::answerTimeOut, 300},
    };
    return table;
}

// Joins several lambdas into one callable, so std::visit picks the branch by the type of the
// member pointer. A type in Member without a matching branch does not compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Deduction guide: lets Overload{...} work out its base types from the lambdas.
template <class... F>
Overload(F...) -> Overload<F...>;

// The file holds passwords and a token: it is created, and kept, owner-only.
void makeOwnerOnly(const QString &fileName)
{
    // Opening without O_TRUNC creates a missing file but leaves the content of an existing one.
    // The mode passed to open() has no effect on an existing file, hence the chmod after it.
    const QByteArray native = QFile::encodeName(fileName);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    ::chmod(native.constData(), 0600);
}

} // namespace

// The path is set in the initializer list because readSettings() needs it.
OSettings::OSettings(QObject *parent)
    : QObject(parent)
    , settingsPath_(QFixedPaths::operatorSettingsPath(QCoreApplication::applicationDirPath()))
{
    readSettings();
}

// Overwrites every member in the table, so changes not yet written are lost.
void OSettings::readSettings()
{
    QSettings ini(settingsPath_, QSettings::IniFormat);
    for (const Key &key : keys()) {
        const QString name = QLatin1String(key.group) + QLatin1Char('/') + QLatin1String(key.name);
        QVariant fallback = key.fallback;
        // Null for members that are not texts, so the tests below check it before comparing. Work
        // folder and id are recognised by their member pointers, not by key names. Until an id is
        // written, two instances hold different ones.
        const auto *text = std::get_if<QString S::*>(&key.member);
        if (text && *text == &S::path)
            fallback = QFixedPaths::defaultWorkFolder(QCoreApplication::applicationDirPath());
        else if (text && *text == &S::guid)
            fallback = QUuid::createUuid().toString(); // a new id until one is written
        // The default applies only when the key is absent. A key that is present but malformed
        // does not fall back: "port=abc" gives 0, not 20000. A value too large for 8 bits wraps:
        // "sections=300" gives 44, which is 300 - 256.
        const QVariant value = ini.value(name, fallback);
        // Flags: only empty text, "0" and "false" (any case) are off; numbers
        // that do not parse are 0; 8- and 64-bit values are read as 32-bit.
        std::visit(Overload{
                       [&](QString S::*m) {
                           // A hand-written text with a comma reads as a list.
                           this->*m = value.userType() == QMetaType::QStringList
                                          ? value.toStringList().join(QStringLiteral(", "))
                                          : value.toString();
                       },
                       [&](bool S::*m) { this->*m = value.toBool(); },
                       [&](quint8 S::*m) { this->*m = quint8(value.toInt()); },
                       [&](quint32 S::*m) { this->*m = value.toUInt(); },
                       [&](qint32 S::*m) { this->*m = value.toInt(); },
                       [&](quint64 S::*m) { this->*m = quint64(qint64(value.toInt())); },
                   },
                   key.member);
    }
    // Makes sure the work folder just read exists; the result is not checked.
    QDir().mkpath(path);
}

// Saves one setting, named like "Connect/port". Other unsaved changes in this object stay out of
// the file, since they are not copied to the fresh instance. An unknown name, or a key that is
// only read, changes nothing.
void OSettings::writeSetting(const QString &groupKey)
{
    OSettings fresh; // the file as it is now: only the one key changes
    for (const Key &key : keys()) {
        if (QLatin1String(key.group) + QLatin1Char('/') + QLatin1String(key.name) != groupKey || !key.written)
            continue;
        // The same member pointer is applied to both objects, so the value is copied in its own
        // type without conversion.
        std::visit([&](auto m) { fresh.*m = this->*m; }, key.member);
        // Writes the whole table, so keys the file lacked are added with their defaults, and a
        // missing installation id becomes fixed.
        fresh.writeSettings();
        return;
    }
}

void OSettings::writeSettings()
{
    QDir().mkpath(QFileInfo(settingsPath_).path());
    // Done before QSettings opens the file, so passwords are not first written to a file with
    // wider rights.
    makeOwnerOnly(settingsPath_);
    {
        // The inner block destroys the QSettings object before the rights are set again below, so
        // it cannot write after that.
        QSettings ini(settingsPath_, QSettings::IniFormat);
        for (const Key &key : keys()) {
            if (!key.written)
                continue; // only ever read: the file keeps its value
            QVariant value;
            std::visit(Overload{
                           [&](QString S::*m) { value = this->*m; },
                           [&](bool S::*m) { value = this->*m; },
                           [&](quint8 S::*m) { value = uint(this->*m); },
                           [&](quint32 S::*m) { value = this->*m; },
                           [&](qint32 S::*m) { value = this->*m; },
                           [&](quint64 S::*m) { value = qulonglong(this->*m); },
                       },
                       key.member);
            ini.setValue(QLatin1String(key.group) + QLatin1Char('/') + QLatin1String(key.name), value);
        }
        ini.sync();
    }
    // Repeated because QSettings may save by replacing the file with a new one, which need not
    // keep the earlier mode.
    makeOwnerOnly(settingsPath_);
}
