/*
 * Checks the conversions between wide text and single-byte code pages, UTF-8 and the register's
 * own character tables. The code pages are compared byte by byte with published tables, after
 * deviations() has replaced the entries where the library is meant to differ; checkBothWays then
 * converts each byte to wide text and back. The remaining tests use hand-picked examples for
 * unknown characters, malformed UTF-8, short output buffers and tables that are not inverses of
 * each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "encodings.h"

using namespace Nox::Utils::Encodings;

namespace {

// One reference table: values[b] is the character expected for byte b. A negative value marks an
// unassigned byte, which needs an entry in deviations() before the page can be checked.
struct PublishedPage {
    int encoding;
    const char *codec;
    int values[256];
};

#include "codepages_expected.inc"

typedef std::vector<unsigned char> Bytes;

std::string str(const Bytes &b)
{
    return std::string(b.begin(), b.end());
}

Bytes bytes(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// Where the library's tables differ from the published pages, by encoding.
std::map<int, std::map<int, int>> deviations()
{
    std::map<int, std::map<int, int>> d;
    const int graphics[] = {0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,
                            0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA,
                            0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,
                            0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    // Entry i belongs to byte i + 1, so 0x01 gives 0x263A and 0x1F, the last of the 31, gives
    // 0x25BC. Byte 0 is handled in the code page test itself.
    for (int i = 0; i < 31; ++i)
        d[1][i + 1] = graphics[i];
    d[1][0x7F] = 0x2302;
    d[1][0x5C] = 0;
    d[100][0x98] = 0;
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        d[22][b] = '?';
    d[8][0x9E] = 0xD8;
    d[6][0x84] = 0xE4;
    d[6][0x9D] = 0xD8;
    d[6][0xA9] = 0xAE;
    for (int b = 0; b < 0x20; ++b)
        d[201][b] = b;
    d[201][0x7F] = 0x7F;
    // The dollar sign gives up its usual place to the numero sign and moves to 0xFC, so both
    // entries have to change together.
    d[201][0x24] = 0x2116;
    d[201][0xFC] = '$';
    return d;
}

// These encodings are compared from byte 0. For the others checkBothWays starts at 128, and the
// code page test covers the lower half as one ASCII string.
bool isFullTable(int encoding)
{
    return encoding == 1 || encoding == 2 || encoding == 201;
}

void checkBothWays(int encoding, const int (&expected)[256])
{
    for (int b = isFullTable(encoding) ? 0 : 128; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::wstring wide = to_wchar(std::string(1, static_cast<char>(b)), encoding);
        ASSERT_EQ(wide.size(), 1u);
        EXPECT_EQ(static_cast<int>(wide[0]), expected[b]);
        // A zero entry has no character to convert back, so only the forward direction is checked.
        if (expected[b] == 0)
            continue;
        // Characters that stand for several bytes go back to the first of them.
        int first = 0;
        // Ends at b at the latest, since expected[b] equals itself. In the Katakana page 0x80 and
        // 0x20 both give a blank, so the blank made from 0x80 must come back as 0x20.
        while (expected[first] != expected[b])
            ++first;
        EXPECT_EQ(bytes(to_char(wide, encoding)), Bytes{static_cast<unsigned char>(first)});
    }
}

} // namespace

TEST(Encodings, EveryCodePageBothWays)
{
    const auto deviation = deviations();
    for (const PublishedPage &page : publishedPages) {
        SCOPED_TRACE(page.codec);
        SCOPED_TRACE(page.encoding);
        int expected[256];
        for (int b = 0; b < 256; ++b) {
            expected[b] = page.values[b];
            const auto d = deviation.find(page.encoding);
            if (d != deviation.end() && d->second.count(b))
                expected[b] = d->second.at(b);
        }
        if (page.encoding == 1)
            expected[0] = 0;
        // Runs after the deviations are merged in, so a page with a gap stops here and not with a
        // confusing mismatch in the comparison.
        for (int b = 0; b < 256; ++b)
            ASSERT_GE(expected[b], 0) << "unassigned byte without a rule: " << b;
        checkBothWays(page.encoding, expected);
        if (!isFullTable(page.encoding)) {
            std::string ascii;
            std::wstring wideAscii;
            // Starts at 0, so the string also shows that a NUL in the middle of a text is carried
            // through in both directions.
            for (int c = 0; c < 128; ++c) {
                ascii.push_back(static_cast<char>(c));
                wideAscii.push_back(static_cast<wchar_t>(c));
            }
            EXPECT_EQ(to_wchar(ascii, page.encoding), wideAscii);
            EXPECT_EQ(to_char(wideAscii, page.encoding), ascii);
        }
    }
}

TEST(Encodings, KatakanaPage896)
{
    int expected[256];
    // Bytes 0x21 to 0x5F run in step with the characters from 0xFF61: 0x5F is 0x3E further on and
    // gives 0xFF9F. What no rule covers is a blank, until the five signs overwrite 0x60 to 0x64.
    for (int b = 0; b < 256; ++b)
        expected[b] = b <= 0x20 ? b : b < 0x60 ? 0xFF61 + b - 0x21 : b == 0x7F ? 0x7F : ' ';
    const int signs[] = {0xA2, 0xA3, 0xAC, 0x5C, 0x7E};
    for (int i = 0; i < 5; ++i)
        expected[0x60 + i] = signs[i];
    EXPECT_EQ(expected[0x5F], 0xFF9F);
    checkBothWays(2, expected);
}

TEST(Encodings, Examples)
{
    EXPECT_EQ(bytes(to_char(L"Привет", 100)), (Bytes{0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}));
    EXPECT_EQ(bytes(to_char(L"Привет", 10)), (Bytes{0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2}));
    // A character the table lacks becomes a blank, so the text keeps its length.
    EXPECT_EQ(to_char(L"\u4E2D", 100), " ");
    EXPECT_EQ(to_char(L"\u4E2D", 201), " ");
    // Encoding 201 ends the text at the first NUL, while encoding 100 converts all five
    // characters.
    EXPECT_EQ(to_char(std::wstring(L"ab\0cd", 5), 201), "ab");
    EXPECT_EQ(to_char(std::wstring(L"ab\0cd", 5), 100), std::string("ab\0cd", 5));
    for (int unknown : {0, 3, 7, 200, 1000}) {
        EXPECT_EQ(to_wchar("abc", unknown), L"") << unknown;
        EXPECT_EQ(to_char(L"abc", unknown), "") << unknown;
    }
    // The last argument limits the characters converted: two of the three are written, each as
    // 0x86.
    EXPECT_EQ(wstr_to_char_table_ex(L"ЖЖЖ", CP866OvraTable, 2), "\x86\x86");
    EXPECT_EQ(wstr_to_char_table_ex(nullptr, CP866OvraTable, 2), "");
    EXPECT_EQ(wchar_to_char_ex(L'A', nullptr), 0);
    EXPECT_EQ(wchar_to_char(L'中', CP866ExtTable), ' ');
    EXPECT_EQ(to_char(L"", 100), "");
    EXPECT_EQ(to_wchar("", 100), L"");
}

TEST(Encodings, Utf8)
{
    // Decoding keeps what came before the first malformed sequence and drops the rest: 41 FF 42
    // gives only "A". A byte order mark is skipped when text follows it, but kept when it is the
    // whole input.
    const struct {
        Bytes in;
        std::wstring out;
    } decoding[] = {
        {{0xEF, 0xBB, 0xBF, 0x41}, L"A"},
        {{0xEF, 0xBB, 0xBF}, L"\uFEFF"},
        {{0x41, 0xFF, 0x42}, L"A"},
        {{0x41, 0xD0}, L"A"},                          // truncated
        {{0x41, 0xC0, 0x80}, L"A"},                    // overlong
        {{0x41, 0xED, 0xA0, 0x80}, L"A"},              // encoded surrogate
        {{0xD0, 0x96, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, L"Ж€\U0001F600"},
    };
    for (const auto &c : decoding) {
        EXPECT_EQ(to_wchar(str(c.in), 101), c.out);
        EXPECT_EQ(to_wchar(str(c.in), -1), c.out);
    }
    // Encoding stops in the same way at a surrogate or at a value above 0x10FFFF, so the "B" after
    // it is lost.
    EXPECT_EQ(bytes(to_char(std::wstring(L"A") + wchar_t(0xD800) + L"B", 101)), Bytes{0x41});
    EXPECT_EQ(bytes(to_char(std::wstring(L"A") + wchar_t(0x110000), 101)), Bytes{0x41});
    EXPECT_EQ(bytes(to_char(L"Ж€\U0001F600", -1)),
              (Bytes{0xD0, 0x96, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}));

    const struct {
        wchar_t c;
        Bytes utf8;
    } chars[] = {{L'A', {0x41}}, {L'Ж', {0xD0, 0x96}}, {L'€', {0xE2, 0x82, 0xAC}},
                 {wchar_t(0x1F600), {0xF0, 0x9F, 0x98, 0x80}}};
    for (const auto &c : chars) {
        char out[4];
        const int n = wchar_to_utf8(out, c.c);
        EXPECT_EQ(Bytes(out, out + n), c.utf8);
        EXPECT_EQ(utf8_size(c.utf8[0]), static_cast<int>(c.utf8.size()));
        // Sequences of four bytes are left out, because utf8_to_wchar does not decode them: below
        // it returns the first byte, 0xF0, unchanged.
        if (c.utf8.size() <= 3) {
            EXPECT_EQ(utf8_to_wchar(c.utf8.data(), static_cast<int>(c.utf8.size())), c.c);
        }
    }
    EXPECT_EQ(utf8_size(0x80), 0);
    EXPECT_EQ(utf8_size(0xF8), -1);
    const unsigned char four[] = {0xF0, 0x9F, 0x98, 0x80};
    EXPECT_EQ(utf8_to_wchar(four, 4), 0xF0);
    EXPECT_EQ(utf8_to_wchar(four, 0), 0);
}

TEST(RegisterCharset, RussianAndFiscalTables)
{
    // The two columns differ only for the capital and small Ё and for U+2261, which the first
    // table lacks and turns into a blank.
    const struct {
        std::wstring text;
        Bytes ru;
        Bytes fz54;
    } cases[] = {
        {L"А1$", {0x80, 0x31, 0xFC}, {0x80, 0x31, 0xFC}},
        {L"Ё", {0x85}, {0xF0}},
        {L"ё", {0xA5}, {0xF1}},
        {L"«x»", {0x22, 0x78, 0x22}, {0x22, 0x78, 0x22}},
        {L"\u2116", {0x24}, {0x24}},
        {L"\u2261", {0x20}, {0xF5}},
        {L"яЯп", {0xEF, 0x9F, 0xAF}, {0xEF, 0x9F, 0xAF}},
        {L"\u2014\u20AC", {0xFA, 0xF2}, {0xFA, 0xF2}},
        {L"\u4E2D", {0x20}, {0x20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        Bytes out(c.text.size());
        EXPECT_EQ(wideToOvra(c.text, out.data(), static_cast<int>(out.size()), 0, false), 0);
        EXPECT_EQ(out, c.ru);
        EXPECT_EQ(wideToOvra(c.text, out.data(), static_cast<int>(out.size()), 1, true), 0);
        EXPECT_EQ(out, c.fz54);
    }
}

TEST(RegisterCharset, KazakhTable)
{
    // The same arguments as for the fiscal table except for the last flag, which selects another
    // layout: the numero sign is 0xDA here, not 0x24, and Ё is 0x85 again.
    const struct {
        wchar_t c;
        unsigned char b;
    } cases[] = {{L'Қ', 0xDE}, {wchar_t(0x2020), 0x20}, {L'А', 0x80}, {L'п', 0xAF}, {L'р', 0xE0},
                 {L'я', 0xEF}, {L'І', 0x49}, {L'Ә', 0xB0}, {wchar_t(0x2116), 0xDA}, {L'~', 0x7E},
                 {L'\n', 0x0A}, {L'Ё', 0x85}, {wchar_t(0x2502), 0xB3}, {L'Һ', 0xFD}};
    for (const auto &c : cases) {
        unsigned char out = 0;
        wideToOvra(std::wstring(1, c.c), &out, 1, 1, false);
        EXPECT_EQ(out, c.b) << std::hex << static_cast<int>(c.c);
    }
}

TEST(RegisterCharset, BufferBoundsAndDecoding)
{
    // The filler 0xEE shows how far the call writes: a limit of 4 fills four bytes and adds no
    // terminator.
    Bytes out(6, 0xEE);
    wideToOvra(L"0123456789", out.data(), 4, 0, false);
    EXPECT_EQ(out, (Bytes{0x30, 0x31, 0x32, 0x33, 0xEE, 0xEE}));
    wideToOvra(L"01", out.data(), 0, 0, false);
    EXPECT_EQ(out[0], 0x30);

    // The zero byte comes first on purpose: it decodes to a letter and does not end the input, so
    // the length argument alone decides how much is read.
    const unsigned char in[] = {0x00, 0x20, 0x80, 0xA0, 0xFD, 0x24, 0x7F, 0xA1, 0xA2, 0xB2, 0xFE, 0xC0};
    std::wstring wide = L"stale";
    ovraToWide(in, 5, wide, 0);
    EXPECT_EQ(wide, L"А а$\n");
    ovraToWide(in, 12, wide, 0);
    EXPECT_EQ(wide, L"А а$\n\u2116 \u20AC\u2014?\t?");
    ovraToWide(in, 12, wide, 1);
    EXPECT_EQ(wide, L"А а$\n\u2116 _Ә?\t?");
    // Not inverses: capital А goes out as 0x80 and comes back small.
    unsigned char b;
    wideToOvra(L"А", &b, 1, 0, false);
    ovraToWide(&b, 1, wide, 0);
    EXPECT_EQ(wide, L"а");
}
