// The electronic journal over a real journal.db in the test's own folder.
#include "encodings.h"
#include "journal.h"
#include "noxerror.h"
#include "resultcodes.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Nox::Regn::Journal::IJournal;
using Line = IJournal::DocumentLine;
using Document = IJournal::Document;

namespace {

const std::wstring kSerial = L"9999078900012345";

// tm counts years from 1900 and months from 0, so month 11 is December. The 42 seconds are there
// to show that the journal stores the time without them.
tm documentTime()
{
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 10;
    t.tm_min = 5;
    t.tm_sec = 42;
    return t;
}

// The attributes differ within a line and from line to line, so swapped columns or lines show up
// in a comparison. The second line, with i = 1, gets font 2, height 3, spacing 4, brightness 5 and
// double width.
Document lines(std::initializer_list<const wchar_t *> texts)
{
    Document document;
    int i = 0;
    for (const wchar_t *text : texts) {
        Line line;
        line.text = text;
        line.font = i + 1;
        line.height = i + 2;
        line.lineSpacing = i + 3;
        line.brightness = i + 4;
        line.doubleWidth = i % 2 == 1;
        document.push_back(line);
        ++i;
    }
    return document;
}

std::vector<std::wstring> texts(const Document &document)
{
    std::vector<std::wstring> out;
    for (const Line &line : document)
        out.push_back(line.text);
    return out;
}

// Rows of a query on the file itself, each row's columns joined by '|'.
std::vector<std::string> rows(const std::string &path, const char *sql)
{
    // A separate read-only connection checks what is really in the file, without going through the
    // journal's own reading code.
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<std::string> out;
    // After a failed prepare stmt is null and the result stays empty. The failure is already
    // recorded by the EXPECT above.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // SQLite owns this text and may free it at the next step, so it is copied into row at
            // once. A null column becomes the word NULL.
            const unsigned char *t = sqlite3_column_text(stmt, c);
            row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char *>(t) : "NULL");
        }
        out.push_back(row);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// The journal of one test, in a folder of its own.
class JournalTest : public ::testing::Test
{
protected:
    std::string file() const { return home_.file("journal.db"); }

    // The code and the text of the failure the call raises.
    template <class F>
    std::pair<int, std::wstring> failure(F call)
    {
        // Only Nox::Exception is turned into a result; another exception would fail the test by
        // itself.
        try {
            call();
        } catch (const Nox::Exception &e) {
            return {e.code(), e.codeDescription()};
        }
        return {0, L""};
    }

    // Members are built in this order: the folder has to exist before its path goes into the
    // variable. The journal looks the variable up when it works, not just in get(), as
    // AMissingHomeFolderFailsEveryOperation shows by changing it later.
    TempFolder home_{"regn-journal"};
    ScopedEnvValue logDir_{"ULVAR9_LOG_DIR", home_.path()};
    IJournal &journal_ = IJournal::get();
};

}  // namespace

