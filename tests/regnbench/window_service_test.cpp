// The report and service slots' own paths against the recording fake
// driver: reading a data report to its end, the date the register wants
// confirmed, the connector test's boxes, the protected journal's status text,
// the raw command's answer and what a failure empties or keeps.
#include "modalanswer.h"
#include "windowslots.h"
#include "windowtest.h"

#include "extendedlineedit.h"
#include "regnvocabulary.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>

#include <memory>
#include <vector>

namespace {

// The refusal that marks the end of a report. Reading all records takes it as a normal end without
// an error; reading one record shows it as an error but keeps the text on screen.
const int NoMoreItems = -17;
const QString NoMoreItemsText = "Нет данных";

// Gives the tests one way to read and fill result widgets of different kinds, and scripts for the
// answers of the fake driver. What the slots show can then be kept in tables of widget names and
// strings.
class ServiceSlotTest : public RegnWindowTest
{
protected:
    void press(const char *button) { pressButton(window.get(), button); }

    // The text a result widget shows, whatever its kind.
    QString content(const char *name) const
    {
        // The kinds are tried in turn under the same object name. ExtendedLineEdit comes before
        // QLineEdit so that its own text() is used even where a search for QLineEdit would find
        // the widget too.
        if (auto *edit = window->findChild<ExtendedLineEdit *>(name))
            return edit->text();
        if (auto *edit = window->findChild<QLineEdit *>(name))
            return edit->text();
        if (auto *edit = window->findChild<QTextEdit *>(name))
            return edit->toPlainText();
        // QString::number() writes up to six significant digits without trailing zeros, so 17.25
        // reads "17.25" and an emptied box reads "0".
        if (auto *spin = window->findChild<QDoubleSpinBox *>(name))
            return QString::number(spin->value());
        if (auto *spin = window->findChild<QSpinBox *>(name))
            return QString::number(spin->value());
        // The recorded failure is needed: the null string returned next compares equal to "", so a
        // row that expects an empty widget would otherwise pass with a wrong name.
        ADD_FAILURE() << "no result widget " << name;
        return QString();
    }
    // The counterpart of content(), with the same kinds in the same order. Spin boxes get the text
    // converted, so "5.5" becomes 5.5, and a text that is not a number becomes 0.
    void setContent(const char *name, const QString &text)
    {
        if (auto *edit = window->findChild<ExtendedLineEdit *>(name))
            edit->setText(text);
        else if (auto *edit = window->findChild<QLineEdit *>(name))
            edit->setText(text);
        else if (auto *edit = window->findChild<QTextEdit *>(name))
            edit->setPlainText(text);
        else if (auto *spin = window->findChild<QDoubleSpinBox *>(name))
            spin->setValue(text.toDouble());
        else if (auto *spin = window->findChild<QSpinBox *>(name))
            spin->setValue(text.toInt());
        else
            ADD_FAILURE() << "no result widget " << name;
    }
    QString dataReport() const { return content("teDataReportResult"); }
    // The names of the driver operations called since the mark, in order.
    QStringList operations() const
    {
        // Cuts each entry at its bracket, so "put_Date(19, 12, 2026)" becomes "put_Date". Since it
        // starts from AllCalls, the reads are in the list as well, which allows their order to be
        // checked.
        QStringList names;
        for (const QString &call : log(AllCalls))
            names << call.left(call.indexOf('('));
        return names;
    }
    // `records` texts, each read after a successful GetRecord, then a
    // GetRecord refused with `endCode`.
    void scriptReport(const std::vector<std::wstring> &records, int endCode)
    {
        // The three queues have one entry per record and advance together. Two records give two
        // successes with two texts, and the third GetRecord falls through to the standing failure;
        // with no records the first call is refused already.
        regn->queueResults("GetRecord", std::vector<int>(records.size(), 0));
        regn->queueTexts("get_Caption", records);
        regn->queueNumbers("get_ResultCode", std::vector<std::vector<double>>(records.size(), {0.0}));
        // A standing answer, not a queued one, so a slot that went on asking past the end would be
        // refused again and its extra calls would appear in the log.
        scriptFailure("GetRecord", endCode, endCode == NoMoreItems ? NoMoreItemsText : "Ошибка ЭКЛЗ");
    }
};

// One report from first record to end. The code in endCode always stops the reading; error says
// whether it must also be shown.
struct ReportRow
{
    const char *name;
    std::vector<std::wstring> records;
    int endCode;
    // The whole text expected in the widget. Each record ends with a line feed, the last one
    // included.
    QString shown;
    bool error;
};

TEST_F(ServiceSlotTest, AllRecordsOfADataReportOneALine)
{
    // The rows separate the two ways to stop. At the end code the records read so far stay; after
    // another failure the two lines already read must not remain, since they would look like a
    // complete report.
    const std::vector<ReportRow> rows = {
        {"three items", {L"Заводской номер", L"Версия ПО", L"Дата"}, NoMoreItems, "Заводской номер\nВерсия ПО\nДата\n",
         false},
        {"no report begun", {}, NoMoreItems, "", false},
        {"a failure after two items", {L"Заводской номер", L"Версия ПО"}, -3, "", true},
    };
    for (const ReportRow &row : rows) {
        SCOPED_TRACE(row.name);
        scriptReport(row.records, row.endCode);
        // Old text that must go in each row, even when no record is read and the expected text is
        // empty.
        setContent("teDataReportResult", "earlier");
        window->setError("earlier");
        markLog();
        press("pbtnGetAllRecords");
        QStringList calls;
        // One call more than there are records, because the end is known only from a refused
        // GetRecord: three records take four calls.
        for (size_t i = 0; i <= row.records.size(); ++i)
            calls << "GetRecord()";
        EXPECT_EQ(log(), calls);
        EXPECT_EQ(dataReport(), row.shown);
        EXPECT_EQ(errorText(), row.error ? QString("[%1] Ошибка ЭКЛЗ").arg(row.endCode) : QString());
        EXPECT_TRUE(window->isEnabled());
    }
}

// A driver that never ends its report.
TEST_F(ServiceSlotTest, AllRecordsStopAfterTheirBound)
{
    // The slot's own limit, which also stands as a number in the message expected below; the three
    // change together.
    const int bound = 100000;
    // No refusal is scripted, so GetRecord goes on succeeding with the same text and nothing but
    // the bound can end the loop.
    regn->setText("get_Caption", L"x");
    press("pbtnGetAllRecords");
    EXPECT_EQ(regn->callsOf("GetRecord").size(), size_t(bound));
    // What was read stays in view when the bound stops the reading, unlike after a failed
    // GetRecord, which empties the widget.
    EXPECT_EQ(dataReport().count('\n'), bound);
    EXPECT_TRUE(dataReport().startsWith("x\nx\n"));
    EXPECT_EQ(errorText(), "Отчёт прерван: больше 100000 записей");
    EXPECT_TRUE(window->isEnabled());
}

// Reading a single record shows the error in both rows. The code decides about the text: the end
// code leaves the last record on screen, another one clears it.
TEST_F(ServiceSlotTest, OneRecordAfterTheLastKeepsItShown)
{
    struct Row
    {
        int code;
        QString kept;
    };
    for (const Row &row : {Row{NoMoreItems, "Дата"}, Row{-3, ""}}) {
        SCOPED_TRACE(row.code);
        setContent("teDataReportResult", "Дата");
        // Both rows use the same description, so the slot has to tell the end from a failure by
        // the code and not by the text.
        const QString shown = scriptFailure("GetRecord", row.code, NoMoreItemsText);
        press("pbtnGetRecord");
        EXPECT_EQ(dataReport(), row.kept);
        EXPECT_EQ(errorText(), shown);
    }
}

// One press of the button that sets the date, with the refusals the register gives and how often
// the command may run.
struct DateRow
{
    const char *name;
    std::vector<int> codes;  // of each SetDateTime refused, in order
    // With null the test still keeps a ModalAnswer ready, but expects it to stay unused.
    const char *answer;      // the button pressed on the question; null: none expected
    int commands;            // SetDateTime calls
    int shownCode;           // the error shown; 0 for none
};

TEST_F(ServiceSlotTest, ADateTheRegisterWantsConfirmedIsAskedForOnce)
{
    // The one refusal that leads to a question. The row with -4 alone shows that other codes go
    // straight to the error line.
    const int confirm = -3893;
    const std::vector<DateRow> rows = {
        {"confirmed", {confirm}, "OK", 2, 0},
        {"cancelled", {confirm}, "Cancel", 1, confirm},
        {"refused again", {confirm, confirm}, "OK", 2, confirm},
        {"refused otherwise after confirming", {confirm, -4}, "OK", 2, -4},
        {"another refusal", {-4}, nullptr, 1, -4},
    };
    for (const DateRow &row : rows) {
        SCOPED_TRACE(row.name);
        // After the queued refusals the command succeeds.
        regn->queueResults("SetDateTime", std::vector<int>(row.codes.size(), -1));
        // The first refusal is read by the raising call and by the slot; every
        // later read sees the last code, so a question asked again would show.
        if (row.codes.size() > 1)
            regn->queueNumbers("get_ResultCode", {{double(row.codes.front())}, {double(row.codes.front())}});
        // In the "confirmed" row this code stays readable after the second SetDateTime has
        // succeeded, and still no error may be shown.
        regn->setNumbers("get_ResultCode", {double(row.codes.back())});
        regn->setText("get_ResultDescription", L"Дата");
        child<QDateEdit>("dateEdit")->setDate(QDate(2026, 12, 19));
        child<QTimeEdit>("timeEdit")->setTime(QTime(23, 59, 58));
        window->setError("earlier");
        markLog();

        // Created in each row, so that a question nobody expects is cancelled and then reported by
        // the answered() check below.
        ModalAnswer question(row.answer ? row.answer : "Cancel");
        std::unique_ptr<ModalAnswer> another;
        // The second answerer is created once the first box is open, so it cannot take that box
        // itself. It waits for a repeated question, which must not come.
        question.inspect([&](QWidget *) { another = std::make_unique<ModalAnswer>("Cancel"); });
        press("pbtnSetDate");

        EXPECT_EQ(question.answered(), row.answer != nullptr);
        if (row.answer) {
            EXPECT_EQ(question.title(), "Ввод даты");
            EXPECT_EQ(question.text(), "Требуется подтверждение ввода даты");
            // It is null if the callback never ran, so this has to stop the test before the next
            // line dereferences it.
            ASSERT_NE(another, nullptr);
            EXPECT_FALSE(another->answered());
        }
        QStringList expected = {"put_Date(19, 12, 2026)", "put_Time(23, 59, 58)"};
        // The date and time are put once and the command alone is repeated: a confirmed date logs
        // two puts and then SetDateTime() twice.
        for (int i = 0; i < row.commands; ++i)
            expected << "SetDateTime()";
        EXPECT_EQ(log(), expected);
        EXPECT_EQ(errorText(), row.shownCode ? QString("[%1] Дата").arg(row.shownCode) : QString());
    }
}

// Either box and text or label describes a row: a result goes to a message box or to the error
// line, not to both. NoIcon in box means that no box is expected.
struct ConnectorRow
{
    int code;  // 0: the test passed
    QMessageBox::Icon box;
    QString text;
    QString label;
};

TEST_F(ServiceSlotTest, ConnectorTestOutcomes)
{
    const QString fault = "Ошибка разъема";
    // The neighbours -3800 and -3799 lie on either side of the limit between box and error line. A
    // passed test opens a box too, with the warning icon.
    const std::vector<ConnectorRow> rows = {
        {0, QMessageBox::Warning, "Ошибок нет", ""},
        {-3800, QMessageBox::Critical, "[-3800] " + fault, ""},
        {-3860, QMessageBox::Critical, "[-3860] " + fault, ""},
        {-3799, QMessageBox::NoIcon, "", "[-3799] " + fault},
        {-6, QMessageBox::NoIcon, "", "[-6] " + fault},
    };
    for (const ConnectorRow &row : rows) {
        SCOPED_TRACE(row.code);
        // Removes the refusal of the previous row. It has to come before scriptFailure(), which
        // would otherwise be undone.
        regn->setResult("TestConnector", 0);
        if (row.code)
            scriptFailure("TestConnector", row.code, fault);
        window->setError("earlier");
        // Stays NoIcon when no box opens, which is just what the rows without a box expect.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalAnswer answer("OK");
        // The icon is read while the box is open, since the box need not exist any more when the
        // press returns. A dialog of another class leaves NoIcon and so fails the comparison.
        answer.inspect([&](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                icon = box->icon();
        });
        press("pbtnTestConnector");
        EXPECT_EQ(answer.answered(), row.box != QMessageBox::NoIcon);
        EXPECT_EQ(icon, row.box);
        if (answer.answered()) {
            EXPECT_EQ(answer.title(), "Проверка разъемов");
            EXPECT_EQ(answer.text(), row.text);
        }
        // Where a box told the result the line must be empty, so the old "earlier" has to be gone
        // in those rows too.
        EXPECT_EQ(errorText(), row.label);
        EXPECT_TRUE(window->isEnabled());
    }
}

struct FlagsRow
{
    int flags;
    QString lines;
};

TEST_F(ServiceSlotTest, ProtectedJournalStatusText)
{
    // 0x4C and 0xB3 are complements, so between them each line appears in both of its forms. The
    // four rows also run through the four values of the lowest two bits, which select the first
    // line. The heading has two lower-case hex digits, so 1 is written 01h.
    const std::vector<FlagsRow> rows = {
        {0x4C, "Флаги (4ch):\n- продажа\n- архив открыт\n- ЭКЛЗ/ФН активирована\n- нет отчета\n- документ закрыт\n"
               "- смена открыта\n- нет ошибки"},
        {0xB3, "Флаги (b3h):\n- возврат покупки\n- архив закрыт\n- ЭКЛЗ/ФН не активирована\n- снимается отчет\n"
               "- документ открыт\n- смена закрыта\n- есть ошибка"},
        {0x01, "Флаги (01h):\n- покупка\n- архив закрыт\n- ЭКЛЗ/ФН не активирована\n- нет отчета\n"
               "- документ закрыт\n- смена закрыта\n- нет ошибки"},
        {0x02, "Флаги (02h):\n- возврат продажи\n- архив закрыт\n- ЭКЛЗ/ФН не активирована\n- нет отчета\n"
               "- документ закрыт\n- смена закрыта\n- нет ошибки"},
    };
    // Expected on screen as 1234.57, so the last digits show that the sum is rounded and not cut
    // off.
    regn->setNumbers("get_Summ", {1234.5678});
    regn->setNumbers("get_Session", {15});
    // A serial number that looks like a placeholder stays as it is.
    regn->setText("get_SerialNumber", L"0000%2");
    regn->setNumbers("get_EKLZKPKNumber", {301});
    // Day, month, year, in the order the fake hands them out. The time below has single digits, so
    // the expected 08:05:03 also checks the padding.
    regn->setNumbers("get_Date", {19, 12, 2026});
    regn->setNumbers("get_Time", {8, 5, 3});
    for (const FlagsRow &row : rows) {
        SCOPED_TRACE(row.flags);
        regn->setNumbers("get_EKLZFlags", {double(row.flags)});
        // Without a new mark the reads of the previous row would still be in operations().
        markLog();
        press("pbtnEKLZStatus");
        EXPECT_EQ(content("teEKLZStatus"),
                  "Номер текущей/новой смены: 15\nИтог текущего документа: 1234.57\n"
                  "Дата последней операции: 19.12.2026\nВремя последней операции: 08:05:03\n"
                  "Номер КПК последней операции: 301\nЗаводской номер ЭКЛЗ/ФН: 0000%2\n\n" + row.lines);
        QStringList reads = operations();
        // The serial number is checked apart from the others, so it may be read more than once:
        // its entries are all dropped here, and the position of the first one is checked below.
        reads.removeAll("get_SerialNumber");
        EXPECT_EQ(reads, (QStringList{"EKLZGetStatus", "get_Summ", "get_Session", "get_EKLZKPKNumber",
                                      "get_EKLZFlags", "get_Date", "get_Time"}));
        // Index 3 places it after the command, the sum and the session.
        EXPECT_EQ(operations().indexOf("get_SerialNumber"), 3);
    }
}

TEST_F(ServiceSlotTest, KpkAndUnitVersionTexts)
{
    regn->setNumbers("get_EKLZKPKNumber", {77});
    regn->setNumbers("get_EKLZKPK", {123456});
    press("pbtnEKLZGetKPK");
    EXPECT_EQ(content("teEKLZStatus"), "Значение КПК #77:\n123456");

    regn->setText("get_Build", L"1234");
    regn->setText("get_VerLo", L"2");
    regn->setText("get_VerHi", L"3");
    // Drops the calls of the KPK press above, so that the list below starts with put_UnitType.
    markLog();
    press("pbtnGetUnitVersion");
    // The parts are shown as VerHi, VerLo, Build, the reverse of the order in which they are read;
    // three different values make a swap visible.
    EXPECT_EQ(content("teQueryResult"), "Версия ПО модуля: 3.2.1234\n");
    QStringList reads = operations();
    // Keeps the first occurrence of each name, so the check covers the order of the first reads
    // and allows a value to be read again.
    reads.removeDuplicates();
    EXPECT_EQ(reads, (QStringList{"put_UnitType", "GetUnitVersion", "get_Build", "get_VerLo", "get_VerHi"}));
}

struct ResultRow
{
    const char *button;
    const char *widget;
    QString shown;
};

// Each row presses a button and reads one widget, so pbtnGetRange stands twice, once for each end
// of the session range.
TEST_F(ServiceSlotTest, ResultsReachTheirWidgets)
{
    regn->setText("get_Caption", L"Кассир\t1\n2\v3");
    regn->setNumbers("get_Value", {17.25});
    regn->setText("get_AnswerBuffer", L"00 45 1A");
    regn->setNumbers("get_Date", {2, 11, 2026});
    regn->setNumbers("get_DateEnd", {18, 12, 2026});
    regn->setNumbers("get_Session", {40});
    regn->setNumbers("get_SessionEnd", {55});
    // The driver's control characters appear as the form's markers.
    const QString marked = QString("Кассир") + DoubleWidthChar + "1" + PictureNumChar + "2" + BarcodeNumChar + "3";
    const std::vector<ResultRow> rows = {
        {"pbtnGetField", "leFieldValue", marked},
        {"pbtnGetCaption", "leCaption", marked},
        {"pbtnGetValue", "spinValue", "17.25"},
        {"pbtnGetRecord", "teDataReportResult", "Кассир\t1\n2\v3"},
        {"pbtnRunCommand", "leAnswerBuffer", "00 45 1A"},
        {"pbtnRunFNCommand", "leFNAnswerBuffer", "00 45 1A"},
        {"pbtnGetRange", "spinSessionFrom", "40"},
        {"pbtnGetRange", "spinSessionTo", "55"},
    };
    for (const ResultRow &row : rows) {
        SCOPED_TRACE(row.button);
        press(row.button);
        EXPECT_EQ(content(row.widget), row.shown);
        EXPECT_EQ(errorText(), "");
    }
    // Checked outside the table because content() does not read date fields. The fake gives day,
    // month, year, so {2, 11, 2026} is the second of November.
    EXPECT_EQ(child<QDateEdit>("dateFrom")->date(), QDate(2026, 11, 2));
    EXPECT_EQ(child<QDateEdit>("dateTo")->date(), QDate(2026, 12, 18));
}

// The answer is read even though the command was refused. The storage command differs: in the next
// test a refused RunFNCommand leaves the old answer standing.
TEST_F(ServiceSlotTest, ARefusedRawCommandStillShowsTheAnswer)
{
    regn->setText("get_AnswerBuffer", L"00 45");
    const QString shown = scriptFailure("RunCommand", -3, "Неверный формат команды");
    press("pbtnRunCommand");
    EXPECT_EQ(content("leAnswerBuffer"), "00 45");
    EXPECT_EQ(errorText(), shown);
}

// The text put into a widget before a refused command, and what must be there afterwards.
struct ClearingRow
{
    const char *button;
    const char *command;
    const char *widget;
    QString before;
    QString after;
};

TEST_F(ServiceSlotTest, WhatAFailureEmptiesAndWhatItKeeps)
{
    // The first seven rows lose their old content, so that it cannot pass for the result of the
    // failed command; the last five keep it. A spin box cannot be blank, so for spinValue emptied
    // means 0.
    const std::vector<ClearingRow> rows = {
        {"pbtnGetField", "GetTableField", "leFieldValue", "поле", ""},
        {"pbtnGetCaption", "GetCaption", "leCaption", "заголовок", ""},
        {"pbtnGetValue", "GetValue", "spinValue", "5.5", "0"},
        {"pbtnBeginReport", "BeginReport", "teDataReportResult", "отчет", ""},
        {"pbtnEndReport", "EndReport", "teDataReportResult", "отчет", ""},
        {"pbtnGetRecord", "GetRecord", "teDataReportResult", "отчет", ""},
        {"pbtnGetAllRecords", "GetRecord", "teDataReportResult", "отчет", ""},
        {"pbtnGetUnitVersion", "GetUnitVersion", "teQueryResult", "версия", "версия"},
        {"pbtnEKLZStatus", "EKLZGetStatus", "teEKLZStatus", "состояние", "состояние"},
        {"pbtnEKLZGetKPK", "EKLZGetKPK", "teEKLZStatus", "состояние", "состояние"},
        {"pbtnGetRange", "GetRange", "spinSessionFrom", "9", "9"},
        {"pbtnRunFNCommand", "RunFNCommand", "leFNAnswerBuffer", "ответ", "ответ"},
    };
    for (const ClearingRow &row : rows) {
        SCOPED_TRACE(row.button);
        setContent(row.widget, row.before);
        // The code must not be -17 here, since pbtnGetRecord keeps its text at the end of a report
        // and its row would fail.
        const QString shown = scriptFailure(row.command, -3, "Ошибка");
        press(row.button);
        EXPECT_EQ(content(row.widget), row.after);
        EXPECT_EQ(errorText(), shown);
        // GetRecord serves two of the rows, so each row takes back its refusal and leaves the fake
        // ready for the next.
        regn->setResult(row.command, 0);
    }
}

}  // namespace
