#pragma once

#include <string>

namespace Nox {
namespace Utils {
namespace Encodings {

enum Encoding {
    None = 0,
    CP437 = 1,
    CP896 = 2,
    CP858 = 4,
    CP852 = 5,
    CP860 = 6,
    CP863 = 8,
    CP865 = 9,
    CP866 = 10,
    CP1252 = 22,
    CP850 = 41,
    CP1251 = 100,
    UTF8 = 101,
    UTF8Alias = -1,
    KOI8R = 102,
    Latin1 = 103,
    CP866Ovra = 201,
};

// 256-entry tables give the character of every byte; "Ext" tables give the
// characters of bytes 128..255, the lower half standing for itself.
extern const wchar_t CP437Table[256];
extern const wchar_t CP896Table[256];
extern const wchar_t CP866OvraTable[256];
extern const wchar_t CP858ExtTable[128];
extern const wchar_t CP852ExtTable[128];
extern const wchar_t CP860ExtTable[128];
extern const wchar_t CP863ExtTable[128];
extern const wchar_t CP865ExtTable[128];
extern const wchar_t CP866ExtTable[128];
extern const wchar_t CP1252ExtTable[128];
extern const wchar_t CP850ExtTable[128];
extern const wchar_t CP1251ExtTable[128];
extern const wchar_t KOI8RExtTable[128];
extern const wchar_t Latin1ExtTable[128];

std::string to_char(const std::wstring &text, int encoding);
std::wstring to_wchar(const std::string &bytes, int encoding);

std::string wstr_to_char_table(const std::wstring &text, const wchar_t *extTable);
std::string wstr_to_char_table_ex(const wchar_t *text, const wchar_t *table, int count = -1);
std::wstring char_table_to_wstr(const std::string &bytes, const wchar_t *extTable);
std::wstring char_table_to_wstr_ex(const std::string &bytes, const wchar_t *table);
char wchar_to_char(wchar_t c, const wchar_t *extTable);
char wchar_to_char_ex(wchar_t c, const wchar_t *table);

// Stops at the first character that is no Unicode scalar value.
std::string wstr_to_utf8(const std::wstring &text);
// Skips a leading byte order mark; stops at the first invalid or truncated sequence.
std::wstring utf8_to_wstr(const std::string &bytes);
int wchar_to_utf8(char *out, wchar_t c);
int utf8_size(unsigned char lead);
wchar_t utf8_to_wchar(const unsigned char *bytes, int length);

} // namespace Encodings
} // namespace Utils
} // namespace Nox

// The register family's character sets.
extern const unsigned int WinToOvra[256];
extern const unsigned int OvraRUToWide[256];
extern const unsigned int OvraKZToWide[256];

unsigned char wideToRU(wchar_t c);
unsigned char wideToRUFZ54(wchar_t c);
unsigned char wideToKZ(wchar_t c);
// table 1: Kazakh, anything else: Russian; fz54 selects the fiscal-law variant.
int wideToOvra(const std::wstring &text, unsigned char *out, int size, int table, bool fz54);
int ovraToWide(const unsigned char *bytes, int count, std::wstring &out, int table);
