/*
 * Checks how task files get their names and how text is made fit for their fields. The tests
 * freeze the clock behind the stamps, predict the next file name from nextStamp(), and compare it
 * with the path that write() returns. Taking a stamp uses it up, so the write that follows is
 * expected one millisecond later.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "qstringprint.h"
#include "xtaskfiles.h"

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Holds the stamps' clock at a given time for one test.
struct FrozenClock {
    // The installed clock reads the time member through this at each call, so a test can move time
    // by assigning to it. The object must therefore stay where it was built.
    explicit FrozenClock(const QDateTime &at)
    {
        XTaskFiles::setClock([this] { return time; });
        time = at;
    }
    // Clears the clock because its lambda points into this object, which is about to go.
    ~FrozenClock() { XTaskFiles::setClock({}); }
    QDateTime time;
};

QString stampText(const QDateTime &t)
{
    return t.toString(QLatin1String(XTaskFiles::stampFormat));
}

} // namespace

TEST(ConsoleTaskFiles, NamesOfOneInstantOrABackwardClockNeverRepeatAndKeepTheirOrder)
{
    QTemporaryDir dir;
    // Starting at 998 ms, the prediction takes that stamp, the first file gets 999, and the second
    // must carry over to 10:00:01.000.
    FrozenClock clock(QDateTime(QDate(2099, 12, 19), QTime(10, 0, 0, 998)));
    const QString firstStamp = stampText(XTaskFiles::nextStamp().addMSecs(1));

    QStringList written;
    for (int i = 0; i < 4; ++i)
        written << XTaskFiles::write(dir.path(), "manualCommand", ".txt", QByteArray::number(i) + ";").path;
    clock.time = clock.time.addSecs(-5); // the system clock was set back
    written << XTaskFiles::write(dir.path(), "manualCommand", ".txt", "after;").path;

    EXPECT_EQ(dir.filePath("manualCommand-" + firstStamp + ".txt"), written.first());
    EXPECT_EQ(QFileInfo(written.at(1)).fileName(), "manualCommand-2099-12-19_10_00_01_000.txt")
        << "the stamp carries into the next second";
    const QStringList names = QDir(dir.path()).entryList({"*.txt"}, QDir::Files, QDir::Name);
    ASSERT_EQ(5, names.size()) << "no file replaced another, no temporary file is left";
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(QFileInfo(written.at(i)).fileName(), names.at(i)) << "name order is write order";
        EXPECT_EQ(i < 4 ? QByteArray::number(i) + ";" : QByteArray("after;"), contents(written.at(i)));
    }
}

TEST(ConsoleTaskFiles, AFileOfAnotherWriterIsKeptAndFailuresGiveNoPath)
{
    QTemporaryDir dir;
    FrozenClock clock(QDateTime(QDate(2026, 1, 1), QTime(11, 0)));
    // Built from nextStamp() and not from the frozen time, since stamps used earlier in the same
    // process may already lie ahead of this clock.
    const QString stem = dir.filePath("checkmanual-" + stampText(XTaskFiles::nextStamp().addMSecs(1)));
    const QString next = stem + ".txt.example";
    {
        QFile other(next);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("x;");
    }
    const XTaskFiles::TaskFile written = XTaskFiles::write(dir.path(), "checkmanual", ".txt.example", "z;");
    EXPECT_TRUE(written.written);
    // The number goes before the whole extension, so the ending .txt.example stays intact.
    EXPECT_EQ(stem + "-1.txt.example", written.path);
    EXPECT_EQ("x;", contents(next));
    EXPECT_EQ("z;", contents(written.path));

    const QString lost = stampText(XTaskFiles::nextStamp().addMSecs(1));
    const XTaskFiles::TaskFile failed = XTaskFiles::write(dir.filePath("missing"), "checkmanual", ".txt", "z;");
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(dir.filePath("missing/checkmanual-" + lost + ".txt"), failed.path) << "the name it was to have";
}

TEST(ConsoleTaskFiles, TextValuesNeverSplitAFieldOrALine)
{
    // A semicolon, a carriage return and a line feed each become one space, so the \r\n in the
    // fourth case leaves two.
    const struct {
        const char *typed;
        const char *field;
    } cases[] = {
        {"", ""},
        {"Иванов И.И.", "Иванов И.И."},
        {"Хлеб;1;z", "Хлеб 1 z"},
        {"a\r\nz;\n", "a  z  "},
        {"#kkm_br#", "#kkm_br#"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QString::fromUtf8(c.field), XTaskFiles::fieldText(QString::fromUtf8(c.typed))) << c.typed;
}
