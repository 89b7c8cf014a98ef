// The text property accessors: the buffer protocol every getter follows, the
// setters' stores and entry lines, and the texts that must stay out of the log.
#include "driverlog.h"
#include "objecttest.h"
#include "propertyid.h"
#include "scripteddriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

// Set up while the program's globals are initialised, before main() starts the tests, so every
// test here already logs into the folder.
const std::string logFolder = logIntoTempFolder(3);

// The number ScriptedModel is set up under, so that the object gets the scripted driver.
constexpr int kScripted = 27;
// A model for which the object ends up with no register driver at all.
constexpr int kNoDriverModel = 66;

typedef int (IRegn::*TextGetter)(wchar_t *, int);
typedef int (IRegn::*TextSetter)(const wchar_t *);

// `name` is the text expected in the entry line. `id` lets a test fill the property directly, so a
// getter is checked without its setter.
struct Getter {
    const char *name;
    TextGetter get;
    PropertyId::Id id;
};

// A new text getter belongs in this list; the tests for the buffer protocol and for the untouched
// record then cover it.
const Getter getters[] = {
    {"get_Caption", &IRegn::get_Caption, PropertyId::Caption},
    {"get_SerialNumber", &IRegn::get_SerialNumber, PropertyId::SerialNumber},
    {"get_UserPassword", &IRegn::get_UserPassword, PropertyId::UserPassword},
    {"get_Barcode", &IRegn::get_Barcode, PropertyId::Barcode},
    {"get_Name", &IRegn::get_Name, PropertyId::Name},
    {"get_FileName", &IRegn::get_FileName, PropertyId::FileName},
    {"get_INN", &IRegn::get_INN, PropertyId::INN},
    {"get_MachineNumber", &IRegn::get_MachineNumber, PropertyId::MachineNumber},
    {"get_CommandBuffer", &IRegn::get_CommandBuffer, PropertyId::CommandBuffer},
    {"get_AnswerBuffer", &IRegn::get_AnswerBuffer, PropertyId::AnswerBuffer},
    {"get_VerHi", &IRegn::get_VerHi, PropertyId::VerHi},
    {"get_VerLo", &IRegn::get_VerLo, PropertyId::VerLo},
    {"get_Build", &IRegn::get_Build, PropertyId::Build},
    {"get_Directory", &IRegn::get_Directory, PropertyId::Directory},
    {"get_ModemAddress", &IRegn::get_ModemAddress, PropertyId::ModemAddress},
    {"get_ModemOperator", &IRegn::get_ModemOperator, PropertyId::ModemOperator},
    {"get_ModemError", &IRegn::get_ModemError, PropertyId::ModemError},
    {"get_DeviceDescription", &IRegn::get_DeviceDescription, PropertyId::DeviceDescription},
    {"get_TaxPassword", &IRegn::get_TaxPassword, PropertyId::TaxPassword},
    {"get_Classifier", &IRegn::get_Classifier, PropertyId::Classifier},
    {"get_FiscalPropertyValue", &IRegn::get_FiscalPropertyValue, PropertyId::FiscalPropertyValue},
    {"get_ErrorData", &IRegn::get_ErrorData, PropertyId::ErrorData},
    {"get_SystemOperationResult", &IRegn::get_SystemOperationResult, PropertyId::SystemOperationResult},
};

// Here `id` serves to look at what was stored, without passing through a getter. The two password
// setters are kept out of the list, as their text is not expected in the log.
struct Setter {
    const char *name;
    TextSetter put;
    PropertyId::Id id;
};

// The setters whose entry line shows the text.
const Setter setters[] = {
    {"put_Caption", &IRegn::put_Caption, PropertyId::Caption},
    {"put_SerialNumber", &IRegn::put_SerialNumber, PropertyId::SerialNumber},
    {"put_Barcode", &IRegn::put_Barcode, PropertyId::Barcode},
    {"put_Name", &IRegn::put_Name, PropertyId::Name},
    {"put_FileName", &IRegn::put_FileName, PropertyId::FileName},
    {"put_INN", &IRegn::put_INN, PropertyId::INN},
    {"put_MachineNumber", &IRegn::put_MachineNumber, PropertyId::MachineNumber},
    {"put_CommandBuffer", &IRegn::put_CommandBuffer, PropertyId::CommandBuffer},
    {"put_Directory", &IRegn::put_Directory, PropertyId::Directory},
    {"put_ModemAddress", &IRegn::put_ModemAddress, PropertyId::ModemAddress},
    {"put_Classifier", &IRegn::put_Classifier, PropertyId::Classifier},
    {"put_FiscalPropertyValue", &IRegn::put_FiscalPropertyValue, PropertyId::FiscalPropertyValue},
    {"put_WiFiAddress", &IRegn::put_WiFiAddress, PropertyId::WiFiAddress},
    {"put_SystemOperationData", &IRegn::put_SystemOperationData, PropertyId::SystemOperationData},
};

