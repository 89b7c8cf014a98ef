/*
 * Exercises the FTP download manager against a scripted local server, comparing each call's result
 * with the files that are really in the server's folder. Accounts with different rights provoke
 * failures one at a time, and the tray signal shows which of them reach the user. A task goes
 * through a fixed sequence: find the oldest name, fetch it, check that the fetch was complete,
 * delete the original, upload the answer. Further tests replace the server with a closed port or a
 * silent socket to check the time limits. The listing parser is tested on plain strings, without a
 * connection.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

#include "qdownloadmanagerftp.h"
#include "qurlinfo.h"
#include "scriptedpeer.h"

#include "testfiles.h"

namespace {

// A file with the given last-modified time.
void writeAged(const QString &path, const QByteArray &bytes, time_t mtime)
{
    // The file is written first, since writing would reset the modification time set afterwards.
    writeFile(path, bytes);
    utimbuf t{mtime, mtime};
    utime(path.toLocal8Bit().constData(), &t);
}


const time_t day = 24 * 3600;
// Midnight UTC on 1 January 2024. The tests space files by whole days because Unix listing lines
// for old files give a date without a time of day, so smaller gaps would be lost.
const time_t jan2024 = 1704067200;

class FtpTest : public ::testing::Test
{
protected:
    FtpTest()
        : server(FAKE_FTPSERVER_SCRIPT,
                 {root.path(), "pos:secret:elradfmw", "nodelete:pw:elrawm", "readonly:pw:elr",
                  "nolist:pw:er"})
    {
    }

    // Makes a manager for one account; the default password fits "pos", while the other accounts
    // need "pw". Several managers can be open on the same server at once, each with its own
    // session.
    std::unique_ptr<QDownloadManagerFTP> manager(const QString &user, const QString &password = "secret")
    {
        QUrl url;
        url.setScheme("ftp");
        url.setHost("127.0.0.1");
        url.setPort(server.port());
        url.setUserName(user);
        url.setPassword(password);
        return std::make_unique<QDownloadManagerFTP>(url);
    }

    QString remote(const QString &path) const { return root.path() + path; }

    // Declared before the server, whose constructor takes this folder's path.
    QTemporaryDir root;
    QTemporaryDir local;
    ScriptedPeer server;
};

// The answer file is the oldest entry and folder.txt ends like a task, so choosing a.txt shows
// that both are passed over and that age decides among the rest.
TEST_F(FtpTest, OldestTaskFileIsFetchedDeletedAndAnswered)
{
    writeAged(remote("/shop/b.TXT"), "d;\n", jan2024 + 2 * day);
    writeAged(remote("/shop/a.txt"), "x;\n", jan2024 + day);
    writeAged(remote("/shop/old.txt.answer"), "answer", jan2024);
    QDir().mkpath(remote("/shop/folder.txt"));
    auto ftp = manager("pos");

    const QString name = ftp->getCurrentTaskFName("/shop");
    EXPECT_EQ(name, "/shop/a.txt");
    // The folder "copies" does not exist yet; get() has to create it.
    const QString copy = local.filePath("copies/a.txt");
    EXPECT_EQ(ftp->get(name, copy), "x;\n");
    // get() returns the bytes, and an empty result alone could mean an empty file or a failure.
    // This flag tells them apart, so it should be checked before the original is deleted.
    EXPECT_TRUE(ftp->isLastGetComplete());
    EXPECT_EQ(readFile(copy), "x;\n");
    EXPECT_TRUE(ftp->removeTaskFile(name));
    EXPECT_FALSE(QFile::exists(remote("/shop/a.txt")));

    writeFile(copy + ".answer", "x;0;;AA;;\n");
    EXPECT_TRUE(ftp->upload(copy + ".answer", name + ".answer"));
    EXPECT_EQ(readFile(remote("/shop/a.txt.answer")), "x;0;;AA;;\n");

    // Capital letters count; answers and folders do not.
    EXPECT_EQ(ftp->getCurrentTaskFName("/shop"), "/shop/b.TXT");
    EXPECT_TRUE(ftp->removeTaskFile("/shop/b.TXT"));
    // An empty name means that no task is left, although a.txt.answer and folder.txt are still
    // there.
    EXPECT_EQ(ftp->getCurrentTaskFName("/shop"), "");
}

TEST_F(FtpTest, RootFolderGivesNamesWithTwoSlashes)
{
    writeFile(remote("/r.txt"), "z;\n");
    auto ftp = manager("pos");
    const QString name = ftp->getCurrentTaskFName("/");
    // The name is the folder, a slash and the file name, so "/" gives "//r.txt". The doubled slash
    // must work unchanged for the fetch and the upload that follow.
    EXPECT_EQ(name, "//r.txt");
    EXPECT_EQ(ftp->get(name, local.filePath("r.txt")), "z;\n");
    writeFile(local.filePath("r.txt.answer"), "z;0;;;\n");
    EXPECT_TRUE(ftp->upload(local.filePath("r.txt.answer"), name + ".answer"));
    EXPECT_EQ(readFile(remote("/r.txt.answer")), "z;0;;;\n");
}

TEST_F(FtpTest, FolderThatCannotBeEnteredOrListedYieldsNoName)
{
    writeFile(remote("/shop/a.txt"), "x;\n");
    writeFile(remote("/other/b.txt"), "x;\n");
    auto ftp = manager("pos");
    EXPECT_EQ(ftp->getCurrentTaskFName("/missing"), "");

    // An earlier listing does not stand in for a failed one.
    auto nolist = manager("nolist", "pw");
    EXPECT_EQ(nolist->getCurrentTaskFName("/shop"), "");
    // The same manager failed on "/missing" above and must still be usable.
    EXPECT_EQ(ftp->getCurrentTaskFName("/shop"), "/shop/a.txt");
}

// The calls the engine does not make itself: the two-part folder, listing,
// and ending a session with or without waiting; a later call connects afresh.
TEST_F(FtpTest, TwoPartFolderListingAndEndingTheSession)
{
    writeFile(remote("/shop/till2/t.txt"), "x;\n");
    auto ftp = manager("pos");
    // The two parts are joined with a leading slash into /shop/till2.
    EXPECT_EQ(ftp->getCurrentTaskFName("shop", "till2"), "/shop/till2/t.txt");
    EXPECT_TRUE(ftp->list("/shop"));
    EXPECT_FALSE(ftp->list("/missing"));
    auto nolist = manager("nolist", "pw");
    nolist->connectToFtp();
    EXPECT_FALSE(nolist->list("/shop")) << "a folder entered but not listed is no listing";

    ASSERT_EQ(ftp->state(), QFtp::LoggedIn);
    // closeConnect() waits, so the session is already gone when it returns. The next call has to
    // log in again by itself.
    ftp->closeConnect();
    EXPECT_EQ(ftp->state(), QFtp::Unconnected);
    EXPECT_EQ(ftp->getCurrentTaskFName("/shop/till2"), "/shop/till2/t.txt");

    ASSERT_EQ(ftp->state(), QFtp::LoggedIn);
    // disconnectToFtp() returns without waiting: at first it is certain only that the session is
    // no longer logged in, and the event loop then brings it to Unconnected.
    ftp->disconnectToFtp();
    EXPECT_NE(ftp->state(), QFtp::LoggedIn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ftp->state() == QFtp::Unconnected; }, 10000));
    EXPECT_EQ(ftp->getCurrentTaskFName("/shop/till2"), "/shop/till2/t.txt");
}

// Refusals by the server raise a tray notice and return false or an empty result. Failures on the
// local side return the same values but raise no notice.
TEST_F(FtpTest, FailedOperationsReportToTheTray)
{
    writeFile(remote("/shop/a.txt"), "x;\n");
    writeFile(local.filePath("answer"), "ok");
    writeFile(local.filePath("plainfile"), "");

    auto pos = manager("pos");
    auto nodelete = manager("nodelete", "pw");
    auto readonly = manager("readonly", "pw");
    QSignalSpy posTray(pos.get(), &QDownloadManagerFTP::sigShowMessageInTray);
    QSignalSpy nodeleteTray(nodelete.get(), &QDownloadManagerFTP::sigShowMessageInTray);
    QSignalSpy readonlyTray(readonly.get(), &QDownloadManagerFTP::sigShowMessageInTray);

    EXPECT_FALSE(nodelete->removeTaskFile("/shop/a.txt"));
    EXPECT_TRUE(QFile::exists(remote("/shop/a.txt")));
    EXPECT_EQ(nodeleteTray.value(0).value(0).toString(), "Ошибка удаления файла по FTP");

    EXPECT_FALSE(readonly->upload(local.filePath("answer"), "/shop/a.txt.answer"));
    EXPECT_FALSE(QFile::exists(remote("/shop/a.txt.answer")));
    EXPECT_EQ(readonlyTray.value(0).value(0).toString(), "Ошибка загрузки файла на FTP");

    EXPECT_TRUE(pos->mkPath("/mobile"));
    // The folder exists by now, so the second attempt is refused and gives the first notice in
    // posTray.
    EXPECT_FALSE(pos->mkPath("/mobile"));
    EXPECT_EQ(posTray.value(0).value(0).toString(), "Ошибка создания папки на FTP");

    // A remote file that is not there leaves no local file behind.
    EXPECT_EQ(pos->get("/shop/none.txt", local.filePath("none.txt")), "");
    EXPECT_FALSE(pos->isLastGetComplete());
    EXPECT_FALSE(QFile::exists(local.filePath("none.txt")));
    EXPECT_EQ(posTray.value(1).value(0).toString(), "Ошибка получения файла по FTP");

    // Local failures: nothing to store into, nothing to send.
    EXPECT_EQ(pos->get("/shop/a.txt", local.filePath("plainfile/a.txt")), "");
    EXPECT_FALSE(pos->upload(local.filePath("missing"), "/shop/missing.answer"));
    // Still the two notices from mkPath() and the missing remote file.
    EXPECT_EQ(posTray.count(), 2);
}

// FTP commands end at a line break, so a name sent as it stands here would reach the server as two
// DELE commands. The call must fail with both files untouched.
TEST_F(FtpTest, LineBreakInANameSmugglesNoCommand)
{
    writeFile(remote("/shop/a.txt"), "x;\n");
    writeFile(remote("/shop/b.txt"), "x;\n");
    auto ftp = manager("pos");
    EXPECT_FALSE(ftp->removeTaskFile("/shop/a.txt\r\nDELE /shop/b.txt"));
    EXPECT_TRUE(QFile::exists(remote("/shop/a.txt")));
    EXPECT_TRUE(QFile::exists(remote("/shop/b.txt")));
    EXPECT_TRUE(ftp->removeTaskFile("/shop/a.txt")); // the connection is still good
}

TEST_F(FtpTest, WrongPasswordAndDeadServer)
{
    writeFile(remote("/shop/a.txt"), "x;\n");
    auto ftp = manager("pos", "wrong");
    // Short waits keep the failure from holding up the test run.
    ftp->setWaits(500, 5000);
    QSignalSpy tray(ftp.get(), &QDownloadManagerFTP::sigShowMessageInTray);
    EXPECT_EQ(ftp->getCurrentTaskFName("/shop"), "");
    EXPECT_EQ(tray.value(0).value(0).toString(), "FTP: ошибка авторизации");

    // Listening on port 0 obtains a free port, and closing the socket again leaves a port where
    // nothing answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    QUrl url("ftp://127.0.0.1");
    url.setPort(closed.serverPort());
    closed.close();
    QDownloadManagerFTP dead(url);
    dead.setWaits(500, 5000);
    QSignalSpy deadTray(&dead, &QDownloadManagerFTP::sigShowMessageInTray);
    EXPECT_FALSE(dead.mkPath("/x"));
    EXPECT_EQ(deadTray.value(0).value(0).toString(), "Ошибка подключения к FTP.");
}

TEST(FtpTimeout, CommandThatNeverFinishesCountsAsFailed)
{
    // A server that greets and then stays silent.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> clients;
    // The silent server lives in this thread, so this handler runs while the manager's own waiting
    // turns the event loop. The accepted sockets are children of the server and go with it.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = silent.nextPendingConnection();
        s->write("220 hello\r\n");
        clients << s;
    });
    QUrl url("ftp://u:p@127.0.0.1");
    url.setPort(silent.serverPort());
    QDownloadManagerFTP ftp(url);
    ftp.setWaits(200, 300);
    EXPECT_EQ(ftp.getCurrentTaskFName("/"), "");
    // The first call gave up on a connection that never finished logging in. The second must open
    // a new one rather than wait on the old, which is why at least two clients are expected.
    EXPECT_EQ(ftp.getCurrentTaskFName("/"), "");
    EXPECT_GE(clients.size(), 2); // the abandoned connection was replaced
}

TEST(FtpListing, UnixListLines)
{
    // A fixed "now" keeps the results independent of the day the test runs. Lines with a clock
    // time carry no year: Dec 18 09:52 is before this moment and gets 2026, while Dec 20 would lie
    // in the future and so gets 2025.
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0));
    const struct {
        const char *line;
        bool valid;
        bool isFile;
        const char *name;
        QDateTime modified;
    } cases[] = {
        {"-rw-r--r--   1 owner    group         5 Dec 18 09:52 a.txt", true, true, "a.txt",
         QDateTime(QDate(2026, 12, 18), QTime(9, 52))},
        {"-rw-r--r--   1 owner    group         5 Dec 20 09:52 last year.txt", true, true, "last year.txt",
         QDateTime(QDate(2025, 12, 20), QTime(9, 52))},
        {"drwxr-xr-x   2 owner    group      4096 Jan  1  2024 dir.txt", true, false, "dir.txt",
         QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
        {"lrwxrwxrwx   1 owner    group         7 Mar  3  2020 link.txt -> a.txt", true, false, "link.txt",
         QDateTime(QDate(2020, 3, 3), QTime(0, 0))},
        {"lrwxrwxrwx   1 owner    group         7 Mar  3  2020  -> a.txt", false, false, "", QDateTime()},
        {"total 12", false, false, "", QDateTime()},
        {"12-18-26  09:52AM       5 a.txt", false, false, "", QDateTime()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QUrlInfo info = QUrlInfo::fromListLine(c.line, now);
        EXPECT_EQ(info.isValid(), c.valid);
        // For a line that is not accepted, the other fields are not checked.
        if (!c.valid)
            continue;
        EXPECT_EQ(info.isFile(), c.isFile);
        EXPECT_EQ(info.name(), c.name);
        EXPECT_EQ(info.lastModified(), c.modified);
    }
}

} // namespace
