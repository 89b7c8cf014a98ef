/*
 * Declares the text, byte order, BCD and hex helpers that work on strings and raw buffers. Most
 * text functions are templates over the character type with bodies in the source unit, so they
 * link only for the types instantiated there. Sets of characters are passed as SymbolSet, and
 * NonDeduced lets literals convert to it while the main text argument fixes the type. Buffer
 * functions take a pointer with an explicit length and leave ownership with the caller.
 */
#pragma once

#include <cstdarg>
#include <cstdint>
#include <locale>
#include <set>
#include <string>
#include <vector>

namespace Nox {
namespace Utils {

// A value read in an order other than HostOrder has its bytes reversed by fromHostOrder, so the
// two constants only need to be distinct.
enum ByteOrder {
    LittleEndian = 1,
    BigEndian = 2,
};

bool HostBigEndian();

// Every unit keeps its own copy, set when the library is loaded.
static const ByteOrder HostOrder = HostBigEndian() ? BigEndian : LittleEndian;

namespace String {

// Any value other than AlignCenter and AlignRight is treated as AlignLeft by align.
enum StringTextAlign {
    AlignLeft = 0,
    AlignCenter = 1,
    AlignRight = 2,
};

// Order and repetition of the symbols do not matter: "aab" and "ba" make the same set. The
// constructors are deliberately not explicit, since callers depend on the implicit conversion from
// strings and literals.
template <class C>
class SymbolSet
{
public:
    SymbolSet(const std::basic_string<C> &symbols) : m_set(symbols.begin(), symbols.end()) {}
    // Needs a zero-terminated, non-null text; the terminator itself does not become a member.
    SymbolSet(const C *symbols) : SymbolSet(std::basic_string<C>(symbols)) {}
    bool contains(C c) const { return m_set.count(c) != 0; }
    bool empty() const { return m_set.empty(); }

private:
    std::set<C> m_set;
};

// Keeps an argument out of template deduction, so that L"..." or ' ' convert to it.
template <class T>
struct NonDeduced {
    typedef T type;
};

// The classic punctuation with a decimal point of the caller's choice.
template <class C>
class custom_numpunct : public std::numpunct<C>
{
public:
    explicit custom_numpunct(C point) : m_point(point) {}

protected:
    // Only the point is overridden. The base facet does no digit grouping, so 1234567 prints
    // without separators.
    C do_decimal_point() const override { return m_point; }

private:
    C m_point;
};

template <class C>
std::basic_string<C> cut(const std::basic_string<C> &text, int n);
template <class C>
std::basic_string<C> trim(const std::basic_string<C> &text, bool left, bool right,
                          const typename NonDeduced<SymbolSet<C>>::type &set);
template <class C>
std::basic_string<C> filter(const std::basic_string<C> &text, const typename NonDeduced<SymbolSet<C>>::type &set);
template <class C>
bool isOnlySetSymbols(const std::basic_string<C> &text, const typename NonDeduced<SymbolSet<C>>::type &set);
template <class C>
void split(const std::basic_string<C> &text, std::vector<std::basic_string<C>> &out,
           const typename NonDeduced<SymbolSet<C>>::type &delimiters, bool keepEmpty);
template <class C>
std::basic_string<C> stretch(const std::basic_string<C> &left, const std::basic_string<C> &right,
                             int width, typename NonDeduced<C>::type fill);
template <class C>
std::basic_string<C> align(const std::basic_string<C> &text, int width, int alignment,
                          typename NonDeduced<C>::type fill);
template <class C>
std::basic_string<C> fit(const std::basic_string<C> &text, int width, typename NonDeduced<C>::type fill,
                        int alignment);
template <class C>
std::basic_string<C> makestr(int n, C c);
template <class C>
std::basic_string<C> makestr(const char *ascii);

// printf into a string of any length; a text the locale cannot convert gives "".
template <class C>
std::basic_string<C> vformat(const C *format, va_list args);
// The arguments must match the format exactly, as with printf; pass c_str(), never a string
// object.
template <class C>
std::basic_string<C> format(const C *format, ...);

template <class C>
std::basic_string<C> doubleToStr(double value, int precision, C point, bool fixed);

template <class C>
std::basic_string<C> bcd(const unsigned char *bytes, int count, const std::basic_string<C> &separator);

int buffToHexString(const std::string &bytes, std::string &out, const std::string &separator);
int buffToHexString(const std::wstring &bytes, std::wstring &out, const std::wstring &separator);
int buffToHexString(const std::vector<unsigned char> &bytes, std::wstring &out,
                    const std::wstring &separator);
int hexStringToBuff(const std::string &hex, std::string &out, const std::string &separator);
// Characters of this wide output hold one byte value each, 0 to 255, and are not decoded text.
int hexStringToBuff(const std::wstring &hex, std::wstring &out, const std::wstring &separator);
int hexStringToBuff(const std::wstring &hex, std::vector<unsigned char> &out,
                    const std::wstring &separator);

int wstringToBuff(const std::wstring &text, wchar_t *buffer, int size);
int wstringToChar(char *buffer, const std::wstring &text, int size);

// Without ok a failed read cannot be told from a genuine 0.
template <class T>
T fromWString(const std::wstring &text, bool *ok = nullptr);
template <class T>
std::wstring toWString(T value);

} // namespace String

namespace Ints {

template <class T>
T fromBuffByOrder(const unsigned char *bytes, int n, int order, int hostOrder);
// The two order arguments come the other way round than in fromBuffByOrder, yet only their
// inequality is tested, so swapping them changes nothing.
template <class T>
std::string toBuffByOrder(unsigned char *buffer, int n, T value, int hostOrder, int order);
// Must not run before HostOrder of the source unit is initialised, which matters for calls made
// from other units' static initialisers.
template <class T, class S>
T fromHostOrder(S value, int order);

} // namespace Ints
} // namespace Utils
} // namespace Nox

extern const wchar_t hex_symbols[16];
static const char PathDelimiter[] = "/";
static const std::wstring PathDelimiterW = L"/";

std::uint64_t as_int(const unsigned char *bytes, int n);
long long as_bytes(unsigned char *buffer, int n, long long value);
long long bcd_to_int(std::uint64_t bcd);
std::uint64_t int_to_bcd(long long value);
void int_to_bcd_bytes(unsigned char *buffer, int n, long long value);
long long bcd_bytes_to_int(const unsigned char *bytes, int n);
int double_to_bcd(double value, unsigned char *buffer, int n);
double bcd_to_double(const unsigned char *bytes, int n);
int double_compare(double a, double b);
bool is_double_in_range(double value, double low, double high);
// Here scale is the number of decimal places kept and n the size in bytes; values outside 0 to
// 2147483647 after scaling are clipped to those limits.
int double_to_buf(double value, unsigned char *buffer, int scale, int n);
int buf_to_double(double &value, const unsigned char *bytes, int scale, int n);
long long hex_as_int(const char *text, int *digits, int n);
long long hex_as_int(const wchar_t *text, int *digits, int n);
wchar_t qbit_to_hex(long long value, int nibble);

// (cmpint(x), a, b, c) is 1 when x is one of a, b, c.
class cmpint
{
public:
    explicit cmpint(int value) : m_value(value) {}
    cmpint &operator,(int candidate);
    // Entries up to the first negative one.
    cmpint &operator,(const int *candidates);
    // Not const, because reading also resets m_matched.
    operator int();

private:
    std::int32_t m_value;
    std::int32_t m_matched = 0;
};
