/*
 * Converts between wide strings and bytes in UTF-8, table-driven code pages and the Ovra sets.
 * to_char and to_wchar pick the route by encoding number: UTF-8 first, then a table for the full
 * byte range, then one for the upper half only; an unknown number gives an empty string. In table
 * conversions to bytes, a character the table lacks becomes a space, whereas the UTF-8 string
 * converters stop at the first invalid element and return what they have so far. The global
 * functions at the end handle the Ovra sets through fixed cases and lookup maps.
 */
#include "encodings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <utf8.h>

namespace Nox {
namespace Utils {
namespace Encodings {

namespace {

// These tables have 256 entries, one for each byte, so the lower half is looked up as well.
const wchar_t *fullTable(int encoding)
{
    switch (encoding) {
    case CP437: return CP437Table;
    case CP896: return CP896Table;
    case CP866Ovra: return CP866OvraTable;
    default: return nullptr;
    }
}

// These tables have 128 entries: entry i stands for byte 128 + i, and lower bytes are taken as
// ASCII in code.
const wchar_t *extTable(int encoding)
{
    switch (encoding) {
    case CP858: return CP858ExtTable;
    case CP852: return CP852ExtTable;
    case CP860: return CP860ExtTable;
    case CP863: return CP863ExtTable;
    case CP865: return CP865ExtTable;
    case CP866: return CP866ExtTable;
    case CP1252: return CP1252ExtTable;
    case CP850: return CP850ExtTable;
    case CP1251: return CP1251ExtTable;
    case KOI8R: return KOI8RExtTable;
    case Latin1: return Latin1ExtTable;
    default: return nullptr;
    }
}

bool isUtf8(int encoding)
{
    return encoding == UTF8 || encoding == UTF8Alias;
}

// UTF-8 cannot carry surrogates or values above 0x10FFFF. A negative wchar_t becomes a huge
// unsigned number and fails the first test.
bool isScalarValue(wchar_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

} // namespace

std::string to_char(const std::wstring &text, int encoding)
{
    if (text.empty())
        return std::string();
    if (isUtf8(encoding))
        return wstr_to_utf8(text);
    // The count of -1 means up to the terminator, so text with an embedded zero ends there on this
    // route; the upper-half route converts the whole string.
    if (const wchar_t *table = fullTable(encoding))
        return wstr_to_char_table_ex(text.c_str(), table, -1);
    if (const wchar_t *table = extTable(encoding))
        return wstr_to_char_table(text, table);
    return std::string();
}

std::wstring to_wchar(const std::string &bytes, int encoding)
{
    if (bytes.empty())
        return std::wstring();
    if (isUtf8(encoding))
        return utf8_to_wstr(bytes);
    if (const wchar_t *table = fullTable(encoding))
        return char_table_to_wstr_ex(bytes, table);
    if (const wchar_t *table = extTable(encoding))
        return char_table_to_wstr(bytes, table);
    return std::wstring();
}

std::string wstr_to_char_table(const std::wstring &text, const wchar_t *table)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(wchar_to_char(c, table));
    return out;
}

std::string wstr_to_char_table_ex(const wchar_t *text, const wchar_t *table, int count)
{
    std::string out;
    if (!text)
        return out;
    for (int i = 0; (count < 0 || i < count) && text[i] != 0; ++i)
        out.push_back(wchar_to_char_ex(text[i], table));
    return out;
}

std::wstring char_table_to_wstr(const std::string &bytes, const wchar_t *table)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // char may be signed, so the cast comes first; byte 0x80 then reads entry 0 and not a
        // negative index.
        const auto b = static_cast<unsigned char>(ch);
        out.push_back(b < 128 ? wchar_t(b) : table[b - 128]);
    }
    return out;
}

std::wstring char_table_to_wstr_ex(const std::string &bytes, const wchar_t *table)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes)
        out.push_back(table[static_cast<unsigned char>(ch)]);
    return out;
}

char wchar_to_char(wchar_t c, const wchar_t *table)
{
    if (c >= 0 && c < 128)
        return static_cast<char>(c);
    // A linear search in which the lowest byte wins if the table lists a character twice.
    for (int i = 0; i < 128; ++i)
        if (table[i] == c)
            return static_cast<char>(128 + i);
    return ' ';
}

char wchar_to_char_ex(wchar_t c, const wchar_t *table)
{
    if (!table)
        return 0;
    for (int i = 0; i < 256; ++i)
        if (table[i] == c)
            return static_cast<char>(i);
    return ' ';
}

std::string wstr_to_utf8(const std::wstring &text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (!isScalarValue(c))
            break;
        utf8::unchecked::append(static_cast<std::uint32_t>(c), std::back_inserter(out));
    }
    return out;
}

