/*
 * Runs the engine thread end to end against local peers and judges it by what it leaves behind:
 * answer files, logged cloud requests, device requests, emitted signals and recorded sleeps. The
 * fixture writes settings that switch the task sources on, and a test narrows them before it
 * builds the engine, connects its signals and starts it. From then on the test thread polls with a
 * time limit, because the engine works on its own thread. The simulated clock and the list of
 * sleeps are shared between the two threads under one mutex. The last test needs no running thread
 * and checks the list of register polls directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "fakedeviceserver.h"
#include "osettings.h"
#include "qwebserver.h"
#include "scriptedpeer.h"
#include "temproot.h"
#include "xmonitoringthread.h"

#include "testfiles.h"

namespace {



// One scripted answer of the cloud peer. A route maps to an array of these, as in the "/task"
// entries below.
QJsonObject reply(int status, const QString &body)
{
    return QJsonObject{{"status", status}, {"body", body}};
}

// The engine thread against real peers: the fake device server, an HTTP
// client, a scripted cloud task server and an FTP server. The loop's clock
// moves with its sleeps, so its intervals pass in milliseconds.
class EngineLoop : public ::testing::Test
{
protected:
    // The comma expression in the cloud initializer writes an empty script before the peer is
    // started with that path, so the file exists from the start. Member order matters here too:
    // the temporary folders are declared ahead of the peers that receive their paths.
    EngineLoop()
        : ftpServer(FAKE_FTPSERVER_SCRIPT, {ftpRoot.path(), "pos:pw:elradfmw"})
        , cloud((writeFile(cloudDir.filePath("script.json"), "{}"), QStringLiteral(FAKE_HTTPSERVER_SCRIPT)),
                {cloudDir.filePath("script.json"), cloudDir.filePath("log")})
    {
        OSettings s;
        s.host = "127.0.0.1";
        s.port = device.port();
        s.isUseKkm = false;
        s.isUsePrinter = true;
        s.isControlFileName = true;
        s.isAjaxApiEnabled = true;
        s.isWebAPIRqAfterAjaxRq = true; // the cloud is asked when a web page says so
        s.vAjaxPort = 0;
        s.isUseWebAPI = true;
        s.scriptTask = cloud.base() + "/task";
        s.scriptAnswer = cloud.base() + "/answer";
        s.requestInterval = 30;
        s.isUseFtp = true;
        s.ftpPort = ftpServer.port();
        s.ftpUser = "pos";
        s.ftpPswd = "pw";
        s.ftpService = "/shop";
        s.writeSettings();
        // Read-only keys: set in the file by hand, as an installer would.
        QSettings ini(s.fileName(), QSettings::IniFormat);
        ini.setValue("FTP/ftpHost", "127.0.0.1");
        ini.setValue("FTP/ftpPort", ftpServer.port());
        ini.sync();
        // Read back through a fresh object, so the tests use the folder that the saved settings
        // yield.
        work = OSettings().path;
    }

    ~EngineLoop() override
    {
        // The engine has to stop before the members go, since its clock and sleeper callbacks use
        // this fixture's mutex, time and list. A test that has already reset the engine skips
        // this.
        if (engine) {
            engine->terminate();
            engine->wait(30000);
        }
    }

    // Builds the engine from the settings as they stand but does not start it, so a test can
    // connect signals and spies first and miss nothing. Settings must therefore be changed before
    // this call. The pointer returned is for convenience; the fixture keeps ownership.
    XMonitoringThread *makeEngine()
    {
        engine = std::make_unique<XMonitoringThread>(XMonitoringThread::workModeConsole);
        XMonitoringThread *e = engine.get();
        e->setPathWorkDir(work);
        e->setQpelloraAddress("127.0.0.1", device.port());
        // Simulated time begins at the moment the fixture was built and moves on only when the
        // engine sleeps. The lock is needed because the engine's thread calls this while the test
        // may be reading the same state.
        e->setClock([this] {
            QMutexLocker lock(&clockLock);
            return clockNow;
        });
        // A requested sleep advances the clock by its full length but costs 5 ms of real time, so
        // sleeps adding up to 30 s pass quickly. The real pause lies outside the lock, so
        // sleepsSoFar() is not held up by it, and it keeps the loop from spinning.
        e->setSleeper([this](int ms) {
            {
                QMutexLocker lock(&clockLock);
                clockNow = clockNow.addMSecs(ms);
                sleeps << ms;
            }
            QThread::msleep(5);
        });
        return e;
    }

    // Asks the engine's web server and returns the bare body, empty if curl fails. qWaitFor keeps
    // this thread's events running while curl waits, which a blocking wait for the process would
    // not do.
    QByteArray curl(const QString &path, const QStringList &args)
    {
        QProcess p;
        p.start("curl", QStringList{"-s", "--max-time", "30"} + args
                            + QStringList{QStringLiteral("http://127.0.0.1:%1%2").arg(engine->webServer()->serverPort()).arg(path)});
        EXPECT_TRUE(p.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000));
        return p.readAllStandardOutput();
    }

    // Reads the saved settings, changes some and saves them again, so what the constructor set
    // stays in force unless the change touches it.
    void configure(const std::function<void(OSettings &)> &change)
    {
        OSettings s;
        change(s);
        s.writeSettings();
    }

    // Overwrites the script file of the cloud peer, which is already running; routes from an
    // earlier script are dropped, not merged.
    void script(const QJsonObject &routes)
    {
        writeFile(cloudDir.filePath("script.json"), QJsonDocument(routes).toJson());
    }

    // Counts by prefix, so a request for "/answer?kkm_id=test&package_id=9" counts under "/answer"
    // as well as under its full target. Each match adds 1 through the bool result.
    int cloudCount(const QString &method, const QString &path) const
    {
        int n = 0;
        for (const QJsonObject &r : cloudRequests())
            n += r["method"].toString() == method && r["target"].toString().startsWith(path);
        return n;
    }

    // Reads the whole log again on each call. A last line caught half written parses to an empty
    // object, which cloudCount() does not match.
    QList<QJsonObject> cloudRequests() const { return loggedRequests(cloudDir.filePath("log")); }

    // Hands out a copy made under the lock, so the caller can search it while the engine goes on
    // appending.
    QList<int> sleepsSoFar()
    {
        QMutexLocker lock(&clockLock);
        return sleeps;
    }

    // Members are destroyed in reverse order: the engine goes first, while the peers and the clock
    // it uses still exist, and this root goes last.
    TempRoot root;
    FakeDeviceServer device;
    QTemporaryDir ftpRoot;
    ScriptedPeer ftpServer;
    QTemporaryDir cloudDir;
    ScriptedPeer cloud;
    QString work;
    QMutex clockLock;
    QDateTime clockNow = QDateTime::currentDateTime();
    QList<int> sleeps;
    std::unique_ptr<XMonitoringThread> engine;
};

TEST_F(EngineLoop, EverySourceIsAnsweredAndTerminateEndsTheLoop)
{
    writeFile(work + "/b.txt", "x;\n");
    writeFile(work + "/a.check", "z;\n");
    writeFile(ftpRoot.path() + "/shop/f.txt", "d;\n");
    // The task text travels as Base64: the three bytes "x;\n" become "eDsK".
    const QString package = QStringLiteral("<package id=\"5\"><data>%1</data></package>").arg(QString(QByteArray("x;\n").toBase64()));
    writeFile(cloudDir.filePath("script.json"),
              QJsonDocument(QJsonObject{{"/task", QJsonArray{reply(200, package), reply(200, "<package id=\"0\"/>")}},
                                        {"/answer", QJsonArray{reply(200, "")}}})
                  .toJson());

    makeEngine();
    QStringList done;
    QObject::connect(engine.get(), &XMonitoringThread::sigCommandDone,
                     [&](const QFileInfo &f, const QByteArray &, const QString &, const QString &) { done << f.fileName(); });
    // The listener is up before the thread starts, so the request below can connect without
    // waiting for the loop.
    ASSERT_NE(engine->webServer(), nullptr);
    ASSERT_TRUE(engine->webServer()->isListening());
    engine->start();

    // The body decodes to "x;\n". curl returns once the engine has run the task and its answer has
    // come back, so this also shows that the loop is running.
    EXPECT_TRUE(curl("/", {"--data-binary", "data=x%3B%0A"}).startsWith("x;0;"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(ftpRoot.path() + "/shop/f.txt.answer").startsWith("d;0;"); }, 30000));
    // The engine removes the task from the server and its own copy around the
    // answer's upload, on its own time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(ftpRoot.path() + "/shop/f.txt"); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(work + "/ftp-tasks").entryList(QDir::Files).isEmpty(); }, 30000));

    EXPECT_TRUE(cloudRequests().isEmpty()); // not before a web page asks
    EXPECT_EQ(curl("/callWebApiRequest", {}), "call /callWebApiRequest is done");

    // The answer goes to the cloud with the package id in the query, which ties it to package 5.
    // The id is then kept in web-task.id.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const QJsonObject &r : cloudRequests())
            if (r["target"].toString() == "/answer?kkm_id=test&package_id=5")
                return true;
        return false;
    }, 30000));
    EXPECT_EQ(readFile(work + "/web-task.id"), "5");

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(work + "/b.txt.answer"); }, 30000));
    EXPECT_TRUE(readFile(work + "/a.check.answer").startsWith("z;0;"));
    EXPECT_LT(done.indexOf("a.check"), done.indexOf("b.txt")); // name order
    // The register polls that the engine makes for itself are reported through the same signal,
    // under generated .int names.
    EXPECT_FALSE(done.filter(QRegularExpression("^internalRegRequests-.*\\.int$")).isEmpty());

    engine->slotPause(true);
    // Waiting for the paused sleep makes sure the loop really is in its pause, so the next lines
    // check that a paused engine still obeys a stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sleepsSoFar().contains(XMonitoringThread::pausedSleepMs); }, 5000));
    engine->terminate();
    EXPECT_TRUE(engine->wait(10000));
    const QList<int> s = sleepsSoFar();
    EXPECT_EQ(s.value(0), XMonitoringThread::startWaitMs);
    EXPECT_EQ(s.value(1), XMonitoringThread::cycleSleepMs);
}

// With isControlFileName set by the fixture, a second b.txt straight after the first counts as a
// repeat. It is removed without being run, and the user gets a notice.
TEST_F(EngineLoop, TaskFileNamedLikeTheLastOneIsRefused)
{
    configure([](OSettings &s) {
        s.isAjaxApiEnabled = false;
        s.isUseWebAPI = false;
        s.isUseFtp = false;
    });
    makeEngine();
    QStringList done;
    QObject::connect(engine.get(), &XMonitoringThread::sigCommandDone,
                     [&](const QFileInfo &f, const QByteArray &, const QString &, const QString &) { done << f.fileName(); });
    QSignalSpy notices(engine.get(), &XMonitoringThread::sigShowInfoMessage);
    writeFile(work + "/b.txt", "x;\n");
    engine->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(work + "/b.txt.answer"); }, 30000));
    writeFile(work + "/b.txt", "x;\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(work + "/b.txt"); }, 30000));
    // Removal and notice are waited for separately, as the file may vanish a moment before the
    // notice is counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.count() > 0; }, 5000));
    EXPECT_EQ(notices.last().value(0).toString(), "Внимание! Отклонена попытка повторной (ошибочной) печати чека.");
    EXPECT_EQ(done.count("b.txt"), 1);
}

TEST_F(EngineLoop, CloudPackageAlreadyRunIsIgnored)
{
    configure([](OSettings &s) {
        s.isAjaxApiEnabled = false;
        s.isWebAPIRqAfterAjaxRq = false;
        s.isUseFtp = false;
        s.requestInterval = 1;
    });
    // Marks package 5 as the last one run; the cloud then offers the same id again.
    writeFile(work + "/web-task.id", "5");
    const QString package = QStringLiteral("<package id=\"5\"><data>eDsK</data></package>");
    script({{"/task", QJsonArray{reply(200, package), reply(200, "<package id=\"0\"/>")}}});
    makeEngine();
    QSignalSpy status(engine.get(), &XMonitoringThread::sigMsgForStatus);
    engine->start();
    // A third fetch shows that the loop got past the repeated package, so the checks for a missing
    // answer and a missing task file below are not made too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudCount("GET", "/task") >= 3; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.count() > 0; }, 5000));
    EXPECT_EQ(status.value(0).value(0).toString(),
              "ИД полученного WebAPI пакета и последнего исполненного совпадают. Пакет с задание ИГНОРИРУЕТСЯ! ИД_Пакета =5");
    EXPECT_EQ(cloudCount("POST", "/answer"), 0);
    EXPECT_TRUE(QDir(work).entryList({"web-task-*"}, QDir::Files).isEmpty());
}

TEST_F(EngineLoop, StoredAnswerIsResentBeforeAnyNewPackageUntilGivenUp)
{
    configure([](OSettings &s) {
        s.isAjaxApiEnabled = false;
        s.isWebAPIRqAfterAjaxRq = false;
        s.isUseFtp = false;
    });
    // The stored answer has two parts around the [*BREAK*] mark: the query, which reappears in the
    // target of the POST, and the body to send.
    writeFile(work + "/current.answer", "?kkm_id=test&package_id=9[*BREAK*]data=eDsK");
    writeFile(work + "/web-task.id", "9");
    script({{"/task", QJsonArray{reply(200, "<package id=\"0\"/>")}}, {"/answer", QJsonArray{reply(500, "")}}});
    makeEngine();
    engine->start();
    // A package is fetched only after the stored answer is out of the way, so once the first GET
    // is logged the number of POSTs is final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cloudCount("GET", "/task") >= 1; }, 30000));
    // Sixteen failed re-sends, then the answer is given up and fetching resumes.
    EXPECT_EQ(cloudCount("POST", "/answer?kkm_id=test&package_id=9"), 16);
    EXPECT_FALSE(QFile::exists(work + "/current.answer"));
    EXPECT_EQ(readFile(work + "/web-task.id"), "9");
}

// A task that stays on the server is found again on the next pass, so running it before its
// removal is certain could repeat it. Each account lacks one right, and in both cases the engine
// may report but must leave the task unexecuted.
TEST_F(EngineLoop, FtpTaskNotFetchedWholeOrNotDeletedIsNeverExecuted)
{
    const struct {
        const char *account;
        const char *tray;
    } cases[] = {
        {"keeper:pw:elrw", "Ошибка удаления файла по FTP"},  // may read, may not delete
        {"blind:pw:elwd", "Ошибка получения файла по FTP"},  // may delete, may not read
    };
    writeFile(ftpRoot.path() + "/t.txt", "x;\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        // The part before the first colon, for example "keeper". Both accounts have the password
        // "pw" that the fixture already saved, so changing the user is enough.
        const QString user = QString(c.account).section(':', 0, 0);
        configure([&](OSettings &s) {
            s.isAjaxApiEnabled = false;
            s.isUseWebAPI = false;
            s.ftpService = ""; // the root, visited twice per pass
            s.ftpUser = user;
        });
        // A second FTP server over the same folder, with just the restricted account. Its port
        // must be in the settings before makeEngine() reads them.
        ScriptedPeer peer(FAKE_FTPSERVER_SCRIPT, {ftpRoot.path(), c.account});
        QSettings ini(OSettings().fileName(), QSettings::IniFormat);
        ini.setValue("FTP/ftpPort", peer.port());
        ini.sync();
        makeEngine();
        QSignalSpy tray(engine.get(), &XMonitoringThread::sigShowInfoMessage);
        engine->start();
        // Two visits per pass with one notice each make four notices in two passes, which shows
        // that the failure repeats without ever leading to execution.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tray.count() >= 4; }, 30000)); // two passes
        engine->terminate();
        ASSERT_TRUE(engine->wait(30000));
        for (const auto &t : tray)
            EXPECT_EQ(t.value(0).toString(), c.tray);
        EXPECT_EQ(readFile(ftpRoot.path() + "/t.txt"), "x;\n");
        EXPECT_FALSE(QFile::exists(ftpRoot.path() + "/t.txt.answer"));
        for (const QByteArray &request : device.requests())
            EXPECT_FALSE(request.contains("XReport"));
        EXPECT_TRUE(QDir(work + "/ftp-tasks").entryList(QDir::Files).isEmpty());
        // The engine must go before the next round changes the settings and before this round's
        // peer is destroyed.
        engine.reset();
    }
}

TEST_F(EngineLoop, FtpCopyIsNamedFromTheBaseNameOnly)
{
    configure([](OSettings &s) {
        s.isAjaxApiEnabled = false;
        s.isUseWebAPI = false;
    });
    // The remote name is we\ird.txt. The local copy drops the backslash and becomes weird.txt,
    // while the answer must still go back under the unchanged remote name.
    writeFile(ftpRoot.path() + "/shop/we\\ird.txt", "x;\n");
    makeEngine();
    QStringList done;
    QObject::connect(engine.get(), &XMonitoringThread::sigCommandDone,
                     [&](const QFileInfo &f, const QByteArray &, const QString &, const QString &) {
                         done << f.absoluteFilePath();
                     });
    engine->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(ftpRoot.path() + "/shop/we\\ird.txt.answer").startsWith("x;0;"); },
                                30000));
    EXPECT_TRUE(done.contains(work + "/ftp-tasks/weird.txt")) << done.join(' ').toStdString();
}

TEST_F(EngineLoop, OfflineRegisterHoldsTheFolderScan)
{
    configure([](OSettings &s) {
        s.isUseKkm = true;
        s.isAjaxApiEnabled = false;
        s.isUseWebAPI = false;
        s.isUseFtp = false;
    });
    writeFile(work + "/b.txt", "x;\n");
    makeEngine();
    engine->start();
    // Three device requests with b.txt still in place show that the engine keeps polling the
    // register and leaves the folder alone meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.requests().size() >= 3; }, 30000)); // status polls
    EXPECT_TRUE(QFile::exists(work + "/b.txt"));
    for (const QByteArray &request : device.requests())
        EXPECT_FALSE(request.contains("XReport"));

    // From here on the device reports itself online, and the waiting file is run without a
    // restart.
    device.setDefaultReply(FakeDeviceServer::Reply::answer(FakeDeviceServer::answerDocument(
        0, QStringLiteral("Ошибок нет"), "getDeviceStatus", {{"isOnline", "1"}})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(work + "/b.txt.answer"); }, 30000));
    EXPECT_FALSE(QFile::exists(work + "/b.txt"));
}

// A stop asked for before the engine's loop has begun is not lost: the loop
// ends after its first cycle instead of running until asked again.
TEST_F(EngineLoop, AStopBeforeTheLoopBeginsEndsIt)
{
    configure([](OSettings &s) {
        s.isAjaxApiEnabled = false;
        s.isUseWebAPI = false;
        s.isUseFtp = false;
    });
    makeEngine();
    engine->terminate();
    engine->start();
    // wait() returns false after 30 s, so a lost stop fails the test instead of hanging it.
    EXPECT_TRUE(engine->wait(30000));
}

// Each section adds a "d" and two "m" polls after the leading "d". Section k, counted from 0, asks
// for 193+4k and 195+4k, so the fourth asks for 205 and 207. Nine sections still give four groups,
// and an old register gets the single "d" whatever its section count.
TEST(EngineRegisters, PollListFollowsSectionsAndOldRegisterSetting)
{
    TempRoot root;
    const struct {
        bool oldRegister;
        unsigned char sections;
        QStringList list;
    } cases[] = {
        {true, 4, {"d;\n"}},
        {false, 0, {"d;\n"}},
        {false, 1, {"d;\n", "d;\n", "m;193\n", "m;195\n"}},
        {false, 9, {"d;\n", "d;\n", "m;193\n", "m;195\n", "d;\n", "m;197\n", "m;199\n", "d;\n", "m;201\n",
                    "m;203\n", "d;\n", "m;205\n", "m;207\n"}},
    };
    for (const auto &c : cases) {
        OSettings s;
        s.isOldFR = c.oldRegister;
        s.writeSettings();
        XMonitoringThread engine(XMonitoringThread::workModeConsole);
        engine.setSectionsCount(c.sections);
        // The cast prints the section count as a number; an unsigned char would be printed as a
        // character.
        EXPECT_EQ(engine.registerPollList(), c.list) << int(c.sections);
    }
}

} // namespace

