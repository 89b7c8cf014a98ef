// The manual command window's files run through the real task engine thread
// against the fake device server: what the server reads, in press order.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QThread>

#include "consolewindow.h"
#include "fakedeviceserver.h"
#include "osettings.h"
#include "qkkmcontrolprotocol.h"
#include "temproot.h"
#include "waituntil.h"
#include "xcommandsdialog.h"
#include "xmonitoringthread.h"

namespace {

using Command = QControlProtocol::kkmCommand;

// Bounds of waits for the engine thread; they only end a failing test.
const int engineRunMs = 60000;
const int engineStopMs = 30000;

// The engine's own polls of the register, which run beside the task files.
bool isPoll(const Command &command)
{
    return command.type == QControlProtocol::cmdGetDeviceStatus || command.type == QControlProtocol::cmdGetMoneyReg
           || command.type == QControlProtocol::cmdGetNotClearedSumma;
}

// Parses each raw request as XML and keeps the commands that are not polls, in the order the
// server received them. Without this filter the engine's status requests would land between the
// task commands at random and shift their indexes.
QList<Command> taskCommands(const QList<QByteArray> &requests)
{
    QList<Command> commands;
    for (const QByteArray &request : requests) {
        QDomDocument doc;
        doc.setContent(request);
        const Command command = QKkmControlProtocol().parseCommand(doc);
        if (!isPoll(command))
            commands << command;
    }
    return commands;
}

} // namespace

// The whole path is covered here: a button press writes a task file, the engine thread picks it up
// from the shared work folder, and the server records the resulting request. Settings are stored
// first, because both the window and the engine depend on them.
TEST(CommandWindowWithEngine, ASaleAndAnXReportReachTheDeviceServerInPressOrder)
{
    TempRoot root;
    FakeDeviceServer server;
    // Every answer says the register is online with an open shift.
    server.setDefaultReply(FakeDeviceServer::Reply::answer(FakeDeviceServer::answerDocument(
        0, QStringLiteral("Ошибок нет"), QStringLiteral("getDeviceStatus"),
        {{"isOnline", "1"}, {"isSessionOpen", "1"}, {"currentDocNumber", "1"}})));
    {
        OSettings settings;
        // This must be the folder given to setPathWorkDir() below, otherwise the window would
        // write where the engine does not look.
        settings.path = root.path() + "/work";
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.isUseKkm = true;
        settings.timeOutScan = 0;
        settings.writeSettings();
    }

    XMonitoringThread engine(XMonitoringThread::workModeConsole);
    engine.setQpelloraAddress(QStringLiteral("127.0.0.1"), server.port());
    engine.setPathWorkDir(root.path() + "/work");
    // Caps each pause of the engine at 20 ms, so its waits hardly lengthen the test, while shorter
    // pauses keep their length.
    engine.setSleeper([](int ms) { QThread::msleep(ulong(qMin(ms, 20))); });
    engine.start();

    XCommandsDialog window;
    window.show();
    setField(&window, "leKassirName", "Иванов");
    press(&window, "btnOpenSaleCheck");
    setField(&window, "leSaleTitle", "Хлеб");
    setField(&window, "leSalePrice", "4550");
    setField(&window, "leSaleAmount", "2000");
    setField(&window, "sbSectionNumber", "2");
    press(&window, "btnSale");
    setField(&window, "leSaleSumma", "10000");
    setField(&window, "sbSalePayType", "3"); // by card
    press(&window, "btnPayCheck");
    press(&window, "btnXReport");

    // The test is for at least four, not exactly four, so that a surplus command also ends the
    // wait and then fails the size check below.
    const bool allRun = waitUntil([&] { return taskCommands(server.requests()).size() >= 4; }, engineRunMs);
    // The thread is stopped and joined before the first fatal assertion, which returns from the
    // test: destroying a QThread that is still running aborts the program.
    engine.terminate();
    EXPECT_TRUE(engine.wait(engineStopMs));
    ASSERT_TRUE(allRun) << "requests seen: " << server.requests().size();

    const QList<Command> commands = taskCommands(server.requests());
    ASSERT_EQ(4, commands.size());
    EXPECT_EQ(QControlProtocol::cmdOpenCheck, commands[0].type);
    EXPECT_EQ("Иванов", commands[0].params.value("operator"));
    EXPECT_EQ(QControlProtocol::cmdSale, commands[1].type);
    EXPECT_EQ("Хлеб", commands[1].params.value("Text"));
    EXPECT_EQ("4550", commands[1].params.value("Price"));
    EXPECT_EQ("2000", commands[1].params.value("Amount"));
    EXPECT_EQ("2", commands[1].params.value("Group"));
    EXPECT_EQ(QControlProtocol::cmdCloseCheck, commands[2].type);
    // Pay type 3 puts the whole 10000 into Summa4 and leaves the cash sum at 0.
    EXPECT_EQ("0", commands[2].params.value("SummaCash"));
    EXPECT_EQ("10000", commands[2].params.value("Summa4"));
    EXPECT_EQ(QControlProtocol::cmdXReport, commands[3].type);
}
