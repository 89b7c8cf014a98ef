// The settings dialog's adapter over a driver object: its name tables, its
// pages, the status text and the test of the device.
#include "driverlog.h"
#include "encodings.h"
#include "noxerror.h"
#include "objecttest.h"
#include "regndialog.h"
#include "regnpages.h"
#include "scripteddriver.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Nox::Regn::IRegn;
using Nox::Regn::Regn;
using Nox::Regn::UnifiedDriver_Regn;

namespace {

// Set up with the file's statics rather than inside a test, so the call is made once and serves
// all the tests here.
const std::string logFolder = logIntoTempFolder(3);
// The fixture hands this number both to the scripted model and to configure(). The two must agree
// for the object's calls to end up in the script.
constexpr int kScripted = 27;

// A driver object whose table operations record their name and answer a
// number of their own, so a test sees which one a name reached.
class RecordingRegn : public Regn
{
public:
    // Grows with each recorded call; a test that checks a single call has to clear it first.
    std::vector<std::string> calls;
    // The name is pushed before the size is read, so the first call on an empty list answers 101
    // and a second one 102. The number therefore shows both that the operation's own result came
    // back and how many operations ran before it.
    int answer(const char *name)
    {
        calls.push_back(name);
        return 100 + int(calls.size());
    }
    int SetMode() override { return answer("SetMode"); }
    int ResetMode() override { return answer("ResetMode"); }
    int GetStatus() override { return answer("GetStatus"); }
    int GetValue() override { return answer("GetValue"); }
    int SetValue() override { return answer("SetValue"); }
    int GetCaption() override { return answer("GetCaption"); }
    int SetCaption() override { return answer("SetCaption"); }
    // The recording getters leave their out-parameters untouched. Tests on this class can check
    // the name and the returned number, not a value that was read.
    int get_Mode(int *) override { return answer("get_Mode"); }
    int get_ValuePurpose(int *) override { return answer("get_ValuePurpose"); }
    int get_CaptionPurpose(int *) override { return answer("get_CaptionPurpose"); }
    int get_ValueIsSupported(int *) override { return answer("get_ValueIsSupported"); }
    int get_CaptionIsSupported(int *) override { return answer("get_CaptionIsSupported"); }
    int get_Model(int *) override { return answer("get_Model"); }
    int get_SessionOpened(int *) override { return answer("get_SessionOpened"); }
    int get_Value(double *) override { return answer("get_Value"); }
    int get_Caption(wchar_t *, int) override { return answer("get_Caption"); }
    int get_CaptionName(wchar_t *, int) override { return answer("get_CaptionName"); }
    int get_ValueName(wchar_t *, int) override { return answer("get_ValueName"); }
    int get_ValueMapping(wchar_t *, int) override { return answer("get_ValueMapping"); }
    int put_Mode(int) override { return answer("put_Mode"); }
    int put_ValuePurpose(int) override { return answer("put_ValuePurpose"); }
    int put_CaptionPurpose(int) override { return answer("put_CaptionPurpose"); }
    int put_Value(double) override { return answer("put_Value"); }
    int put_Caption(const wchar_t *) override { return answer("put_Caption"); }
};

// One value for each adapter entry point and argument type. A name is valid only together with its
// kind: "Value" is read as a double, so asking for it as GetInt is refused.
enum Kind { Method, GetInt, GetDouble, GetText, SetInt, SetDouble, SetText };

// Picks the ExecuteGetter or ExecuteSetter overload through the argument's type: &i selects int,
// &d double, the buffer with its size text, and likewise 1, 1.5 and L"x" for the setters. The
// values read are dropped, as the callers compare only the returned code.
int call(UnifiedDriver_Regn &adapter, Kind kind, const wchar_t *name)
{
    int i = 0;
    double d = 0;
    wchar_t text[16] = {};
    switch (kind) {
    case Method: return adapter.ExecuteMethod(name);
    case GetInt: return adapter.ExecuteGetter(name, &i);
    case GetDouble: return adapter.ExecuteGetter(name, &d);
    case GetText: return adapter.ExecuteGetter(name, text, 16);
    case SetInt: return adapter.ExecuteSetter(name, 1);
    case SetDouble: return adapter.ExecuteSetter(name, 1.5);
    case SetText: return adapter.ExecuteSetter(name, L"x");
    }
    // Not reached for the enumerators, which all return above. The 0 differs from both 101 and
    // -12, the results the tests expect, so a kind without a branch would show up as a failure.
    return 0;
}

// One lookup by name. The operation is the text RecordingRegn logs when the lookup arrives; the
// refused cases leave it empty because nothing reads it there.
struct NameCase {
    Kind kind;
    const wchar_t *name;
    const char *operation;
};

// Names that can be read and written appear under two kinds: "Mode" leads to get_Mode as GetInt
// and to put_Mode as SetInt. "Model" and "SessionOpened" have a getter row only. A name added to
// the adapter needs its row here to be covered.
const NameCase nameTable[] = {
    {Method, L"SetMode", "SetMode"},
    {Method, L"ResetMode", "ResetMode"},
    {Method, L"GetStatus", "GetStatus"},
    {Method, L"GetValue", "GetValue"},
    {Method, L"SetValue", "SetValue"},
    {Method, L"GetCaption", "GetCaption"},
    {Method, L"SetCaption", "SetCaption"},
    {GetInt, L"Mode", "get_Mode"},
    {GetInt, L"ValuePurpose", "get_ValuePurpose"},
    {GetInt, L"CaptionPurpose", "get_CaptionPurpose"},
    {GetInt, L"ValueIsSupported", "get_ValueIsSupported"},
    {GetInt, L"CaptionIsSupported", "get_CaptionIsSupported"},
    {GetInt, L"Model", "get_Model"},
    {GetInt, L"SessionOpened", "get_SessionOpened"},
    {GetDouble, L"Value", "get_Value"},
    {GetText, L"Caption", "get_Caption"},
    {GetText, L"CaptionName", "get_CaptionName"},
    {GetText, L"ValueName", "get_ValueName"},
    {GetText, L"ValueMapping", "get_ValueMapping"},
    {SetInt, L"Mode", "put_Mode"},
    {SetInt, L"ValuePurpose", "put_ValuePurpose"},
    {SetInt, L"CaptionPurpose", "put_CaptionPurpose"},
    {SetDouble, L"Value", "put_Value"},
    {SetText, L"Caption", "put_Caption"},
};

}  // namespace