class TextAccessors : public ::testing::Test
{
protected:
    // The scripted model is in place before the object is created, since members are built in the
    // order of their declaration.
    TextAccessors() : model(script, kScripted), regn(new Regn) {}

    // A reference into the object's own store: assigning to it changes the property without an
    // entry line and without touching the result code.
    Value &property(PropertyId::Id id) { return regn->testProperties()(id); }
    std::wstring stored(PropertyId::Id id) { return property(id).toWString(); }
    int resultCode()
    {
        int code = 0;
        regn->get_ResultCode(&code);
        return code;
    }

    Script script;
    ScriptedModel model;
    std::unique_ptr<Regn> regn;
};

// Must not occur in the texts used, or a character written by a getter could not be told from one
// left alone.
constexpr wchar_t kUntouched = L'#';
// Larger than the six characters the test word needs, so that there is a tail in which a write too
// far would show.
constexpr int kBuffer = 10;

// The buffer after a call, '#' where nothing was written.
std::wstring bufferAfter(const std::wstring &written)
{
    std::wstring expected = written;
    // Pads to the full ten characters: a written "Ка" with its 0 is followed by seven '#'.
    expected.resize(kBuffer, kUntouched);
    return expected;
}

TEST_F(TextAccessors, EveryGetterFollowsTheBufferProtocol)
{
    // `size` is what the getter is told; the buffer itself always has kBuffer characters, so an
    // overrun is seen and does no harm.
    struct Case {
        int size;
        std::wstring written;  // what lands in the buffer, its 0 included
    };
    const std::wstring five = L"Касса";
    const Case cases[] = {
        {kBuffer, five + L'\0'},             // room to spare
        {6, five + L'\0'},                   // exactly the size it needs
        {3, std::wstring(L"Ка") + L'\0'},    // cut: the first size - 1 characters
        {1, std::wstring(1, L'\0')},         // only the terminating 0
        {0, L""},
        {-1, L""},
    };
    for (const Getter &g : getters) {
        property(g.id) = five.c_str();
        const DriverLog log;
        // Without a buffer the getter only reports the size needed: five letters and the
        // terminating 0 make 6.
        EXPECT_EQ(((*regn).*g.get)(nullptr, kBuffer), 6) << g.name;
        for (const Case &c : cases) {
            std::wstring buffer(kBuffer, kUntouched);
            // The result stays 6 even when the text was cut or nothing was written. A caller
            // notices the cut by comparing the result with its size.
            EXPECT_EQ(((*regn).*g.get)(&buffer[0], c.size), 6) << g.name << " size " << c.size;
            EXPECT_EQ(buffer, bufferAfter(c.written)) << g.name << " size " << c.size;
        }
        // One line for the call without a buffer and one for each of the six cases, seven in all.
        EXPECT_EQ(log.starting(">> ").size(), 1 + std::size(cases)) << g.name;
        EXPECT_EQ(log.lines().front(), std::string(">> ") + g.name + "()");

        // An empty text still needs its terminating 0; a success is never below 1.
        property(g.id) = L"";
        std::wstring buffer(kBuffer, kUntouched);
        // The result counts the terminating 0, so a caller can tell an empty text from a failure.
        EXPECT_EQ(((*regn).*g.get)(&buffer[0], kBuffer), 1) << g.name;
        EXPECT_EQ(buffer, bufferAfter(std::wstring(1, L'\0'))) << g.name;
    }
}

TEST_F(TextAccessors, GettersLeaveTheRecordOfTheLastOperation)
{
    // Leaves the code -11 in the record. A getter that recorded its own success would turn it into
    // 0.
    ASSERT_EQ(regn->Beep(), -1);  // not enabled
    for (const Getter &g : getters) {
        wchar_t buffer[kBuffer];
        ((*regn).*g.get)(buffer, kBuffer);
        EXPECT_EQ(resultCode(), -11) << g.name;
    }
}

