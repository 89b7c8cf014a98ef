// The suite end to end: a point-of-sale client posts task lines to the
// operator program, which has the device server print them on the emulated
// register through the Vaviza-M plug-in.

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

#include "freeport.h"
#include "operatorinstallation.h"
#include "vavizaemulator.h"
#include "waituntil.h"

namespace {

// One answer line: task keyword;id;text;answer in Base64;attributes
struct AnswerLine {
    QString command;
    QString id;
    QString text;
};

// Skipping empty parts drops the piece after the final newline, so the list's size is the number
// of answer lines. QStringList::value gives an empty string for a missing field, so a short line
// fails a comparison instead of reading out of range.
QList<AnswerLine> answerLines(const QString &text)
{
    QList<AnswerLine> lines;
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(';');
        lines.append({f.value(0), f.value(1), f.value(2)});
    }
    return lines;
}

// A standard installation under a relocated root: the operator program and
// the device server with the Vaviza-M plug-in, meeting on loopback, and the
// register emulated on a loopback address of its own.
class Suite : public ::testing::Test
{
protected:
    // The emulator listens before the device server is installed with its address, and start()
    // comes after both. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override
    {
        const QString address = QStringLiteral("127.0.%1.%2")
                                    .arg(QRandomGenerator::global()->bounded(1, 250))
                                    .arg(QRandomGenerator::global()->bounded(2, 250));
        vavizaemu::RegisterState initial;
        initial.startSession();
        emulator_ = std::make_unique<vavizaemu::Emulator>(initial);
        ASSERT_TRUE(emulator_->startTcp(address.toStdString())) << emulator_->error();

        // freePort locks each port through a fresh descriptor, so the second call below cannot
        // return this port again, even within one process.
        const quint16 serverPort = freePort();
        ASSERT_TRUE(install_.installDeviceServer(serverPort, address));
        install_.configure(serverPort, freePort());
        install_.start();
        ASSERT_TRUE(install_.waitForHttp()) << install_.output().toStdString();
    }

    QString output() const { return install_.output(); }
    QString post(const QString &lines) { return install_.post(lines); }

    QTemporaryDir root_;
    // Members are built in this order: the folder exists before the installation takes its path,
    // and workDir_ reads install_. Destruction runs backwards, so the folder goes last.
    OperatorInstallation install_{root_.path()};
    std::unique_ptr<vavizaemu::Emulator> emulator_;
    const QString workDir_ = install_.workDir();
};

// 45.50 x 1 plus 80.00 x 1.5 comes to 165.50, and 200.00 paid leaves 34.50 change.
const QString saleLines = QStringLiteral("b;0;Кассир Иванова;\n"
                                         "s;Хлеб;45.50;1;1;\n"
                                         "s;Молоко;80.00;1.5;1;\n"
                                         "t;200.00;0;\n");

// Amounts are in hundredths: 4550 + 12000 = 16550, and 20000 - 16550 = 3450. The ASSERT returns
// from this helper only, and keeps front() off an empty list.
void expectReceipt(const vavizaemu::RegisterState &state)
{
    ASSERT_EQ(state.closedReceipts.size(), 1u);
    const vavizaemu::ClosedReceipt &receipt = state.closedReceipts.front();
    EXPECT_EQ(receipt.total, 4550 + 12000);
    EXPECT_EQ(receipt.cash, 20000);
    EXPECT_EQ(receipt.change, 20000 - 16550);
}

} // namespace

TEST_F(Suite, HttpTaskPrintsAReceiptAndAnXReport)
{
    const QList<AnswerLine> receipt = answerLines(post(saleLines));
    ASSERT_EQ(receipt.size(), 4) << output().toStdString();
    const char *commands[] = {"b", "s", "s", "t"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(receipt[i].command, commands[i]);
        EXPECT_EQ(receipt[i].id, "0") << receipt[i].text.toStdString();
    }
    expectReceipt(emulator_->state());

    // The x task must leave the session that SetUp started still open.
    const QList<AnswerLine> report = answerLines(post("x;\n"));
    ASSERT_EQ(report.size(), 1);
    EXPECT_EQ(report[0].command, "x");
    EXPECT_EQ(report[0].id, "0");
    EXPECT_TRUE(emulator_->state().sessionOpen);
}

TEST_F(Suite, TaskFileInTheWorkFolder)
{
    const QString task = workDir_ + "/sale.txt";
    // Written under another name and renamed once closed, so that a half-written sale.txt is never
    // there to be picked up.
    QFile part(task + ".part");
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(saleLines.toUtf8());
    part.close();
    ASSERT_TRUE(QFile::rename(task + ".part", task));
    // Nothing below waits again: once the answer exists it must already be whole and the task file
    // gone.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(task + ".answer"); }, 120000)) << output().toStdString();
    QFile answer(task + ".answer");
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    const QList<AnswerLine> lines = answerLines(QString::fromUtf8(answer.readAll()));
    ASSERT_EQ(lines.size(), 4);
    for (const AnswerLine &line : lines)
        EXPECT_EQ(line.id, "0") << line.command.toStdString() << " " << line.text.toStdString();
    EXPECT_FALSE(QFile::exists(task));
    expectReceipt(emulator_->state());
}

// A goods name with markup characters is sold as written, and a line that
// needs no register is answered at once.
TEST_F(Suite, MarkupInANameIsSoldAsWrittenAndEveryLineIsAnswered)
{
    // There is no t line yet, so the receipt is still open and its goods are in state.receipt, not
    // in closedReceipts.
    const QList<AnswerLine> sale = answerLines(post("b;0;Кассир;\ns;M&M's <мини>;10;1;1;\n"));
    ASSERT_EQ(sale.size(), 2) << output().toStdString();
    EXPECT_EQ(sale[1].id, "0") << sale[1].text.toStdString();
    {
        const vavizaemu::RegisterState state = emulator_->state();
        ASSERT_EQ(state.receipt.items.size(), 1u);
        std::string name = state.receipt.items[0].name;
        // Strips trailing spaces. For a name of spaces alone the search gives npos, npos + 1 is 0,
        // and the whole name is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        EXPECT_EQ(name, "M&M's <мини>");
    }
    const QList<AnswerLine> close = answerLines(post("t;10;0;\ne;\n"));
    ASSERT_EQ(close.size(), 2);
    EXPECT_EQ(close[0].id, "0") << close[0].text.toStdString();
    EXPECT_EQ(close[1].command, "e");
    EXPECT_EQ(close[1].id, "0");
    ASSERT_EQ(emulator_->state().closedReceipts.size(), 1u);

    const QList<AnswerLine> alone = answerLines(post("e;\n"));
    ASSERT_EQ(alone.size(), 1) << "answered, not left to the client's time-out";
    EXPECT_EQ(alone[0].text, "Чек завершён");
}
