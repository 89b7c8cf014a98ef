/*
 * Tests the web interface that turns a POSTed "data" field into a task file and the matching
 * answer file into the HTTP reply. Real curl processes act as the web page, while the test itself
 * plays the engine by reading, removing or renaming task files and writing answers. The server
 * runs in the test's thread, so waits must keep the event loop turning. A typical test starts
 * curl, waits for the task file, answers it and then collects the reply.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "qwebserver.h"

#include "testfiles.h"

namespace {



// The parts of a reply printed by curl -i. Headers stay in a list rather than a map because one
// test checks their order; header() ignores case and returns the first match.
struct CurlReply
{
    QList<QPair<QByteArray, QByteArray>> headers;
    int status = 0;
    QByteArray body;
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    }
};

// Splits at the first blank line: "HTTP/1.1 200 OK" gives status 200, and what follows the blank
// line is the body. Empty output, as from a curl that got no reply, gives status 0 and an empty
// body.
CurlReply parseCurl(const QByteArray &out)
{
    CurlReply r;
    const int split = out.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = out.left(split).split('\n');
    r.status = lines.value(0).split(' ').value(1).toInt();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        r.headers.append(qMakePair(line.left(colon), line.mid(colon + 1).trimmed()));
    }
    r.body = split < 0 ? QByteArray() : out.mid(split + 4);
    return r;
}

class WebServerTest : public ::testing::Test
{
protected:
    void SetUp() override { start(300); }

    // Also called inside tests to replace the server with one that has other time limits. The old
    // server is destroyed first; its port is not reused, so url() must be asked again afterwards.
    void start(int answerTimeoutSec, int takenTaskWaitMs = 60000)
    {
        server.reset();
        QWebServer::Config c;
        c.enabled = true;
        c.port = 0; // any free loopback port
        c.workFolder = work.path();
        c.answerTimeoutSec = answerTimeoutSec;
        c.takenTaskWaitMs = takenTaskWaitMs;
        server.reset(new QWebServer(c));
        ASSERT_TRUE(server->isListening());
        server->start();
    }

    QString url(const QString &path = "/") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server->serverPort()).arg(path);
    }

    // curl runs while the test keeps the server's event loop turning.
    QProcess *curl(const QStringList &args)
    {
        // The list owns the process, and the returned pointer stays valid when the list grows,
        // since just the owning pointers move. Declared after the server, the list is destroyed
        // before it.
        auto *p = new QProcess;
        processes.emplace_back(p);
        p->start("curl", QStringList{"-s", "-i", "--max-time", "60"} + args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    CurlReply finish(QProcess *p)
    {
        EXPECT_TRUE(QTest::qWaitFor([p] { return p->state() == QProcess::NotRunning; }, 60000));
        return parseCurl(p->readAllStandardOutput());
    }

    // The pattern must match the whole name, so files ending in .txt.answer or .txt.taken do not
    // count as open tasks.
    QStringList taskFiles() const
    {
        return QDir(work.path()).entryList({"ajax-task-*.txt"}, QDir::Files, QDir::Name);
    }

    // Returns the first name in sort order, or an empty string if no file appears within 10 s.
    QString waitForTaskFile()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !taskFiles().isEmpty(); }, 10000));
        return taskFiles().value(0);
    }

    // The engine's part: answer the task file the way it would.
    void answer(const QString &taskFile, const QByteArray &text, const QString &answerName = QString())
    {
        const QString name = answerName.isEmpty() ? taskFile + ".answer" : answerName;
        // The task goes before the answer appears, so a test that has its reply can expect the
        // folder to hold no task.
        QFile::remove(work.filePath(taskFile));
        writeFile(work.filePath(name), text);
    }

    QTemporaryDir work;
    std::unique_ptr<QWebServer> server;
    std::vector<std::unique_ptr<QProcess>> processes;
};

// A plus sign becomes a space in form encoding but stays a plus in text/plain. The field name
// matches in either case, "Data=x&data=y" yields y, and other fields or a bare "x" are ignored.
// Percent codes are decoded as UTF-8.
TEST_F(WebServerTest, BodyBecomesTaskFileAndAnswerBecomesReply)
{
    const struct {
        const char *contentType;
        const char *body;
        const char *task;
    } cases[] = {
        {"application/x-www-form-urlencoded", "data=a%20b", "a b"},
        {"application/x-www-form-urlencoded", "data=a+b", "a b"},
        {"text/plain", "data=a+b", "a+b"},
        {"application/x-www-form-urlencoded", "DATA=x", "x"},
        {"application/x-www-form-urlencoded", "Data=x&data=y", "y"},
        {"application/x-www-form-urlencoded", "other=1&data=p%3B%D0%A2%D0%B5%D1%81%D1%82%3B%0A&x", "p;Тест;\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        QProcess *p = curl({"-H", QStringLiteral("Content-Type: %1").arg(c.contentType),
                            "--data-binary", c.body, url("/")});
        const QString task = waitForTaskFile();
        EXPECT_EQ(QString::fromUtf8(readFile(work.filePath(task))), QString::fromUtf8(c.task));
        answer(task, "x;0;;AA;error.id=0;\n");
        const CurlReply r = finish(p);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "x;0;;AA;error.id=0;\n");
        EXPECT_TRUE(taskFiles().isEmpty());
    }
}

TEST_F(WebServerTest, ReplyCarriesCrossOriginHeadersInOrderAndStopsAtNul)
{
    QProcess *p = curl({"--data-binary", "data=d%3B", url("/any/path")});
    const QString task = waitForTaskFile();
    // The explicit length of 17 keeps the zero byte and the text after it: 8 bytes, the zero and 8
    // more. The reply must end at the zero byte, hence the Content-Length of 8 below.
    answer(task, QByteArray("d;0;ok;\n\0trailing", 17));
    const CurlReply r = finish(p);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "d;0;ok;\n");
    QList<QByteArray> names;
    for (const auto &h : r.headers)
        names << h.first;
    const QList<QByteArray> expected{"Content-Type", "Content-Length", "Vary", "X-Frame-Options",
                                     "Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
                                     "Access-Control-Allow-Headers"};
    // Compares just the leading headers, so others may follow them.
    EXPECT_EQ(names.mid(0, expected.size()), expected);
    EXPECT_EQ(r.header("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(r.header("Content-Length"), "8");
    EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(r.header("Access-Control-Allow-Methods"), "GET, POST");
    EXPECT_EQ(r.header("Access-Control-Allow-Headers"), "X-Custom-Header");
    // The answer file is used up once it has been sent.
    EXPECT_FALSE(QFile::exists(work.filePath(task + ".answer")));
}

TEST_F(WebServerTest, ControlPathSetsFlagAndWritesNoTask)
{
    for (const char *path : {"/callWebApiRequest", "/CALLWEBAPIREQUEST"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(server->takeWebApiRequestFlag());
        const CurlReply r = finish(curl({"--data-binary", "data=x", url(path)}));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("Content-Type"), "text/html");
        EXPECT_EQ(r.body, QStringLiteral("call %1 is done").arg(path).toUtf8());
        // Reading the flag also clears it, so one request from a page triggers one fetch; the
        // second read must give false.
        EXPECT_TRUE(server->takeWebApiRequestFlag());
        EXPECT_FALSE(server->takeWebApiRequestFlag());
        EXPECT_TRUE(taskFiles().isEmpty());
    }
}

// None of these may reach the engine. The cross-origin header is expected on the refusals too, as
// a browser would otherwise hide the status from the page.
TEST_F(WebServerTest, RequestsWithoutDataOrPreflightsAreAnsweredAtOnce)
{
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"-G", "--data", "data=x"}, 400},          // field in the query string only
        {{}, 400},                                  // no body
        {{"--data-binary", "nodata=1&data"}, 400},  // no well-formed data pair
        {{"-X", "OPTIONS", "-H", "Origin: http://pos.local"}, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CurlReply r = finish(curl(c.args + QStringList{url("/")}));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "*");
        EXPECT_TRUE(taskFiles().isEmpty());
    }
}

TEST_F(WebServerTest, TwoWaitingRequestsEachGetTheirOwnAnswer)
{
    QProcess *first = curl({"--data-binary", "data=first", url("/")});
    // The first task must exist before the second request starts, so that both are pending at
    // once.
    waitForTaskFile();
    QProcess *second = curl({"--data-binary", "data=second", url("/")});
    ASSERT_TRUE(QTest::qWaitFor([this] { return taskFiles().size() == 2; }, 10000));
    QString firstTask, secondTask;
    // The tasks are told apart by content, since name order need not follow the order of the
    // requests.
    for (const QString &t : taskFiles())
        (readFile(work.filePath(t)) == "first" ? firstTask : secondTask) = t;
    ASSERT_FALSE(firstTask.isEmpty());
    ASSERT_FALSE(secondTask.isEmpty());
    EXPECT_NE(firstTask, secondTask);

    // The later request is answered first, and the first must go on waiting, which shows that
    // answers are matched by file name and not by order.
    answer(secondTask, "answer-2", secondTask.toUpper() + ".ANSWER"); // capitals are taken too
    EXPECT_EQ(finish(second).body, "answer-2");
    EXPECT_EQ(first->state(), QProcess::Running);
    answer(firstTask, "answer-1");
    EXPECT_EQ(finish(first).body, "answer-1");
}

TEST_F(WebServerTest, UnansweredTaskTimesOutWith504AndIsWithdrawn)
{
    // A one-second limit in place of the 300 s from SetUp(). The task file must vanish with the
    // 504, or the engine could still run a task whose client was told it had failed.
    start(1);
    const CurlReply r = finish(curl({"--data-binary", "data=x", url("/")}));
    EXPECT_EQ(r.status, 504);
    EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "*");
    EXPECT_TRUE(taskFiles().isEmpty());
}

namespace {

// Kept outside the fixture because a Qt message handler is a plain function and cannot carry an
// object.
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

bool warned(const QString &text)
{
    for (const QString &w : warnings)
        if (w.contains(text))
            return true;
    return false;
}

} // namespace

// A task the engine has taken (renamed) is not given up at the answer
// time-out: a client that retried after a 504 would have it printed twice.
TEST_F(WebServerTest, ATakenTaskIsWaitedForPastTheAnswerTimeOut)
{
    const int takeWindowSec = 15;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    // The test takes the task file as the engine would, before the answer
    // time-out: a time-out far longer than that step, even on a busy machine.
    start(takeWindowSec, 60000);
    // Created after start(), which has just replaced the server.
    QSignalSpy handedIn(server.get(), &QWebServer::sigTaskWritten);
    QProcess *p = curl({"--data-binary", "data=s;Хлеб;1;1;1;", url("/")});
    const QString task = waitForTaskFile();
    EXPECT_EQ(handedIn.count(), 1) << "the engine is woken for it";
    ASSERT_TRUE(QFile::rename(work.filePath(task), work.filePath(task + ".taken")));
    // This warning is the sign that the 15 s answer time-out has passed. The request must still be
    // open at that point, which the next line checks.
    EXPECT_TRUE(QTest::qWaitFor([] { return warned("task taken, waiting for its answer"); }, 60000));
    EXPECT_EQ(p->state(), QProcess::Running);
    writeFile(work.filePath(task + ".answer"), "s;0;Ошибок нет;;\n");
    // Tells the server that an answer is there, as the engine would after writing the file.
    server->answerWritten();
    const CurlReply r = finish(p);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "s;0;Ошибок нет;;\n");

    // The longer wait has its bound too.
    start(takeWindowSec, 300);
    QProcess *late = curl({"--data-binary", "data=x;", url("/")});
    const QString lateTask = waitForTaskFile();
    ASSERT_TRUE(QFile::rename(work.filePath(lateTask), work.filePath(lateTask + ".taken")));
    EXPECT_EQ(finish(late).status, 504);
    // Puts the earlier handler back, so later tests log as before.
    qInstallMessageHandler(previous);
}

TEST_F(WebServerTest, OversizedAndMalformedRequestsAreRefused)
{
    QTemporaryDir tmp;
    const QString big = tmp.filePath("big");
    // The prefix brings the body to 5 bytes over 1 MiB. The empty Expect header below stops curl
    // from asking for permission before it sends.
    writeFile(big, "data=" + QByteArray(1024 * 1024, 'a'));
    CurlReply r = finish(curl({"-H", "Expect:", "--data-binary", "@" + big, url("/")}));
    EXPECT_EQ(r.status, 413);
    EXPECT_TRUE(taskFiles().isEmpty());

    QTcpSocket s;
    // A raw socket is used because curl would not send a malformed request line.
    s.connectToHost("127.0.0.1", server->serverPort());
    ASSERT_TRUE(s.waitForConnected(5000));
    s.write("NOT HTTP AT ALL\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&s] { return s.state() == QAbstractSocket::UnconnectedState || s.bytesAvailable(); }, 5000));
    EXPECT_TRUE(s.readAll().startsWith("HTTP/1.1 400"));
}

TEST_F(WebServerTest, AnswerForAClientThatLeftIsDiscarded)
{
    {
        QTcpSocket s;
        s.connectToHost("127.0.0.1", server->serverPort());
        ASSERT_TRUE(s.waitForConnected(5000));
        s.write("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\ndata=z");
        waitForTaskFile();
        // Drops the connection at once, after the task file has been written and before an answer
        // exists.
        s.abort();
    }
    // Gives the server a moment to notice the disconnect before the answer arrives.
    QTest::qWait(50);
    const QString task = taskFiles().value(0);
    answer(task, "late");
    // With nobody left to receive it, the answer file must still be removed, or such files would
    // pile up in the work folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(work.filePath(task + ".answer")); }, 5000));
    // The server goes on serving.
    QProcess *p = curl({"--data-binary", "data=next", url("/")});
    answer(waitForTaskFile(), "ok");
    EXPECT_EQ(finish(p).body, "ok");
}

TEST(WebServerDisabled, NoListenerWhenTheInterfaceIsOff)
{
    QWebServer::Config c;
    c.enabled = false;
    QWebServer server(c);
    EXPECT_FALSE(server.isListening());
}

} // namespace
