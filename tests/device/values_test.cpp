// The register's settings: every field type both ways, refusals, the code
// translations, the choice texts and the serial speed follow-up.
#include "devicetest.h"

#include "propertyid.h"

#include <gtest/gtest.h>

using namespace Nox::Regn;
namespace Result = Nox::Result;
namespace Param = Nox::Param;

namespace {

enum { Table = 2, Field = 1, ByType = 500 };
const int kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17, 18, 19, 20, 21, 22, 23, 24, 25};

// Code -1 with a null text ends the list. The third text has no digits, so the speed test can use
// it as a choice that names no speed.
const ValueMapEntry kSpeeds[] = {{1, L"4800 бод"}, {2, L"9600 бод"}, {3, L"быстро"}, {-1, nullptr}};

// One value per field type (number 500 + type, row = type), and the translated ones.
const Tables &valueTables()
{
    // Both objects are static because tables keeps the raw pointer from rows.data(): the vector
    // has to outlive it and must not grow once filled. No count goes with the pointer, so the row
    // numbered -1 has to stay last.
    static std::vector<Trfk> rows = [] {
        std::vector<Trfk> r;
        for (int type : kTypes)
            r.push_back({ByType + type, Table, type, Field, type, 0, nullptr});
        // Types 19 and 10 also serve 519 and 510, which read plainly. The translation hangs on the
        // setting's number and not on its type: a clear bit 0 reads 0 under 510 and 1 under 231.
        r.push_back({201, Table, 201, Field, 19, 0, nullptr});
        r.push_back({231, Table, 231, Field, 10, 0, nullptr});
        r.push_back({34, Table, 34, Field, 19, 0, kSpeeds});
        r.push_back({-1, 0, 0, 0, 0, 0, nullptr});
        return r;
    }();
    static const Tables tables{nullptr, nullptr, nullptr, rows.data()};
    return tables;
}

Bytes readCommand(int row)
{
    return {0x46, Table, uint8_t(row >> 8), uint8_t(row), Field};
}

Bytes writeCommand(int row, const Bytes &value)
{
    // The value's bytes follow the address directly, with no length byte: 9999 for type 1 gives 50
    // 02 00 01 01 99 99.
    Bytes c{0x50, Table, uint8_t(row >> 8), uint8_t(row), Field};
    c.insert(c.end(), value.begin(), value.end());
    return c;
}

}  // namespace

// Types 1 to 5 and 22 hold two decimal digits per byte, and 3, 4 and 5 imply two decimals: 12 34
// reads 1234 as type 1 and 12.34 as type 3. Type 24 is binary, high byte first. The cases storing
// 0xB6 use part of a byte, and a write must keep the rest: type 8 owns bits 4 and 5, so writing 0
// turns 0xB6 into 0x86.
TEST(Values, EveryTypeBothWays)
{
    const struct {
        int type;
        Bytes stored;
        double read;
        double written;
        Bytes sent;
    } cases[] = {
        {1, {0x12, 0x34}, 1234, 9999, {0x99, 0x99}},
        {2, {0x42}, 42, 7, {0x07}},
        {3, {0x12, 0x34}, 12.34, 0.5, {0x00, 0x50}},
        {4, {0x01, 0x00, 0x00}, 100, 99.99, {0x00, 0x99, 0x99}},
        {5, {0x00, 0x00, 0x00, 0x12, 0x34}, 12.34, 99999999.99, {0x99, 0x99, 0x99, 0x99, 0x99}},
        {6, {0xB6}, 2, 1, {0xB5}},
        {7, {0xB6}, 1, 2, {0xBA}},
        {8, {0xB6}, 3, 0, {0x86}},
        {9, {0xB6}, 2, 3, {0xF6}},
        {10, {0xB6}, 0, 1, {0xB7}},
        {13, {0xB6}, 0, 1, {0xBE}},
        {17, {0xB6}, 1, 0, {0x36}},
        {19, {0xC8}, 200, 255, {0xFF}},
        {20, {0xB6}, 6, 15, {0xBF}},
        {21, {0xB6}, 11, 0, {0x06}},
        {22, {0x12, 0x34, 0x56, 0x78}, 12345678, 99999999, {0x99, 0x99, 0x99, 0x99}},
        {24, {0x12, 0x34}, 4660, 65535, {0xFF, 0xFF}},
        // The byte, then zeros to the field's width.
        {25, {0x05, 0x11, 0x22}, 5, 200, {0xC8, 0x00, 0x00}},
    };
    DeviceRig rig(Wire::V3Tcp, 14, 0x199, &valueTables());
    for (const auto &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        rig.model.setField(Table, c.type, Field, c.stored);
        double v = -1;
        EXPECT_EQ(rig.drv->value(v, ByType + c.type, rig.props), 0);
        EXPECT_DOUBLE_EQ(v, c.read);
        EXPECT_EQ(rig.drv->setValue(c.written, ByType + c.type, rig.props), 0);
        // One read comes from value, the other from setValue, which compares the field with the
        // wanted value before it writes. The list holds just what was sent since the previous
        // commands() call.
        EXPECT_EQ(rig.commands(), (std::vector<Bytes>{readCommand(c.type), readCommand(c.type),
                                                      writeCommand(c.type, c.sent)}));
        EXPECT_EQ(rig.model.field(Table, c.type, Field), c.sent);
        // Already so: only the read.
        EXPECT_EQ(rig.drv->setValue(c.written, ByType + c.type, rig.props), 0);
        EXPECT_EQ(rig.commands(), (std::vector<Bytes>{readCommand(c.type)}));
    }
    // A type that is not decoded leaves the caller's variable alone.
    rig.model.setField(Table, 0, Field, {0x12});
    double v = 77;
    EXPECT_EQ(rig.drv->value(v, ByType, rig.props), 0);
    EXPECT_EQ(v, 77);
}

