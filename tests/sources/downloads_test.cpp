/*
 * Tests DownloadManagerHTTP and FileDownloader against a local HTTP server that can cut, stall or
 * refuse a transfer on request. The manager first sends a request that is not a GET to learn the
 * length and range support, then fetches the body into a ".part" file beside the target, which
 * takes the target's place only when complete. Scripts therefore usually begin with a plain reply
 * for that opening request and put the fault in the next one. Signals arrive through the event
 * loop, so tests wait on conditions instead of checking at once.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "downloadmanagerHTTP.h"
#include "filedownloader.h"
#include "scriptedpeer.h"

#include "testfiles.h"

namespace {



// A thousand bytes cycling through the alphabet, so a resumed piece joined at a wrong offset shows
// up in the comparison: byte 400 has to be "k", because 400 % 26 is 10.
QByteArray content()
{
    QByteArray b;
    for (int i = 0; i < 1000; ++i)
        b.append(static_cast<char>('a' + i % 26));
    return b;
}

// A local file server; the n-th request to /pkg.deb gets the n-th answer.
class DownloadTest : public ::testing::Test
{
protected:
    // The comma expression runs setUp() before the peer is constructed, so the script and the
    // served file already exist.
    DownloadTest()
        : peer((setUp(), QStringLiteral(FAKE_HTTPSERVER_SCRIPT)),
               {dir.filePath("script.json"), dir.filePath("log"), dir.filePath("files")})
    {
    }

    // Called by the constructor alone; GoogleTest's own hook is spelled SetUp and is not
    // overridden here.
    void setUp()
    {
        QDir().mkpath(dir.filePath("files"));
        writeFile(dir.filePath("files/pkg.deb"), content());
        script({});
    }

    void script(const QJsonArray &answers)
    {
        writeFile(dir.filePath("script.json"), QJsonDocument(QJsonObject{{"/pkg.deb", answers}}).toJson());
    }

    QStringList ranges() const
    {
        QStringList out;
        for (const QJsonObject &r : loggedRequests(dir.filePath("log"))) {
            if (r["method"].toString() == "GET")
                out << r["headers"].toObject().value("Range").toString("<none>");
        }
        return out;
    }

    QUrl url() const { return QUrl(peer.base() + "/pkg.deb"); }
    QString target() const { return dir.filePath("out.deb"); }

    // Has to come before peer, whose initializer creates files in this folder.
    QTemporaryDir dir;
    ScriptedPeer peer;
};

const QJsonObject plain{{"file", "pkg.deb"}};

TEST_F(DownloadTest, CompleteDownloadReplacesTheTargetAndSignalsInOrder)
{
    script({plain});
    writeFile(target(), "old package");
    DownloadManagerHTTP d;
    QStringList events;
    QStringList lines;
    QObject::connect(&d, &DownloadManagerHTTP::addLine, [&](const QString &l) { lines << l; });
    QObject::connect(&d, QOverload<>::of(&DownloadManagerHTTP::downloadComplete), [&] { events << "complete"; });
    QObject::connect(&d, QOverload<const QString &>::of(&DownloadManagerHTTP::downloadComplete),
            [&](const QString &f) { events << "complete " + f; });
    QObject::connect(&d, QOverload<const QString &, const QString &>::of(&DownloadManagerHTTP::downloadComplete),
            [&](const QString &f, const QString &id) { events << "complete " + f + " " + id; });
    // An error would add its own entry to the list and break the comparison of the order below.
    QObject::connect(&d, QOverload<const QString &>::of(&DownloadManagerHTTP::downloadError), [&] { events << "error"; });
    d.download(url(), target(), "7");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty() && events.size() >= 3; }, 10000));
    EXPECT_EQ(events, (QStringList{"complete", "complete " + target(), "complete " + target() + " 7"}));
    EXPECT_EQ(readFile(target()), content());
    EXPECT_FALSE(QFile::exists(target() + ".part"));
    // The range ends at the content length, 1000, one past the last byte index of 999; HTTP lets a
    // server cut such an end back to the real size.
    EXPECT_EQ(ranges(), QStringList{"bytes=0-1000"});
    EXPECT_TRUE(lines.contains("Accept-Ranges = bytes"));
    EXPECT_TRUE(lines.contains("Content-Length = 1000"));
}

TEST_F(DownloadTest, BrokenBodyIsResumedFromTheOffset)
{
    // The replies serve the opening request, a body cut after 400 bytes, and the resumed transfer.
    script({plain, QJsonObject{{"file", "pkg.deb"}, {"stall_after", 400}, {"cut", true}}, plain});
    writeFile(target(), "installed package");
    DownloadManagerHTTP d;
    QList<int> percents;
    QObject::connect(&d, &DownloadManagerHTTP::progress, [&](int p) { percents << p; });
    QSignalSpy errors(&d, QOverload<const QString &, const QString &>::of(&DownloadManagerHTTP::downloadError));
    QSignalSpy done(&d, QOverload<>::of(&DownloadManagerHTTP::downloadComplete));
    d.download(url(), target());
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() > 0; }, 10000));
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(QFileInfo(target() + ".part").size(), 400);
    EXPECT_EQ(readFile(target()), "installed package");

    // Cleared so that the first value belongs to the resumed part. With 400 of 1000 bytes kept,
    // progress has to start at 40 percent or more, not at zero.
    percents.clear();
    d.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(readFile(target()), content());
    EXPECT_EQ(ranges(), (QStringList{"bytes=0-1000", "bytes=400-1000"}));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_GE(percents.first(), 40);
    EXPECT_EQ(percents.last(), 100);
}

TEST_F(DownloadTest, PausedTransferEndsNothingUntilResumed)
{
    script({plain, QJsonObject{{"file", "pkg.deb"}, {"stall_after", 400}, {"stall", 2}}, plain});
    DownloadManagerHTTP d;
    QSignalSpy done(&d, QOverload<>::of(&DownloadManagerHTTP::downloadComplete));
    QSignalSpy errors(&d, QOverload<const QString &>::of(&DownloadManagerHTTP::downloadError));
    d.pause(); // idle: nothing to stop
    d.download(url(), target());
    // Waits until the GET is in the log, so that the pause hits the body transfer and not the
    // opening request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranges().size() == 1; }, 10000));
    d.pause();
    // Lets the event loop run, so that a late signal from the stopped transfer would be seen.
    QTest::qWait(100);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    d.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(readFile(target()), content());
    // Only the number of GETs is checked, because how much arrived before the pause depends on
    // timing.
    EXPECT_EQ(ranges().size(), 2);
}

// The resume asks for bytes from 300 on, but the server ignores the range and sends the whole
// body. The 300 bytes kept must be thrown away, or the file would come out 1300 bytes long.
TEST_F(DownloadTest, ResumeTheServerDoesNotHonourStartsOver)
{
    script({plain, QJsonObject{{"file", "pkg.deb"}, {"stall_after", 300}, {"cut", true}},
            QJsonObject{{"file", "pkg.deb"}, {"ranges", false}}});
    DownloadManagerHTTP d;
    QSignalSpy errors(&d, QOverload<const QString &>::of(&DownloadManagerHTTP::downloadError));
    QSignalSpy done(&d, QOverload<>::of(&DownloadManagerHTTP::downloadComplete));
    d.download(url(), target());
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() > 0; }, 10000));
    d.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(ranges(), (QStringList{"bytes=0-1000", "bytes=300-1000"}));
    EXPECT_EQ(readFile(target()), content()); // no stale prefix in front
}

TEST_F(DownloadTest, WithoutRangesNoRangeIsAskedAndTheOldPartIsDropped)
{
    // The opening reply does not offer ranges, so a leftover part cannot be continued and the GET
    // goes out without a Range header.
    const QJsonObject noRanges{{"file", "pkg.deb"}, {"ranges", false}};
    script({noRanges, noRanges});
    writeFile(target() + ".part", "stale bytes");
    DownloadManagerHTTP d;
    QSignalSpy done(&d, QOverload<>::of(&DownloadManagerHTTP::downloadComplete));
    d.download(url(), target());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(readFile(target()), content());
    EXPECT_EQ(ranges(), QStringList{"<none>"});
}

// With no length announced there is no end to ask for, yet ranges are still used and the range
// starts at 0.
TEST_F(DownloadTest, WithoutALengthTheRangeIsOpenEnded)
{
    const QJsonObject noLength{{"file", "pkg.deb"}, {"length", false}};
    script({noLength, noLength});
    DownloadManagerHTTP d;
    QSignalSpy done(&d, QOverload<>::of(&DownloadManagerHTTP::downloadComplete));
    d.download(url(), target());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(readFile(target()), content());
    EXPECT_EQ(ranges(), QStringList{"bytes=0-"});
}

TEST_F(DownloadTest, StallIsReportedOnceAndTheDownloadGoesOn)
{
    script({plain, QJsonObject{{"file", "pkg.deb"}, {"stall_after", 100}, {"stall", 1}}});
    DownloadManagerHTTP d;
    // Shorter than the server's pause, so the stall is noticed while the transfer is still alive.
    d.setStallTimeout(300);
    // The overload with one argument reports stalls as well as failures; the one with two
    // arguments must stay silent here, because the download recovers.
    QSignalSpy stalls(&d, QOverload<const QString &>::of(&DownloadManagerHTTP::downloadError));
    QSignalSpy errors(&d, QOverload<const QString &, const QString &>::of(&DownloadManagerHTTP::downloadError));
    QSignalSpy done(&d, QOverload<>::of(&DownloadManagerHTTP::downloadComplete));
    d.download(url(), target());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(stalls.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(readFile(target()), content());
}

// In each case the opening request succeeds and the body then fails, by status or by a lost
// connection. The installed file must be left as it was, with one error and no completion signal.
TEST_F(DownloadTest, FailedBodiesNeverReplaceTheFile)
{
    const struct {
        const char *name;
        QJsonArray answers;
    } cases[] = {
        {"not found", {plain, QJsonObject{{"status", 404}, {"body", "gone"}}}},
        {"cut short", {plain, QJsonObject{{"file", "pkg.deb"}, {"stall_after", 500}, {"stall", 0}, {"cut", true}}}},
        {"error page", {plain, QJsonObject{{"status", 500}, {"body", "oops"}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script(c.answers);
        writeFile(target(), "installed package");
        DownloadManagerHTTP d;
        QSignalSpy errors(&d, QOverload<const QString &, const QString &>::of(&DownloadManagerHTTP::downloadError));
        QSignalSpy done(&d, QOverload<const QString &>::of(&DownloadManagerHTTP::downloadComplete));
        d.download(url(), target(), "id");
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() > 0; }, 10000));
        // Leaves time for a second error or a late completion to show up before the counts are
        // checked.
        QTest::qWait(100);
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(errors.count(), 1);
        EXPECT_EQ(readFile(target()), "installed package");
    }
}

TEST_F(DownloadTest, FileDownloaderHandsOverEachBody)
{
    script({plain});
    FileDownloader f;
    QList<QByteArray> bodies;
    QObject::connect(&f, &FileDownloader::sigDownloadDone, [&](const QByteArray &b) { bodies << b; });
    f.slotStartDownload(url());
    f.slotStartDownload(QUrl(peer.base() + "/missing"));
    // Both downloads run at the same time and may finish in either order, so the bodies are looked
    // up by content. The missing file still produces a signal, with an empty body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bodies.size() == 2; }, 10000));
    EXPECT_TRUE(bodies.contains(content()));
    EXPECT_TRUE(bodies.contains(QByteArray()));
    // The stored data belongs to whichever download finished last, not to the one started last.
    EXPECT_EQ(f.downloadedData(), bodies.last());
}

} // namespace
