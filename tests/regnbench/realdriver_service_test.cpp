// The low-level and service pages' buttons on the real driver library and
// the emulated register: the raw command with its time-outs, the clock, the
// date the register wants confirmed, the connector test and the service
// commands, which clear or print only on the emulator.
#include "driverlog.h"
#include "modalanswer.h"
#include "realdriverwindow.h"
#include "windowlock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimeEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace Cmd = regnemu::Cmd;
using RM = regnemu::RegisterModel;

// The driver writes its log into a folder of this test program.
const std::string logFolder = logIntoTempFolder(3);

// Checks a button press at three places: the driver's log tells which values were put and in what
// order, the emulator tells which bytes arrived, and the window shows the outcome. The tests
// compare whole lists of log entries, so a put that a button has no need of fails them as much as
// a missing one.
class RealDriverService : public RealDriverWindow
{
protected:
    // The driver's entry lines of the puts and commands, in order.
    static std::vector<std::string> entries(const DriverLog &log)
    {
        std::vector<std::string> found;
        // rfind() with position 0 matches at the start of the line only, so this is a prefix test:
        // ">> get_..." lines are dropped, while ">> put_TimeoutACK() 500" and ">> RunCommand()"
        // stay.
        for (const std::string &line : log.starting(">> "))
            if (line.rfind(">> get_", 0) != 0)
                found.push_back(line);
        return found;
    }
};

// The check box and the time-outs go to the driver as the page holds them.
TEST_F(RealDriverService, TheRawCommandGoesOutWithItsTimeoutsAndShowsTheAnswer)
{
    struct Row
    {
        bool waitForAnswer;
        int ack;
        int enq;
        QString answer;
    };
    // The second row changes both time-outs, the third switches off waiting for an answer and so
    // expects an empty field. The cash sum 12345 set below comes back as the digits 01 23 45 at
    // the end of the answer.
    const Row rows[] = {
        {true, 500, 5000, "55 00 00 00 00 01 23 45"},
        {true, 250, 12000, "55 00 00 00 00 01 23 45"},
        {false, 500, 5000, ""},
    };
    model.setCashSumm(12345);
    child<QLineEdit>("leCommandBuffer")->setText("91 0A 00 00");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ack);
        child<QCheckBox>("cbLowLevelNeedResultFlag")->setChecked(row.waitForAnswer);
        child<QSpinBox>("spinTimeoutACK")->setValue(row.ack);
        child<QSpinBox>("spinTimeoutENQ")->setValue(row.enq);
        // Old text in the field shows that the press replaces it, which matters most for the row
        // that expects it empty.
        child<QLineEdit>("leAnswerBuffer")->setText("earlier");
        // The emulator keeps the commands of earlier rows, so each row counts from here.
        const size_t before = commandsOf(Cmd::ReadRegister).size();
        const DriverLog log;
        pressButton(window.get(), "pbtnRunCommand");
        EXPECT_EQ(errorText(), "");
        // The order is part of the check: the flag, both time-outs and the bytes must be put
        // before the command runs.
        const std::vector<std::string> expected = {
            ">> put_NeedResultFlag() " + std::string(row.waitForAnswer ? "1" : "0"),
            ">> put_TimeoutACK() " + std::to_string(row.ack), ">> put_TimeoutENQ() " + std::to_string(row.enq),
            ">> put_CommandBuffer() 91 0A 00 00", ">> RunCommand()"};
        EXPECT_EQ(entries(log), expected) << log.text();
        const auto reads = commandsOf(Cmd::ReadRegister);
        // The command reaches the register once in each row, also when no answer is awaited. The
        // ASSERT guards the back() that follows.
        ASSERT_EQ(reads.size(), before + 1);
        EXPECT_EQ(reads.back(), (regnemu::Bytes{Cmd::ReadRegister, 0x0A, 0x00, 0x00}));
        EXPECT_EQ(child<QLineEdit>("leAnswerBuffer")->text(), row.answer);
    }

    // Refused: the register's answer still tells why.
    child<QCheckBox>("cbLowLevelNeedResultFlag")->setChecked(true);
    // Set up after the loop, so that the refusal meets this press and not one of the rows. The box
    // had to be ticked again because the last row cleared it, and without it the answer field
    // would stay empty.
    model.failNext(Cmd::ReadRegister, RM::BadRegister);
    pressButton(window.get(), "pbtnRunCommand");
    EXPECT_EQ(errorText(), "[-3901] Неверный номер регистра");
    EXPECT_EQ(child<QLineEdit>("leAnswerBuffer")->text(), "55 6C");
}