TEST_F(JournalTest, CreatesTheSchemaInAnOwnerOnlyFile)
{
    // The shift comes before the document number in this call, but after it in the table: 3, 17
    // here is read back as 17|3. This first write also creates the file and both tables.
    journal_.writeDocument(kSerial, 3, 17, lines({L"ЧЕК"}), documentTime());

    EXPECT_EQ(rows(file(), "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{
                  "EJ|CREATE TABLE EJ(FN_SN STRING,NUMBER INTEGER,SHIFT INTEGER,LINE_NUMBER INTEGER,LINE TEXT,"
                  "DOUBLE_WIDTH INTEGER,HEIGHT INTEGER,FONT INTEGER,LINESPACING INTEGER,BRIGHTNESS INTEGER,"
                  "TIMESTAMP DATETIME,PRIMARY KEY(FN_SN, NUMBER, SHIFT, LINE_NUMBER))",
                  "INFO|CREATE TABLE INFO(NAME TEXT,VALUE TEXT,PRIMARY KEY(NAME))"}));
    EXPECT_EQ(rows(file(), "SELECT * FROM INFO"), std::vector<std::string>{"VERSION|1"});
    // WAL mode is stored in the database file, so this separate connection sees it too.
    EXPECT_EQ(rows(file(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // Text in UTF-8, the time to the minute.
    EXPECT_EQ(rows(file(), "SELECT * FROM EJ"),
              std::vector<std::string>{"9999078900012345|17|3|0|ЧЕК|0|2|1|3|4|2026-12-19 10:05:00"});

    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // st_mode also carries the file type, and the mask leaves just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(JournalTest, ReadsBackDocumentsWithTheirAttributesInOrder)
{
    // Documents are written out of order, 11 before 10, so the results below show sorting by
    // number and not by time of writing.
    journal_.writeDocument(kSerial, 2, 11, lines({L"b1", L"b2"}), documentTime());
    journal_.writeDocument(kSerial, 1, 10, lines({L"a1", L"a2", L"a3"}), documentTime());
    journal_.writeDocument(kSerial, 2, 12, lines({L"c1"}), documentTime());
    // Another fiscal storage with the same numbers stays apart.
    journal_.writeDocument(L"9999078900099999", 1, 10, lines({L"other"}), documentTime());

    // Both bounds are inclusive: 10 to 11 returns both documents and leaves out 12.
    const std::vector<Document> byNumbers = journal_.getDocumentsByNumbers(kSerial, 10, 11);
    ASSERT_EQ(byNumbers.size(), 2u);
    EXPECT_EQ(texts(byNumbers[0]), (std::vector<std::wstring>{L"a1", L"a2", L"a3"}));
    EXPECT_EQ(texts(byNumbers[1]), (std::vector<std::wstring>{L"b1", L"b2"}));
    // The second line of document 10, whose attributes come from i = 1 in lines().
    const Line &second = byNumbers[0][1];
    EXPECT_EQ(second.font, 2);
    EXPECT_EQ(second.height, 3);
    EXPECT_EQ(second.lineSpacing, 4);
    EXPECT_EQ(second.brightness, 5);
    EXPECT_TRUE(second.doubleWidth);
    EXPECT_FALSE(byNumbers[0][0].doubleWidth);

    // Shift 2 holds documents 11 and 12, and each comes back as a document of its own.
    const std::vector<Document> bySessions = journal_.getDocumentsBySessions(kSerial, 2, 2);
    ASSERT_EQ(bySessions.size(), 2u);
    EXPECT_EQ(texts(bySessions[0]), (std::vector<std::wstring>{L"b1", L"b2"}));
    EXPECT_EQ(texts(bySessions[1]), (std::vector<std::wstring>{L"c1"}));

    const std::vector<Document> other = journal_.getDocumentsByNumbers(L"9999078900099999", 0, 100);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(texts(other[0]), std::vector<std::wstring>{L"other"});

    // Reversed bounds and an unknown serial give an empty result, not a failure.
    EXPECT_TRUE(journal_.getDocumentsByNumbers(kSerial, 5, 4).empty());
    EXPECT_TRUE(journal_.getDocumentsByNumbers(L"unknown", 0, 100).empty());
}

TEST_F(JournalTest, ARewriteReplacesTheWholeDocument)
{
    journal_.writeDocument(kSerial, 1, 10, lines({L"one", L"two", L"three"}), documentTime());
    // The same keys are written again. The primary key allows no second copy of a row, so the old
    // rows have to give way for the count to stay at 3.
    journal_.writeDocument(kSerial, 1, 10, lines({L"one", L"two", L"three"}), documentTime());
    EXPECT_EQ(rows(file(), "SELECT COUNT(*) FROM EJ"), std::vector<std::string>{"3"});

    // A shorter version leaves no stale third line to be printed again.
    journal_.writeDocument(kSerial, 1, 10, lines({L"uno", L"dos"}), documentTime());
    const std::vector<Document> documents = journal_.getDocumentsByNumbers(kSerial, 10, 10);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(texts(documents[0]), (std::vector<std::wstring>{L"uno", L"dos"}));

    // No lines: nothing is stored or removed.
    journal_.writeDocument(kSerial, 1, 10, {}, documentTime());
    journal_.writeDocument(kSerial, 1, 20, {}, documentTime());
    // The two lines of document 10 are still there, and document 20 was never added.
    EXPECT_EQ(rows(file(), "SELECT COUNT(*) FROM EJ"), std::vector<std::string>{"2"});
}

TEST_F(JournalTest, BoundsAboveTheSignedRangeAreClamped)
{
    journal_.writeDocument(kSerial, INT_MAX, INT_MAX, lines({L"last"}), documentTime());
    journal_.writeDocument(kSerial, 1, 1, lines({L"first"}), documentTime());
    // UINT_MAX taken as a signed 32-bit number would be -1, and a range of 0 to -1 would find
    // nothing. Clamped to INT_MAX, it takes in both documents.
    EXPECT_EQ(journal_.getDocumentsByNumbers(kSerial, 0, UINT_MAX).size(), 2u);
    EXPECT_EQ(journal_.getDocumentsBySessions(kSerial, 2, UINT_MAX).size(), 1u);
    // Here both bounds become INT_MAX, so the document with that number is found.
    EXPECT_EQ(journal_.getDocumentsByNumbers(kSerial, UINT_MAX, UINT_MAX).size(), 1u);
}

TEST_F(JournalTest, ATableOfOtherColumnsFailsEveryStore)
{
    sqlite3 *db = nullptr;
    // The table has to be in the file before the journal first opens it, so that the journal meets
    // an EJ it did not create.
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE EJ(A INTEGER, B TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const auto write = failure([&] { journal_.writeDocument(kSerial, 1, 1, lines({L"x"}), documentTime()); });
    EXPECT_EQ(write.first, Nox::Result::JournalFailed);
    // rfind with position 0 tests how the text starts. The failure comes from preparing the
    // statement, and SQLite's message names the column it could not find.
    EXPECT_EQ(write.second.rfind(L"Ошибка работы с ЭЖ (Ошибка sqlite3_prepare_v2: ", 0), 0u)
        << std::string(write.second.begin(), write.second.end());
    EXPECT_NE(write.second.find(L"FN_SN"), std::wstring::npos);

    // Reading fails with the same code instead of returning an empty list.
    const auto read = failure([&] { journal_.getDocumentsByNumbers(kSerial, 1, 1); });
    EXPECT_EQ(read.first, Nox::Result::JournalFailed);
}

TEST_F(JournalTest, NeverFollowsASymbolicLink)
{
    const std::string target = home_.file("elsewhere");
    writeFile(target, "keep");
    // The link is in place before the first write, so the journal would reach the target if it
    // opened the path through the link.
    ASSERT_EQ(::symlink(target.c_str(), file().c_str()), 0);

    const auto write = failure([&] { journal_.writeDocument(kSerial, 1, 1, lines({L"x"}), documentTime()); });
    EXPECT_EQ(write.first, Nox::Result::JournalFailed);
    // The refusal comes at opening, before any statement runs, and the target keeps its content.
    EXPECT_EQ(write.second.rfind(L"Ошибка работы с ЭЖ (Ошибка sqlite3_open: ", 0), 0u);
    EXPECT_EQ(readFile(target), "keep");
}

TEST_F(JournalTest, AMissingHomeFolderFailsEveryOperation)
{
    // A file where the folder should be: it can be neither made nor used.
    const std::string blocked = home_.file("blocked");
    // A path below a regular file cannot be created whatever the user's rights, so the test also
    // works for root.
    writeFile(blocked, "");
    ::setenv("ULVAR9_LOG_DIR", (blocked + "/home").c_str(), 1);
    // A read must fail here too, so that a missing journal is not taken for an empty one.
    EXPECT_EQ(failure([&] { journal_.getDocumentsBySessions(kSerial, 1, 1); }).first,
              Nox::Result::JournalFailed);
    EXPECT_EQ(failure([&] { journal_.writeDocument(kSerial, 1, 1, lines({L"x"}), documentTime()); }).first,
              Nox::Result::JournalFailed);
}

TEST_F(JournalTest, WritersOnSeveralThreadsLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kDocuments = 25;
    std::atomic<int> failures{0};
    std::wstring firstFailure;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int d = 0; d < kDocuments; ++d) {
                try {
                    // The numbers do not overlap: thread t writes t * 25 to t * 25 + 24, so the
                    // four threads cover 0 to 99. The thread number also serves as the shift.
                    journal_.writeDocument(kSerial, t, t * kDocuments + d, lines({L"a", L"b", L"c"}),
                                           documentTime());
                } catch (const Nox::Exception &e) {
                    // The exception must be caught inside the thread, or it would end the whole
                    // program. The old value of the counter is 0 for one thread only, so
                    // firstFailure has a single writer and needs no lock.
                    if (failures++ == 0)
                        firstFailure = e.codeDescription();
                }
            }
        });
    // All writers are joined before the counter, the text and the file are read.
    for (std::thread &w : writers)
        w.join();
    EXPECT_EQ(failures.load(), 0) << Nox::Utils::Encodings::wstr_to_utf8(firstFailure);
    EXPECT_EQ(journal_.getDocumentsByNumbers(kSerial, 0, UINT_MAX).size(), size_t(kThreads * kDocuments));
    // 4 threads with 25 documents of 3 lines make 300 rows.
    EXPECT_EQ(rows(file(), "SELECT COUNT(*) FROM EJ"),
              std::vector<std::string>{std::to_string(kThreads * kDocuments * 3)});
}
