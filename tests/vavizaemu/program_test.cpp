/*
 * Runs the built emulator program as a child process and checks it from outside: its arguments,
 * the line it prints when ready, its record and state files, its signals and exit codes.
 * startProgram() hands back the printed pty path or address, which the host needs to connect, and
 * stopProgram() ends the program and expects an orderly exit. What happened inside is read from
 * the files the program writes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "temproot.h"
#include "vavizaclient.h"
#include "vavizaemulator.h"

namespace {

constexpr int kStartMs = 5000;

QString program() { return builtBinaryDir() + "/vaviza_emulator"; }

// Starts the program and reads the one line it prints when it is ready.
bool startProgram(QProcess &p, const QStringList &args, QString *line)
{
    p.start(program(), args);
    if (!p.waitForStarted(kStartMs))
        return false;
    // One read may bring only part of the line, so this goes on until a line end is there.
    // kStartMs bounds each wait, not the whole loop.
    while (!p.canReadLine())
        if (!p.waitForReadyRead(kStartMs))
            return false;
    *line = QString::fromUtf8(p.readLine()).trimmed();
    return true;
}

void stopProgram(QProcess &p)
{
    // Sends SIGTERM on Unix. A program killed by the signal would count as CrashExit, so the
    // checks below demand that it handles the signal and leaves with code 0.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(kStartMs));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

} // namespace

TEST(EmulatorProgram, PtyWithFaultAndRecord)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("record.txt");
    QProcess p;
    QString path;
    ASSERT_TRUE(startProgram(p, {"--pty", "--record", record, "--fault", "error:cmd=e0,code=0x4e"}, &path));
    ASSERT_TRUE(path.startsWith("/dev/")) << path.toStdString();

    VavizaClient host;
    ASSERT_TRUE(host.openPty(path.toStdString()));
    // The fault acts once: it refuses the first opening and lets the second through.
    EXPECT_EQ(host.command(0xE0, 30).error(), 0x4E);
    EXPECT_EQ(host.command(0xE0, 30).error(), 0);
    host.close();
    // The program ends before the record is read, so that no line is still to be written.
    stopProgram(p);

    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(" START pty " + path + "\n"));
    EXPECT_TRUE(text.contains(" FAULT error e0 code 4e\n"));
    // The password 30 goes out low byte first as 1e 00 00 00, and the check byte is 05 ^ e0 ^ 1e =
    // fb.
    EXPECT_TRUE(text.contains(" RX 02 05 e0 1e 00 00 00 fb\n"));
    EXPECT_TRUE(text.contains(" CMD e0 pswd=30 data= -> err=00 answer=1e\n"));
    EXPECT_TRUE(text.contains(" PRINT register SESSION 1 OPENED\n"));
}

TEST(EmulatorProgram, SignalsSwitchTheRegisterOffAndOn)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("record.txt");
    // A signal has no reply, so its line in the record tells when it has taken effect. The file is
    // opened anew on every try to see what was added.
    const auto recorded = [&](const char *text) {
        return vavizaemu::Emulator::waitUntil(
            [&] {
                QFile f(record);
                return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
            },
            kStartMs);
    };
    QProcess p;
    QString path;
    ASSERT_TRUE(startProgram(p, {"--pty", "--record", record}, &path));
    VavizaClient host;
    ASSERT_TRUE(host.openPty(path.toStdString()));

    ::kill(pid_t(p.processId()), SIGUSR1);
    ASSERT_TRUE(recorded(" POWER off\n"));
    host.write({0x05});
    EXPECT_EQ(host.readByte(VavizaClient::kQuietMs), -1);

    ::kill(pid_t(p.processId()), SIGUSR2);
    ASSERT_TRUE(recorded(" POWER on\n"));
    EXPECT_EQ(host.enq(), 0x15);
    stopProgram(p);
}

TEST(EmulatorProgram, TcpWithStartingStateAndStateFile)
{
    QTemporaryDir dir;
    const QString stateFile = dir.filePath("state.txt");
    const auto state = [&] {
        QFile f(stateFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QProcess p;
    QString line;
    ASSERT_TRUE(startProgram(p, {"--tcp", "127.0.0.43:0", "--receipt-open=1", "--submode", "3",
                                 "--operator-password", "7", "--cash", "5000", "--state", stateFile},
                             &line));
    ASSERT_TRUE(line.startsWith("127.0.0.43:")) << line.toStdString();
    // 24 is 8 for an open receipt plus the receipt type 1 shifted left by four bits; status byte
    // 17 below shows the same value as 0x18.
    EXPECT_TRUE(state().contains("mode=24\nsubmode=3\n"));
    EXPECT_TRUE(state().contains("\ncash=5000\n"));

    VavizaClient host;
    ASSERT_TRUE(host.connectTcp("127.0.0.43", uint16_t(line.mid(11).toUInt())));
    const auto status = host.command(0x11, 7);
    ASSERT_EQ(status.answer.size(), 51u);
    EXPECT_EQ(status.answer[17], 0x18);
    EXPECT_EQ(status.answer[18], 3);
    EXPECT_EQ(fromLe(host.command(0x1A, 7, {241}).data(), 1, 6), 5000u);
    EXPECT_EQ(host.command(0x88, 7).error(), 0);
    // The state file may be written after the answer has gone out, so the test polls for it. Mode
    // 2 is the open session without a receipt, since the cancelled receipt is gone.
    EXPECT_TRUE(vavizaemu::Emulator::waitUntil([&] { return state().startsWith("mode=2\n"); }, kStartMs))
        << state().toStdString();
    EXPECT_TRUE(state().contains("\noperation.148=1\n"));
    stopProgram(p);
}

TEST(EmulatorProgram, RefusesBadCommandLinesAndOtherAddresses)
{
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Exit code 2 stands for arguments that are malformed, missing or in conflict, 1 for a
    // well-formed address that the emulator refuses to serve.
    const Case cases[] = {
        {{}, 2},
        {{"--pty", "--tcp", "127.0.0.1"}, 2},
        {{"--pty", "--fault", "fire"}, 2},
        {{"--pty", "--fault", "nak:times=0"}, 2},
        {{"--tcp", "127.0.0.1:99999"}, 2},
        {{"--pty", "--receipt-open=7"}, 2},
        {{"--pty", "--submode"}, 2},
        {{"--pty", "--bogus"}, 2},
        {{"--tcp", "0.0.0.0:0"}, 1},
        {{"--tcp", "192.168.1.10"}, 1},
        {{"--tcp", "localhost"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(program(), c.args);
        ASSERT_TRUE(p.waitForFinished(kStartMs));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        // Standard output is kept for the line that says the program is ready, so a refusal may
        // write only to standard error.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
}
