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

// The name is used both for the copied file and for the pluginLibrary attribute, so the
// configuration points at the copy that exists in the installation.
constexpr const char *PluginName = "libplugin_ovra54_qpellora.so";

// Lays out the plug-in and the driver library, writes the configuration and starts the server
// last, so further files must be copied before this call. The connection text goes unescaped into
// the connection element, so it has to be ready-made XML attributes.
void install(ServerInstallation &server, quint16 port, const QString &connection)
{
    server.copyPlugin(QStringLiteral(PLUGIN_FILE), QLatin1String(PluginName));
    server.copyPlugin(QStringLiteral(REGN_FILE), QStringLiteral("bins/linux-x64/libregn.so"));
    // The port fills %1 first and the connection text goes in last, so a percent mark inside the
    // connection text is not taken for another placeholder.
    server.writeConfig(QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection %2/></QPelloraConfig>")
                           .arg(port)
                           .arg(connection));
    server.start();
}

// Wraps one request element in the protocol envelope, exchanges it with the server on the port and
// parses the reply. The element is inserted as raw XML, so callers escape special characters
// themselves, as the QR request below does with its ampersand.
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
    // Passing both strings to one arg() call fills the two placeholders in a single pass. The
    // result then becomes the connection attributes inside install().
    install(server, port, QStringLiteral("pluginLibrary=\"%1\" %2").arg(QLatin1String(PluginName), tcpAttributes(reg)));
    // The requests below need a server that has finished starting, hence the wait for its own
    // line, up to 60 seconds. The assertion stops the test here with the output so far, instead of
    // failing later on an unanswered request.
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Сервер запущен в режиме"), 60000)) << server.output().toStdString();
    const QString out = server.output();
    EXPECT_TRUE(out.contains(QStringLiteral("QPellora.OVRA"))) << out.toStdString();
    // The expected version is computed from the date on which this test file was compiled, not
    // from a fixed string.
    EXPECT_TRUE(out.contains(KkmPluginDevice::versionFromBuildDate(QStringLiteral(__DATE__))));
    EXPECT_TRUE(out.contains(QStringLiteral("Прочитан код модели ккм ОВРА ")));
    // Counted before the first request is sent, so the one execution belongs to the server's
    // startup.
    EXPECT_EQ(reg.executed("47"), 1);

    const auto status = ask(port, QStringLiteral("<getDeviceStatus/>"));
    EXPECT_EQ(status.errorId, 0) << status.errorText.toStdString();
    EXPECT_EQ(status.values.value("isOnline"), "1");
    EXPECT_FALSE(status.values.value("statusMessageHTML").isEmpty());
}

// The connection here has no pluginLibrary attribute, and two plug-ins lie in the installation, so
// the server has to choose by itself. The QPellora.OVRA line in the output and the answered
// request show that the choice ended on this plug-in.
TEST(DriverLibPluginInServer, WithoutVavizaRegisterTheServerFallsBackToThisPlugin)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    ServerInstallation server;
    // Copied ahead of install(), because install() starts the server as its last step.
    server.copyPlugin(QStringLiteral(VAVIZA_PLUGIN_FILE), QStringLiteral("libplugin_vaviza_qpellora.so"));
    const quint16 port = freePort();
    install(server, port, tcpAttributes(reg));
    // The limit is twice the one used where the plug-in is named in the configuration.
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Сервер запущен в режиме"), 120000)) << server.output().toStdString();
    const QString out = server.output();
    EXPECT_TRUE(out.contains(QStringLiteral("QPellora.OVRA"))) << out.toStdString();
    EXPECT_EQ(ask(port, QStringLiteral("<Beep/>")).errorId, 0);
    // This count is taken after the Beep request, so it covers the startup and that request
    // together.
    EXPECT_EQ(reg.executed("47"), 2);
}

