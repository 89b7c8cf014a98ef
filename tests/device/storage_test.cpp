// The fiscal-storage driver against the register model: fiscal properties in
// blocks, the two registration command sets, taxes, discounts and receipt opening.
#include "devicetest.h"

#include "driverlog.h"
#include "journal.h"
#include "propertyid.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Nox::Regn;
using Nox::Regn::Ovra::OvraDrvNew;
namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;

namespace {

constexpr int kModel = 57;
// The rig with no fiscal storage further down passes 0x199 alone, so these extra bits are what
// turn on the journal and storage paths tested here.
constexpr int kFlags = 0x199 | 0x200 | kFiscalStorageFlag;
constexpr int kNotSupportedError = 122;  // the register's "not supported here"
// A register read refused with this code is not an error to the driver: it falls back to defaults,
// such as FFD 1.0 for register 54.
constexpr int kBadRegisterError = 108;

// Unscoped with a fixed uint8_t base, so the enumerators go without casts both into Bytes and into
// the std::vector<int> lists that the traces are compared with.
enum : uint8_t { ReadRegister = 0x91, E8 = 0xE8, E9 = 0xE9, EA = 0xEA, EB = 0xEB, E6 = 0xE6, E7 = 0xE7 };

// Register 54: FFD code, two unused bytes, then day, month and year as BCD.
Bytes register54(uint8_t ffd, Bytes date = {0x20, 0x03, 0x17})
{
    Bytes d{ffd, 0, 0};
    // The date is copied at whatever length it has. The parameterless default is 20.03.2017, the
    // last day on which an FFD 1.0 register still gets 64-byte names.
    for (uint8_t b : date)
        d.push_back(b);
    return d;
}

// Formats bytes as upper-case hex pairs separated by single spaces, so a failed comparison shows
// the whole command. A start beyond the end gives an empty string.
std::string hexOf(const Bytes &b, size_t from = 0, size_t count = std::string::npos)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Written as i - from < count because from + count would wrap around with the npos default; i
    // never falls below from, so the subtraction cannot.
    for (size_t i = from; i < b.size() && i - from < count; ++i) {
        if (!out.empty())
            out += ' ';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

// Keeps the order of sending and skips empty commands, so c[0] is not read from an empty buffer.
std::vector<Bytes> withCode(const std::vector<Bytes> &commands, uint8_t code)
{
    std::vector<Bytes> out;
    for (const Bytes &c : commands)
        if (!c.empty() && c[0] == code)
            out.push_back(c);
    return out;
}

// Tags of the 0xE8 records in the commands, in order (first blocks only).
std::vector<int> writtenTags(const std::vector<Bytes> &commands)
{
    std::vector<int> tags;
    // Byte 3 of a block is its index, and only block 0 carries the record header with the tag. The
    // tag is stored low byte first: FD 03 gives 0xFD | 0x03 << 8 = 1021.
    for (const Bytes &c : withCode(commands, E8))
        if (c.size() >= 6 && c[3] == 0)
            tags.push_back(c[4] | c[5] << 8);
    return tags;
}

// First bytes of the commands, with the register number after each register read.
std::vector<int> trace(const std::vector<Bytes> &commands)
{
    // Codes and register numbers share one flat list: reading register 54 adds the two elements
    // 0x91 and 54. When searching the list for a code, make sure no register read in that test has
    // the same number.
    std::vector<int> out;
    for (const Bytes &c : commands) {
        out.push_back(c[0]);
        if (c[0] == ReadRegister && c.size() > 1)
            out.push_back(c[1]);
    }
    return out;
}

// Turns a thrown Nox::Exception into {code, param}, so that a test can check which parameter was
// blamed; {0, 0} means nothing was thrown. Exceptions of other types pass through and fail the
// test.
template <class F>
std::pair<int, int> failureOfCode(F &&f)
{
    try {
        f();
    } catch (const Nox::Exception &e) {
        return {e.code(), e.param()};
    }
    return {0, 0};
}

// Googletest builds a new fixture for each test, so the driver's remembered format version,
// command set and pending properties start afresh every time.
class Storage : public ::testing::Test
{
protected:
    Storage() : rig(Wire::V2Pty, kModel, kFlags)
    {
        // FFD code 2 (1.05) lets the first registration try the newer command set and use the
        // newer tax numbering. Tests that need another version overwrite the register or build
        // their own rig.
        rig.model.setRegister(54, register54(2));
        rig.props[PropertyId::SummPointPosition] = 2;
        rig.props[PropertyId::Summ] = L"10.00";
        // Equal to the price of 10.00 times the quantity of 1.000 that sale() sends, so the
        // default position implies no discount or surcharge.
        rig.props[PropertyId::PositionSum] = L"10.00";
        rig.props[PropertyId::Name] = L"Хлеб";
    }
    // The cast is unchecked: it relies on the rig having built an OvraDrvNew for these flags.
    OvraDrvNew &drv() { return static_cast<OvraDrvNew &>(*rig.drv); }
    // Fills in the property fields only; nothing reaches the driver until a test passes rig.props
    // to a write, read or add call. The fields stay set afterwards, so a later add can reuse them.
    void property(int tag, int type, const std::wstring &value, bool print = false, bool user = false)
    {
        Properties &p = rig.props;
        p[PropertyId::FiscalPropertyNumber] = tag;
        p[PropertyId::FiscalPropertyType] = type;
        p[PropertyId::FiscalPropertyValue] = value;
        p[PropertyId::FiscalPropertyPrint] = print;
        p[PropertyId::FiscalPropertyUser] = user;
    }
    // Price in hundredths and quantity in thousandths: 1000 and 1000 mean 10.00 times 1.000.
    // Returns the driver's result code, 0 on success.
    int sale() { return rig.run([&] { drv().registration(RegSale, 1000, 1000, rig.props); }); }

    DeviceRig rig;
};

}  // namespace

TEST_F(Storage, PropertiesTravelInBlocksOfAHundredBytesAndReadBack)
{
    struct Case {
        int record;  // TLV bytes in all
        // Expected block sizes. A record of 101 bytes spills a single byte into a second block,
        // and one of 4 bytes is a bare header with no value, which still takes one block.
        std::vector<size_t> blocks;
    } cases[] = {{100, {100}}, {101, {100, 1}}, {250, {100, 100, 50}}, {4, {4}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        // The value is the record less its 4-byte tag and length header. The pairs run from 10 to
        // 99, so they contain no hex letters and the text that comes back can be compared without
        // regard to letter case.
        std::wstring hex;
        for (int i = 0; i < c.record - 4; ++i)
            hex += (i ? L" " : L"") + std::to_wstring(10 + i % 90);
        property(1084, 0, hex, true, true);
        ASSERT_EQ(rig.run([&] { drv().writeFiscalProperty(rig.props); }), 0);
        // Reading the commands also empties the recording, so each later check sees just what was
        // sent since the previous one. The codes() call behaves the same way.
        const std::vector<Bytes> sent = rig.commands();
        ASSERT_EQ(sent.size(), c.blocks.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            // Each block opens with the command, the flags (3 with print and user both on), the
            // block count and the block's index. The payload therefore starts at byte 4.
            EXPECT_EQ(hexOf(sent[i], 0, 4), hexOf({E8, 3, uint8_t(c.blocks.size()), uint8_t(i)}));
            EXPECT_EQ(sent[i].size() - 4, c.blocks[i]);
        }
        // Cleared so that the comparison below cannot pass on the value left over from the write.
        rig.props[PropertyId::FiscalPropertyValue] = L"";
        ASSERT_EQ(rig.run([&] { drv().readFiscalProperty(rig.props); }), 0);
        EXPECT_EQ(std::wstring(rig.props[PropertyId::FiscalPropertyValue].toWString()), hex);
        EXPECT_EQ(rig.codes(), std::vector<int>(c.blocks.size(), E9));
    }
    // More blocks than the count byte can tell: refused before anything is sent.
    property(1084, 5, std::wstring(255 * 100 - 3, L'a'));
    // 25497 characters plus the 4-byte header make 25501 bytes, which is 256 blocks, one more than
    // a byte can count.
    EXPECT_EQ(failureOfCode([&] { drv().writeFiscalProperty(rig.props); }),
              (std::pair<int, int>{Result::BadValue, Param::None}));
    EXPECT_TRUE(rig.commands().empty());
}

TEST_F(Storage, ReadsEveryValueType)
{
    // Each value must come back as the same text it was written from. 4000000000 does not fit a
    // signed 32-bit integer, so a signed reading of type 3 would show up as a negative number.
    struct Case {
        int tag, type;
        std::wstring value;
    } cases[] = {{1021, 5, L"Кассир Иванова"}, {1055, 1, L"2"},      {1023, 2, L"1000"}, {1079, 3, L"4000000000"},
                 {1012, 4, L"1546300800"},      {1059, 0, L"01 02 FF"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        property(c.tag, c.type, c.value);
        ASSERT_EQ(rig.run([&] { drv().writeFiscalProperty(rig.props); }), 0);
        rig.props[PropertyId::FiscalPropertyValue] = L"";
        ASSERT_EQ(rig.run([&] { drv().readFiscalProperty(rig.props); }), 0);
        EXPECT_EQ(std::wstring(rig.props[PropertyId::FiscalPropertyValue].toWString()), c.value);
    }
    // Discards the exchanges of the loop, so the codes checked below belong to the refused read
    // alone.
    rig.commands();
    // The type is judged after the exchange.
    property(1021, 6, L"");
    EXPECT_EQ(rig.run([&] { drv().readFiscalProperty(rig.props); }), Result::BadValue);
    EXPECT_EQ(rig.codes(), std::vector<int>{E9});
}

TEST_F(Storage, NewerSetWritesTheAddressFirstAndTheRestInsideThePosition)
{
    // Properties added here wait in the driver until a registration sends them. A second one with
    // the same tag takes the place of the first.
    property(1203, 5, L"111111111111");
    drv().addFiscalProperty(rig.props);
    property(1008, 5, L"a@b.ru");
    drv().addFiscalProperty(rig.props);
    property(1203, 5, L"222222222222");  // replaces the first
    drv().addFiscalProperty(rig.props);
    property(1021, 5, L"Кассир");
    drv().addFiscalProperty(rig.props);

    // The first sale on a new driver does more than later ones: it reads the format version and
    // checks that the register accepts the newer set.
    ASSERT_EQ(sale(), 0);
    const std::vector<Bytes> sent = rig.commands();
    // The first position is checked with the newer commands, no property written.
    EXPECT_EQ(trace(sent), (std::vector<int>{ReadRegister, 54, EA, EB, E8, EA, E8, E8, EB}));
    // Byte 1 marks the check: 01 here and 00 in the real command at index 4. In the EB command it
    // is bit 0 of the same byte that tells them apart.
    EXPECT_EQ(hexOf(sent[1]), "EA 01 01 00");
    EXPECT_EQ(sent[2][1] & 1, 1);
    EXPECT_EQ(hexOf(sent[4]), "EA 00 01 00");
    // 1008 goes out before the position is opened, the other two between EA and EB. They leave as
    // 1021 and 1203 although 1203 was added first.
    EXPECT_EQ(writtenTags(sent), (std::vector<int>{1008, 1021, 1203}));
    // Skips the 4-byte block header and the 4-byte record header, leaving the value. It must be
    // the second one given for tag 1203.
    EXPECT_EQ(hexOf(sent[6], 8), hexOf(Bytes(12, '2')));
    EXPECT_EQ(drv().regCommandSet(), OvraDrvNew::RegSetNewer);

    // The collection is spent; a test registration writes none and keeps what is new.
    property(1021, 5, L"Кассир");
    drv().addFiscalProperty(rig.props);
    ASSERT_EQ(rig.run([&] { drv().registrationTest(RegSale, 1000, 1000, rig.props); }), 0);
    // The command set is already known, so neither register 54 nor the check of the first position
    // appears again.
    EXPECT_EQ(rig.codes(), (std::vector<int>{EA, EB}));
    ASSERT_EQ(sale(), 0);
    EXPECT_EQ(writtenTags(rig.commands()), std::vector<int>{1021});
    // The sale before this one succeeded and used up tag 1021, so a further sale has nothing left
    // to write.
    ASSERT_EQ(sale(), 0);
    EXPECT_TRUE(writtenTags(rig.commands()).empty());
}

TEST_F(Storage, PositionLayoutOfTheNewerSet)
{
    // Each field gets a different value, so that two swapped fields would change the expected
    // bytes.
    Properties &p = rig.props;
    p[PropertyId::Summ] = L"-5.00";
    p[PropertyId::PositionSum] = L"12.34";
    p[PropertyId::TaxSum] = L"1.12";
    p[PropertyId::TaxNumber] = L"3";  // 18 % in the newer numbering: 1
    p[PropertyId::Department] = 12;
    p[PropertyId::PositionType] = 1;
    p[PropertyId::PositionPaymentType] = 4;
    p[PropertyId::TaxMode] = L"1";
    p[PropertyId::UseOnlyTaxNumber] = 1;
    p[PropertyId::PositionQuantityType] = 1;
    ASSERT_EQ(rig.run([&] { drv().registration(RegReturn, 123456, 2500, p); }), 0);
    const std::vector<Bytes> eb = withCode(rig.commands(), EB);
    // The first EB is the check of the set and the second the real position, which is why the
    // layout is read from index 1.
    ASSERT_EQ(eb.size(), 2u);
    const Bytes &c = eb[1];
    // Amounts are BCD, high digits first: the price 123456 takes bytes 2 to 8, quantity 2500 bytes
    // 9 to 13, position sum 1234 bytes 14 to 20. Then come tax number 1, tax sum 1.12 in seven
    // bytes, and the department as BCD 12. The sum of -5.00 appears as the plain digits 05 00,
    // without its minus.
    EXPECT_EQ(hexOf(c, 0, 42), "EB 1C 00 00 00 00 12 34 56 00 00 00 25 00 00 00 00 00 00 12 34 01 00 00 00 00 00 01 "
                               "12 12 01 04 01 00 00 00 00 00 05 00 00 00");
    // The name follows the 42 fixed bytes with one byte for each letter, here four.
    EXPECT_EQ(c.size(), 42u + 4);
    EXPECT_EQ(hexOf(eb[0], 0, 2), "EB 1D");  // the check of the first position
}

TEST_F(Storage, LongNamesByFormatVersionAndFirmwareDate)
{
    // With FFD 1.0 the firmware date decides: up to and including 20.03.2017 a name is cut to 64
    // bytes, one day later 100 are sent. From FFD 1.05 on the date makes no difference. A date
    // with bytes missing counts as early, so it gives the short name.
    struct Case {
        Bytes reg54;
        Bytes reg59;
        size_t nameBytes;
    } cases[] = {
        {register54(1, {0x20, 0x03, 0x17}), {0}, 64},   // FFD 1.0 from 20.03.2017
        {register54(1, {0x21, 0x03, 0x17}), {0}, 100},  // a later firmware
        {register54(2), {}, 100},
        {register54(3), {}, 100},  // an unknown code reads as the newest version
        {Bytes{1, 0, 0, 0x21, 0x03}, {0}, 64},  // no date: 2000-01-01
    };
    rig.props[PropertyId::Name] = std::wstring(100, L'Я');
    for (const Case &c : cases) {
        SCOPED_TRACE(hexOf(c.reg54));
        // A new rig for each case, because the driver remembers the version and the command set.
        // An old one would also send no check, and the count of two EB commands below would fail.
        DeviceRig fresh(Wire::V2Pty, kModel, kFlags);
        fresh.model.setRegister(54, c.reg54);
        if (!c.reg59.empty())
            fresh.model.setRegister(59, c.reg59);
        auto &d = static_cast<OvraDrvNew &>(*fresh.drv);
        ASSERT_EQ(fresh.run([&] { d.registration(RegSale, 100, 1000, rig.props); }), 0);
        const std::vector<Bytes> eb = withCode(fresh.commands(), EB);
        ASSERT_EQ(eb.size(), 2u);
        // Without the 42 fixed bytes the size of the second EB is the length of the name as sent.
        EXPECT_EQ(eb[1].size() - 42, c.nameBytes);
    }
}

TEST_F(Storage, TaxNumbersByNumbering)
{
    // With FFD 1.0, bit 2 of register 59 selects the newer numbering; FFD 1.05 uses it without
    // that register. In the newer numbering driver number 3 becomes 1 and number 6 becomes 3. When
    // neither register can be read, the numbers pass through unchanged.
    struct Case {
        const char *name;
        Bytes reg54, reg59;
        std::vector<int> numbers;  // register numbers of driver numbers 0..6
    } cases[] = {
        {"FFD 1.0, old numbering", register54(1), {0}, {0, 1, 2, 3, 4, 5, 6}},
        {"FFD 1.0, flag set", register54(1), {4}, {0, 5, 2, 1, 6, 4, 3}},
        {"FFD 1.05", register54(2), {}, {0, 5, 2, 1, 6, 4, 3}},
        {"no register 54 nor 59", {}, {}, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig fresh(Wire::V2Pty, kModel, kFlags);
        if (c.reg54.empty()) {
            // The refusals are used up in order: the first meets the read of register 54, the
            // second that of register 59. Both must be tolerated.
            fresh.model.failNext(ReadRegister, kBadRegisterError);
            fresh.model.failNext(ReadRegister, kNotSupportedError);
        } else {
            fresh.model.setRegister(54, c.reg54);
        }
        if (!c.reg59.empty())
            fresh.model.setRegister(59, c.reg59);
        auto &d = static_cast<OvraDrvNew &>(*fresh.drv);
        d.updateDeviceFfd(true);
        for (int n = 0; n <= 6; ++n)
            EXPECT_EQ(d.convertTaxNumber(n), c.numbers[size_t(n)]) << n;
        // The valid range is 0 to 6, so these two calls test the first number outside it on each
        // side.
        EXPECT_EQ(failureOfCode([&] { d.convertTaxNumber(7); }), (std::pair<int, int>{Result::BadValue, Param::TaxNumber}));
        EXPECT_EQ(failureOfCode([&] { d.convertTaxNumber(-1); }), (std::pair<int, int>{Result::BadValue, Param::TaxNumber}));
    }
}

TEST_F(Storage, OlderSetWhenTheRegisterRefusesTheNewer)
{
    // Refusing the first EA makes the driver fall back to the older set within the same
    // registration, so the caller still sees success.
    rig.model.failNext(EA, kNotSupportedError);
    property(1021, 5, L"Кассир");
    drv().addFiscalProperty(rig.props);
    // Price 100.00, quantity 1.000, position sum 90.00: a discount of 10.00.
    rig.props[PropertyId::PositionSum] = L"90.00";
    rig.props[PropertyId::Name] = std::wstring(70, L'a');
    ASSERT_EQ(rig.run([&] { drv().registration(RegSale, 10000, 1000, rig.props); }), 0);
    std::vector<Bytes> sent = rig.commands();
    // After the refused EA the check is repeated with E6, then the pending property is written,
    // then the real E6 follows.
    EXPECT_EQ(trace(sent), (std::vector<int>{ReadRegister, 54, EA, E6, E8, E6}));
    EXPECT_EQ(drv().regCommandSet(), OvraDrvNew::RegSetOlder);
    const Bytes &c = sent.back();
    ASSERT_EQ(c.size(), 104u);
    EXPECT_EQ(sent[2][1], 0x01);  // the check
    EXPECT_EQ(c[1], 0x00);
    // The older command has a fixed name field of 64 bytes, so the 70 letters are cut.
    EXPECT_EQ(hexOf(c, 2, 64), hexOf(Bytes(64, 'a')));
    // Price 10000 in six BCD bytes, quantity 1000 in five, then 01, a sign byte and the difference
    // in six. Here 100.00 x 1.000 - 90.00 = 10.00 gives sign 00 for a discount, with 10 00 as the
    // last amount bytes.
    EXPECT_EQ(hexOf(c, 66, 20), "00 00 00 01 00 00 00 00 00 10 00 01 00 00 00 00 00 10 00 00");
    EXPECT_EQ(hexOf(c, 86), "00 " + hexOf(Bytes(16, '0')) + " 00");

    // A position sum above the full price: a surcharge of the same amount.
    rig.props[PropertyId::PositionSum] = L"110.00";
    ASSERT_EQ(rig.run([&] { drv().registration(RegSale, 10000, 1000, rig.props); }), 0);
    sent = rig.commands();
    // The set is settled and the property spent, so a single command remains.
    EXPECT_EQ(trace(sent), std::vector<int>{E6});
    // Byte 78 is now 01, the mark of a surcharge, while the amount stays a positive 10.00.
    EXPECT_EQ(hexOf(sent[0], 77, 8), "01 01 00 00 00 00 10 00");

    // A refusal keeps the pending properties for the next try.
    drv().addFiscalProperty(rig.props);
    // The refusal hits E6 after the property has already been written with E8. The driver must not
    // count it as spent, so the second try writes it again.
    rig.model.failNext(E6, 0x01);
    EXPECT_NE(rig.run([&] { drv().registration(RegSale, 10000, 1000, rig.props); }), 0);
    EXPECT_EQ(trace(rig.commands()), (std::vector<int>{E8, E6}));
    ASSERT_EQ(rig.run([&] { drv().registration(RegSale, 10000, 1000, rig.props); }), 0);
    EXPECT_EQ(trace(rig.commands()), (std::vector<int>{E8, E6}));
}

TEST_F(Storage, StornoGoesOutAsTheOlderCommandForThatPositionOnly)
{
    ASSERT_EQ(sale(), 0);
    rig.commands();
    ASSERT_EQ(rig.run([&] { drv().registration(RegStorno, 1000, 1000, rig.props); }), 0);
    // E7 goes out alone, without a check and without touching the remembered set: the next sale
    // uses EA and EB again.
    EXPECT_EQ(rig.codes(), std::vector<int>{E7});
    EXPECT_EQ(drv().regCommandSet(), OvraDrvNew::RegSetNewer);
    ASSERT_EQ(sale(), 0);
    EXPECT_EQ(rig.codes(), (std::vector<int>{EA, EB}));
    // Annulment is refused by the driver itself, before anything is sent.
    EXPECT_EQ(rig.run([&] { drv().registration(RegAnnulate, 1000, 1000, rig.props); }), Result::NotSupported);
    EXPECT_TRUE(rig.commands().empty());
}

TEST_F(Storage, TaxesAndDiscounts)
{
    drv().updateDeviceFfd(true);  // FFD 1.05: the newer tax numbering
    rig.commands();
    Properties &p = rig.props;
    // Each case gives the expected failure and the expected first command; an empty string means
    // that nothing may be sent. An amount takes five BCD bytes (1234 ends in 12 34), a percentage
    // three (550 ends in 05 50). Tax number 3 leaves as 1.
    struct Case {
        const char *name;
        std::function<void()> run;
        std::pair<int, int> failure;
        std::string sent;
    } cases[] = {
        {"tax", [&] { drv().summTax(1234567, DestinationCheque, 3, p); }, {0, 0}, "B8 00 00 01 00 00 00 01 23 45 67"},
        {"tax on the position", [&] { drv().summTax(1, DestinationPosition, 3, p); }, {Result::NotSupported, 0}, ""},
        {"tax number", [&] { drv().summTax(1, DestinationCheque, 7, p); }, {Result::BadValue, Param::TaxNumber}, ""},
        {"amount", [&] { drv().discount(0, 1, 1234, DestinationCheque, DiscountSumm, p); }, {0, 0},
         "43 00 00 01 01 00 00 00 12 34"},
        {"percent", [&] { drv().discount(1, 0, 550, DestinationCheque, DiscountPercent, p); }, {0, 0},
         "43 01 00 00 00 00 05 50"},
        {"on the position", [&] { drv().discount(0, 0, 1, DestinationPosition, DiscountSumm, p); },
         {Result::NotSupported, 0}, ""},
        {"destination", [&] { drv().discount(0, 0, 1, DestinationType(2), DiscountSumm, p); },
         {Result::BadValue, Param::Destination}, ""},
        {"kind", [&] { drv().discount(0, 0, 1, DestinationCheque, DiscountType(2), p); },
         {Result::BadValue, Param::DiscountType}, ""},
        {"by type", [&] { drv().discountByType(0, 1, 1, DestinationCheque, p); }, {Result::NotSupported, 0}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOfCode(c.run), c.failure);
        // Fetched after refused calls as well, so a command sent by mistake is charged to its own
        // case and not to the next.
        const std::vector<Bytes> sent = rig.commands();
        EXPECT_EQ(sent.empty() ? std::string() : hexOf(sent[0]), c.sent);
        EXPECT_LE(sent.size(), 1u);
    }
}

TEST_F(Storage, ReceiptOpeningWakesTheStorageAndReadsTheVersionAgain)
{
    rig.model.setRegister(18, {1, 0, 0, 0});  // shift open
    // The storage may fail to answer the wake-up command, and the receipt must open all the same.
    rig.model.failNext(0xA4, 0x01);           // ignored
    ASSERT_EQ(rig.run([&] { drv().openCheque(0, ChequeSale, rig.props); }), 0);
    const std::vector<Bytes> sent = rig.commands();
    EXPECT_EQ(trace(sent), (std::vector<int>{0xA4, ReadRegister, 18, ReadRegister, 54, 0x92}));
    EXPECT_EQ(hexOf(sent[0]), "A4 20");
    // Opened twice on purpose: the version is read again for each receipt and not taken from
    // memory.
    ASSERT_EQ(rig.run([&] { drv().openCheque(0, ChequeSale, rig.props); }), 0);
    EXPECT_EQ(trace(rig.commands()), (std::vector<int>{0xA4, ReadRegister, 18, ReadRegister, 54, 0x92}));

    // No shift open: one is opened first.
    rig.model.setRegister(18, {0, 0, 0, 0});
    ASSERT_EQ(rig.run([&] { drv().openCheque(0, ChequeSale, rig.props); }), 0);
    const std::vector<int> opened = trace(rig.commands());
    // Opening a shift may involve further commands, so the test looks only at the order: 0x9A
    // before 0x92, and 0x92 last.
    const auto shift = std::find(opened.begin(), opened.end(), 0x9A);
    ASSERT_NE(shift, opened.end());
    EXPECT_LT(shift - opened.begin(), std::find(opened.begin(), opened.end(), 0x92) - opened.begin());
    EXPECT_EQ(opened.back(), 0x92);
}

// The register model keeps its shift as a register does: register 18 names the
// open shift's deadline, so a receipt inside it opens no other.
TEST_F(Storage, AReceiptOnTheOpenShiftOpensNoOtherUntilTheDailyReportClosesIt)
{
    // The clock is year, month, day, then the time: 31.12.2026 22:15:30. The deadline lies 24
    // hours later, so day, month and year all have to roll over.
    rig.model.edit([](regnemu::RegisterModel::State &s) { s.clock = {26, 12, 31, 22, 15, 30}; });
    // Opens a receipt and tells whether the driver sent 0x9A for it. Fetching the trace empties
    // the recording, so each call judges its own receipt only.
    const auto opensShift = [&] {
        EXPECT_EQ(rig.run([&] { drv().openCheque(0, ChequeSale, rig.props); }), 0);
        const std::vector<int> sent = trace(rig.commands());
        return std::find(sent.begin(), sent.end(), 0x9A) != sent.end();
    };
    EXPECT_TRUE(opensShift());

    ASSERT_EQ(rig.run([&] { drv().getRegister(rig.props, 18, 0, 0); }), 0);
    EXPECT_EQ(rig.props[PropertyId::SessionOpened].toInt(0), 1);
    // Day, month and year come first, in the order of the property list below.
    const int deadline[] = {1, 1, 2027, 22, 15, 30};
    const int id[] = {PropertyId::DateDay, PropertyId::DateMonth, PropertyId::DateYear,
                      PropertyId::TimeHour, PropertyId::TimeMinute, PropertyId::TimeSecond};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(rig.props[id[k]].toInt(-1), deadline[k]) << "field " << k;
    for (int receipt = 0; receipt < 3; ++receipt)
        EXPECT_FALSE(opensShift()) << "receipt " << receipt;

    // The daily report is taken in mode 3; once it has closed the shift, the next receipt has to
    // open a new one.
    rig.model.setMode(3);
    ASSERT_EQ(rig.run([&] { drv().report(1, rig.props); }), 0);
    ASSERT_EQ(rig.run([&] { drv().getRegister(rig.props, 18, 0, 0); }), 0);
    // The fallback of -1 keeps a property that was never set from passing as a closed shift.
    EXPECT_EQ(rig.props[PropertyId::SessionOpened].toInt(-1), 0);
    EXPECT_TRUE(opensShift());
}

TEST_F(Storage, CancelledReceiptDropsThePendingProperties)
{
    property(1021, 5, L"Кассир");
    drv().addFiscalProperty(rig.props);
    // The cancellation clears what was added, so the cashier name meant for one receipt cannot end
    // up in the next.
    ASSERT_EQ(rig.run([&] { drv().cancelCheque(rig.props); }), 0);
    ASSERT_EQ(sale(), 0);
    EXPECT_TRUE(writtenTags(rig.commands()).empty());
}

// Readings, journal printing and service commands ----------------------------------

TEST_F(Storage, RegisterReadings)
{
    Properties &p = rig.props;
    drv().updateDeviceFfd(true);  // FFD 1.05: tax number 3 is the register's 1
    rig.commands();

    // FFD codes 1, 2 and 3 read as 100, 105 and 110. The first byte is the device's own version
    // and the third the version in force.
    rig.model.setRegister(54, {1, 2, 2, 0x20, 0x03, 0x17});
    ASSERT_EQ(rig.run([&] { drv().getRegister(p, 54, 0, 0); }), 0);
    EXPECT_EQ(p[PropertyId::DeviceFfdVersion].toInt(), 100);
    EXPECT_EQ(p[PropertyId::FNFfdVersion].toInt(), 105);
    EXPECT_EQ(p[PropertyId::FfdVersion].toInt(), 105);
    // Packs the date into one number to check it at once: 20 * 1000000 + 3 * 10000 + 2017 =
    // 20032017.
    EXPECT_EQ(p[PropertyId::DateDay].toInt() * 1000000 + p[PropertyId::DateMonth].toInt() * 10000 +
                  p[PropertyId::DateYear].toInt(),
              20032017);
    rig.model.setRegister(54, {3, 9, 1, 0x20});  // no date
    ASSERT_EQ(rig.run([&] { drv().getRegister(p, 54, 0, 0); }), 0);
    EXPECT_EQ(p[PropertyId::FfdVersion].toInt(), 100);
    EXPECT_EQ(p[PropertyId::DeviceFfdVersion].toInt(), 110);
    EXPECT_EQ(p[PropertyId::DateYear].toInt(), 2000);
    // A refused read still reports success, with 100 as the version.
    rig.model.failNext(ReadRegister, kBadRegisterError);
    ASSERT_EQ(rig.run([&] { drv().getRegister(p, 54, 0, 0); }), 0);
    EXPECT_EQ(p[PropertyId::FNFfdVersion].toInt(), 100);
    rig.commands();

    // The tax number among the arguments is converted before sending: it is the second one for
    // registers 31 and 60 (6 leaves as 03) and the first one for 61 (4 leaves as 06). The sums are
    // BCD hundredths, and the trailing 0x99 and 0x77 bytes must not get into them.
    struct Case {
        int number, first, second;
        Bytes data;
        std::string sent;
        double summ;
    } cases[] = {
        {31, 1, 3, {0x00, 0x12, 0x34, 0x56}, "91 1F 01 01", 1234.56},
        {60, 2, 6, {0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x99}, "91 3C 02 03", 1000.0},
        {61, 4, 1, {0x00, 0x00, 0x00, 0x12, 0x34, 0x77}, "91 3D 06 01", 12.34},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        rig.model.setRegister(c.number, c.data);
        p[PropertyId::Summ] = 0.0;
        // A marker: a reading may change only the properties it supplies.
        p[PropertyId::INN] = L"untouched";
        ASSERT_EQ(rig.run([&] { drv().getRegister(p, c.number, c.first, c.second); }), 0);
        const std::vector<Bytes> sent = rig.commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(hexOf(sent[0]), c.sent);
        EXPECT_DOUBLE_EQ(p[PropertyId::Summ].toDouble(), c.summ);
        EXPECT_EQ(std::wstring(p[PropertyId::INN].toWString()), L"untouched");
    }
}

TEST_F(Storage, TaxpayerNumbersComeFromTheStorageUnlessTheRegisterKeepsThem)
{
    Properties &p = rig.props;
    property(1018, 5, L"7701234567");
    drv().writeFiscalProperty(p);
    property(1037, 5, L"12345");
    drv().writeFiscalProperty(p);
    rig.model.setRegister(59, {0});
    rig.commands();
    // Set to a value other than zero to show that the reading overwrites it; with the numbers
    // taken from the storage, session and date get the defaults 0 and 2000.
    p[PropertyId::Session] = 7;
    ASSERT_EQ(rig.run([&] { drv().getRegister(p, 27, 0, 0); }), 0);
    // The taxpayer number is padded with spaces to 12 characters. The machine number gets leading
    // zeros up to 16 digits and then spaces up to 20.
    EXPECT_EQ(std::wstring(p[PropertyId::INN].toWString()), L"7701234567  ");
    EXPECT_EQ(std::wstring(p[PropertyId::MachineNumber].toWString()), L"0000000000012345    ");
    EXPECT_EQ(p[PropertyId::Session].toInt(), 0);
    EXPECT_EQ(p[PropertyId::DateYear].toInt(), 2000);
    EXPECT_EQ(trace(rig.commands()), (std::vector<int>{ReadRegister, 59, E9, E9}));

    // With the register's own numbers (bit 0), or a storage that lacks them,
    // the register's reading of 27 is used.
    rig.model.setRegister(59, {1});
    // The result code is left unchecked on purpose: what matters is that register 59 is asked
    // first and the storage is not read at all.
    rig.run([&] { drv().getRegister(p, 27, 0, 0); });
    std::vector<int> sent = trace(rig.commands());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 2), (std::vector<int>{ReadRegister, 59}));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), E9), 0);
}

