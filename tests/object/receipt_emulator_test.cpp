// Whole receipts through the public interface against the register model over
// loopback TCP: a classic model over protocol version 2 and a fiscal-storage
// model over version 3. Inputs go in through the public setters, results come
// back through the public getters and the register model's own books.
#include "driverlog.h"
#include "emulink.h"
#include "objecttest.h"
#include "regn.h"
#include "registermodel.h"
#include "settings.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <gtest/gtest.h>

#include <memory>

using Nox::Regn::IRegn;
using Nox::Regn::Regn;
using regnemu::Bytes;
namespace Cmd = regnemu::Cmd;

namespace {

// Runs the driver object against a register model over loopback TCP and compares three things: the
// object's return codes and properties, the commands that crossed the wire, and the model's own
// state. The fixture builds the model, the link, a matching emulator and the object, then applies
// settings and enables the device before a test body starts. Tests take a mark in the command
// history before an action and look at what came after it. Amounts are decimal numbers on the
// interface and whole numbers of the smallest unit on the wire.
const std::string logFolder = logIntoTempFolder(2);

// One setup the tests run on. The protocol picks both the emulator and the driver's setting, so
// the two sides agree, and the name becomes part of the test's name, which must be letters, digits
// or underscores.
struct Wire {
    const char *name;
    int model;
    int protocol;  // the settings' choice: 1 version 2, 2 version 3
    bool fiscalStorage;
};

class ReceiptOnTheWire : public ::testing::TestWithParam<Wire>
{
protected:
    // The emulator is made before the device is enabled, since enabling already talks to it. The
    // port number comes from the link, so no fixed port is needed. EXPECT is used because ASSERT
    // returns from the function, which a constructor does not allow; after a failure here the test
    // body still runs.
    ReceiptOnTheWire()
    {
        if (GetParam().protocol == 1)
            emulator.reset(new regnemu::V2Emulator(link, model.responder()));
        else
            emulator.reset(new regnemu::V3Emulator(link, model.responder()));
        Settings settings;
        settings.set(L"Model", GetParam().model).set(L"Protocol", GetParam().protocol).set(L"AccessPassword", 0);
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", link.port());
        std::wstring text;
        settings.saveTo(text, Regn::kSettingsVersion);
        EXPECT_EQ(regn->put_DeviceSettings(text.c_str()), 0);
        EXPECT_EQ(regn->put_DeviceEnabled(1), 0) << utf8(outcomeOf(*regn).description);
    }
    ~ReceiptOnTheWire() override
    {
        // The driver goes before the register it talks to.
        regn.reset();
    }

    // The commands the register received since the mark, by their first byte.
    std::vector<Bytes> sentSince(size_t mark, uint8_t code) const
    {
        std::vector<Bytes> chosen;
        const std::vector<Bytes> all = emulator->commands();
        // The mark is an index into the whole command history. Empty entries are skipped before
        // the first byte is read.
        for (size_t i = mark; i < all.size(); ++i)
            if (!all[i].empty() && all[i][0] == code)
                chosen.push_back(all[i]);
        return chosen;
    }
    size_t mark() const { return emulator->commands().size(); }
    // Puts the properties of one position and registers it. An ASSERT that fails here leaves this
    // helper but not the test that called it.
    void position(const wchar_t *name, double price, double quantity)
    {
        ASSERT_EQ(regn->put_Name(name), 0);
        ASSERT_EQ(regn->put_Price(price), 0);
        ASSERT_EQ(regn->put_Quantity(quantity), 0);
        ASSERT_EQ(regn->put_Department(1), 0);
        // The fiscal-storage command books the position's own sum.
        if (GetParam().fiscalStorage) {
            // The sum is passed unrounded: 12.345 at a quantity of 1.5 gives 18.5175.
            ASSERT_EQ(regn->put_PositionSum(price * quantity), 0);
        }
        ASSERT_EQ(regn->Registration(), 0) << utf8(outcomeOf(*regn).description);
    }
    double amount(int (IRegn::*getter)(double *))
    {
        // Starting from -1 exposes a getter that returns 0 without storing anything.
        double value = -1;
        EXPECT_EQ((regn.get()->*getter)(&value), 0);
        return value;
    }
    int integer(int (IRegn::*getter)(int *))
    {
        int value = -1;
        EXPECT_EQ((regn.get()->*getter)(&value), 0);
        return value;
    }

