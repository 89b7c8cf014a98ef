// The main window: construction and wiring, access, closing, tray, device
// server control and the windows it opens. The history lives in
// mainconsole_history.cpp, the update in mainconsole_update.cpp.

#include "mainconsole.h"
#include "ui_mainconsole.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "accesspassword.h"
#include "consoleresources.h"
#include "downloadmanagerHTTP.h"
#include "qkkmvalues.h"
#include "xabout.h"
#include "xcommandsdialog.h"
#include "xdelegate.h"
#include "xkkmstatuswindow.h"
#include "xmonitoringthread.h"
#include "xpelloraprocess.h"
#include "xprintdialog.h"
#include "xsettings.h"
#include "xsqlquerymodel.h"

namespace {

// Compared as text, so a host setting of "localhost" does not count as this address and the
// constructor then starts no device server.
const char *const loopbackHost = "127.0.0.1";
const char *const trayToolTip = "QPellora.Dozeriduzu";

} // namespace

// Creates the engine and the server thread first, wires them to the window, and starts the engine
// near the end, so its signals find their slots connected. The prepareEngine callback, if given,
// runs just before that start and can adjust the engine while its thread is not yet running.
MainConsole::MainConsole(QWidget *parent, std::function<void(XMonitoringThread &)> prepareEngine)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui_MainConsole>())
    , selfProgram(QCoreApplication::applicationFilePath())
{
    ConsoleResources::load();
    settings.readSettings();
    qCritical() << "MainConsole::MainConsole(QWidget *)"
                << "============= START " << "DozerIduzu" << "==============";
    qCritical() << "MainConsole::MainConsole(QWidget *)" << "============= START WebAPI ==============";
    isUpdateDialogShown = false;
    // Nobody could answer the box without a display.
    isTransportErrorBoxShown = QGuiApplication::platformName() != QLatin1String("offscreen");

    // Neither thread object is given this window as its parent: the destructor decides whether
    // each may be deleted, which Qt's automatic deletion of children would not allow.
    monitor = new XMonitoringThread(XMonitoringThread::workModeConsole);
    kkmProcess = new XPelloraProcess(nullptr);
    if (settings.host == QLatin1String(loopbackHost) && settings.isUseKkm)
        startDeviceServer();
    connect(this, &MainConsole::sigClose, kkmProcess, &QThread::quit);
    // A restart waits for the killed server's thread to end.
    connect(kkmProcess, &QThread::finished, this, [this] {
        if (!restartPending)
            return;
        // The flag is cleared before the start, so the new server's own end does not trigger
        // another restart. wait() is needed because the finished signal leaves the thread shortly
        // before it has really ended, and QThread::start() does nothing on a running thread.
        restartPending = false;
        kkmProcess->wait();
        startDeviceServer();
    });

    ui->setupUi(this);
    createActions();
    createTrayIcon();
    trayIcon->setIcon(QIcon(QStringLiteral("://logo_cash")));
    // The icon object exists even when the settings keep it hidden, so later code can use trayIcon
    // without a null check.
    if (!settings.isNoTrayIcon)
        trayIcon->show();
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainConsole::iconActivated);
    setWindowToDesktopCenter();
    showMaximized();
    isClosingForUpdate = false;

    downloadManager = std::make_unique<DownloadManagerHTTP>(QString());
    // The downloader has three signals of this name and emits them all on success; binding just
    // the one with the path gives a single slot call per download.
    connect(downloadManager.get(), qOverload<const QString &>(&DownloadManagerHTTP::downloadComplete), this,
            &MainConsole::slotOnDownloadComplete);
    connect(downloadManager.get(), qOverload<const QString &>(&DownloadManagerHTTP::downloadError), this,
            &MainConsole::slotOnDownloadError);

    setConnectToDB();
    monitor->setSectionsCount(settings.sections);
    connect(monitor, &XMonitoringThread::sigCommandDone, this, &MainConsole::slotAddToLog);
    monitor->setPathWorkDir(settings.path);
    values = std::make_unique<QKkmValues>(settings.path);
    // The poll runs on the engine's thread, beside the engine's own use of its state.
    connect(values.get(), &QKkmValues::sigNeedUpdateRegisters, monitor, &XMonitoringThread::requestRegisterPoll,
            Qt::DirectConnection);
    connect(values.get(), &QKkmValues::sigRegistryUpdated, this, &MainConsole::slotUpdateRegisters);
    connect(this, &MainConsole::sigUpdateKkmStatusMessage, this, &MainConsole::slotUpdateKkmState);
    monitor->setQpelloraAddress(settings.host, settings.port);

    // These connections use Qt's automatic type: a signal emitted on the engine's thread is queued
    // to the window's thread, so the slots may touch widgets and open boxes.
    connect(monitor, &XMonitoringThread::sigError, this, &MainConsole::slotShowTransportErrorMessage);
    connect(monitor, &XMonitoringThread::sigShowInfoMessage, this,
            qOverload<QString>(&MainConsole::showMessageInTray));
    connect(monitor, &XMonitoringThread::sigMsgForStatus, this, &MainConsole::slotShowInStatusBar);
    connect(monitor, &XMonitoringThread::sigQPelloraNotResponse, kkmProcess, [this] { startDeviceServer(); });
    connect(monitor, &XMonitoringThread::sigRestartCore, this, &MainConsole::slotRestartCore);

    model = std::make_unique<XSqlQueryModel>();
    ui->tvQueueStatus->setModel(model.get());
    slotUpdateModel();
    // A view does not take ownership of its delegates; the window as parent is what frees them.
    ui->tvQueueStatus->setItemDelegateForColumn(XSqlQueryModel::colDateTime,
                                                new XDateTimeDelegate(QStringLiteral("HH:mm:ss dd.MM.yyyy"), this));
    ui->tvQueueStatus->setItemDelegateForColumn(XSqlQueryModel::colCommand, new XRequestDelegate(this));
    ui->tvQueueStatus->setItemDelegateForColumn(XSqlQueryModel::colResult, new XAnswerDelegate(this));

    connect(&priceList, &XPriceList::sigErrorMessage, this, qOverload<QString>(&MainConsole::showMessageInTray));

    if (prepareEngine)
        prepareEngine(*monitor);
    monitor->start();

    // main() uses the same argument to skip its check for a running copy, so that a start after an
    // update is not turned away.
    const bool afterUpdate = QCoreApplication::arguments().contains(QStringLiteral("isUpdate"));
    statusBar()->showMessage(afterUpdate ? QStringLiteral("Старт ПО после обновления")
                                         : QStringLiteral("ПО запущено"),
                             noticeMs);
}