TEST(DialogAdapter, EachNameReachesItsOperationAndPassesItsResult)
{
    RecordingRegn regn;
    UnifiedDriver_Regn adapter(&regn);
    // The cast yields the address of the object's IRegn part, which is the pointer the adapter
    // works with and need not equal the address of the whole object.
    EXPECT_EQ(adapter.get_BaseDriver(), static_cast<IRegn *>(&regn));
    for (const NameCase &c : nameTable) {
        SCOPED_TRACE(c.operation);
        // Without this the second case would answer 102 instead of 101. With it, 101 and a list of
        // one name together prove that exactly one operation ran.
        regn.calls.clear();
        EXPECT_EQ(call(adapter, c.kind, c.name), 101);
        EXPECT_EQ(regn.calls, std::vector<std::string>{c.operation});
    }
}

// Names are compared exactly; a name of another kind's table is no name here.
TEST(DialogAdapter, OtherNamesAnswerNotSupportedAndLeaveTheResultAlone)
{
    // Covers wrong case ("value", "setmode"), a real name asked for as another type ("Value" as
    // int), names that can be read but not written ("Model", "CaptionName"), an unknown method,
    // and the empty and null names.
    const NameCase others[] = {
        {GetDouble, L"value", ""},  {Method, L"setmode", ""},  {GetInt, L"Value", ""},
        {GetText, L"Mode", ""},     {SetInt, L"Model", ""},    {SetDouble, L"Mode", ""},
        {SetText, L"CaptionName", ""}, {Method, L"Beep", ""},  {GetInt, L"", ""},
        {GetInt, nullptr, ""},
    };
    // The recording object shows that a refused name reaches no operation at all: one that did
    // would leave its name in the list and answer 101 or more instead of -12.
    RecordingRegn recording;
    UnifiedDriver_Regn recorded(&recording);
    for (const NameCase &c : others)
        EXPECT_EQ(call(recorded, c.kind, c.name), -12);
    EXPECT_TRUE(recording.calls.empty());

    // A real object keeps the result of its last operation.
    Regn regn;
    configure(regn, 66);
    regn.put_Caption(L"0000000");
    // The object needs a failure on record first, so that a refusal which reset or replaced the
    // stored outcome would be noticed. The -12 must be only the adapter's return value.
    ASSERT_EQ(regn.AddPicture(), -1);
    const Outcome before = outcomeOf(regn);
    UnifiedDriver_Regn adapter(&regn);
    for (const NameCase &c : others)
        EXPECT_EQ(call(adapter, c.kind, c.name), -12);
    const Outcome after = outcomeOf(regn);
    EXPECT_EQ(after.code, before.code);
    EXPECT_EQ(after.param, before.param);
}

