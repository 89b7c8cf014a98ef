// The integer setters against the register model over loopback TCP: the modes
// reach the link, a command takes what a setter stored, the register's answers
// replace what a caller stored in an output.
#include "driverlog.h"
#include "emulink.h"
#include "encodings.h"
#include "noxerror.h"
#include "objecttest.h"
#include "ovradrv.h"
#include "ovraprotocol.h"
#include "propertyid.h"
#include "registermodel.h"
#include "v3emulator.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;
using regnemu::Bytes;

namespace {

// A version 3 register with a model of the classic family.
constexpr int kModel = 27;
// A value of the Protocol setting and not the version itself: 2 selects the protocol that
// V3Emulator speaks.
constexpr int kProtocolVersion3 = 2;

// Collects what the driver delivers so that a test can wait for it. The mutex is there because the
// callback may run on another thread while the test polls got().
struct RecordingScanner : Nox::AbstractScannerEventHandler {
    // Appends, so data that arrives in several events adds up in order. The bytes are copied
    // because the pointer is not kept beyond the call.
    int on_data_event(const unsigned char *data, int length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.insert(received.end(), data, data + length);
        return 0;
    }
    // Returns a copy made under the lock; a reference would let the caller read the vector while
    // an event is growing it.
    Bytes got() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    // Mutable so that the const got() can lock it.
    mutable std::mutex mutex;
    Bytes received;
};

int resultCode(IRegn &regn)
{
    int code = 0;
    regn.get_ResultCode(&code);
    return code;
}

// Joins a real driver to an emulated register through a TCP socket on the local host. Tests act
// through the public setters and commands, then look at three places: the protocol object, the
// commands the emulator received and the property table.
class SettersAtTheRegister : public ::testing::Test
{
protected:
    // The order is fixed: the model's replies are prepared first, then the settings are stored,
    // and enabling the device comes last because that opens the connection. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        Settings settings;
        settings.set(L"Model", kModel).set(L"Protocol", kProtocolVersion3).set(L"AccessPassword", 0);
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", tcp.port());
        // No reconnection: a broken link shows at the next send.
        settings.set(L"RetryCount", 0).set(L"OfdPort", L"NONE");
        // Version 3.1 build 346 of model 57.
        model.setStream(regnemu::Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        model.setStream(regnemu::Cmd::UnitVersion, {{0x03, 0x01, 0x00, 0x03, 0x46}});
        ASSERT_EQ(regn->put_DeviceSettings(settingsText(settings).c_str()), 0);
        ASSERT_EQ(regn->put_DeviceEnabled(1), 0) << resultCode(*regn);
    }

    // Looks the driver up on each call. Applying the settings replaces the driver, so a reference
    // kept from before would point into a destroyed object.
    Nox::Regn::Ovra::OvraProtocol &link()
    {
        auto *driver = dynamic_cast<Nox::Regn::Ovra::OvraDrv *>(regn->testDriver());
        EXPECT_NE(driver, nullptr);
        return *driver->protocol();
    }
    Value &property(PropertyId::Id id) { return regn->testProperties()(id); }

