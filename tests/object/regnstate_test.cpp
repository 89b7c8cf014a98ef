// The driver's state, the handles it takes and hands out, and its texts:
// against a scripted register driver, an object without one (a model no
// factory row makes) and the register model over loopback TCP.
#include "accessorprobe.h"
#include "driverlog.h"
#include "emulink.h"
#include "encodings.h"
#include "objecttest.h"
#include "propertyid.h"
#include "registermodel.h"
#include "scripteddriver.h"
#include "v2emulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

// Called for its side effect while the globals are initialised; no test reads the string.
const std::string logFolder = logIntoTempFolder(3);

constexpr int kScripted = 27;
constexpr int kNoDriverModel = 66;
// A model whose real register driver knows its lists (made, never linked):
// value 46 chooses between "Нет" and "Да"; value 0 has no choices.
constexpr int kListedModel = 24;
constexpr int kValueWithChoices = 46;
constexpr int kValueWithoutChoices = 0;
// Names come back empty for this number, while a mapping asked for it fails.
constexpr int kUnlistedNumber = 9999;

// Takes both roles in one object. It has two polymorphic bases, so its address converts to a
// different pointer for each of the two setters.
struct Handlers : Nox::AbstractErrorHandler, Nox::AbstractScannerEventHandler {
    int showWarning(const wchar_t *, const wchar_t *) override { return 0; }
    int onErrorOccurred(int) override { return 0; }
    int on_data_event(const unsigned char *, int) override { return 0; }
};

class DriverState : public ::testing::Test
{
protected:
    DriverState() : model(script, kScripted), regn(new Probe) {}

    // Writes straight into the property record: no put_ method runs, so no entry line is logged.
    Value &property(PropertyId::Id id) { return regn->testProperties()(id); }
    // Starts from 0, so a getter that wrote nothing would read as success; tests where that
    // matters prime the out value with -1 themselves.
    int resultCode()
    {
        int code = 0;
        regn->get_ResultCode(&code);
        return code;
    }
    // textOf runs the getter twice for one text, which is why FixedTexts counts two entry lines
    // for its text() call.
    std::wstring text(int (IRegn::*get)(wchar_t *, int))
    {
        return textOf([&](wchar_t *b, int s) { return (regn.get()->*get)(b, s); });
    }

    // Members are destroyed from the last to the first, so regn goes while the script is still
    // there. The scripted driver writes "destroyed" into the script from its destructor, and the
    // model's maker holds a reference to it, so script has to stay first.
    Script script;
    ScriptedModel model;
    std::unique_ptr<Probe> regn;
};

TEST_F(DriverState, NewObjectAndObjectWithoutADriver)
{
    // Primed with -1 so that a 0 read back must have been written by the getter.
    int code = -1, param = -1, enabled = -1;
    regn->get_ResultCode(&code);
    regn->get_BadParam(&param);
    regn->get_DeviceEnabled(&enabled);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(param, 0);
    EXPECT_EQ(enabled, 0);

    configure(*regn, kNoDriverModel);
    // Whatever the record holds, there is nothing to report but the lack.
    regn->setter("put_Width", 1, [] { throw Nox::Exception(-3803, -14); });
    // Starts after the configuration and the planted failure, so the list compared at the end
    // holds the getters' lines alone.
    const DriverLog log;
    code = param = enabled = -1;
    EXPECT_EQ(regn->get_ResultCode(&code), 0);
    EXPECT_EQ(regn->get_BadParam(&param), 0);
    EXPECT_EQ(regn->get_DeviceEnabled(&enabled), 0);
    // The planted -3803 and -14 don't show: the lack of a driver answers with -23 and parameter 0,
    // though the getters themselves return 0.
    EXPECT_EQ(code, -23);
    EXPECT_EQ(param, 0);
    EXPECT_EQ(enabled, 0);
    // Null outs are skipped.
    EXPECT_EQ(regn->get_ResultCode(nullptr), 0);
    EXPECT_EQ(regn->get_BadParam(nullptr), 0);
    EXPECT_EQ(regn->get_DeviceEnabled(nullptr), 0);

    // Primed with a real address: without a driver the port getters succeed but leave the caller's
    // pointer as it was, rather than writing null.
    void *port = &code;
    for (auto get : {&IRegn::get_PinPadDevice, &IRegn::get_ModemDevice, &IRegn::get_WiFiDevice}) {
        EXPECT_EQ((regn.get()->*get)(&port), 0);
        EXPECT_EQ(port, &code);
        EXPECT_EQ((regn.get()->*get)(nullptr), 0);
    }
    // Calls with a null out are logged like the others, so every getter appears twice.
    const std::vector<std::string> lines{
        ">> get_ResultCode()",  ">> get_BadParam()",  ">> get_DeviceEnabled()", ">> get_ResultCode()",
        ">> get_BadParam()",    ">> get_DeviceEnabled()", ">> get_PinPadDevice()", ">> get_PinPadDevice()",
        ">> get_ModemDevice()", ">> get_ModemDevice()", ">> get_WiFiDevice()",   ">> get_WiFiDevice()"};
    EXPECT_EQ(log.lines(), lines);
}