// Stops both threads if closing has not done so already, then deletes only those that have ended,
// since Qt aborts the program when a running QThread is destroyed.
MainConsole::~MainConsole()
{
    // An open settings window goes with the window; it hands nothing over then.
    for (XSettings *window : findChildren<XSettings *>())
        window->disconnect(this);
    stopChildAndEngine();
    emit sigClose();
    closeHistory();
    // A thread object that still runs is never destroyed: it is left to the
    // end of the process.
    if (!kkmProcess->isRunning())
        delete kkmProcess;
    if (!monitor->isRunning())
        delete monitor;
}

// Called by main() after the event loop has ended. The flag has to be set before close(), because
// closeEvent() runs inside that call and reads it.
void MainConsole::closeWithoutAsking()
{
    isStopping = true;
    close();
}

// Reached from closeEvent() and again from the destructor; isStopped turns the second call into a
// no-op, so sigClosed is emitted once. main() connects that signal to quit(), which makes it the
// normal end of the program.
void MainConsole::stopChildAndEngine()
{
    if (isStopped)
        return;
    isStopped = true;
    // No watchdog start and no restart after this.
    monitor->isCoreAutoStart = false;
    restartPending = false;
    // The engine first finishes the command it runs (each of its waits is
    // bounded), then the device server is asked to stop and lets the
    // register go.
    monitor->terminate();
    monitor->wakeUp();
    // The wait is bounded so that a stuck engine cannot hold the shutdown for good. On a timeout
    // the shutdown goes on, and the destructor leaves a thread that is still running undeleted.
    if (!monitor->wait(engineStopWaitMs))
        qCritical() << "The task engine has not ended within" << engineStopWaitMs << "ms";
    kkmProcess->shutDown();
    kkmProcess->quit();
    if (!kkmProcess->wait(threadStopWaitMs))
        qCritical() << "The device server thread has not ended within" << threadStopWaitMs << "ms";
    emit sigClosed();
}

// Must run before createTrayIcon(), which puts these actions into its menu. Quit goes through the
// same slot as the window's own close action, so closeEvent() still asks for the password or a
// confirmation.
void MainConsole::createActions()
{
    minimizeAction = new QAction(tr("Mi&nimize"), this);
    connect(minimizeAction, &QAction::triggered, this, &QWidget::hide);
    restoreAction = new QAction(tr("&Restore"), this);
    connect(restoreAction, &QAction::triggered, this, &QWidget::showNormal);
    quitAction = new QAction(tr("&Quit"), this);
    connect(quitAction, &QAction::triggered, this, &MainConsole::on_action_CloseSoftware_triggered);
}

