// The main window: what it starts, the access password and the closing
// question, the device server control, the transport error box, the tray.
#include "mainconsolefixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include <atomic>
#include <thread>

#include "fakedeviceserver.h"
#include "modalsteps.h"
#include "qstringprint.h"
#include "stubdeviceserver.h"
#include "consolewindow.h"
#include "xcommandsdialog.h"
#include "xsettings.h"
#include "xpelloraprocess.h"

namespace {

const char *const passwordTitle = "Пароль на доступ к операции";
const char *const wrongPassword = "Неправильный пароль кассира-операциониста";
const char *const quitTitle = "Действительно выходим?";

// Looks at both halves without waiting, so a caller that expects true right after closing also
// checks that closing itself ended the engine's thread and the device server.
bool stopped(MainConsole &window)
{
    return window.engine()->isFinished() && !window.deviceServerProcess()->isRunning();
}

} // namespace

TEST_F(MainWindowTest, StartsTheDeviceServerOnlyForLoopbackWithARegisterInUse)
{
    const struct {
        const char *host;
        bool useKkm;
        bool startsAtOnce;
    } cases[] = {
        {"127.0.0.1", true, true},
        {"localhost", true, false},
        {"127.0.0.2", true, false},
        {"127.0.0.1", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.useKkm ? " with register" : " without register"));
        StubDeviceServer stub(root);
        // The log lies in the root that all cases share, so it is removed to let each case count
        // its runs from zero.
        QFile::remove(root.path() + "/stub.log");
        WindowSettings s;
        s.host = c.host;
        s.useKkm = c.useKkm;
        writeSettings(s);
        auto window = openWindow();
        EXPECT_EQ(window->windowTitle(), "Кассовый сервер");
        EXPECT_EQ(window->statusBar()->currentMessage(), "ПО запущено");
        // A start is made at once: the thread runs from the call on.
        EXPECT_EQ(window->deviceServerProcess()->isRunning(), c.startsAtOnce);
        if (c.startsAtOnce) {
            EXPECT_TRUE(stub.waitForRuns(1));
        } else if (c.useKkm) {
            // "Старт" still can (no password is set).
            trigger(*window, "action_kkmProc_start");
            EXPECT_TRUE(stub.waitForRuns(1));
            EXPECT_TRUE(window->engine()->isCoreAutoStart);
        }
        // The window is closed before counting, so the count covers its whole life, and a second
        // or unwanted start would show.
        window.reset();
        EXPECT_EQ(stub.runs().size(), c.useKkm ? 1 : 0);
    }
}

// Each start of the stub adds one line, its folder and its arguments joined by "|", so the order
// of starts can be read back. The four lines expected are two without arguments, then two with
// number 7.
TEST_F(MainWindowTest, RestartKillsTheChildAndStartsItAgainWithItsConfigurationNumber)
{
    StubDeviceServer stub(root);
    writeSettings({});
    auto window = openWindow();
    ASSERT_TRUE(stub.waitForRuns(1));

    trigger(*window, "action_kkmProc_restart");
    ASSERT_TRUE(waitWithEvents([&] { return stub.runs().size() >= 2; }));
    EXPECT_TRUE(window->engine()->isCoreAutoStart);

    // The engine asks from its own thread; the request is queued to the window.
    std::thread([&] { emit window->engine()->sigRestartCore(QStringLiteral("7")); }).join();
    ASSERT_TRUE(waitWithEvents([&] { return stub.runs().size() >= 3; }));
    // Called directly this time. "--" stands for no new number, so the run repeats the 7 of the
    // request before it.
    window->slotRestartCore(QStringLiteral("--"));
    ASSERT_TRUE(waitWithEvents([&] { return stub.runs().size() >= 4; }));

    const QStringList runs = stub.runs();
    EXPECT_EQ(runs[0], stub.folder() + "|");
    EXPECT_EQ(runs[1], stub.folder() + "|");
    EXPECT_EQ(runs[2], stub.folder() + "|--configNum=7");
    EXPECT_EQ(runs[3], stub.folder() + "|--configNum=7") << "\"--\" keeps the number";

    trigger(*window, "action_kkmProc_stop");
    // The flag falls during the action itself, while the end of the process may take some time and
    // is waited for.
    EXPECT_FALSE(window->engine()->isCoreAutoStart);
    EXPECT_TRUE(waitWithEvents([&] { return !window->deviceServerProcess()->isRunning(); }));
}

