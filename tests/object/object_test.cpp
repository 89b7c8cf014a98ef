// The driver object's life, result record, command frame and device commands,
// in process, against a scripted register driver.
#include "driverlog.h"
#include "noxerror.h"
#include "objecttest.h"
#include "propertyid.h"
#include "scripteddriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

const std::string logFolder = logIntoTempFolder(3);

constexpr int kScripted = 27;

class ObjectTest : public ::testing::Test
{
protected:
    ObjectTest() : model(script, kScripted), regn(new Regn) {}

    // Clears the calls made by configuring and enabling, so a test can compare the whole list with
    // what its own commands caused.
    void enable()
    {
        configure(*regn, kScripted);
        ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
        script.calls.clear();
    }
    Value &property(PropertyId::Id id) { return regn->testProperties()(id); }

    // Must outlive the object: the driver adds "enable 0" and "destroyed" to it while the object
    // is being destroyed. Members are destroyed in reverse order, so the object stays last.
    Script script;
    ScriptedModel model;
    std::unique_ptr<Regn> regn;
};

// Lets a table or a loop hold operations that take no arguments and call them on any object.
typedef int (IRegn::*Command)();
struct NamedCommand {
    const char *name;
    Command command;
};

// The device commands that need an enabled device.
const NamedCommand deviceCommands[] = {
    {"Beep", &IRegn::Beep},
    {"Sound", &IRegn::Sound},
    {"OpenDrawer", &IRegn::OpenDrawer},
    {"AdvancedOpenDrawer", &IRegn::AdvancedOpenDrawer},
    {"PartialCut", &IRegn::PartialCut},
    {"FullCut", &IRegn::FullCut},
    {"SetMode", &IRegn::SetMode},
    {"ResetMode", &IRegn::ResetMode},
    {"PrintLastCheckCopy", &IRegn::PrintLastCheckCopy},
    {"GetDeviceMetrics", &IRegn::GetDeviceMetrics},
    {"GetCurrentMode", &IRegn::GetCurrentMode},
    {"GetCurrentStatus", &IRegn::GetCurrentStatus},
    {"GetStatus", &IRegn::GetStatus},
    {"GetLastSummary", &IRegn::GetLastSummary},
    {"GetUnitVersion", &IRegn::GetUnitVersion},
    {"ContinuePrint", &IRegn::ContinuePrint},
    {"Feed", &IRegn::Feed},
    {"FlushBuffer", &IRegn::FlushBuffer},
    {"ClearOutput", &IRegn::ClearOutput},
    {"BeginAdd", &IRegn::BeginAdd},
    {"SetRecord", &IRegn::SetRecord},
    {"EndAdd", &IRegn::EndAdd},
};

// The refusal comes from the object itself: the script shows no attempt to enable a driver.
// Disabling is accepted in the same state and clears the record.
TEST_F(ObjectTest, NewObjectIsNotConfigured)
{
    int enabled = -1;
    regn->get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(regn->put_DeviceEnabled(1), -1);
    Outcome o = outcomeOf(*regn);
    EXPECT_EQ(o.code, -11);
    EXPECT_EQ(o.description, L"Драйвер не настроен");

    EXPECT_EQ(regn->put_DeviceEnabled(0), 0);
    EXPECT_EQ(outcomeOf(*regn).code, 0);
    EXPECT_FALSE(script.called("enable 1"));
}

// The object is never configured or enabled here. The code is the same -11 as for enabling an
// object without settings; only the description tells the two cases apart.
TEST_F(ObjectTest, EveryDeviceCommandNeedsAnEnabledDevice)
{
    for (const NamedCommand &c : deviceCommands) {
        const DriverLog log;
        EXPECT_EQ(((*regn).*c.command)(), -1) << c.name;
        const Outcome o = outcomeOf(*regn);
        EXPECT_EQ(o.code, -11) << c.name;
        EXPECT_EQ(o.description, L"Устройство не включено") << c.name;
        // The trace of the call has to be the first line, so it is written before the refusal is
        // logged.
        EXPECT_EQ(log.lines().front(), std::string(">> ") + c.name + "()");
        EXPECT_TRUE(log.contains("Ошибка -11.0 ()")) << c.name;
    }
    // rfind(prefix, 0) == 0 is a test for "starts with". Entries such as "sound 800 0", "cut 1" or
    // "state" would fail it.
    for (const std::string &call : script.calls)
        EXPECT_TRUE(call.rfind("set", 0) == 0 || call.rfind("enable", 0) == 0 || call == "destroyed") << call;
}