TEST_F(TextAccessors, ATextEndsAtItsFirstNul)
{
    // As a command decodes it from a register answer.
    property(PropertyId::ModemOperator) = std::wstring(L"МТС\0xyz", 7);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn->get_ModemOperator(b, s); }), L"МТС");
    // The stored text has seven characters with a 0 in fourth place. The getter counts only up to
    // it: three letters and the terminating 0 make 4.
    EXPECT_EQ(regn->get_ModemOperator(nullptr, 0), 4);
}

TEST_F(TextAccessors, SettersStoreACopyAndClearTheRecord)
{
    // Setters only store. The check after the loop expects that no driver call was made by any of
    // them.
    script.calls.clear();
    for (const Setter &s : setters) {
        // Plants an error before each setter, so that the 0 checked later proves that the setter
        // cleared it.
        ASSERT_EQ(regn->Beep(), -1);
        std::wstring text = L"0A 1B ТЕКСТ";
        // Created after Beep(), so that it holds the setter's line alone.
        const DriverLog log;
        EXPECT_EQ(((*regn).*s.put)(text.c_str()), 0) << s.name;
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string(">> ") + s.name + "() 0A 1B ТЕКСТ"}) << s.name;
        // Changes the caller's string after the call. If the object kept only the pointer, the
        // stored text would now begin with X.
        text[0] = L'X';  // the caller's copy is the caller's
        EXPECT_EQ(stored(s.id), L"0A 1B ТЕКСТ") << s.name;
        EXPECT_EQ(resultCode(), 0) << s.name;

        // A null text is the empty text, in the store and in the line.
        const DriverLog nullLog;
        EXPECT_EQ(((*regn).*s.put)(nullptr), 0) << s.name;
        EXPECT_EQ(stored(s.id), L"") << s.name;
        // Null still counts as an assignment: the property is set and empty, not returned to the
        // unset state.
        EXPECT_TRUE(property(s.id).isSet()) << s.name;
        // The space after the parentheses stays even when there is no text to follow it.
        EXPECT_EQ(nullLog.lines(), std::vector<std::string>{std::string(">> ") + s.name + "() "}) << s.name;
    }
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(TextAccessors, RoundTripsThroughTheGetters)
{
    // One character beyond the Basic Multilingual Plane stays one wchar_t.
    const std::wstring wide = L"\U0001F9FE Чек №1";
    // One symbol, a space, three letters, a space and two more characters make 8. This needs a
    // wchar_t of 32 bits; with 16 bits the symbol would take two and the size would be 9.
    ASSERT_EQ(wide.size(), 8u);
    // The two password properties are here as well: keeping them out of the log must not alter
    // what the getter returns.
    const struct {
        TextSetter put;
        TextGetter get;
    } pairs[] = {
        {&IRegn::put_Caption, &IRegn::get_Caption},
        {&IRegn::put_SerialNumber, &IRegn::get_SerialNumber},
        {&IRegn::put_Name, &IRegn::get_Name},
        {&IRegn::put_TaxPassword, &IRegn::get_TaxPassword},
        {&IRegn::put_UserPassword, &IRegn::get_UserPassword},
        {&IRegn::put_FiscalPropertyValue, &IRegn::get_FiscalPropertyValue},
    };
    const DriverLog log;
    ASSERT_EQ(regn->put_Name(wide.c_str()), 0);
    // Checked before the loop, while put_Name() is the only call the log has seen.
    EXPECT_EQ(log.lines(), std::vector<std::string>{">> put_Name() \U0001F9FE Чек №1"});
    for (const auto &p : pairs) {
        ASSERT_EQ(((*regn).*p.put)(wide.c_str()), 0);
        // The eight characters and the terminating 0.
        EXPECT_EQ(((*regn).*p.get)(nullptr, 0), 9);
        EXPECT_EQ(textOf([&](wchar_t *b, int s) { return ((*regn).*p.get)(b, s); }), wide);
    }
    ASSERT_EQ(regn->put_INN(nullptr), 0);
    std::wstring buffer(kBuffer, kUntouched);
    // A null text was stored as empty, so the getter succeeds and needs room for the 0 alone.
    EXPECT_EQ(regn->get_INN(&buffer[0], kBuffer), 1);
    EXPECT_EQ(buffer, bufferAfter(std::wstring(1, L'\0')));
}