    // The emulator is built from the link and the model's responder, so both must be declared
    // before it and outlive it.
    regnemu::RegisterModel model;
    regnemu::TcpLink tcp;
    regnemu::V3Emulator emulator{tcp, model.responder()};
    RecordingScanner scanner;
    // The driver goes before the register it talks to and the handler it calls.
    std::unique_ptr<Regn> regn{new Regn};
};

// Follows scanner bytes from the register to the handler, then checks that mode 0 stops the poll
// on this side and the task on the register's side.
TEST_F(SettersAtTheRegister, ScannerModeRunsThePollThatDeliversScannerData)
{
    ASSERT_EQ(regn->put_ScannerEventHandler(&scanner), 0);
    ASSERT_FALSE(link().isPollRunning());

    EXPECT_EQ(regn->put_ScannerMode(1), 0) << resultCode(*regn);
    EXPECT_TRUE(link().isPollRunning());
    // The poll flag is set on the driver's side first; pushing has to wait until the emulator
    // holds an asynchronous task to answer.
    ASSERT_TRUE(waitUntil([&] { return emulator.asyncTask() >= 0; }));
    // The leading 0xFE belongs to the exchange and is not passed on: four bytes are pushed and the
    // handler must get the three characters "460".
    emulator.push({0xFE, '4', '6', '0'});
    EXPECT_TRUE(waitUntil([&] { return scanner.got() == Bytes{'4', '6', '0'}; }));

    // Taken before the mode changes, so that the wait below counts only the abort caused by
    // stopping.
    const int aborts = emulator.aborts();
    EXPECT_EQ(regn->put_ScannerMode(0), 0) << resultCode(*regn);
    EXPECT_FALSE(link().isPollRunning());
    EXPECT_TRUE(waitUntil([&] { return emulator.aborts() == aborts + 1; }));
    EXPECT_EQ(property(PropertyId::ScannerMode).toWString(), std::wstring(L"0"));
}

TEST_F(SettersAtTheRegister, ALinkFailureWhileTheScannerStartsIsTheSettersResult)
{
    ASSERT_TRUE(tcp.ensureClient(kBoundedWaitMs));
    tcp.resetConnection();
    // The driver notices the reset some time after it happens. Without this wait the setter could
    // run while the link still looks alive.
    ASSERT_TRUE(waitUntil([&] { return link().isConnectionLost(); }));
    EXPECT_EQ(regn->put_ScannerMode(1), -1);
    EXPECT_EQ(resultCode(*regn), Nox::Result::NoLink);
    // The mode is stored even though the setter failed, so the property shows what was asked for
    // and not what the register is doing.
    EXPECT_EQ(property(PropertyId::ScannerMode).toWString(), std::wstring(L"1"));
}

TEST_F(SettersAtTheRegister, TunnelModesReachTheLinkAndEveryNewRegisterDriver)
{
    EXPECT_EQ(regn->put_PinPadMode(1), 0);
    EXPECT_EQ(link().pinPadMode(), 1);
    // Going back from 1 to 0 matters for the second half: the new driver must get the last value
    // stored, not the earlier one.
    EXPECT_EQ(regn->put_PinPadMode(0), 0);
    EXPECT_EQ(regn->put_ModemMode(2), 0);
    EXPECT_EQ(regn->put_WiFiMode(1), 0);
    EXPECT_EQ(link().pinPadMode(), 0);
    EXPECT_EQ(link().modemMode(), 2);
    EXPECT_EQ(link().wifiMode(), 1);
    EXPECT_EQ(regn->put_ScannerMode(1), 0);

    // The settings applied again: a new register driver, reconnected, with the
    // stored modes.
    const DriverLog log;
    ASSERT_EQ(regn->ApplySingleSettings(), 0) << resultCode(*regn);
    // Exactly one such line shows that the driver was built anew, once. Otherwise the modes below
    // could simply be those of the old link.
    ASSERT_EQ(log.starting("Объект Regn(").size(), 1u) << log.text();
    EXPECT_EQ(link().pinPadMode(), 0);
    EXPECT_EQ(link().modemMode(), 2);
    EXPECT_EQ(link().wifiMode(), 1);
    // The scanner mode is carried over as well, and for it that means a poll started on the new
    // connection.
    EXPECT_TRUE(link().isPollRunning());
    EXPECT_EQ(regn->put_ScannerMode(0), 0);
    EXPECT_FALSE(link().isPollRunning());
}

TEST_F(SettersAtTheRegister, TheStatusReplacesOutputsACallerStored)
{
    // Operator 7, logical number 5, session 123, two decimals, slot 1; receipt
    // 42 and document 155 in the cheque register.
    model.on(regnemu::Cmd::Status, [](regnemu::RegisterModel &m, const Bytes &) {
        regnemu::Reply r;
        r.bytes = Bytes(30);
        r.bytes[0] = 'D';
        r.bytes[1] = 0x07;
        r.bytes[2] = 5;
        // The session is packed two decimal digits to a byte: 0x01 0x23 reads as 123, where a
        // binary reading would give 291.
        r.bytes[20] = 0x01;
        r.bytes[21] = 0x23;
        r.bytes[28] = uint8_t(m.state().pointPosition);
        r.bytes[29] = 1;
        return r;
    });
    // Also packed decimal, in two halves of four bytes: the first ends in 0x42 for receipt 42, the
    // second in 0x01 0x55 for document 155.
    model.setRegister(19, {0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x01, 0x55});
    // The 9000s differ from everything the register reports, so a stored value that survives the
    // status read is easy to see.
    EXPECT_EQ(regn->put_CheckNumber(9001), 0);
    EXPECT_EQ(regn->put_DocNumber(9002), 0);
    EXPECT_EQ(regn->put_Session(9003), 0);
    EXPECT_EQ(regn->put_Operator(9004), 0);
    ASSERT_EQ(regn->GetStatus(), 0) << resultCode(*regn);
    EXPECT_EQ(property(PropertyId::CheckNumber).toInt(0), 42);
    EXPECT_EQ(property(PropertyId::DocNumber).toInt(0), 155);
    EXPECT_EQ(property(PropertyId::Session).toInt(0), 123);
    EXPECT_EQ(property(PropertyId::Operator).toInt(0), 7);

    EXPECT_EQ(regn->put_SummPointPosition(3), 0);
    EXPECT_EQ(regn->put_LogicalNumber(9005), 0);
    EXPECT_EQ(regn->put_SlotNumber(9006), 0);
    // Stored again because GetStatus has already left 123 here, and the check after
    // GetCurrentStatus would otherwise pass without any update.
    EXPECT_EQ(regn->put_Session(9003), 0);
    ASSERT_EQ(regn->GetCurrentStatus(), 0) << resultCode(*regn);
    EXPECT_EQ(property(PropertyId::SummPointPosition).toInt(0), 2);
    EXPECT_EQ(property(PropertyId::LogicalNumber).toInt(0), 5);
    EXPECT_EQ(property(PropertyId::SlotNumber).toInt(0), 1);
    EXPECT_EQ(property(PropertyId::Session).toInt(0), 123);
}

// What a setter stored is what the command sends, and the command, not the
// setter, refuses a value out of its range.
TEST_F(SettersAtTheRegister, CommandsTakeTheStoredValues)
{
    const DriverLog log;
    EXPECT_EQ(regn->put_Frequency(1000), 0);
    EXPECT_EQ(regn->put_Duration(500), 0);
    ASSERT_EQ(regn->Sound(), 0) << resultCode(*regn);
    // The division drops the fraction: 921600 / 1000 = 921, and 65536 - 921 = 64615, or 0xFC67.
    // The command therefore carries 0xFC, 0x67 and then 50, the 500 stored as duration divided by
    // ten.
    const int timer = 65536 - 921600 / 1000;
    EXPECT_EQ(emulator.commands().back(), (Bytes{0x88, uint8_t(timer >> 8), uint8_t(timer), 50}));

    const size_t sent = emulator.commands().size();
    // The setter accepts 2501 and returns 0; the refusal comes only when Sound uses the value.
    EXPECT_EQ(regn->put_Frequency(2501), 0);
    EXPECT_EQ(regn->Sound(), -1);
    const Outcome o = outcomeOf(*regn);
    EXPECT_EQ(o.code, Nox::Result::BadValue);
    EXPECT_EQ(o.param, Nox::Param::Frequency);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn->get_BadParamDescription(b, s); }),
              L"Ошибка в свойстве Frequency");
    // The count has not moved, so the value was refused before anything went to the register.
    EXPECT_EQ(emulator.commands().size(), sent);

    EXPECT_EQ(regn->put_Mode(2), 0);
    ASSERT_EQ(regn->SetMode(), 0) << resultCode(*regn);
    EXPECT_EQ(model.mode(), 2);

    EXPECT_EQ(regn->put_UnitType(3), 0);
    ASSERT_EQ(regn->GetUnitVersion(), 0) << resultCode(*regn);
    // The unit type travels as the command's parameter: the 3 stored above is the byte after the
    // command code.
    EXPECT_EQ(emulator.commands().back(), (Bytes{regnemu::Cmd::UnitVersion, 0x03}));
}

}  // namespace
