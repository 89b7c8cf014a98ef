// The device settings of the driver object: the text, migration, pending
// single settings, the apply step and the mappings.
#include "discovery.h"
#include "driverlog.h"
#include "objecttest.h"
#include "ovradrv.h"
#include "propertyid.h"
#include "scripteddriver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>

using Nox::Regn::Regn;

namespace {

// Drives the settings of the driver object in two ways: as a whole text through
// put_DeviceSettings(), or as single values that put_DeviceSingleSetting() holds back until
// ApplySingleSettings() puts them in force or ResetSingleSettings() drops them. The tests then
// compare the settings text, the error record, the log and the driver object that the apply step
// made. A text that is refused leaves settings and driver as they were, but an unknown model is
// taken into the settings and leaves the object without a driver until a later apply succeeds.
const std::string logFolder = logIntoTempFolder(3);

class SettingsTest : public ::testing::Test
{
protected:
    SettingsTest() : regn(new Regn) {}

    std::wstring settingsNow()
    {
        return textOf([&](wchar_t *b, int s) { return regn->get_DeviceSettings(b, s); });
    }
    // Parses the text in force, so a pending single value does not show here; pending() does show
    // it.
    Settings applied()
    {
        Settings s;
        s.loadFrom(settingsNow());
        return s;
    }
    std::wstring pending(const wchar_t *name)
    {
        return textOf([&](wchar_t *b, int s) { return regn->get_DeviceSingleSetting(name, b, s); });
    }
    // dynamic_cast turns a null driver into null, so -1 means that there is no driver or one of
    // another kind.
    int drivenModel()
    {
        auto *driver = dynamic_cast<Nox::Regn::Ovra::OvraDrv *>(regn->testDriver());
        return driver ? driver->model() : -1;
    }
    std::wstring mapping(const wchar_t *name)
    {
        return textOf([&](wchar_t *b, int s) { return regn->get_DeviceSingleSettingMapping(name, b, s); });
    }

