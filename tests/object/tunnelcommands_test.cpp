// The pin pad, modem and Wi-Fi commands through the interface, against the
// register model: bytes both ways as spaced text, the opening checks, status
// decoding and the commands without a register driver.
#include "commandtest.h"

#include "driverlog.h"
#include "noxerror.h"
#include "waituntil.h"

#include <gtest/gtest.h>

namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;
using Tunnel = RM::State::Tunnel;

namespace {

const std::string logFolder = logIntoTempFolder(3);

// These numbers go to the register as well as into the array: script() and written() use them as
// the index into tunnels, push() puts them in the second byte of its packet, and the connection
// command is expected to carry them in its second byte. Renumbering one breaks all of these at
// once.
enum Channel { PinPad = 0, Modem = 1, WiFi = 2 };
// First bytes of packets: Connection is also the filter given to rig.sent.fresh() to pick out the
// connection commands, Pushed opens the packets built by push().
enum : uint8_t { Connection = 0xE4, Pushed = 0xE3 };
constexpr int kModel = 27;
// A model the factory has no register driver for.
constexpr int kUnknownModel = 66;

class TunnelCommands : public ::testing::Test
{
protected:
    IRegn &regn() { return rig.regn(); }
    void script(Channel channel, const std::function<void(Tunnel &)> &change)
    {
        rig.reg.model.edit([&](RM::State &s) { change(s.tunnels[channel]); });
    }
    // Copies the bytes out within edit, so this relies on edit having run the callback by the time
    // it returns.
    Bytes written(Channel channel)
    {
        Bytes out;
        rig.reg.model.edit([&](RM::State &s) { out = s.tunnels[channel].written; });
        return out;
    }
    // The register hands the bytes of a device to the computer unasked.
    void push(Channel channel, const Bytes &bytes)
    {
        // Three bytes of header, then the payload: push(Modem, {0x55}) sends E3 01 00 55.
        Bytes packet{Pushed, uint8_t(channel), 0x00};
        packet.insert(packet.end(), bytes.begin(), bytes.end());
        rig.reg.emulator.push(packet);
    }
    struct Read {
        int result, size;
        std::wstring answer;
    };
    Read read(int (IRegn::*command)(), int size)
    {
        // ReadSize works both ways: it holds the wanted count before the command and the count
        // obtained after it. It therefore has to be set anew for each read; a request for 10 that
        // finds 4 bytes leaves 4 behind.
        regn().put_ReadSize(size);
        const int result = (regn().*command)();
        return {result, intOf(regn(), &IRegn::get_ReadSize), textOf(regn(), &IRegn::get_AnswerBuffer)};
    }
    // The first read that finds bytes.
    Read firstBytes(int (IRegn::*command)(), int size)
    {
        // Pushed bytes arrive in their own time, so one read may come too early. Only empty
        // successful reads are repeated, hence no bytes are dropped; a failing result ends the
        // wait at once instead of using up the time limit. When time runs out the test is marked
        // failed and the last, empty read is returned.
        Read got{};
        EXPECT_TRUE(waitUntil([&] {
            got = read(command, size);
            return got.result != 0 || got.size > 0;
        }));
        return got;
    }
    // Scripts the model so that OpenModem and OpenWiFi can succeed. OpenPinPad returns 0 in the
    // test below without such a script.
    void connectAtOnce(Channel channel)
    {
        script(channel, [](Tunnel &t) {
            t.states = {2};
            t.onConnect = {4};
        });
    }
    // gtest builds a new fixture for each test, so scripted states, properties and pushed bytes do
    // not carry over from one test to the next.
    CommandRig rig{kModel};
};

}  // namespace