    // Members are destroyed in reverse order. The emulator is built on the link and the model's
    // responder, so both have to be declared before it.
    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::Emulator> emulator;
    std::unique_ptr<Regn> regn{new Regn};
};

TEST_P(ReceiptOnTheWire, AWholeReceipt)
{
    ASSERT_EQ(regn->put_Caption(L""), 0);
    ASSERT_EQ(regn->OpenSession(), 0) << utf8(outcomeOf(*regn).description);
    ASSERT_EQ(regn->put_CheckType(1), 0);
    ASSERT_EQ(regn->OpenCheck(), 0) << utf8(outcomeOf(*regn).description);
    EXPECT_EQ(model.chequeState(), 1);

    // The mark is taken after OpenCheck, so its own opening command is not counted against the
    // positions.
    const size_t positions = mark();
    position(L"Хлеб", 10, 1.5);
    position(L"Молоко", 20.5, 1);
    position(L"Соль", 3.33, 3);
    EXPECT_TRUE(sentSince(positions, Cmd::OpenCheque).empty()) << "the receipt was open already";

    ASSERT_EQ(regn->put_DiscountType(0), 0);
    ASSERT_EQ(regn->put_Destination(0), 0);
    // The positions come to 45.49, and this discount brings them to a round 40.00.
    ASSERT_EQ(regn->put_Summ(5.49), 0);
    ASSERT_EQ(regn->Discount(), 0) << utf8(outcomeOf(*regn).description);
    ASSERT_EQ(regn->put_TaxNumber(1), 0);
    // The tax sum is booked in the model's tax total and leaves the amount due alone: after 30 is
    // paid, 10 is still owed.
    ASSERT_EQ(regn->put_Summ(1), 0);
    ASSERT_EQ(regn->SummTax(), 0) << utf8(outcomeOf(*regn).description);

    // 15 + 20.50 + 9.99 less 5.49: 40.00, paid in two parts.
    ASSERT_EQ(regn->put_TypeClose(0), 0);
    ASSERT_EQ(regn->put_Summ(30), 0);
    ASSERT_EQ(regn->Payment(), 0) << utf8(outcomeOf(*regn).description);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Remainder), 10.0);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Change), 0.0);
    // 15 is paid against the 10 still owed, so the remainder stops at 0 and the other 5 becomes
    // change.
    ASSERT_EQ(regn->put_Summ(15), 0);
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Remainder), 0.0);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Change), 5.0);
    ASSERT_EQ(regn->CloseCheck(), 0) << utf8(outcomeOf(*regn).description);

    model.edit([](regnemu::RegisterModel::State &s) {
        // The model counts in hundredths, so 4000 is 40.00. The paid total of 4500 is both
        // payments in full, with the change not taken off.
        EXPECT_EQ(s.chequeTotal, 4000);
        EXPECT_EQ(s.paid, 4500);
        EXPECT_EQ(s.taxTotal, 100);
        EXPECT_EQ(s.chequeState, 0);
    });
    // Payment type 0 of the interface is the register's type 1.
    for (const Bytes &payment : sentSince(positions, Cmd::Payment))
        EXPECT_EQ(payment.at(2), 0x01);
}

TEST_P(ReceiptOnTheWire, TheFirstRegistrationOpensTheReceipt)
{
    const size_t before = mark();
    // No receipt is opened first, so the registration has to do it, and it must do so exactly
    // once.
    position(L"Хлеб", 12.345, 1.5);
    EXPECT_EQ(model.chequeState(), 1);
    ASSERT_EQ(sentSince(before, Cmd::OpenCheque).size(), 1u);
    EXPECT_EQ(sentSince(before, Cmd::OpenCheque).front().at(2), 1);
    if (!GetParam().fiscalStorage) {
        // Checks of the position come first, the position itself last: 12.35 × 1.500.
        const std::vector<Bytes> sales = sentSince(before, Cmd::Sale);
        ASSERT_GE(sales.size(), 2u);
        // Bit 0 of the second byte marks a sale that is just a check. It is set in the first
        // command and clear in the last, which books the position.
        EXPECT_EQ(sales.front().at(1) & 1, 1);
        EXPECT_EQ(sales.back().at(1) & 1, 0);
        // Price and quantity are five bytes of packed decimal digits each, from offsets 2 and 7.
        // 12.345 is rounded to 12.35 and sent as 1235, in hundredths; 1.5 is sent as 1500, in
        // thousandths.
        EXPECT_EQ(regnemu::fromBcd(sales.back(), 2, 5), 1235);
        EXPECT_EQ(regnemu::fromBcd(sales.back(), 7, 5), 1500);
    }

    // The open receipt is seen: the next position opens nothing.
    const size_t open = mark();
    position(L"Соль", 1, 1);
    EXPECT_TRUE(sentSince(open, Cmd::OpenCheque).empty());
}

