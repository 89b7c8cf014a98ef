#pragma once
// The operator program's settings: one member per INI key, read from the
// settings file at construction and on readSettings(), written back whole by
// writeSettings(). Every worker and window keeps its own instance.

#include <QObject>
#include <QString>

class OSettings : public QObject
{
    Q_OBJECT
public:
    explicit OSettings(QObject *parent = nullptr);

    void readSettings();
    void writeSettings();

    QString fileName() const { return settingsPath_; }

    // Connect
    QString host;
    quint32 port = 0;
    QString path;
    QString pswd;
    quint8 sections = 0;

    // WebAPI, Other, FTP texts
    QString scriptTask;
    QString scriptAnswer;
    QString frId;
    QString defSaleName;
    QString scriptPriceList;
    QString ftpUser;
    QString ftpPswd;
    QString ftpService;
    QString ftpHost;
    QString loginScript;
    QString userToken;
    QString pswdToken;
    QString loginToken;
    QString kassirFIO;

    quint32 timeOut = 0;
    quint32 requestInterval = 0;
    qint32 ftpPort = 0;

    bool isUseWebAPI = false;
    bool isUseFtp = false;
    bool isOldFR = false;
    bool isAutoZReport = false;
    bool isExtHandShake = false;
    bool isSingleApp = false;
    bool isControlFileName = false;
    bool isUseKkm = false;
    bool isUsePrinter = false;
    bool isLockURLs = false;
    bool isNoTrayIcon = false;

    qint32 outFormat = 0;

    QString nonFiskalPrinterName;
    QString TextBeforeCheck;

    bool isAjaxApiEnabled = false;
    quint64 vAjaxPort = 0;
    bool isWebAPIRqAfterAjaxRq = false;

    qint32 kkmModelId = 0;
    QString kkmPortName;
    qint32 kkmSpeedId = 0;
    QString kkmIPAddress;

    qint32 saleLastNalogId = 0;
    qint32 timeOutScan = 0;

    bool isPrintCheck = false;
    bool isDebugOn = false;

    QString guid;
    bool isUseMobile = false;

    // Host of the FTP task service, used while the file names none.
    static const char *const defaultFtpHost;

private:
    QString settingsPath_;
};