void MainConsole::createTrayIcon()
{
    trayIconMenu = new QMenu(this);
    trayIconMenu->addAction(minimizeAction);
    trayIconMenu->addAction(restoreAction);
    trayIconMenu->addSeparator();
    trayIconMenu->addAction(quitAction);
    // The tray icon does not take ownership of its context menu, so both get the window as parent
    // and are freed with it.
    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setContextMenu(trayIconMenu);
    trayIcon->setToolTip(QString::fromLatin1(trayToolTip));
}

void MainConsole::setWindowToDesktopCenter()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The size is set first because the move below computes with width() and height(). A window
    // whose minimum size exceeds the area is still centred on it.
    setGeometry(area);
    move((area.left() + area.right()) / 2 - width() / 2, (area.top() + area.bottom()) / 2 - height() / 2);
}

// Also true without any prompt when no password is stored, so callers need no separate test for
// that case.
bool MainConsole::isAccessRight()
{
    return QPasswordDigestor::askAccess(this);
}

// An update or a stop signal closes without a question. Otherwise a stored password must be
// entered or, with none stored, the operator must confirm. Ignoring the event leaves the window,
// the engine and the device server running; accepting it stops both threads before the window
// goes.
void MainConsole::closeEvent(QCloseEvent *event)
{
    if (isClosingForUpdate || isStopping) {
        event->accept();
        qDebug() << (isClosingForUpdate ? "Close SV auto update" : "Close SV on a stop signal");
        stopChildAndEngine();
        return;
    }
    // Read afresh so that a password set or removed since start-up counts; the member `settings`
    // was filled in the constructor.
    OSettings fresh;
    fresh.readSettings();
    if (!fresh.pswd.isEmpty()) {
        if (!isAccessRight()) {
            event->ignore();
            return;
        }
    } else {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Действительно выходим?"),
                             QStringLiteral("Если закрыть эту программу, то касса перестанет пробивать чеки. "
                                            "Вы действительно хотите прекратить работу с кассой?"),
                             QMessageBox::NoButton, this);
        QAbstractButton *stop = question.addButton(QStringLiteral("Прекратить работу с ККМ"), QMessageBox::AcceptRole);
        QPushButton *stay = question.addButton(QStringLiteral("Остаться"), QMessageBox::RejectRole);
        question.setDefaultButton(stay);
        // Escape or closing the box counts as staying, so only a click on the stop button gets
        // past the test below.
        question.setEscapeButton(stay);
        question.exec();
        if (question.clickedButton() != stop) {
            event->ignore();
            return;
        }
    }
    event->accept();
    qDebug() << "Close SV";
    stopChildAndEngine();
}

// The content of the message is not looked at: any message from a second copy brings this window
// back, even from the tray.
void MainConsole::ReceiveMessageFromOtherInstance(QStringList)
{
    qCritical() << "Detected run second copy of programm.";
    showNormal();
}

void MainConsole::slotCloseSW()
{
    if (!isAccessRight())
        return;
    emit sigClose();
    close();
}

void MainConsole::on_action_triggered()
{
    (new XAbout(this))->show();
}

void MainConsole::on_callSettings_triggered()
{
    if (!isAccessRight())
        return;
    auto *window = new XSettings(this);
    connect(window, &XSettings::sigClearHistory, this, &MainConsole::slotClearKkmHistory);
    connect(window, &XSettings::sigRestartPellora, this, &MainConsole::restartPellora);
    connect(window, &XSettings::sigShowInfoMessage, this, qOverload<QString>(&MainConsole::showMessageInTray));
    // A saved host, port or work folder reaches the engine when the window
    // goes away, not only at its next opening.
    connect(window, &QObject::destroyed, this, &MainConsole::handOverSettings);
    window->show();
    // This passes on what the settings file holds as the window opens; edits made in the window
    // follow through the destroyed connection above.
    handOverSettings();
}

// Reads the file into a fresh object, as the member `settings` may hold older values. Host, port
// and work folder are passed to the engine; the section count is not.
void MainConsole::handOverSettings()
{
    OSettings fresh;
    fresh.readSettings();
    monitor->setQpelloraAddress(fresh.host, fresh.port);
    monitor->setPathWorkDir(fresh.path);
}

