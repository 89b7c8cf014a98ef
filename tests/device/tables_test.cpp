// Device tables and captions: field types both ways, the caption kinds, the
// picture and barcode references.
#include "devicetest.h"

#include "driverlog.h"
#include "propertyid.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace Nox::Regn;
namespace Result = Nox::Result;
namespace Param = Nox::Param;

namespace {
// Checks how the driver turns table fields into text and back, on an emulated register whose field
// bytes are planted directly in the model. A test calls the driver, then compares the text or
// result code and the commands sent: 0x46 reads a field and 0x50 writes it, both followed by the
// table, the row in two bytes with the high one first, and the field number. Taking the recorded
// commands also empties the record, so a test must take them before it can count those of its next
// call.
constexpr int kCaptionPurposeParam = -21;

// A caption list: number, table, row, field, kind.
const Trfk kCaptions[] = {
    {0, 6, 1, 1, 5, 0, nullptr},      // header line, text of 20
    {6, 2, 1, 1, 1, 0, nullptr},      // cashier password, 4 BCD bytes
    {119, 8, 1, 1, 7, 0, nullptr},    // date
    {121, 2, 30, 1, 1, 0, nullptr},   // access password, stored too short
    {249, 15, 1, 2, 26, 0, nullptr},  // MAC
    {250, 15, 1, 1, 25, 0, nullptr},  // IP
    {253, 15, 1, 3, 28, 0, nullptr},  // Latin-1 text of the width read
    {261, 18, 1, 1, 31, 0, nullptr},  // 12 BCD digits
    {298, 9, 1, 1, 37, 0, nullptr},   // time
    {-1, 0, 0, 0, 0, 0, nullptr},
};
// Just the caption list is given. A number absent from it, such as 7, has no address, so the
// driver refuses it without sending a command.
const Tables kTables{nullptr, kCaptions, nullptr, nullptr};

using Address = std::tuple<int, int, int>;

// Drops the first pos bytes. With 5 it strips the command code, table, two row bytes and field
// number from a write; pos must not be greater than the size of c.
Bytes field(const Bytes &c, size_t pos)
{
    return Bytes(c.begin() + long(pos), c.end());
}
}  // namespace

// The planted widths matter, because they decide filling and range. Caption 121, at table 2 and
// row 30, has three bytes against the four of password 6. GoogleTest builds a new fixture for each
// test and wire, so a test may overwrite fields freely.
class DeviceTables : public ::testing::TestWithParam<Wire>
{
protected:
    DeviceTables() : rig(GetParam(), 52, 0x199, &kTables)
    {
        auto &f = rig.model.state().tableFields;
        f[Address{1, 2, 3}] = {0x12, 0x34};
        f[Address{1, 2, 4}] = {0x00, 0x00, 0x00};
        f[Address{6, 1, 1}] = Bytes(20, ' ');
        f[Address{2, 1, 1}] = {0, 0, 0, 0};
        f[Address{8, 1, 1}] = {0x31, 0x12, 0x99};
        f[Address{2, 30, 1}] = {0, 0, 0};
        f[Address{15, 1, 1}] = {10, 0, 0, 1};
        f[Address{15, 1, 2}] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
        f[Address{15, 1, 3}] = Bytes(8, 0);
        f[Address{18, 1, 1}] = {0x00, 0x00, 0x77, 0x01, 0x23, 0x45};
        f[Address{9, 1, 1}] = {0x23, 0x05};
        rig.commands();
    }
    Bytes stored(int table, int row, int f) { return rig.model.state().tableFields[Address{table, row, f}]; }

    DeviceRig rig;
};

