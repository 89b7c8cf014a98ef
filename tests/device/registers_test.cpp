// Registers, status and device information, byte for byte.
#include "devicetest.h"

#include "propertyid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace Nox::Regn;
namespace Result = Nox::Result;
using RM = regnemu::RegisterModel;

namespace {

// One expected number. Integers, flags and amounts are all compared as double, which lets a single
// list describe a whole decoded answer.
struct Expect {
    unsigned id;
    double number;
};
struct ExpectText {
    unsigned id;
    std::wstring text;
};

// Checks just the listed properties; the others may hold anything, including values left by an
// earlier read into the same table.
void expectProps(Properties &p, const std::vector<Expect> &numbers, const std::vector<ExpectText> &texts)
{
    for (const Expect &e : numbers)
        EXPECT_DOUBLE_EQ(p[e.id].toDouble(-12345), e.number) << "property " << e.id;
    for (const ExpectText &e : texts)
        EXPECT_EQ(std::wstring(p[e.id]), e.text) << "property " << e.id;
}

// Joins the fields of an answer, so that a long row can be written field by field and its widths
// stay visible.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &b : parts)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// After the error byte: type, model 57, version 3.1, build 346, "Мер" in code page 866.
const Bytes metricsAnswer{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0};

}  // namespace

// Most numbers are packed decimal, two digits a byte: 00 01 23 45 with two decimals is 123.45.
// Register 33 differs, being binary with the low byte first: 01 02 gives 0x0201 = 513. Two-digit
// years turn over between 89 and 90, so 0x89 is 2089 and 0x90 is 1990. In register 11 a first byte
// of 1 makes the amount negative.
TEST(Registers, DecodingTable)
{
    using P = PropertyId;
    const struct {
        int number;
        Bytes data;  // after the answer code and error byte
        std::vector<Expect> numbers;
        std::vector<ExpectText> texts;
    } cases[] = {
        {1, {0x00, 0x01, 0x23, 0x45}, {{P::Summ, 123.45}}, {}},
        {6, {0x12, 0x34}, {{P::Count, 1234}}, {}},
        {11, {0x01, 0, 0, 0, 0, 0x10, 0x05}, {{P::Summ, -10.05}}, {}},
        {11, {0x00, 0, 0, 0, 0, 0x10, 0x05}, {{P::Summ, 10.05}}, {}},
        {15, {0x42}, {{P::Count, 42}}, {}},
        {17, {0x31, 0x12, 0x89, 0x23, 0x59, 0x58},
         {{P::DateDay, 31}, {P::DateMonth, 12}, {P::DateYear, 2089}, {P::TimeHour, 23}, {P::TimeMinute, 59},
          {P::TimeSecond, 58}}, {}},
        {17, {0x01, 0x02, 0x90, 0, 0, 0}, {{P::DateYear, 1990}}, {}},
        {18, {0x01, 0x05, 0x06, 0x00, 0x10, 0x11, 0x12},
         {{P::SessionOpened, 1}, {P::DateDay, 5}, {P::DateMonth, 6}, {P::DateYear, 2000}, {P::TimeHour, 10},
          {P::TimeSecond, 12}}, {}},
        // The register 19 example.
        {19, {0x22, 0x01, 0x00, 0x05, 0x00, 0x00, 0x01, 0x23},
         {{P::Mode, 2}, {P::AdvancedMode, 2}, {P::CheckState, 1}, {P::CheckNumber, 5}, {P::DocNumber, 123}}, {}},
        {20, concat({{0, 0, 0, 0x10, 0x00}, {0, 0, 0, 0x02, 0x50}, {0, 0, 0, 0x00, 0x75}}),
         {{P::Summ, 10}, {P::Remainder, 2.5}, {P::Change, 0.75}}, {}},
        {21, {0x01, 0x17}, {{P::Session, 117}}, {}},
        {22, {0x00, 0x12, 0xAB}, {}, {{P::SerialNumber, L"0012AB"}}},
        // Summ stays as it was.
        {23, {57, '3', '1'}, {{P::Model, 57}, {P::VerHi, 3}, {P::VerLo, 1}, {P::Summ, 7}}, {}},
        {26, {0x12, 0x34}, {{P::Value, 12}, {P::Count, 34}}, {}},
        {27, concat({{0x77, 0x01, 0x23, 0x45, 0x67, 0x89}, {0x00, 0x00, 0x12, 0x34, 0x56}, {0x00, 0x42},
                     {0x01, 0x02, 0x24}}),
         {{P::Session, 42}, {P::DateDay, 1}, {P::DateMonth, 2}, {P::DateYear, 2024}},
         {{P::INN, L"770123456789"}, {P::MachineNumber, L"0000123456"}}},
        {28, {0x00, 0x00, 0x00, 0x12, 0x34, 0x15, 0x07, 0x23, 0x00, 0x03}, {{P::DateMonth, 7}, {P::Session, 3}},
         {{P::SerialNumber, L"0000001234"}}},
        {29, {0x02}, {{P::PrintPurpose, 2}}, {}},
        {30, {0, 0, 0, 0, 0, 0x99, 0x01}, {{P::Summ, 99.01}}, {}},
        {33, {0x01, 0x02, 0x00, 0x00}, {{P::Count, 513}}, {}},
        {36, {0x35}, {{P::VerHi, 3}, {P::VerLo, 5}}, {}},
        {38, {0x01, 0x12, 0x34, 0x00, 0x80}, {{P::PowerSupplyState, 1}, {P::PowerSupplyValue, 12.34},
                                              {P::BatteryCharge, 80}}, {}},
        // A 6-byte answer has no charge.
        {38, {0x01, 0x12, 0x34, 0x00}, {{P::BatteryCharge, 0}}, {}},
        {39, {0x07}, {{P::Value, 7}}, {}},
        {41, concat({{0, 0, 0, 0, 0x01, 0x00}, {0, 0, 0, 0, 0x00, 0x50}}), {{P::Value, 1}, {P::Summ, 0.5}}, {}},
        {42, concat({{0, 0, 0, 0, 0x02, 0x00}, {0, 0, 0, 0, 0x00, 0x10}}),
         {{P::DiscountInSession, 2}, {P::ChargeInSession, 0.1}}, {}},
        {43, {0x01, 0x02, 0x03}, {{P::NetworkError, 1}, {P::OFDError, 2}, {P::FNError, 3}}, {}},
        {44, {0x01, 0x23, 0x45}, {{P::Count, 12345}}, {}},
        {45, {0x09, 0x10, 0x25, 0x08, 0x30}, {{P::DateYear, 2025}, {P::TimeMinute, 30}, {P::TimeSecond, 0}}, {}},
        {47, concat({{'9', '2', '8', '1', '0', '0', '0', '1', '0', '0', '0', '0', '0', '0', '0', '1'}, {0x03}}),
         {{P::FNState, 3}}, {{P::SerialNumber, L"9281000100000001"}}},
        {48, {0, 0, 0, 0x01, 0x00, 0x01, 0x01, 0x21, 0x12, 0x00}, {{P::DocNumber, 100}, {P::DateYear, 2021}}, {}},
        {51, concat({{0, 0, 0, 0, 0x07}, {0x01}, {0, 0, 0, 0, 0, 0x12, 0x00}, {0x02, 0x03, 0x24}, {0x10, 0x20},
                     {0, 0, 0, 0, 0x09}}),
         {{P::DocNumber, 7}, {P::CheckType, 1}, {P::Summ, 12}, {P::TimeHour, 10}, {P::Value, 9}}, {}},
        {53, {0x00, 0x01, 0x00, 0x00, 0x00, 0x02}, {{P::CheckNumber, 100}, {P::Session, 2}}, {}},
        {55, {0x00, 0x5A, 0x55, 0x00, 0xDE, 0xAD, 0xBE, 0xEF},
         {{P::CommandCode, 0x5A}, {P::ErrorCode, 0x5500}}, {{P::ErrorData, L"DEADBEEF"}}},
        {58, {0, 0, 0, 0, 0x05}, {{P::Count, 5}, {P::DocNumber, 0}}, {}},
        {58, {0, 0, 0, 0, 0x05, 0, 0, 0, 0, 0x06}, {{P::DocNumber, 6}}, {}},
        {59, {0x05}, {{P::ENVDMode, 1}, {P::ENVDEnabled, 1}, {P::TaxNumeration, 1}}, {}},
        {59, {0x02}, {{P::ENVDMode, 0}, {P::ENVDEnabled, 0}, {P::TaxNumeration, 0}}, {}},
        {65, {0, 0, 0, 0, 0x03, 0, 0, 0, 0, 0x04}, {{P::Count, 3}, {P::Value, 4}}, {}},
        {70, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x99, 0x10, 0x11, 0x12},
         {{P::DateYear, 2003}, {P::TimeSecond, 6}, {P::DateEndDay, 7}, {P::DateEndYear, 1999},
          {P::TimeEndHour, 10}, {P::TimeEndSecond, 12}}, {}},
    };
    // One rig and one property table serve all the rows, so values survive from row to row. Some
    // rows rely on this: the second row of register 59 must write zeros over the ones of the
    // first, and the short answer of register 38 must replace a charge of 80 with 0.
    DeviceRig rig(Wire::V3Tcp);
    for (const auto &c : cases) {
        SCOPED_TRACE("register " + std::to_string(c.number));
        // The point position scales the amounts: digits 1005 become 10.05. It is set again for
        // each row, together with Summ, so that a row does not depend on what the previous one
        // wrote.
        rig.props[P::SummPointPosition] = 2;
        // A known value that the row for register 23 expects to find untouched.
        rig.props[P::Summ] = 7;
        rig.model.setRegister(c.number, c.data);
        EXPECT_EQ(rig.drv->getRegister(rig.props, c.number, 0, 0), 0);
        expectProps(rig.props, c.numbers, c.texts);
        // The last two bytes are the two zero arguments of the call. Comparing the whole list also
        // proves that decoding took a single exchange.
        EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x91, uint8_t(c.number), 0x00, 0x00}}));
    }
    // The receipt width follows register 24.
    rig.model.setRegister(24, {0x36, 0x04, 0x32, 0x24, 0x02, 0x88, 0x00, 0x00, 0x00});
    // The answer is packed decimal: 0x36 is 36 characters, 04 32 is 432 dots, and the next 0x24 is
    // the 24 characters of the journal. The receipt width is kept in the driver as well as in the
    // properties.
    rig.drv->getRegister(rig.props, 24, 0, 0);
    EXPECT_EQ(rig.drv->receiptLineWidth(), 36);
    EXPECT_EQ(rig.props[P::RcpPixelLineLength].toInt(), 432);
    EXPECT_EQ(rig.props[P::JrnCharLineLength].toInt(), 24);

    // Taking the list also empties it, so the comparison below sees just the commands of the loop.
    rig.commands();
    for (uint8_t opened : {0, 1}) {
        rig.model.setRegister(18, {opened, 0x01, 0x01, 0x24, 0, 0, 0});
        // The open flag is the first byte of register 18. Two calls give two reads, so the answer
        // is not cached and follows a shift that opens or closes in between.
        EXPECT_EQ(rig.drv->isSessionOpened(), opened != 0);
    }
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x91, 18, 0, 0}, {0x91, 18, 0, 0}}));
}