TEST_F(Storage, SerialNumbers)
{
    // A serial number travels as seven BCD bytes, so 14 digits are the limit and shorter numbers
    // get leading zeros. Fifteen digits, a letter, a sign or an empty string are refused before
    // sending.
    struct Case {
        std::wstring serial;
        std::string sent;
    } cases[] = {
        {L"12345678", "61 00 00 00 12 34 56 78"},
        {L"12345678901234", "61 12 34 56 78 90 12 34"},
        {L"123456789012345", ""},
        {L"12a", ""},
        {L"-1", ""},
        {L"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.serial.begin(), c.serial.end()));
        const auto failure = failureOfCode([&] { drv().setSerialNumber(c.serial, rig.props); });
        const std::vector<Bytes> sent = rig.commands();
        if (c.sent.empty()) {
            EXPECT_EQ(failure, (std::pair<int, int>{Result::BadValue, Param::SerialNumber}));
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(failure.first, 0);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(hexOf(sent[0]), c.sent);
        }
    }
}

TEST_F(Storage, FormattedTextAsAFiscalAttribute)
{
    Properties &p = rig.props;
    p[PropertyId::Caption] = L"";
    p[PropertyId::ReceiptFont] = 0x103;
    p[PropertyId::ReceiptFontHeight] = 2;
    p[PropertyId::ReceiptLinespacing] = 5;
    p[PropertyId::ReceiptBrightness] = 15;
    p[PropertyId::CheckAttributeNumber] = 1192;
    ASSERT_EQ(rig.run([&] { drv().addFormattedTextAttribute(p); }), 0);
    // The low byte of the font, line spacing 05 and brightness 0F are visible here, and attribute
    // 1192 = 0x04A8 goes low byte first as A8 04.
    EXPECT_EQ(hexOf(rig.commands().at(0)), "87 00 04 03 03 05 0F 01 01 00 A8 04 20");

    struct Case {
        PropertyId::Id id;
        int value;
        int param;
    } cases[] = {{PropertyId::ReceiptFontHeight, 3, Param::ReceiptFontHeight},
                 {PropertyId::ReceiptLinespacing, 16, Param::ReceiptLinespacing},
                 {PropertyId::ReceiptBrightness, -1, Param::ReceiptBrightness}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.param);
        // A copy of the good settings with one field spoiled, so the refusal can only come from
        // that field.
        Properties bad = p;
        bad[c.id] = c.value;
        EXPECT_EQ(failureOfCode([&] { drv().addFormattedTextAttribute(bad); }),
                  (std::pair<int, int>{Result::BadValue, c.param}));
        EXPECT_TRUE(rig.commands().empty());
    }
}