INSTANTIATE_TEST_SUITE_P(Wires, DeviceTables, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

// The type decides the text: 0x12 0x34 is 1234 as BCD under type 0, 0x12 * 256 + 0x34 = 4660 under
// type 3, and two characters under type 2. In type 1, 0xFD is followed by a number byte and a
// two-byte value, so 02 00 78 reads as 2,120, while 0xF8 takes one number byte. Eight 0xFF bytes
// need the full unsigned 64-bit range.
TEST_P(DeviceTables, FieldBytesToText)
{
    const struct {
        Bytes bytes;
        int type;
        std::wstring text;
    } cases[] = {
        {{0x12, 0x34}, 0, L"1234"},
        {{0x12, 0x34}, 3, L"4660"},
        {{0x12, 0x34}, 2, std::wstring{wchar_t(0x12), wchar_t(0x34)}},
        {{0x41, 0x42, 0xFD, 0x02, 0x00, 0x78, 0x20, 0x20}, 1, L"AB\n2,120\n"},
        {{0xF8, 0x05, 0x20, 0x20}, 1, L"\v5\v"},
        // Text, no reference (empty: one character per byte, in the register's set).
        {{0x41, 0x20, 0xF8, 0x05}, 1, L""},
        // 0xFD two bytes before the end: text throughout, the barcode not looked for.
        {{0xF8, 0x05, 0x20, 0x20, 0xFD, 0x01, 0x02}, 1, L""},
        {{0x41, 0x80}, 1, L"A\u0430"},
        {{0x8E, 0x41, 0x00}, 4, std::wstring{L'\u041E', L'A', L'\0'}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 3, L"18446744073709551615"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        rig.model.state().tableFields[Address{1, 2, 3}] = c.bytes;
        std::wstring text;
        int length = -1;
        ASSERT_EQ(rig.run([&] { length = rig.drv->tableField(1, 2, 3, FieldType(c.type), text, rig.props); }), 0);
        if (c.text.empty()) {
            EXPECT_EQ(text.size(), c.bytes.size());
        } else {
            EXPECT_EQ(text, c.text);
        }
        // The returned length counts characters of the text, not bytes of the field: the picture
        // case has eight bytes but gives nine characters.
        EXPECT_EQ(length, int(text.size()));
        EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x46, 1, 0, 2, 3}}));
    }
    std::wstring text;
    EXPECT_EQ(paramOf([&] { rig.drv->tableField(1, 2, 3, FieldType(5), text, rig.props); }), Param::FieldType);
    EXPECT_EQ(rig.commands().size(), 1u);  // the read comes first
}

