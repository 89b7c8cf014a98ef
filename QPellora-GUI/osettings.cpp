#include "osettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qfixedpaths.h"

const char *const OSettings::defaultFtpHost = "ftp.zelmarsoft.ru";

namespace {

QString text(const QSettings &ini, const char *key, const QString &fallback = QString())
{
    return ini.value(QLatin1String(key), fallback).toString();
}

bool flag(const QSettings &ini, const char *key, bool fallback)
{
    // Only empty text, "0" and "false" (any case) read as off.
    return ini.value(QLatin1String(key), fallback).toBool();
}

qint32 int32(const QSettings &ini, const char *key, qint32 fallback)
{
    return ini.value(QLatin1String(key), fallback).toInt();
}

quint32 uint32(const QSettings &ini, const char *key, quint32 fallback)
{
    return ini.value(QLatin1String(key), fallback).toUInt();
}

// The file holds passwords and a token: it is created, and kept, owner-only.
void makeOwnerOnly(const QString &fileName)
{
    const QByteArray native = QFile::encodeName(fileName);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    ::chmod(native.constData(), 0600);
}

} // namespace

OSettings::OSettings(QObject *parent)
    : QObject(parent)
    , settingsPath_(QFixedPaths::operatorSettingsPath(QCoreApplication::applicationDirPath()))
{
    readSettings();
}

void OSettings::readSettings()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    QSettings ini(settingsPath_, QSettings::IniFormat);

    ini.beginGroup(QStringLiteral("Connect"));
    isUseKkm = flag(ini, "isUseKkm", true);
    host = text(ini, "host", QStringLiteral("127.0.0.1"));
    port = uint32(ini, "port", 20000);
    path = text(ini, "path", QFixedPaths::defaultWorkFolder(programDir));
    QDir().mkpath(path);
    isControlFileName = flag(ini, "isControlFileName", true);
    sections = quint8(int32(ini, "sections", 1));
    pswd = text(ini, "pswd");
    isOldFR = flag(ini, "isOldFR", true);
    isAutoZReport = flag(ini, "isAutoZReport", false);
    kkmModelId = int32(ini, "kkmModelId", 0);
    kkmPortName = text(ini, "kkmPortName");
    kkmSpeedId = int32(ini, "kkmSpeedId", 0);
    kkmIPAddress = text(ini, "kkmIPAddress");
    ini.endGroup();

    ini.beginGroup(QStringLiteral("WebAPI"));
    isUseWebAPI = flag(ini, "isUseWebAPI", false);
    scriptTask = text(ini, "scriptTask");
    isExtHandShake = flag(ini, "isExtHandShake", false);
    scriptAnswer = text(ini, "scriptAnswer");
    scriptPriceList = text(ini, "scriptPriceList");
    loginScript = text(ini, "loginScript");
    loginToken = text(ini, "loginToken");
    userToken = text(ini, "userToken");
    pswdToken = text(ini, "pswdToken");
    frId = text(ini, "frId", QStringLiteral("test"));
    timeOut = uint32(ini, "timeOut", 5000);
    requestInterval = uint32(ini, "requestInterval", 30);
    isLockURLs = flag(ini, "isLockURLs", false);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Other"));
    defSaleName = text(ini, "defSaleName");
    isSingleApp = flag(ini, "isSingleApp", true);
    nonFiskalPrinterName = text(ini, "nonFiskalPrinterName");
    outFormat = int32(ini, "outFormat", 0);
    isUsePrinter = flag(ini, "isUsePrinter", true);
    TextBeforeCheck = text(ini, "TextBeforeCheck");
    kassirFIO = text(ini, "kassirFIO");
    saleLastNalogId = int32(ini, "saleLastNalogId", 0);
    timeOutScan = int32(ini, "timeOutScan", 5);
    isPrintCheck = flag(ini, "isPrintCheck", true);
    isNoTrayIcon = flag(ini, "isNoTrayIcon", true);
    isDebugOn = flag(ini, "isDebugOn", true);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("FTP"));
    isUseFtp = flag(ini, "isUseFtp", false);
    ftpUser = text(ini, "ftpUser");
    ftpPswd = text(ini, "ftpPswd");
    ftpService = text(ini, "ftpService");
    ftpHost = text(ini, "ftpHost", QLatin1String(defaultFtpHost));
    ftpPort = int32(ini, "ftpPort", 21);
    isUseMobile = flag(ini, "isUseMobile", false);
    guid = text(ini, "guid", QUuid::createUuid().toString());
    ini.endGroup();

    ini.beginGroup(QStringLiteral("AJAX"));
    isAjaxApiEnabled = flag(ini, "isAjaxApiEnabled", false);
    vAjaxPort = quint64(qint64(int32(ini, "vAjaxPort", 8888)));
    isWebAPIRqAfterAjaxRq = flag(ini, "isWebAPIRqAfterAjaxRq", false);
    ini.endGroup();
}

