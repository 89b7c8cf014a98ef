// Connection settings, the device search and the idle release, against the
// register emulator program; the driver log at level 3 shows every call.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include "driverlog.h"
#include "driverlib/kkmplugin.h"
#include "pluginbed.h"
#include "qstringprint.h"
#include "waituntil.h"

namespace {

// Passed as text to Register::executed(), whose count shows that a beep reached the register and
// did not stop at the driver's own log.
constexpr const char *BeepCommand = "47";

// On link protocol 2 the beep has no answer: the driver is done at the
// register's acknowledgement, and the register's log line may follow it.
bool beepsLogged(const Register &reg, int count)
{
    // Waits for count or more, so an extra beep ends the wait at once instead of using up the
    // timeout; the second read then demands the exact number. With count 1, two logged beeps give
    // false.
    return waitUntil([&] { return reg.executed(BeepCommand) >= count; }) && reg.executed(BeepCommand) == count;
}

// Adds the ">> " that marks a call in the driver log, so callers pass the call's name and
// arguments alone.
bool logged(const DriverLog &log, const std::string &call)
{
    return log.contains(">> " + call);
}

// A pseudo-terminal that nobody answers on.
class SilentTty
{
public:
    // openpty() hands back both ends and the path of the slave. The configuration names devices
    // without "/dev/", so /dev/pts/5 is kept as pts/5. If openpty() fails, the name stays empty,
    // and a test must check for that before using it.
    SilentTty()
    {
        char name[64] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0)
            name_ = QString::fromLatin1(name).remove(QStringLiteral("/dev/"));
    }
    // Both ends stay open for the object's lifetime, so the device can be opened and written to
    // while nothing reads the master or replies.
    ~SilentTty()
    {
        ::close(slave_);
        ::close(master_);
    }
    QString name() const { return name_; }

private:
    // With -1 here, the destructor after a failed openpty() gets a plain error from close() and
    // does not close descriptor 0.
    int master_ = -1, slave_ = -1;
    QString name_;
};

TEST(DriverLibPluginConnection, InitOverTcpWithProtocol3FindsTheRegisterAndTakesItsModel)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    MessageLog messages;
    DriverLog driverLog;
    KkmPluginDevice plugin;
    QDomDocument config = configuration(tcpAttributes(reg));
    ASSERT_TRUE(plugin.init(config)) << messages.lines().join("\n").toStdString() << driverLog.text();

    // The driver's protocol number is one below the link's: protocol 3 of the register is put as
    // 2. The loop checks that each call is present, not the order of the calls.
    for (const std::string &call : std::vector<std::string>{"put_DeviceSingleSetting() Model = 30", "put_DeviceSingleSetting() Protocol = 2",
                                   "put_DeviceSingleSetting() Port = TCPIP",
                                   "put_DeviceSingleSetting() IPAddress = 127.0.0.1",
                                   "put_DeviceSingleSetting() IPPort = " + std::to_string(reg.port()),
                                   "put_DeviceSingleSetting() BaudRate = 115200", "CancelCheck()", "Beep()"})
        EXPECT_TRUE(logged(driverLog, call)) << call << "\n" << driverLog.text();
    // This beep is init's own, so the explicit Beep() further down brings the count to 2. Protocol
    // 3 needs no waiting here, unlike the protocol 2 tests, which go through beepsLogged().
    EXPECT_EQ(reg.executed(BeepCommand), 1);
    EXPECT_TRUE(messages.anyStartsWith(QStringLiteral("Прочитан код модели ккм ОВРА ")));
    EXPECT_TRUE(logged(driverLog, "get_Model()"));
    EXPECT_TRUE(messages.contains(QStringLiteral("..... касса найдена")));
    EXPECT_EQ(answerOf(plugin.Beep()).id, "0");
    EXPECT_EQ(reg.executed(BeepCommand), 2);
}

TEST(DriverLibPluginConnection, InitOnAPtyWithProtocol2)
{
    Register reg(Register::Pty, 2);
    ASSERT_TRUE(reg.started());
    MessageLog messages;
    DriverLog driverLog;
    KkmPluginDevice plugin;
    QDomDocument config = configuration(QStringLiteral("portName=\"%1\" protocol=\"2\"").arg(reg.deviceName()));
    ASSERT_TRUE(plugin.init(config)) << messages.lines().join("\n").toStdString();
    // On a serial line the speed defaults to 1200, against 115200 over TCP, and protocol 2 is put
    // as 1.
    for (const std::string &call : std::vector<std::string>{"put_DeviceSingleSetting() Protocol = 1", "put_DeviceSingleSetting() Port = TTY",
                                   "put_DeviceSingleSetting() TTYSuffix = " + reg.deviceName().toStdString(),
                                   "put_DeviceSingleSetting() BaudRate = 1200"})
        EXPECT_TRUE(logged(driverLog, call)) << call << "\n" << driverLog.text();
    EXPECT_TRUE(beepsLogged(reg, 1));
    EXPECT_TRUE(messages.contains(QStringLiteral("..... касса найдена на ") + reg.deviceName()));
}