TEST_F(TextAccessors, AFilledNumberIsItsDecimalText)
{
    // Stored as a number, not as text; the getter converts it, and 3 needs two characters with its
    // 0.
    property(PropertyId::VerHi) = 3;
    std::wstring buffer(kBuffer, kUntouched);
    EXPECT_EQ(regn->get_VerHi(&buffer[0], kBuffer), 2);
    EXPECT_EQ(buffer, bufferAfter(std::wstring(L"3") + L'\0'));
}

TEST_F(TextAccessors, TheTaxPasswordNeverReachesTheLog)
{
    const DriverLog log;
    EXPECT_EQ(regn->put_TaxPassword(L"31415926"), 0);
    EXPECT_EQ(stored(PropertyId::TaxPassword), L"31415926");
    // The call is still logged, but the line ends at the parentheses: not even an empty text or
    // asterisks follow.
    EXPECT_EQ(log.lines(), std::vector<std::string>{">> put_TaxPassword()"});
    // Looks for the first four digits only, so that a shortened password in any line would be
    // caught too.
    EXPECT_EQ(log.text().find("3141"), std::string::npos);
}

TEST_F(TextAccessors, ALineFeedCannotStartALogLine)
{
    // Written as it is, the part after the line feed would look like the entry line of another
    // call.
    const wchar_t forged[] = L"Итог\n>> put_Summ() 1\r\tконец";
    for (const Setter &s : setters) {
        const DriverLog log;
        ASSERT_EQ(((*regn).*s.put)(forged), 0) << s.name;
        // Each control character becomes '#', its two hexadecimal digits and a space: line feed
        // #0A, carriage return #0D, tab #09. The whole text therefore stays on one line.
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{std::string(">> ") + s.name + "() Итог#0A >> put_Summ() 1#0D #09 конец"})
            << s.name;
        EXPECT_EQ(stored(s.id), forged) << s.name;  // the store keeps the text whole
    }
}

TEST_F(TextAccessors, APasswordCaptionIsLoggedAsAsterisks)
{
    // Mostly pairs on either side of a limit: 5 and 6, 35 and 36, 121 and 122, 295 and 296. The
    // others, 20 and 260, lie inside a secret range.
    const struct {
        int purpose;
        bool secret;
    } cases[] = {{5, false}, {6, true}, {20, true}, {35, true}, {36, false}, {121, true},
                 {122, false}, {255, true}, {260, true}, {295, true}, {296, false}};
    for (const auto &c : cases) {
        // The purpose has to be set first, because put_Caption() decides by the current purpose
        // whether to hide its text.
        ASSERT_EQ(regn->put_CaptionPurpose(c.purpose), 0);
        const DriverLog log;
        ASSERT_EQ(regn->put_Caption(L"27182818"), 0) << c.purpose;
        // Only the log line is masked; the command that uses the caption later needs the real
        // text.
        EXPECT_EQ(stored(PropertyId::Caption), L"27182818") << c.purpose;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.secret ? ">> put_Caption() ********"
                                                                  : ">> put_Caption() 27182818"})
            << c.purpose;
    }
}

TEST_F(TextAccessors, TheSerialNumberWaitsForItsCommand)
{
    script.calls.clear();
    ASSERT_EQ(regn->put_SerialNumber(L"00123456"), 0);
    EXPECT_EQ(stored(PropertyId::SerialNumber), L"00123456");
    // Setting the number must not start any work in the driver, even though one is present.
    EXPECT_TRUE(script.calls.empty());

    // Without a register driver it is kept for the next one, not dropped.
    configure(*regn, kNoDriverModel);
    // Makes sure the rest of the test really runs without a driver.
    ASSERT_EQ(regn->testDriver(), nullptr);
    const DriverLog log;
    EXPECT_EQ(regn->put_SerialNumber(L"00654321"), 0);
    // Reading the text back adds a line to the log, which is why the next check looks at the first
    // line only.
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn->get_SerialNumber(b, s); }), L"00654321");
    EXPECT_EQ(log.lines().front(), ">> put_SerialNumber() 00654321");
}

}  // namespace