void OSettings::writeSettings()
{
    QDir().mkpath(QFileInfo(settingsPath_).path());
    makeOwnerOnly(settingsPath_);
    {
        QSettings ini(settingsPath_, QSettings::IniFormat);

        ini.beginGroup(QStringLiteral("Connect"));
        ini.setValue(QStringLiteral("isUseKkm"), isUseKkm);
        ini.setValue(QStringLiteral("host"), host);
        ini.setValue(QStringLiteral("port"), port);
        ini.setValue(QStringLiteral("path"), path);
        ini.setValue(QStringLiteral("isControlFileName"), isControlFileName);
        ini.setValue(QStringLiteral("sections"), uint(sections));
        ini.setValue(QStringLiteral("pswd"), pswd);
        ini.setValue(QStringLiteral("isOldFR"), isOldFR);
        ini.setValue(QStringLiteral("isAutoZReport"), isAutoZReport);
        ini.setValue(QStringLiteral("kkmModelId"), kkmModelId);
        ini.setValue(QStringLiteral("kkmPortName"), kkmPortName);
        ini.setValue(QStringLiteral("kkmSpeedId"), kkmSpeedId);
        ini.setValue(QStringLiteral("kkmIPAddress"), kkmIPAddress);
        ini.endGroup();

        // isLockURLs, ftpHost and ftpPort are only ever read: the file keeps its values.
        ini.beginGroup(QStringLiteral("WebAPI"));
        ini.setValue(QStringLiteral("isUseWebAPI"), isUseWebAPI);
        ini.setValue(QStringLiteral("scriptTask"), scriptTask);
        ini.setValue(QStringLiteral("isExtHandShake"), isExtHandShake);
        ini.setValue(QStringLiteral("scriptAnswer"), scriptAnswer);
        ini.setValue(QStringLiteral("scriptPriceList"), scriptPriceList);
        ini.setValue(QStringLiteral("loginScript"), loginScript);
        ini.setValue(QStringLiteral("loginToken"), loginToken);
        ini.setValue(QStringLiteral("userToken"), userToken);
        ini.setValue(QStringLiteral("pswdToken"), pswdToken);
        ini.setValue(QStringLiteral("frId"), frId);
        ini.setValue(QStringLiteral("timeOut"), timeOut);
        ini.setValue(QStringLiteral("requestInterval"), requestInterval);
        ini.endGroup();

        ini.beginGroup(QStringLiteral("Other"));
        ini.setValue(QStringLiteral("defSaleName"), defSaleName);
        ini.setValue(QStringLiteral("isSingleApp"), isSingleApp);
        ini.setValue(QStringLiteral("nonFiskalPrinterName"), nonFiskalPrinterName);
        ini.setValue(QStringLiteral("outFormat"), outFormat);
        ini.setValue(QStringLiteral("isUsePrinter"), isUsePrinter);
        ini.setValue(QStringLiteral("TextBeforeCheck"), TextBeforeCheck);
        ini.setValue(QStringLiteral("kassirFIO"), kassirFIO);
        ini.setValue(QStringLiteral("saleLastNalogId"), saleLastNalogId);
        ini.setValue(QStringLiteral("timeOutScan"), timeOutScan);
        ini.setValue(QStringLiteral("isPrintCheck"), isPrintCheck);
        ini.setValue(QStringLiteral("isNoTrayIcon"), isNoTrayIcon);
        ini.setValue(QStringLiteral("isDebugOn"), isDebugOn);
        ini.endGroup();

        ini.beginGroup(QStringLiteral("FTP"));
        ini.setValue(QStringLiteral("isUseFtp"), isUseFtp);
        ini.setValue(QStringLiteral("ftpUser"), ftpUser);
        ini.setValue(QStringLiteral("ftpPswd"), ftpPswd);
        ini.setValue(QStringLiteral("ftpService"), ftpService);
        ini.setValue(QStringLiteral("isUseMobile"), isUseMobile);
        ini.setValue(QStringLiteral("guid"), guid);
        ini.endGroup();

        ini.beginGroup(QStringLiteral("AJAX"));
        ini.setValue(QStringLiteral("isAjaxApiEnabled"), isAjaxApiEnabled);
        ini.setValue(QStringLiteral("vAjaxPort"), vAjaxPort);
        ini.setValue(QStringLiteral("isWebAPIRqAfterAjaxRq"), isWebAPIRqAfterAjaxRq);
        ini.endGroup();

        ini.sync();
    }
    makeOwnerOnly(settingsPath_);
}