std::wstring utf8_to_wstr(const std::string &bytes)
{
    std::wstring out;
    auto it = bytes.begin();
    // The byte order mark is skipped only when something follows it; a string of just those three
    // bytes decodes to U+FEFF.
    if (bytes.size() > 3 && utf8::starts_with_bom(bytes.begin(), bytes.end()))
        it += 3;
    out.reserve(bytes.end() - it);
    while (it != bytes.end()) {
        std::uint32_t c = 0;
        // On success validate_next moves the iterator past the sequence and fills c; a malformed
        // or cut-off sequence ends the loop.
        if (utf8::internal::validate_next(it, bytes.end(), c) != utf8::internal::UTF8_OK)
            break;
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// Writes one to four bytes without a terminator and returns how many, so out needs room for four.
// U+0416 gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x16 = 0x96.
int wchar_to_utf8(char *out, wchar_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    if (u <= 0xFFFF) {
        out[0] = static_cast<char>(0xE0 | (u >> 12));
        out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | ((u >> 18) & 0x07));
    out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
}

// Tells the sequence length from the lead byte: 0xD0 gives 2. A continuation byte gives 0, and
// 0xF8 or above gives -1.
int utf8_size(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    return -1;
}

// The caller supplies the length and must have that many bytes; continuation bytes are masked but
// not checked. 0xD0 0x96 with length 2 gives (0x10 << 6) | 0x16 = 0x416.
wchar_t utf8_to_wchar(const unsigned char *bytes, int length)
{
    if (length <= 0)
        return 0;
    if (length == 2)
        return static_cast<wchar_t>(((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F));
    if (length == 3)
        return static_cast<wchar_t>(((bytes[0] & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6)
                                    | (bytes[2] & 0x3F));
    return bytes[0];
}

} // namespace Encodings
} // namespace Utils
} // namespace Nox

// Works in two steps: the character becomes a byte b, which WinToOvra then maps to the result.
// Letters from 0x0410 to 0x044F move down to 0xC0 to 0xFF. 0x0401 and 0x0451 take 0xC5 and 0xE5,
// the places of 0x0415 and 0x0435, so they come out as those letters. Both angle quotes become the
// straight quote, and unknown characters become a space before the lookup.
unsigned char wideToRU(wchar_t c)
{
    unsigned b;
    if (c == 0x00AB || c == 0x00BB)
        b = 0x22;
    else if (c == 0x0401)
        b = 0xC5;
    else if (c == 0x0451)
        b = 0xE5;
    else if (c == 0x2014)
        b = 0x97;
    else if (c == 0x20AC)
        b = 0x88;
    else if (c == 0x2116)
        b = 0xB9;
    else if (c >= 0 && c < 128)
        b = static_cast<unsigned>(c);
    else if (c >= 0x0410 && c <= 0x044F)
        b = static_cast<unsigned>(c - 0x350);
    else
        b = 0x20;
    return static_cast<unsigned char>(WinToOvra[b]);
}

// Looks up 0x0401 and 0x0451 at their own Windows-1251 places, 0xA8 and 0xB8, where wideToRU folds
// them into other letters; 0x2261 is added and the rest is delegated.
unsigned char wideToRUFZ54(wchar_t c)
{
    if (c == 0x0401)
        return static_cast<unsigned char>(WinToOvra[0xA8]);
    if (c == 0x0451)
        return static_cast<unsigned char>(WinToOvra[0xB8]);
    if (c == 0x2261)
        return static_cast<unsigned char>(WinToOvra[0xBF]);
    return wideToRU(c);
}

unsigned char wideToKZ(wchar_t c)
{
    if (c >= 0x20 && c <= 0x7E)
        return static_cast<unsigned char>(c);
    // The alphabet falls into two runs, as in CP866: 0x0410 to 0x043F become 0x80 to 0xAF, and
    // 0x0440 to 0x044F become 0xE0 to 0xEF.
    if (c >= 0x0410 && c <= 0x043F)
        return static_cast<unsigned char>(c - 0x390);
    if (c >= 0x0440 && c <= 0x044F)
        return static_cast<unsigned char>(c - 0x360);
    // These bytes are final and do not pass through WinToOvra. Two characters may share a byte, as
    // 0x00A6 and 0x2593 do with 0xB2.
    static const struct {
        wchar_t c;
        unsigned char b;
    } special[] = {
        {0x0086, 0xC5}, {0x0087, 0xD8}, {0x00A6, 0xB2}, {0x2593, 0xB2}, {0x00AC, 0xBF},
        {0x0406, 0x49}, {0x0456, 0x69}, {0x04D8, 0xB0}, {0x04D9, 0xB1}, {0x0492, 0xDB},
        {0x0493, 0xDC}, {0x049A, 0xDE}, {0x049B, 0xDF}, {0x04A2, 0xF0}, {0x04A3, 0xF1},
        {0x04B0, 0xF5}, {0x04B1, 0xF6}, {0x04AE, 0xF7}, {0x04AF, 0xF8}, {0x04E8, 0xF3},
        {0x04E9, 0xF4}, {0x04BA, 0xFD}, {0x04BB, 0xFE}, {0x20AC, 0xF2}, {0x2116, 0xDA},
        {0x2261, 0xFC}, {0x2502, 0xB3},
    };
    for (const auto &s : special)
        if (s.c == c)
            return s.b;
    // What is left, control characters and 0x0401 among them, gets the same byte as in the RU set.
    return wideToRU(c);
}

// Writes one byte per character, cuts text longer than size, and adds no terminator; with shorter
// text the rest of out stays untouched. fz54 takes precedence over table. The result is 0 in each
// case, so the caller must work out the length itself.
int wideToOvra(const std::wstring &text, unsigned char *out, int size, int table, bool fz54)
{
    if (size <= 0 || !out)
        return 0;
    const size_t n = std::min(text.size(), static_cast<size_t>(size));
    for (size_t i = 0; i < n; ++i)
        out[i] = fz54 ? wideToRUFZ54(text[i]) : table == 1 ? wideToKZ(text[i]) : wideToRU(text[i]);
    return 0;
}

int ovraToWide(const unsigned char *bytes, int count, std::wstring &out, int table)
{
    out.clear();
    // Only table 1 selects the KZ map; any other number means RU. Null bytes leave out empty.
    const unsigned int *map = table == 1 ? OvraKZToWide : OvraRUToWide;
    for (int i = 0; bytes && i < count; ++i)
        out.push_back(static_cast<wchar_t>(map[bytes[i]]));
    return 0;
}