// The check for an enabled device comes first: the same four commands that give -12 here give -11
// on a disabled device. Neither group reaches the driver.
TEST_F(ObjectTest, CommandsWithoutARegisterOperation)
{
    enable();
    EXPECT_EQ(regn->Feed(), 0);
    EXPECT_EQ(regn->FlushBuffer(), 0);
    for (Command c : {&IRegn::ClearOutput, &IRegn::BeginAdd, &IRegn::SetRecord, &IRegn::EndAdd}) {
        EXPECT_EQ(((*regn).*c)(), -1);
        EXPECT_EQ(outcomeOf(*regn).code, -12);
    }
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(ObjectTest, CommandsPassTheirPropertiesToTheDriver)
{
    enable();
    property(PropertyId::Frequency) = L"800";
    // Text that is not a number is passed on as 0, while the text "800" above converts; hence the
    // "sound 800 0" expected below.
    property(PropertyId::Duration) = L"not a number";
    EXPECT_EQ(regn->Sound(), 0);
    EXPECT_EQ(regn->PartialCut(), 0);
    EXPECT_EQ(regn->FullCut(), 0);
    property(PropertyId::Mode) = 4;
    // Differs from the requested mode 4, so the property shows whether it holds the request or the
    // register's answer.
    script.modeByte = 0x24;
    EXPECT_EQ(regn->SetMode(), 0);
    // The read-back keeps the mode byte whole.
    EXPECT_EQ(property(PropertyId::Mode).toInt(), 0x24);
    // The single "state" entry belongs to SetMode, which reads the mode back after setting it; the
    // sound and cut commands ask for no state.
    const std::vector<std::string> expected{"sound 800 0", "cut 1", "cut 0", "setMode 4", "state"};
    EXPECT_EQ(script.calls, expected);
}

TEST_F(ObjectTest, DriverFailureIsStoredWithItsBadParameter)
{
    enable();
    property(PropertyId::Frequency) = 50;
    // Carries a code and a parameter number. The object keeps both, and turns -72 into the text
    // that names the Frequency property.
    script.failNext = [] { Nox::raiseError(Nox::Result::BadValue, -72, L""); };
    const DriverLog log;
    EXPECT_EQ(regn->Sound(), -1);
    Outcome o = outcomeOf(*regn);
    EXPECT_EQ(o.code, -6);
    EXPECT_EQ(o.param, -72);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn->get_BadParamDescription(b, s); }),
              L"Ошибка в свойстве Frequency");
    EXPECT_TRUE(log.contains("Объекту (" + addressText(regn.get()) +
                             ") присвоен код ошибки -6.-72 (Недопустимое значение)"))
        << log.text();

    // Getters leave the failure readable; a setter clears it.
    int enabled = 0;
    regn->get_DeviceEnabled(&enabled);
    EXPECT_EQ(outcomeOf(*regn).code, -6);
    // The pointer itself is stored, not what it points to; the getter below returns the same
    // address.
    EXPECT_EQ(regn->put_ApplicationHandle(&enabled), 0);
    EXPECT_EQ(outcomeOf(*regn).code, 0);
    void *handle = nullptr;
    regn->get_ApplicationHandle(&handle);
    EXPECT_EQ(handle, &enabled);
}

struct LadderCase {
    const char *name;
    // Runs inside the driver's next operation and throws from there.
    std::function<void()> failure;
    int result;
    int code;
    // What the log holds right after the object's address; empty when no such line may appear.
    std::string line;
};