// The prompt belongs to the window; the refusal is a box of its own, without
// parent and title.
TEST_F(MainWindowTest, GuardedOperationsAskForThePasswordWhenOneIsSet)
{
    // Titles, texts and parented hold one entry per box, in the order in which the boxes appear. A
    // wrong password gives two, the prompt and the refusal; an empty entry or a cancel gives the
    // prompt alone. The opening of the commands window is the sign that the operation was let
    // through.
    const struct {
        const char *what;
        const char *password;
        std::vector<ModalStep> steps;
        bool opens;
        QStringList titles, texts;
        QList<bool> parented;
    } cases[] = {
        {"no password: no prompt", "", {}, true, {}, {}, {}},
        {"right password", "1234", {ModalStep::press("OK", {{"lePassword", "1234"}})}, true, {passwordTitle}, {""},
         {true}},
        {"wrong password",
         "1234",
         {ModalStep::press("OK", {{"lePassword", "4321"}}), ModalStep::press("OK")},
         false,
         {passwordTitle, ""},
         {"", wrongPassword},
         {true, false}},
        {"empty entry: refused silently", "1234", {ModalStep::press("OK", {{"lePassword", ""}})}, false,
         {passwordTitle}, {""}, {true}},
        {"cancelled", "1234", {ModalStep::press("Cancel")}, false, {passwordTitle}, {""}, {true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WindowSettings s;
        s.host = QString(); // no device server, no exchange
        s.password = c.password;
        writeSettings(s);
        auto window = openWindow();
        // The steps have to be in place before the action, because a modal prompt keeps trigger()
        // from returning until it is answered.
        ModalSteps steps(c.steps);
        trigger(*window, "action_show_cash_dialog");
        // With no steps the condition holds at once. Otherwise the wait ends when as many boxes
        // were answered as the case lists, so a missing box shows as a timeout.
        EXPECT_TRUE(waitWithEvents([&] { return steps.answered() == int(c.steps.size()); }, 20000));
        EXPECT_EQ(steps.error(), "");
        EXPECT_EQ(steps.titles(), c.titles);
        EXPECT_EQ(steps.texts(), c.texts);
        EXPECT_EQ(steps.parented(), c.parented);
        EXPECT_EQ(window->findChild<XCommandsDialog *>() != nullptr, c.opens);
    }
}

// Without a password the question decides, and both Escape and Enter mean staying. With one the
// password prompt comes first and a right entry closes without the question, so a single step is
// enough.
TEST_F(MainWindowTest, ClosingAsksTheQuestionWithoutPasswordAndOnlyThePasswordWithOne)
{
    const struct {
        const char *what;
        const char *password;
        std::vector<ModalStep> steps;
        bool closes;
    } cases[] = {
        {"stay", "", {ModalStep::press("Остаться")}, false},
        {"escape stays", "", {ModalStep::keyClick(Qt::Key_Escape)}, false},
        {"enter takes the default: stay", "", {ModalStep::keyClick(Qt::Key_Return)}, false},
        {"stop working", "", {ModalStep::press("Прекратить работу с ККМ")}, true},
        {"wrong password", "1234", {ModalStep::press("OK", {{"lePassword", "1"}}), ModalStep::press("OK")}, false},
        {"right password", "1234", {ModalStep::press("OK", {{"lePassword", "1234"}})}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StubDeviceServer stub(root);
        WindowSettings s;
        s.password = c.password;
        writeSettings(s);
        auto window = openWindow();
        ASSERT_TRUE(stub.waitForRuns(1));
        // Connected before the action, since closing finishes inside trigger() and the signal
        // would be missed afterwards.
        QSignalSpy closed(window.get(), &MainConsole::sigClosed);
        ModalSteps steps(c.steps);
        trigger(*window, "action_CloseSoftware");
        EXPECT_TRUE(steps.done()) << steps.error().toStdString();
        // The first character tells the cases apart: an empty string begins with the terminating
        // zero, which counts as false.
        EXPECT_EQ(steps.titles().first(), *c.password ? passwordTitle : quitTitle);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        EXPECT_EQ(stopped(*window), c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        // Otherwise the next case would find this run in the log, and its waitForRuns(1) would
        // return before its own server had started.
        QFile::remove(root.path() + "/stub.log");
    }
}

// A password is set, so a prompt would appear if this way of closing took the guarded path. No
// events are run between the call and the checks: the engine and the server must have ended when
// closeWithoutAsking() returns.
TEST_F(MainWindowTest, AStopSignalClosesWithoutQuestionOrPassword)
{
    StubDeviceServer stub(root);
    WindowSettings s;
    s.password = QStringLiteral("1234");
    writeSettings(s);
    auto window = openWindow();
    ASSERT_TRUE(stub.waitForRuns(1));
    QSignalSpy closed(window.get(), &MainConsole::sigClosed);
    window->closeWithoutAsking();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(stopped(*window));
}

// While the box is open the engine takes no task file: its loop only rests
// in pause, and the file waits until the box is closed.
TEST_F(MainWindowTest, NoTaskIsTakenWhileTheTransportErrorBoxIsOpen)
{
    FakeDeviceServer server;
    WindowSettings s;
    s.port = server.port();
    // Keeps the window from starting a device server of its own; the engine talks to the fake one
    // through its port.
    s.useKkm = false;
    writeSettings(s);
    // Raised from the engine's loop and read by the timer's handler in the window's thread, hence
    // atomic.
    std::atomic<int> pausedRests{0};
    auto window = openWindow([&](int ms) {
        if (ms == XMonitoringThread::pausedSleepMs)
            ++pausedRests;
    });
    const QString task = workFolder() + "/report.txt";

    bool keptWhilePaused = false;
    QString boxTitle;
    QTimer watch;
    // Below zero means that the task file is not written yet. The timer's handler works in two
    // stages: the first tick that finds the box writes the file and notes the rests so far, later
    // ticks wait for the rests to grow.
    int restsAtWrite = -1;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (restsAtWrite < 0) {
            boxTitle = box->windowTitle();
            QFile file(task);
            file.open(QIODevice::WriteOnly);
            file.write("x;\n");
            file.close();
            restsAtWrite = pausedRests;
            return;
        }
        // Two whole rounds of the paused loop after the file appeared.
        if (pausedRests >= restsAtWrite + 2) {
            // Must be read before the click: once the box closes the engine resumes and may take
            // the file at any moment.
            keptWhilePaused = QFile::exists(task) && server.requests().isEmpty();
            box->button(QMessageBox::Retry)->click();
            watch.stop();
        }
    });
    watch.start(10);
    // Emitted in the window's own thread, so the box opens inside this call and the timer runs in
    // the box's loop. The line returns only after Retry was clicked, which is why the results can
    // be checked right below.
    emit window->engine()->sigError(QStringLiteral("Сеть недоступна"));
    EXPECT_EQ(boxTitle, "Ошибка транспортной системы");
    EXPECT_TRUE(keptWhilePaused);
    // Resumed: the file runs.
    EXPECT_TRUE(waitWithEvents([&] { return QFile::exists(task + ".answer"); }));
}

TEST_F(MainWindowTest, WithoutTheBoxATransportErrorIsOnlyLogged)
{
    WindowSettings s;
    s.host = QString();
    writeSettings(s);
    auto window = openWindow();
    window->setTransportErrorBoxShown(false);
    // The slot runs within the emit, as in the window's own thread, so its work is finished when
    // the next line looks for a box.
    emit window->engine()->sigError(QStringLiteral("Сеть недоступна"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, TrayClicksHideAndRestoreAndNoticesReachTheStatusBar)
{
    for (const bool noTray : {false, true}) {
        SCOPED_TRACE(noTray ? "no tray icon" : "tray icon");
        WindowSettings s;
        s.host = QString();
        s.noTrayIcon = noTray;
        writeSettings(s);
        auto window = openWindow();
        EXPECT_EQ(window->tray()->isVisible(), !noTray);
        EXPECT_EQ(window->tray()->toolTip(), "QPellora.Dozeriduzu");
        ASSERT_TRUE(window->isVisible());

        // The clicks act on one window in turn, so each result depends on the one before. Trigger
        // toggles, Context and MiddleClick change nothing, and DoubleClick only shows: the last
        // one finds the window visible and leaves it so.
        const struct {
            QSystemTrayIcon::ActivationReason reason;
            bool visibleAfter;
        } clicks[] = {
            {QSystemTrayIcon::Trigger, false},     {QSystemTrayIcon::Context, false},
            {QSystemTrayIcon::MiddleClick, false}, {QSystemTrayIcon::Trigger, true},
            {QSystemTrayIcon::Trigger, false},     {QSystemTrayIcon::DoubleClick, true},
            {QSystemTrayIcon::DoubleClick, true},
        };
        for (const auto &click : clicks) {
            // The handler is called directly, so the same sequence can be run with the tray icon
            // hidden.
            window->iconActivated(click.reason);
            EXPECT_EQ(window->isVisible(), click.visibleAfter) << int(click.reason);
        }

        // The engine's notice, queued from its thread: the status-bar half.
        std::thread([&] { emit window->engine()->sigShowInfoMessage(QStringLiteral("Кассовое ядро перезапущено")); })
            .join();
        EXPECT_TRUE(waitWithEvents(
            [&] { return window->statusBar()->currentMessage() == "Кассовое ядро перезапущено"; }, 20000));
        std::thread([&] { emit window->engine()->sigMsgForStatus(QStringLiteral("Задание получено")); }).join();
        EXPECT_TRUE(
            waitWithEvents([&] { return window->statusBar()->currentMessage() == "Задание получено"; }, 20000));
    }
}

// Three servers on three ports show which settings the engine works with: the one that receives a
// task's requests is the one whose port is in force. The tasks run in turn, each after one
// hand-over.
TEST_F(MainWindowTest, SettingsReachTheRunningEngineWhenTheSettingsWindowOpensAndGoesAway)
{
    FakeDeviceServer first;
    FakeDeviceServer second;
    FakeDeviceServer third;
    WindowSettings s;
    s.port = first.port();
    s.useKkm = false;
    writeSettings(s);
    auto window = openWindow();

    // Drops a task file into the folder and waits until the engine leaves its answer beside it.
    // The result is false when the wait runs out, for instance when the engine still watches
    // another folder.
    const auto runTask = [&](const QString &folder, const QString &name) {
        QFile file(folder + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write("x;\n");
        file.close();
        return waitWithEvents([&] { return QFile::exists(folder + "/" + name + ".answer"); });
    };
    ASSERT_TRUE(runTask(workFolder(), "one.txt"));
    EXPECT_FALSE(first.requests().isEmpty());

    // Opening the settings window hands over what the file holds then.
    s.port = second.port();
    writeSettings(s);
    const QString otherFolder = root.path() + "/work2";
    {
        OSettings settings;
        settings.path = otherFolder;
        // Writes the one named setting, so the second server's port saved just before stays in the
        // file.
        settings.writeSetting(QStringLiteral("Connect/path"));
    }
    trigger(*window, "callSettings");
    auto *settingsWindow = window->findChild<XSettings *>();
    ASSERT_NE(settingsWindow, nullptr);
    // Checked without a wait: the folder has to exist by the time the action returns, and the next
    // task file needs it.
    ASSERT_TRUE(QDir(otherFolder).exists()) << "the engine makes its new work folder";
    ASSERT_TRUE(runTask(otherFolder, "two.txt"));
    EXPECT_FALSE(second.requests().isEmpty());

    // What was saved while it was open reaches the engine when it goes away.
    {
        OSettings settings;
        settings.port = third.port();
        settings.writeSetting(QStringLiteral("Connect/port"));
    }
    auto *box = settingsWindow->findChild<QDialogButtonBox *>("buttonBox");
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Close)->click();
    // Close only asks for the deletion. The new port is handed over as the settings window goes
    // away, so the deletion is carried out here, before the third task.
    runDeferredDeletes();
    EXPECT_EQ(window->findChild<XSettings *>(), nullptr);
    ASSERT_TRUE(runTask(otherFolder, "three.txt"));
    EXPECT_FALSE(third.requests().isEmpty());
}

// The window feeds the register holder from the engine's answers: a new
// document number asks the engine for a register poll, which its own loop
// makes. With the engine's clock standing still no poll falls due by itself,
// so a second request can only come from that ask.
TEST_F(MainWindowTest, ANewDocumentNumberInAnAnswerAsksTheEngineForARegisterPoll)
{
    FakeDeviceServer server;
    // Every answer carries document number 5. It is new to the window only the first time, so
    // later answers bring no further ask.
    server.setDefaultReply(FakeDeviceServer::Reply::answer(FakeDeviceServer::answerDocument(
        0, QStringLiteral("Ошибок нет"), QStringLiteral("getDeviceStatus"),
        {{"isOnline", "1"}, {"isSessionOpen", "1"}, {"currentDocNumber", "5"}})));
    WindowSettings s;
    s.port = server.port();
    s.useKkm = false;
    writeSettings(s);
    // One moment is copied into the clock function, so the engine measures no time passing however
    // long the test runs.
    const QDateTime frozen = QDateTime::currentDateTime();
    auto window = openWindow({}, [frozen](XMonitoringThread &engine) { engine.setClock([frozen] { return frozen; }); });
    // The first request is the engine's own, the second the poll asked for by the window after the
    // first answer.
    EXPECT_TRUE(waitWithEvents([&] { return server.requests().size() >= 2; }))
        << "requests: " << server.requests().size();
    // The status answer reached the status window's source too.
    EXPECT_TRUE(waitWithEvents([&] { return window->findChild<QLabel *>("lblKkmState")->text() == "Ошибок нет"; }));
}