// Sweeps the numbers past the end of the range, so that a register gained or lost by the decoder
// shows up. The numbers in the set are refused, as are those above 70, here 71 and 72.
TEST(Registers, EveryNumberOfTheModel)
{
    DeviceRig rig(Wire::V3Tcp);
    const std::set<int> refused{0, 37, 49, 60, 61, 62, 64, 68, 69};
    for (int number = 0; number <= 72; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(rig.run([&] { rig.drv->getRegister(rig.props, number, 0, 0); }),
                  number > 70 || refused.count(number) ? Result::NotSupported : 0);
    }
}

TEST(Registers, ShortAnswersAndRefusals)
{
    DeviceRig rig(Wire::V3Tcp);
    Properties &p = rig.props;
    // A fixed field past the end never reads as zeros.
    rig.model.setRegister(20, {0x00, 0x01});
    // Register 20 carries three amounts of five bytes each; two bytes do not even fill the first.
    EXPECT_EQ(rig.run([&] { rig.drv->getRegister(p, 20, 0, 0); }), Result::BadDeviceData);
    rig.commands();

    // Read, then refused.
    for (int number : {37, 0, 71}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(rig.run([&] { rig.drv->getRegister(p, number, 0, 0); }), Result::NotSupported);
        EXPECT_EQ(rig.codes(), std::vector<int>{0x91});
    }

    // "Wrong format" is the register's own answer only on some models.
    rig.model.failNext(Cmd::ReadRegister, RM::BadFormat);
    // On the rig's default model the wrong-format code is reported as an unsupported register.
    EXPECT_EQ(rig.run([&] { rig.drv->getRegister(p, 30, 0, 0); }), Result::NotSupported);
    // The same register and the same failure, with just the model changed to 51: here the
    // register's own code has to come through unchanged.
    DeviceRig own(Wire::V3Tcp, 51);
    own.model.failNext(Cmd::ReadRegister, RM::BadFormat);
    EXPECT_EQ(own.run([&] { own.drv->getRegister(own.props, 30, 0, 0); }), Result::BadFormat);

    // Register 54 rejected by number: no versions, the fixed date.
    p[PropertyId::FfdVersion] = 5;
    rig.model.failNext(Cmd::ReadRegister, RM::BadRegister);
    EXPECT_EQ(rig.drv->getRegister(p, 54, 0, 0), 0);
    // The properties were set to 5 beforehand, so the zeros must have been written by the fallback
    // and cannot be leftovers. The call succeeds although the register refused it.
    expectProps(p, {{PropertyId::FfdVersion, 0}, {PropertyId::DeviceFfdVersion, 0}, {PropertyId::FNFfdVersion, 0},
                    {PropertyId::DateDay, 1}, {PropertyId::DateMonth, 1}, {PropertyId::DateYear, 2000}}, {});
    p[PropertyId::FfdVersion] = 5;
    rig.model.setRegister(54, {0x02, 0x02, 0x02});
    EXPECT_EQ(rig.drv->getRegister(p, 54, 0, 0), 0);
    // An answered read leaves the 5 alone, so the zeroing belongs to the rejection path.
    EXPECT_EQ(p[PropertyId::FfdVersion].toInt(), 5);
    // A failure other than the rejection by number must still be reported for register 54; the
    // fallback must not swallow it.
    rig.model.failNext(Cmd::ReadRegister, RM::Busy + 1);
    EXPECT_NE(rig.run([&] { rig.drv->getRegister(p, 54, 0, 0); }), 0);
    // Another register rejected by number is an error.
    rig.model.failNext(Cmd::ReadRegister, RM::BadRegister);
    EXPECT_EQ(rig.run([&] { rig.drv->getRegister(p, 53, 0, 0); }), Result::BadRegister);
}