TEST_F(Storage, SystemOperations)
{
    Properties &p = rig.props;
    // The register's answers to the two writes and the read.
    rig.model.setStream(RM::DocumentRecords, {{}, {}, {0x0A, 0xFF}});
    p[PropertyId::SystemOperationType] = 1;
    p[PropertyId::SystemOperationData] = L"01 02 03";
    ASSERT_EQ(rig.run([&] { drv().systemOperation(p); }), 0);
    Bytes expected{0xEF, 0x04, 1, 2, 3};
    // The write of type 1 has a fixed length: two command bytes and 101 of data, filled up with
    // zeros.
    expected.resize(103, 0);
    EXPECT_EQ(hexOf(rig.commands().at(0)), hexOf(expected));

    p[PropertyId::SystemOperationType] = 3;
    ASSERT_EQ(rig.run([&] { drv().systemOperation(p); }), 0);
    EXPECT_EQ(rig.commands().at(0).size(), 254u);

    p[PropertyId::SystemOperationType] = 2;
    ASSERT_EQ(rig.run([&] { drv().systemOperation(p); }), 0);
    EXPECT_EQ(std::wstring(p[PropertyId::SystemOperationResult].toWString()), L"0A FF");
    EXPECT_EQ(hexOf(rig.commands().at(0)), "EF 05");

    std::wstring tooLong;
    // 102 bytes, one more than the data field of type 1 holds.
    for (int i = 0; i < 102; ++i)
        tooLong += i ? L" 00" : L"00";
    struct Case {
        int type;
        std::wstring data;
        std::pair<int, int> failure;
    } cases[] = {
        {1, tooLong, {Result::BadValue, Param::SystemOperationData}},
        {1, L"1 2", {Result::BadValue, Param::SystemOperationData}},
        {4, L"", {Result::NotSupported, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        p[PropertyId::SystemOperationType] = c.type;
        p[PropertyId::SystemOperationData] = c.data;
        EXPECT_EQ(failureOfCode([&] { drv().systemOperation(p); }), c.failure);
        EXPECT_TRUE(rig.commands().empty());
    }
}

TEST_F(Storage, RawStorageCommands)
{
    rig.model.setStream(0xA4, {{0x12, 0x34}});
    rig.props[PropertyId::TimeoutENQ] = 7000;
    std::wstring answer = L"stale";
    // Each wide character supplies one byte and only its low eight bits are sent, so 0x1FF becomes
    // FF. The answer comes back the same way, one character for each byte, and replaces the old
    // text instead of being added to it.
    ASSERT_EQ(rig.run([&] { drv().runFNCommand(std::wstring{wchar_t(0x30), wchar_t(0x1FF)}, answer, rig.props); }),
              0);
    EXPECT_EQ(answer, (std::wstring{wchar_t(0x12), wchar_t(0x34)}));
    const std::vector<Asked> asked = rig.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(hexOf(asked[0].command), "A4 30 FF");
    // The raw command waits as long as the caller's TimeoutENQ asks.
    EXPECT_EQ(asked[0].timeout, 7000);
}

TEST_F(Storage, JournalReportsPrintStoredDocumentsAgain)
{
    // The journal is keyed by storage serial and shared between the test and the driver through
    // IJournal::get(). This serial differs from those of the other journal tests, so their
    // documents do not mix.
    const std::string serial = "9999078900005555";
    rig.model.setRegister(47, Bytes(serial.begin(), serial.end()));
    Journal::IJournal::DocumentLine line;
    line.text = L"КАССОВЫЙ ЧЕК";
    line.font = 1;
    line.height = 1;
    line.lineSpacing = 2;
    line.brightness = 3;
    line.doubleWidth = false;
    Journal::IJournal::DocumentLine total = line;
    total.text = L"ИТОГ";
    total.font = 2;
    total.height = 0;
    tm time{};
    // Stored as document 17 of shift 3; the reports below find it by either number.
    Journal::IJournal::get().writeDocument(std::wstring(serial.begin(), serial.end()), 3, 17, {line, total}, time);

    Properties &p = rig.props;
    p[PropertyId::DocNumber] = 17;
    p[PropertyId::DocNumberEnd] = 17;
    ASSERT_EQ(rig.run([&] { drv().report(50, p); }), 0);
    std::vector<Bytes> sent = rig.commands();
    EXPECT_EQ(trace(sent), (std::vector<int>{0xA4, ReadRegister, 47, 0x87, 0x87}));
    // Font, height, line spacing and brightness come from the stored line. The height is sent as a
    // digit character: 1 as 31, and 0 as 30 in the second line.
    EXPECT_EQ(hexOf(sent[2], 0, 12), "87 00 01 01 31 02 03 01 01 00 00 00");
    EXPECT_EQ(hexOf(sent[3], 0, 7), "87 00 01 02 30 02 03");
    EXPECT_EQ(rig.model.printed().size(), 2u);

    p[PropertyId::Session] = 3;
    // Shift 4 has no documents; a range that is only partly filled still prints what it finds.
    p[PropertyId::SessionEnd] = 4;
    ASSERT_EQ(rig.run([&] { drv().report(51, p); }), 0);
    EXPECT_EQ(withCode(rig.commands(), 0x87).size(), 2u);

    p[PropertyId::DocNumber] = 5;
    p[PropertyId::DocNumberEnd] = 4;
    EXPECT_EQ(rig.run([&] { drv().report(50, p); }), Result::BadRange);
    // A reversed range is refused before the serial is read, whereas a missing document is noticed
    // only after register 47 has given the journal key.
    EXPECT_EQ(trace(rig.commands()), std::vector<int>{0xA4});
    p[PropertyId::DocNumber] = 18;
    p[PropertyId::DocNumberEnd] = 100;
    EXPECT_EQ(rig.run([&] { drv().report(50, p); }), Result::NoSuchDocument);
    EXPECT_EQ(trace(rig.commands()), (std::vector<int>{0xA4, ReadRegister, 47}));
}

// The electronic journal end to end ------------------------------------------------

namespace {

const std::string kStorageSerial = "9999078900007777";

// A closed document as the register reports it: number 42 of shift 7 at
// 19.12.26 10:05, two lines.
void lastDocument(regnemu::RegisterModel &model, const std::string &serial = kStorageSerial)
{
    // The document number is BCD in the first five bytes, followed by day, month, year, hour and
    // minute. In register 53 the shift number ends at the last byte.
    model.setRegister(52, {0x00, 0x00, 0x00, 0x00, 0x42, 0x19, 0x12, 0x26, 0x10, 0x05, 0, 0, 0});
    model.setRegister(53, {0, 0, 0, 0x00, 0x00, 0x07});
    model.setRegister(47, Bytes(serial.begin(), serial.end()));
    // Font, size, line spacing, brightness, then the text from the eleventh byte.
    Bytes first{0, 0, 0x02, 0x01, 0x03, 0x04, 0, 0, 0, 0, 0};
    for (char c : std::string("CHEK"))
        first.push_back(uint8_t(c));
    // Size 4 has to come back as double width, and the control character at the end of the text
    // has to be escaped in the log.
    Bytes second{0, 0, 0x01, 0x04, 0x00, 0x00, 0, 0, 0, 0, 0};
    for (char c : std::string("ITOG\x01"))
        second.push_back(uint8_t(c));
    model.setStream(RM::DocumentLines, {first, second});
}

// Settings are applied with the link closed, as the driver object does.
void useJournal(DeviceRig &rig)
{
    Settings s = rig.drv->settings();
    s.set(L"UseJournal", 1);
    rig.drv->enable(0);
    rig.drv->setSettings(s);
    rig.drv->enable(1);
}

}  // namespace

TEST_F(Storage, AClosedReceiptLandsInTheJournalAndPrintsAgain)
{
    useJournal(rig);
    lastDocument(rig.model);
    rig.model.setMode(1);
    // Must neither be used for the mode change nor be overwritten by it; the checks below expect
    // password 30 in the commands and 55 still in the property.
    rig.props[PropertyId::UserPassword] = 55;
    // Created before the closing so that it catches the lines logged while the document is read.
    const DriverLog log;
    ASSERT_EQ(rig.run([&] { rig.drv->closeCheque(0, 0, rig.props); }), 0);
    const std::vector<Bytes> sent = rig.commands();
    // The document is read only after the receipt has closed. Two stored lines take three 0xC3
    // requests, the last of which finds the end. Each 0x56 that enters a mode follows a 0x48.
    EXPECT_EQ(trace(sent), (std::vector<int>{0x4A, ReadRegister, 52, ReadRegister, 53, ReadRegister, 47, 0x45, 0x48,
                                             0x56, 0xC3, 0xC3, 0xC3, 0x48, 0x56}));
    // Mode 2 with the password last used, then the mode it found.
    EXPECT_EQ(hexOf(sent[6]), "56 02 00 00 00 30");
    EXPECT_EQ(hexOf(sent.back()), "56 01 00 00 00 30");
    EXPECT_EQ(rig.model.mode(), 1);
    EXPECT_EQ(rig.props[PropertyId::UserPassword].toInt(), 55);
    // Control characters reach the log escaped.
    EXPECT_FALSE(log.starting("    [ITOG#01").empty()) << log.text();

    const std::wstring serial(kStorageSerial.begin(), kStorageSerial.end());
    const auto documents = Journal::IJournal::get().getDocumentsByNumbers(serial, 42, 42);
    ASSERT_EQ(documents.size(), 1u);
    ASSERT_EQ(documents[0].size(), 2u);
    EXPECT_EQ(documents[0][0].text, L"CHEK");
    EXPECT_EQ(documents[0][0].font, 2);
    EXPECT_EQ(documents[0][0].height, 1);
    EXPECT_EQ(documents[0][0].lineSpacing, 3);
    EXPECT_EQ(documents[0][0].brightness, 4);
    EXPECT_TRUE(documents[0][1].doubleWidth);
    EXPECT_EQ(Journal::IJournal::get().getDocumentsBySessions(serial, 7, 7).size(), 1u);

    rig.props[PropertyId::DocNumber] = 42;
    rig.props[PropertyId::DocNumberEnd] = 42;
    ASSERT_EQ(rig.run([&] { drv().report(50, rig.props); }), 0);
    const std::vector<Bytes> printed = withCode(rig.commands(), 0x87);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(hexOf(printed[0], 0, 7), "87 00 01 02 31 03 04");
    // The text starts at byte 12 of the print command; these are the letters of CHEK.
    EXPECT_EQ(hexOf(printed[0], 12), "43 48 45 4B");
}

TEST_F(Storage, NothingIsWrittenWithoutAJournalOrADocument)
{
    lastDocument(rig.model);
    // The journal switched off: no register is read.
    ASSERT_EQ(rig.run([&] { rig.drv->closeCheque(0, 0, rig.props); }), 0);
    // The receipt closes with its one command, although a document is waiting in the registers.
    EXPECT_EQ(rig.codes(), std::vector<int>{0x4A});

    // Switched on for a register that has no fiscal storage.
    DeviceRig plain(Wire::V2Pty, kModel, 0x199, nullptr,
                    [](int model, int flags, const Tables *tables, Nox::Regn::Ovra::OvraProtocol *protocol) {
                        return new OvraDrvNew(model, flags, tables, protocol);
                    });
    useJournal(plain);
    lastDocument(plain.model);
    ASSERT_EQ(plain.run([&] { plain.drv->closeCheque(0, 0, plain.props); }), 0);
    EXPECT_EQ(plain.codes(), std::vector<int>{0x4A});

    // Document number 0: the mode and the password stay as they are.
    useJournal(rig);
    // Thirteen zero bytes give document number 0. The driver stops right after register 52, before
    // it reads the serial or changes the mode.
    rig.model.setRegister(52, Bytes(13));
    const DriverLog log;
    ASSERT_EQ(rig.run([&] { rig.drv->closeCheque(0, 0, rig.props); }), 0);
    EXPECT_EQ(trace(rig.commands()), (std::vector<int>{0x4A, ReadRegister, 52}));
    EXPECT_TRUE(log.contains("Номер документа в ФН - 0. Выходим...")) << log.text();
}

TEST_F(Storage, AFailedReadLeavesTheRegisterInItsMode)
{
    const std::string failing = "9999078900008888";
    useJournal(rig);
    lastDocument(rig.model, failing);
    rig.model.setMode(1);
    // The first line request fails when the register is already in mode 2, so the way back to mode
    // 1 has to work on the error path too.
    rig.model.failNext(0xC3, 0x01);
    // Still 0: the receipt is already closed, and a journal that could not be filled must not make
    // the closing look failed.
    ASSERT_EQ(rig.run([&] { rig.drv->closeCheque(0, 0, rig.props); }), 0);
    const std::vector<Bytes> sent = rig.commands();
    EXPECT_EQ(hexOf(sent.back()), "56 01 00 00 00 30");
    EXPECT_EQ(rig.model.mode(), 1);
    const std::wstring serial(failing.begin(), failing.end());
    // A document whose lines could not be read is not stored at all, not even as an empty one.
    EXPECT_TRUE(Journal::IJournal::get().getDocumentsByNumbers(serial, 42, 42).empty());
}

TEST(StorageRelay, TheRelayFollowsTheDeviceOverThePathOfdPortNames)
{
    {
        // The last argument names the relay's port; the rig without it, at the end, has a null
        // port and a relay that never starts.
        DeviceRig rig(Wire::V2Pty, kModel, kFlags, L"PROTO");
        auto &d = static_cast<OvraDrvNew &>(*rig.drv);
        ASSERT_NE(d.ofd().port(), nullptr);
        // Starting is waited for because it may finish after enable() returns. Stopping is checked
        // at once below, so the relay must be down by the time enable(0) returns.
        EXPECT_TRUE(waitUntil([&] { return d.ofd().isRunning(); }));
        rig.drv->enable(0);
        EXPECT_FALSE(d.ofd().isRunning());
        rig.drv->enable(1);
        EXPECT_TRUE(waitUntil([&] { return d.ofd().isRunning(); }));
        // Destroyed running: the relay stops before its path goes.
    }
    DeviceRig none(Wire::V2Pty, kModel, kFlags);
    auto &d = static_cast<OvraDrvNew &>(*none.drv);
    EXPECT_EQ(d.ofd().port(), nullptr);
    EXPECT_FALSE(d.ofd().isRunning());
}
