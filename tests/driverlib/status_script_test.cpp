// The status query on the scripted driver double: what each driver answer
// becomes in the record, and the order of the calls that matter.
#include <gtest/gtest.h>

#include "driverlib/kkmplugin.h"
#include "fakeregncontrol.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

// Set during static initialisation, before the tests run. Plug-ins built with this path load the
// scripted double.
const QString fakePath = fakeRegnPath();

FakeRegnControl &control()
{
    return fakeRegn();
}

// Searches from the given position, that position included, and returns -1 when nothing matches.
// Passing one result as the start of the next search checks the order of calls. A miss passed on
// this way turns into a huge size_t, so the next search finds nothing and gives -1 too.
int indexOf(const std::vector<FakeRegnControl::Call> &calls, const std::string &op, int from = 0)
{
    for (size_t i = size_t(from); i < calls.size(); ++i)
        if (calls[i].op == op)
            return int(i);
    return -1;
}

// Called before a test scripts its own answers. The tests also count on it to start a fresh record
// of calls: after it, the first recorded call is expected to be a new one.
void online()
{
    fakeRegnOnline();
}

TEST(DriverLibPluginStatusScript, DriverAnswersBecomeTheRecord)
{
    const struct {
        const char *name;
        int code;
        int session;
        // Hours, minutes and seconds of the register's clock and of the shift's deadline. An empty
        // deadline means that no second time is queued.
        std::vector<double> now, deadline;
        int outOfPaper;
        const char *modeFR, *isOnline;
        // How many times the expired shift warning must appear in the log, which is once for an
        // expired shift and zero otherwise.
        int expiredLines;
    } cases[] = {
        {"shift closed", 0, 0, {10, 0, 0}, {}, 0, "4", "1", 0},
        {"deadline ahead", 0, 1, {10, 0, 0}, {10, 5, 0}, 0, "2", "1", 0},
        {"deadline this second", 0, 1, {10, 0, 0}, {10, 0, 0}, 0, "2", "1", 0},
        {"deadline a second ago", 0, 1, {10, 0, 1}, {10, 0, 0}, 1, "3", "1", 1},
        {"status refused by the driver", -1, 0, {10, 0, 0}, {}, 0, "4", "0", 0},
        {"status refused by the register", -3801, 0, {10, 0, 0}, {}, 0, "4", "0", 0},
    };
    // One plug-in serves all the cases, so values left from an earlier case would show up in a
    // later one.
    KkmPluginDevice plugin(fakePath);
    ASSERT_TRUE(plugin.hasDriver());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        online();
        // Both texts have to become numbers: "000123" is expected as 123, without its zeros, and
        // the text that is no number as 0.
        control().setText("get_SerialNumber", L"000123");
        control().setText("get_INN", L"not a number");
        control().setNumbers("get_ResultCode", {double(c.code)});
        control().setText("get_ResultDescription", L"described");
        // 70000 does not fit in 16 bits, where it would wrap to 4464, so a narrowed field would be
        // caught.
        control().setNumbers("get_CheckNumber", {70000});
        control().setNumbers("get_SessionOpened", {double(c.session)});
        control().setNumbers("get_OutOfPaper", {double(c.outOfPaper)});
        // Each queued date is day, month, year, so {5, 3, 2026} must come out as 2026.03.05. The
        // two entries pair with the two times queued below, the current moment first and the
        // deadline second.
        control().queueNumbers("get_Date", {{5, 3, 2026}, {5, 3, 2026}});
        std::vector<std::vector<double>> times{c.now};
        if (!c.deadline.empty())
            times.push_back(c.deadline);
        control().queueNumbers("get_Time", times);

        MessageLog messages;
        const Answer answer = answerOf(plugin.GetStatus());
        EXPECT_EQ(answer.id, QString::number(c.code));
        EXPECT_EQ(answer.text, "described");
        EXPECT_EQ(answer.values.value("isOnline"), c.isOnline);
        EXPECT_EQ(messages.count(QStringLiteral("Обратите внимание: СМЕНА ИСТЕКЛА!")), c.expiredLines);
        // The wrapping makes this a comparison of text, since comparing two char pointers would
        // compare addresses. A refused status leaves a single key in the map, while the code stays
        // readable in the plug-in's state.
        if (QLatin1String(c.isOnline) == QLatin1String("0")) {
            EXPECT_EQ(answer.values.size(), 1);
            EXPECT_EQ(plugin.state().deviceErrorCode, c.code);
            continue;
        }
        const QMap<QString, QString> &v = answer.values;
        EXPECT_EQ(v.value("deviceErrorCode"), "0");
        // The shift expires only once the clock has passed the deadline: 10:00:00 against 10:00:00
        // is still mode 2, and 10:00:01 against it is mode 3.
        EXPECT_EQ(v.value("modeFR"), c.modeFR);
        EXPECT_EQ(v.value("isSessionOpen"), QString::number(c.session));
        EXPECT_EQ(v.value("serialNumber"), "123");
        EXPECT_EQ(v.value("inn"), "0");
        EXPECT_EQ(v.value("currentDocNumber"), "70000");
        EXPECT_EQ(v.value("dateFR"), "2026.03.05");
        // The expected time is the first one queued, so reading the deadline must not overwrite
        // the clock's value in the record.
        EXPECT_EQ(v.value("timeFR"), QTime(int(c.now[0]), int(c.now[1]), int(c.now[2])).toString());
        // One driver value feeds both paper flags with its sense reversed: 1 for out of paper
        // gives "0" in each.
        EXPECT_EQ(v.value("isRollCheckTapePresent"), c.outOfPaper ? "0" : "1");
        EXPECT_EQ(v.value("isOpticalSensorCheckTape"), c.outOfPaper ? "0" : "1");
    }
}