TEST_F(DriverState, ResultSurvivesGettersUntilASetterClearsIt)
{
    configure(*regn, kScripted);
    // The exception doesn't leave setter: it is stored as the object's result, as if put_Width had
    // failed.
    regn->setter("put_Width", 1, [] { throw Nox::Exception(-3803, 0); });
    int value = 0;
    void *port = nullptr;
    // Several rounds over numbers, a port and texts: none of these reads may clear the stored code
    // or replace it with its own success.
    for (int i = 0; i < 3; ++i) {
        regn->get_EKLZFlags(&value);
        regn->get_CheckNumber(&value);
        regn->get_BufferedPrint(&value);
        regn->get_HasNotSendedDocs(&value);
        regn->get_DeviceEnabled(&value);
        regn->get_PinPadDevice(&port);
        text(&IRegn::get_Version);
        text(&IRegn::get_CaptionName);
        text(&IRegn::get_WiFiAddress);
    }
    EXPECT_EQ(resultCode(), -3803);
    // The value 7 is dropped, yet the call still counts as a setter: its success replaces -3803
    // with 0.
    EXPECT_EQ(regn->put_BufferedPrint(7), 0);
    EXPECT_EQ(resultCode(), 0);
}

// No ScriptedModel lives here, so the number kScripted gets the factory's own driver, which
// connects to the emulator over a loopback socket. Applying the settings doesn't open the link:
// DeviceEnabled stays 0 until put_DeviceEnabled(1) and returns to 0 after put_DeviceEnabled(0).
TEST(DriverStateOverTcp, DeviceEnabledFollowsTheLink)
{
    regnemu::RegisterModel registerModel;
    regnemu::TcpLink link;
    // Uses link and registerModel, so it is declared after both and destroyed before them.
    regnemu::V2Emulator emulator(link, registerModel.responder());
    Settings settings;
    settings.set(L"Model", kScripted).set(L"Protocol", 1).set(L"AccessPassword", 0);
    settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", link.port());
    std::unique_ptr<Regn> regn(new Regn);
    ASSERT_EQ(regn->put_DeviceSettings(settingsText(settings).c_str()), 0);
    int enabled = -1;
    regn->get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 0);
    ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
    regn->get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 1);
    ASSERT_EQ(regn->put_DeviceEnabled(0), 0);
    regn->get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 0);
    // The driver goes before the register it talks to.
    regn.reset();
}

