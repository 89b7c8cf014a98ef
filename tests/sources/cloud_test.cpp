/*
 * Tests XHttpTransport, which fetches task packages from a cloud server and posts back their
 * answers, against a scripted HTTP peer. A test writes the replies for each path, calls the
 * transport's slots, then checks its fields, its signals, the peer's request log and the files in
 * the work folder. The slots finish their exchange before they return, so results are checked
 * straight away without waiting. An answer lives in current.answer from the first post until it is
 * accepted or given up, and several tests follow that file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "scriptedpeer.h"
#include "xhttptransport.h"

#include "testfiles.h"

namespace {



QJsonObject reply(int status, const QString &body = QString(), const QJsonObject &headers = {})
{
    return QJsonObject{{"status", status}, {"body", body}, {"headers", headers}};
}

// Puts the task into the package as Base64: "x;\n" becomes "eDsK", the text that the parse table
// also uses directly.
QString package(int id, const QByteArray &task)
{
    return QStringLiteral("<package id=\"%1\"><data>%2</data></package>").arg(id).arg(QString(task.toBase64()));
}

// The cloud task server: answers from a script, keeps every request.
class CloudTest : public ::testing::Test
{
protected:
    // The comma expression writes an empty script before the peer is constructed with its path, so
    // the file already exists by then.
    CloudTest()
        : peer((writeScript({}), QStringLiteral(FAKE_HTTPSERVER_SCRIPT)), {dir.filePath("script.json"), dir.filePath("log")})
    {
        QDir().mkpath(work());
    }

    // Tests call this while the peer is running, even between two requests, and the new replies
    // take effect without a restart. A path's last reply is repeated once its list is used up.
    void writeScript(const QJsonObject &routes)
    {
        writeFile(dir.filePath("script.json"), QJsonDocument(routes).toJson());
    }

    QList<QJsonObject> requests() const { return loggedRequests(dir.filePath("log")); }

    QString work() const { return dir.filePath("work"); }
    QString stored() const { return work() + "/current.answer"; }

    // Login is off by default because loginScript is left unset; tests that need it fill it in.
    // The token callback captures the fixture, so a transport built from these settings must not
    // outlive it.
    XHttpTransport::Settings settings()
    {
        XHttpTransport::Settings s;
        s.scriptTask = peer.base() + "/task";
        s.scriptAnswer = peer.base() + "/answer";
        s.frId = "test";
        s.workFolder = work();
        s.timeOut = 5000;
        s.storeToken = [this](const QString &t) { storedTokens << t; };
        return s;
    }

    // Must stay declared before peer: members are built in declaration order, and the peer's
    // initializer already writes into this folder.
    QTemporaryDir dir;
    ScriptedPeer peer;
    QStringList storedTokens;
};

TEST_F(CloudTest, PackageIsFetchedFromTheTaskUrlAndParsed)
{
    writeScript({{"/task", QJsonArray{reply(200, package(42, "x;\nd;\n"))}}});
    XHttpTransport t(settings());
    QSignalSpy got(&t, &XHttpTransport::sigTaskGet);
    t.slotGetTask();
    EXPECT_EQ(t.taskPackageId, 42);
    EXPECT_EQ(t.taskText, "x;\nd;\n");
    ASSERT_EQ(got.count(), 1);
    EXPECT_EQ(got[0][0].toLongLong(), 42);
    const auto r = requests();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0]["method"].toString(), "GET");
    EXPECT_EQ(r[0]["target"].toString(), "/task?kkm_id=test");
    EXPECT_FALSE(r[0]["headers"].toObject().contains("Authorization"));
}

// The three replies are used up in turn, so both failures come after a good package, whose id and
// text must survive them.
TEST_F(CloudTest, FailedFetchKeepsTheLastPackage)
{
    writeScript({{"/task", QJsonArray{reply(200, package(7, "x;\n")), reply(500), reply(302, "", {{"Location", "/task2"}})}}});
    XHttpTransport t(settings());
    t.slotGetTask();
    t.slotGetTask();
    t.slotGetTask();
    EXPECT_EQ(t.taskPackageId, 7);
    EXPECT_EQ(t.taskText, "x;\n");
    EXPECT_EQ(requests().size(), 3); // a 302 is not followed
}

// Covers how a package id is read: a missing id gives -1 and one that is not a number gives 0, yet
// both packages are still announced. A wrong root tag or broken XML gives -1 and an error, while
// empty text gives -1 with no error at all.
TEST(CloudPackage, ParseTable)
{
    const QString noCommands = "Ошибка: неправильный формат сообщения с сервера. В пакете отсутствуют команды для исполнения.";
    const struct {
        QString text;
        qint64 id;
        QString task;
        QString error; // empty: none
        bool announced;
    } cases[] = {
        {package(5, "p;Тест;\n"), 5, "p;Тест;\n", "", true},
        {"<package id=\"0\"/>", 0, "", "", true},
        {QStringLiteral("<package><data>%1</data></package>").arg(QString(QByteArray("x;\n").toBase64())), -1, "x;\n", "", true},
        {"<package id=\"abc\"><data>eDsK</data></package>", 0, "x;\n", "", true},
        {"<package id=\"3\"><other/></package>", 3, "", noCommands, false},
        {"<answer id=\"3\"/>", -1, "", "Ошибка: неправильный формат сообщения с сервера. XML не имеет обязательного тега package.", false},
        {"not xml", -1, "", "Ошибка: неправильный формат сообщения с сервера. XML имеет неправильный формат. <br>[ not xml ]", false},
        {"", -1, "", "", false},
        {"<package id=\"9\"><data>eD\nsK</data></package>", 9, "x;\n", "", true}, // line ends inside Base64
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        XHttpTransport t(XHttpTransport::Settings{});
        // Old text is planted so that rows expecting an empty task prove that parsing clears it,
        // even when it fails.
        t.taskText = "stale";
        QSignalSpy errors(&t, &XHttpTransport::sigErrorInTask);
        QSignalSpy got(&t, &XHttpTransport::sigTaskGet);
        t.parseXMLTask(c.text);
        EXPECT_EQ(t.taskPackageId, c.id);
        EXPECT_EQ(t.taskText, c.task);
        EXPECT_EQ(errors.count(), c.error.isEmpty() ? 0 : 1);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(errors.value(0).value(0).toString(), c.error);
        }
        EXPECT_EQ(got.count(), c.announced ? 1 : 0);
    }
}

// The first fetch gets a 401 and triggers the login but is not repeated within the same call. Two
// calls therefore make three requests: task, login, task.
TEST_F(CloudTest, LoginOn401StoresTheTokenAndLaterRequestsCarryIt)
{
    writeScript({{"/task", QJsonArray{reply(401), reply(200, package(0, ""))}},
                 {"/login", QJsonArray{reply(200, "{\"accessToken\":\"tok:1\", \"refresh\": \"r\"}")}}});
    auto s = settings();
    s.loginScript = peer.base() + "/login";
    s.userToken = "cash\"ier";
    s.pswdToken = "p\\w";
    XHttpTransport t(s);
    t.slotGetTask();
    EXPECT_EQ(storedTokens, QStringList{"tok:1"});
    t.slotGetTask();
    const auto r = requests();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1]["target"].toString(), "/login");
    EXPECT_EQ(r[1]["method"].toString(), "POST");
    // Compared byte for byte, including the trailing space. The quote in the user name and the
    // backslash in the password must arrive escaped, or the body would not be valid JSON.
    EXPECT_EQ(r[1]["body"].toString(), "{\"userName\": \"cash\\\"ier\", \"password\": \"p\\\\w\"} ");
    const QJsonObject login = r[1]["headers"].toObject();
    EXPECT_EQ(login["Content-Type"].toString(), "application/json-patch+json");
    EXPECT_EQ(login["accept"].toString(), "text/plain");
    EXPECT_FALSE(login.contains("Authorization"));
    EXPECT_EQ(r[2]["headers"].toObject()["Authorization"].toString(), "Bearer tok:1");
}

// A 200 reply that is not JSON is passed over without a status message, while a 500 is reported as
// a transport error. Neither may store a token.
TEST_F(CloudTest, LoginFailuresChangeNothing)
{
    writeScript({{"/login", QJsonArray{reply(200, "not json"), reply(500)}}});
    auto s = settings();
    s.loginScript = peer.base() + "/login";
    XHttpTransport t(s);
    QSignalSpy status(&t, &XHttpTransport::sigMsgForStatus);
    t.getLoginToken();
    EXPECT_TRUE(storedTokens.isEmpty());
    EXPECT_EQ(status.count(), 0);
    t.getLoginToken();
    EXPECT_TRUE(storedTokens.isEmpty());
    EXPECT_EQ(status.value(0).value(0).toString(), "Ошибка транспортного уровня");

    // Without a login address there is no login and no token header.
    auto none = settings();
    none.loginToken = "kept";
    XHttpTransport without(none);
    without.getLoginToken();
    without.slotGetTask();
    // Two login posts from the first transport and one task fetch from the second make three, so
    // the second transport's getLoginToken() sent nothing.
    EXPECT_EQ(requests().size(), 3);
    EXPECT_FALSE(requests().last()["headers"].toObject().contains("Authorization"));
}

TEST_F(CloudTest, AnswerIsStoredPostedAndDroppedWhenAccepted)
{
    writeScript({{"/answer", QJsonArray{reply(500), reply(200)}}});
    XHttpTransport t(settings());
    QSignalSpy status(&t, &XHttpTransport::sigMsgForStatus);
    // The text is 22 bytes long, so ordinary Base64 would end in two fill characters and hold a
    // "+" where the "-" now stands. That makes both differences visible in the expected body.
    const QString answer = "x;0;ok;<a b=\"~~~?\"/>;\n";
    const QByteArray body = encodeAnswerBody(answer);
    EXPECT_EQ(body, "data=eDswO29rOzxhIGI9In5-fj8iLz47Cg"); // URL-safe, no fill

    t.slotSendAnswer("42", answer);
    // The file keeps the query string and the body, split by a marker, so the answer can be sent
    // again later with the same address and content.
    EXPECT_EQ(readFile(stored()), "?kkm_id=test&package_id=42[*BREAK*]" + body);
    EXPECT_EQ(status.value(0).value(0).toString(), "Отправка ответа на сервер. ID=42");
    EXPECT_EQ(t.failedSends(), 0); // a failed first post is not counted

    t.slotSendStoredAnswer();
    EXPECT_FALSE(QFile::exists(stored()));
    const auto r = requests();
    ASSERT_EQ(r.size(), 2);
    // The first post and the resend must be identical, although the second one is rebuilt from the
    // file.
    for (const auto &q : r) {
        EXPECT_EQ(q["target"].toString(), "/answer?kkm_id=test&package_id=42");
        EXPECT_EQ(q["body"].toString().toUtf8(), body);
        EXPECT_EQ(q["headers"].toObject()["Content-Type"].toString(), "application/x-www-form-urlencoded");
    }
    EXPECT_TRUE(status.contains({"Попытка отправить результат WebAPI запроса после рестарта ПО."}));

    t.slotSendAnswer("43", "");
    EXPECT_EQ(requests().last()["body"].toString(), "data=");
}

// With the extended handshake a 200 status is not enough: the body must be a package element whose
// result is OK. The root tag counts as well, so an answer element with result "ok" is refused.
TEST_F(CloudTest, ExtendedHandshakeDecidesAcceptance)
{
    const QString refused = "ОШИБКА принятия сервером ответа!";
    const QString noPackage = "Ошибка: неправильный формат сообщения с сервера. XML не имеет обязательного тега package.";
    const struct {
        const char *ack;
        bool accepted;
        QString statusText; // empty: none
    } cases[] = {
        {"<package result=\"OK\"/>", true, "Сервер успешно принял ответ."},
        {"<package result=\"no\"/>", false, refused},
        {"<package/>", false, refused},
        {"<answer result=\"ok\"/>", false, noPackage},
        {"garbage", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ack);
        writeScript({{"/answer", QJsonArray{reply(200, c.ack)}}});
        auto s = settings();
        s.isExtHandShake = true;
        XHttpTransport t(s);
        QSignalSpy status(&t, &XHttpTransport::sigMsgForStatus);
        t.slotSendAnswer("1", "x;\n");
        EXPECT_EQ(QFile::exists(stored()), !c.accepted);
        // A refused handshake counts as a failed delivery even on the first post, unlike the plain
        // 500 in the test above.
        EXPECT_EQ(t.failedSends(), c.accepted ? 0 : 1);
        // The sending message always comes first and a verdict follows it; an unreadable reply
        // gets no verdict, which leaves one message.
        EXPECT_EQ(status.count(), c.statusText.isEmpty() ? 1 : 2);
        if (!c.statusText.isEmpty()) {
            EXPECT_EQ(status.last().value(0).toString(), c.statusText);
        }
        QFile::remove(stored());
    }
}

TEST_F(CloudTest, SixteenFailedDeliveriesDropTheAnswerButKeepThePackageGuard)
{
    writeScript({{"/answer", QJsonArray{reply(503)}}});
    writeFile(work() + "/web-task.id", "42");
    XHttpTransport t(settings());
    QSignalSpy status(&t, &XHttpTransport::sigMsgForStatus);
    t.slotSendAnswer("42", "x;\n");
    // The first post is not counted, so sixteen resends bring the counter to 16 and the number of
    // posts to 17. The next call finds the limit reached: it posts nothing, removes the stored
    // answer and sets the counter back to 0.
    for (int i = 0; i < 16; ++i)
        t.slotSendStoredAnswer();
    EXPECT_EQ(t.failedSends(), 16);
    EXPECT_TRUE(status.contains({"Ошибка отправки информации о статусе исполнения команды WebAPI (после рестарта ПО)"}));
    const int posts = requests().size();
    EXPECT_EQ(posts, 17);
    t.slotSendStoredAnswer();
    EXPECT_EQ(requests().size(), posts); // nothing posted
    EXPECT_FALSE(QFile::exists(stored()));
    EXPECT_EQ(readFile(work() + "/web-task.id"), "42");
    EXPECT_EQ(t.failedSends(), 0);
}

// The answer route keeps replying 401, so each of the two posts is followed by a login, which
// gives four requests.
TEST_F(CloudTest, UnauthorizedPostKeepsTheAnswerAndLogsIn)
{
    writeScript({{"/answer", QJsonArray{reply(401)}}, {"/login", QJsonArray{reply(200, "{\"accessToken\":\"T\"}")}}});
    auto s = settings();
    s.loginScript = peer.base() + "/login";
    XHttpTransport t(s);
    t.slotSendAnswer("5", "x;\n");
    EXPECT_TRUE(QFile::exists(stored()));
    EXPECT_EQ(storedTokens, QStringList{"T"});
    t.slotSendStoredAnswer();
    const auto r = requests();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2]["target"].toString(), "/answer?kkm_id=test&package_id=5");
    EXPECT_EQ(r[2]["headers"].toObject()["Authorization"].toString(), "Bearer T");
    // Once a token is held the post is sent as application/json, not as the form type used without
    // a login.
    EXPECT_EQ(r[2]["headers"].toObject()["Content-Type"].toString(), "application/json");
    EXPECT_EQ(t.failedSends(), 0); // 401 is not a failed delivery
}

TEST_F(CloudTest, RedirectsAreFollowedOnlyWithinTheSameServer)
{
    const QString here = peer.base();
    // Leads to the same port under another host name. If the client did follow this redirect, the
    // visit would show up as an extra request in the log.
    const QString elsewhere = QStringLiteral("http://localhost:%1").arg(peer.port());
    QJsonArray chain;
    // Every hop has a different address, so the check that stops a self-redirect cannot end this
    // chain; only the redirect limit can.
    for (int i = 0; i < 10; ++i)
        chain.append(reply(301, "", {{"Location", QStringLiteral("/chain?hop=%1").arg(i)}}));
    writeScript({
        {"/task", QJsonArray{reply(301, "", {{"Location", "/moved"}})}},
        {"/moved", QJsonArray{reply(200, package(11, "x;\n"))}},
        {"/answer", QJsonArray{reply(301, "", {{"Location", elsewhere + "/answer2"}})}},
        {"/loop", QJsonArray{reply(301, "", {{"Location", "/loop?kkm_id=test"}})}},
        {"/chain", chain},
    });
    auto s = settings();
    s.loginScript = here + "/login";
    s.loginToken = "secret-token";
    XHttpTransport t(s);
    t.slotGetTask();
    EXPECT_EQ(t.taskPackageId, 11);
    t.slotGetTask(); // the move holds for the rest of the client's life
    auto r = requests();
    // The requests are /task, /moved and /moved again, the last without asking the old address
    // first.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[2]["target"].toString(), "/moved");

    // Another host never sees the token.
    t.slotSendAnswer("1", "x;\n");
    EXPECT_EQ(requests().size(), 4);
    EXPECT_TRUE(QFile::exists(stored()));

    auto looping = settings();
    looping.scriptTask = here + "/loop";
    XHttpTransport l(looping);
    l.slotGetTask();
    // The loop's redirect points at the very address just requested, so the client stops after
    // that one request.
    EXPECT_EQ(requests().size(), 5);

    auto chained = settings();
    chained.scriptTask = here + "/chain";
    XHttpTransport c(chained);
    c.slotGetTask();
    // Five earlier requests, the first one to the chain, and then one for each redirect allowed.
    EXPECT_EQ(requests().size(), 5 + 1 + XHttpTransport::maxRedirects);
}

TEST_F(CloudTest, PostThatTimesOutStaysStored)
{
    writeScript({{"/answer", QJsonArray{QJsonObject{{"status", 200}, {"delay", 2}}}}});
    auto s = settings();
    s.timeOut = 200;
    XHttpTransport t(s);
    t.slotSendAnswer("8", "x;\n");
    EXPECT_TRUE(QFile::exists(stored()));

    // Zero means giving up at once, not waiting without limit: a patient client would get the
    // delayed 200 and drop the stored answer.
    s.timeOut = 0;
    XHttpTransport immediate(s);
    immediate.slotSendAnswer("8", "x;\n");
    EXPECT_TRUE(QFile::exists(stored()));
}

TEST_F(CloudTest, OversizedPackageIsRefused)
{
    // Base64 makes the task about a third longer, so the body is well past the limit even before
    // the tags are added.
    writeScript({{"/task", QJsonArray{reply(200, package(3, QByteArray(XHttpTransport::maxReplyBytes, 'x')))}}});
    XHttpTransport t(settings());
    QSignalSpy got(&t, &XHttpTransport::sigTaskGet);
    t.slotGetTask();
    EXPECT_EQ(got.count(), 0);
    // The id is still at its starting value, so the reply never reached the parser; a cut-off
    // package parsed as broken XML would have left -1.
    EXPECT_EQ(t.taskPackageId, 0);
}

// Settings above 65535 are held at that value. Kept to 16 bits instead, 70000 would wrap to 4464
// and shorten the wait without warning.
TEST(CloudTimeout, AnswerWaitIsClampedNotWrapped)
{
    const struct {
        quint32 setting;
        int ms;
    } cases[] = {{0, 0}, {5000, 5000}, {65535, 65535}, {70000, 65535}, {0xFFFFFFFFu, 65535}};
    for (const auto &c : cases)
        EXPECT_EQ(XHttpTransport::answerTimeoutMs(c.setting), c.ms) << c.setting;
}

} // namespace
