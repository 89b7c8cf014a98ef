// The request history: what is stored, how rows are shaded, how stored
// documents read in the view.
#include "mainconsolefixture.h"

#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <set>

#include "qfixedpaths.h"
#include "qstringprint.h"
#include "xdelegate.h"
#include "xsqlquerymodel.h"

namespace {

// Builds an answer document. The detail goes in as raw XML after the error element, and the text
// is not escaped, so neither may break the markup. Text and detail share one arg() call: a "%3"
// inside the text is then kept as it is instead of being replaced by the detail.
QString answer(int id, const QString &text, const QString &detail = QString())
{
    return QStringLiteral("<ControlProtocol messageType=\"answer\"><error id=\"%1\" text=\"%2\"/>%3</ControlProtocol>")
        .arg(id)
        .arg(text, detail);
}

const QString request = QStringLiteral("<ControlProtocol><XReport/></ControlProtocol>");

// Reads the log oldest first, one string per selected column. The column list is pasted into the
// statement, so it may name several columns separated by commas.
QList<QStringList> rows(const char *columns)
{
    QList<QStringList> result;
    // Constructing the query with its text runs it at once on the default connection. A failed
    // statement gives an empty list here, not an error, so callers check the size they expect.
    QSqlQuery query(QStringLiteral("SELECT %1 FROM log ORDER BY datetime").arg(QLatin1String(columns)));
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        result << row;
    }
    return result;
}

// Gives each test its own window with an empty host, and feeds the log by calling the window's
// slot through store().
class HistoryTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        WindowSettings s;
        s.host = QString(); // the engine talks to nobody
        writeSettings(s);
        window = openWindow();
    }
    // The window goes here, before the fixture object itself and its base part are destroyed.
    void TearDown() override { window.reset(); }

    // Calls the slot directly, so the row can be checked as soon as this returns. The file is only
    // named, not created: its path and the hash are all that the slot is given.
    void store(const QString &file, const QByteArray &hash, const QString &answerText, const QString &req = request)
    {
        window->slotAddToLog(QFileInfo(workFolder() + "/" + file), hash, req, answerText);
    }
    QString statusLine() const { return window->findChild<QLabel *>("lblKkmState")->text(); }

    std::unique_ptr<MainConsole> window;
};

} // namespace