TEST_P(ReceiptOnTheWire, RefusedInputsSendNothing)
{
    ASSERT_EQ(regn->put_DiscountType(2), 0);
    ASSERT_EQ(regn->put_Summ(10), 0);
    size_t before = mark();
    EXPECT_EQ(regn->Discount(), -1);
    EXPECT_EQ(outcomeOf(*regn).code, -6);
    EXPECT_EQ(outcomeOf(*regn).param, -111);
    // The whole history is compared, so the refused discount may not send even a preparatory
    // command.
    EXPECT_EQ(mark(), before);

    ASSERT_EQ(regn->put_Summ(100000000), -1);  // its setter refuses what the register cannot take
    before = mark();
    // Five packed bytes hold ten digits, and in hundredths this sum is 9999999999, the largest
    // that fits. 100000000.00 would need an eleventh digit.
    ASSERT_EQ(regn->put_Summ(99999999.99), 0);
    ASSERT_EQ(regn->Payment(), 0) << utf8(outcomeOf(*regn).description);
    const std::vector<Bytes> payments = sentSince(before, Cmd::Payment);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(regnemu::fromBcd(payments[0], 3, 5), 9999999999LL);
}

TEST_P(ReceiptOnTheWire, ThePointPositionIsTheRegisters)
{
    // A caller's decimal places give way to the register's at the first payment.
    ASSERT_EQ(regn->put_SummPointPosition(3), 0);
    ASSERT_EQ(regn->put_Summ(1.5), 0);
    size_t before = mark();
    ASSERT_EQ(regn->Payment(), 0) << utf8(outcomeOf(*regn).description);
    EXPECT_EQ(integer(&IRegn::get_SummPointPosition), 2);
    EXPECT_EQ(sentSince(before, Cmd::Status).size(), 1u);
    EXPECT_EQ(regnemu::fromBcd(sentSince(before, Cmd::Payment).at(0), 3, 5), 150);

    before = mark();
    ASSERT_EQ(regn->Payment(), 0);
    // Once the position is known it is not asked for again, which saves a status request with each
    // further payment.
    EXPECT_TRUE(sentSince(before, Cmd::Status).empty());

    // Set on the register, read back from it, used from then on.
    ASSERT_EQ(regn->put_SummPointPosition(3), 0);
    // This sends the caller's 3 to the register. With three decimals the same 1.5 goes out as
    // 1500.
    ASSERT_EQ(regn->SetPointPosition(), 0) << utf8(outcomeOf(*regn).description);
    EXPECT_EQ(integer(&IRegn::get_SummPointPosition), 3);
    before = mark();
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_EQ(regnemu::fromBcd(sentSince(before, Cmd::Payment).at(0), 3, 5), 1500);
}

TEST_P(ReceiptOnTheWire, RegisterReadsFillTheirProperties)
{
    // Two amounts of six packed bytes each: the first half reads 123456, which is 1234.56, and the
    // second reads 789, which is 7.89.
    model.setRegister(42, {0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00, 0x00, 0x07, 0x89});
    // The supply value is taken from the second and third bytes, 12 34, as 12.34.
    model.setRegister(38, {0x01, 0x12, 0x34, 0x00, 0x80});
    // The digits 01 23 give check number 123, and 45 67 at the end give document number 4567.
    model.setRegister(19, {0x01, 0x00, 0x01, 0x23, 0x00, 0x00, 0x45, 0x67});
    model.setRegister(21, {0x00, 0x42});

    ASSERT_EQ(regn->put_CheckType(1), 0);
    ASSERT_EQ(regn->put_TypeClose(2), 0);
    ASSERT_EQ(regn->put_RegisterNumber(3), 0);
    size_t before = mark();
    ASSERT_EQ(regn->GetRegister(), 0) << utf8(outcomeOf(*regn).description);
    // The request carries the register number, the check type and the payment type. TypeClose 2
    // goes out as 3, one higher than on the interface. Just the last read is compared, as others
    // may come before it.
    EXPECT_EQ(sentSince(before, Cmd::ReadRegister).back(), (Bytes{Cmd::ReadRegister, 3, 1, 3}));

    ASSERT_EQ(regn->put_RegisterNumber(42), 0);
    ASSERT_EQ(regn->GetRegister(), 0);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_DiscountInSession), 1234.56);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_ChargeInSession), 7.89);
    ASSERT_EQ(regn->put_RegisterNumber(38), 0);
    ASSERT_EQ(regn->GetRegister(), 0);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_PowerSupplyValue), 12.34);

    // What a caller stored gives way to what the register holds.
    ASSERT_EQ(regn->put_CheckNumber(7), 0);
    ASSERT_EQ(regn->put_DocNumber(7), 0);
    ASSERT_EQ(regn->put_Session(7), 0);
    ASSERT_EQ(regn->put_RegisterNumber(19), 0);
    ASSERT_EQ(regn->GetRegister(), 0);
    ASSERT_EQ(regn->put_RegisterNumber(21), 0);
    ASSERT_EQ(regn->GetRegister(), 0);
    EXPECT_EQ(integer(&IRegn::get_CheckNumber), 123);
    EXPECT_EQ(integer(&IRegn::get_DocNumber), 4567);
    EXPECT_EQ(integer(&IRegn::get_Session), 42);

    // Register 12 by operation type 1 needs a capability both models have.
    ASSERT_EQ(regn->put_RegisterNumber(12), 0);
    ASSERT_EQ(regn->put_OperationType(1), 0);
    before = mark();
    ASSERT_EQ(regn->GetRegister(), 0) << utf8(outcomeOf(*regn).description);
    EXPECT_EQ(sentSince(before, Cmd::ReadRegister).back(), (Bytes{Cmd::ReadRegister, 12, 1, 0}));
}

