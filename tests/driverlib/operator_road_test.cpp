// The whole road once more: task lines posted to the operator program's HTTP
// interface, the device server it starts with this plug-in named, the real
// driver library and the register emulator program over loopback TCP.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "freeport.h"
#include "operatorinstallation.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

constexpr const char *PluginName = "libplugin_ovra54_qpellora.so";
// Where the standard installation keeps the device server and its settings.
const QString serverFolder = QStringLiteral("/usr/lib/ZelmarSoft/QPellora");
const QString serverConfig = QStringLiteral("/etc/ZelmarSoft/qpellora.cfg.xml");

bool copyInto(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The standard installation with the device server told to load this plug-in.
bool installWithThisPlugin(OperatorInstallation &install, quint16 serverPort, const Register &reg)
{
    if (!install.installDeviceServer(serverPort, QStringLiteral("127.0.0.1")))
        return false;
    const QString folder = install.root() + serverFolder;
    QFile config(install.root() + serverConfig);
    const QString text = QStringLiteral("<Pellora tcpPort=\"%1\"><connection pluginLibrary=\"%2\" %3/></Pellora>")
                             .arg(serverPort)
                             .arg(QLatin1String(PluginName), tcpAttributes(reg));
    return copyInto(QStringLiteral(PLUGIN_FILE), folder + QLatin1Char('/') + QLatin1String(PluginName))
        && copyInto(QStringLiteral(REGN_FILE), folder + QStringLiteral("/bins/linux-x64/libregn.so"))
        && config.open(QIODevice::WriteOnly | QIODevice::Truncate) && config.write(text.toUtf8()) == text.toUtf8().size();
}

TEST(DriverLibPluginThroughTheOperator, HttpTaskPrintsAReceiptAndAnXReport)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    QTemporaryDir root;
    OperatorInstallation install(root.path());
    const quint16 serverPort = freePort();
    ASSERT_TRUE(installWithThisPlugin(install, serverPort, reg));
    install.configure(serverPort, freePort());
    install.start();
    ASSERT_TRUE(install.waitForHttp()) << install.output().toStdString();

    const QString lines = QStringLiteral("b;0;Кассир Иванова;\n"
                                         "s;Хлеб;45.50;1;1;\n"
                                         "s;Молоко;19.99;1.5;1;\n"
                                         "t;100.00;0;\n"
                                         "x;\n");
    const QStringList answers = install.post(lines).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(answers.size(), 5) << install.output().toStdString();
    const char *commands[] = {"b", "s", "s", "t", "x"};
    for (int i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        const QStringList fields = answers[i].split(';');
        EXPECT_EQ(fields.value(0), commands[i]);
        EXPECT_EQ(fields.value(1), "0") << fields.value(2).toStdString();
    }
    EXPECT_EQ(reg.logged("RECEIPT "), std::vector<std::string>{"items=4550,2999 total=7549 paid=10000 change=2451"});
    EXPECT_EQ(reg.executed("67"), 1) << "the X report";
}

} // namespace