TEST_F(TunnelCommands, ReadsTakeAtMostTheCountInOrder)
{
    ASSERT_TRUE(rig.reg.enabled);
    connectAtOnce(Modem);
    connectAtOnce(WiFi);
    regn().put_ModemAddress(L"10.0.0.1");
    regn().put_ModemPort(8080);
    regn().put_WiFiAddress(L"10.0.0.2");
    regn().put_WiFiPort(9090);
    ASSERT_EQ(regn().OpenModem(), 0) << outcomeOf(regn()).code;
    ASSERT_EQ(regn().OpenWiFi(), 0) << outcomeOf(regn()).code;
    ASSERT_EQ(regn().OpenPinPad(), 0) << outcomeOf(regn()).code;

    // One packet each: a device's bytes arrive together and in the order sent.
    push(Modem, {0x01, 0x02, 0x03, 0xFE});
    push(PinPad, {0xAA, 0x0B});
    push(WiFi, {0x10, 0x11, 0x12, 0x13, 0x14});

    const Read modem = firstBytes(&IRegn::ReadModem, 10);
    EXPECT_EQ(modem.result, 0);
    EXPECT_EQ(modem.size, 4);
    EXPECT_EQ(modem.answer, L"01 02 03 FE");
    // A plain read, since empty is the expected answer here; firstBytes would wait out its limit
    // and fail.
    const Read again = read(&IRegn::ReadModem, 10);
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.size, 0);
    EXPECT_EQ(again.answer, L"");

    // Two of the five bytes are taken, and the other three have to stay queued for the next read.
    const Read wiFi = firstBytes(&IRegn::ReadWiFi, 2);
    EXPECT_EQ(wiFi.size, 2);
    EXPECT_EQ(wiFi.answer, L"10 11");
    EXPECT_EQ(read(&IRegn::ReadWiFi, 10).answer, L"12 13 14");

    // The pin pad's packet came before the Wi-Fi one, so it is here now.
    const Read none = read(&IRegn::ReadPinPad, 0);
    // A count of zero succeeds and takes nothing: the read after it still gets both bytes.
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.size, 0);
    EXPECT_EQ(none.answer, L"");
    EXPECT_EQ(read(&IRegn::ReadPinPad, 10).answer, L"AA 0B");
    // Nothing of the other devices went to the modem.
    EXPECT_EQ(read(&IRegn::ReadModem, 10).size, 0);

    // A negative count is refused and takes nothing.
    push(Modem, {0x55});
    // Unlike zero, a negative count fails with BadValue. It does not matter whether 55 has arrived
    // yet, as the check is on the count; the read that follows shows the byte was not lost.
    const Read refused = read(&IRegn::ReadModem, -1);
    EXPECT_EQ(refused.result, -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
    EXPECT_EQ(firstBytes(&IRegn::ReadModem, 10).answer, L"55");
}

