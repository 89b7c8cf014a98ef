// Faults in the middle of a receipt, end to end: the operator program takes
// task files from its work folder and has the device server print them on
// the emulated register through the Vaviza-M plug-in. The operator is started
// with "coreAutoStartOff" so the test owns the device server process: it
// kills and restarts it where the watchdog would (the watchdog's timing has
// its own test with a clock seam).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

#include "operatorinstallation.h"
#include "vavizabench.h"
#include "waituntil.h"

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &path, const QString &text, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    ASSERT_TRUE(file.open(mode)) << path.toStdString();
    file.write(text.toUtf8());
}

// Answer lines: keyword;id;text;...
QStringList answerIds(const QString &answer)
{
    QStringList ids;
    for (const QString &line : answer.split('\n', Qt::SkipEmptyParts))
        ids << line.section(';', 0, 0) + '=' + line.section(';', 1, 1);
    return ids;
}

size_t commandsOf(const vavizaemu::Emulator &emulator, int code)
{
    size_t n = 0;
    for (const auto &command : emulator.commands())
        n += command.code == code && !command.faulted;
    return n;
}

constexpr int itemCommand = 0xFF46;
constexpr int closeCommands[] = {0x85, 0xFF45};
constexpr int cancelCommand = 0x88;

class OperatorFault : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vavizaemu::RegisterState initial;
        initial.startSession();
        ASSERT_EQ(bench_.startEmulator(initial).toStdString(), "");
        ASSERT_EQ(bench_.startServer().toStdString(), "");

        // The test owns the device server: the operator does not start one.
        operator_ = std::make_unique<OperatorInstallation>(server_.root());
        operator_->configure(serverPort_);
        workDir_ = operator_->workDir();
        operator_->start({"coreAutoStartOff"});
        ASSERT_EQ(operator_->process().state(), QProcess::Running);
    }

    std::string log() { return operator_->output().toStdString(); }

    // Puts a whole task file into the work folder the way writers should.
    void putTask(const QString &name, const QString &lines)
    {
        writeText(workDir_ + "/" + name + ".part", lines);
        ASSERT_TRUE(QFile::rename(workDir_ + "/" + name + ".part", workDir_ + "/" + name));
    }

    QString waitForAnswer(const QString &name)
    {
        const QString path = workDir_ + "/" + name + ".answer";
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(path); }, 120000)) << log();
        // The engine writes it whole; give a partial writer no chance to fool us.
        QString answer;
        waitUntil([&] { return (answer = readText(path)).endsWith('\n'); }, 5000);
        return answer;
    }

    VavizaBench bench_;
    std::unique_ptr<vavizaemu::Emulator> &emulator_ = bench_.emulator;
    ServerInstallation &server_ = bench_.install;
    const quint16 serverPort_ = bench_.port;
    QString workDir_;
    std::unique_ptr<OperatorInstallation> operator_;
};

const QString receiptLines = QStringLiteral("b;0;Кассир;\n"
                                            "s;Хлеб;45.50;1;1;\n"
                                            "s;Молоко;80.00;1;1;\n"
                                            "t;200.00;0;\n");

} // namespace