namespace {

std::wstring formOf(UnifiedDriver_Regn &adapter, const wchar_t *page)
{
    return textOf([&](wchar_t *b, int s) { return adapter.GetFormData(page, b, s); });
}

// Collects the names in document order from the Form, Group, Parameter nesting; parameters at
// another depth are not found. A parameter without a name adds an empty string, so it still counts
// and keeps its place. The document must have parsed, because the root element is used unchecked.
std::vector<std::string> parameterNames(tinyxml2::XMLDocument &document)
{
    std::vector<std::string> names;
    for (auto *form = document.RootElement()->FirstChildElement("Form"); form; form = form->NextSiblingElement("Form"))
        for (auto *group = form->FirstChildElement("Group"); group; group = group->NextSiblingElement("Group"))
            for (auto *p = group->FirstChildElement("Parameter"); p; p = p->NextSiblingElement("Parameter"))
                names.push_back(p->Attribute("Name") ? p->Attribute("Name") : "");
    return names;
}

}  // namespace

TEST(DialogAdapter, SettingsPageLeavesOutTheOtherPlatformsLinks)
{
    RecordingRegn regn;
    UnifiedDriver_Regn adapter(&regn);
    const std::wstring page = formOf(adapter, L"Settings");
    EXPECT_EQ(formOf(adapter, nullptr), page);
    EXPECT_EQ(formOf(adapter, L""), page);

    tinyxml2::XMLDocument original, filtered;
    ASSERT_EQ(original.Parse(Nox::Regn::Pages::settings), tinyxml2::XML_SUCCESS);
    // The stored page is parsed as bytes while the adapter answers wide text, so the answer goes
    // back to UTF-8 before the same parser reads it.
    const std::string text = Nox::Utils::Encodings::wstr_to_utf8(page);
    ASSERT_EQ(filtered.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(filtered.RootElement()->Name(), "ULVAR_GUI");

    // Every other parameter stays, in its order.
    const std::vector<std::string> removed{"ConnectionType", "AutoEnableBluetooth", "AutoDisableBluetooth"};
    std::vector<std::string> expected;
    for (const std::string &name : parameterNames(original))
        if (std::find(removed.begin(), removed.end(), name) == removed.end())
            expected.push_back(name);
    EXPECT_EQ(parameterNames(filtered), expected);
    // Shows that the stored page really holds three parameters with these names. If it lacked one,
    // the comparison above would pass without anything having been left out.
    EXPECT_EQ(parameterNames(original).size(), expected.size() + removed.size());
    // The actions are as they were and still name them.
    EXPECT_NE(text.find("Value=\"ConnectionType AutoEnableBluetooth AutoDisableBluetooth MACAddress\""),
              std::string::npos);
}

TEST(DialogAdapter, OtherPagesAsStoredAndUnknownOnesRefused)
{
    RecordingRegn regn;
    UnifiedDriver_Regn adapter(&regn);
    using Nox::Utils::Encodings::utf8_to_wstr;
    EXPECT_EQ(formOf(adapter, L"ECRParams"), utf8_to_wstr(Nox::Regn::Pages::registerParameters));
    EXPECT_EQ(formOf(adapter, L"SearchPage"), utf8_to_wstr(Nox::Regn::Pages::search));
    EXPECT_EQ(formOf(adapter, L"ServicePage"), utf8_to_wstr(Nox::Regn::Pages::service));

    // Page names are matched exactly: a lower-case first letter or a trailing space is enough for
    // a refusal. The z characters show that the buffer is not even emptied.
    for (const wchar_t *unknown : {L"settings", L"ECRParams ", L"Other"}) {
        wchar_t buffer[4] = {L'z', L'z', L'z', L'\0'};
        EXPECT_EQ(adapter.GetFormData(unknown, buffer, 4), -12);
        EXPECT_EQ(std::wstring(buffer), L"zzz");
    }
    // Size 0: only the size the page needs, nothing written.
    wchar_t untouched[2] = {L'z', L'\0'};
    const int needed = adapter.GetFormData(L"ServicePage", untouched, 0);
    // The size counts wide characters and includes the terminating null, hence the + 1.
    EXPECT_EQ(needed, int(utf8_to_wstr(Nox::Regn::Pages::service).size()) + 1);
    EXPECT_EQ(untouched[0], L'z');
}

namespace {

// The member order matters: the script is built before the model that takes it, and the object
// before the adapter that points to it. Destruction runs the other way, so the adapter and the
// object go first.
class DialogDeviceTest : public ::testing::Test
{
protected:
    DialogDeviceTest() : model(script, kScripted) { configure(regn, kScripted); }
    Script script;
    ScriptedModel model;
    Regn regn;
    UnifiedDriver_Regn adapter{&regn};
};

}  // namespace

TEST_F(DialogDeviceTest, TestEnablesReadsTheLineAndDisablesAgain)
{
    // Drops what the setup may have recorded, so that front() is the first call DoTest itself
    // caused.
    script.calls.clear();
    EXPECT_EQ(adapter.DoTest(), 0);
    EXPECT_EQ(script.calls.front(), "enable 1");
    EXPECT_TRUE(script.called("info"));
    EXPECT_EQ(script.calls.back(), "enable 0");
    int enabled = -1;
    regn.get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 0);

    // An enabled device stays enabled.
    ASSERT_EQ(regn.put_DeviceEnabled(1), 0);
    script.calls.clear();
    EXPECT_EQ(adapter.DoTest(), 0);
    // DoTest undoes only an enable of its own; on a device that was already enabled it must not
    // switch it off.
    EXPECT_FALSE(script.called("enable 0"));
    regn.get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 1);
}