// What the configuration's attributes become, with nothing answering.
TEST(DriverLibPluginConnection, AttributesBecomeTheDriverSettings)
{
    // Each row lists the settings that must be put and those that must not. A missing protocol
    // gives the driver's 2, while "1", "2" and the unreadable "x" all give 1. A missing IPPort
    // becomes 5555, and an IPAddress wins over a portName given beside it.
    const struct {
        const char *attributes;
        std::vector<std::string> calls;
        std::vector<std::string> absent;
    } cases[] = {
        {"IPAddress=\"127.0.0.1\" IPPort=\"1\"", {"Protocol = 2", "IPPort = 1", "BaudRate = 115200", "Model = 30"}, {}},
        {"IPAddress=\"127.0.0.1\" IPPort=\"1\" protocol=\"3\"", {"Protocol = 2"}, {"Protocol = 1"}},
        {"IPAddress=\"127.0.0.1\" IPPort=\"1\" protocol=\"2\"", {"Protocol = 1"}, {"Protocol = 2"}},
        {"IPAddress=\"127.0.0.1\" IPPort=\"1\" protocol=\"1\"", {"Protocol = 1"}, {"Protocol = 2"}},
        {"IPAddress=\"127.0.0.1\" IPPort=\"1\" protocol=\"x\"", {"Protocol = 1"}, {"Protocol = 2"}},
        {"IPAddress=\"127.0.0.1\"", {"IPPort = 5555"}, {}},
        {"IPAddress=\"127.0.0.1\" IPPort=\"1\" portName=\"nonexistent-tty\"", {"Port = TCPIP"}, {"TTYSuffix = nonexistent-tty"}},
        {"IPAddress=\"127.0.0.1\" IPPort=\"1\" boudrate=\"9600\"", {"BaudRate = 9600"}, {}},
        {"portName=\"nonexistent-tty\"", {"Port = TTY", "TTYSuffix = nonexistent-tty", "BaudRate = 1200"}, {"Port = TCPIP"}},
        {"model=\"31\" portName=\"nonexistent-tty\"", {"Model = 31"}, {}},
    };
    // One plug-in serves all rows, so init must not carry settings over: the row with 9600 is
    // followed by one that expects 1200 again.
    KkmPluginDevice plugin;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        MessageLog messages;
        // The log has to start afresh for each row: the second row puts Protocol = 2, which the
        // third forbids.
        DriverLog driverLog;
        QDomDocument config = configuration(QLatin1String(c.attributes));
        // Nothing answers, so init fails, but the settings are put before the connection is tried
        // and can still be read from the log.
        EXPECT_FALSE(plugin.init(config));
        EXPECT_TRUE(messages.contains(QStringLiteral("КАССА ОВРА НЕ ОБНАРУЖЕНА!"))) << messages.lines().join("\n").toStdString();
        for (const std::string &call : c.calls)
            EXPECT_TRUE(logged(driverLog, "put_DeviceSingleSetting() " + call)) << call << "\n" << driverLog.text();
        for (const std::string &call : c.absent)
            EXPECT_FALSE(logged(driverLog, "put_DeviceSingleSetting() " + call)) << call;
    }
}

// About 40 s: the search waits out the driver's whole connection attempt three
// times (both protocols on the silent line, the wrong one on the register),
// which is what it shows.
TEST(DriverLibPluginConnection, SearchTriesBothProtocolsOnEachDeviceAndStopsAtTheRegister)
{
    SilentTty silent;
    Register reg(Register::Pty, 2);
    ASSERT_TRUE(reg.started());
    // An empty name would drop the silent device from the list, and the counts below would lose
    // their meaning.
    ASSERT_FALSE(silent.name().isEmpty());
    MessageLog messages;
    KkmPluginDevice plugin;
    // The register comes last, so the search has to get past a silent device and a missing one to
    // reach it.
    QDomDocument config = configuration(
        QStringLiteral("searchPorts=\"%1 nonexistent-tty %2\"").arg(silent.name(), reg.deviceName()));
    ASSERT_TRUE(plugin.init(config)) << messages.lines().join("\n").toStdString();

    const QStringList lines = messages.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Need scan: /dev/") + silent.name()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Need scan: /dev/") + reg.deviceName()));
    EXPECT_FALSE(lines.contains(QStringLiteral("Need scan: /dev/nonexistent-tty")));
    // Two failures on the silent line, one per protocol. The register, which speaks protocol 2,
    // fails once and is then found, so the other protocol is tried first.
    EXPECT_EQ(lines.count(QStringLiteral("..... касса не найдена на ") + silent.name()), 2);
    EXPECT_EQ(lines.count(QStringLiteral("..... касса не найдена на ") + reg.deviceName()), 1);
    const int found = lines.indexOf(QStringLiteral("..... касса найдена на ") + reg.deviceName());
    ASSERT_GT(found, 0);
    // Looking back from the success, the nearest line about applying protocol 2.0 settings must
    // stand exactly two lines earlier: with found at 10, at 8. This ties the success to that
    // attempt and not to an earlier device's.
    EXPECT_EQ(lines.lastIndexOf(QStringLiteral("Применение настроек ККМ 2.0"), found), found - 2);
    EXPECT_TRUE(beepsLogged(reg, 1));
}