// Each kind of exception has its own way out of a command. A driver exception without text gets
// the standard description of its code, and one with text keeps its own. Code 0 returns -1 but
// leaves the record at 0 and logs no failure. Failed memory allocation becomes -22.
TEST_F(ObjectTest, FailureLadder)
{
    enable();
    const LadderCase cases[] = {
        {"no answer", [] { Nox::raiseError(Nox::Result::NoAnswer, 0, L""); }, -1, -20,
         ") присвоен код ошибки -20 (Нет ответа от устройства)"},
        {"own text", [] { Nox::raiseError(Nox::Result::BadDeviceData, 0, L"Своё описание"); }, -1, -15,
         ") присвоен код ошибки -15 (Своё описание)"},
        {"code 0", [] { throw Nox::Exception(0, 0); }, -1, 0, ""},
        {"memory", [] { throw std::bad_alloc(); }, -1, -22,
         ") присвоен код ошибки -22 (Ошибка выделения памяти) [bad alloc]"},
    };
    for (const LadderCase &c : cases) {
        script.failNext = c.failure;
        const DriverLog log;
        EXPECT_EQ(regn->Beep(), c.result) << c.name;
        EXPECT_EQ(outcomeOf(*regn).code, c.code) << c.name;
        if (c.line.empty())
            EXPECT_EQ(log.text().find("присвоен"), std::string::npos) << c.name;
        else
            EXPECT_TRUE(log.contains("Объекту (" + addressText(regn.get()) + c.line)) << c.name << log.text();
    }

    // Anything else is logged and reaches the caller; the record keeps the reset.
    script.failNext = [] { throw std::runtime_error("сломалось"); };
    DriverLog log;
    EXPECT_THROW(regn->Beep(), std::runtime_error);
    EXPECT_TRUE(log.contains("Необрабатываемое исключение (сломалось)"));
    // The command clears the record before it runs, and an exception passed on to the caller
    // stores nothing, so the -22 of the last case is gone.
    EXPECT_EQ(outcomeOf(*regn).code, 0);
    // Not derived from std::exception, so there is no message to log, and the caller must still
    // receive the int.
    script.failNext = [] { throw 7; };
    EXPECT_THROW(regn->Beep(), int);
    EXPECT_TRUE(log.contains("Неизвестное исключение"));
}

// Reading the mode back is a courtesy: when it fails, SetMode still returns 0, the record stays
// clear and the property keeps the requested 2.
TEST_F(ObjectTest, ModeReadBack)
{
    enable();
    property(PropertyId::Mode) = 2;
    script.failState = [] { Nox::raiseError(Nox::Result::NoAnswer, 0, L""); };
    EXPECT_EQ(regn->SetMode(), 0);
    EXPECT_EQ(outcomeOf(*regn).code, 0);
    EXPECT_EQ(property(PropertyId::Mode).toInt(), 2);

    // ResetMode reads the mode back however its own call went; a failed mode
    // change is not read back.
    script.failState = nullptr;
    script.modeByte = 0x13;
    EXPECT_EQ(regn->ResetMode(), 0);
    EXPECT_EQ(property(PropertyId::Mode).toInt(), 0x13);
    // Removes the "state" entries of the calls above, which would otherwise make the last check
    // fail.
    script.calls.clear();
    script.failNext = [] { Nox::raiseError(Nox::Result::WrongPassword, 0, L""); };
    EXPECT_EQ(regn->SetMode(), -1);
    EXPECT_EQ(outcomeOf(*regn).code, -3825);
    EXPECT_FALSE(script.called("state"));
}

// The driver reports a whole number, and the object divides it by ten to the power of
// SummPointPosition: 12345 with 2 places gives 123.45, and -250 with 1 place gives -25. With 0
// places the number stays as it is.
TEST_F(ObjectTest, LastSummaryScaledByPointPosition)
{
    enable();
    struct {
        long long total;
        int places;
        double summ;
    } cases[] = {{12345, 2, 123.45}, {12345, 0, 12345}, {7, 3, 0.007}, {-250, 1, -25}};
    for (const auto &c : cases) {
        script.lastSummary = c.total;
        property(PropertyId::SummPointPosition) = c.places;
        EXPECT_EQ(regn->GetLastSummary(), 0);
        EXPECT_DOUBLE_EQ(property(PropertyId::Summ).toDouble(), c.summ) << c.total << " " << c.places;
    }
}

