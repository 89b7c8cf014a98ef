/*
 * Starts the server as a process of its own in a temporary installation and judges it from
 * outside: by its answers on sockets, its output and log files, its exit status and the calls the
 * fake plug-in recorded. Plug-ins, environment and configuration are put in place before start(),
 * and a test then waits for a known output line, because the port opens some time after the
 * process starts. RunningServer bundles these steps for the common case. The call counts show that
 * a command ran once, or that a refused one never reached the plug-in.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

#include <csignal>
#include <cstring>

#include "qcontrolprotocol.h"
#include "serverinstallation.h"

namespace {

// Tests without a usable plug-in wait for this line instead of the one that names the listening
// address.
const char noEquipment[] = "КАССОВОЕ ОБОРУДОВАНИЕ НЕ НАЙДЕНО! Продолжение работы невозможно.";

// Wraps one command element in the envelope the server accepts. The bad envelope case below writes
// its own, with another messageType.
QByteArray request(const QString &element)
{
    return QStringLiteral("<ControlProtocol messageType=\"request\">%1</ControlProtocol>")
        .arg(element)
        .toUtf8();
}

QString config(quint16 port, const QString &rootAttributes = QString(),
               const QString &connectionAttributes = QString())
{
    // The port is filled in first and both attribute strings in one joint call, so a percent sign
    // with a digit inside the first string would not be taken for a place marker.
    return QStringLiteral("<QPelloraConfig tcpPort=\"%1\" %2><connection %3/></QPelloraConfig>")
        .arg(port)
        .arg(rootAttributes, connectionAttributes);
}

// A function that returns a value cannot use ASSERT, so a broken answer is reported with its text
// and parsing goes on with whatever the document holds.
QControlProtocol::answerByCommand parsed(const QByteArray &answer)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(answer)) << answer.toStdString();
    return QControlProtocol::parseAnswer(document);
}

// The client sees the same code and text whatever was wrong with the request; the tests look for
// the particular cause in the server's output.
void expectRefusal(const QByteArray &answer)
{
    const auto result = parsed(answer);
    EXPECT_EQ(result.errorId, 2) << answer.toStdString();
    EXPECT_EQ(result.errorText, "Not correct message. Ignore.");
}

bool listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// Started with a named plug-in it waits for its start line.
struct RunningServer {
    ServerInstallation install;
    quint16 port = freePort();

    // Returns once the server has logged its listening mode, so a test can connect straight away.
    // ASSERT cannot be used in a constructor: a failed start is reported here and the test body
    // still runs.
    explicit RunningServer(const QString &rootAttributes = QString())
    {
        install.addPlugin("libplugin_test.so");
        install.writeConfig(config(port, rootAttributes, "pluginLibrary=\"libplugin_test.so\""));
        install.start();
        EXPECT_TRUE(install.waitForOutput("Сервер запущен в режиме")) << install.output().toStdString();
    }
};

} // namespace

TEST(ServerProcess, NamedPluginServesRawTcpClients)
{
    RunningServer server;
    ServerInstallation &install = server.install;
    const QString out = install.output();
    EXPECT_TRUE(out.contains("PlugIn path=libplugin_test.so"));
    EXPECT_TRUE(out.contains("Загрузка плугина " + install.programDir() + "/libplugin_test.so"));
    EXPECT_TRUE(out.contains("Plugin name:    QPellora.Fake"));
    EXPECT_TRUE(out.contains("Plugin version: 0.0.0.0-fake"));
    EXPECT_TRUE(out.contains(QStringLiteral("Сервер запущен в режиме TCP: 127.0.0.1:%1").arg(server.port)));
    // init has to be the first call the plug-in gets, and it receives the root element of the
    // configuration. With nothing recorded value(0) is an empty string, and the check fails
    // without a crash.
    EXPECT_EQ(install.pluginCalls().value(0), "init QPelloraConfig");

    // Pieces less than 100 ms apart make one request.
    QTcpSocket socket;
    // No event loop turns in this test, so the socket is driven by the blocking waitFor calls.
    socket.connectToHost(QHostAddress::LocalHost, server.port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    const QByteArray whole = request("<CashIn Summa=\"1250\"/>");
    socket.write(whole.left(20));
    socket.waitForBytesWritten(1000);
    // The first 20 bytes end inside the word messageType. A server that took them for a whole
    // request would refuse it, and the checks below would fail.
    QThread::msleep(30);
    socket.write(whole.mid(20));
    QByteArray answer;
    // The server closes the connection after its answer, so the close marks the end. Bytes that
    // arrive together with the close are still buffered when the loop stops, which is why there is
    // one more read after it.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    answer += socket.readAll();
    const auto result = parsed(answer);
    EXPECT_EQ(result.errorId, 0);
    EXPECT_EQ(result.command, "CashIn");
    // One call, not two: the pieces were joined before anything ran.
    EXPECT_EQ(install.countCalls("CashIn"), 1);
    EXPECT_TRUE(install.pluginCalls().contains("CashIn 1250"));

    // Every further request comes on its own connection.
    EXPECT_EQ(parsed(exchange(server.port, request("<Beep/>"))).command, "Beep");
    EXPECT_EQ(install.countCalls("Beep"), 1);

}

TEST(ServerProcess, BadRequestsGetTheErrorDocument)
{
    RunningServer server;
    const QByteArray half = request("<XReport/>");
    // In the NUL case the first 30 bytes end right after the opening quote of messageType, so the
    // text before the zero byte is no document, although the text around it would be a valid
    // XReport.
    const struct {
        const char *what;
        QByteArray text;
    } cases[] = {
        {"not XML", "hello"},
        {"unknown element", request("<Report/>")},
        {"bad number", request("<CashIn Summa=\"12,50\"/>")},
        {"type 31", request("<OpenSessionFN/>")},
        {"bad envelope", "<ControlProtocol messageType=\"answer\"><XReport/></ControlProtocol>"},
        {"NUL cuts the read", half.left(30) + '\0' + half.mid(30)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusal(exchange(server.port, c.text));
    }
    // The output reaches the test separately from the answer and may come later, so this waits.
    // The refused text is logged, which lets the cause be found there.
    EXPECT_TRUE(server.install.waitForOutput("Summa=\"12,50\""));

    // A pause of more than 100 ms ends the request in the middle.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    // 25 bytes end inside the word messageType. The client then stays connected and silent, so the
    // pause alone ends the request.
    socket.write(half.left(25));
    socket.waitForBytesWritten(1000);
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    expectRefusal(answer + socket.readAll());

    // These are the operations named in the well-formed parts of the requests above. Checking
    // after all cases also catches a command that ran although its client got a refusal.
    for (const char *operation : {"XReport", "CashIn", "OpenSessionFN"})
        EXPECT_EQ(server.install.countCalls(operation), 0) << operation;
}

// A request above 4 MiB, or one not complete within 10 s, is answered with
// code 2 and closed; meanwhile the server keeps serving other clients.
TEST(ServerProcess, OversizeAndSlowClientsCannotStallTheServer)
{
    RunningServer server;

    QByteArray huge = request("<PrintTextLine Text=\"");
    // Pads the text to 4 * 1024 * 1024 + 1 = 4194305 bytes, one above the limit. The quote of the
    // Text attribute is never closed, so the root element does not end before the limit is
    // reached.
    huge += QByteArray(4 * 1024 * 1024 + 1 - huge.size(), 'x');
    expectRefusal(exchange(server.port, huge));

    // Sends nothing at all and is read only at the end, so its time limit runs alongside that of
    // the slow client and the test waits once for both.
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, server.port);
    ASSERT_TRUE(idle.waitForConnected(5000));

    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, server.port);
    ASSERT_TRUE(slow.waitForConnected(5000));
    // The comment is left open, so every x sent later belongs to it and the document never
    // completes.
    slow.write("<ControlProtocol messageType=\"request\"><!--");
    QElapsedTimer clock;
    clock.start();
    // Another client is served while the slow one trickles.
    auto other = std::async(std::launch::async, [&server] {
        // The delay lets the slow request get under way first. exchange() blocks, so it needs a
        // thread of its own while this one keeps feeding the slow client.
        QThread::msleep(500);
        return exchange(server.port, request("<Beep/>"));
    });
    QByteArray slowAnswer;
    // The 30 s bound lies well above the server's 10 s limit and only keeps the test from hanging
    // if the connection is never closed.
    while (slow.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 30000) {
        slow.write("x");
        slow.waitForBytesWritten(100);
        // Waits at most 40 ms before the next byte, well below the 100 ms pause that would end the
        // request. Only the limit on the total time is left to stop this client.
        if (slow.waitForReadyRead(40))
            slowAnswer += slow.readAll();
    }
    slowAnswer += slow.readAll();
    expectRefusal(slowAnswer);
    EXPECT_TRUE(server.install.waitForOutput("Запрос не получен полностью"));
    // get() waits for the thread. The answer proves that the second client was served, not merely
    // accepted.
    EXPECT_EQ(parsed(other.get()).command, "Beep");

    QByteArray idleAnswer;
    while (idle.state() == QAbstractSocket::ConnectedState && idle.waitForReadyRead(20000))
        idleAnswer += idle.readAll();
    expectRefusal(idleAnswer + idle.readAll());
    EXPECT_EQ(server.install.countCalls("PrintTextLine"), 0);
}

TEST(ServerProcess, NamedPluginIsUsedWhateverItsInitSays)
{
    ServerInstallation install;
    const quint16 port = freePort();
    // With 0 the fake's init reports that no device was found. A default plug-in is passed over
    // for that, as the next test shows, while one named in the configuration is kept.
    install.setEnv("FAKE_KKMPLUGIN_INIT", "0");
    install.addPlugin("libplugin_test.so");
    install.writeConfig(config(port, "", "pluginLibrary=\"libplugin_test.so\""));
    install.start();
    ASSERT_TRUE(install.waitForOutput("Сервер запущен в режиме TCP:"));
    EXPECT_EQ(parsed(exchange(port, request("<ZReport/>"))).command, "ZReport");
    EXPECT_EQ(install.countCalls("ZReport"), 1);
}

// Without a usable plug-in the server logs the no-equipment line, never
// listens, never checks a port, and stays alive.
TEST(ServerProcess, NoUsablePluginLeavesTheServerIdle)
{
    // inits counts the plug-ins that were loaded and asked: 2 when both defaults are tried in
    // turn, 0 when loading failed or the name was refused. In the case with a relative path the
    // file is installed, so it is the form of the name that is refused, not a missing file.
    const struct {
        const char *what;
        QStringList files;
        QString pluginLibrary;
        QString expectedLine;
        int inits;
        // The line after the no-equipment line: what was tried, <dir> the program's folder.
        QString tried;
    } cases[] = {
        {"no plug-in files", {}, "", "Ошибка загрузки плугина ", 0,
         "Испробовано: <dir>/libplugin_vaviza_qpellora.so (не загружен: "},
        {"both default plug-ins fail init",
         {"libplugin_vaviza_qpellora.so", "libplugin_ovra54_qpellora.so"}, "", "Plugin name:", 2,
         "Испробовано: <dir>/libplugin_vaviza_qpellora.so (касса не найдена); "
         "<dir>/libplugin_ovra54_qpellora.so (касса не найдена). "
         "Порт кассы: не задан (portName, IPAddress), плугин ищет кассу сам.\n"},
        {"named file missing", {}, "libplugin_test.so", "Ошибка загрузки плугина ", 0,
         "Испробовано: <dir>/libplugin_test.so (не загружен: "},
        {"named path outside the folder", {"libplugin_test.so"}, "../QPellora/libplugin_test.so",
         "Имя плугина должно быть именем файла без пути", 0,
         "Испробовано: ../QPellora/libplugin_test.so (имя с путём не принимается). Порт кассы: "},
        {"named absolute path", {}, QString(FAKES_DIR "/libfake_kkmplugin.so"),
         "Имя плугина должно быть именем файла без пути", 0,
         "Испробовано: " FAKES_DIR "/libfake_kkmplugin.so (имя с путём не принимается)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ServerInstallation install;
        const quint16 port = freePort();
        install.setEnv("FAKE_KKMPLUGIN_INIT", "0");
        for (const QString &file : c.files)
            install.addPlugin(file);
        install.writeConfig(config(port, "", "pluginLibrary=\"" + c.pluginLibrary + "\""));
        install.start();
        ASSERT_TRUE(install.waitForOutput(noEquipment)) << install.output().toStdString();
        // replace() changes the string in place, so it works on a copy of the constant table
        // entry.
        EXPECT_TRUE(install.waitForOutput(QString(c.tried).replace("<dir>", install.programDir())))
            << install.output().toStdString();
        // The bracket opens the time stamp of the next entry, so the no-equipment line must end
        // right after its own text, with the details in a separate entry.
        EXPECT_TRUE(install.output().contains(QString(noEquipment) + "\n[")) << install.output().toStdString();
        EXPECT_TRUE(install.output().contains(c.expectedLine));
        EXPECT_EQ(install.countCalls("init"), c.inits);
        EXPECT_FALSE(listening(port));
        // Longer than the one-second period of the port check, so a timer that had been started
        // would have left a call by now.
        QThread::msleep(1500);
        EXPECT_EQ(install.process().state(), QProcess::Running);
        EXPECT_EQ(install.countCalls("checkPortState"), 0);
        EXPECT_FALSE(install.output().contains("Start server"));
    }

    // A plug-in of another interface is no device plug-in.
    ServerInstallation other;
    // The file has the name the server tries first, but another library is behind it. No
    // configuration is written, so the default order applies.
    other.addPlugin("libplugin_vaviza_qpellora.so", "fake_otherplugin");
    other.start();
    ASSERT_TRUE(other.waitForOutput(noEquipment));
    EXPECT_TRUE(other.output().contains("Драйвер ККМ не загружен. Дальнейшая корректная работа невозможна!"));
}

TEST(ServerProcess, DefaultOrderTakesTheVavizaFileFirst)
{
    ServerInstallation install;
    const quint16 port = freePort();
    install.addPlugin("libplugin_vaviza_qpellora.so");
    install.writeConfig(config(port));
    install.start();
    ASSERT_TRUE(install.waitForOutput("Сервер запущен в режиме TCP:"));
    // The line end directly after the equals sign shows that no plug-in was named in the
    // configuration.
    EXPECT_TRUE(install.output().contains("PlugIn path=\n") || install.output().contains("PlugIn path=\r"));
    EXPECT_TRUE(install.output().contains(install.programDir() + "/libplugin_vaviza_qpellora.so"));
    // The second default is not even mentioned, so the search stops at the first plug-in that
    // works.
    EXPECT_FALSE(install.output().contains("libplugin_ovra54_qpellora.so"));
    EXPECT_EQ(parsed(exchange(port, request("<getDeviceStatus/>"))).command, "getDeviceStatus");
}

TEST(ServerProcess, PortCheckRunsAboutOnceASecond)
{
    RunningServer server("");
    ServerInstallation &install = server.install;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(install.waitForCalls("checkPortState", 3, 15000));
    // Generous: a timer of 1 s, never a burst.
    EXPECT_LE(install.countCalls("checkPortState"), clock.elapsed() / 1000 + 2);
}

TEST(ServerProcess, FastModeOnlyAddsItsLine)
{
    ServerInstallation install;
    const quint16 port = freePort();
    install.addPlugin("libplugin_vaviza_qpellora.so");
    install.writeConfig(config(port, "isFreePort=\"1\"", "fastMode=\"\""));
    install.start();
    ASSERT_TRUE(install.waitForOutput("Включен режим  fastMode - сервер не будет автоматически "
                                      "контролировать состояние ККМ."));
    // The port check goes on in fast mode. Two calls are awaited because a single one could come
    // from start-up alone, not from a repeating timer.
    EXPECT_TRUE(install.waitForCalls("checkPortState", 2, 15000));
}

TEST(ServerProcess, ListenAddressFromTheConfiguration)
{
    RunningServer server("listenAddress=\"127.0.0.2\"");
    EXPECT_TRUE(server.install.output().contains(
        QStringLiteral("Сервер запущен в режиме TCP: 127.0.0.2:%1").arg(server.port)));
    EXPECT_EQ(parsed(exchange(server.port, request("<Beep/>"), "127.0.0.2")).command, "Beep");
    EXPECT_FALSE(listening(server.port));
}

TEST(ServerProcess, TlsWithTheCertificateOfTheSslFolder)
{
    ServerInstallation install;
    const quint16 port = freePort();
    const QSslCertificate certificate = install.makeCertificate();
    ASSERT_FALSE(certificate.isNull());
    install.addPlugin("libplugin_test.so");
    // An empty ssl attribute switches TLS on; the default address is every address.
    install.writeConfig(config(port, "ssl=\"\"", "pluginLibrary=\"libplugin_test.so\""));
    install.start();
    ASSERT_TRUE(install.waitForOutput(QStringLiteral("Сервер запущен в режиме SSL %1:%2")
                                          .arg(QHostAddress(QHostAddress::Any).toString())
                                          .arg(port)))
        << install.output().toStdString();

    QSslSocket socket;
    QSslConfiguration tls = socket.sslConfiguration();
    // Makes the installation's own certificate the only authority for this client, in place of the
    // system's list. Verification stays on, so the handshake succeeds only if the server presents
    // a certificate that fits.
    tls.setCaCertificates({certificate});
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted("127.0.0.1", port);
    ASSERT_TRUE(socket.waitForEncrypted(10000)) << socket.errorString().toStdString();
    socket.write(request("<getDeviceStatus/>"));
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    answer += socket.readAll();
    EXPECT_EQ(parsed(answer).command, "getDeviceStatus");
    // The command getDeviceStatus reaches the plug-in as GetStatus. The count of 1 is the base for
    // the two checks below, which expect it to stay the same.
    EXPECT_EQ(install.countCalls("GetStatus"), 1);

    // A plain client on the TLS port is closed without an answer, and nothing runs.
    EXPECT_TRUE(exchange(port, request("<getDeviceStatus/>")).isEmpty());
    EXPECT_EQ(install.countCalls("GetStatus"), 1);

    // Without the key every handshake fails and nothing runs.
    QFile::remove(install.programDir() + "/ssl/server.key");
    // The key is removed while the server runs and the next handshake must fail, so the server has
    // to read the file for new connections and not keep a copy from start-up. The client settings
    // are the same as before, which leaves the key as the only difference.
    QSslSocket refused;
    refused.setSslConfiguration(tls);
    refused.connectToHostEncrypted("127.0.0.1", port);
    EXPECT_FALSE(refused.waitForEncrypted(10000));
    EXPECT_EQ(install.countCalls("GetStatus"), 1);
}

// The configuration path follows the option configNum and the installation
// subfolder; a bad command line ends the program with status 1.
TEST(ServerProcess, CommandLineSelectsTheConfiguration)
{
    // The value is put behind a hyphen in the file name: 3 gives qpellora-3.cfg.xml. An option
    // with an empty value still counts as given and leaves the bare hyphen.
    const struct {
        QStringList arguments;
        QString suffix;
    } good[] = {
        {{}, ""},
        {{"positional"}, ""},
        {{"--cn", "3"}, "-3"},
        {{"--cn=3"}, "-3"},
        {{"--configNum=3"}, "-3"},
        {{"--configNum", "3"}, "-3"},
        {{"--configNum="}, "-"},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ServerInstallation install;
        install.start(c.arguments);
        EXPECT_TRUE(install.waitForOutput("Read config " + install.configPath(c.suffix) + "\n"))
            << install.output().toStdString();
        EXPECT_TRUE(install.configPath(c.suffix).endsWith("/etc/ZelmarSoft/qpellora" + c.suffix + ".cfg.xml"));
        // The number is logged only when the option was given, the empty value included, since its
        // suffix is not empty.
        EXPECT_EQ(install.output().contains("ConfigNum="), !c.suffix.isEmpty());
    }

    // The parser's own text on standard error, nothing started.
    const struct {
        QStringList arguments;
        const char *error;
    } bad[] = {
        {{"-cn", "3"}, "QPellora: Unknown options: c, n.\n"},
        {{"-h"}, "QPellora: Unknown option 'h'.\n"},
        {{"--help"}, "QPellora: Unknown option 'help'.\n"},
        {{"--version"}, "QPellora: Unknown option 'version'.\n"},
        {{"--cn"}, "QPellora: Missing value after '--cn'.\n"},
        {{"-x"}, "QPellora: Unknown option 'x'.\n"},
    };
    // A single dash introduces short options, so -cn is read as c and n, and both are reported as
    // unknown.
    for (const auto &c : bad) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ServerInstallation install;
        install.start(c.arguments);
        ASSERT_TRUE(install.process().waitForFinished(10000));
        EXPECT_EQ(install.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(install.process().exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(install.process().readAllStandardError()), c.error);
        // The command line is checked before the first log line is written, so a refused start
        // leaves the output empty.
        EXPECT_EQ(install.output(), "");
    }

    // The subfolder of the installation becomes a folder of the configuration path: shop1 gives
    // ZelmarSoft/shop1/qpellora.cfg.xml.
    ServerInstallation shop("shop1");
    shop.start();
    EXPECT_TRUE(shop.configPath().endsWith("/etc/ZelmarSoft/shop1/qpellora.cfg.xml"));
    EXPECT_TRUE(shop.waitForOutput("Read config " + shop.configPath() + "\n"));
}

// A configuration that is missing or cannot be read names its path and the
// defaults it leaves in force. No plug-in: the test opens no port.
TEST(ServerProcess, MissingConfigurationIsReportedWithTheDefaults)
{
    const QString defaults = "Используются значения по умолчанию: порт 20000, TCP на 127.0.0.1, плугины "
                             "libplugin_vaviza_qpellora.so, затем libplugin_ovra54_qpellora.so, поиск "
                             "кассы по портам.";
    const struct {
        const char *what;
        bool folder; // a folder where the file should be
        QString line;
    } cases[] = {
        {"missing", false, "Файл конфигурации не найден: <path>. " + defaults},
        {"a folder", true, "Файл конфигурации не читается: <path> (<error>). " + defaults},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ServerInstallation install;
        if (c.folder) {
            // A folder at this path exists but cannot be opened as a file, which leads to the
            // second message and not to the one for a missing file.
            ASSERT_TRUE(QDir().mkpath(install.configPath()));
        }
        install.start();
        ASSERT_TRUE(install.waitForOutput(noEquipment)) << install.output().toStdString();
        const QStringList lines = install.output().split('\n');
        // The position matters as well as the text: the report must directly follow this line, and
        // the empty plug-in name must come right after the report.
        const int read = lines.indexOf(QRegularExpression("^\\[.*\\]: QPellora\\|Read config .*"));
        ASSERT_GE(read, 0) << install.output().toStdString();
        // Cuts off the time stamp and program name before the first bar and keeps the rest,
        // further bars included.
        EXPECT_EQ(lines.value(read).section("|", 1), "Read config " + install.configPath());
        QFile file(install.configPath());
        // Opened for the error text only. The server met the same failure on the same path, so the
        // expected line takes the system's wording from here.
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(lines.value(read + 1).section("|", 1),
                  QString(c.line).replace("<path>", install.configPath()).replace("<error>", file.errorString()));
        EXPECT_EQ(lines.value(read + 2).section("|", 1), "PlugIn path=");
    }
}

TEST(ServerProcess, BrokenConfigurationIsReportedAndDefaultsUsed)
{
    ServerInstallation install;
    install.writeConfig("<QPelloraConfig tcpPort=\"1\">\n<connection pluginLibrary=\"x.so\">\n");
    install.start();
    ASSERT_TRUE(install.waitForOutput(noEquipment));
    const QString out = install.output();
    EXPECT_TRUE(out.contains("Загрузка конфигурации сервера"));
    EXPECT_TRUE(out.contains("строка 3")) << out.toStdString();
    EXPECT_TRUE(out.contains("столбец"));
    // Defaults: no named plug-in, the default order.
    EXPECT_TRUE(out.contains("PlugIn path=\n"));
    EXPECT_TRUE(out.contains("libplugin_vaviza_qpellora.so"));
}

// debug writes every line also to the day's log; mute silences standard output only.
TEST(ServerProcess, DebugAndMuteSelectWhereLinesGo)
{
    // The two results are independent: debug alone decides what the log file gets, mute alone what
    // standard output gets, so -dm fills the file and leaves the output empty.
    const struct {
        QStringList arguments;
        bool onStdout;
        bool inLog;
    } cases[] = {
        {{}, true, false},
        {{"-d"}, true, true},
        {{"--d"}, true, true},
        {{"--debug"}, true, true},
        {{"-m"}, false, false},
        {{"--mute"}, false, false},
        {{"-dm"}, false, true},
        {{"--debug", "--m"}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ServerInstallation install;
        install.addPlugin("libplugin_vaviza_qpellora.so");
        install.writeConfig(config(freePort()));
        // The log file is named after the day. The date is taken before and after the start, so a
        // run across midnight still finds its file.
        const QDate before = QDate::currentDate();
        install.start(c.arguments);
        // The first port check comes after every start-up line.
        ASSERT_TRUE(install.waitForCalls("checkPortState", 1));
        const QDate after = QDate::currentDate();
        // The call log can be ahead of the output, so the last lines get a moment to arrive.
        install.process().waitForReadyRead(200);
        const QString out = install.output();
        EXPECT_EQ(out.contains("Read config"), c.onStdout) << out.toStdString();
        // Debug-level lines only in debug mode.
        EXPECT_EQ(out.contains("SUF0="), c.onStdout && c.inLog);

        const QString folder = install.logFolder();
        EXPECT_TRUE(folder.endsWith("/var/log/ZelmarSoft/QPellora/"));
        QString day = before.toString("yyyyMMdd");
        if (!QFile::exists(folder + "protocol-" + day + ".log"))
            day = after.toString("yyyyMMdd");
        QFile log(folder + "protocol-" + day + ".log");
        // The file must exist in every mode, even without debug; only its content depends on the
        // options.
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
        const QString logged = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(QFile::exists(folder + "protocol-xml-" + day + ".log"));
        // The XML log is created at start-up and stays empty here, because no request is sent.
        EXPECT_EQ(QFileInfo(folder + "protocol-xml-" + day + ".log").size(), 0);
        EXPECT_EQ(logged.contains("QPellora|Read config"), c.inLog) << logged.toStdString();
        EXPECT_EQ(logged.contains("QPellora|SUF0="), c.inLog);
        if (c.inLog) {
            const QString first = logged.section('\n', 0, 0);
            EXPECT_TRUE(QRegularExpression(R"(^\[\d{8} \d\d:\d\d:\d\d\.\d{3}\]: QPellora\|QPellora 5\.\d+\.\d+\.\d+-linux$)")
                            .match(first)
                            .hasMatch())
                << first.toStdString();
        }
    }
}

// A taken port is reported and nothing claims the server runs; it keeps checking the port.
TEST(ServerProcess, PortInUseIsReported)
{
    QTcpServer taken;
    // Port 0 lets the system choose a free port, and the listener holds it for the whole test, so
    // the server is sure to find it taken.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    ServerInstallation install;
    install.addPlugin("libplugin_vaviza_qpellora.so");
    install.writeConfig(config(taken.serverPort()));
    install.start();
    ASSERT_TRUE(install.waitForOutput("Невозможно запустить сервер. Порт занят другим приложением!"));
    // The port check runs after every start-up line has been written.
    EXPECT_TRUE(install.waitForCalls("checkPortState", 1));
    EXPECT_FALSE(install.output().contains("Сервер запущен")) << install.output().toStdString();
}

// Each stop signal ends the server through its event loop: status 0, the
// listener closed and the plug-in released (its port with it).
class ServerStop : public ::testing::TestWithParam<int>
{
};

TEST_P(ServerStop, SignalEndsTheServerCleanly)
{
    RunningServer server;
    ServerInstallation &install = server.install;
    // Without this check a server that never listened would also pass the last expectation.
    ASSERT_TRUE(listening(server.port));
    ASSERT_EQ(::kill(pid_t(install.process().processId()), GetParam()), 0);
    ASSERT_TRUE(install.process().waitForFinished(15000));
    // A process killed by the signal itself would be reported as a crash, so a normal exit shows
    // that the server handled the signal.
    EXPECT_EQ(install.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(install.process().exitCode(), 0);
    // The bracket after the number pins it: without it a search for signal 1 (SIGHUP) would also
    // match 15 (SIGTERM).
    EXPECT_TRUE(install.output().contains(QStringLiteral("QPellora|Получен сигнал %1 (").arg(GetParam())))
        << install.output().toStdString();
    // The plug-in records its own release, so exactly one entry means it was let go before the
    // process ended, and not twice.
    EXPECT_EQ(install.countCalls("released"), 1);
    EXPECT_FALSE(listening(server.port));
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerStop, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Names the cases TERM, INT and HUP in place of 0, 1 and 2. The
                             // function is a GNU C library extension that returns the signal's
                             // name without SIG.
                             return std::string(sigabbrev_np(info.param));
                         });
