/*
 * Pins down the results of the text helpers and of the conversions between numbers and byte
 * fields. Many tests walk a table of inputs and expected results, and several templates are tried
 * with both wide and narrow text. Output arguments often start with stale contents, to show
 * whether a helper replaces, extends or leaves them alone. The tests share no data.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <thread>

#include "strutils.h"

using namespace Nox::Utils::String;
using Nox::Utils::Ints::fromBuffByOrder;
using Nox::Utils::Ints::fromHostOrder;
using Nox::Utils::Ints::toBuffByOrder;

typedef std::vector<unsigned char> Bytes;

TEST(StringHelpers, CutTrimFilter)
{
    // The limit includes the dots: 6 leaves three letters plus "...", and 4 leaves one. At 3 there
    // is no room for a letter and dots, so the text is simply cut. Zero and negative limits give
    // empty text.
    const struct {
        int n;
        std::wstring result;
    } cuts[] = {{6, L"abc..."}, {3, L"abc"}, {4, L"a..."}, {12, L"abcdefghij"}, {10, L"abcdefghij"},
                {0, L""}, {-2, L""}};
    for (const auto &c : cuts)
        EXPECT_EQ(cut(std::wstring(L"abcdefghij"), c.n), c.result) << c.n;
    EXPECT_EQ(cut(std::string("abcdefghij"), 6), "abc...");

    const SymbolSet<wchar_t> blanks(L" \t ");
    EXPECT_EQ(trim(std::wstring(L"  a b\t "), true, true, blanks), L"a b");
    EXPECT_EQ(trim(std::wstring(L"  a b\t "), true, false, blanks), L"a b\t ");
    EXPECT_EQ(trim(std::wstring(L"  a b\t "), false, true, blanks), L"  a b");
    EXPECT_EQ(trim(std::wstring(L" \t "), true, true, blanks), L"");
    EXPECT_EQ(filter(std::wstring(L"a-b_c-"), SymbolSet<wchar_t>(L"_-")), L"abc");
    // Sets and fill characters may be given as plain literals.
    EXPECT_EQ(trim(std::wstring(L"--x--"), true, true, L"-"), L"x");
    EXPECT_EQ(align(std::wstring(L"x"), 3, AlignRight, ' '), L"  x");
    EXPECT_TRUE(isOnlySetSymbols(std::wstring(L"0110"), SymbolSet<wchar_t>(L"01")));
    // Empty text passes even with an empty set, as it holds no character that could be refused.
    EXPECT_TRUE(isOnlySetSymbols(std::wstring(), SymbolSet<wchar_t>(L"")));
    EXPECT_FALSE(isOnlySetSymbols(std::wstring(L"012"), SymbolSet<wchar_t>(L"01")));
    EXPECT_FALSE(isOnlySetSymbols(std::wstring(L"0"), SymbolSet<wchar_t>(L"")));
}

TEST(StringHelpers, Split)
{
    typedef std::vector<std::wstring> Pieces;
    const struct {
        const wchar_t *text;
        bool keep;
        Pieces pieces;
    } cases[] = {
        {L"a,,b", true, {L"a", L"", L"b"}},
        {L"a,,b", false, {L"a", L"b"}},
        {L"", true, {L""}},
        {L"", false, {}},
        {L"a;b,", true, {L"a", L"b", L""}},
        {L",", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The old contents must be gone afterwards, even when there are no pieces.
        Pieces out{L"stale"};
        split(std::wstring(c.text), out, SymbolSet<wchar_t>(L",;"), c.keep);
        EXPECT_EQ(out, c.pieces);
    }
}

TEST(StringHelpers, PaddingAndFitting)
{
    // Alignment 1 centres and puts the odd blank on the right: "abc" in 8 leaves five blanks,
    // split 2 and 3. An unknown alignment such as 7 acts like 0, left. Text that is too long keeps
    // its first characters whatever the alignment.
    const struct {
        const wchar_t *text;
        int width, alignment;
        const wchar_t *result;
    } aligns[] = {
        {L"abc", 8, 1, L"  abc   "}, {L"abc", 8, 2, L"     abc"}, {L"abc", 8, 0, L"abc     "},
        {L"abc", 8, 7, L"abc     "}, {L"abcdef", 4, 0, L"abcd"},  {L"abcdef", 4, 2, L"abcd"},
        {L"abcdef", 4, 1, L"abcd"},  {L"ab", 2, 1, L"ab"},        {L"abc", 0, 1, L""},
    };
    for (const auto &c : aligns)
        EXPECT_EQ(align(std::wstring(c.text), c.width, c.alignment, L' '), c.result)
            << testing::PrintToString(std::wstring(c.text)) << " " << c.width << " " << c.alignment;

    // The gap is the width minus both texts: 14 - 4 - 6 = 4 dots.
    EXPECT_EQ(stretch(std::wstring(L"ИТОГ"), std::wstring(L"=10.00"), 14, L'.'), L"ИТОГ....=10.00");
    // Together the texts need 8 characters, more than 5, so they are joined with no filler and
    // nothing is cut.
    EXPECT_EQ(stretch(std::wstring(L"long"), std::wstring(L"text"), 5, L'.'), L"longtext");
    // Lines are aligned one by one. "\r\n" comes out as "\n", and an empty line is filled to the
    // full width.
    EXPECT_EQ(fit(std::wstring(L"ab\r\ncdef\n\nxyzw"), 4, L'.', 2), L"..ab\ncdef\n....\nxyzw");
    EXPECT_EQ(fit(std::wstring(L"ab\ncd"), 0, L'.', 0), L"");
    EXPECT_EQ(makestr(3, L'*'), L"***");
    EXPECT_EQ(makestr(-1, L'*'), L"");
    // The text is widened as it stands, and its placeholders are not formatted.
    EXPECT_EQ(makestr<wchar_t>("%d:%s"), L"%d:%s");
}

TEST(StringHelpers, FormatGrowsAndFailsSafely)
{
    EXPECT_EQ(format(L"%d|%ls|%s", 5, L"жж", "ab"), L"5|жж|ab");
    // 2.25 is exact in binary, so the tie rounds to the even digit, 2.2, which is then padded with
    // zeros to five characters.
    EXPECT_EQ(format("%05.1f-%s", 2.25, "x"), "002.2-x");
    const std::wstring big(5000, L'я');
    EXPECT_EQ(format(L"<%ls>", big.c_str()), L"<" + big + L">");
    const std::string narrowBig(3000, 'q');
    EXPECT_EQ(format("%s!", narrowBig.c_str()), narrowBig + "!");
    // A narrow argument the "C" locale cannot widen: empty, not a hang.
    EXPECT_EQ(format(L"x%sy", "\xD0\x96"), L"");
}

TEST(StringHelpers, DoubleToStrHasItsOwnDecimalPoint)
{
    // With the last argument true, 6 counts decimals; with false it counts significant digits, so
    // 1234.5678 becomes 1234,57.
    EXPECT_EQ(doubleToStr(1.5, 6, L',', true), L"1,500000");
    EXPECT_EQ(doubleToStr(1234.5678, 6, L',', false), L"1234,57");
    EXPECT_EQ(doubleToStr(0.25, 2, '.', true), "0.25");
    std::wstring a, b;
    // Both threads format at once with different separators. A separator kept in the process-wide
    // locale could leak from one into the other.
    std::thread t([&a] {
        for (int i = 0; i < 200; ++i)
            a = doubleToStr(2.5, 2, L',', true);
    });
    for (int i = 0; i < 200; ++i)
        b = doubleToStr(2.5, 2, L'.', true);
    // The other thread writes a, so it may be read only after the join.
    t.join();
    EXPECT_EQ(a, L"2,50");
    EXPECT_EQ(b, L"2.50");
}

TEST(StringHelpers, HexTexts)
{
    const unsigned char bcdBytes[] = {0x12, 0x34};
    EXPECT_EQ(bcd(bcdBytes, 2, std::wstring(L" ")), L"12 34");
    EXPECT_EQ(bcd(bcdBytes, 0, std::wstring(L" ")), L"");
    // A null buffer gives empty text even though the count is 2.
    EXPECT_EQ(bcd<wchar_t>(nullptr, 2, L" "), L"");

    std::wstring out = L"stale";
    // The result is the text length: two bytes of two digits plus one separator make 5.
    EXPECT_EQ(buffToHexString(Bytes{0x0A, 0xFF}, out, L" "), 5);
    EXPECT_EQ(out, L"0A FF");
    // The first character is 0x10A, of which the low byte, 0A, is used.
    EXPECT_EQ(buffToHexString(std::wstring(L"\x10A\x01"), out, L""), 4);
    EXPECT_EQ(out, L"0A01");
    std::string narrow;
    // 0xAB is negative where char is signed, and must still come out as two digits.
    EXPECT_EQ(buffToHexString(std::string("\x01\xAB", 2), narrow, "-"), 5);
    EXPECT_EQ(narrow, "01-AB");
    EXPECT_EQ(buffToHexString(Bytes{}, out, L" "), 0);
    EXPECT_EQ(out, L"");

    // An odd digit count or a character that isn't hex gives -1, yet a string target keeps the
    // bytes decoded before the error: "0A1" leaves 0A. Blanks around the text are skipped when the
    // separator is a blank.
    const struct {
        const wchar_t *hex, *separator;
        int result;
        std::wstring bytes;
    } parses[] = {
        {L"0A1B", L"", 2, L"\x0A\x1B"},   {L"0A1", L"", -1, L"\x0A"},
        {L"0A:1B", L":", 2, L"\x0A\x1B"}, {L"0a 1b", L" ", 2, L"\x0A\x1B"},
        {L"", L"", 0, L""},               {L"  0a  1b ", L" ", 2, L"\x0A\x1B"},
        {L"0G", L"", -1, L""},            {L"0A 1 2B", L" ", -1, L"\x0A"},
    };
    for (const auto &c : parses) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.hex)));
        std::wstring wide = L"stale";
        EXPECT_EQ(hexStringToBuff(std::wstring(c.hex), wide, std::wstring(c.separator)), c.result);
        EXPECT_EQ(wide, c.bytes);
    }
    Bytes vector{0x99};
    // A vector is appended to, and the result is its whole size: one old byte plus two new ones.
    // On error it stays as it was, unlike a string.
    EXPECT_EQ(hexStringToBuff(L"0A1B", vector, L""), 3);
    EXPECT_EQ(vector, (Bytes{0x99, 0x0A, 0x1B}));
    EXPECT_EQ(hexStringToBuff(L"0A1", vector, L""), -1);
    EXPECT_EQ(vector, (Bytes{0x99, 0x0A, 0x1B}));
}

TEST(StringHelpers, CallerBuffers)
{
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // The result is the size needed with the terminator, 5 + 1, however much fits, so a call with
    // a null buffer can ask for it.
    EXPECT_EQ(wstringToBuff(L"abcde", nullptr, 10), 6);
    EXPECT_EQ(wstringToBuff(L"abcde", buffer, 0), 6);
    EXPECT_EQ(buffer[0], L'#');
    // Room for 4 means three letters and the terminator; nothing beyond is touched.
    EXPECT_EQ(wstringToBuff(L"abcde", buffer, 4), 6);
    EXPECT_EQ(std::wstring(buffer), L"abc");
    EXPECT_EQ(buffer[4], L'#');
    EXPECT_EQ(wstringToBuff(L"abcde", buffer, 8), 6);
    EXPECT_EQ(std::wstring(buffer), L"abcde");

    char narrow[6];
    std::fill(std::begin(narrow), std::end(narrow), '#');
    wstringToChar(narrow, L"Жab", 6);
    // The letter Ж takes two UTF-8 bytes, and the unused rest is filled with zeros. The literal is
    // split because "\x96ab" would be read as one hex escape.
    EXPECT_EQ(std::string(narrow, 6), std::string("\xD0\x96" "ab\0\0", 6));
    wstringToChar(narrow, L"abcdefgh", 6);
    EXPECT_EQ(std::string(narrow, 6), std::string("abcde\0", 6));
    wstringToChar(narrow, L"xyz", 0);
    // A size of 0 writes nothing, so the 'a' of the previous call remains.
    EXPECT_EQ(narrow[0], 'a');
}

TEST(StringHelpers, NumbersFromText)
{
    const struct {
        const wchar_t *text;
        int value;
        bool ok;
    } ints[] = {{L"12x", 12, true}, {L"x12", 0, false}, {L"  -7", -7, true}, {L"", 0, false},
                {L"99999999999", 0, false}};
    for (const auto &c : ints) {
        // Starts as the opposite of the expected flag, so the check fails if the call doesn't
        // write it.
        bool ok = !c.ok;
        EXPECT_EQ(fromWString<int>(c.text, &ok), c.value) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(ok, c.ok);
    }
    EXPECT_EQ(fromWString<long long>(L"99999999999"), 99999999999LL);
    EXPECT_EQ(fromWString<unsigned long>(L" 42"), 42ul);
    EXPECT_EQ(toWString(-5), L"-5");
    EXPECT_EQ(toWString(12345678901LL), L"12345678901");
}

TEST(NumberFields, BinaryAndBcd)
{
    const unsigned char two[] = {0x01, 0x02};
    // The first byte is the highest: 1 * 256 + 2 = 258.
    EXPECT_EQ(as_int(two, 2), 258u);
    EXPECT_EQ(as_int(two, 0), 0u);
    const unsigned char nine[] = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    // Of more than eight bytes the last eight count, so the leading 0xFF drops out.
    EXPECT_EQ(as_int(nine, 9), 0x0102030405060708u);

    Bytes buffer(3, 0xEE);
    // Returns what didn't fit, shifted down: 0 for 258 in three bytes, 0x12 for 0x1234 in one, and
    // the sign, -1, for -2.
    EXPECT_EQ(as_bytes(buffer.data(), 3, 258), 0);
    EXPECT_EQ(buffer, (Bytes{0x00, 0x01, 0x02}));
    EXPECT_EQ(as_bytes(buffer.data(), 2, -2), -1);
    EXPECT_EQ(buffer, (Bytes{0xFF, 0xFE, 0x02}));
    EXPECT_EQ(as_bytes(buffer.data(), 1, 0x1234), 0x12);

    int_to_bcd_bytes(buffer.data(), 3, 1234);
    EXPECT_EQ(buffer, (Bytes{0x00, 0x12, 0x34}));
    EXPECT_EQ(bcd_bytes_to_int(buffer.data(), 3), 1234);
    // Two bytes hold four digits, so 1234567 keeps its last four, 4567.
    int_to_bcd_bytes(buffer.data(), 2, 1234567);
    EXPECT_EQ(buffer[0], 0x45);
    EXPECT_EQ(buffer[1], 0x67);
    // Sixteen digits of four bits each fill the 64 bits.
    EXPECT_EQ(int_to_bcd(9999999999999999LL), 0x9999999999999999u);
    EXPECT_EQ(bcd_to_int(0x9999999999999999u), 9999999999999999LL);

    // Rounds to the nearest whole number, keeps the last four digits and turns negative values
    // into 0. The return value is 0 in all these cases.
    const struct {
        double value;
        Bytes bcd;
    } doubles[] = {{12.5, {0x00, 0x13}}, {12.49, {0x00, 0x12}}, {123456, {0x34, 0x56}}, {-3, {0, 0}}};
    for (const auto &c : doubles) {
        Bytes out(2, 0xEE);
        EXPECT_EQ(double_to_bcd(c.value, out.data(), 2), 0);
        EXPECT_EQ(out, c.bcd) << c.value;
    }
    const unsigned char packed[] = {0x01, 0x23, 0x45};
    EXPECT_EQ(bcd_to_double(packed, 3), 12345.0);

    Bytes le(4, 0);
    // The value is scaled by two decimals, 12.34 to 1234 or 0x04D2, and stored low byte first.
    EXPECT_EQ(double_to_buf(12.34, le.data(), 2, 4), 4);
    EXPECT_EQ(le, (Bytes{0xD2, 0x04, 0x00, 0x00}));
    double back = 0;
    EXPECT_EQ(buf_to_double(back, le.data(), 2, 4), 0);
    EXPECT_DOUBLE_EQ(back, 12.34);
    // Too large for four bytes, so it is held at the highest signed 32-bit value instead of
    // wrapping.
    double_to_buf(1e12, le.data(), 0, 4);
    EXPECT_EQ(le, (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(NumberFields, ComparisonsAndHexDigits)
{
    // Differences as small as 0.000001 count as equal, while 0.0001 doesn't. NaN compares as less.
    EXPECT_EQ(double_compare(1.000001, 1.0), 0);
    EXPECT_EQ(double_compare(1.0001, 1.0), 1);
    EXPECT_EQ(double_compare(0.9999, 1.0), -1);
    EXPECT_EQ(double_compare(std::nan(""), 1.0), -1);
    EXPECT_TRUE(is_double_in_range(10.000001, 0, 10));
    EXPECT_FALSE(is_double_in_range(10.001, 0, 10));

    int digits = -1;
    // Reading stops at the first character that isn't a hex digit, or at the given limit, and
    // digits receives how many were used.
    EXPECT_EQ(hex_as_int(L"1aFz", &digits, 10), 0x1AF);
    EXPECT_EQ(digits, 3);
    EXPECT_EQ(hex_as_int("1aF", &digits, 2), 0x1A);
    EXPECT_EQ(digits, 2);
    EXPECT_EQ(hex_as_int(L"z", nullptr, 4), 0);
    EXPECT_EQ(qbit_to_hex(0xA5, 0), L'5');
    EXPECT_EQ(qbit_to_hex(0xA5, 1), L'A');
}

TEST(NumberFields, ByteOrder)
{
    EXPECT_EQ(Nox::Utils::HostOrder, Nox::Utils::LittleEndian);
    const unsigned char two[] = {0x01, 0x02};
    // Order 2 means high byte first and order 1 low byte first: the bytes 01 02 read as 258 or as
    // 513.
    EXPECT_EQ(fromBuffByOrder<unsigned short>(two, 2, 2, 1), 258);
    EXPECT_EQ(fromBuffByOrder<unsigned short>(two, 2, 1, 1), 513);
    EXPECT_EQ(fromBuffByOrder<unsigned int>(two, 0, 2, 1), 0u);
    unsigned char out[3] = {};
    EXPECT_EQ(toBuffByOrder<unsigned short>(out, 2, 0x0102, 1, 2), std::string("\x01\x02"));
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(toBuffByOrder<long long>(out, 3, 0x010203, 1, 1), std::string("\x03\x02\x01"));
    // Two bytes take the low half of the value, CC DD.
    EXPECT_EQ(toBuffByOrder<unsigned int>(out, 2, 0xAABBCCDD, 1, 2), std::string("\xCC\xDD"));
    // Order 1 matches the little-endian host and changes nothing; order 2 reverses the bytes.
    EXPECT_EQ((fromHostOrder<unsigned int, int>(0x01020304, 1)), 0x01020304u);
    EXPECT_EQ((fromHostOrder<unsigned int, int>(0x01020304, 2)), 0x04030201u);
    EXPECT_EQ((fromHostOrder<long long, long long>(0x0102030405060708LL, 2)), 0x0807060504030201LL);
}

TEST(NumberFields, CmpintMatchesAnyCandidate)
{
    // The inner parentheses keep the commas as operators, so the candidates are compared one after
    // another.
    EXPECT_EQ(int((cmpint(3), 1, 2, 3)), 1);
    EXPECT_EQ(int((cmpint(4), 1, 2, 3)), 0);
    // In an array -1 ends the list, so the 8 after it is never matched.
    const int list[] = {5, 6, 7, -1, 8};
    EXPECT_EQ(int((cmpint(7), list)), 1);
    EXPECT_EQ(int((cmpint(8), list)), 0);
    cmpint m(2);
    m, 2;
    EXPECT_EQ(static_cast<int>(m), 1);
    EXPECT_EQ(static_cast<int>(m), 0); // reading resets it
}
