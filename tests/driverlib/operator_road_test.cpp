// The whole road once more: task lines posted to the operator program's HTTP
// interface, the device server it starts with this plug-in named, the real
// driver library and the register emulator program over loopback TCP.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "freeport.h"
#include "operatorinstallation.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

constexpr const char *PluginName = "libplugin_ovra54_qpellora.so";

TEST(DriverLibPluginThroughTheOperator, HttpTaskPrintsAReceiptAndAnXReport)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    QTemporaryDir root;
    OperatorInstallation install(root.path());
    const quint16 serverPort = freePort();
    ASSERT_TRUE(install.installDeviceServerWithDriverLib(serverPort, QStringLiteral(PLUGIN_FILE),
                                                         QLatin1String(PluginName), QStringLiteral(REGN_FILE),
                                                         tcpAttributes(reg)));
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