// The read before each write supplies the field's width and its old bytes, and equal bytes are not
// sent. In three bytes 1234 becomes 00 12 34 as BCD but 00 04 D2 as a number, since 4 * 256 + 210
// = 1234. Type 1 is filled with spaces on the right, types 2 and 4 with zeros. A barcode reference
// displaces the text around it, so x and y are lost.
TEST_P(DeviceTables, TextToFieldBytes)
{
    const struct {
        const char *name;
        int type;
        std::wstring value;
        Bytes before;
        Bytes written;  // empty: nothing written
    } cases[] = {
        {"BCD", 0, L"1234", {0, 0, 0}, {0x00, 0x12, 0x34}},
        {"binary", 3, L"1234", {0, 0, 0}, {0x00, 0x04, 0xD2}},
        {"equal bytes", 3, L"1234", {0x00, 0x04, 0xD2}, {}},
        {"bytes, rest zero", 2, L"\x01\x141", {9, 9, 9}, {0x01, 0x41, 0x00}},
        {"text, spaces after", 1, L"AB", {0, 0, 0}, {0x41, 0x42, 0x20}},
        {"barcode reference", 1, L"x\v7\vy", {0, 0, 0}, {0x0B, 0x07, 0x20}},
        {"code page 866", 4, L"О", {1, 1, 1}, {0x8E, 0x00, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rig.model.state().tableFields[Address{1, 2, 4}] = c.before;
        ASSERT_EQ(rig.run([&] { rig.drv->setTableField(1, 2, 4, FieldType(c.type), c.value, rig.props); }), 0);
        std::vector<Bytes> expected{{0x46, 1, 0, 2, 4}};
        if (!c.written.empty()) {
            Bytes write{0x50, 1, 0, 2, 4};
            write.insert(write.end(), c.written.begin(), c.written.end());
            expected.push_back(write);
        }
        EXPECT_EQ(rig.commands(), expected);
    }

    // Not a whole decimal, negative or too large for the field: refused after the read, nothing written.
    const struct {
        int type;
        std::wstring value;
        int param;
    } refused[] = {
        {0, L"12a", Param::Caption},      {0, L"-1", Param::Caption}, {0, L"1000000", Param::Caption},
        {0, L"", Param::Caption},         {3, L"16777216", Param::Caption}, {3, L"+5", Param::Caption},
        {1, L"\n2\n", Param::Caption},    {1, L"\n256,1\n", Param::Caption}, {1, L"\n2,1", Param::Caption},
        {6, L"1", Param::FieldType},
    };
    // The limits follow from the three bytes: BCD holds six digits, so 1000000 has one too many,
    // and the largest binary number is 16777215, one below the refused value. The picture
    // references fail because the second number is missing, 256 does not fit one byte, or the
    // closing line feed is absent.
    for (const auto &r : refused) {
        SCOPED_TRACE(testing::PrintToString(r.value));
        EXPECT_EQ(rig.run([&] { rig.drv->setTableField(1, 2, 4, FieldType(r.type), r.value, rig.props); }),
                  Result::BadValue);
        EXPECT_EQ(paramOf([&] { rig.drv->setTableField(1, 2, 4, FieldType(r.type), r.value, rig.props); }), r.param);
        for (const Bytes &c : rig.commands())
            EXPECT_EQ(c[0], 0x46);
    }
}

// The kind decides the text form: the date bytes 31 12 99 are BCD and get the century 20, IP bytes
// become decimal parts and MAC bytes hexadecimal ones. Caption 261 loses its leading zeros.
TEST_P(DeviceTables, CaptionsByKind)
{
    const struct {
        int number;
        std::wstring read;
    } reads[] = {
        {119, L"31.12.2099"}, {250, L"10.0.0.1"}, {249, L"00:1A:2B:3C:4D:FE"},
        {261, L"77012345"},   {298, L"23:05"},    {6, L"0"},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.number);
        std::wstring text;
        ASSERT_EQ(rig.run([&] { rig.drv->caption(text, r.number, rig.props); }), 0);
        EXPECT_EQ(text, r.read);
    }
    rig.commands();

    // Parts may lack leading zeros, so 7:30 packs to 07 30. Caption 261 takes a plus sign, which
    // setTableField refuses for a binary field. The Latin-1 text is filled with zeros to its width
    // of eight, while the picture reference takes four bytes, 0A 02 00 78, and 16 spaces fill the
    // header line to 20.
    const struct {
        int number;
        std::wstring value;
        Bytes written;  // after the five address bytes
    } writes[] = {
        {6, L"42", {0x00, 0x00, 0x00, 0x42}},
        {119, L"1.2.2020", {0x01, 0x02, 0x20}},
        {250, L"192.168.0.1", {0xC0, 0xA8, 0x00, 0x01}},
        {249, L"1:2:3:a:B:ff", {0x01, 0x02, 0x03, 0x0A, 0x0B, 0xFF}},
        {298, L"7:30", {0x07, 0x30}},
        {261, L"+123", {0, 0, 0, 0, 0x01, 0x23}},
        {253, L"caf\u00e9", {'c', 'a', 'f', 0xE9, 0, 0, 0, 0}},
        {0, L"\n2,120\n", {0x0A, 0x02, 0x00, 0x78, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                            0x20, 0x20, 0x20, 0x20, 0x20}},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.number);
        ASSERT_EQ(rig.run([&] { rig.drv->setCaption(w.value, w.number, rig.props); }), 0);
        const std::vector<Bytes> sent = rig.commands();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1][0], 0x50);
        EXPECT_EQ(field(sent[1], 5), w.written);
    }
    // Read back as written; the same text again writes nothing.
    std::wstring text;
    ASSERT_EQ(rig.run([&] { rig.drv->caption(text, 6, rig.props); }), 0);
    EXPECT_EQ(text, L"42");
    // Trailing spaces do not count: the value packs to the same 00 00 00 42, so both recorded
    // codes are reads, one from caption and one from setCaption.
    ASSERT_EQ(rig.run([&] { rig.drv->setCaption(L"42  ", 6, rig.props); }), 0);
    EXPECT_EQ(rig.codes(), (std::vector<int>{0x46, 0x46}));
    // The picture reference comes back in the driver's form; written again, it is not sent.
    ASSERT_EQ(rig.run([&] { rig.drv->caption(text, 0, rig.props); }), 0);
    EXPECT_EQ(text, L"\n2,120\n");
    ASSERT_EQ(rig.run([&] { rig.drv->setCaption(L"\n2,120\n", 0, rig.props); }), 0);
    EXPECT_EQ(rig.codes(), (std::vector<int>{0x46, 0x46}));
}

