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

// Posts task lines to the operator program installed with this plug-in and
// the register; the answer lines.
QStringList postThroughTheOperator(const Register &reg, const QString &lines)
{
    QTemporaryDir root;
    OperatorInstallation install(root.path());
    const quint16 serverPort = freePort();
    if (!install.installDeviceServerWithDriverLib(serverPort, QStringLiteral(PLUGIN_FILE), QLatin1String(PluginName),
                                                  QStringLiteral(REGN_FILE), tcpAttributes(reg))) {
        ADD_FAILURE() << "installation";
        return {};
    }
    install.configure(serverPort, freePort());
    install.start();
    if (!install.waitForHttp()) {
        ADD_FAILURE() << install.output().toStdString();
        return {};
    }
    const QStringList answers = install.post(lines).split('\n', Qt::SkipEmptyParts);
    if (answers.isEmpty())
        ADD_FAILURE() << install.output().toStdString();
    return answers;
}

// Each answer line names its command and answers 0.
void expectDone(const QStringList &answers, const std::vector<const char *> &commands)
{
    ASSERT_EQ(answers.size(), int(commands.size())) << answers.join('\n').toStdString();
    for (int i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(answers[i].toStdString());
        const QStringList fields = answers[i].split(';');
        EXPECT_EQ(fields.value(0), commands[size_t(i)]);
        EXPECT_EQ(fields.value(1), "0") << fields.value(2).toStdString();
    }
}

TEST(DriverLibPluginThroughTheOperator, HttpTaskPrintsAReceiptAndAnXReport)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    const QString lines = QStringLiteral("b;0;Кассир Иванова;\n"
                                         "s;Хлеб;45.50;1;1;\n"
                                         "s;Молоко;19.99;1.5;1;\n"
                                         "t;100.00;0;\n"
                                         "x;\n");
    expectDone(postThroughTheOperator(reg, lines), {"b", "s", "s", "t", "x"});
    EXPECT_EQ(reg.logged("RECEIPT "), std::vector<std::string>{"items=4550,2999 total=7549 paid=10000 change=2451"});
    EXPECT_EQ(reg.executed("67"), 1) << "the X report";
}

// On a register with a fiscal storage: a receipt with the buyer's address
// closed under a taxation system, then its fiscal sign, the session's
// receipt count and the not cleared sum read back as the register holds them.
TEST(DriverLibPluginThroughTheOperator, FiscalStorageReceiptAndItsValues)
{
    Register reg(Register::Tcp, 3, Register::FiscalStorage);
    ASSERT_TRUE(reg.started());
    const QString lines = QStringLiteral("b;0;Кассир Иванова;\n"
                                         "set_tlv;1008;5;+79001234567\n"
                                         "s;Молоко;19.99;1.5;1;\n"
                                         "tmde;5000;0;0;0;0;4\n"
                                         "get_fiscal_mark;42\n"
                                         "get_num_sale_check;\n"
                                         "a;\n");
    const QStringList answers = postThroughTheOperator(reg, lines);
    expectDone(answers, {"b", "set_tlv", "s", "tmde", "get_fiscal_mark", "get_num_sale_check", "a"});
    const std::vector<std::string> closed = reg.logged("RECEIPT ");
    ASSERT_EQ(closed.size(), 1u) << reg.log();
    // Amounts of "tmde" in kopecks: 50.00 paid.
    EXPECT_EQ(closed[0].rfind("items=2999 total=2999 paid=5000 change=2001 fd=42 ", 0), 0u) << closed[0];
    const size_t sign = closed[0].find(" fs=");
    ASSERT_NE(sign, std::string::npos) << closed[0];
    EXPECT_TRUE(reg.log().find("CMD E8 00 01 00 1F 04 01 00 04 ") != std::string::npos) << "the taxation system's tag";
    const struct {
        int line;
        QString value;
    } values[] = {
        {4, QStringLiteral("fiskalDocId=42;")},
        {4, QStringLiteral("fiskalMark=%1;").arg(QString::fromStdString(closed[0].substr(sign + 4, 10)))},
        {5, QStringLiteral("session=12;")},
        {5, QStringLiteral("value=1;")},
        {6, QStringLiteral("Money=123456;")},
    };
    for (const auto &v : values)
        EXPECT_TRUE(answers.value(v.line).contains(v.value)) << answers.value(v.line).toStdString() << " lacks "
                                                             << v.value.toStdString();
}

} // namespace