// The first answer gives the error code 0x2A and then 3, the number of parts. The driver asks for
// parts 1 and 2 after it and joins the data in order; with AA BB in each part the text holds the
// pair three times.
TEST(Registers, ErrorDataInParts)
{
    DeviceRig rig(Wire::V3Tcp);
    Properties &p = rig.props;
    rig.model.setRegister(50, {0x2A, 0x03, 0xAA, 0xBB});
    rig.model.setRegister(50, {0x2A, 0x03, 0xAA, 0xBB});
    EXPECT_EQ(rig.drv->getRegister(p, 50, 0, 0), 0);
    EXPECT_EQ(p[PropertyId::ErrorCode].toInt(), 0x2A);
    // Each further part repeats the fixed answer here: its bytes from 4 on follow.
    EXPECT_EQ(std::wstring(p[PropertyId::Caption]), L"AA BB AA BB AA BB");
    // The part number travels in the byte after the register number, counting from 0, and reading
    // stops after part 2.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x91, 50, 0, 0}, {0x91, 50, 1, 0}, {0x91, 50, 2, 0}}));
}

class Status : public ::testing::TestWithParam<Wire>
{
};
INSTANTIATE_TEST_SUITE_P(Wires, Status, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

TEST_P(Status, StatusModeAndVersions)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    using P = PropertyId;
    // The handler returns this array as the complete reply, so the offsets below count from the
    // leading answer byte at 0, unlike setRegister, whose data starts after the answer code and
    // error byte.
    Bytes status(30);
    // Each pair is an offset and the bytes to place there. The date is sent year first here, 24 12
    // 31, while register 17 sends the day first. Byte 17 packs two values: 0x32 gives mode 2 from
    // the low half and advanced mode 3 from the high half.
    const Bytes fields[][2] = {{{1}, {0x07}}, {{2}, {0x03}}, {{3}, {0x24, 0x12, 0x31}}, {{6}, {0x08, 0x09, 0x10}},
                               {{9}, {0x43}}, {{14}, {57}}, {{17}, {0x32}}, {{18}, {0x01, 0x23}},
                               {{20}, {0x00, 0x45}}, {{22}, {0x02}}, {{23}, {0, 0, 0, 0x12, 0x34}},
                               {{28}, {0x02}}, {{29}, {0x04}}};
    status[0] = 'D';
    for (const auto &f : fields)
        std::copy(f[1].begin(), f[1].end(), status.begin() + f[0][0]);
    rig.model.on(Cmd::Status, [status](RM &, const Bytes &) {
        regnemu::Reply r;
        r.bytes = status;
        return r;
    });
    // The status answer has no serial number, so the driver reads it from register 22 as a second
    // command.
    rig.model.setRegister(22, {0x00, 0x00, 0x12, 0x34});
    EXPECT_EQ(rig.drv->currentStatus(p), 0);
    expectProps(p, {{P::Operator, 7}, {P::LogicalNumber, 3}, {P::DateDay, 31}, {P::DateMonth, 12},
                    {P::DateYear, 2024}, {P::TimeHour, 8}, {P::TimeSecond, 10}, {P::StatusFlags, 0x43},
                    {P::SessionOpened, 1}, {P::FNFiscal, 1}, {P::Model, 57}, {P::Mode, 2}, {P::AdvancedMode, 3},
                    {P::CheckNumber, 123}, {P::Session, 45}, {P::CheckState, 2}, {P::SummPointPosition, 2},
                    {P::SlotNumber, 4}, {P::Summ, 12.34}},
                {{P::SerialNumber, L"00001234"}});
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x3F}, {0x91, 22, 0, 0}}));

    rig.model.setMode(4);
    rig.model.withState([](RM::State &s) { s.submode = 1; });
    // 0x15 is 10101 in binary: the set flags alternate with clear ones, so a decoder that is one
    // bit off turns over all five checks below.
    rig.model.setPrinterFlags(0x15);
    rig.drv->currentMode(p);
    expectProps(p, {{P::Mode, 4}, {P::AdvancedMode, 1}, {P::OutOfPaper, 1}, {P::PrinterConnectionFailed, 0},
                    {P::PrinterMechanismError, 1}, {P::PrinterCutMechanismError, 0}, {P::PrinterOverheatError, 1}},
                {});

    // The metrics answer starts with its error byte.
    rig.model.setStream(Cmd::DeviceMetrics, {metricsAnswer});
    rig.drv->deviceMetrics(p);
    expectProps(p, {{P::VerHi, 3}, {P::VerLo, 1}, {P::Codepage, 0}, {P::Build, 346}, {P::Model, 57}},
                {{P::DeviceDescription, L"Мер"}});

    // Two packed bytes for the version, then three for the build: 00 12 34 is 1234.
    rig.model.setStream(Cmd::UnitVersion, {{0x02, 0x10, 0x00, 0x12, 0x34}});
    rig.drv->getUnitVersion(2, p);
    expectProps(p, {{P::VerHi, 2}, {P::VerLo, 10}, {P::Build, 1234}}, {});

    // The data type must reach the wire: it is the last byte of the 0xEF command compared below.
    p[P::JournalDataType] = 1;
    // Two document numbers of five packed bytes each, the first 10 and the last 100.
    rig.model.setStream(RM::JournalRange, {{0, 0, 0, 0, 0x10, 0, 0, 0, 0x01, 0x00}});
    rig.drv->getJournalStatus(p);
    expectProps(p, {{P::DocNumber, 10}, {P::DocNumberEnd, 100}}, {});

    rig.model.setStream(Cmd::LastSummary, {{0, 0, 0, 0, 0x12, 0x34, 0x56}});
    // The digits come back as a whole number, without applying the point position.
    EXPECT_EQ(rig.drv->lastSummary(), 123456);
    // The calls since the last check took one command each, in this order; an extra status read in
    // one of them would fail here.
    EXPECT_EQ(rig.commands(),
              (std::vector<Bytes>{{0x45}, {0xA5}, {0x9D, 0x02}, {0xEF, 0x00, 0x01}, {0x58}}));
}