void MainConsole::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    // A double click shows the window without testing its visibility, so a Trigger that came just
    // before and hid it does not leave it hidden.
    case QSystemTrayIcon::DoubleClick:
        showNormal();
        break;
    case QSystemTrayIcon::Trigger:
        if (isVisible())
            hide();
        else
            showNormal();
        break;
    default:
        break;
    }
}

void MainConsole::slotUpdateRegisters(QString text)
{
    ui->lblRegistrysValues->setText(text);
}

void MainConsole::slotUpdateKkmState(QString text)
{
    ui->lblKkmState->setText(text);
}

// Without a display the error goes to the log and the engine is not paused. With one, the engine
// is paused while the box is open and goes on however the box is closed, since the pressed button
// is not read.
void MainConsole::slotShowTransportErrorMessage(QString text)
{
    if (!isTransportErrorBoxShown) {
        qCritical().noquote() << "Ошибка транспортной системы:" << text;
        return;
    }
    monitor->slotPause(true);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка транспортной системы"), text, QMessageBox::Retry,
                    this);
    box.exec();
    monitor->slotPause(false);
}

void MainConsole::slotOpenPrintCheckWindow()
{
    XPrintDialog cashier(this);
    cashier.exec();
}

void MainConsole::on_action_CloseSoftware_triggered()
{
    qDebug() << "Close SV";
    close();
}

void MainConsole::on_action_show_cash_dialog_triggered()
{
    if (!isAccessRight())
        return;
    (new XCommandsDialog(this))->show();
}

void MainConsole::on_btnShowKkmStatus_clicked()
{
    XKkmStatusWindow::showStatus(this, values->kkmStatus);
}

// Shared by the menu action and the button, so both ask for access in the same way. exec() blocks
// this function until the dialog closes, which is why the dialog can live on the stack.
void MainConsole::openCashierWindow()
{
    if (!isAccessRight())
        return;
    XPrintDialog cashier;
    cashier.exec();
}

void MainConsole::on_actionPrintCheck_triggered()
{
    openCashierWindow();
}

void MainConsole::on_btnKassirMode_clicked()
{
    openCashierWindow();
}

void MainConsole::slotShowInStatusBar(QString text)
{
    statusBar()->showMessage(text, statusBarMs);
}

// The text goes to the status bar as well, so it can still be read when the tray icon is hidden.
void MainConsole::showMessageInTray(QString message, QString title)
{
    trayIcon->showMessage(title, message, QSystemTrayIcon::NoIcon, noticeMs);
    statusBar()->showMessage(message, noticeMs);
}

void MainConsole::on_action_UpdatePriceList_triggered()
{
    qDebug() << "void MainConsole::on_action_UpdatePriceList_triggered()";
    priceList.loadPriceList();
}

// Start-up, the menu, the engine's no-response signal and restarts all come through here. A call
// while the thread is running changes nothing, so callers need not check first.
void MainConsole::startDeviceServer()
{
    kkmProcess->start();
}

void MainConsole::on_action_kkmProc_start_triggered()
{
    if (!isAccessRight())
        return;
    startDeviceServer();
    monitor->isCoreAutoStart = true;
}

void MainConsole::on_action_kkmProc_stop_triggered()
{
    if (!isAccessRight())
        return;
    // Automatic start is switched off before the server is stopped; in the other order the engine
    // could notice the silence and bring the server back.
    monitor->isCoreAutoStart = false;
    kkmProcess->stopProcess();
}

void MainConsole::on_action_kkmProc_restart_triggered()
{
    if (!isAccessRight())
        return;
    restartPellora();
}

// "--" keeps the configuration number in use. Any other value is set before the restart, so that
// the new server run can pick it up.
void MainConsole::slotRestartCore(QString configNum)
{
    if (configNum != QLatin1String("--"))
        kkmProcess->slotSetConfigNum(configNum);
    restartPellora();
}

// Two paths lead to the new start. If the thread is still ending after stopProcess(), the finished
// handler from the constructor starts the server; if it is not running, the start happens here.
// After a shutdown has begun the call does nothing.
void MainConsole::restartPellora()
{
    if (isStopped)
        return;
    monitor->isCoreAutoStart = false;
    // Set before the stop so that the finished handler cannot miss the request.
    restartPending = true;
    kkmProcess->stopProcess();
    if (!kkmProcess->isRunning()) {
        // Cleared before starting here, so a finished signal still in the queue does not start the
        // server a second time.
        restartPending = false;
        startDeviceServer();
    }
    // Automatic start is on after a restart, even if it had been switched off by an earlier manual
    // stop.
    monitor->isCoreAutoStart = true;
}