// Guaranteed: the task file is answered exactly once, one line per task
// line; the lines the dead server never answered carry an error, never
// success; nothing is sent twice, after the restart either. The restarted
// plug-in cancels the receipt left hanging, and the status says so: session
// open, no receipt, nothing closed.
TEST_F(OperatorFault, DeviceServerKilledInTheMiddleOfAReceipt)
{
    // The second item is carried out, but its answer is held back.
    emulator_->addFault("delay-answer:ms=4000,cmd=ff46,skip=1");
    putTask("sale.txt", receiptLines);
    ASSERT_TRUE(vavizaemu::Emulator::waitUntil([&] { return commandsOf(*emulator_, itemCommand) >= 2; }, 60000))
        << log();
    server_.process().kill();
    ASSERT_TRUE(server_.process().waitForFinished(10000));

    const QString answer = waitForAnswer("sale.txt");
    const QStringList ids = answerIds(answer);
    ASSERT_EQ(ids.size(), 4) << answer.toStdString();
    EXPECT_EQ(ids[0], "b=0");
    EXPECT_EQ(ids[1], "s=0");
    EXPECT_NE(ids[2], "s=0") << answer.toStdString();
    EXPECT_NE(ids[3], "t=0") << answer.toStdString();
    EXPECT_FALSE(QFile::exists(workDir_ + "/sale.txt"));

    ASSERT_EQ(bench_.startServer().toStdString(), "");
    putTask("status.txt", "d;\n");
    const QString status = waitForAnswer("status.txt");
    EXPECT_TRUE(status.startsWith("d;0;")) << status.toStdString();
    EXPECT_TRUE(status.contains("getDeviceStatus.modeFR=2;")) << status.toStdString();

    // Nothing of the first task ran again, and its answer file was not rewritten.
    EXPECT_EQ(commandsOf(*emulator_, itemCommand), 2u);
    for (int close : closeCommands)
        EXPECT_EQ(commandsOf(*emulator_, close), 0u);
    EXPECT_EQ(commandsOf(*emulator_, cancelCommand), 1u);
    EXPECT_FALSE(emulator_->state().receipt.open);
    EXPECT_TRUE(emulator_->state().closedReceipts.empty());
    EXPECT_EQ(readText(workDir_ + "/sale.txt.answer"), answer);
}

// Guaranteed: a task file that a writer is still filling when the engine
// first sees it is not executed in part; once whole it is executed whole and
// answered once.
TEST_F(OperatorFault, HalfWrittenTaskFileIsNotExecutedHalf)
{
    // The engine is up and scanning.
    putTask("status.txt", "d;\n");
    ASSERT_TRUE(waitForAnswer("status.txt").startsWith("d;0;"));

    const QString path = workDir_ + "/slow.txt";
    // Several scans see the file while it grows, a piece every 400 ms.
    const QStringList pieces = receiptLines.split('\n', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        for (const QString &half : {piece.left(piece.size() / 2), piece.mid(piece.size() / 2) + '\n'}) {
            writeText(path, half, QIODevice::Append);
            QThread::msleep(400);
            ASSERT_TRUE(QFile::exists(path)) << "taken while being written: " << log();
        }
    }
    const QStringList ids = answerIds(waitForAnswer("slow.txt"));
    EXPECT_EQ(ids, QStringList({"b=0", "s=0", "s=0", "t=0"}));
    const vavizaemu::RegisterState state = emulator_->state();
    ASSERT_EQ(state.closedReceipts.size(), 1u);
    EXPECT_EQ(state.closedReceipts.front().items, 2u);
    EXPECT_EQ(state.closedReceipts.front().total, 4550 + 8000);
    EXPECT_FALSE(state.receipt.open);
}

// Guaranteed: when the answer file cannot be written (a full disk, a
// read-only folder; here a folder stands in its place) the task is run once,
// the failure is logged with the whole answer, and the engine goes on.
TEST_F(OperatorFault, AnswerThatCannotBeWrittenIsLoggedWhole)
{
    ASSERT_TRUE(QDir().mkpath(workDir_ + "/blocked.txt.answer"));
    putTask("blocked.txt", "d;\n");
    ASSERT_TRUE(waitUntil([&] { return log().find("Не могу записать файл-ответ") != std::string::npos; }, 60000))
        << log();
    const std::string text = log();
    const size_t at = text.find("Не могу записать файл-ответ");
    EXPECT_NE(text.find("\nd;0;", at), std::string::npos) << text.substr(at, 300);
    EXPECT_FALSE(QFile::exists(workDir_ + "/blocked.txt"));

    putTask("next.txt", "d;\n");
    EXPECT_TRUE(waitForAnswer("next.txt").startsWith("d;0;"));
}
