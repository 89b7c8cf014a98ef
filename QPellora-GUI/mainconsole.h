#pragma once
// The operator program's main window: builds and wires the task engine, the
// device server process and the register holder; keeps the tray icon, the
// request history and the status of the last command; guards operations with
// the access password; installs signed program updates.

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSystemTrayIcon>
#include <QUrl>

#include <functional>
#include <memory>

#include "osettings.h"
#include "xpricelist.h"

class DownloadManagerHTTP;
class QAction;
class QMenu;
class QKkmValues;
class Ui_MainConsole;
class XMonitoringThread;
class XPelloraProcess;
class XSqlQueryModel;

class MainConsole : public QMainWindow
{
    Q_OBJECT
public:
    // How long a close waits for the engine's loop to end.
    static constexpr int engineStopWaitMs = 10000;
    static constexpr int statusBarMs = 5000;
    static constexpr int noticeMs = 10000;
    static constexpr int installerWaitMs = 30000;
    static constexpr int threadStopWaitMs = 5000;

    // `prepareEngine` runs on the engine object before its thread starts
    // (tests shorten its pauses there).
    explicit MainConsole(QWidget *parent = nullptr,
                         std::function<void(XMonitoringThread &)> prepareEngine = {});
    ~MainConsole() override;

    XMonitoringThread *engine() const { return monitor; }
    XPelloraProcess *deviceServerProcess() const { return kkmProcess; }
    QSystemTrayIcon *tray() const { return trayIcon; }

    // The transport error box waits for the operator; without a display
    // nobody could answer it, so it is off there and the error is logged.
    void setTransportErrorBoxShown(bool shown) { isTransportErrorBoxShown = shown; }
    // The program started after an installed update (test seam).
    void setSelfProgram(const QString &path) { selfProgram = path; }

    // Stops the device server and the engine and closes without asking:
    // the answer to a stop signal.
    void closeWithoutAsking();

    QByteArray getPrevisionRecordHash();
    int getPrevisionRecordFlagColor();

signals:
    void sigUpdateKkmStatusMessage(QString);
    void sigClose();
    // The window has closed for good: child and engine are stopped.
    void sigClosed();

public slots:
    void ReceiveMessageFromOtherInstance(QStringList messages);
    void slotAddToLog(QFileInfo fileInfo, QByteArray hash, QString request, QString answer);
    void slotUpdateModel();
    void slotClearKkmHistory();
    void repeatPrintCheck();
    void slotShowMessageNewVersion(QString url, QString info, bool isSilentMode);
    void slotOnDownloadComplete(QString path);
    void slotOnDownloadError(QString path);
    void slotRestartCore(QString configNum);
    void slotCloseSW();
    void on_action_triggered();
    void on_callSettings_triggered();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void slotUpdateRegisters(QString text);
    void slotUpdateKkmState(QString text);
    void slotShowTransportErrorMessage(QString text);
    void slotOpenPrintCheckWindow();
    void on_action_CloseSoftware_triggered();
    void on_action_show_cash_dialog_triggered();
    void on_btnShowKkmStatus_clicked();
    void on_actionPrintCheck_triggered();
    void on_btnKassirMode_clicked();
    void slotShowInStatusBar(QString text);
    void showMessageInTray(QString message, QString title);
    void showMessageInTray(QString message) { showMessageInTray(message, QStringLiteral("Уведомление")); }
    void on_action_UpdatePriceList_triggered();
    void on_action_kkmProc_stop_triggered();
    void on_action_kkmProc_start_triggered();
    void on_action_kkmProc_restart_triggered();
    void restartPellora();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createTrayIcon();
    void setWindowToDesktopCenter();
    void setConnectToDB();
    void createTable();
    bool isAccessRight();
    // Kills the device server, ends the engine's loop and waits for it.
    void stopChildAndEngine();
    void startDeviceServer();
    void openCashierWindow();
    // Host, port and work folder of the settings file, to the running engine.
    void handOverSettings();
    void closeHistory();
    // The time stamp of a new history row: after the newest one.
    QDateTime nextRowTime(const QDateTime &newest) const;
    void verifyAndInstall(const QString &package);

    std::unique_ptr<Ui_MainConsole> ui;
    OSettings settings;
    XMonitoringThread *monitor = nullptr;
    XPelloraProcess *kkmProcess = nullptr;
    std::unique_ptr<QKkmValues> values;
    std::unique_ptr<DownloadManagerHTTP> downloadManager;
    QSqlDatabase db;
    std::unique_ptr<XSqlQueryModel> model;
    XPriceList priceList;

    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    QAction *minimizeAction = nullptr;
    QAction *restoreAction = nullptr;
    QAction *quitAction = nullptr;

    QString updateFilePath;
    QUrl updateUrl;
    bool isClosingForUpdate = false;
    bool isUpdateDialogShown = false;
    bool isTransportErrorBoxShown = true;
    bool isStopping = false; // a stop signal: close without asking
    bool isStopped = false;  // child and engine are stopped
    bool restartPending = false;
    QString updateSignaturePath;
    QString selfProgram;
};
