// The operator program as a process under a relocated root: what it says
// at start-up, and its stop by a signal, as a service manager or a user at
// the terminal stops it: it ends with status 0 and leaves nothing behind, no
// device server child (which it stops the same way), no single-instance
// segment or semaphore and no key files of them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <cstring>
#include <sys/ipc.h>

#include "freeport.h"
#include "temproot.h"
#include "waituntil.h"

namespace {

void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

void copyExecutable(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Keys of the System V objects listed in /proc/sysvipc/<kind>, first column.
QList<key_t> ipcKeys(const char *kind)
{
    QFile file(QStringLiteral("/proc/sysvipc/") + kind);
    QList<key_t> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    file.readLine(); // header
    for (const QByteArray &line : file.readAll().split('\n')) {
        bool ok = false;
        const key_t key = line.simplified().split(' ').value(0).toInt(&ok);
        if (ok)
            keys << key;
    }
    return keys;
}

// The program's environment: its root, a guard key of its own, no display,
// the guard's key files in <root>/tmp.
QProcessEnvironment operatorEnvironment(const QString &root)
{
    QDir().mkpath(root + "/tmp");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLORA_ROOT", root);
    env.insert("PELLORA_SINGLEAPP_KEY", "pellora-program-" + QUuid::createUuid().toString());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", root + "/tmp");
    return env;
}

const char operatorProgram[] = "/usr/lib/ZelmarSoft/DozerIduzu/QPellora.Dozeriduzu";

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // A zombie is gone too; its parent has only not collected it yet.
    return stat.readAll().split(')').value(1).trimmed().startsWith('Z');
}

// The operator program and the device server with the recording fake
// plug-in, installed under a relocated root; their key files go into a
// temporary folder of the test's own.
class OperatorStop : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const QString root = root_.path();
        tmp_ = root + "/tmp";
        const QString bin = builtBinaryDir();
        copyExecutable(bin + "/QPellora.Dozeriduzu", root + operatorProgram);
        copyExecutable(bin + "/QPellora", root + "/usr/lib/ZelmarSoft/QPellora/QPellora");
        copyExecutable(FAKES_DIR "/libfake_kkmplugin.so", root + "/usr/lib/ZelmarSoft/QPellora/libplugin_test.so");
        const quint16 port = freePort();
        writeFile(root + "/etc/ZelmarSoft/qpellora.cfg.xml",
                  QStringLiteral("<c tcpPort=\"%1\"><connection pluginLibrary=\"libplugin_test.so\"/></c>").arg(port));
        writeFile(root + "/etc/ZelmarSoft/supervisor.ini",
                  QStringLiteral("[Connect]\nhost=127.0.0.1\nport=%1\npath=%2/work\nisUseKkm=true\n")
                      .arg(port)
                      .arg(root));

        QProcessEnvironment env = operatorEnvironment(root);
        env.insert("FAKE_KKMPLUGIN_LOG", root + "/calls.log");
        operator_.setProcessEnvironment(env);
        operator_.setProcessChannelMode(QProcess::MergedChannels);
        operator_.setStandardOutputFile(root + "/operator.out");
        operator_.start(root + operatorProgram, QStringList());
        ASSERT_TRUE(operator_.waitForStarted());
    }

    void TearDown() override
    {
        if (operator_.state() != QProcess::NotRunning) {
            operator_.kill();
            operator_.waitForFinished();
        }
        if (child_ > 0 && !processGone(child_))
            ::kill(pid_t(child_), SIGKILL);
    }

    QString output() const { return readText(root_.path() + "/operator.out"); }

    QStringList keyFiles() const
    {
        return QDir(tmp_).entryList({"qipc_*"}, QDir::Files);
    }

    QTemporaryDir root_;
    QString tmp_;
    QProcess operator_;
    qint64 child_ = 0;
};

TEST_P(OperatorStop, SignalLeavesNothingBehind)
{
    // Running: the device server child answers, the guard's segment and
    // semaphore exist under keys made from their files.
    ASSERT_TRUE(waitUntil([&] { return output().contains("Сервер запущен в режиме TCP:"); }, 60000))
        << output().toStdString();
    const QRegularExpressionMatch pid = QRegularExpression("QPELLORA PID= (\\d+)").match(output());
    ASSERT_TRUE(pid.hasMatch()) << output().toStdString();
    child_ = pid.captured(1).toLongLong();
    ASSERT_FALSE(processGone(child_));

    const QStringList files = keyFiles();
    const QStringList memoryFile = files.filter(QRegularExpression("^qipc_sharedmemory_"));
    const QStringList semaphoreFile = files.filter(QRegularExpression("^qipc_systemsem_"));
    ASSERT_EQ(memoryFile.size(), 1) << files.join(' ').toStdString();
    ASSERT_EQ(semaphoreFile.size(), 1) << files.join(' ').toStdString();
    const key_t memoryKey = ftok(QFile::encodeName(tmp_ + '/' + memoryFile[0]).constData(), 'Q');
    const key_t semaphoreKey = ftok(QFile::encodeName(tmp_ + '/' + semaphoreFile[0]).constData(), 'Q');
    ASSERT_TRUE(ipcKeys("shm").contains(memoryKey));
    ASSERT_TRUE(ipcKeys("sem").contains(semaphoreKey));

    ASSERT_EQ(::kill(pid_t(operator_.processId()), GetParam()), 0);
    ASSERT_TRUE(operator_.waitForFinished(120000)) << output().toStdString();
    EXPECT_EQ(operator_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(operator_.exitCode(), 0) << output().toStdString();
    EXPECT_TRUE(output().contains(QStringLiteral("|Warning: Получен сигнал %1 (").arg(GetParam())))
        << output().toStdString();

    // The device server was asked to stop, not killed: it let its plug-in go.
    EXPECT_TRUE(waitUntil([&] { return processGone(child_); }, 10000));
    EXPECT_TRUE(output().contains("QPellora|Получен сигнал 15 (")) << output().toStdString();
    EXPECT_EQ(readText(root_.path() + "/calls.log").count("released\n"), 1);
    EXPECT_FALSE(ipcKeys("shm").contains(memoryKey));
    EXPECT_FALSE(ipcKeys("sem").contains(semaphoreKey));
    EXPECT_EQ(keyFiles(), QStringList());
}

// Without a settings file the program says where it looked and what it
// uses instead, and runs on.
TEST(OperatorStart, MissingSettingsAreReportedWithTheDefaults)
{
    QTemporaryDir root;
    copyExecutable(builtBinaryDir() + "/QPellora.Dozeriduzu", root.path() + operatorProgram);
    QProcess program;
    program.setProcessEnvironment(operatorEnvironment(root.path()));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(root.path() + "/operator.out");
    // Nothing of its own to start or ask: the test talks to no device server.
    program.start(root.path() + operatorProgram, {"coreAutoStartOff", "disableStatus"});
    ASSERT_TRUE(program.waitForStarted());

    const QString expected =
        "QPellora.Dozeriduzu|Warning: Файл настроек не найден: " + root.path()
        + "/etc/ZelmarSoft/supervisor.ini. Используются значения по умолчанию: кассовый сервер "
          "127.0.0.1:20000, рабочая папка " + root.path() + "/var/cache/ZelmarSoft/Exchange.\n";
    const auto out = [&] { return readText(root.path() + "/operator.out"); };
    EXPECT_TRUE(waitUntil([&] { return out().contains(expected); }, 30000)) << out().toStdString();

    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, OperatorStop, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