// Runs the tests of ReceiptOnTheWire once for each of the two setups, with Wire::name as the
// suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Models, ReceiptOnTheWire,
                         ::testing::Values(Wire{"Classic27V2", 27, 1, false}, Wire{"Storage61V3", 61, 2, true}),
                         [](const ::testing::TestParamInfo<Wire> &info) { return std::string(info.param.name); });

// The fiscal-storage registers: their tax numbers and readings.
class StorageReceipt : public ReceiptOnTheWire
{
};

// A suite of its own with its own list of setups, so this runs on the fiscal-storage model alone.
// The tests of the base fixture are not run again for it.
TEST_P(StorageReceipt, TaxNumbersAndStorageReadings)
{
    model.setRegister(43, {0x01, 0x02, 0x03});
    // Sixteen bytes come before the 0x03, so the state read back as FNState sits at offset 16.
    Bytes storage(Bytes(16, '0'));
    storage.push_back(0x03);
    model.setRegister(47, storage);
    model.setRegister(54, {0x02, 0x02, 0x02});
    // The second byte, 0x99, comes back as CommandCode and the fourth, 0x9E, as ErrorCode.
    model.setRegister(55, {0x00, 0x99, 0x00, 0x9E, 0, 0, 0, 0});

    // Tax number 7 is refused as an input, so no position command is sent. The check filters by
    // command code and says nothing about other commands.
    ASSERT_EQ(regn->put_TaxNumber(7), 0);
    ASSERT_EQ(regn->put_Price(1), 0);
    ASSERT_EQ(regn->put_Quantity(1), 0);
    const size_t before = mark();
    EXPECT_EQ(regn->Registration(), -1);
    EXPECT_EQ(outcomeOf(*regn).code, -6);
    EXPECT_EQ(outcomeOf(*regn).param, -40);
    EXPECT_TRUE(sentSince(before, Cmd::Position).empty());

    for (int number : {43, 47, 54, 55}) {
        ASSERT_EQ(regn->put_RegisterNumber(number), 0);
        ASSERT_EQ(regn->GetRegister(), 0) << number << " " << utf8(outcomeOf(*regn).description);
    }
    EXPECT_EQ(integer(&IRegn::get_NetworkError), 1);
    EXPECT_EQ(integer(&IRegn::get_OFDError), 2);
    EXPECT_EQ(integer(&IRegn::get_FNError), 3);
    EXPECT_EQ(integer(&IRegn::get_FNState), 3);
    // The three version properties are checked for a positive value and not for an exact number.
    EXPECT_GT(integer(&IRegn::get_FfdVersion), 0);
    EXPECT_GT(integer(&IRegn::get_DeviceFfdVersion), 0);
    EXPECT_GT(integer(&IRegn::get_FNFfdVersion), 0);
    EXPECT_EQ(integer(&IRegn::get_CommandCode), 0x99);
    EXPECT_EQ(integer(&IRegn::get_ErrorCode), 0x9E);
}

INSTANTIATE_TEST_SUITE_P(Models, StorageReceipt, ::testing::Values(Wire{"Storage61V3", 61, 2, true}),
                         [](const ::testing::TestParamInfo<Wire> &info) { return std::string(info.param.name); });

}  // namespace
