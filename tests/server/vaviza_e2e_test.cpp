#include <gtest/gtest.h>

#include <QDomDocument>
#include <QProcess>
#include <QRandomGenerator>

#include "qcontrolprotocol.h"
#include "serverinstallation.h"

namespace {

QControlProtocol::answerByCommand run(quint16 port, const QString &element)
{
    const QByteArray answer = exchange(
        port, QStringLiteral("<ControlProtocol messageType=\"request\">%1</ControlProtocol>")
                  .arg(element)
                  .toUtf8());
    QDomDocument document;
    EXPECT_TRUE(document.setContent(answer)) << answer.toStdString();
    return QControlProtocol::parseAnswer(document);
}

} // namespace

// The real plug-in, found by the default order, against the register
// emulator on loopback TCP (the plug-in always dials port 7778, so the
// emulator gets a loopback address of its own).
TEST(ServerWithVaviza, RawTcpClientPrintsAReceiptAndAnXReport)
{
    const QString address =
        QStringLiteral("127.0.%1.%2").arg(QRandomGenerator::global()->bounded(1, 250))
            .arg(QRandomGenerator::global()->bounded(2, 250));
    QProcess emulator;
    emulator.start(QStringLiteral(VAVIZA_EMULATOR), {"--tcp", address + ":7778", "--session-open"});
    ASSERT_TRUE(emulator.waitForReadyRead(10000)) << emulator.readAllStandardError().toStdString();
    ASSERT_EQ(emulator.readLine().trimmed(), (address + ":7778").toUtf8());

    ServerInstallation install;
    install.copyPlugin(QStringLiteral(VAVIZA_PLUGIN), "libplugin_vaviza_qpellora.so");
    const quint16 port = freePort();
    install.writeConfig(QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection IPAddress=\"%2\"/></QPelloraConfig>")
                            .arg(port)
                            .arg(address));
    install.start();
    ASSERT_TRUE(install.waitForOutput("Сервер запущен в режиме TCP:", 60000)) << install.output().toStdString();
    EXPECT_TRUE(install.output().contains("Plugin name:    QPellora.VavizaM"));

    const struct {
        QString element;
        QString answer;
    } steps[] = {
        {"<getDeviceStatus/>", "getDeviceStatus"},
        {"<OpenCheck operator=\"Кассир\" type=\"Sale\"/>", "OpenCheck"},
        {"<Sale Text=\"Хлеб\" Amount=\"2\" Price=\"4550\" Tax1=\"1\"/>", "Sale"},
        {"<CloseCheck SummaCash=\"10000\"/>", "CloseCheck"},
        {"<XReport/>", "XReport"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.element.toStdString());
        const auto answer = run(port, step.element);
        EXPECT_EQ(answer.errorId, 0) << answer.errorText.toStdString();
        EXPECT_EQ(answer.command, step.answer);
    }
    emulator.terminate();
    emulator.waitForFinished(5000);
}