TEST_F(DriverState, HandlersReachEveryDriverAndAreKeptOnlyWhenTaken)
{
    Handlers first, second;
    // Before any settings of the scripted model: the default model's driver takes them.
    EXPECT_EQ(regn->put_ErrorHandler(&first), 0);
    EXPECT_EQ(regn->put_ScannerEventHandler(&first), 0);
    configure(*regn, kScripted);
    EXPECT_EQ(script.errorHandler, &first);
    EXPECT_EQ(script.scannerHandler, &first);
    // Wiped by hand, so that the pointers seen after the next configure must have been handed over
    // again and aren't left from the first time.
    script.errorHandler = nullptr;
    script.scannerHandler = nullptr;
    configure(*regn, kScripted);
    EXPECT_EQ(script.errorHandler, &first);
    EXPECT_EQ(script.scannerHandler, &first);

    // A refused hand-over keeps the previous handler for the next driver.
    script.failHandler = [] { Nox::raiseError(Nox::Result::NotSupported, Nox::Param::None, L""); };
    // The script throws before it stores the pointer, so the object sees a refusal and must not
    // remember second.
    EXPECT_EQ(regn->put_ErrorHandler(&second), -1);
    EXPECT_EQ(resultCode(), -12);
    EXPECT_EQ(regn->put_ScannerEventHandler(&second), -1);
    // failHandler stays set until cleared, and configure hands the handlers over too, so the hook
    // has to go first.
    script.failHandler = nullptr;
    configure(*regn, kScripted);
    EXPECT_EQ(script.errorHandler, &first);
    EXPECT_EQ(script.scannerHandler, &first);

    // Null removes.
    EXPECT_EQ(regn->put_ErrorHandler(nullptr), 0);
    EXPECT_EQ(regn->put_ScannerEventHandler(nullptr), 0);
    EXPECT_EQ(script.errorHandler, nullptr);
    EXPECT_EQ(script.scannerHandler, nullptr);
    configure(*regn, kScripted);
    EXPECT_EQ(script.errorHandler, nullptr);
    EXPECT_EQ(script.scannerHandler, nullptr);

    // Without a register driver the handler is only kept.
    configure(*regn, kNoDriverModel);
    // Succeeds with no driver to take the pointer; the script still holds null until the scripted
    // model is configured again and receives second.
    EXPECT_EQ(regn->put_ErrorHandler(&second), 0);
    EXPECT_EQ(regn->put_ScannerEventHandler(&second), 0);
    configure(*regn, kScripted);
    EXPECT_EQ(script.errorHandler, &second);
    EXPECT_EQ(script.scannerHandler, &second);
}

TEST_F(DriverState, HandleEntryLinesCarryThePointer)
{
    Handlers handlers;
    const DriverLog log;
    int handle = 0;
    EXPECT_EQ(regn->put_ApplicationHandle(&handle), 0);
    void *back = nullptr;
    EXPECT_EQ(regn->get_ApplicationHandle(&back), 0);
    EXPECT_EQ(back, &handle);
    regn->put_ErrorHandler(&handlers);
    regn->put_ScannerEventHandler(nullptr);
    // Setters log the pointer after their name, null as (nil); the getter logs its name alone. The
    // cast yields the address of the base the setter receives, which for an object with several
    // bases need not equal &handlers.
    const std::vector<std::string> lines{
        ">> put_ApplicationHandle() " + addressText(&handle), ">> get_ApplicationHandle()",
        ">> put_ErrorHandler() " + addressText(static_cast<Nox::AbstractErrorHandler *>(&handlers)),
        ">> put_ScannerEventHandler() (nil)"};
    EXPECT_EQ(log.lines(), lines);
}

TEST_F(DriverState, PortGettersGiveTheCurrentDriversPorts)
{
    // The driver is fetched anew in each round, as a configure may replace it and the ports have
    // to be those of the current one.
    for (int apply = 0; apply < 2; ++apply) {
        configure(*regn, kScripted);
        Nox::Regn::AbstractRegnDriver *driver = regn->testDriver();
        ASSERT_NE(driver, nullptr);
        void *pinPad = nullptr, *modem = nullptr, *wiFi = nullptr;
        EXPECT_EQ(regn->get_PinPadDevice(&pinPad), 0);
        EXPECT_EQ(regn->get_ModemDevice(&modem), 0);
        EXPECT_EQ(regn->get_WiFiDevice(&wiFi), 0);
        EXPECT_EQ(pinPad, driver->pinPadDevice());
        EXPECT_EQ(modem, driver->modemDevice());
        EXPECT_EQ(wiFi, driver->wiFiDevice());
        EXPECT_NE(pinPad, nullptr);
        EXPECT_NE(pinPad, modem);
        EXPECT_NE(modem, wiFi);
    }
}

