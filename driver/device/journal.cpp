/*
 * Keeps printed documents in an SQLite database, one row per line, and reads them back grouped
 * into documents. Each write or query opens its own Database, which creates the file if needed,
 * sets up the schema inside a write transaction and closes the connection at the end of the call.
 * Writing replaces a document within that transaction, while a query commits it first and then
 * only reads. SQLite failures detected on the way are raised as JournalFailed, and unwinding
 * finalizes the statements before the connection rolls back and closes.
 */
#include "journal.h"

#include "encodings.h"
#include "noxerror.h"
#include "resultcodes.h"
#include "sysutils.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Nox {
namespace Regn {
namespace Journal {

namespace {

using Utils::Encodings::utf8_to_wstr;
using Utils::Encodings::wstr_to_utf8;

constexpr const char *kFileName = "journal.db";
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyRetryMs = 10;
constexpr mode_t kFileMode = 0600;

// Durable enough for a copy of what the register holds, and fast: WAL keeps
// readers apart from the writer; NORMAL syncs at checkpoints only.
const char *const kPragmas[] = {
    "PRAGMA journal_mode = WAL",
    "PRAGMA synchronous = NORMAL",
};
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS EJ(FN_SN STRING,NUMBER INTEGER,SHIFT INTEGER,LINE_NUMBER INTEGER,LINE TEXT,"
    "DOUBLE_WIDTH INTEGER,HEIGHT INTEGER,FONT INTEGER,LINESPACING INTEGER,BRIGHTNESS INTEGER,"
    "TIMESTAMP DATETIME,PRIMARY KEY(FN_SN, NUMBER, SHIFT, LINE_NUMBER));",
    "CREATE TABLE IF NOT EXISTS INFO(NAME TEXT,VALUE TEXT,PRIMARY KEY(NAME));",
};
constexpr const char *kVersion = "INSERT OR REPLACE INTO INFO VALUES('VERSION', ?);";
constexpr int kVersionValue = 1;
constexpr const char *kDelete = "DELETE FROM EJ WHERE FN_SN = ? AND NUMBER = ? AND SHIFT = ?;";
// The ten plain parameters and the time follow the column order of EJ, so a change to the table
// must be matched here and in Column.
constexpr const char *kInsert = "INSERT OR REPLACE INTO EJ VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, DATETIME(?));";
constexpr const char *kByNumbers =
    "SELECT * FROM EJ WHERE FN_SN = ? AND NUMBER >= ? AND NUMBER <= ? ORDER BY NUMBER, SHIFT, LINE_NUMBER;";
// Sorted by number before shift even though shifts are selected: query needs the rows of one
// document next to each other.
constexpr const char *kBySessions =
    "SELECT * FROM EJ WHERE FN_SN = ? AND SHIFT >= ? AND SHIFT <= ? ORDER BY NUMBER, SHIFT, LINE_NUMBER;";

// Zero-based positions in the result of SELECT *. The unnamed ones, 0, 3 and 10, are the serial,
// the line number and the timestamp, which reading does not use.
enum Column { ColNumber = 1, ColShift = 2, ColLine = 4, ColDoubleWidth, ColHeight, ColFont, ColLineSpacing,
              ColBrightness };

[[noreturn]] void fail(const wchar_t *label, const std::string &message)
{
    const std::wstring text = std::wstring(ErrorTexts::regn(Result::JournalFailed)) + L" (" + label + L": " +
                              utf8_to_wstr(message) + L")";
    raiseError(Result::JournalFailed, Param::None, text);
    throw Exception(Result::JournalFailed, Param::None);  // not reached: raiseError throws
}

// One statement; finalized whatever happens.
class Statement
{
public:
    // If preparing fails, the constructor throws and the destructor does not run; SQLite leaves
    // the statement null then, so nothing leaks.
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(L"Ошибка sqlite3_prepare_v2", sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1, while the columns read by integer and text start at 0.
    void bind(int index, int value)
    {
        if (sqlite3_bind_int(m_stmt, index, value) != SQLITE_OK)
            fail(L"Ошибка sqlite3_bind_int", sqlite3_errmsg(m_db));
    }
    void bind(int index, const std::string &text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so callers may pass a temporary, as
        // writeDocument does for each line.
        if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            fail(L"Ошибка sqlite3_bind_text", sqlite3_errmsg(m_db));
    }
    // True while a row is there; false once done.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(L"Ошибка sqlite3_step", sqlite3_errmsg(m_db));
        return false;
    }
    void run()
    {
        while (step()) {
        }
        // A stepped statement must be reset before it can be bound again; this is what lets one
        // insert serve all lines of a document.
        sqlite3_reset(m_stmt);
    }
    int integer(int column) const { return sqlite3_column_int(m_stmt, column); }
    std::string text(int column) const
    {
        // The text is fetched before its byte count, because the fetch may convert the value and
        // change its length. NULL becomes an empty string.
        const unsigned char *t = sqlite3_column_text(m_stmt, column);
        return t ? std::string(reinterpret_cast<const char *>(t), sqlite3_column_bytes(m_stmt, column))
                 : std::string();
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs the statement; a busy database is retried within the busy timeout
// for the statements that SQLite's own wait does not cover (the switch of
// the journal mode).
void exec(sqlite3 *db, const char *sql, bool retryBusy = false)
{
    // Only the naps made here are counted: with 10 ms steps up to 5000, a statement gets at most
    // 501 attempts before the failure is raised.
    for (int waited = 0;; waited += kBusyRetryMs) {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc == SQLITE_OK)
            return;
        // The message is copied before it is freed, because fail throws and nothing after it would
        // run.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        if (!retryBusy || rc != SQLITE_BUSY || waited >= kBusyTimeoutMs)
            fail(L"Ошибка sqlite3_exec", text);
        sqlite3_sleep(kBusyRetryMs);
    }
}

std::string databasePath()
{
    std::wstring home;
    if (!Utils::get_home_path(home))
        fail(L"Ошибка sqlite3_open", "the driver's home folder is not available");
    // No separator is inserted, so the home path has to end with one.
    return wstr_to_utf8(home) + kFileName;
}

// The file is made by us, owner-only, and never through a symbolic link, so
// that the journal cannot be redirected onto another file.
void createFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
        fail(L"Ошибка sqlite3_open", std::strerror(errno));
    ::close(fd);
}

// An open connection inside a write transaction that has set up the schema;
// rolled back and closed with the object unless committed.
class Database
{
public:
    Database()
    {
        const std::string path = databasePath();
        createFile(path);
        // SQLITE_OPEN_CREATE is left out, so SQLite never makes the file itself; createFile must
        // have run before.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
#ifdef SQLITE_OPEN_NOFOLLOW
        flags |= SQLITE_OPEN_NOFOLLOW;
#endif
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            // A failed open can still leave a handle that has to be closed, and the destructor
            // does not run for a constructor that throws. The message is copied first because it
            // belongs to the handle.
            sqlite3_close(m_db);
            m_db = nullptr;
            fail(L"Ошибка sqlite3_open", message);
        }
        try {
            sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
            for (const char *sql : kPragmas)
                exec(m_db, sql, true);
            // Taken at once: a deferred transaction would meet a busy
            // database without waiting once another writer got in first.
            exec(m_db, "BEGIN IMMEDIATE");
            // Set only once BEGIN has succeeded, so close does not roll back a transaction that
            // never started.
            m_open = true;
            for (const char *sql : kSchema)
                exec(m_db, sql);
            Statement version(m_db, kVersion);
            version.bind(1, kVersionValue);
            version.run();
        } catch (...) {
            // The destructor is skipped when the constructor throws, so the cleanup is done here.
            // The version statement has been finalized by then, as it lives inside the try block.
            close();
            throw;
        }
    }
    ~Database() { close(); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    sqlite3 *handle() const { return m_db; }
    void commit()
    {
        // If COMMIT throws, m_open stays true and close still rolls the transaction back.
        exec(m_db, "COMMIT");
        m_open = false;
    }

private:
    void close()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // sqlite3_close refuses a connection with unfinalized statements, so a Statement must be
        // declared after its Database and thus be destroyed before it.
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    sqlite3 *m_db = nullptr;
    bool m_open = false;
};

// Stored numbers come from int, so the cut loses no rows. A plain cast would turn 4294967295 into
// -1, and as an upper bound that would exclude every non-negative number.
int clampBound(unsigned bound)
{
    return bound > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(bound);
}

}  // namespace

IJournal &IJournal::get()
{
    static Journal journal;
    return journal;
}

void Journal::writeDocument(const std::wstring &serial, int shift, int number,
                            const std::vector<DocumentLine> &lines, const tm &time)
{
    char stamp[32];
    // The stamp stops at the minute and is formatted once, so all lines of a document share it.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &time);
    const std::string serialText = wstr_to_utf8(serial);

    Database db;
    // With no lines, only the schema setup is committed; a document already stored under these
    // keys stays as it is.
    if (lines.empty()) {
        db.commit();
        return;
    }
    // The document replaces its earlier version whole: a shorter rewrite
    // leaves no stale lines behind.
    Statement remove(db.handle(), kDelete);
    remove.bind(1, serialText);
    remove.bind(2, number);
    remove.bind(3, shift);
    remove.run();
    Statement insert(db.handle(), kInsert);
    for (size_t i = 0; i < lines.size(); ++i) {
        const DocumentLine &line = lines[i];
        insert.bind(1, serialText);
        insert.bind(2, number);
        insert.bind(3, shift);
        // The index from 0 is the line number, the last part of the primary key and of the sort
        // order when reading.
        insert.bind(4, static_cast<int>(i));
        insert.bind(5, wstr_to_utf8(line.text));
        insert.bind(6, line.doubleWidth ? 1 : 0);
        insert.bind(7, line.height);
        insert.bind(8, line.font);
        insert.bind(9, line.lineSpacing);
        insert.bind(10, line.brightness);
        insert.bind(11, std::string(stamp));
        insert.run();
    }
    // An exception before this point undoes the delete together with the inserts, so the earlier
    // document survives a failed rewrite.
    db.commit();
}

std::vector<IJournal::Document> Journal::getDocumentsByNumbers(const std::wstring &serial, unsigned first,
                                                               unsigned last)
{
    return query(kByNumbers, serial, first, last);
}

std::vector<IJournal::Document> Journal::getDocumentsBySessions(const std::wstring &serial, unsigned first,
                                                                unsigned last)
{
    return query(kBySessions, serial, first, last);
}

std::vector<IJournal::Document> Journal::query(const char *sql, const std::wstring &serial, unsigned first,
                                               unsigned last)
{
    Database db;
    // Ends the write transaction that the constructor opened for the schema, so the select does
    // not hold up other writers.
    db.commit();
    Statement select(db.handle(), sql);
    select.bind(1, wstr_to_utf8(serial));
    select.bind(2, clampBound(first));
    select.bind(3, clampBound(last));

    std::vector<Document> documents;
    bool started = false;
    int number = 0;
    int shift = 0;
    while (select.step()) {
        // A document is one (number, shift): two shifts' documents of one
        // number never merge into one.
        if (!started || select.integer(ColNumber) != number || select.integer(ColShift) != shift) {
            documents.emplace_back();
            number = select.integer(ColNumber);
            shift = select.integer(ColShift);
            started = true;
        }
        DocumentLine line;
        line.text = utf8_to_wstr(select.text(ColLine));
        line.doubleWidth = select.integer(ColDoubleWidth) != 0;
        line.height = select.integer(ColHeight);
        line.font = select.integer(ColFont);
        line.lineSpacing = select.integer(ColLineSpacing);
        line.brightness = select.integer(ColBrightness);
        documents.back().push_back(line);
    }
    // Empty when no row matched; that is not treated as an error.
    return documents;
}

}  // namespace Journal
}  // namespace Regn
}  // namespace Nox