TEST_F(HistoryTest, TableIsMadeByItsExactStatementInAFileOnlyItsOwnerReads)
{
    // SQLite keeps the text of the CREATE TABLE statement, so even the double spaces between name
    // and type count in this comparison. The adjacent literals below join into one string.
    QSqlQuery query(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'log'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(),
              "CREATE TABLE log(datetime DATETIME DEFAULT CURRENT_TIMESTAMP PRIMARY KEY NOT NULL,"
              "filename text,command  text,result   text,fileid   text,flagcolor int)");
    const QString path = QFixedPaths::operatorCacheFolder(QCoreApplication::applicationDirPath()) + "/db.sqlite";
    EXPECT_TRUE(path.startsWith(root.path() + "/var/cache/ZelmarSoft/")) << path.toStdString();
    // On Unix Qt reports the owner's bits and those of the current user separately, so both pairs
    // are listed. The comparison is exact: a single group or other bit would fail it.
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// One window goes through all the cases, so the row count is compared with the count before each
// case. An answer with a nonzero error id is stored too, with a prefix in the status line. The
// three polls change the status line but add no row, and an unreadable answer adds none either.
TEST_F(HistoryTest, WhatAnAnswerStoresAndShowsInTheStatusLine)
{
    const struct {
        const char *what;
        QString answer;
        const char *statusLine;
        bool stored;
    } cases[] = {
        {"success", answer(0, "Ошибок нет"), "Ошибок нет", true},
        {"register error", answer(3, "Нет бумаги"), "Ошибка ФР: Нет бумаги", true},
        {"success without text", answer(0, ""), "", true},
        {"not XML", "", "СТОП ККМ! Нет ответа от драйвера ККМ.", false},
        {"cut answer", "<ControlProtocol><error id=\"0\"", "СТОП ККМ! Нет ответа от драйвера ККМ.", false},
        {"money register poll", answer(0, "ok", "<getMoneyReg idReg=\"193\" Value=\"100\"/>"), "ok", false},
        {"not cleared sum poll", answer(0, "ok", "<GetNotClearedSumma Value=\"5\"/>"), "ok", false},
        {"status poll", answer(0, "ok", "<getDeviceStatus isOnline=\"1\"/>"), "ok", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = rows("filename").size();
        store("task.txt", "h", c.answer);
        EXPECT_EQ(statusLine(), c.statusLine);
        EXPECT_EQ(rows("filename").size(), before + (c.stored ? 1 : 0));
    }
    // A stored row keeps both documents as they came.
    EXPECT_EQ(rows("command, result").first(), (QStringList{request, answer(0, "Ошибок нет")}));
}

TEST_F(HistoryTest, RowsOfOneTaskFileShareAShadeAndTheNextFileTakesTheOther)
{
    // The file id is the name and the hash the engine reports (files are
    // deleted once run, so the hash counts even for a file that is gone).
    const struct {
        const char *file;
        QByteArray hash;
        const char *fileId;
        // The flag flips when the file id differs from that of the row before, and stays
        // otherwise: 1, 1, then 0 for b.txt, 1 for the new a.txt, 0 and 0 for c.txt. An empty hash
        // still gives a usable id, "c.txt-".
        int flag;
    } sequence[] = {
        {"a.txt", "20261219-1", "a.txt-20261219-1", 1}, // first row of an empty table
        {"a.txt", "20261219-1", "a.txt-20261219-1", 1},
        {"b.txt", "20261219-2", "b.txt-20261219-2", 0},
        {"a.txt", "20261219-3", "a.txt-20261219-3", 1}, // same name, another file
        {"c.txt", "", "c.txt-", 0},
        {"c.txt", "", "c.txt-", 0},
    };
    // An empty table reads as an empty id and flag 0. The first file differs from that id, so its
    // row flips the flag to 1.
    EXPECT_EQ(window->getPrevisionRecordHash(), QByteArray());
    EXPECT_EQ(window->getPrevisionRecordFlagColor(), 0);
    for (const auto &row : sequence)
        store(row.file, row.hash, answer(0, "ok"));
    const QList<QStringList> stored = rows("filename, fileid, flagcolor");
    // The loop below indexes the sequence by stored row, so a differing count has to end the test
    // here.
    ASSERT_EQ(stored.size(), int(std::size(sequence)));
    for (int i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i], (QStringList{sequence[i].file, sequence[i].fileId, QString::number(sequence[i].flag)}));
    }
    // Despite its name the method returns the whole file id of the last row, name and hash joined
    // by a dash.
    EXPECT_EQ(window->getPrevisionRecordHash(), "c.txt-");

    // The view shows them newest first, each row in its shade.
    auto *model = qobject_cast<XSqlQueryModel *>(window->findChild<QTableView *>("tvQueueStatus")->model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), stored.size());
    for (int row = 0; row < model->rowCount(); ++row) {
        // Turns the view's order back into the order of storing. With six rows, view row 0 is
        // sequence[5] with flag 0, and view row 2 is sequence[3] with flag 1.
        const int flag = sequence[stored.size() - 1 - row].flag;
        for (int column : {int(XSqlQueryModel::colDateTime), int(XSqlQueryModel::colResult)})
            EXPECT_EQ(model->data(model->index(row, column), Qt::BackgroundRole).value<QColor>(),
                      flag ? QColor(197, 197, 197, 255) : QColor(220, 220, 220, 255));
    }
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Команда");

    // The row count is read with no event loop in between, so the slot has to refresh the model
    // before it returns.
    window->slotClearKkmHistory();
    EXPECT_EQ(model->rowCount(), 0);
}

// The datetime column is the primary key, so two rows with the same time cannot both be stored.
// The 200 rows are written as fast as possible to make such times likely, and each must still get
// a time of its own.
TEST_F(HistoryTest, NoRowIsLostWhenExchangesEndInTheSameMillisecond)
{
    const int count = 200;
    for (int i = 0; i < count; ++i)
        store(QStringLiteral("burst.txt"), "h", answer(0, QString::number(i)));
    const QList<QStringList> stored = rows("datetime, result");
    ASSERT_EQ(stored.size(), count);
    QString previous;
    for (int i = 0; i < count; ++i) {
        // The closing quote is part of the search, so number 1 is not found in the answer numbered
        // 10.
        EXPECT_TRUE(stored[i][1].contains(QStringLiteral("text=\"%1\"").arg(i))) << i;
        // Times are compared as text and must rise strictly, which also proves that they are
        // unique. The first one is compared with an empty string, so it only has to be nonempty.
        EXPECT_GT(stored[i][0], previous) << i;
        previous = stored[i][0];
    }
}