TEST(DriverLibPluginStatusScript, CallsComeInTheirOrderWithTheOperatorAccessCode)
{
    // No configuration is given yet, so the code "30" expected below is the plug-in's own default.
    KkmPluginDevice plugin(fakePath);
    online();
    plugin.GetStatus();
    const auto calls = control().calls();
    const int mode = indexOf(calls, "put_Mode");
    // Asserted because the checks below index from this position. They require the access code and
    // SetMode to follow immediately, with no other call between.
    ASSERT_GE(mode, 0);
    EXPECT_EQ(calls[size_t(mode)].args, L"0");
    EXPECT_EQ(calls[size_t(mode) + 1].op, "put_UserPassword");
    EXPECT_EQ(calls[size_t(mode) + 1].args, L"\"30\"");
    EXPECT_EQ(calls[size_t(mode) + 2].op, "SetMode");
    const int identity = indexOf(calls, "put_RegisterNumber", mode);
    EXPECT_EQ(calls[size_t(identity)].args, L"27");
    const int inn = indexOf(calls, "get_INN", identity);
    // The status command fills the serial number: it is read afterwards.
    const int status = indexOf(calls, "GetStatus", inn);
    // Each search started at the previous index, so a strictly greater result proves both that the
    // call was made and that it came later.
    EXPECT_GT(inn, identity);
    EXPECT_GT(status, inn);
    EXPECT_GT(indexOf(calls, "get_SerialNumber", status), status);

    // The access code comes from the connection, and setUserPassword replaces
    // it; text arguments are recorded quoted.
    MessageLog messages;
    QDomDocument config = configuration(QStringLiteral("operatorPassword=\"42\" IPAddress=\"127.0.0.1\""));
    plugin.init(config);
    online();
    // Both operations run on one record of calls, so the access code checked below is the first
    // one sent by either of them.
    plugin.Beep();
    plugin.GetStatus();
    EXPECT_EQ(control().callsOf("put_UserPassword").at(0).args, L"\"42\"");
    plugin.setUserPassword(7);
    // Without this, the first access code on record would still be the earlier "42". The number 7
    // is expected padded to two digits.
    online();
    plugin.GetStatus();
    EXPECT_EQ(control().callsOf("put_UserPassword").at(0).args, L"\"07\"");
    // The access code must not reach the log. The collected lines start before init(), so
    // configuration is covered as well.
    for (const QString &line : messages.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("42"))) << line.toStdString();
}

TEST(DriverLibPluginStatusScript, RefusedQuickCheckAndNoRegisterGiveTheNoLinkAnswer)
{
    KkmPluginDevice plugin(fakePath);
    // The double is reset but not put on line, unlike in the other tests.
    control().reset();
    // The driver never reports the device enabled: nothing is on line.
    MessageLog messages;
    const Answer answer = answerOf(plugin.GetStatus());
    EXPECT_EQ(answer.id, "255");
    EXPECT_EQ(answer.values, (QMap<QString, QString>{{"isOnline", "0"}}));
    EXPECT_TRUE(messages.contains(QStringLiteral("Поиск ККМ не удался.")));
    // The query has to give up before it touches the register's mode.
    EXPECT_TRUE(control().callsOf("put_Mode").empty());
}

// The register's own model replaces the configured one, and stays in force
// for a later configuration.
TEST(DriverLibPluginStatusScript, RegisterModelIsTakenAndKept)
{
    // The first case configures no model and the second configures 30. The register reports 31 in
    // both, and the expected line tells the two situations apart.
    const struct {
        const char *attributes;
        QString line;
    } cases[] = {
        {"IPAddress=\"127.0.0.1\"", QStringLiteral("Установлен код модели ОВРА 31")},
        {"model=\"30\" IPAddress=\"127.0.0.1\"",
         QStringLiteral("Обнаружен неправильный код модели в настройках (30 производится переустановка кода кассы на 31")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attributes);
        KkmPluginDevice plugin(fakePath);
        online();
        control().setNumbers("get_Model", {31});
        MessageLog messages;
        QDomDocument config = configuration(QLatin1String(c.attributes));
        ASSERT_TRUE(plugin.init(config));
        EXPECT_TRUE(messages.contains(c.line)) << messages.lines().join("\n").toStdString();
        // The last setting written has to be the register's model, even when another value was
        // configured before it.
        EXPECT_EQ(control().callsOf("put_DeviceSingleSetting").back().args, L"\"Model\", 31");
        // Configuring cancels an open receipt once. The reconnection below must not do this.
        EXPECT_EQ(control().callsOf("CancelCheck").size(), 1u);

        // The register stops answering the quick check: the operation configures anew.
        online();
        // One refused quick check is queued, and the operation must still end with 0, because the
        // refusal leads to a new configuration and not to an error for the client.
        control().queueResults("GetStatus", {-1});
        EXPECT_EQ(answerOf(plugin.Beep()).id, "0");
        EXPECT_TRUE(messages.contains(QStringLiteral("Установка модели ККМ 31")));
        // Here it is the first setting written that counts: the reconnection starts with the
        // remembered 31 and does not go back to the configured 30.
        EXPECT_EQ(control().callsOf("put_DeviceSingleSetting").front().args, L"\"Model\", 31");
        // A receipt a client is building survives the reconnection.
        EXPECT_TRUE(control().callsOf("CancelCheck").empty());
    }
}

} // namespace