// Gathering the information is a fixed chain: metrics, mode, full status, then three register
// reads. With the link disabled it has to fail before the first of them, which is why the command
// list must be empty.
TEST_P(Status, InfoNeedsTheLink)
{
    DeviceRig rig(GetParam());
    rig.model.setStream(Cmd::DeviceMetrics, {metricsAnswer});
    EXPECT_EQ(rig.drv->info(rig.props), 0);
    EXPECT_EQ(rig.props[PropertyId::QuantityPointPosition].toInt(), 3);
    EXPECT_EQ(rig.codes(), (std::vector<int>{0xA5, 0x45, 0x3F, 0x91, 0x91, 0x91}));

    rig.drv->enable(0);
    EXPECT_EQ(rig.run([&] { rig.drv->info(rig.props); }), Result::NotEnabled);
    EXPECT_TRUE(rig.commands().empty());
}

TEST_P(Status, DateAndTimeFallBackToTwoCommands)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    // The arguments 5, 3, 2024, 13, 45, 0 as packed decimal, with the year cut to its last two
    // digits. The separate commands carry the same fields, time in one and date in the other.
    const Bytes combined{0xED, 0x05, 0x03, 0x24, 0x13, 0x45, 0x00};
    const Bytes time{0x4B, 0x13, 0x45, 0x00};
    const Bytes date{0x64, 0x05, 0x03, 0x24};
    // Without the combined command: time, then date.
    EXPECT_EQ(rig.drv->setDateTime(5, 3, 2024, 13, 45, 0, p), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{combined, time, date}));
    // A failed time is sent again after the date; the date asks once for confirmation.
    rig.model.failNext(Cmd::SetTime, 0x01);
    rig.model.failNext(Cmd::SetDate, 22);
    EXPECT_EQ(rig.drv->setDateTime(5, 3, 2024, 13, 45, 0, p), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{combined, time, date, date, time}));
    // The second time failure propagates.
    rig.model.failNext(Cmd::SetTime, 0x01, 2);
    EXPECT_NE(rig.run([&] { rig.drv->setDateTime(5, 3, 2024, 13, 45, 0, p); }), 0);
    rig.commands();
    // With the combined command, only it.
    rig.model.setStream(Cmd::SetDateTime, {{}});
    EXPECT_EQ(rig.drv->setDateTime(5, 3, 2024, 13, 45, 0, p), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{combined}));
}

// The number is sent as four packed bytes, so it holds at most eight digits, and a shorter one is
// padded on the left: 42 becomes 00 00 00 42.
TEST_P(Status, SerialNumberMustBeADecimalNumber)
{
    DeviceRig rig(GetParam());
    EXPECT_EQ(rig.drv->setSerialNumber(L"12345678", rig.props), 0);
    EXPECT_EQ(rig.drv->setSerialNumber(L"42", rig.props), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x61, 0x12, 0x34, 0x56, 0x78}, {0x61, 0x00, 0x00, 0x00, 0x42}}));
    // An empty text, nine digits, a letter, a sign and a leading space. The last two matter
    // because ordinary number parsing would accept them.
    for (const wchar_t *text : {L"", L"123456789", L"12a", L"-1", L" 12"}) {
        SCOPED_TRACE(std::string(text, text + wcslen(text)));
        // The failure has to name the serial number parameter as well as the code, since the
        // caller sees both.
        EXPECT_EQ(failureOf([&] { rig.drv->setSerialNumber(text, rig.props); }),
                  (Failure{Result::BadValue, Nox::Param::SerialNumber}));
    }
    EXPECT_TRUE(rig.commands().empty());
}