TEST(DriverLibPluginConnection, NoDeviceOpensAndNothingIsFound)
{
    MessageLog messages;
    KkmPluginDevice plugin;
    QDomDocument config = configuration(QString());
    EXPECT_FALSE(plugin.init(config));
    EXPECT_TRUE(messages.contains(QStringLiteral("КАССА ОВРА НЕ ОБНАРУЖЕНА!")));
    EXPECT_FALSE(messages.anyStartsWith(QStringLiteral("Need scan:")));
    // After a failed init an operation still returns a normal answer, with id 255 and the text for
    // no connection.
    const Answer beep = answerOf(plugin.Beep());
    EXPECT_EQ(beep.id, "255");
    EXPECT_EQ(beep.text, "Нет связи");
    EXPECT_TRUE(messages.contains(QStringLiteral("Поиск ККМ не удался.")));
}

TEST(DriverLibPluginConnection, IdlePortIsReleasedAfterSixSecondsAndTakenBackByTheQuickCheck)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    QDateTime clock = QDateTime::currentDateTime();
    KkmPluginDevice plugin;
    // The plug-in reads the test's variable by reference, so time moves without sleeping. The
    // variable is declared before the plug-in and therefore outlives it.
    plugin.setClock([&] { return clock; });

    MessageLog messages;
    const QString release = QStringLiteral("Освобождаю порт для другой программы");
    // Before any operation nothing is released.
    clock = clock.addSecs(60);
    plugin.checkPortState();
    EXPECT_FALSE(messages.contains(release));

    QDomDocument config = configuration(tcpAttributes(reg));
    ASSERT_TRUE(plugin.init(config));
    // A successful init counts as an operation and starts the idle time: at 5 seconds the port is
    // kept, at 6 it is released.
    clock = clock.addSecs(5);
    plugin.checkPortState();
    EXPECT_FALSE(messages.contains(release));
    clock = clock.addSecs(1);
    // Opened just before the check, so that the disabling call found in it belongs to the release
    // and not to init.
    DriverLog released;
    plugin.checkPortState();
    EXPECT_EQ(messages.count(release), 1);
    EXPECT_TRUE(logged(released, "put_DeviceEnabled() 0")) << released.text();
    // A further check finds the port already released and must not announce it again.
    clock = clock.addSecs(1);
    plugin.checkPortState();
    EXPECT_EQ(messages.count(release), 1);

    // Fresh logs separate the reconnection from init. The beep takes the port back without setting
    // the model again and without the CancelCheck() that a full init makes.
    DriverLog driverLog;
    MessageLog again;
    EXPECT_EQ(answerOf(plugin.Beep()).id, "0");
    EXPECT_TRUE(again.contains(QStringLiteral("KKM is ON LINE!")));
    EXPECT_FALSE(again.anyStartsWith(QStringLiteral("Установка модели ККМ")));
    EXPECT_FALSE(logged(driverLog, "CancelCheck()"));
}

TEST(DriverLibPluginConnection, FailedInitLeavesNothingToRelease)
{
    QDateTime clock = QDateTime::currentDateTime();
    KkmPluginDevice plugin;
    plugin.setClock([&] { return clock; });
    MessageLog messages;
    QDomDocument config = configuration(QStringLiteral("IPAddress=\"127.0.0.1\" IPPort=\"1\""));
    EXPECT_FALSE(plugin.init(config));
    // Ten times the idle limit passes, yet a failed init has started no idle time, so the check
    // stays silent.
    clock = clock.addSecs(60);
    plugin.checkPortState();
    EXPECT_FALSE(messages.contains(QStringLiteral("Освобождаю порт для другой программы")));
}

} // namespace