TEST_F(RealDriverService, ACommandThatIsNotHexNeverReachesTheRegister)
{
    child<QLineEdit>("leAnswerBuffer")->setText("55 00");
    // Two ways to be wrong: a character that is no hex digit, and a last byte with one digit.
    for (const char *text : {"9G", "91 0"}) {
        SCOPED_TRACE(text);
        child<QLineEdit>("leCommandBuffer")->setText(text);
        for (const char *button : {"pbtnRunCommand", "pbtnWriteData"}) {
            // Counts commands of all codes, so nothing at all may be sent by the refused press.
            const size_t before = emulator->commands().size();
            pressButton(window.get(), button);
            EXPECT_TRUE(errorText().startsWith("[-")) << button << " " << errorText().toStdString();
            EXPECT_EQ(emulator->commands().size(), before) << button;
        }
    }
}

TEST_F(RealDriverService, DataForAPortPutsOnlyThePortAndTheBytes)
{
    child<QSpinBox>("spinPortNumber")->setValue(3);
    child<QLineEdit>("leCommandBuffer")->setText("41 42 43");
    child<QCheckBox>("cbLowLevelNeedResultFlag")->setChecked(false);
    const DriverLog log;
    pressButton(window.get(), "pbtnWriteData");
    EXPECT_EQ(errorText(), "");
    // Unlike the raw command, this button puts neither the answer flag nor the time-outs, although
    // the box was just changed. The text 41 42 43 arrives as the letters A, B and C after the port
    // number 3.
    const std::vector<std::string> expected = {">> put_SlotNumber() 3", ">> put_CommandBuffer() 41 42 43",
                                               ">> WriteData()"};
    EXPECT_EQ(entries(log), expected) << log.text();
    const auto sent = commandsOf(Cmd::RawData);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front(), (regnemu::Bytes{Cmd::RawData, 3, 'A', 'B', 'C'}));
}

TEST_F(RealDriverService, TheClockComesFromTheRegisterAndTheComputer)
{
    // The year is held in two digits, so 26 is shown as 2026. The session bit is added with OR to
    // leave the other status flags as they are.
    model.edit([](RM::State &s) {
        s.clock = {26, 12, 19, 9, 30, 5};
        s.statusFlags |= 0x02;  // session open
    });
    pressButton(window.get(), "pbtnGetStatus");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(child<QDateEdit>("dateEdit")->date(), QDate(2026, 12, 19));
    EXPECT_EQ(child<QTimeEdit>("timeEdit")->time(), QTime(9, 30, 5));
    EXPECT_EQ(child<QLabel>("lbSessionState")->text(), "Смена открыта");

    // The computer's clock, into the two fields only.
    const size_t sent = emulator->commands().size();
    const QDateTime before = QDateTime::currentDateTime();
    pressButton(window.get(), "pbtnGetSystemDateTime");
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime shown(child<QDateEdit>("dateEdit")->date(), child<QTimeEdit>("timeEdit")->time());
    // The shown time must lie between the two readings taken around the press. Whole seconds are
    // compared, because a field without milliseconds would seem earlier than a reading of, say,
    // 12:00:00.900 in the same second.
    EXPECT_GE(shown.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    EXPECT_LE(shown.toSecsSinceEpoch(), after.toSecsSinceEpoch());
    EXPECT_EQ(emulator->commands().size(), sent);
}

TEST_F(RealDriverService, ADateTheRegisterDoubtsIsSentAgainOnlyWhenConfirmed)
{
    struct Row
    {
        const char *answer;
        size_t commands;
        QString error;
    };
    // Confirming sends the command a second time and clears the error; cancelling leaves one
    // command and the register's error in the label.
    const Row rows[] = {
        {"OK", 2, ""},
        {"Cancel", 1, "[-3893] Требуется подтверждение ввода даты"},
    };
    model.setStream(Cmd::SetDateTime, {{}});
    child<QDateEdit>("dateEdit")->setDate(QDate(2026, 12, 19));
    child<QTimeEdit>("timeEdit")->setTime(QTime(23, 59, 58));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.answer);
        const size_t before = commandsOf(Cmd::SetDateTime).size();
        model.failNext(Cmd::SetDateTime, RM::DateNeedsConfirmation);
        // Has to exist before the press, which does not return until the question is answered.
        ModalAnswer question(row.answer);
        std::unique_ptr<ModalAnswer> again;
        // The second answerer is made while the first question is open, so it is there for a
        // further one. That it is still unanswered after the press shows that the question came
        // once, also when the date was sent again.
        question.inspect([&](QWidget *) { again = std::make_unique<ModalAnswer>("Cancel"); });
        pressButton(window.get(), "pbtnSetDate");
        ASSERT_TRUE(question.answered()) << question.error().toStdString();
        EXPECT_EQ(question.title(), "Ввод даты");
        EXPECT_EQ(question.text(), "Требуется подтверждение ввода даты");
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->answered());
        EXPECT_EQ(errorText(), row.error);
        const auto sent = commandsOf(Cmd::SetDateTime);
        ASSERT_EQ(sent.size() - before, row.commands);
        // The repeated command must carry the same bytes. Each decimal pair is written as hex
        // digits: 19.12.2026 23:59:58 gives 19 12 26 23 59 58.
        for (size_t i = before; i < sent.size(); ++i)
            EXPECT_EQ(sent[i], (regnemu::Bytes{Cmd::SetDateTime, 0x19, 0x12, 0x26, 0x23, 0x59, 0x58}));
    }
}