// A register with a fiscal storage through the server's requests: the model
// taken from the register, a receipt with a tag closed under a taxation
// system, the QR code, and the values read back as the register holds them.
TEST(DriverLibPluginInServer, FiscalStorageRegisterAnswersItsOwnValues)
{
    Register reg(Register::Tcp, 3, Register::FiscalStorage);
    ASSERT_TRUE(reg.started());
    ServerInstallation server;
    const quint16 port = freePort();
    install(server, port, QStringLiteral("pluginLibrary=\"%1\" %2").arg(QLatin1String(PluginName), tcpAttributes(reg)));
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Сервер запущен в режиме"), 60000)) << server.output().toStdString();
    // No model is given in the connection attributes, so the 61 expected here has to come from the
    // register.
    EXPECT_TRUE(server.output().contains(QStringLiteral("Установлен код модели ОВРА 61"))) << server.output().toStdString();

    // The order makes up one receipt: open, set a tag, sell, take the subtotal, close, print the
    // code. Each element travels in its own exchange, so the open receipt has to survive between
    // requests.
    const char *const receipt[] = {
        "<OpenCheck type=\"Sale\" operator=\"Кассир\"/>",
        "<SetTLV tag=\"1008\" type=\"5\" data=\"+79001234567\"/>",
        "<Sale Text=\"Молоко\" Amount=\"1500\" Price=\"1999\" Group=\"1\" Tax1=\"1\"/>",
        "<SubTotal/>",
        "<CloseCheckV2 SNO=\"2\" SummaCash=\"5000\"/>",
        "<PrintQR data=\"t=20261227T1052&amp;s=29.99\"/>",
    };
    for (const char *request : receipt) {
        const auto answer = ask(port, QString::fromUtf8(request));
        EXPECT_EQ(answer.errorId, 0) << request << ": " << answer.errorText.toStdString();
        // The subtotal shows the rounding: 1500 x 1999 / 1000 = 2998.5, expected as 2999. The same
        // sum stands in the QR text as 29.99, and the 5000 in cash covers it.
        if (answer.command == "SubTotal") {
            EXPECT_EQ(answer.values.value("Money"), "2999");
        }
    }
    // Exactly one closed receipt is required before its entry is read by index.
    const std::vector<std::string> closed = reg.logged("RECEIPT ");
    ASSERT_EQ(closed.size(), 1u) << reg.log();
    EXPECT_NE(closed[0].find(" fd=42 "), std::string::npos) << closed[0];
    // Skips the four characters of " fs=" and takes the ten after them. The sign comes from the
    // emulator's own log, so the reads below are compared with what the register recorded rather
    // than with a constant.
    const std::string sign = closed[0].substr(closed[0].find(" fs=") + 4, 10);

    // The document number 42 and the sign must match the receipt closed above, so these reads
    // depend on the receipt requests having run first.
    const struct {
        const char *request;
        QMap<QString, QString> values;  // those the answer must carry
    } reads[] = {
        {"<GetLastFdId/>", {{"id", "42"}, {"fmark", QString::fromStdString(sign)}}},
        {"<GetFiskalMarkById doc_id=\"42\"/>", {{"fiskalDocId", "42"}, {"fiskalMark", QString::fromStdString(sign)}}},
        {"<GetNumSaleCheck/>", {{"session", "12"}, {"value", "1"}}},
        {"<GetNumReturnBuyCheck/>", {{"session", "12"}, {"value", "1"}}},
        {"<GetNotClearedSumma/>", {{"Money", "123456"}}},
    };
    for (const auto &read : reads) {
        SCOPED_TRACE(read.request);
        const auto answer = ask(port, QString::fromUtf8(read.request));
        EXPECT_EQ(answer.errorId, 0) << answer.errorText.toStdString();
        // Only the listed keys are compared, so an answer may carry further values without
        // failing.
        for (auto it = read.values.begin(); it != read.values.end(); ++it)
            EXPECT_EQ(answer.values.value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(reg.log().find("CMD E8 00 01 00 1F 04 01 00 02 ") != std::string::npos) << "the taxation system's tag";
}

// A driver library that cannot serve: the server stays up and answers
// without touching any register.
TEST(DriverLibPluginInServer, BrokenDriverLibraryLeavesTheServerAnswering)
{
    // An empty library means that no driver file is copied at all, and an empty line means that
    // the output is not checked for a message.
    const struct {
        QString library;
        QString line;
    } cases[] = {
        {QString(), QStringLiteral("Не удалось загрузить библиотеку regn - ")},
        // The factory's failure is a debug line, below what the server shows.
        {QStringLiteral(BROKEN_REGN_DIR "/noexport/libregn.so"), QString()},
        {QStringLiteral(BROKEN_REGN_DIR "/nullfactory/libregn.so"), QString()},
    };
    // Each case gets its own installation, port and server process, so one broken library cannot
    // affect the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " " + c.library.toStdString());
        ServerInstallation server;
        const quint16 port = freePort();
        // The files are laid out by hand because install() would put the working driver library in
        // place.
        server.copyPlugin(QStringLiteral(PLUGIN_FILE), QLatin1String(PluginName));
        if (!c.library.isEmpty())
            server.copyPlugin(c.library, QStringLiteral("bins/linux-x64/libregn.so"));
        // This test starts no register emulator, so the answers below cannot come from one.
        server.writeConfig(QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection pluginLibrary=\"%2\" "
                                          "IPAddress=\"127.0.0.1\" IPPort=\"1\"/></QPelloraConfig>")
                               .arg(port)
                               .arg(QLatin1String(PluginName)));
        server.start();
        // The usual startup line is required even here: a driver that fails to load must not keep
        // the server from reaching its running state.
        ASSERT_TRUE(server.waitForOutput(QStringLiteral("Сервер запущен в режиме"), 60000)) << server.output().toStdString();
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(server.output().contains(c.line)) << server.output().toStdString();
        }
        const auto status = ask(port, QStringLiteral("<getDeviceStatus/>"));
        EXPECT_EQ(status.errorId, 255);
        EXPECT_EQ(status.errorText, "Нет связи");
        // The whole map is compared, so an offline answer that carried any value besides isOnline
        // would fail.
        EXPECT_EQ(status.values, (QMap<QString, QString>{{"isOnline", "0"}}));
        // Checked after the request, so a crash while answering would be noticed as well as one
        // during startup.
        EXPECT_EQ(server.process().state(), QProcess::Running);
    }
}

} // namespace
