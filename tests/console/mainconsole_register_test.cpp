// The whole road from the main window: a receipt made in the cashier window
// (the F6 action) is run by the engine through the real device server and
// the Vaviza-M plug-in on the emulated register, and shows in the history.
#include "mainconsolefixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QHostAddress>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTimer>

#include "freeport.h"
#include "qfixedpaths.h"
#include "vavizaemulator.h"
#include "xprintdialog.h"

namespace {

// Copies a binary and makes it executable for its owner, since the window has to start it.
// QFile::copy() does not overwrite, so a target that already exists fails the test.
void install(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    // The file is closed when the helper returns, so its text is on disk before the window is
    // opened and the server reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

TEST_F(MainWindowTest, ACashierReceiptReachesTheEmulatedRegisterAndTheHistory)
{
    // The emulator is given an address and no port, so a random loopback address keeps runs at the
    // same time from meeting. bounded() excludes its upper end: the third number is 1 to 249, the
    // last 2 to 249.
    const QString address = QStringLiteral("127.0.%1.%2")
                                .arg(QRandomGenerator::global()->bounded(1, 250))
                                .arg(QRandomGenerator::global()->bounded(2, 250));
    vavizaemu::RegisterState initial;
    initial.startSession();
    vavizaemu::Emulator emulator(initial);
    ASSERT_TRUE(emulator.startTcp(address.toStdString())) << emulator.error();

    // The device server with the Vaviza-M plug-in where the window looks for it.
    const QString program = QFixedPaths::deviceServerProgram(QCoreApplication::applicationDirPath());
    install(builtBinaryDir() + "/QPellora", program);
    // The plug-in goes beside the program, because the configuration below names it without a
    // folder.
    install(builtBinaryDir() + "/libplugin_vaviza_qpellora.so",
            QFileInfo(program).path() + "/libplugin_vaviza_qpellora.so");
    const quint16 port = freePort();
    writeText(QFixedPaths::serverConfigPath(QFileInfo(program).path(), QString()),
              QStringLiteral("<Pellora tcpPort=\"%1\"><connection pluginLibrary=\"libplugin_vaviza_qpellora.so\" "
                             "IPAddress=\"%2\"/></Pellora>")
                  .arg(port)
                  .arg(address));
    // The window gets the same port that was written to the server's configuration. Both must be
    // in place before openWindow(), which starts the server.
    WindowSettings s;
    s.port = port;
    writeSettings(s);
    {
        OSettings settings;
        settings.kassirFIO = QStringLiteral("Кассир");
        settings.kkmModelId = 0;
        settings.saleLastNalogId = 1;
        settings.writeSettings();
    }
    auto window = openWindow();
    // Each try uses a new socket and blocks for up to 200 ms; the first connection shows that the
    // server listens.
    ASSERT_TRUE(waitWithEvents([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    })) << "the window started the device server";

    // The cashier window runs modally: the sale is made inside its loop.
    bool sold = false;
    QTimer cashier;
    QObject::connect(&cashier, &QTimer::timeout, [&] {
        // No modal widget is there until the dialog is up, so the timer simply tries again 10 ms
        // later.
        auto *dialog = qobject_cast<XPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the click, so that events handled during it cannot make the sale twice.
        cashier.stop();
        dialog->findChild<QComboBox *>("cbPayTypeID")->setCurrentIndex(3); // full settlement
        // 4550 hundredths times 2000 thousandths is 4550 * 2000 / 1000 = 9100, the total expected
        // in the register.
        dialog->addPosition({QStringLiteral("Хлеб"), 4550, QStringLiteral("45,50"), 2000, QStringLiteral("2,000")});
        dialog->findChild<QPushButton *>("pushButton")->click();
        sold = true;
        dialog->done(QDialog::Accepted);
    });
    cashier.start(10);
    // Returns only after the dialog is closed by the timer's handler.
    trigger(*window, "actionPrintCheck"); // F6
    ASSERT_TRUE(sold);

    ASSERT_TRUE(waitWithEvents([&] { return emulator.state().closedReceipts.size() == 1; }, 120000));
    EXPECT_EQ(emulator.state().closedReceipts.front().total, 9100);

    // The receipt's rows are in the history, each answered with id 0.
    QStringList commands;
    // The register may close the receipt before the last answer is stored, so the whole table is
    // read anew on each try. An empty table leaves allZero true; asking for CloseCheckV2 as well
    // keeps that from passing.
    ASSERT_TRUE(waitWithEvents([&] {
        commands.clear();
        QSqlQuery query(QStringLiteral("SELECT command, result FROM log WHERE filename LIKE 'checkmanual-%' "
                                       "ORDER BY datetime"));
        bool allZero = true;
        while (query.next()) {
            QDomDocument request, answer;
            request.setContent(query.value(0).toString());
            answer.setContent(query.value(1).toString().simplified());
            commands << request.documentElement().firstChildElement().tagName();
            allZero = allZero && answer.documentElement().firstChildElement("error").attribute("id") == "0";
        }
        return allZero && commands.contains("CloseCheckV2");
    }, 60000)) << commands.join(' ').toStdString();
    EXPECT_EQ(commands.first(), "OpenCheck");
    EXPECT_TRUE(commands.contains("Sale")) << commands.join(' ').toStdString();
}