TEST_F(TunnelCommands, WritesSendTheSpacedBytes)
{
    ASSERT_TRUE(rig.reg.enabled);
    const struct {
        int (IRegn::*command)();
        Channel channel;
    } devices[] = {{&IRegn::WritePinPad, PinPad}, {&IRegn::WriteModem, Modem}, {&IRegn::WriteWiFi, WiFi}};
    for (const auto &d : devices) {
        SCOPED_TRACE(d.channel);
        // Spaces at the ends and doubled spaces are skipped, and lower-case digits are accepted,
        // so this text gives the two bytes 1B 40.
        regn().put_CommandBuffer(L" 1b  40 ");
        EXPECT_EQ((regn().*d.command)(), 0) << outcomeOf(regn()).code;
        EXPECT_EQ(written(d.channel), (Bytes{0x1B, 0x40}));

        // Drops the traffic recorded so far, so that the next check sees only what the empty write
        // sends. An empty buffer counts as success with nothing to send.
        rig.sent.fresh();
        regn().put_CommandBuffer(L"");
        EXPECT_EQ((regn().*d.command)(), 0);
        EXPECT_TRUE(rig.sent.fresh().empty());

        // 400 does not fit in a byte. The text is checked as a whole before anything is sent, so
        // the valid 1B in front of it does not go out either.
        regn().put_CommandBuffer(L"1B 400");
        EXPECT_EQ((regn().*d.command)(), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
        EXPECT_EQ(outcomeOf(regn()).param, Param::CommandBuffer);
        EXPECT_TRUE(rig.sent.fresh().empty());
        EXPECT_EQ(written(d.channel), (Bytes{0x1B, 0x40}));
    }
}

TEST_F(TunnelCommands, OpeningIsRefusedOnBadSettings)
{
    ASSERT_TRUE(rig.reg.enabled);
    // Each row spoils one setting and keeps the others valid, so the reported parameter can only
    // come from that one. 65536 is the first number beyond a 16-bit port. The parameter codes are
    // the modem's, and the loop expects the same ones from OpenWiFi.
    const struct {
        const char *name;
        const wchar_t *address;
        int port, mode;
        int param;
    } cases[] = {
        {"empty address", L"", 80, 2, Param::ModemAddress},
        {"port too big", L"10.0.0.1", 65536, 2, Param::ModemPort},
        {"negative port", L"10.0.0.1", -1, 2, Param::ModemPort},
        {"mode off", L"10.0.0.1", 80, 0, Param::ModemMode},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rig.sent.fresh();
        regn().put_ModemAddress(c.address);
        regn().put_ModemPort(c.port);
        regn().put_ModemMode(c.mode);
        regn().put_WiFiAddress(c.address);
        regn().put_WiFiPort(c.port);
        regn().put_WiFiMode(c.mode);
        for (auto open : {&IRegn::OpenModem, &IRegn::OpenWiFi}) {
            EXPECT_EQ((regn().*open)(), -1);
            EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
            EXPECT_EQ(outcomeOf(regn()).param, c.param);
        }
        // Only connection commands are looked for, so other traffic would not fail the test. One
        // check after both opens covers the two devices.
        EXPECT_TRUE(rig.sent.fresh(Connection).empty());
    }

    regn().put_PinPadMode(0);
    EXPECT_EQ(regn().OpenPinPad(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
    EXPECT_EQ(textOf(regn(), &IRegn::get_BadParamDescription), L"Ошибка в свойстве PinPadMode");
}

TEST_F(TunnelCommands, OpeningHandsTheModeAndConnectionTypeToTheRegister)
{
    ASSERT_TRUE(rig.reg.enabled);
    const struct {
        int (IRegn::*open)();
        Channel channel;
        int mode, type;
    } cases[] = {
        {&IRegn::OpenModem, Modem, 2, 3},
        {&IRegn::OpenModem, Modem, 1, 1},
        {&IRegn::OpenWiFi, WiFi, 2, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        // Scripted again for each row, because the modem is opened twice with no close in between.
        connectAtOnce(c.channel);
        // Both devices get the row's settings, so a row needs to name only the command and its
        // channel.
        regn().put_ModemMode(c.mode);
        regn().put_ModemConnectionType(c.type);
        regn().put_ModemAddress(L"10.0.0.1");
        regn().put_ModemPort(8080);
        regn().put_WiFiMode(c.mode);
        regn().put_WiFiConnectionType(c.type);
        regn().put_WiFiAddress(L"10.0.0.1");
        regn().put_WiFiPort(8080);
        rig.sent.fresh();
        ASSERT_EQ((regn().*c.open)(), 0) << outcomeOf(regn()).code;
        const std::vector<Bytes> connect = rig.sent.fresh(Connection);
        ASSERT_EQ(connect.size(), 1u);
        // After the command and channel come a 1, a flag that is 1 for mode 2 and 0 for mode 1,
        // the connection type, the four address bytes in written order and the port with its low
        // byte first: 8080 is 0x1F90, sent as 90 1F. The first row gives E4 01 01 01 03 0A 00 00
        // 01 90 1F.
        EXPECT_EQ(connect[0], (Bytes{Connection, uint8_t(c.channel), 1, uint8_t(c.mode == 2), uint8_t(c.type), 0x0A,
                                     0x00, 0x00, 0x01, 0x90, 0x1F}));
    }
}

TEST_F(TunnelCommands, ModemSignalInDecibels)
{
    ASSERT_TRUE(rig.reg.enabled);
    const struct {
        // The level is 2 * signal - 113: 20 gives -73 and 0 gives -113. 99 stands apart and reads
        // as 0, where the formula would give 85.
        int signal, dBm;
    } cases[] = {{99, 0}, {20, -73}, {0, -113}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.signal);
        script(Modem, [&](Tunnel &t) { t.signal = c.signal; });
        EXPECT_EQ(regn().GetModemStatus(), 0) << outcomeOf(regn()).code;
        EXPECT_EQ(intOf(regn(), &IRegn::get_ModemSignal), c.dBm);
    }
}

TEST_F(TunnelCommands, StatusCommandsAskTheirOwnChannel)
{
    ASSERT_TRUE(rig.reg.enabled);
    const struct {
        int (IRegn::*command)();
        Channel channel;
        int (IRegn::*state)(int *);  // null: the pin pad reports no state
    } cases[] = {
        {&IRegn::GetPinPadStatus, PinPad, nullptr},
        {&IRegn::GetModemStatus, Modem, &IRegn::get_ModemStatus},
        {&IRegn::GetWiFiStatus, WiFi, &IRegn::get_WiFiStatus},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        // Each channel with counters of its own, the others with none.
        for (Channel other : {PinPad, Modem, WiFi}) {
            // The channel under test differs from the other two in every value, so a command
            // asking the wrong one would show state 2 and zero counters.
            script(other, [&](Tunnel &t) {
                const bool mine = other == c.channel;
                t.states = {mine ? 3 : 2};
                // The two bytes differ, so a swapped order (0x0201) or a lost high byte (0x02)
                // would be noticed.
                t.outputCounts = {mine ? 0x0102 : 0};
                t.inputCount = mine ? 7 : 0;
            });
        }
        EXPECT_EQ((regn().*c.command)(), 0) << outcomeOf(regn()).code;
        EXPECT_EQ(intOf(regn(), &IRegn::get_WriteSize), 0x0102);
        // A status command overwrites ReadSize with the count of waiting bytes, the same property
        // a read takes its wanted count from. Set it again before reading.
        EXPECT_EQ(intOf(regn(), &IRegn::get_ReadSize), 7);
        if (c.state) {
            EXPECT_EQ(intOf(regn(), c.state), 3);
        }
    }
}

TEST_F(TunnelCommands, EveryCommandNeedsAnEnabledDevice)
{
    ASSERT_TRUE(rig.reg.enabled);
    ASSERT_EQ(regn().put_DeviceEnabled(0), 0);
    // Disabling the device may cause traffic of its own; it is dropped here so that the check
    // after the loop covers the commands alone.
    rig.sent.fresh();
    // The same seven commands for each of the three devices. A new command belongs in this list,
    // since the loop cannot find it by itself.
    for (auto command : {&IRegn::PowerOnPinPad, &IRegn::PowerOffPinPad, &IRegn::OpenPinPad, &IRegn::ClosePinPad,
                         &IRegn::WritePinPad, &IRegn::ReadPinPad, &IRegn::GetPinPadStatus, &IRegn::PowerOnModem,
                         &IRegn::PowerOffModem, &IRegn::OpenModem, &IRegn::CloseModem, &IRegn::WriteModem,
                         &IRegn::ReadModem, &IRegn::GetModemStatus, &IRegn::PowerOnWiFi, &IRegn::PowerOffWiFi,
                         &IRegn::OpenWiFi, &IRegn::CloseWiFi, &IRegn::WriteWiFi, &IRegn::ReadWiFi,
                         &IRegn::GetWiFiStatus}) {
        EXPECT_EQ((regn().*command)(), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::NotEnabled);
    }
    EXPECT_TRUE(rig.sent.fresh().empty());
}

TEST(TunnelCommandsWithoutDriver, StreamCommandsFailWithoutAFailureOfTheirOwn)
{
    Nox::Regn::Regn regn;
    configure(regn, kUnknownModel);
    // Confirms the premise: with a driver present the failures below would mean something else.
    ASSERT_EQ(regn.testDriver(), nullptr);
    for (auto command : {&IRegn::ReadModem, &IRegn::ReadWiFi, &IRegn::WriteModem, &IRegn::WriteWiFi}) {
        // A new log for each pass, so that the single line counted belongs to this command.
        const DriverLog log;
        EXPECT_EQ((regn.*command)(), -1);
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_EQ(intOf(regn, &IRegn::get_ResultCode), Result::InitFailed);
    }
    // These do log a failure, with code -11.0 and an empty description between the brackets. The
    // pin pad's read and write belong here, unlike those of the modem and Wi-Fi.
    for (auto command : {&IRegn::ReadPinPad, &IRegn::WritePinPad, &IRegn::OpenModem, &IRegn::GetWiFiStatus}) {
        const DriverLog log;
        EXPECT_EQ((regn.*command)(), -1);
        EXPECT_TRUE(log.contains("Ошибка -11.0 ()")) << log.text();
    }
}
