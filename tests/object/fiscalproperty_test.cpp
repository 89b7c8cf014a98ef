/*
 * Checks the byte records that fiscal properties are encoded to, without a register or a driver
 * object. A property is built from a tag number, a type, a value text and two flags; toArray turns
 * it into a tag and a length of two bytes each, low byte first, and the value, while toArrayOvra
 * gives the same layout in the register's character set. Records are compared as hex text, and a
 * refusal is turned into the text of its code, so good and bad values share one table.
 */
#include "fiscalproperty.h"
#include "noxerror.h"
#include "strutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nox::Regn;

namespace {

std::string hex(const CmdBuf &bytes)
{
    std::string out;
    Nox::Utils::String::buffToHexString(std::string(bytes.begin(), bytes.end()), out, " ");
    return out;
}

// Pieces carry their own trailing space, so callers add the last byte by hand: repeat("20 ", 11) +
// "20" is twelve bytes with no space at the end.
std::string repeat(const char *piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// Cannot be mistaken for a record, since hex text has no minus sign.
constexpr const char *kBadValue = "-6";

// The record of toArray, or kBadValue when it raises -6 with bad parameter 0.
std::string encode(const FiscalProperty &p)
{
    try {
        return hex(p.toArray());
    } catch (const Nox::Exception &e) {
        EXPECT_EQ(e.param(), 0);
        return std::to_string(e.code());
    }
}

}  // namespace

TEST(FiscalProperty, EncodesEveryTypeWithThePaddingOfFixedWidthTags)
{
    struct Case {
        int number;
        int type;
        std::wstring value;
        std::string record;
    };
    // Padding counts in the length. Tag 1018 is filled with spaces to 12 bytes: ten digits and two
    // spaces give 0C. Tag 1037 is first filled with zeros on the left to 16 digits, then with
    // spaces to 20 bytes: "123" gives 13 zeros, 3 digits and 4 spaces. A longer value is not cut:
    // 14 characters under tag 1018 give the length 0E.
    const std::vector<Case> cases = {
        {1021, 5, L"abc", "FD 03 03 00 61 62 63"},
        {1018, 5, L"1234567890", "FA 03 0C 00 31 32 33 34 35 36 37 38 39 30 20 20"},
        {1037, 5, L"123", "0D 04 14 00 " + repeat("30 ", 13) + "31 32 33 20 20 20 20"},
        {1055, 1, L"2", "1F 04 01 00 02"},
        {1055, 1, L"255", "1F 04 01 00 FF"},
        {1055, 1, L"7 kg", "1F 04 01 00 07"},  // what follows the digits is ignored
        {1023, 2, L"1000", "FF 03 02 00 E8 03"},
        {1079, 3, L"4294967295", "37 04 04 00 FF FF FF FF"},
        {1012, 4, L"258", "F4 03 04 00 02 01 00 00"},
        {1021, 0, L"", "FD 03 00 00"},
        {1021, 0, L"0a  FF", "FD 03 02 00 0A FF"},
        {1018, 3, L"1", "FA 03 0C 00 01 00 00 00 " + repeat("20 ", 7) + "20"},
        {1018, 5, L"12345678901234", "FA 03 0E 00 31 32 33 34 35 36 37 38 39 30 31 32 33 34"},
        {1203, 5, L"", "B3 04 0C 00 " + repeat("20 ", 11) + "20"},
        {1037, 5, L"12345678901234567", "0D 04 14 00 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 20 20 20"},
        {1059, 0, L"06 04 03 00 61 62 63 37 04 04 00 64 00 00 00",
         "23 04 0F 00 06 04 03 00 61 62 63 37 04 04 00 64 00 00 00"},
        {0xFFFF, 1, L"1", "FF FF 01 00 01"},
        // Values that do not fit: never wrapped.
        {1055, 1, L"300", kBadValue},
        {1055, 1, L"-1", kBadValue},
        {1023, 2, L"65536", kBadValue},
        {1079, 3, L"4294967296", kBadValue},
        {1012, 4, L"-5", kBadValue},
        {1055, 1, L"x", kBadValue},
        {1055, 1, L"", kBadValue},
        {1055, 3, L"99999999999999999999", kBadValue},
        {1021, 0, L"1 2", kBadValue},
        {1021, 0, L"012", kBadValue},
        {1021, 0, L"0G", kBadValue},
        {1021, 6, L"1", kBadValue},
        {1021, -1, L"1", kBadValue},
        {0x10000, 1, L"1", kBadValue},
        {-1, 1, L"1", kBadValue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "/" + std::to_string(c.type) + " " + " " +
                     std::string(c.value.begin(), c.value.end()));
        // The cast lets the table hold types outside the valid ones, such as 6 and -1, which
        // toArray has to refuse.
        const FiscalProperty p(c.number, static_cast<FiscalPropertyType>(c.type), c.value, false, false);
        EXPECT_EQ(encode(p), c.record);
    }
}

// 0xFFFF is the largest length two bytes can hold, so the longest record has 4 + 65535 = 65539
// bytes. One character more would wrap the length to 0 and is refused instead.
TEST(FiscalProperty, ValueLengthIsBoundByTheHeader)
{
    FiscalProperty p(1021, FiscalString, std::wstring(0xFFFF, L'a'), false, false);
    const CmdBuf record = p.toArray();
    ASSERT_EQ(record.size(), 4 + 0xFFFF);
    EXPECT_EQ(hex(record.mid(0, 4)), "FD 03 FF FF");

    // The value is encoded at the time of the call, so the same object now fails.
    p.value.push_back(L'a');
    EXPECT_EQ(encode(p), kBadValue);
    EXPECT_THROW(p.toArrayOvra(), Nox::Exception);
}

TEST(FiscalProperty, TheTwoEncodingsDifferOnlyWhereTheCharacterSetsDo)
{
    // Russian letters agree; the dollar sign has another code in the register's set.
    const FiscalProperty russian(1030, FiscalString, L"Чай", true, false);
    // Each letter takes one byte of code page 866, hence the length 3.
    EXPECT_EQ(hex(russian.toArray()), "06 04 03 00 97 A0 A9");
    EXPECT_EQ(hex(russian.toArrayOvra()), hex(russian.toArray()));

    const FiscalProperty dollar(1030, FiscalString, L"5$", false, true);
    EXPECT_EQ(hex(dollar.toArray()), "06 04 02 00 35 24");
    const CmdBuf ovra = dollar.toArrayOvra();
    // Checked with ASSERT because the sixth byte is read by index below.
    ASSERT_EQ(ovra.size(), 6);
    EXPECT_EQ(hex(ovra.mid(0, 5)), "06 04 02 00 35");
    // Only the difference is checked: 0x24 is the code the dollar sign has in toArray's record.
    EXPECT_NE(ovra[5], 0x24);

    // A character code page 866 lacks becomes a space.
    EXPECT_EQ(hex(FiscalProperty(1030, FiscalString, L"a€", false, false).toArray()),
              "06 04 02 00 61 20");
    // Padding applies to the register's encoding too.
    EXPECT_EQ(hex(FiscalProperty(1016, FiscalString, L"77", false, false).toArrayOvra()),
              "F8 03 0C 00 37 37 " + repeat("20 ", 9) + "20");
    // Other types encode alike in both.
    const FiscalProperty number(1079, FiscalDword, L"100", false, false);
    EXPECT_EQ(hex(number.toArrayOvra()), "37 04 04 00 64 00 00 00");
}