// setValue reads the field before it refuses, hence one read and no write. Most limits follow from
// the storage: four digits stop type 1 at 9999, two decimals rule out 0.001 for type 3, two bits
// stop type 6 at 3. Type 4 refuses 100.01 although its three bytes have room for it.
TEST(Values, RefusalsSendNoWrite)
{
    // param names the argument at fault: Value when the value does not fit the field, ValuePurpose
    // when the type itself cannot be written.
    const struct {
        int type;
        double value;
        int param;
    } cases[] = {
        {1, 10000, Param::Value}, {1, 1.5, Param::Value},   {3, 100, Param::Value},  {3, 0.001, Param::Value},
        {4, 100.01, Param::Value}, {5, -0.01, Param::Value}, {6, 4, Param::Value},    {10, 2, Param::Value},
        {20, 16, Param::Value},   {24, 65536, Param::Value}, {25, 256, Param::Value}, {19, -1, Param::Value},
        {0, 1, Param::ValuePurpose}, {18, 1, Param::ValuePurpose}, {23, 1, Param::ValuePurpose},
    };
    DeviceRig rig(Wire::V3Tcp, 14, 0x199, &valueTables());
    for (const auto &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " value " + std::to_string(c.value));
        rig.model.setField(Table, c.type, Field, Bytes(5));
        EXPECT_EQ(failureOf([&] { rig.drv->setValue(c.value, ByType + c.type, rig.props); }),
                  (Failure{Result::BadValue, c.param}));
        EXPECT_EQ(rig.commands(), (std::vector<Bytes>{readCommand(c.type)}));
    }
    // A number the model does not have: nothing is sent.
    double v = 0;
    std::wstring text;
    const Failure unknown{Result::BadValue, Param::ValuePurpose};
    EXPECT_EQ(failureOf([&] { rig.drv->value(v, 999, rig.props); }), unknown);
    EXPECT_EQ(failureOf([&] { rig.drv->setValue(1, 999, rig.props); }), unknown);
    EXPECT_EQ(failureOf([&] { rig.drv->valueMapping(text, 999, rig.props); }), unknown);
    // Number 501 exists but has no choice list, and is refused like an unknown one.
    EXPECT_EQ(failureOf([&] { rig.drv->valueMapping(text, ByType + 1, rig.props); }), unknown);
    EXPECT_TRUE(rig.commands().empty());

    EXPECT_EQ(rig.drv->valueMapping(text, 34, rig.props), 0);
    EXPECT_EQ(text, L"1:4800 бод;2:9600 бод;3:быстро;");
}

TEST(Values, TranslatedCodesReadBackAsWritten)
{
    DeviceRig rig(Wire::V3Tcp, 14, 0x199, &valueTables());
    // The font multiplier: public 1, 2, 3 are codes 3, 1, 2.
    for (const auto &pair : {std::make_pair(1, 3), std::make_pair(2, 1), std::make_pair(3, 2)}) {
        SCOPED_TRACE(pair.first);
        // 0x09 is none of the three codes, so a write is needed on each pass; a field already
        // holding the wanted code would only be read.
        rig.model.setField(Table, 201, Field, {0x09});
        rig.drv->setValue(pair.first, 201, rig.props);
        EXPECT_EQ(rig.model.field(Table, 201, Field), Bytes{uint8_t(pair.second)});
        double v = 0;
        rig.drv->value(v, 201, rig.props);
        EXPECT_EQ(v, pair.first);
    }
    rig.model.setField(Table, 201, Field, {0x07});
    double v = 0;
    rig.drv->value(v, 201, rig.props);
    EXPECT_EQ(v, 7);

    // An inverted flag: bit set reads 0.
    rig.model.setField(Table, 231, Field, {0xF1});
    rig.drv->value(v, 231, rig.props);
    EXPECT_EQ(v, 0);
    // Writing is inverted too: 1 clears bit 0 and keeps the other bits.
    rig.drv->setValue(1, 231, rig.props);
    EXPECT_EQ(rig.model.field(Table, 231, Field), Bytes{0xF0});
    rig.drv->value(v, 231, rig.props);
    EXPECT_EQ(v, 1);
}

class ValueSpeed : public ::testing::TestWithParam<Wire>
{
};
INSTANTIATE_TEST_SUITE_P(Wires, ValueSpeed, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

TEST_P(ValueSpeed, NewSpeedOnlyOnASerialPort)
{
    DeviceRig rig(GetParam(), 14, 0x199, &valueTables());
    const bool serial = GetParam() == Wire::V2Pty;
    rig.model.setField(Table, 34, Field, {0x01});
    // The speed comes from the choice text, not from the code: 2 selects "9600 бод" and gives
    // 9600. The field starts at 1 so that this write is not skipped as already done.
    EXPECT_EQ(rig.drv->setValue(2, 34, rig.props), 0);
    EXPECT_EQ(rig.drv->newSpeed(), serial ? L"9600" : L"");
    // A choice that names no speed leaves it.
    EXPECT_EQ(rig.drv->setValue(3, 34, rig.props), 0);
    EXPECT_EQ(rig.drv->newSpeed(), serial ? L"9600" : L"");
    EXPECT_EQ(rig.model.field(Table, 34, Field), Bytes{0x03});
}