    std::unique_ptr<Regn> regn;
};

TEST_F(SettingsTest, Defaults)
{
    const Settings s = applied();
    struct {
        const wchar_t *name;
        const wchar_t *value;
    } defaults[] = {
        {L"Model", L"27"},        {L"Port", L"0"},           {L"OfdPort", L"NONE"},      {L"Protocol", L"0"},
        {L"AccessPassword", L"0"}, {L"UserPassword", L"30"},  {L"BaudRate", L"9600"},     {L"Bits", L"8"},
        {L"Parity", L"0"},        {L"StopBits", L"0"},       {L"TTYSuffix", L"ttyACM0"}, {L"IPPort", L"5555"},
        {L"MACAddress", L""},     {L"DeviceName", L"Device #1"}, {L"AutoDisableBluetooth", L"0"},
        {L"AutoEnableBluetooth", L"1"}, {L"ConnectionType", L"1"}, {L"UseJournal", L"0"},
    };
    for (const auto &d : defaults)
        EXPECT_EQ(std::wstring(s.value(d.name).toWString()), d.value) << utf8(d.name);
    const std::wstring address = s.value(L"IPAddress").toWString();
    EXPECT_EQ(address.rfind(L"192.168.", 0), 0u);
    // The 18 settings of the table and IPAddress: a new default must be added to the table and
    // counted here.
    EXPECT_EQ(s.size(), 19u);
    EXPECT_EQ(drivenModel(), 27);
    EXPECT_EQ(regn->testProperties()(Nox::Regn::PropertyId::UserPassword).toWString(), std::wstring(L"30"));
}

// The device name holds Cyrillic, angle brackets, an ampersand and quotes, which must come back
// unchanged from the XML-like text. The key Unread checks that a setting outside the default ones
// is kept.
TEST_F(SettingsTest, TextRoundTripsByteForByte)
{
    Settings s;
    s.set(L"Model", 61).set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", 4321)
        .set(L"DeviceName", L"Касса <1> & \"2\"").set(L"Protocol", 1).set(L"Unread", L"kept");
    const std::wstring text = settingsText(s);
    ASSERT_EQ(regn->put_DeviceSettings(text.c_str()), 0);
    EXPECT_EQ(settingsNow(), text);
    EXPECT_EQ(drivenModel(), 61);
    // Missing keys of a current text stay missing.
    EXPECT_FALSE(applied().exists(L"OfdPort"));
}

TEST_F(SettingsTest, OlderTextsAreMigrated)
{
    Settings old;
    // The lower-case first letter is the old spelling; migration must bring out ConnectionType
    // with the same value and add Protocol 0 and OfdPort NONE. Versions 3 and 0 end in the same
    // text.
    old.set(L"Model", 27).set(L"connectionType", L"2");
    for (int version : {3, 0}) {
        const DriverLog log;
        ASSERT_EQ(regn->put_DeviceSettings(settingsText(old, version).c_str()), 0) << version;
        Settings expected;
        expected.set(L"Model", 27).set(L"ConnectionType", L"2").set(L"Protocol", 0).set(L"OfdPort", L"NONE");
        EXPECT_EQ(settingsNow(), settingsText(expected)) << version;
        EXPECT_TRUE(log.contains("Обновление настроек с v" + std::to_string(version) + " до v5")) << log.text();
    }
}

TEST_F(SettingsTest, NewerVersionIsRefused)
{
    const std::wstring before = settingsNow();
    Settings s;
    s.set(L"Model", 61);
    const DriverLog log;
    // A text from a newer version returns -2, where the malformed ones below return -1, and
    // neither the settings nor model 27 may change.
    EXPECT_EQ(regn->put_DeviceSettings(settingsText(s, 6).c_str()), -2);
    EXPECT_EQ(settingsNow(), before);
    const Outcome o = outcomeOf(*regn);
    EXPECT_EQ(o.code, -24);
    EXPECT_EQ(o.description, L"Неизвестная версия настроек: 6");
    EXPECT_TRUE(log.contains("Неизвестная версия настроек: 6"));
    EXPECT_EQ(drivenModel(), 27);
}

TEST_F(SettingsTest, BadTextsChangeNothing)
{
    const std::wstring before = settingsNow();
    // The second text lacks its closing tag but already names model 61, so a reader that applied
    // values as it went would show up in the settings. The third is well-formed with the wrong
    // root element.
    struct {
        const wchar_t *text;
        int code;
        const wchar_t *description;
    } cases[] = {
        {nullptr, -6, L"Недопустимое значение"},
        {L"<settings version=\"5\"><value name=\"Model\">61</value>", -24, L"Некорректные настройки"},
        {L"<other/>", -24, L"Некорректные настройки"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(regn->put_DeviceSettings(c.text), -1);
        const Outcome o = outcomeOf(*regn);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.description, c.description);
        EXPECT_EQ(settingsNow(), before);
    }
}

// Settings that would reach a device path or the register unchecked.
TEST_F(SettingsTest, UnsafeSettingsAreRefusedBeforeTheDriverIsTouched)
{
    const auto *driver = regn->testDriver();
    struct {
        const wchar_t *name;
        const wchar_t *value;
    } cases[] = {
        {L"TTYSuffix", L"../etc/passwd"}, {L"TTYSuffix", L"pts//1"},     {L"TTYSuffix", L""},
        {L"TTYSuffix", L"/ttyS0"},        {L"UserPassword", L"123456789"}, {L"UserPassword", L"12a"},
    };
    for (const auto &c : cases) {
        const DriverLog log;
        // The setter's result is not looked at, because the value is judged when it is applied. A
        // suffix may hold one inner slash, as pts/3 below, but no leading or doubled one and no
        // step up.
        regn->put_DeviceSingleSetting(c.name, c.value);
        EXPECT_EQ(regn->ApplySingleSettings(), -1) << utf8(c.value);
        EXPECT_EQ(outcomeOf(*regn).code, -24);
        EXPECT_TRUE(log.contains("Недопустимое значение настройки " + utf8(c.name))) << log.text();
        EXPECT_EQ(regn->testDriver(), driver);
        EXPECT_NE(std::wstring(applied().value(c.name).toWString()), c.value);
        // Drops the refused value, so that the next row is judged on its own value alone.
        regn->ResetSingleSettings();
    }
    for (const wchar_t *fine : {L"pts/3", L"ttyUSB0"}) {
        regn->put_DeviceSingleSetting(L"TTYSuffix", fine);
        EXPECT_EQ(regn->ApplySingleSettings(), 0) << utf8(fine);
    }
}

TEST_F(SettingsTest, PendingSingleSettings)
{
    EXPECT_EQ(regn->put_DeviceSingleSetting(L"Model", 61), 0);
    // The value 61 waits: the settings in force still say 27 while the single getter already gives
    // 61. After the reset that getter falls back to 27.
    EXPECT_EQ(applied().value(L"Model").toInt(), 27);
    EXPECT_EQ(pending(L"Model"), L"61");
    EXPECT_EQ(regn->ResetSingleSettings(), 0);
    EXPECT_EQ(pending(L"Model"), L"27");

    // A double model reads back with six decimals and applies as its number.
    EXPECT_EQ(regn->put_DeviceSingleSetting(L"Model", 61.0), 0);
    EXPECT_EQ(pending(L"Model"), L"61.000000");
    EXPECT_EQ(regn->put_DeviceSingleSetting(L"NobodyReadsThis", L"x"), 0);
    EXPECT_EQ(regn->ApplySingleSettings(), 0);
    EXPECT_EQ(drivenModel(), 61);
    EXPECT_EQ(applied().value(L"NobodyReadsThis").toWString(), std::wstring(L"x"));

    int i = -1;
    double d = -1;
    EXPECT_EQ(regn->get_DeviceSingleSetting(L"Never", &i), 0);
    EXPECT_EQ(regn->get_DeviceSingleSetting(L"Never", &d), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(pending(L"Never"), L"");
    // A null out-pointer is accepted with 0, unlike a null name. The cast chooses the int
    // overload, since a bare nullptr would fit the double one as well.
    EXPECT_EQ(regn->get_DeviceSingleSetting(L"Model", static_cast<int *>(nullptr)), 0);
    EXPECT_EQ(regn->get_DeviceSingleSetting(L"IPPort", &i), 0);
    EXPECT_EQ(i, 5555);

    // Null names and values are refused.
    EXPECT_EQ(regn->put_DeviceSingleSetting(nullptr, L"1"), -1);
    EXPECT_EQ(outcomeOf(*regn).code, -6);
    EXPECT_EQ(regn->put_DeviceSingleSetting(L"Model", static_cast<const wchar_t *>(nullptr)), -1);
    EXPECT_EQ(regn->put_DeviceSingleSetting(nullptr, 1), -1);
    EXPECT_EQ(regn->put_DeviceSingleSetting(nullptr, 1.0), -1);
    EXPECT_EQ(regn->get_DeviceSingleSetting(nullptr, &i), -1);
}

TEST_F(SettingsTest, CurrentTextWithoutModelAppliesTheFirstModel)
{
    Settings s;
    s.set(L"Port", L"TCPIP");
    ASSERT_EQ(regn->put_DeviceSettings(settingsText(s).c_str()), 0);
    // Without a Model key the result is model 14, not the 27 a new object starts with, while
    // UserPassword, also missing, reads as 30.
    EXPECT_EQ(drivenModel(), 14);
    EXPECT_EQ(regn->testProperties()(Nox::Regn::PropertyId::UserPassword).toWString(), std::wstring(L"30"));
}

TEST_F(SettingsTest, UnknownModelLeavesNoDriverUntilTheNextApply)
{
    regn->put_DeviceSingleSetting(L"Model", 66);
    const DriverLog log;
    EXPECT_EQ(regn->ApplySingleSettings(), -1);
    // Code -24 can be seen only in the log, because by the time the call returns the record holds
    // -23.
    EXPECT_TRUE(log.contains("Объекту (" + addressText(regn.get()) +
                             ") присвоен код ошибки -24 (Не удалось создать драйвер для модели 66)"))
        << log.text();
    EXPECT_EQ(regn->testDriver(), nullptr);
    EXPECT_EQ(outcomeOf(*regn).code, -23);
    // The failed apply still keeps 66 in the settings, so a caller must set a known model and
    // apply again.
    EXPECT_EQ(applied().value(L"Model").toInt(), 66);
    // Not configured by the failed apply.
    EXPECT_EQ(regn->put_DeviceEnabled(1), -1);
    EXPECT_EQ(outcomeOf(*regn).code, -23);

    regn->put_DeviceSingleSetting(L"Model", 27);
    EXPECT_EQ(regn->ApplySingleSettings(), 0);
    EXPECT_EQ(drivenModel(), 27);
    EXPECT_EQ(outcomeOf(*regn).code, 0);
}

TEST_F(SettingsTest, SecretsAreLoggedAsAsterisks)
{
    const DriverLog log;
    Settings s;
    // Each secret is a different number, so a leak names its way in: two by the text, 5927 as a
    // string and 6038 as an integer setting.
    s.set(L"Model", 27).set(L"AccessPassword", L"7391").set(L"UserPassword", L"4816");
    ASSERT_EQ(regn->put_DeviceSettings(settingsText(s).c_str()), 0);
    regn->put_DeviceSingleSetting(L"UserPassword", L"5927");
    regn->put_DeviceSingleSetting(L"AccessPassword", 6038);
    // Object addresses are left out: a secret's digits can turn up inside one.
    const std::string text = std::regex_replace(log.text(), std::regex("0x[0-9a-fA-F]+"), "0x");
    for (const char *secret : {"7391", "4816", "5927", "6038"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("Новые настройки:"), std::string::npos);
    EXPECT_NE(text.find(">> put_DeviceSingleSetting() UserPassword = ********"), std::string::npos);
    // The single values were not applied, so the property holds 4816 from the text and not 5927.
    EXPECT_EQ(regn->testProperties()(Nox::Regn::PropertyId::UserPassword).toWString(), std::wstring(L"4816"));
}

TEST_F(SettingsTest, Mappings)
{
    struct {
        const wchar_t *name;
        const wchar_t *pairs;
    } cases[] = {
        {L"Protocol", L"0:По умолчанию;1:Овра 2;2:Овра 3;"},
        {L"OfdPort", L"NONE:Нет;USB:USB;PROTO:EthernetOverTransport;"},
        {L"BaudRate", L"1200:1200 бод;2400:2400 бод;4800:4800 бод;9600:9600 бод;19200:19200 бод;38400:38400 бод;"
                      L"57600:57600 бод;115200:115200 бод;230400:230400 бод;460800:460800 бод;921600:921600 бод;"},
        {L"Bits", L"7:7 бит;8:8 бит;"},
        {L"Parity", L"0:Нет;1:Нечетность;2:Четность;3:Установлен;4:Сброшен;"},
        {L"StopBits", L"0:1 бит;2:2 бита;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mapping(c.name), c.pairs) << utf8(c.name);
    EXPECT_EQ(mapping(L"Model"), Nox::Regn::Factory::list());
    EXPECT_EQ(mapping(L"Model54"), Nox::Regn::Factory::list_fz54());
    EXPECT_EQ(mapping(L"ModelAccounting"), Nox::Regn::Factory::list_for_accounting());
    // With no buffer the call returns the size needed, one more than the text for the closing
    // null.
    EXPECT_EQ(regn->get_DeviceSingleSettingMapping(L"Model", nullptr, 0),
              int(Nox::Regn::Factory::list().size()) + 1);

    const std::wstring port = mapping(L"Port");
    EXPECT_EQ(port.rfind(L"BLUETOOTH:Bluetooth;UDPIP:UDP/IP;TCPIP:TCP/IP;", 0), 0u) << utf8(port);
    // The serial port list closes it, after the device file entry.
    std::map<int, std::wstring> serial;
    // The serial ports depend on the machine, so the expected tail is built from the same system
    // list. What stands between the fixed head and this tail is not checked.
    Nox::Utils::System::serialPortsList(serial);
    std::wstring tail = L"TTY:Файл устройства;";
    for (const auto &entry : serial)
        tail += std::to_wstring(entry.first) + L":" + entry.second + L";";
    ASSERT_GE(port.size(), tail.size());
    EXPECT_EQ(port.substr(port.size() - tail.size()), tail) << utf8(port);

    wchar_t untouched[4] = L"abc";
    // Names are matched by case, so "model" is unknown. A refusal leaves the buffer and, as the
    // last line shows, the error record untouched.
    for (const wchar_t *name : {L"model", L"Model1C", L"Unknown"})
        EXPECT_EQ(regn->get_DeviceSingleSettingMapping(name, untouched, 4), -1) << utf8(name);
    EXPECT_EQ(std::wstring(untouched), L"abc");
    EXPECT_EQ(regn->get_DeviceSingleSettingMapping(nullptr, untouched, 4), -1);
    EXPECT_EQ(outcomeOf(*regn).code, 0);
}

}  // namespace
