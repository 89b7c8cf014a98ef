/*
 * Drives the exchange engine from a task file to its answer file against a fake device server and
 * checks what comes out at both ends. runTask writes a task, the engine turns its lines into XML
 * requests, the server plays back a reply prepared beforehand, and expectAnswerLine takes the
 * resulting line apart. Spies on the engine's signals show what reaches the history, when a
 * restart is requested and which notices appear. Rules that count seconds read clockNow through an
 * injected clock, so tests move it by hand, while waits on the connection run in real time.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>

#include "fakedeviceserver.h"
#include "osettings.h"
#include "qstringprint.h"
#include "temproot.h"
#include "xmonitoringthread.h"

namespace {

using Reply = FakeDeviceServer::Reply;

// Code and text are joined by a semicolon, as in answerCode, so one constant serves both for
// comparing a single result and for building a whole line.
const QString brokenAnswer = QStringLiteral("255;Ошибка в ответе кассового сервера (XML). Нет связи с ядром?");

// Code 0 makes this a good answer: its line begins "0;Ошибок нет" and the watchdog starts counting
// afresh from it.
QByteArray okAnswer()
{
    return FakeDeviceServer::answerDocument(0, QStringLiteral("Ошибок нет"), QStringLiteral("XReport"));
}

// Tag and sorted attributes of every element: attribute order carries no meaning.
QString canonical(const QDomElement &element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
    attributes.sort();
    QString text = "<" + element.tagName() + " " + attributes.join(' ') + ">";
    // Recursion goes through child elements alone, so text between tags drops out and a document
    // indented with line breaks compares equal to the same one without them.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonical(child);
    return text;
}

QString canonical(const QByteArray &xml)
{
    QDomDocument doc;
    // A parse failure is recorded without stopping the test; the comparison then goes on with a
    // null root element.
    EXPECT_TRUE(doc.setContent(xml)) << xml.toStdString();
    return canonical(doc.documentElement());
}

// Checks one answer line: "<command>;<code>;" exactly, then the document in
// URL-safe Base64 without fill, then the attribute list of that document.
void expectAnswerLine(const QString &line, const QString &command, const QString &code, const QByteArray &answer)
{
    SCOPED_TRACE(line.toStdString());
    const QString head = command + ";" + code + ";";
    // These assertions leave just this helper, not the calling test, so a caller goes on to its
    // next check after a malformed line.
    ASSERT_TRUE(line.startsWith(head));
    ASSERT_TRUE(line.endsWith('\n'));
    // The head is cut off by its known length rather than by counting semicolons, because the
    // error text inside it may contain some.
    const QString rest = line.mid(head.size()).chopped(1);
    // The Base64 alphabet has no semicolon, so the first one ends the document field. For
    // "x;255;Server not answer;;" the rest is ";", which gives an empty document and an empty
    // list.
    const QString encoded = rest.section(';', 0, 0);
    const QString list = rest.mid(encoded.size() + 1);
    if (answer.isEmpty()) {
        EXPECT_EQ("", encoded);
        EXPECT_EQ("", list);
        return;
    }
    // Checked before decoding, since a decoder may accept fill and so would not show that it was
    // there.
    EXPECT_FALSE(encoded.contains('=') || encoded.contains('+') || encoded.contains('/'));
    const QByteArray decoded = QByteArray::fromBase64(encoded.toLatin1(), QByteArray::Base64UrlEncoding);
    EXPECT_EQ(canonical(answer), canonical(decoded));

    // Entries "element.attribute=value;" of every child of the root, in element order.
    QDomDocument doc;
    doc.setContent(answer);
    QStringList expected;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QStringList entries;
        for (int i = 0; i < e.attributes().count(); ++i)
            entries << e.tagName() + "." + e.attributes().item(i).nodeName() + "=" + e.attributes().item(i).nodeValue();
        // Sorting only makes the expected entries stable to look at; the checks below search for
        // each entry and do not compare positions.
        entries.sort();
        expected << entries;
    }
    // Values may hold ";" themselves: every entry must be there, and nothing else.
    int length = 0;
    // Finding each entry proves nothing is missing, and the length sum proves nothing was added.
    // An error element with id 0 and text "Ошибок нет" gives "error.id=0;" (11 characters) and
    // "error.text=Ошибок нет;" (22), so the list must be 33 long if no other child has attributes.
    for (const QString &entry : expected) {
        EXPECT_TRUE(list.contains(entry + ";")) << entry.toStdString();
        length += entry.size() + 1;
    }
    EXPECT_EQ(length, list.size());
}

// Fixture with a private directory tree, a local server and an engine wired to both. Tests that
// need other limits, another address or another engine replace that part themselves.
class Engine : public ::testing::Test
{
protected:
    Engine()
    {
        engine.setQpelloraAddress(QStringLiteral("127.0.0.1"), server.port());
        engine.setPathWorkDir(workDir);
        // The limits are short enough to keep failing rows quick but leave room for the slow good
        // ones: a reply delayed by 300 ms fits into 1500, gaps of 30 ms fit into 400, and a gap of
        // 1500 ms does not.
        XMonitoringThread::ExchangeLimits limits;
        limits.connectMs = 3000;
        limits.firstDataMs = 1500;
        limits.furtherDataMs = 400;
        limits.wholeAnswerMs = 5000;
        engine.setExchangeLimits(limits);
        // The lambda reads the member at each call, so assigning clockNow is enough to move the
        // engine's time; nothing has to be set again.
        engine.setClock([this] { return clockNow; });
    }

    // Writes a task file, runs it through a queue runner and returns its answer file.
    QString runTask(const QByteArray &content, const QString &name = QStringLiteral("task.txt"),
                    XMonitoringThread::eQueueRunner runner = XMonitoringThread::runnerFileAPI,
                    XMonitoringThread *on = nullptr)
    {
        const QString path = workDir + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the content, so the engine finds the complete task when it opens the
        // file by name.
        file.close();
        (on ? on : &engine)->processTaskFile(QFileInfo(path), runner);
        // Holds for both runners: a processed task must not stay behind under its name, or it
        // could be picked up and run again.
        EXPECT_FALSE(QFile::exists(path));
        QFile answer(path + ".answer");
        if (!answer.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(answer.readAll());
    }

    // Declaration order matters. The temporary root must exist before OSettings is read for
    // workDir, or the work folder would lie outside it, and the engine comes last so that it is
    // destroyed before the server and the directory it uses.
    TempRoot root;
    FakeDeviceServer server;
    QString workDir = OSettings().path;
    QDateTime clockNow = QDateTime::currentDateTime();
    XMonitoringThread engine{XMonitoringThread::workModeConsole};
};

// One kind of server reply and its expected effects. The answer in the line and the answer seen by
// the history are separate because a broken reply leaves the line's document empty while its raw
// text is still handed on.
struct FailureRow {
    const char *name;
    Reply reply;
    // Code and error text with the semicolon between them; a lone ";" means that both are empty.
    QString code;
    QByteArray answerInLine; // the document fields 4 and 5 come from; empty: none
    // Holds what was received up to the point of failure, such as the first 20 bytes when the rest
    // comes too late.
    QByteArray answerSeen;   // answer text handed to the history
    bool restart;
};

} // namespace

TEST_F(Engine, EachKindOfAnswerGivesItsAnswerLine)
{
    const QByteArray ok = okAnswer();
    const QByteArray refused = FakeDeviceServer::answerDocument(255, QStringLiteral("Нет связи с ККМ"), "XReport");
    const QByteArray semicolon =
        FakeDeviceServer::answerDocument(3, QStringLiteral("Команда не поддерживается; см. журнал"), "XReport");
    const QByteArray noError = "<ControlProtocol messageType=\"answer\"><XReport done=\"1\"/></ControlProtocol>";
    const QByteArray wrapped = "<ControlProtocol messageType=\"answer\">\n  <error id=\"0\" text=\"Ошибок нет\"/>\n"
                               "  <XReport/>\n</ControlProtocol>\n";
    // The step is a fifteenth of the size, rounded down, plus one: 150 bytes would give steps of
    // 11 and 14 pieces. The assertion guards the row against a document too short to split that
    // far.
    QList<QByteArray> pieces;
    for (int i = 0; i < ok.size(); i += ok.size() / 15 + 1)
        pieces << ok.mid(i, ok.size() / 15 + 1);
    ASSERT_GE(pieces.size(), 12) << "more portions than ten reads";

    // The restart column follows the code: 255, whether sent by the device or set for an unusable
    // reply, counts as no answer, while code 3 or a missing error element counts as one. The
    // zero-byte row gives its length explicitly because a plain C string would end at that byte;
    // the engine must drop it and the tail after it.
    const FailureRow table[] = {
        {"canned success", Reply::answer(ok), "0;Ошибок нет", ok, ok, false},
        {"delayed success", Reply::delayed(ok, 300), "0;Ошибок нет", ok, ok, false},
        {"success in many pieces", Reply::inPieces(pieces, 30), "0;Ошибок нет", ok, ok, false},
        {"success with indentation", Reply::answer(wrapped), "0;Ошибок нет", wrapped, wrapped, false},
        {"success then a zero byte", Reply::answer(ok + QByteArray("\0tail", 5)), "0;Ошибок нет", ok, ok, false},
        {"device refusal 255", Reply::answer(refused), "255;Нет связи с ККМ", refused, refused, true},
        {"error text with ;", Reply::answer(semicolon), "3;Команда не поддерживается; см. журнал", semicolon,
         semicolon, false},
        {"no error element", Reply::answer(noError), ";", noError, noError, false},
        {"not XML", Reply::answer("garbage <"), brokenAnswer, "", "garbage <", true},
        {"closed without answer", Reply::closeWithoutAnswer(), brokenAnswer, "", "", true},
        {"silence", Reply::silence(), brokenAnswer, "", "", true},
        {"rest after a silence is lost", Reply::inPieces({ok.left(20), ok.mid(20)}, 1500), brokenAnswer, "",
         ok.left(20), true},
    };

    QSignalSpy done(&engine, &XMonitoringThread::sigCommandDone);
    QSignalSpy restarts(&engine, &XMonitoringThread::sigQPelloraNotResponse);
    const QByteArray task = "x;\n";
    // The hash covers the task file's bytes, line break included, and is compared as hex text.
    const QByteArray taskHash = QCryptographicHash::hash(task, QCryptographicHash::Md5).toHex();
    // Server and engine are shared by the rows, so requests pile up and the expected count has to
    // grow along with them.
    int requests = 0;
    for (const FailureRow &row : table) {
        SCOPED_TRACE(row.name);
        // A step of 1000 seconds is far beyond the watchdog's 90, so a row without a restart owes
        // that to its answer and not to the time.
        clockNow = clockNow.addSecs(1000); // every row starts long after the last good answer
        done.clear();
        restarts.clear();
        server.enqueue(row.reply);

        const QString answerFile = runTask(task);
        expectAnswerLine(answerFile, "x", row.code, row.answerInLine);
        EXPECT_EQ(1, answerFile.count('\n'));

        ASSERT_EQ(++requests, server.requests().size());
        EXPECT_EQ(QByteArray("<ControlProtocol messageType=\"request\"><XReport /></ControlProtocol>"),
                  server.requests().last());
        // The history hears of the exchange exactly once even when it failed, so a lost answer
        // still leaves a record.
        ASSERT_EQ(1, done.count());
        EXPECT_EQ(workDir + "/task.txt", done[0][0].value<QFileInfo>().absoluteFilePath());
        EXPECT_EQ(taskHash, done[0][1].toByteArray());
        const QByteArray seen = row.answerSeen.contains('\0') ? row.answerSeen.left(row.answerSeen.indexOf('\0'))
                                                               : row.answerSeen;
        EXPECT_EQ(QString::fromUtf8(seen), done[0][3].toString());
        EXPECT_EQ(row.restart ? 1 : 0, restarts.count()) << "one restart request at most per stale exchange";
    }
}

TEST_F(Engine, AnswerLinesCarryTheDocumentWithoutFillWhateverItsLength)
{
    // Each added letter takes two bytes in UTF-8, so the document's length modulo 3 runs through
    // all its values twice in six steps, covering every fill case of Base64. The value "?>>"
    // matters as well: at the start of a group plain Base64 writes it as "Pz4+", with a character
    // the URL-safe alphabet replaces.
    for (int length = 0; length < 6; ++length) {
        const QByteArray document =
            FakeDeviceServer::answerDocument(0, QString(length, QChar(0x436)), "getMoneyReg", {{"Value", "?>>"}});
        XConvert::strQueueData command;
        command.commandWord = "m";
        // The code is filled in by hand to match the document, because answerLine is called
        // directly and no exchange has set it.
        command.answerCode = "0;" + QString(length, QChar(0x436));
        command.answerDocument.setContent(document);
        expectAnswerLine(engine.answerLine(command), "m", command.answerCode, document);
    }
}

TEST_F(Engine, UnreachableServerAnswersEveryCommandAndRestartsOnce)
{
    // Replaces the address given by the fixture, so connecting fails instead of waiting for data.
    engine.setQpelloraAddress(QStringLiteral("127.0.0.1"), FakeDeviceServer::unusedPort());
    // The engine took its last answer time from the real clock when it was made.
    clockNow = QDateTime::currentDateTime().addSecs(91);
    QSignalSpy done(&engine, &XMonitoringThread::sigCommandDone);
    QSignalSpy restarts(&engine, &XMonitoringThread::sigQPelloraNotResponse);
    QSignalSpy notices(&engine, &XMonitoringThread::sigShowInfoMessage);

    // Both commands get a line of five fields with the last two empty. The first failure already
    // asks for the restart and restarts the 90 seconds, which is why the second one at the same
    // clock time adds neither a request nor a notice.
    EXPECT_EQ("x;255;Server not answer;;\nz;255;Server not answer;;\n", runTask("x;\nz;\n"));
    ASSERT_EQ(2, done.count());
    EXPECT_EQ("", done[0][3].toString());
    EXPECT_EQ(1, restarts.count());
    ASSERT_EQ(1, notices.count());
    EXPECT_EQ("Кассовое ядро перезапущено, т.к. нет ответа от ККМ более 90 секунд. "
              "Проверьте качество подключения ККМ к ПК!",
              notices[0][0].toString());
}

TEST_F(Engine, WithoutAConfiguredServerNothingIsSent)
{
    OSettings settings;
    settings.host.clear();
    settings.writeSettings();
    XMonitoringThread unconfigured(XMonitoringThread::workModeConsole);
    // The address points at a working server on purpose: an empty request list is then due to the
    // cleared host in the settings and not to a failed connection.
    unconfigured.setQpelloraAddress(QStringLiteral("127.0.0.1"), server.port());
    unconfigured.setPathWorkDir(workDir);
    QSignalSpy done(&unconfigured, &XMonitoringThread::sigCommandDone);

    // The line carries code 0 although nothing was sent, and the history is not told, so callers
    // must look at the text to notice this case.
    EXPECT_EQ("x;0;NoKkmConfigFlag;;\n", runTask("x;\n", "task.txt", XMonitoringThread::runnerFileAPI, &unconfigured));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(0, done.count());
}

TEST_F(Engine, WatchdogAsksForARestartAfter90SilentSecondsAndNotAgainWithin90)
{
    const QDateTime start = clockNow;
    const QByteArray refused = FakeDeviceServer::answerDocument(255, QStringLiteral("Нет связи с ККМ"), "XReport");
    QSignalSpy restarts(&engine, &XMonitoringThread::sigQPelloraNotResponse);
    // Runs one exchange at the given second without a task file and returns the restarts so far,
    // not those of this exchange.
    auto exchangeAt = [&](int seconds, const QByteArray &answer) {
        clockNow = start.addSecs(seconds);
        server.enqueue(Reply::answer(answer));
        engine.slotSendCommand(QStringLiteral("<ControlProtocol messageType=\"request\"><XReport /></ControlProtocol>"));
        return restarts.count();
    };
    // The limit is strictly more than 90 seconds, counted from the last good answer or the last
    // restart request. From 0, second 90 is still quiet and 91 asks; from 91, second 181 is again
    // exactly 90 and 182 asks. The good answer at 300 moves the start once more, so 390 stays
    // quiet.
    EXPECT_EQ(0, exchangeAt(0, okAnswer())) << "a good answer sets the last answer time";
    EXPECT_EQ(0, exchangeAt(90, refused));
    EXPECT_EQ(1, exchangeAt(91, refused));
    EXPECT_EQ(1, exchangeAt(150, refused));
    EXPECT_EQ(1, exchangeAt(181, refused));
    EXPECT_EQ(2, exchangeAt(182, refused));
    EXPECT_EQ(2, exchangeAt(300, okAnswer()));
    EXPECT_EQ(2, exchangeAt(390, refused));

    // By second 1000 the last good answer is 700 seconds old, so the flag alone holds the restart
    // back.
    engine.isCoreAutoStart = false;
    EXPECT_EQ(2, exchangeAt(1000, refused)) << "no restarts while the console restarts the server itself";
    engine.isCoreAutoStart = true;

    OSettings settings;
    // The flag above is set back first, so this setting is tested by itself. It is saved while the
    // engine already exists, which must therefore notice the change without being built anew.
    settings.isUseKkm = false;
    settings.writeSettings();
    EXPECT_EQ(2, exchangeAt(2000, refused)) << "no restarts without a register in use";
}

TEST_F(Engine, AnAnswerBeyondTheSizeBoundIsCutAndRefused)
{
    // A fresh structure replaces the fixture's limits entirely, so the fields not set here go back
    // to their defaults.
    XMonitoringThread::ExchangeLimits limits;
    limits.maxAnswerBytes = 64;
    limits.firstDataMs = 700;
    limits.furtherDataMs = 400;
    engine.setExchangeLimits(limits);
    server.enqueue(Reply::answer(FakeDeviceServer::answerDocument(0, QString(500, 'x'), "XReport")));
    const XMonitoringThread::sResultDoneCommand result =
        engine.slotSendCommand(QStringLiteral("<ControlProtocol messageType=\"request\"><XReport /></ControlProtocol>"));
    // Cut after 64 bytes, the document is no longer well-formed XML and ends up like any
    // unreadable reply, with a null document.
    EXPECT_EQ(brokenAnswer, result.answerCode);
    EXPECT_TRUE(result.answerDocument.isNull());
}

TEST_F(Engine, RefusedLinesAreAnsweredWithoutBeingSent)
{
    server.setDefaultReply(Reply::answer(okAnswer()));
    // The middle line has a decimal comma, which the engine refuses itself with code 2. The lines
    // around it still go out, so one bad line does not stop a task run from a file.
    const QString answer = runTask("x;\ni;12,50;\nz;\n");
    const QStringList lines = answer.split('\n');
    // Three lines and the empty piece after the last line break. Splitting removes the breaks, so
    // they are put back for the helper, which insists on one.
    ASSERT_EQ(4, lines.size());
    expectAnswerLine(lines[0] + "\n", "x", "0;Ошибок нет", okAnswer());
    EXPECT_EQ("i;2;Неверное число в поле Summa: 12,50;;", lines[1]);
    expectAnswerLine(lines[2] + "\n", "z", "0;Ошибок нет", okAnswer());
    ASSERT_EQ(2, server.requests().size());
    EXPECT_EQ(QByteArray("<ControlProtocol messageType=\"request\"><ZReport /></ControlProtocol>"),
              server.requests()[1]);
}

// Whoever waits for a task's answer file hears of it, even when nothing was sent.
TEST_F(Engine, EveryTaskFileTakenGetsAnAnswerFile)
{
    // The "e" line is answered without the server, and the unknown word adds no line at all. A
    // task made of unknown words alone therefore gives an empty file, which is why its existence
    // is checked separately.
    EXPECT_EQ("e;0;Чек завершён;;\n", runTask("e;\nunknown;\n"));
    EXPECT_TRUE(runTask("unknown;\n", "nothing.txt").isEmpty());
    EXPECT_TRUE(QFile::exists(workDir + "/nothing.txt.answer"));
    EXPECT_TRUE(server.requests().isEmpty());
}

// While the engine reads a task its file is no longer under its own name, so
// a client that gives up on it (the HTTP interface removes the file) can tell
// a task not yet taken from one that may already be printing.
TEST_F(Engine, ATaskIsTakenAwayFromItsNameBeforeItIsRead)
{
    server.setDefaultReply(Reply::answer(okAnswer()));
    // Takes out the pause that goes with a restart, so the test does not have to wait for it.
    engine.taskReader()->setRestartPause(0);
    const QString path = workDir + "/ajax-task-7.txt";
    // Starts as true so that the test also fails if the signal is not emitted and the removal is
    // never tried.
    bool withdrawn = true;
    // The restart signal comes while the task is being worked through, which gives the test a
    // moment to play a client that gives up. Connected without a receiver object, the lambda runs
    // at once inside the emit.
    QObject::connect(&engine, &XMonitoringThread::sigRestartCore, [&] { withdrawn = QFile::remove(path); });
    EXPECT_FALSE(runTask("Connect;2;\nx;\n", "ajax-task-7.txt").isEmpty());
    EXPECT_FALSE(withdrawn) << "taken already: it can no longer be withdrawn";
    EXPECT_EQ(1, server.requests().size());
    EXPECT_FALSE(QFile::exists(path + ".taken"));

    // One withdrawn before the engine came to it is never run.
    engine.processTaskFile(QFileInfo(workDir + "/ajax-task-8.txt"), XMonitoringThread::runnerFileAPI);
    EXPECT_FALSE(QFile::exists(workDir + "/ajax-task-8.txt.answer"));
    EXPECT_EQ(1, server.requests().size());
}

TEST_F(Engine, WebApiPackageStopsAtTheFirstFailedExchange)
{
    // Two replies for three commands: the second exchange fails, so the third must not reach the
    // server.
    server.enqueue(Reply::answer(okAnswer()));
    server.enqueue(Reply::closeWithoutAnswer());
    QSignalSpy answers(&engine, &XMonitoringThread::sigSendWebAPIAnswer);
    QSignalSpy notices(&engine, &XMonitoringThread::sigShowInfoMessage);

    EXPECT_TRUE(runTask("x;\nz;\nd;\n", "web-task-1.txt", XMonitoringThread::runnerWebAPI).isNull())
        << "cloud answers go to the cloud, not into a file";

    EXPECT_EQ(2, server.requests().size()) << "the rest of the package is dropped";
    ASSERT_EQ(1, answers.count());
    EXPECT_EQ("-1", answers[0][0].toString());
    // The failed command still has its line, so the cloud learns where the package stopped; the
    // command after it has none. The third piece is the empty rest after the last line break.
    const QStringList lines = answers[0][1].toString().split('\n');
    ASSERT_EQ(3, lines.size());
    expectAnswerLine(lines[0] + "\n", "x", "0;Ошибок нет", okAnswer());
    EXPECT_EQ("z;" + brokenAnswer + ";;", lines[1]);
    // The clock has not moved since the start, so the 90-second notice cannot join in and this one
    // comes from the failed exchange itself.
    ASSERT_EQ(1, notices.count());
    EXPECT_EQ("Обнаружена системная ошибка на кассе. Требуется перезапуск устройства. Проверьте соединение "
              "кассы с компьютером",
              notices[0][0].toString());
}

TEST_F(Engine, OldAnswerFilesAreRemovedOnTime)
{
    // current.answer is the cloud answer not yet delivered: it stays until it is.
    const QStringList names = {"internalRegRequests-1.int.answer", "ajax-task-1.txt.answer", "kept.txt",
                               "current.answer"};
    for (const QString &name : names) {
        QFile file(workDir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto present = [&] {
        // Sorted by name, so the expected strings are alphabetical whatever order the files were
        // made in.
        QStringList list = QDir(workDir).entryList(names, QDir::Files, QDir::Name);
        return list.join(' ');
    };
    // The files carry real modification times while the engine's clock is set by hand, so ages are
    // measured from the real time just after they were made.
    const QDateTime start = QDateTime::currentDateTime();
    clockNow = start.addSecs(30);
    engine.removeOldAnswers();
    EXPECT_EQ("ajax-task-1.txt.answer current.answer internalRegRequests-1.int.answer kept.txt", present());
    // The internal answer goes at about a minute, while the ajax one is still there at 1400
    // seconds and gone at 1502. The extra two seconds leave room for the time between creating the
    // files and taking the start.
    clockNow = start.addSecs(62);
    engine.removeOldAnswers();
    EXPECT_EQ("ajax-task-1.txt.answer current.answer kept.txt", present());
    clockNow = start.addSecs(1400);
    engine.removeOldAnswers();
    EXPECT_EQ("ajax-task-1.txt.answer current.answer kept.txt", present());
    clockNow = start.addSecs(1502);
    engine.removeOldAnswers();
    EXPECT_EQ("current.answer kept.txt", present());
}