TEST_F(DialogDeviceTest, TestReturnsAFailedEnablesCode)
{
    script.failOnEnable = true;
    script.calls.clear();
    // The driver's own code comes back, not the general -1 that the object's methods return on
    // failure. The test stops there: the line is not read and the device ends up disabled.
    EXPECT_EQ(adapter.DoTest(), -3);
    EXPECT_FALSE(script.called("info"));
    int enabled = -1;
    regn.get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 0);
}

TEST_F(DialogDeviceTest, StatusTextNamesTheCodeAndTheBadParameter)
{
    // Fetches the text anew on every use, so it follows the object's latest outcome.
    auto status = [&] { return textOf([&](wchar_t *b, int s) { return adapter.get_StatusDescription(b, s); }); };
    EXPECT_EQ(status(), L"[0] Ошибок нет");

    ASSERT_EQ(regn.put_DeviceEnabled(1), 0);
    // The raised error carries a code and a parameter, and the status text shows both: -6 in
    // brackets, then the property's name in the closing part.
    script.failNext = [] { Nox::raiseError(Nox::Result::BadValue, Nox::Param::Caption, L""); };
    ASSERT_EQ(regn.Beep(), -1);
    EXPECT_EQ(status(), L"[-6] Недопустимое значение (Ошибка в свойстве Caption)");

    // Any other failure has no parameter part.
    ASSERT_EQ(regn.put_DeviceEnabled(0), 0);
    ASSERT_EQ(regn.Beep(), -1);
    // The whole text is compared, so a parameter part left over from the earlier Caption error
    // would fail here.
    EXPECT_EQ(status(), L"[-11] " + outcomeOf(regn).description);
}