// Sums come in hundredths and amounts in thousandths: Price 12345 reads 123.45 and Amount 1500
// reads 1.5. Numbers keep six significant digits, so SummaCash 100000000 reads 1e+06. A missing
// sum and the text "x" both read 0. The "%2" in a printed line must survive as text, and an
// unknown command shows its name with nothing after it.
TEST(HistoryCells, RequestsReadAsCommandAndValues)
{
    const struct {
        const char *request;
        const char *text;
    } cases[] = {
        {"<r><Sale Text=\"Хлеб\" Amount=\"1500\" Price=\"12345\"/></r>",
         "<b><font color=\"green\">Sale</font></b><br>Продажа:          Хлеб<br>количество 1.5 х цена 123.45 "},
        {"<r><CloseCheck SummaCash=\"100000000\" Summa2=\"150\" Summa4=\"x\"/></r>",
         "<b><font color=\"green\">CloseCheck</font></b><br>Закрыть чек:          нал=1e+06 бн=1.5 карта=0 тарой=0"},
        {"<r><PrintTextLine Text=\"Итог %2\"/></r>",
         "<b><font color=\"green\">PrintTextLine</font></b><br>Печать текста:   Итог %2"},
        {"<r><CashIn Summa=\"2950\"/></r>",
         "<b><font color=\"green\">CashIn</font></b><br>Внесение денег в кассу  <br>29.5"},
        {"<r><CashOut Summa=\"100\"/></r>",
         "<b><font color=\"green\">CashOut</font></b><br>Изъятие денег из кассы (инкассация)  <br>1"},
        {"<r><getMoneyReg idReg=\"193\"/></r>",
         "<b><font color=\"green\">getMoneyReg</font></b><br>Денежный регистр № 193"},
        {"<r><ZReport/></r>", "<b><font color=\"green\">ZReport</font></b><br>Отчет с гашением"},
        {"<r><GetFiskalMarkById/></r>",
         "<b><font color=\"green\">GetFiskalMarkById</font></b><br>Запрос фиск. признака (ФП)"},
        {"<r><Unknown/></r>", "<b><font color=\"green\">Unknown</font></b><br>"},
        {"", "<b><font color=\"red\">Нет ответа от сервера</font></b>"},
        // Outside texts never become markup.
        {"<r><Sale Text=\"&lt;img src='/etc/passwd'&gt;&lt;font color=green&gt;\" Amount=\"1000\" Price=\"1\"/></r>",
         "<b><font color=\"green\">Sale</font></b><br>Продажа:          &lt;img src='/etc/passwd'&gt;"
         "&lt;font color=green&gt;<br>количество 1 х цена 0.01 "},
    };
    const XRequestDelegate delegate;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(delegate.getCommand(QString::fromUtf8(c.request)).toStdString(), c.text);
    }
}

// Details follow only when the error id is 0 or there is no error element; with id 3 the check
// number is left out. A success without details shows "--". Spaces around the error element do not
// matter, and the uneven spacing in the expected texts is compared exactly.
TEST(HistoryCells, AnswersReadAsCodeTextAndDetails)
{
    const struct {
        const char *answer;
        const char *text;
    } cases[] = {
        {"<a><error id=\"0\" text=\"Ошибок нет\"/></a>",
         "<b><font color=\"green\">(0) -- Ошибок нет</font></b><br />--"},
        {"<a><error id=\"0\" text=\"\"/><GetFiskalMarkById fiskalDocId=\"12\" fiskalMark=\"3456\"/></a>",
         "<b><font color=\"green\">(0) -- </font></b><br />ФД № 12, ФП # 3456"},
        {"<a><error id=\"0\" text=\"ok\"/><GetNumSaleCheck session=\"4\" value=\"17\"/></a>",
         "<b><font color=\"green\">(0) -- ok</font></b><br />Чек продажи: смена: 4 чек: 17 "},
        {"<a><error id=\"0\" text=\"ok\"/><GetNumReturnBuyCheck session=\"4\" value=\"2\"/></a>",
         "<b><font color=\"green\">(0) -- ok</font></b><br />Чек возврата покупки: смена: 4 чек:2 "},
        {"<a><GetNumBuyCheck session=\"1\" value=\"9\"/></a>",
         "<b><font color=\"green\">() -- </font></b><br />Чек покупки: смена: 1 чек:9 "},
        {"<a><error id=\"3\" text=\"Нет бумаги\"/><GetNumSaleCheck session=\"4\" value=\"17\"/></a>",
         "<b><font color=\"red\">(3) -- Нет бумаги</font></b>"},
        {"<a> <error id=\"1\" text=\"&lt;b&gt;\"/> </a>", "<b><font color=\"red\">(1) -- &lt;b&gt;</font></b>"},
        {"", "<b><font color=\"red\">Нет связи с сервером</font></b>"},
    };
    const XAnswerDelegate delegate;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(delegate.getAnswer(QString::fromUtf8(c.answer)).toStdString(), c.text);
    }
    // One-digit hour, minute and second show that the format pads with zeros.
    EXPECT_EQ(XDateTimeDelegate("HH:mm:ss dd.MM.yyyy").displayText(QDateTime(QDate(2026, 12, 19), QTime(5, 4, 3)), QLocale()),
              "05:04:03 19.12.2026");
}