// The catch ladder through a real accessor: the register driver refuses the
// handler in every way there is.
TEST_F(DriverState, HandOverFailuresGoThroughTheLadder)
{
    configure(*regn, kScripted);
    Handlers handlers;
    // Each failure is raised inside the driver's setErrorHandler; the accessor has to turn it into
    // -1 and a stored result. A new log for each case keeps the earlier cases' lines out of the
    // check.
    for (const Failure &f : storedFailures()) {
        script.failHandler = f.raise;
        const DriverLog log;
        EXPECT_EQ(regn->put_ErrorHandler(&handlers), -1) << f.what;
        expectStored(*regn, f, log.starting("Объекту"));
    }
    // An exception of a foreign type isn't turned into a result code: it is logged and reaches the
    // caller with its type kept, here a runtime_error with its text, further down a plain int
    // without one.
    script.failHandler = [] { throw std::runtime_error("обрыв"); };
    {
        const DriverLog log;
        EXPECT_THROW(regn->put_ErrorHandler(&handlers), std::runtime_error);
        EXPECT_TRUE(log.contains("Необрабатываемое исключение (обрыв)"));
    }
    script.failHandler = [] { throw 7; };
    {
        const DriverLog log;
        EXPECT_THROW(regn->put_ScannerEventHandler(&handlers), int);
        EXPECT_TRUE(log.contains("Неизвестное исключение"));
    }
    script.failHandler = nullptr;
    configure(*regn, kScripted);
    // Every hand-over above failed, so the object has kept no handler to give to the driver.
    EXPECT_EQ(script.errorHandler, nullptr);
    EXPECT_EQ(script.scannerHandler, nullptr);
}

TEST_F(DriverState, FixedTexts)
{
    const DriverLog log;
    EXPECT_EQ(text(&IRegn::get_Version), L"9.12.3.6332");
    // The version has 11 characters, so 12 places just hold it with its terminator, and the return
    // value counts that terminator.
    wchar_t version[12];
    EXPECT_EQ(regn->get_Version(version, 12), 12);
    EXPECT_EQ(std::wstring(version), L"9.12.3.6332");
    EXPECT_EQ(regn->get_DriverName(nullptr, 0), 18);
    wchar_t name[6] = L"xxxxx";
    // Size 5 leaves room for four characters and a terminator, so the name is cut to "Овра", but
    // the return value is still the full 18, the same as for a null buffer.
    EXPECT_EQ(regn->get_DriverName(name, 5), 18);
    EXPECT_EQ(std::wstring(name), L"Овра");
    EXPECT_EQ(name[5], L'\0');
    EXPECT_EQ(log.starting(">> get_Version()").size(), 3u);
    EXPECT_EQ(log.starting(">> get_DriverName()").size(), 2u);
}

