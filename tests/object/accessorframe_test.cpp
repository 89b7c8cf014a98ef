// The accessor frame, form by form, reached through a probe that exposes the
// object's own helpers; the catch ladder through work that throws on cue.
#include "accessorprobe.h"
#include "driverlog.h"
#include "noxerror.h"
#include "objecttest.h"
#include "regnframe.h"
#include "scripteddriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

// Initialised before any test body runs, so the probes here log at level 3, where accessors write
// their ">> name()" entry lines as well as their failures. The exact line lists below depend on
// that level.
const std::string logFolder = logIntoTempFolder(3);

constexpr int kScripted = 27;
constexpr int kNoDriverModel = 66;

class AccessorFrame : public ::testing::Test
{
protected:
    // script is declared ahead of model, so it is already constructed when it is passed here; keep
    // the members in that order.
    AccessorFrame() : model(script, kScripted) {}

    // Returns the stored entry by reference, so a test can plant any text in it and see what a
    // setter left without going through the accessor being tested.
    Value &property(PropertyId::Id id) { return probe.testProperties()(id); }
    // A failed command leaves -11 in the record.
    void failACommand() { ASSERT_EQ(probe.Beep(), -1); }
    int resultCode()
    {
        int code = 0;
        probe.get_ResultCode(&code);
        return code;
    }

    Script script;
    ScriptedModel model;
    Probe probe;
};

// Every case starts from a failed command and an entry holding "old", so a setter passes only if
// it overwrites the text and also resets the record's -11 to 0.
TEST_F(AccessorFrame, SettersLogTheirValueClearTheRecordAndStoreText)
{
    struct Case {
        std::function<int(Probe &)> set;
        PropertyId::Id id;
        const char *line;
        const wchar_t *stored;
    };
    // The log shows the argument as given, while the entry holds its stored form. setFlag with -1
    // logs "-1" but stores "1", and setDouble with 1.5 writes "1.500000" in both places. A null
    // text logs nothing after the space and stores an empty string.
    const Case cases[] = {
        {[](Probe &p) { return p.setInt("put_Width", PropertyId::Width, 42); }, PropertyId::Width,
         ">> put_Width() 42", L"42"},
        {[](Probe &p) { return p.setInt("put_Width", PropertyId::Width, -5); }, PropertyId::Width,
         ">> put_Width() -5", L"-5"},
        {[](Probe &p) { return p.setFlag("put_PrintCheck", PropertyId::PrintCheck, -1); }, PropertyId::PrintCheck,
         ">> put_PrintCheck() -1", L"1"},
        {[](Probe &p) { return p.setFlag("put_PrintCheck", PropertyId::PrintCheck, 0); }, PropertyId::PrintCheck,
         ">> put_PrintCheck() 0", L"0"},
        {[](Probe &p) { return p.setDouble("put_Scale", PropertyId::Scale, 1.5); }, PropertyId::Scale,
         ">> put_Scale() 1.500000", L"1.500000"},
        {[](Probe &p) { return p.setText("put_Caption", PropertyId::Caption, L"Итог"); }, PropertyId::Caption,
         ">> put_Caption() Итог", L"Итог"},
        {[](Probe &p) { return p.setText("put_Caption", PropertyId::Caption, nullptr); }, PropertyId::Caption,
         ">> put_Caption() ", L""},
    };
    for (const Case &c : cases) {
        // Runs before the DriverLog is opened, because the comparison of lines() is exact and must
        // see the setter's line alone.
        failACommand();
        property(c.id) = L"old";
        const DriverLog log;
        EXPECT_EQ(c.set(probe), 0) << c.line;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(resultCode(), 0) << c.line;
        EXPECT_EQ(std::wstring(property(c.id).toWString()), c.stored) << c.line;
    }
}

