/*
 * Checks how XPelloraProcess decides whether to start the device server, with what arguments, and
 * how it stops it. Each test writes the settings under a temporary root before it creates the
 * process object. Where a start is tried with a program present, a stub server takes the real
 * one's place and records each run as its folder, a bar and its arguments. The runs add up over a
 * test, so a restart is seen as a second entry.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "qfixedpaths.h"
#include "stubdeviceserver.h"
#include "temproot.h"
#include "waituntil.h"
#include "xpelloraprocess.h"

namespace {

void writeSettings(const TempRoot &root, bool useKkm, bool debug)
{
    // The settings path already begins with the root, so that part is cut off before root.file()
    // gets it; otherwise the root would appear twice.
    QFile ini(root.file(QFixedPaths::operatorSettingsPath(QCoreApplication::applicationDirPath())
                            .mid(root.path().size())));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Connect]\nisUseKkm=%1\n[Other]\nisDebugOn=%2\n")
                  .arg(useKkm ? "true" : "false", debug ? "true" : "false")
                  .toUtf8());
}

} // namespace

TEST(DeviceServerProcess, StartsWithArgumentsInItsFolderAndStops)
{
    TempRoot root;
    writeSettings(root, true, true);
    StubDeviceServer stub(root);
    // The first argument stands for the program's own name; the recorded run shows it is not
    // handed on to the server.
    XPelloraProcess process(nullptr, {"QPellora.Dozeriduzu"});
    process.slotSetConfigNum("2");
    process.start();
    ASSERT_TRUE(stub.waitForRuns(1));
    EXPECT_EQ(stub.runs().first(), stub.folder() + "|--d --configNum=2");
    EXPECT_TRUE(process.isRunning());

    // A start while the server runs changes nothing.
    process.start();
    // That nothing happens can only be checked after a delay: a wrongly started second server
    // needs time to record its run.
    QThread::msleep(300);
    EXPECT_EQ(stub.runs().size(), 1);

    // Stop kills the server and the waiting thread returns.
    process.stopProcess();
    EXPECT_TRUE(process.wait(5000));

    // A restart after the stop runs it again, without a config number now gone.
    process.slotSetConfigNum("");
    process.start();
    // The first run is still in the list, so the restart is awaited as run 2 and read at index 1.
    ASSERT_TRUE(stub.waitForRuns(2));
    EXPECT_EQ(stub.runs().at(1), stub.folder() + "|--d");
    process.stopProcess();
    EXPECT_TRUE(process.wait(5000));
}

TEST(DeviceServerProcess, NothingStartsWhenDisabledOrMissing)
{
    struct Case {
        const char *name;
        bool useKkm;
        QStringList arguments;
        bool programPresent;
    };
    // Each row has one reason not to start, with the other conditions met.
    const Case cases[] = {
        {"register not in use", false, {"x"}, true},
        {"coreAutoStartOff", true, {"x", "coreAutoStartOff"}, true},
        {"no program file", true, {"x"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        writeSettings(root, c.useKkm, false);
        std::unique_ptr<StubDeviceServer> stub;
        if (c.programPresent)
            stub = std::make_unique<StubDeviceServer>(root);
        XPelloraProcess process(nullptr, c.arguments);
        process.start();
        EXPECT_TRUE(process.wait(5000)); // returns at once, nothing to wait for
        // Without a stub there is no record to look at, so for the missing program the test is
        // that wait() returns in time.
        if (stub) {
            EXPECT_TRUE(stub->runs().isEmpty());
        }
    }
}

TEST(DeviceServerProcess, ArgumentsWithoutDebug)
{
    TempRoot root;
    writeSettings(root, true, false);
    // No stub is needed, since start() is not called and only the computed arguments and path are
    // compared.
    XPelloraProcess process(nullptr, {"x"});
    EXPECT_TRUE(process.serverArguments().isEmpty());
    process.slotSetConfigNum("7");
    EXPECT_EQ(process.serverArguments(), QStringList{"--configNum=7"});
    EXPECT_EQ(process.programPath(),
              root.path() + "/usr/lib/ZelmarSoft/" +
                  QFixedPaths::installSubfolder(QCoreApplication::applicationDirPath()) +
                  "QPellora/QPellora");
}