// An unknown number fails in the list, with kCaptionPurposeParam and no command; a bad value fails
// after one read of the field. For caption 121 the value is fine, but three stored bytes cannot
// hold a four-byte password, so the result blames the device data and names no parameter.
TEST_P(DeviceTables, CaptionRefusals)
{
    const struct {
        const char *name;
        int number;
        std::wstring value;
        int code;
        int param;
        size_t commands;
    } cases[] = {
        {"not in the list", 7, L"1", Result::BadValue, kCaptionPurposeParam, 0},
        {"password of 9 digits", 6, L"123456789", Result::BadValue, Param::Caption, 1},
        {"negative password", 6, L"-5", Result::BadValue, Param::Caption, 1},
        {"password not a number", 6, L"12x", Result::BadValue, Param::Caption, 1},
        {"date of two parts", 119, L"1.2", Result::BadValue, Param::Caption, 1},
        {"date with month 100", 119, L"1.100.2020", Result::BadValue, Param::Caption, 1},
        {"time of one part", 298, L"7", Result::BadValue, Param::Caption, 1},
        {"IP of three parts", 250, L"192.168.0", Result::BadValue, Param::Caption, 1},
        {"IP part over 255", 250, L"192.168.0.256", Result::BadValue, Param::Caption, 1},
        {"MAC of five parts", 249, L"1:2:3:4:5", Result::BadValue, Param::Caption, 1},
        {"picture reference with a number only", 0, L"\n2\n", Result::BadValue, Param::Caption, 1},
        {"picture number over 255", 0, L"\n300,0\n", Result::BadValue, Param::Caption, 1},
        {"barcode reference not closed", 0, L"\v5", Result::BadValue, Param::Caption, 1},
        {"field narrower than its kind", 121, L"1", Result::BadDeviceData, Param::None, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs twice, for the code and for the parameter. The commands are counted
        // between the two and emptied after the second, so the next case starts at zero.
        EXPECT_EQ(rig.run([&] { rig.drv->setCaption(c.value, c.number, rig.props); }), c.code);
        EXPECT_EQ(rig.commands().size(), c.commands);
        EXPECT_EQ(paramOf([&] { rig.drv->setCaption(c.value, c.number, rig.props); }), c.param);
        rig.commands();
    }
    std::wstring text;
    EXPECT_EQ(rig.run([&] { rig.drv->caption(text, 7, rig.props); }), Result::BadValue);
    EXPECT_EQ(rig.run([&] { rig.drv->caption(text, 121, rig.props); }), Result::BadDeviceData);
    EXPECT_FALSE(rig.drv->isCaptionSupported(7, rig.props));
    EXPECT_TRUE(rig.drv->isCaptionSupported(298, rig.props));
}

TEST_P(DeviceTables, PasswordCaptionBytesStayOutOfTheLog)
{
    // Read back (the old one) and written (the new one): neither in any dump.
    rig.model.state().tableFields[Address{2, 1, 1}] = {0x13, 0x57, 0x91, 0x35};
    const DriverLog log;
    ASSERT_EQ(rig.run([&] { rig.drv->setCaption(L"98765432", 6, rig.props); }), 0);
    EXPECT_EQ(stored(2, 1, 1), (Bytes{0x98, 0x76, 0x54, 0x32}));
    std::wstring text;
    ASSERT_EQ(rig.run([&] { rig.drv->caption(text, 6, rig.props); }), 0);
    EXPECT_EQ(text, L"98765432");
    const std::string logged = log.text();
    // The head of the write, to table 2, row 1, field 1, must still be logged; without this check
    // an empty log would pass the search for the passwords.
    EXPECT_NE(logged.find("50 02 00 01 01"), std::string::npos) << logged;
    for (const char *secret : {"13 57 91 35", "98 76 54 32", "98765432", "13579135"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret << "\n" << logged;
    // Other captions keep their bytes in the dumps.
    ASSERT_EQ(rig.run([&] { rig.drv->caption(text, 298, rig.props); }), 0);
    // The log is fetched again because logged was copied before the time caption was read.
    EXPECT_NE(log.text().find("23 05"), std::string::npos);
}

TEST(Tables, EnabledProtocols)
{
    DeviceRig rig(Wire::V2Pty);
    EXPECT_EQ(rig.drv->enabledProtocols(), L"1:Овра 2;2:Овра 3;");
}