// One entry is read through all three getters, so each text shows how the int, flag and double
// conversions differ on the same input.
TEST_F(AccessorFrame, GettersReadTheTextAsTheirTypeAndKeepTheRecord)
{
    struct Case {
        const wchar_t *text;
        int asInt;
        int asFlag;
        double asDouble;
    };
    // Conversion takes the leading number and ignores the rest: "12abc" gives 12, and text with no
    // number gives 0. The flag follows the int reading, not the double: 99999999999 does not fit
    // an int, so int and flag both read 0 while the double keeps the full value.
    const Case cases[] = {
        {L"12abc", 12, 1, 12.0},   {L"12.500000", 12, 1, 12.5}, {L"", 0, 0, 0.0},      {L"-1", -1, 1, -1.0},
        {L"2", 2, 1, 2.0},         {L"0", 0, 0, 0.0},           {L"Нет", 0, 0, 0.0},   {L"  7", 7, 1, 7.0},
        {L"99999999999", 0, 0, 99999999999.0},
    };
    failACommand();
    for (const Case &c : cases) {
        property(PropertyId::Width) = c.text;
        // -100 is not an expected result in any case, so a match proves that the getter wrote its
        // output, including where the answer is 0.
        int asInt = -100, asFlag = -100;
        double asDouble = -100;
        const DriverLog log;
        EXPECT_EQ(probe.getInt("get_Width", PropertyId::Width, &asInt), 0);
        EXPECT_EQ(probe.getFlag("get_Width", PropertyId::Width, &asFlag), 0);
        EXPECT_EQ(probe.getDouble("get_Width", PropertyId::Width, &asDouble), 0);
        EXPECT_EQ(asInt, c.asInt) << utf8(c.text);
        EXPECT_EQ(asFlag, c.asFlag) << utf8(c.text);
        EXPECT_DOUBLE_EQ(asDouble, c.asDouble) << utf8(c.text);
        // Three equal lines, one for each getter, since all were called under the same name.
        EXPECT_EQ(log.lines(), std::vector<std::string>(3, ">> get_Width()"));
    }
    // A never-written entry reads 0 and stays unset.
    int never = -100;
    EXPECT_EQ(probe.getInt("get_JournalLinespacing", PropertyId::JournalLinespacing, &never), 0);
    EXPECT_EQ(never, 0);
    EXPECT_FALSE(property(PropertyId::JournalLinespacing).isSet());
    // None of them touched the failed command's result.
    EXPECT_EQ(resultCode(), -11);
}

// A null output pointer is not an error: the call is logged, returns 0 and leaves the earlier
// failure in the record.
TEST_F(AccessorFrame, NullOutPointersAreLoggedAndReadNothing)
{
    failACommand();
    const DriverLog log;
    int calls = 0;
    // Counts its runs, so the test can show that getValue skips the work altogether when there is
    // nowhere to put the result.
    const auto read = [&] {
        ++calls;
        return 1;
    };
    EXPECT_EQ(probe.getInt("get_Width", PropertyId::Width, nullptr), 0);
    EXPECT_EQ(probe.getFlag("get_Width", PropertyId::Width, nullptr), 0);
    EXPECT_EQ(probe.getDouble("get_Width", PropertyId::Width, nullptr), 0);
    // The cast gives the null the type int *, which a bare nullptr lacks.
    EXPECT_EQ(probe.getValue("get_Width", static_cast<int *>(nullptr), read), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>(4, ">> get_Width()"));
    EXPECT_EQ(resultCode(), -11);
}

// The return value is the size the whole text needs, terminator included, whatever buffer was
// offered. For the three letters here that is 4, so a caller can ask first and allocate
// afterwards.
TEST_F(AccessorFrame, TextGetterCopiesWhatFitsAndAsksForTheWhole)
{
    property(PropertyId::Caption) = L"абв";
    wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
    // A size of 2 leaves room for one letter and the terminator. The third element keeps its 'x',
    // which shows that nothing is written past the given size.
    EXPECT_EQ(probe.getText("get_Caption", PropertyId::Caption, buffer, 2), 4);
    EXPECT_EQ(buffer[0], L'а');
    EXPECT_EQ(buffer[1], L'\0');
    EXPECT_EQ(buffer[2], L'x');

    // A null buffer, a zero size and a negative size all act as a pure size query: the answer is
    // still 4 and nothing is written.
    wchar_t untouched[2] = {L'x', L'x'};
    EXPECT_EQ(probe.getText("get_Caption", PropertyId::Caption, nullptr, 4), 4);
    EXPECT_EQ(probe.getText("get_Caption", PropertyId::Caption, untouched, 0), 4);
    EXPECT_EQ(probe.getText("get_Caption", PropertyId::Caption, untouched, -3), 4);
    EXPECT_EQ(untouched[0], L'x');

    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return probe.getText("get_Caption", PropertyId::Caption, b, s); }),
              L"абв");
    // Reading an entry never written leaves it unset.
    EXPECT_EQ(probe.getText("get_Barcode", PropertyId::Barcode, buffer, 4), 1);
    // An empty text needs 1, for its terminator, which replaces the letter left here by the
    // earlier call.
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_FALSE(property(PropertyId::Barcode).isSet());
}