TEST_F(DriverState, CaptionAndValueNames)
{
    struct Case {
        PropertyId::Id number;
        int value;
        int (IRegn::*get)(wchar_t *, int);
        const wchar_t *name;
    };
    const Case cases[] = {
        {PropertyId::CaptionPurpose, 0, &IRegn::get_CaptionName, L"1 строка клише"},
        {PropertyId::ValuePurpose, 0, &IRegn::get_ValueName, L"Номер ККТ в магазине"},
        {PropertyId::ValuePurpose, kUnlistedNumber, &IRegn::get_ValueName, L""},
        {PropertyId::CaptionPurpose, kUnlistedNumber, &IRegn::get_CaptionName, L""},
    };
    for (const Case &c : cases) {
        // The purpose property picks which name the getter looks up; a number with no entry gives
        // an empty text, not a failure.
        property(c.number) = c.value;
        EXPECT_EQ(text(c.get), c.name) << c.value;
    }
    property(PropertyId::ValuePurpose) = kUnlistedNumber;
    wchar_t buffer[2] = L"x";
    // An empty name still needs 1 place, and its terminator overwrites the x.
    EXPECT_EQ(regn->get_ValueName(buffer, 2), 1);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(DriverState, ValueMappingComesFromTheDriver)
{
    configure(*regn, kListedModel);
    property(PropertyId::ValuePurpose) = kValueWithChoices;
    // The 11 characters of "0:Нет;1:Да;" and the terminator make 12.
    EXPECT_EQ(regn->get_ValueMapping(nullptr, 0), 12);
    EXPECT_EQ(text(&IRegn::get_ValueMapping), L"0:Нет;1:Да;");

    // Unlike a missing name, a missing mapping is an error: -1 with code -6 and parameter -2, and
    // the caller's buffer keeps its text. A known value without choices fares the same as an
    // unknown number.
    for (int number : {kValueWithoutChoices, kUnlistedNumber}) {
        property(PropertyId::ValuePurpose) = number;
        wchar_t buffer[4] = L"abc";
        const DriverLog log;
        EXPECT_EQ(regn->get_ValueMapping(buffer, 4), -1) << number;
        EXPECT_EQ(std::wstring(buffer), L"abc");
        const Outcome o = outcomeOf(*regn);
        EXPECT_EQ(o.code, -6);
        EXPECT_EQ(o.param, -2);
        EXPECT_EQ(log.starting("Объекту"),
                  std::vector<std::string>{"Объекту (" + addressText(regn.get()) +
                                           ") присвоен код ошибки -6.-2 (Недопустимое значение)"});
    }

    // Without a register driver: a failure, never a size of 0.
    configure(*regn, kNoDriverModel);
    // The same number succeeded with the listed model, so the failure below comes from the missing
    // driver.
    property(PropertyId::ValuePurpose) = kValueWithChoices;
    wchar_t buffer[4] = L"abc";
    EXPECT_EQ(regn->get_ValueMapping(buffer, 4), -1);
    EXPECT_EQ(std::wstring(buffer), L"abc");
    EXPECT_EQ(outcomeOf(*regn).description, L"Ошибка инициализации");
}

TEST_F(DriverState, FixedAnswers)
{
    const DriverLog log;
    // Accepted and ignored: the getter below answers 0, not 7.
    EXPECT_EQ(regn->put_BufferedPrint(7), 0);
    int value = -1;
    EXPECT_EQ(regn->get_BufferedPrint(&value), 0);
    EXPECT_EQ(value, 0);
    value = -1;
    EXPECT_EQ(regn->get_HasNotSendedDocs(&value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(regn->get_BufferedPrint(nullptr), 0);
    EXPECT_EQ(regn->get_HasNotSendedDocs(nullptr), 0);
    const std::vector<std::string> lines{">> put_BufferedPrint() 7", ">> get_BufferedPrint()",
                                         ">> get_HasNotSendedDocs()", ">> get_BufferedPrint()",
                                         ">> get_HasNotSendedDocs()"};
    EXPECT_EQ(log.lines(), lines);
}

TEST_F(DriverState, WiFiAddressIsCopiedSilently)
{
    const DriverLog log;
    wchar_t buffer[8] = L"xxxxxxx";
    EXPECT_EQ(regn->get_WiFiAddress(buffer, 8), 1);
    EXPECT_EQ(buffer[0], L'\0');
    property(PropertyId::WiFiAddress) = L"127.0.0.1";
    // Nine characters and a terminator make 10; the 8 places given hold the first seven,
    // "127.0.0", and a terminator.
    EXPECT_EQ(regn->get_WiFiAddress(buffer, 8), 10);
    EXPECT_EQ(std::wstring(buffer), L"127.0.0");
    EXPECT_EQ(text(&IRegn::get_WiFiAddress), L"127.0.0.1");
    // This getter writes no entry line, not even for the calls made through text().
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
