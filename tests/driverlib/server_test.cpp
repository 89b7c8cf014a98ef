// The plug-in inside the real device server, with libregn.so under the
// server's own folder, against the register emulator over loopback TCP.
#include <gtest/gtest.h>

#include "freeport.h"
#include "driverlib/kkmplugin.h"
#include "pluginbed.h"
#include "qcontrolprotocol.h"
#include "qstringprint.h"
#include "serverinstallation.h"

namespace {

constexpr const char *PluginName = "libplugin_ovra54_qpellora.so";

void install(ServerInstallation &server, quint16 port, const QString &connection)
{
    server.copyPlugin(QStringLiteral(PLUGIN_FILE), QLatin1String(PluginName));
    server.copyPlugin(QStringLiteral(REGN_FILE), QStringLiteral("bins/linux-x64/libregn.so"));
    server.writeConfig(QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection %2/></QPelloraConfig>")
                           .arg(port)
                           .arg(connection));
    server.start();
}

QControlProtocol::answerByCommand ask(quint16 port, const QString &element)
{
    const QByteArray answer = exchange(
        port, QStringLiteral("<ControlProtocol messageType=\"request\">%1</ControlProtocol>").arg(element).toUtf8());
    QDomDocument document;
    document.setContent(answer);
    return QControlProtocol::parseAnswer(document);
}

TEST(DriverLibPluginInServer, NamedPluginDrivesTheRegister)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    ServerInstallation server;
    const quint16 port = freePort();
    install(server, port, QStringLiteral("pluginLibrary=\"%1\" %2").arg(QLatin1String(PluginName), tcpAttributes(reg)));
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Сервер запущен в режиме"), 60000)) << server.output().toStdString();
    const QString out = server.output();
    EXPECT_TRUE(out.contains(QStringLiteral("QPellora.OVRA"))) << out.toStdString();
    EXPECT_TRUE(out.contains(KkmPluginDevice::versionFromBuildDate(QStringLiteral(__DATE__))));
    EXPECT_TRUE(out.contains(QStringLiteral("Прочитан код модели ккм ОВРА ")));
    EXPECT_EQ(reg.executed("47"), 1);

    const auto status = ask(port, QStringLiteral("<getDeviceStatus/>"));
    EXPECT_EQ(status.errorId, 0) << status.errorText.toStdString();
    EXPECT_EQ(status.values.value("isOnline"), "1");
    EXPECT_FALSE(status.values.value("statusMessageHTML").isEmpty());
}

TEST(DriverLibPluginInServer, WithoutVavizaRegisterTheServerFallsBackToThisPlugin)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    ServerInstallation server;
    server.copyPlugin(QStringLiteral(VAVIZA_PLUGIN_FILE), QStringLiteral("libplugin_vaviza_qpellora.so"));
    const quint16 port = freePort();
    install(server, port, tcpAttributes(reg));
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Сервер запущен в режиме"), 120000)) << server.output().toStdString();
    const QString out = server.output();
    EXPECT_TRUE(out.contains(QStringLiteral("QPellora.OVRA"))) << out.toStdString();
    EXPECT_EQ(ask(port, QStringLiteral("<Beep/>")).errorId, 0);
    EXPECT_EQ(reg.executed("47"), 2);
}

// A driver library that cannot serve: the server stays up and answers
// without touching any register.
TEST(DriverLibPluginInServer, BrokenDriverLibraryLeavesTheServerAnswering)
{
    const struct {
        QString library;
        QString line;
    } cases[] = {
        {QString(), QStringLiteral("Не удалось загрузить библиотеку regn - ")},
        // The factory's failure is a debug line, below what the server shows.
        {QStringLiteral(BROKEN_REGN_DIR "/noexport/libregn.so"), QString()},
        {QStringLiteral(BROKEN_REGN_DIR "/nullfactory/libregn.so"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " " + c.library.toStdString());
        ServerInstallation server;
        const quint16 port = freePort();
        server.copyPlugin(QStringLiteral(PLUGIN_FILE), QLatin1String(PluginName));
        if (!c.library.isEmpty())
            server.copyPlugin(c.library, QStringLiteral("bins/linux-x64/libregn.so"));
        server.writeConfig(QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection pluginLibrary=\"%2\" "
                                          "IPAddress=\"127.0.0.1\" IPPort=\"1\"/></QPelloraConfig>")
                               .arg(port)
                               .arg(QLatin1String(PluginName)));
        server.start();
        ASSERT_TRUE(server.waitForOutput(QStringLiteral("Сервер запущен в режиме"), 60000)) << server.output().toStdString();
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(server.output().contains(c.line)) << server.output().toStdString();
        }
        const auto status = ask(port, QStringLiteral("<getDeviceStatus/>"));
        EXPECT_EQ(status.errorId, 255);
        EXPECT_EQ(status.errorText, "Нет связи");
        EXPECT_EQ(status.values, (QMap<QString, QString>{{"isOnline", "0"}}));
        EXPECT_EQ(server.process().state(), QProcess::Running);
    }
}

} // namespace