TEST_F(RealDriverService, TheConnectorTestAnswersInABoxOrInTheErrorLabel)
{
    struct Row
    {
        int fault;  // the register's error, 0: none
        QMessageBox::Icon icon;
        QString boxText;
        QString label;
    };
    // NoIcon stands for no box at all: an unsupported command is told in the error label, while
    // success and a missing link are told in a box and leave the label empty.
    const Row rows[] = {
        {0, QMessageBox::Warning, "Ошибок нет", ""},
        {RM::NoLinkToDevice, QMessageBox::Critical, "[-3868] Нет связи с внешним устройством", ""},
        {RM::UnknownCommand, QMessageBox::NoIcon, "", "[-12] Не поддерживается в данной версии оборудования"},
    };
    const int Ethernet = 1;
    QComboSelect(child<QComboBox>("cmbConnectorType"), Ethernet);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fault);
        if (row.fault)
            model.failNext(Cmd::TestConnector, row.fault);
        // Keeps NoIcon unless a message box opens during the press, which is how the last row is
        // checked.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalAnswer answer("OK");
        answer.inspect([&](QWidget *box) {
            if (auto *message = qobject_cast<QMessageBox *>(box))
                icon = message->icon();
        });
        const size_t before = commandsOf(Cmd::TestConnector).size();
        EXPECT_EQ(pressLocked(window.get(), "pbtnTestConnector"), "Подождите...");
        EXPECT_EQ(icon, row.icon);
        if (row.icon != QMessageBox::NoIcon) {
            EXPECT_EQ(answer.title(), "Проверка разъемов");
            EXPECT_EQ(answer.text(), row.boxText);
        }
        EXPECT_EQ(errorText(), row.label);
        const auto sent = commandsOf(Cmd::TestConnector);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back(), (regnemu::Bytes{Cmd::TestConnector, Ethernet}));
    }
}

// The register's service commands: each code reaches it once. Clearing
// and zeroing run only here, against the emulated register.
TEST_F(RealDriverService, LongServiceCommandsRunLocked)
{
    struct Row
    {
        const char *button;
        uint8_t command;
        QString notice;
    };
    enum : uint8_t { ServicePrint = 0x82, TechZero = 0x6B, InitTables = 0x71, ResetSummary = 0x77 };
    const Row rows[] = {
        {"pbtnDemoPrint", ServicePrint, "Идет печать..."},
        {"pbtnTechZero", TechZero, "Подождите..."},
        {"pbtnInitTables", InitTables, "Подождите..."},
        {"pbtnResetSummary", ResetSummary, "Подождите..."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        EXPECT_EQ(pressLocked(window.get(), row.button), row.notice);
        EXPECT_EQ(errorText(), "");
        // No earlier count is needed, as the four rows have different codes and each is sent by
        // its own button.
        EXPECT_EQ(commandsOf(row.command).size(), 1u);
    }
}

// The test run and the information print take nothing from the page.
TEST_F(RealDriverService, TestRunAndInformationPrintAreFixedReports)
{
    // These fields are changed so that a value taken from the page would show up in the log as a
    // further put or another report type.
    QComboSelect(child<QComboBox>("cmbDemoPrintPurpose"), 2);
    child<QComboBox>("cmbRegistrationReportType")->setCurrentIndex(1);
    child<QSpinBox>("spinPointPosition")->setValue(0);
    // The first pair names its type because the list's element type is deduced from it; the second
    // can then be plain braces.
    for (const auto &[button, kind] : {std::pair<const char *, int>{"pbtnTestDevice", 44}, {"pbtnPrintInfo", 43}}) {
        SCOPED_TRACE(button);
        const DriverLog log;
        pressButton(window.get(), button);
        EXPECT_EQ(errorText(), "");
        const std::vector<std::string> expected = {">> put_ReportType() " + std::to_string(kind), ">> Report()"};
        EXPECT_EQ(entries(log), expected) << log.text();
    }
}

}  // namespace
