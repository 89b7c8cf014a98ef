/*
 * Drives an installed server end to end: a client request goes over loopback TCP to the server,
 * through the plug-in to the register emulator, and the answer comes back as XML. The emulator has
 * to be up before the server starts, and the server has to print its start line before the first
 * request. The steps share one register, so the later cash check relies on the receipt closed
 * earlier having left money in the drawer.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QProcess>
#include <QRandomGenerator>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "qcontrolprotocol.h"
#include "serverinstallation.h"

namespace {

// Wraps one command element in a request envelope, sends it with exchange() and parses the reply.
// A reply that is not XML is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value; parsing then goes on with an empty document.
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

    // A client that half-closes after its cash-in either reads the answer or
    // has nothing put into the drawer; never money in and no answer.
    auto cash = [&] { return run(port, "<getMoneyReg idReg=\"241\"/>").values.value("Value").toLongLong(); };
    const qint64 before = cash();
    EXPECT_GT(before, 0) << "the receipt's cash is in the drawer";
    // A plain socket is used here because the test must close its sending side while still
    // reading.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to));
    const QByteArray cashIn("<ControlProtocol messageType=\"request\"><CashIn Summa=\"700\"/></ControlProtocol>");
    ASSERT_EQ(cashIn.size(), ::send(fd, cashIn.constData(), size_t(cashIn.size()), 0));
    ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    char buffer[4096];
    // The answer may arrive in several pieces; the loop ends when the server closes (0) or on an
    // error (-1).
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, int(n));
    ::close(fd);
    if (answer.isEmpty()) {
        EXPECT_EQ(cash(), before);
    } else {
        // An answer must report success, and the register must have grown by exactly the 700 sent.
        QDomDocument document;
        ASSERT_TRUE(document.setContent(answer)) << answer.toStdString();
        EXPECT_EQ(QControlProtocol::parseAnswer(document).errorId, 0);
        EXPECT_EQ(cash(), before + 700);
    }
    emulator.terminate();
    emulator.waitForFinished(5000);
}