TEST_F(ObjectTest, InfoLine)
{
    // Not enabled, or without a driver: the failure's text, never a line of empty properties.
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn->get_InfoLine(b, s); }), L"Устройство не включено");

    enable();
    const std::wstring line = L"Овра-27, №00106708, версия: 3.1.6245";
    // Called without a buffer, the getter still builds the whole line and returns its length plus
    // one for the terminator.
    EXPECT_EQ(regn->get_InfoLine(nullptr, 0), int(line.size()) + 1);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn->get_InfoLine(b, s); }), line);
    EXPECT_EQ(property(PropertyId::InfoLine).toWString(), line);

    script.failNext = [] { Nox::raiseError(Nox::Result::NoAnswer, 0, L""); };
    // Empties the property, so that the line stored by the calls above cannot be mistaken for the
    // new result.
    regn->testProperties()(PropertyId::InfoLine) = L"";
    wchar_t small[8];
    // The error text has 24 characters, so the size is 25 with the terminator. The buffer of 8
    // gets the first 7 and a terminator, while the property keeps the whole text.
    EXPECT_EQ(regn->get_InfoLine(small, 8), 25);
    EXPECT_EQ(std::wstring(small), L"Нет отв");
    EXPECT_EQ(property(PropertyId::InfoLine).toWString(), std::wstring(L"Нет ответа от устройства"));
}

// A new driver receives the settings first, then the error handler, then the modes. Applying
// settings again replaces the driver and restores the enabled state.
TEST_F(ObjectTest, ApplyHandsTheSettingsOverAndReconnects)
{
    configure(*regn, kScripted);
    const std::vector<std::string> handOver{
        "setSettings Model=27", "setErrorHandler(null)", "setScannerMode 0", "setScannerEventHandler",
        "setModemMode 2",       "setPinPadMode 2",       "setWiFiMode 2"};
    // Compares the end of the list only, as creating the driver may have recorded calls before the
    // hand-over.
    std::vector<std::string> fresh(script.calls.end() - long(handOver.size()), script.calls.end());
    EXPECT_EQ(fresh, handOver);

    ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
    int enabled = 0;
    regn->get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 1);
    script.calls.clear();
    const int before = script.created;
    // The old driver is disabled and destroyed before the new one takes over, and since the device
    // was enabled, the new driver is enabled at the end.
    EXPECT_EQ(regn->ApplySingleSettings(), 0);
    EXPECT_EQ(script.created, before + 1);
    ASSERT_GE(script.calls.size(), 3u);
    EXPECT_EQ(script.calls[0], "enable 0");
    EXPECT_EQ(script.calls[1], "destroyed");
    EXPECT_EQ(script.calls.back(), "enable 1");
}

// The driver's failure while enabling is reported like that of a command: -1 as the result, with
// code and description in the record.
TEST_F(ObjectTest, EnableFailureIsStored)
{
    configure(*regn, kScripted);
    script.failOnEnable = true;
    EXPECT_EQ(regn->put_DeviceEnabled(1), -1);
    const Outcome o = outcomeOf(*regn);
    EXPECT_EQ(o.code, -3);
    EXPECT_EQ(o.description, L"Порт недоступен");
}

TEST_F(ObjectTest, DestroyingAnEnabledObjectClosesTheLinkFirst)
{
    enable();
    // Destroyed by hand before the fixture ends, so the script can still be read afterwards.
    regn.reset();
    const std::vector<std::string> expected{"enable 0", "destroyed"};
    EXPECT_EQ(script.calls, expected);
}

TEST_F(ObjectTest, ObjectWithoutADriver)
{
    configure(*regn, kScripted);
    // The second call replaces a working driver with none, so the test covers an object that has
    // lost its driver, not one that never had any.
    configure(*regn, 66);
    EXPECT_EQ(regn->testDriver(), nullptr);
    // Both start at values other than the expected ones, so each getter must have written its
    // result.
    int code = 0, param = 7;
    regn->get_ResultCode(&code);
    regn->get_BadParam(&param);
    EXPECT_EQ(code, -23);
    EXPECT_EQ(param, 0);
    EXPECT_EQ(regn->Beep(), -1);
    EXPECT_EQ(outcomeOf(*regn).description, L"Ошибка инициализации");
    EXPECT_EQ(regn->put_DeviceEnabled(1), 0);  // configured, nothing to enable
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn->get_InfoLine(b, s); }), L"Ошибка инициализации");
}

}  // namespace
