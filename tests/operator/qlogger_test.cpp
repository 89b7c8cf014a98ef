/*
 * Checks a logger that keeps a text file and an XML file for each day. setPath() opens both under
 * the logger's current day, and write() and writeXML() add a line to their own file. The change of
 * day is made by rotateLogs() or by the next write, whichever comes first. The tests replace the
 * date source with a field they can set, and then compare whole files.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

#include "qfixedpaths.h"
#include "qlogger.h"
#include "temproot.h"

namespace {

// A log writer whose calendar the test turns.
class DatedLogger : public QLogger
{
public:
    DatedLogger() : QLogger(QStringLiteral("QPellora")) {}
    // Moving this date does nothing by itself; the logger notices at the next rotateLogs() or
    // write(). The base constructor cannot see it, because virtual calls made there do not reach
    // this class.
    QDate day = QDate::currentDate();

protected:
    QDate today() const override { return day; }
};

QString name(const QDate &day, bool xml = false)
{
    return QStringLiteral("protocol-%1%2.log")
        .arg(xml ? QStringLiteral("xml-") : QString(), day.toString("yyyyMMdd"));
}

// The marker keeps a missing file apart from an empty one, so comparing with "" also proves that
// the file exists.
QByteArray content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(QLogger, DefaultFolderGetsTheDaysTwoFiles)
{
    // The root has to exist before the default folder is worked out, or the path would not lie
    // inside it.
    TempRoot root;
    DatedLogger log;
    log.setPath(QString());
    const QString folder =
        QFixedPaths::defaultLogFolder(QCoreApplication::applicationDirPath(), "QPellora");
    ASSERT_TRUE(folder.startsWith(root.path()));
    const QDate today = log.day;
    // Both files are there, still empty, as soon as the path is set.
    EXPECT_EQ(content(folder + name(today)), "");
    EXPECT_EQ(content(folder + name(today, true)), "");

    log.write(QStringLiteral("первая строка"));
    log.writeXML(QStringLiteral("<x/>"));
    log.write(QStringLiteral("second"));
    EXPECT_EQ(QString::fromUtf8(content(folder + name(today))), "первая строка\nsecond\n");
    EXPECT_EQ(content(folder + name(today, true)), "<x/>\n");
}

TEST(QLogger, NextDayGoesToTheNextDaysFiles)
{
    QTemporaryDir dir;
    DatedLogger log;
    const QString folder = dir.path() + "/";
    log.setPath(folder);
    const QDate first = log.day;
    log.write("one");

    log.day = first.addDays(1);
    // Opens the new day's pair without waiting for a line to be written.
    log.rotateLogs();
    EXPECT_EQ(content(folder + name(log.day)), "");
    EXPECT_EQ(content(folder + name(log.day, true)), "");
    log.write("two");
    log.writeXML("<two/>");
    EXPECT_EQ(content(folder + name(first)), "one\n");
    EXPECT_EQ(content(folder + name(log.day)), "two\n");
    EXPECT_EQ(content(folder + name(log.day, true)), "<two/>\n");

    // A second setPath keeps the open files until the day changes.
    QTemporaryDir other;
    log.setPath(other.path() + "/");
    log.write("three");
    EXPECT_EQ(content(folder + name(log.day)), "two\nthree\n");
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
}

// Started before midnight, first line after it: the date is the one of construction.
TEST(QLogger, FirstLineAfterMidnightOpensTheNewDay)
{
    QTemporaryDir dir;
    DatedLogger log;
    log.setPath(dir.path() + "/");
    const QDate started = log.day;
    log.day = started.addDays(1);
    // No rotateLogs() here: write() itself has to see the new day before it puts the line down.
    // The earlier file stays empty, having been opened by setPath().
    log.write("late");
    EXPECT_EQ(content(dir.path() + "/" + name(started)), "");
    EXPECT_EQ(content(dir.path() + "/" + name(log.day)), "late\n");
}

TEST(QLogger, PathWithoutSlashIsAFilePrefix)
{
    QTemporaryDir dir;
    DatedLogger log;
    // The file name is joined on as it is, so the result is a file in dir whose name starts with
    // "logsprotocol-", not a file in a folder called logs.
    log.setPath(dir.path() + "/logs");
    log.write("x");
    EXPECT_EQ(content(dir.path() + "/logs" + name(log.day)), "x\n");
    EXPECT_TRUE(QFile::exists(dir.path() + "/logs" + name(log.day, true)));
}

// A text log that cannot be opened leaves the XML log closed too, and loses
// its lines quietly (a warning would come back into the log).
TEST(QLogger, UnopenableLogLosesOnlyItsLines)
{
    QTemporaryDir dir;
    DatedLogger log;
    const QString folder = dir.path() + "/";
    // A folder of that name makes opening the file for writing fail, whatever the user's rights
    // are.
    QDir().mkpath(folder + name(log.day)); // a folder where the file should be
    log.setPath(folder);
    log.write("lost");
    log.writeXML("<lost/>");
    EXPECT_FALSE(QFile::exists(folder + name(log.day, true)));
}

TEST(QLogger, LinesFromThreadsNeverInterleave)
{
    QTemporaryDir dir;
    DatedLogger log;
    log.setPath(dir.path() + "/");
    const int threads = 4;
    const int lines = 500;
    std::vector<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is copied because the loop variable changes while workers run. The
        // logger is shared by reference and outlives them, as they are all waited for below.
        workers.push_back(QThread::create([&log, t] {
            for (int i = 0; i < lines; ++i)
                log.write(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(100, 'x'));
        }));
        workers.back()->start();
    }
    for (QThread *worker : workers) {
        worker->wait();
        delete worker;
    }
    const QList<QByteArray> written = content(dir.path() + "/" + name(log.day)).split('\n');
    // Each line ends in a newline, so the split leaves one empty piece at the end: 4 * 500 + 1 =
    // 2001. Being an ASSERT, it also keeps the indexes below within the list.
    ASSERT_EQ(written.size(), threads * lines + 1);
    // A line broken into by another would lose its beginning or its 100 closing x's. The order of
    // lines between threads is left open.
    for (int i = 0; i < threads * lines; ++i)
        ASSERT_TRUE(written[i].startsWith("thread ") && written[i].endsWith(QByteArray(100, 'x')))
            << written[i].toStdString();
}
