// The payment-card library's settings: defaults, ranges, the protocol's
// labels and the ports protocols 8 to 10 need.
#include "paycardlibrary.h"

#include <gtest/gtest.h>

namespace {

using PayCard = Nox::PayCard::IPayCard;

// Reads one setting back by name. The buffer starts zeroed, so a getter that writes nothing yields
// an empty string.
std::wstring singleSetting(PayCard &card, const wchar_t *name)
{
    wchar_t buffer[256] = {};
    card.get_DeviceSingleSetting(name, buffer, 256);
    return buffer;
}

TEST(PaycardSettings, DefaultsAreLoopbackAndTheProtocolHasFourteenLabels)
{
    TerminalFixture f;
    PayCard &card = f.card();
    card.ResetSingleSettings();
    EXPECT_EQ(singleSetting(card, L"IPAddress"), L"127.0.0.1");
    EXPECT_EQ(singleSetting(card, L"Protocol"), L"0");

    wchar_t buffer[1024] = {};
    ASSERT_GT(card.get_DeviceSingleSettingMapping(L"Protocol", buffer, 1024), 0);
    std::wstring expected;
    // Builds "0:Протокол 0;1:Протокол 1;" and so on up to 13. Each label is closed by a semicolon,
    // the last one too.
    for (int p = 0; p <= 13; ++p)
        expected += std::to_wstring(p) + L":Протокол " + std::to_wstring(p) + L";";
    EXPECT_EQ(std::wstring(buffer), expected);
    // A setting without a list of labels answers -1, not an empty text.
    EXPECT_EQ(card.get_DeviceSingleSettingMapping(L"IPPort", buffer, 1024), -1);
}

TEST(PaycardSettings, ValuesOutsideTheirRangesAreRefusedAndChangeNothing)
{
    // The numbers lie just past their limits: 14 and -1 around protocols 0 to 13, 0 and 65536
    // around the ports, 0 and 601 around the timeout. The others fail by their form: a trailing
    // letter, a host name in place of a numeric address, a line break.
    const struct {
        const wchar_t *name, *value;
    } refused[] = {
        {L"Protocol", L"14"},      {L"Protocol", L"-1"},         {L"Protocol", L"8x"},
        {L"IPPort", L"0"},         {L"IPPort", L"65536"},        {L"AnswerTimeout", L"0"},
        {L"AnswerTimeout", L"601"}, {L"IPAddress", L"localhost"}, {L"PointCode", L"A\nB"},
    };
    TerminalFixture f;
    PayCard &card = f.card();
    for (const auto &r : refused) {
        // Each row starts from a reset, so a value left by the row before cannot be the cause of
        // this refusal.
        card.ResetSingleSettings();
        card.put_DeviceSingleSetting(r.name, r.value);
        EXPECT_LT(card.ApplySingleSettings(), 0);
        EXPECT_EQ(f.resultCode(), -24) << std::wstring(r.name).size();
        card.ResetSingleSettings();
        EXPECT_NE(singleSetting(card, r.name), r.value);
    }

    // A settings text goes through the same ranges.
    wchar_t text[2048] = {};
    ASSERT_GT(card.get_DeviceSettings(text, 2048), 0);
    std::wstring settings = text;
    // The driver's own text is edited in one element only, so a refusal can come from nothing but
    // the new value.
    const std::wstring protocol = L"<value name=\"Protocol\">0</value>";
    const size_t at = settings.find(protocol);
    ASSERT_NE(at, std::wstring::npos) << std::string(settings.begin(), settings.end());
    std::wstring bad = settings;
    bad.replace(at, protocol.size(), L"<value name=\"Protocol\">99</value>");
    EXPECT_LT(card.put_DeviceSettings(bad.c_str()), 0);
    EXPECT_EQ(f.resultCode(), -24);
    // A text that is not complete XML gets the same code as a value out of range.
    EXPECT_LT(card.put_DeviceSettings(L"<settings"), 0);
    EXPECT_EQ(f.resultCode(), -24);
    // Starts again from the unedited text: the same replacement with a protocol in range must go
    // through.
    std::wstring good = settings;
    good.replace(at, protocol.size(), L"<value name=\"Protocol\">12</value>");
    EXPECT_EQ(card.put_DeviceSettings(good.c_str()), 0);
    EXPECT_EQ(singleSetting(card, L"Protocol"), L"12");
}

// The settings text is of version 1; a newer one is refused and changes nothing.
TEST(PaycardSettings, ASettingsTextOfAHigherVersionIsRefused)
{
    TerminalFixture f;
    PayCard &card = f.card();
    wchar_t buffer[2048] = {};
    ASSERT_GT(card.get_DeviceSettings(buffer, 2048), 0);
    const std::wstring saved = buffer;
    const std::wstring version = L"<settings version=\"1\">";
    const std::wstring protocol = L"<value name=\"Protocol\">0</value>";
    ASSERT_NE(saved.find(version), std::wstring::npos) << std::string(saved.begin(), saved.end());
    ASSERT_NE(saved.find(protocol), std::wstring::npos);

    // Version 1 and a missing version are accepted, version 2 is refused. Each case brings a
    // protocol of its own, so the setting shows whether the text was taken: after the third case
    // it must still be the 6 of the second, not 7.
    const struct {
        const wchar_t *root;
        const wchar_t *protocol;
        int result;
    } cases[] = {
        {L"<settings version=\"1\">", L"5", 0},
        {L"<settings>", L"6", 0},
        {L"<settings version=\"2\">", L"7", -24},
    };
    for (const auto &c : cases) {
        std::wstring text = saved;
        text.replace(text.find(protocol), protocol.size(),
                     std::wstring(L"<value name=\"Protocol\">") + c.protocol + L"</value>");
        text.replace(text.find(version), version.size(), c.root);
        const std::wstring before = singleSetting(card, L"Protocol");
        const int answer = card.put_DeviceSettings(text.c_str());
        // A negative answer only says that the call failed, so the code is fetched then; that lets
        // one column hold both 0 and -24.
        EXPECT_EQ(answer < 0 ? f.resultCode() : answer, c.result) << "case " << (&c - cases);
        EXPECT_EQ(singleSetting(card, L"Protocol"), c.result == 0 ? std::wstring(c.protocol) : before);
    }
}

TEST(PaycardSettings, TunnelProtocolsRefuseEnablingWithoutALentPort)
{
    TerminalFixture f;
    // The three protocols are accepted as settings; it is the enabling that fails, with -3, as
    // long as no port was put.
    for (const wchar_t *protocol : {L"8", L"9", L"10"}) {
        f.setSetting(L"Protocol", protocol);
        EXPECT_LT(f.card().put_DeviceEnabled(1), 0);
        EXPECT_EQ(f.resultCode(), -3);
        EXPECT_NE(f.resultDescription().find(L"ККТ не передан"), std::wstring::npos);
        EXPECT_EQ(f.number(&PayCard::get_DeviceEnabled), 0);
    }
    // Counted before the switch to protocol 13, whose enabling goes to the terminal.
    EXPECT_EQ(f.terminal().requests().size(), 0u);
    // The other protocols go over TCP.
    f.setSetting(L"Protocol", L"13");
    EXPECT_EQ(f.enable(), 0);
}

}  // namespace
