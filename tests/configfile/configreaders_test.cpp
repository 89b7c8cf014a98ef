#include <gtest/gtest.h>

#include <QDomDocument>

#include "configtexts.h"
#include "freeport.h"
#include "plugintestbed.h"
#include "serverinstallation.h"

namespace {

// The port the device server listens on when its configuration names none.
constexpr quint16 deviceServerDefaultPort = 20000;

QString filled(const char *text, const QString &tty)
{
    return QString::fromUtf8(text).replace(QLatin1String("%TTY%"), tty);
}

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
        , previous_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray previous_;
};

// The device server reads its own keys and hands the document to the
// Vaviza-M plug-in first.
TEST(ConfigReaders, DeviceServer)
{
    // Most texts leave the server on its default port: one test process at a time.
    ASSERT_TRUE(holdFixedPort(deviceServerDefaultPort));
    for (const ConfigText &c : configTexts()) {
        SCOPED_TRACE(c.what);
        ServerInstallation install;
        install.addPlugin("libplugin_vaviza_qpellora.so");
        install.addPlugin("libplugin_ovra54_qpellora.so");
        if (c.text)
            install.writeConfig(filled(c.text, "ttyUSB0"));
        install.start();
        const QString mode = c.tls ? QStringLiteral("Сервер запущен в режиме SSL")
                                   : QStringLiteral("Сервер запущен в режиме TCP:");
        ASSERT_TRUE(install.waitForOutput(mode)) << install.output().toStdString();
        const QString out = install.output();
        EXPECT_TRUE(out.contains(QStringLiteral("127.0.0.1:%1").arg(c.serverPort))) << out.toStdString();
        EXPECT_TRUE(out.contains(install.programDir() + "/libplugin_vaviza_qpellora.so"));
        EXPECT_FALSE(out.contains(install.programDir() + "/libplugin_ovra54_qpellora.so")) << "the first plug-in took it\n"
                                                                                     << out.toStdString();
        EXPECT_EQ(install.countCalls("init"), 1);
    }
}

// The Vaviza-M plug-in's init against the register emulator: the line it is
// told, or its own search (which the run points at the emulator).
TEST(ConfigReaders, VavizaPlugin)
{
    // The register on TCP answers on the fixed address and port the text names.
    ASSERT_TRUE(holdFixedPort(KkmPluginDevice::VavizaTcpPort));
    for (const ConfigText &c : configTexts()) {
        SCOPED_TRACE(c.what);
        PluginTestBed bed;
        const bool tcp = c.vavizaLine == ConfigText::Tcp;
        ASSERT_TRUE(tcp ? bed.emu.startTcp(configTextRegisterAddress, KkmPluginDevice::VavizaTcpPort)
                        : bed.emu.startPty());
        const QString tty = QString::fromStdString(bed.emu.ptyPath());
        const ScopedEnv search("VAVIZA_SEARCH_PORTS", tcp ? QByteArray("/nonexistent/ttyS0") : tty.toUtf8());
        QDomDocument document;
        if (c.text)
            document.setContent(filled(c.text, tty));
        ASSERT_TRUE(bed.device.init(document));
        XTcpSerialPort *port = bed.device.port();
        if (tcp) {
            EXPECT_EQ(port->portMode(), XTcpSerialPort::Tcp);
            continue;
        }
        EXPECT_EQ(port->portMode(), XTcpSerialPort::Serial);
        EXPECT_EQ(port->portName(), tty);
        if (c.vavizaLine == ConfigText::Serial)
            EXPECT_EQ(port->portBaudRate(), c.vavizaSpeed);
        else
            EXPECT_FALSE(bed.codes().empty()) << "found by its own search";
    }
}

} // namespace