// Runs each stored failure through the value, text and setter forms. All return -1, even for "code
// 0", where the record reads 0 and no failure line is written, so the result alone tells the
// caller that the work was cut short.
TEST_F(AccessorFrame, StoredFailuresGiveMinusOneAndLeaveTheOutputAlone)
{
    for (const Failure &f : storedFailures()) {
        int out = 7;
        {
            // Each form gets its own log and scope, because expectStored compares the full list of
            // failure lines and must not see those of the previous form.
            const DriverLog log;
            EXPECT_EQ(probe.getValue("get_Width", &out, [&] {
                f.raise();
                return 1;
            }),
                      -1)
                << f.what;
            EXPECT_EQ(out, 7) << f.what;
            expectStored(probe, f, log.starting("Объекту"));
        }
        // Filled with text beforehand, so that clearing or partly writing the buffer on failure
        // would show.
        wchar_t buffer[4] = L"abc";
        {
            const DriverLog log;
            EXPECT_EQ(probe.getTextOf("get_Caption", buffer, 4, [&] {
                f.raise();
                return std::wstring(L"zz");
            }),
                      -1)
                << f.what;
            EXPECT_EQ(std::wstring(buffer), L"abc") << f.what;
            expectStored(probe, f, log.starting("Объекту"));
        }
        {
            // The work would store 9 after raise(), so finding 3 afterwards shows that the
            // exception stopped it and that the frame itself wrote nothing to the entry.
            property(PropertyId::Width) = 3;
            const DriverLog log;
            EXPECT_EQ(probe.setter("put_Width", 9, [&] {
                f.raise();
                property(PropertyId::Width) = 9;
            }),
                      -1)
                << f.what;
            EXPECT_EQ(property(PropertyId::Width).toInt(), 3) << f.what;
            expectStored(probe, f, log.starting("Объекту"));
            // The entry line comes first because it is written before the work runs, so a failed
            // setter still shows the value it was given.
            EXPECT_EQ(log.lines().front(), ">> put_Width() 9");
        }
    }
}

// Exceptions outside the stored kinds get a log line and then reach the caller with their type
// intact, instead of becoming a -1 result.
TEST_F(AccessorFrame, OtherExceptionsAreLoggedAndPassedOn)
{
    failACommand();
    {
        const DriverLog log;
        int out = 7;
        // The explicit int return type is needed because a lambda that only throws would otherwise
        // be deduced to return void.
        EXPECT_THROW(probe.getValue("get_Width", &out,
                                    []() -> int { throw std::runtime_error("сбой"); }),
                     std::runtime_error);
        EXPECT_EQ(out, 7);
        EXPECT_EQ(log.starting("Необрабатываемое"), std::vector<std::string>{"Необрабатываемое исключение (сбой)"});
    }
    {
        const DriverLog log;
        // An int carries no what() text, so the log line can say no more than that the exception
        // is unknown.
        EXPECT_THROW(probe.getter("get_Width", []() -> int { throw 42; }), int);
        EXPECT_EQ(log.starting("Неизвестное"), std::vector<std::string>{"Неизвестное исключение"});
    }
    // The getters left the record as it was; a setter clears it before it fails.
    EXPECT_EQ(resultCode(), -11);
    EXPECT_THROW(probe.setter("put_Width", 1, [] { throw std::logic_error("x"); }), std::logic_error);
    EXPECT_EQ(resultCode(), 0);
}

// Checks public accessors in one run with a single log, so the line list also fixes their order.
TEST_F(AccessorFrame, AccessorsBuiltOnTheForms)
{
    failACommand();
    property(PropertyId::EKLZFlags) = 0x1C;
    const DriverLog log;
    int flags = 0;
    EXPECT_EQ(probe.get_EKLZFlags(&flags), 0);
    EXPECT_EQ(flags, 0x1C);
    EXPECT_EQ(probe.put_PrintCheck(-1), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::PrintCheck).toWString()), L"1");
    EXPECT_EQ(probe.put_UserPassword(L"4321"), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::UserPassword).toWString()), L"4321");
    // Null is accepted as an empty password and replaces the "4321" stored just before.
    EXPECT_EQ(probe.put_UserPassword(nullptr), 0);
    EXPECT_EQ(std::wstring(property(PropertyId::UserPassword).toWString()), L"");
    // The password setter names itself only.
    const std::vector<std::string> lines{">> get_EKLZFlags()", ">> put_PrintCheck() -1", ">> put_UserPassword()",
                                         ">> put_UserPassword()"};
    EXPECT_EQ(log.lines(), lines);
    // Searches the whole log text, not just the entry lines, since the password must not appear in
    // any line.
    EXPECT_EQ(log.text().find("4321"), std::string::npos);
    EXPECT_EQ(resultCode(), 0);
}

}  // namespace
