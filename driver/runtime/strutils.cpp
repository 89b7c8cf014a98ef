/*
 * Converts between text, hexadecimal, BCD and fixed-size integer fields, mostly for narrow and
 * wide characters alike. The templates have their bodies here and are instantiated at the end of
 * their namespaces, so a new character or number type needs a new instance line. Buffer-to-hex
 * conversions meet in toHex and parseHex, padding is built by makestr, and packed BCD passes
 * through a 64-bit integer by pairing as_int with bcd_to_int or int_to_bcd with as_bytes. The
 * functions share only constants, while a cmpint object remembers a match until it is read.
 * Failure shows as an empty string, -1, zero or a flag, depending on the function.
 */
#include "strutils.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <locale>
#include <sstream>

#include "encodings.h"

// The extern declaration in the header gives this constant external linkage; without it a
// namespace-scope const would be private to this unit. Narrow output casts the entries down, which
// works because they are plain ASCII.
const wchar_t hex_symbols[16] = {L'0', L'1', L'2', L'3', L'4', L'5', L'6', L'7',
                                 L'8', L'9', L'A', L'B', L'C', L'D', L'E', L'F'};

namespace Nox {
namespace Utils {

// Looks at the byte of an int 1 that sits lowest in memory: it holds 1 when the least significant
// byte comes first and 0 otherwise.
bool HostBigEndian()
{
    const int one = 1;
    return *reinterpret_cast<const unsigned char *>(&one) == 0;
}

namespace String {

namespace {

// A formatter keeps failing for a reason other than size: give up here.
const size_t FormatLimit = 16 * 1024 * 1024;

// The two overloads let vformat pick the formatter by character type. This one returns the length
// the whole text needs, even when the buffer was too small.
int printInto(char *buffer, size_t size, const char *format, va_list args)
{
    return vsnprintf(buffer, size, format, args);
}

// Unlike the narrow formatter, this returns a negative number when the text does not fit, so the
// caller learns no length and has to guess a larger buffer.
int printInto(wchar_t *buffer, size_t size, const wchar_t *format, va_list args)
{
    return vswprintf(buffer, size, format, args);
}

bool isHexDigit(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a character that isHexDigit accepted. Setting bit 0x20 folds upper case into lower case,
// so 'A' and 'a' both give 10.
int hexValue(int c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Parses into a string of one character per byte.
template <class C>
int parseHex(const std::basic_string<C> &hex, std::basic_string<C> &out,
             const std::basic_string<C> &separator)
{
    // Pieces are copied out before out is cleared, so hex and out may be the same string.
    std::vector<std::basic_string<C>> pieces;
    if (separator.empty()) {
        // An odd length leaves a last piece of one character, which the size check below turns
        // into -1.
        for (size_t i = 0; i < hex.size(); i += 2)
            pieces.push_back(hex.substr(i, 2));
    } else {
        // Each character of the separator is a delimiter by itself, and empty pieces are dropped,
        // so "0A: FF" with ": " still gives the two bytes 10 and 255.
        split(hex, pieces, SymbolSet<C>(separator), false);
    }
    out.clear();
    for (const auto &piece : pieces) {
        // On failure out keeps the bytes decoded before the bad piece, so callers must test for -1
        // before using it.
        if (piece.size() != 2 || !isHexDigit(piece[0]) || !isHexDigit(piece[1]))
            return -1;
        out.push_back(static_cast<C>(hexValue(piece[0]) * 16 + hexValue(piece[1])));
    }
    return static_cast<int>(out.size());
}

// Returns the number of characters written, separators included, not the number of bytes: two
// bytes with ":" between them give 5. The output is cleared first, so it must not be the same
// object as the input.
template <class C, class Bytes>
int toHex(const Bytes &bytes, std::basic_string<C> &out, const std::basic_string<C> &separator)
{
    out.clear();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += separator;
        // The mask keeps a negative char from indexing outside the table; a wide character
        // contributes only its low eight bits.
        const unsigned b = static_cast<unsigned>(bytes[i]) & 0xFF;
        out.push_back(static_cast<C>(hex_symbols[b >> 4]));
        out.push_back(static_cast<C>(hex_symbols[b & 0xF]));
    }
    return static_cast<int>(out.size());
}

} // namespace

// Shortens to n characters and marks the cut with dots inside that length: "abcdefgh" with n = 5
// becomes "ab...". For n of 3 or less there is no room for text beside the dots, so the text is
// just truncated.
template <class C>
std::basic_string<C> cut(const std::basic_string<C> &text, int n)
{
    if (n < 0)
        n = 0;
    if (static_cast<size_t>(n) >= text.size())
        return text;
    std::basic_string<C> out = text.substr(0, n);
    if (n > 3)
        out.replace(n - 3, 3, 3, C('.'));
    return out;
}

template <class C>
std::basic_string<C> trim(const std::basic_string<C> &text, bool left, bool right,
                          const typename NonDeduced<SymbolSet<C>>::type &set)
{
    size_t first = 0;
    size_t last = text.size();
    if (left)
        while (first < last && set.contains(text[first]))
            ++first;
    // The bound is first, not 0, so a text made up entirely of set symbols ends as an empty string
    // instead of a negative length.
    if (right)
        while (last > first && set.contains(text[last - 1]))
            --last;
    return text.substr(first, last - first);
}

template <class C>
std::basic_string<C> filter(const std::basic_string<C> &text,
                            const typename NonDeduced<SymbolSet<C>>::type &set)
{
    std::basic_string<C> out;
    for (C c : text)
        if (!set.contains(c))
            out.push_back(c);
    return out;
}

template <class C>
bool isOnlySetSymbols(const std::basic_string<C> &text,
                      const typename NonDeduced<SymbolSet<C>>::type &set)
{
    for (C c : text)
        if (!set.contains(c))
            return false;
    return true;
}

// With keepEmpty, "a,,b" gives three pieces and an empty text gives one empty piece; without it
// they give two and none. Because out is cleared at the start, text must not be one of its
// elements.
template <class C>
void split(const std::basic_string<C> &text, std::vector<std::basic_string<C>> &out,
           const typename NonDeduced<SymbolSet<C>>::type &delimiters, bool keepEmpty)
{
    out.clear();
    std::basic_string<C> piece;
    for (C c : text) {
        if (!delimiters.contains(c)) {
            piece.push_back(c);
            continue;
        }
        if (!piece.empty() || keepEmpty)
            out.push_back(piece);
        piece.clear();
    }
    // The last piece has no delimiter after it, so it is stored here; with keepEmpty a trailing
    // delimiter yields a final empty piece.
    if (!piece.empty() || keepEmpty)
        out.push_back(piece);
}

template <class C>
std::basic_string<C> stretch(const std::basic_string<C> &left, const std::basic_string<C> &right,
                             int width, typename NonDeduced<C>::type fill)
{
    // Signed 64-bit arithmetic lets the gap go negative when the texts are wider than width; they
    // are then joined with no fill and nothing is cut.
    const long long gap = static_cast<long long>(width) - static_cast<long long>(left.size())
                          - static_cast<long long>(right.size());
    return left + makestr<C>(gap > 0 ? static_cast<int>(gap) : 0, fill) + right;
}

template <class C>
std::basic_string<C> align(const std::basic_string<C> &text, int width, int alignment,
                          typename NonDeduced<C>::type fill)
{
    const long long length = static_cast<long long>(text.size());
    std::basic_string<C> out;
    if (alignment == AlignRight) {
        out = makestr<C>(static_cast<int>(std::max(0LL, width - length)), fill) + text;
    } else if (alignment == AlignCenter) {
        // The division rounds down, so an odd fill character goes to the right: length 3 in width
        // 8 gives (3 + 8) / 2 - 3 = 2 before and 3 after.
        const long long before = (length + width) / 2 - length;
        out = makestr<C>(static_cast<int>(std::max(0LL, before)), fill) + text;
        const long long after = width - static_cast<long long>(out.size());
        out += makestr<C>(static_cast<int>(std::max(0LL, after)), fill);
    } else {
        out = text + makestr<C>(static_cast<int>(std::max(0LL, width - length)), fill);
    }
    // Text that is too long loses its end under every alignment, AlignRight included. A negative
    // width switches the cut off and leaves the text as it was.
    if (width >= 0 && out.size() > static_cast<size_t>(width))
        out.resize(width);
    return out;
}

// Forces each line of the text to the given width by padding or cutting; long lines are not
// wrapped onto new ones.
template <class C>
std::basic_string<C> fit(const std::basic_string<C> &text, int width, typename NonDeduced<C>::type fill,
                        int alignment)
{
    std::vector<std::basic_string<C>> lines;
    // Carriage returns go first so that "\r\n" counts as one break, and empty lines are kept so
    // that they become lines of fill.
    split(filter(text, SymbolSet<C>(makestr<C>("\r"))), lines, SymbolSet<C>(makestr<C>("\n")), true);
    std::basic_string<C> out;
    for (auto &line : lines) {
        if (line.size() != static_cast<size_t>(width))
            line = align(line, width, alignment, fill);
        if (!out.empty())
            out.push_back(C('\n'));
        out += line;
    }
    return out;
}

template <class C>
std::basic_string<C> makestr(int n, C c)
{
    return n > 0 ? std::basic_string<C>(n, c) : std::basic_string<C>();
}

// A null pointer gives an empty string. The step through unsigned char keeps bytes above 127 from
// turning into negative or huge wide characters.
template <class C>
std::basic_string<C> makestr(const char *ascii)
{
    std::basic_string<C> out;
    for (; ascii && *ascii; ++ascii)
        out.push_back(static_cast<C>(static_cast<unsigned char>(*ascii)));
    return out;
}

// Formats into a growing buffer until the text fits. Every attempt works on a copy of args because
// formatting consumes the list; the caller still owns the original and ends it.
template <class C>
std::basic_string<C> vformat(const C *format, va_list args)
{
    std::vector<C> buffer(256);
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        // Cleared so that an EILSEQ left by some earlier call is not taken for a failure of this
        // attempt.
        errno = 0;
        const int needed = printInto(buffer.data(), buffer.size(), format, attempt);
        va_end(attempt);
        // The comparison is strict because the terminator needs a place too.
        if (needed >= 0 && static_cast<size_t>(needed) < buffer.size())
            return std::basic_string<C>(buffer.data(), needed);
        // A character that cannot be converted would fail at any size, so retrying stops here
        // instead of growing to the limit.
        if (needed < 0 && sizeof(C) > 1 && errno == EILSEQ)
            return std::basic_string<C>();
        // A known length is met exactly on the next attempt: 300 characters lead to a buffer of
        // 301. A negative result doubles the size instead, from 256 to 512 and so on.
        const size_t next = needed >= 0 ? static_cast<size_t>(needed) + 1 : buffer.size() * 2;
        if (next > FormatLimit)
            return std::basic_string<C>();
        buffer.resize(next);
    }
}

template <class C>
std::basic_string<C> format(const C *format, ...)
{
    va_list args;
    va_start(args, format);
    std::basic_string<C> out = vformat(format, args);
    va_end(args);
    return out;
}

template <class C>
std::basic_string<C> doubleToStr(double value, int precision, C point, bool fixed)
{
    std::basic_ostringstream<C> out;
    // The locale takes ownership of the facet and deletes it, so there must be no delete here.
    // Starting from the classic locale keeps the output independent of the global one.
    out.imbue(std::locale(std::locale::classic(), new custom_numpunct<C>(point)));
    out.precision(precision);
    if (fixed)
        out << std::fixed;
    out << value;
    return out.str();
}

// Prints both halves of each byte as they are, without checking that they are decimal, so 0xAB
// appears as "AB". A null pointer gives an empty string.
template <class C>
std::basic_string<C> bcd(const unsigned char *bytes, int count, const std::basic_string<C> &separator)
{
    std::basic_string<C> out;
    for (int i = 0; bytes && i < count; ++i) {
        if (i > 0)
            out += separator;
        out.push_back(static_cast<C>(hex_symbols[bytes[i] >> 4]));
        out.push_back(static_cast<C>(hex_symbols[bytes[i] & 0xF]));
    }
    return out;
}

int buffToHexString(const std::string &bytes, std::string &out, const std::string &separator)
{
    return toHex(bytes, out, separator);
}

int buffToHexString(const std::wstring &bytes, std::wstring &out, const std::wstring &separator)
{
    return toHex(bytes, out, separator);
}

int buffToHexString(const std::vector<unsigned char> &bytes, std::wstring &out,
                    const std::wstring &separator)
{
    return toHex(bytes, out, separator);
}

int hexStringToBuff(const std::string &hex, std::string &out, const std::string &separator)
{
    return parseHex(hex, out, separator);
}

int hexStringToBuff(const std::wstring &hex, std::wstring &out, const std::wstring &separator)
{
    return parseHex(hex, out, separator);
}

// Decoding goes through a temporary, so a failure leaves out untouched. On success the bytes are
// appended to what out already holds, and the result is its total size.
int hexStringToBuff(const std::wstring &hex, std::vector<unsigned char> &out,
                    const std::wstring &separator)
{
    std::wstring bytes;
    if (parseHex(hex, bytes, separator) < 0)
        return -1;
    for (wchar_t b : bytes)
        out.push_back(static_cast<unsigned char>(b));
    return static_cast<int>(out.size());
}

// Returns the room the full text needs, terminator included, whether or not it was cut. A null
// buffer can therefore be passed to ask for the size.
int wstringToBuff(const std::wstring &text, wchar_t *buffer, int size)
{
    if (buffer && size >= 1) {
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        text.copy(buffer, n);
        buffer[n] = 0;
    }
    return static_cast<int>(text.size()) + 1;
}

// Returns the bytes copied without the terminator, so a result of size - 1 can mean a cut. The cut
// counts UTF-8 bytes, not characters.
int wstringToChar(char *buffer, const std::wstring &text, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string utf8 = Encodings::wstr_to_utf8(text);
    const size_t n = std::min(utf8.size(), static_cast<size_t>(size - 1));
    // The whole buffer is zeroed, which also supplies the terminator, since at most size - 1 bytes
    // are copied over it.
    std::fill(buffer, buffer + size, 0);
    utf8.copy(buffer, n);
    return static_cast<int>(n);
}

// Leading blanks are skipped and reading stops at the first character that does not fit, so
// "12abc" gives 12 with ok true. Empty, unreadable or out-of-range text gives 0 with ok false.
template <class T>
T fromWString(const std::wstring &text, bool *ok)
{
    std::wistringstream in(text);
    T value{};
    in >> value;
    const bool good = !in.fail();
    if (ok)
        *ok = good;
    return good ? value : T();
}

template <class T>
std::wstring toWString(T value)
{
    return std::to_wstring(value);
}

// The header only declares these templates, so other units can link only against the instances
// listed here.
#define NOX_STRING_INSTANCES(C)                                                                 \
    template std::basic_string<C> cut(const std::basic_string<C> &, int);                       \
    template std::basic_string<C> trim(const std::basic_string<C> &, bool, bool,                \
                                       const SymbolSet<C> &);                                   \
    template std::basic_string<C> filter(const std::basic_string<C> &, const SymbolSet<C> &);   \
    template bool isOnlySetSymbols(const std::basic_string<C> &, const SymbolSet<C> &);         \
    template void split(const std::basic_string<C> &, std::vector<std::basic_string<C>> &,      \
                        const SymbolSet<C> &, bool);                                            \
    template std::basic_string<C> stretch(const std::basic_string<C> &,                         \
                                          const std::basic_string<C> &, int, C);                \
    template std::basic_string<C> align(const std::basic_string<C> &, int, int, C);             \
    template std::basic_string<C> fit(const std::basic_string<C> &, int, C, int);               \
    template std::basic_string<C> makestr(int, C);                                              \
    template std::basic_string<C> makestr(const char *);                                        \
    template std::basic_string<C> vformat(const C *, va_list);                                  \
    template std::basic_string<C> format(const C *, ...);                                       \
    template std::basic_string<C> doubleToStr(double, int, C, bool);                            \
    template std::basic_string<C> bcd(const unsigned char *, int, const std::basic_string<C> &);

NOX_STRING_INSTANCES(char)
NOX_STRING_INSTANCES(wchar_t)
#undef NOX_STRING_INSTANCES

template int fromWString<int>(const std::wstring &, bool *);
template unsigned long fromWString<unsigned long>(const std::wstring &, bool *);
template long long fromWString<long long>(const std::wstring &, bool *);
template std::wstring toWString<int>(int);
template std::wstring toWString<long long>(long long);

} // namespace String

namespace Ints {

// Only whether order and hostOrder differ matters: bytes 12 34 (hex) give 0x1234 when they differ
// and 0x3412 when they are equal. If n exceeds the size of T, the bytes that count highest are
// shifted out.
template <class T>
T fromBuffByOrder(const unsigned char *bytes, int n, int order, int hostOrder)
{
    if (!bytes || n <= 0)
        return 0;
    const bool firstMostSignificant = order != hostOrder;
    T value = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = firstMostSignificant ? bytes[i] : bytes[n - 1 - i];
        value = static_cast<T>((value << 8) | b);
    }
    return value;
}

// The mirror of fromBuffByOrder, returning the bytes as a string as well, so buffer may be null.
template <class T>
std::string toBuffByOrder(unsigned char *buffer, int n, T value, int hostOrder, int order)
{
    std::string out;
    const bool firstMostSignificant = order != hostOrder;
    for (int i = 0; i < n; ++i) {
        const int shift = 8 * (firstMostSignificant ? n - 1 - i : i);
        // Shifting a 64-bit value by 64 or more is undefined, so places beyond the eighth byte are
        // filled with 0.
        const unsigned char b =
            shift < 64 ? static_cast<unsigned char>(static_cast<unsigned long long>(value) >> shift) : 0;
        if (buffer)
            buffer[i] = b;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

template <class T, class S>
T fromHostOrder(S value, int order)
{
    if (order == HostOrder)
        return static_cast<T>(value);
    // Takes bytes from the low end and pushes them in at the low end, which reverses them:
    // 0x12345678 becomes 0x78563412.
    S reversed = 0;
    for (size_t i = 0; i < sizeof(S); ++i)
        reversed = static_cast<S>((static_cast<unsigned long long>(reversed) << 8)
                                  | ((static_cast<unsigned long long>(value) >> (8 * i)) & 0xFF));
    return static_cast<T>(reversed);
}

template unsigned short fromBuffByOrder<unsigned short>(const unsigned char *, int, int, int);
template unsigned int fromBuffByOrder<unsigned int>(const unsigned char *, int, int, int);
template std::string toBuffByOrder<unsigned short>(unsigned char *, int, unsigned short, int, int);
template std::string toBuffByOrder<unsigned int>(unsigned char *, int, unsigned int, int, int);
template std::string toBuffByOrder<long long>(unsigned char *, int, long long, int, int);
template unsigned int fromHostOrder<unsigned int, int>(int, int);
template long long fromHostOrder<long long, long long>(long long, int);

} // namespace Ints
} // namespace Utils
} // namespace Nox

std::uint64_t as_int(const unsigned char *bytes, int n)
{
    std::uint64_t value = 0;
    // Reads the first byte as the most significant. Of more than eight bytes only the last eight
    // count, as a 64-bit result has no room for the others.
    for (int i = n > 8 ? n - 8 : 0; bytes && i < n; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Writes the low n bytes, most significant first, and returns what did not fit: 0x123456 into two
// bytes stores 34 56 and returns 0x12. Without a buffer the value comes back whole.
long long as_bytes(unsigned char *buffer, int n, long long value)
{
    if (!buffer || n <= 0)
        return value;
    for (int i = n - 1; i >= 0; --i) {
        buffer[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
    return value;
}

// Walks the sixteen half-bytes from the top, so 0x1234 becomes 1234. Half-bytes above 9 are not
// rejected: 0x1A counts as 1 * 10 + 10 = 20.
long long bcd_to_int(std::uint64_t bcd)
{
    long long value = 0;
    for (int shift = 60; shift >= 0; shift -= 4)
        value = value * 10 + static_cast<long long>((bcd >> shift) & 0xF);
    return value;
}

std::uint64_t int_to_bcd(long long value)
{
    std::uint64_t bcd = 0;
    // Zero and negative values skip the loop and give 0; digits beyond the sixteenth are dropped.
    for (int shift = 0; shift < 64 && value > 0; shift += 4) {
        bcd |= static_cast<std::uint64_t>(value % 10) << shift;
        value /= 10;
    }
    return bcd;
}

// Right-aligned with leading zeros: 1234 in three bytes is 00 12 34. If n is too small the leading
// digits are lost, so 123456 in two bytes is 34 56.
void int_to_bcd_bytes(unsigned char *buffer, int n, long long value)
{
    as_bytes(buffer, n, static_cast<long long>(int_to_bcd(value)));
}

long long bcd_bytes_to_int(const unsigned char *bytes, int n)
{
    return bcd_to_int(as_int(bytes, n));
}

int double_to_bcd(double value, unsigned char *buffer, int n)
{
    if (!buffer || n <= 0)
        return 0;
    // Rounds to the nearest whole number, 12.5 to 13, and stores negative values as 0. The value
    // must stay below 2^64 for the conversion to be defined.
    unsigned long long whole = value > 0 ? static_cast<unsigned long long>(value + 0.5) : 0;
    for (int i = n - 1; i >= 0; --i) {
        const unsigned low = whole % 10;
        whole /= 10;
        const unsigned high = whole % 10;
        whole /= 10;
        buffer[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return 0;
}

// Accumulates in a double, so it is not limited to the eight bytes of bcd_bytes_to_int, but very
// long numbers lose their last digits to rounding.
double bcd_to_double(const unsigned char *bytes, int n)
{
    double value = 0;
    for (int i = 0; bytes && i < n; ++i)
        value = value * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0xF);
    return value;
}

// Values closer than 0.00001 count as equal. That tolerance is absolute and equality does not
// carry over from pair to pair, so this must not serve as a sort order. A NaN on either side gives
// -1.
int double_compare(double a, double b)
{
    const double difference = a - b;
    if (difference > -0.00001 && difference < 0.00001)
        return 0;
    return a > b ? 1 : -1;
}

// The tolerance widens both ends: 10.000001 is still inside 0 to 10. NaN is outside any range.
bool is_double_in_range(double value, double low, double high)
{
    return double_compare(value, low) >= 0 && double_compare(value, high) <= 0;
}

int double_to_buf(double value, unsigned char *buffer, int scale, int n)
{
    for (int i = 0; i < scale; ++i)
        value *= 10;
    // Scaling can land just under a whole number; without this nudge 28.9999999 would be cut to 28
    // instead of 29. Any other fraction is dropped, not rounded.
    value += 0.00001;
    const double clipped = value < 0 ? 0 : value > 2147483647.0 ? 2147483647.0 : value;
    unsigned long long field = static_cast<unsigned long long>(clipped);
    // The least significant byte goes first, unlike as_bytes: 12.34 with scale 2 and four bytes is
    // stored as D2 04 00 00.
    for (int i = 0; buffer && i < n; ++i) {
        buffer[i] = static_cast<unsigned char>(field & 0xFF);
        field >>= 8;
    }
    return n;
}

// Undoes double_to_buf when given the same scale and n: D2 04 with scale 2 is 1234 / 100 = 12.34.
// The number is read as unsigned, and null bytes give 0.
int buf_to_double(double &value, const unsigned char *bytes, int scale, int n)
{
    unsigned long long field = 0;
    for (int i = n - 1; bytes && i >= 0; --i)
        field = (field << 8) | bytes[i];
    value = static_cast<double>(field);
    for (int i = 0; i < scale; ++i)
        value /= 10;
    return 0;
}

// Stops at the first character that is no hex digit, the terminator included, so n may exceed the
// text's length. "1Fz" gives 31 with digits set to 2; a count of 0 tells unreadable text from a
// real zero. The value has to fit a signed 64-bit integer.
template <class C>
static long long hexAsInt(const C *text, int *digits, int n)
{
    long long value = 0;
    int count = 0;
    for (; text && count < n; ++count) {
        const C c = text[count];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    if (digits)
        *digits = count;
    return value;
}

long long hex_as_int(const char *text, int *digits, int n)
{
    return hexAsInt(text, digits, n);
}

long long hex_as_int(const wchar_t *text, int *digits, int n)
{
    return hexAsInt(text, digits, n);
}

// Nibble 0 is the lowest and 15 the highest allowed: for 0x1A2B, nibble 1 gives '2'.
wchar_t qbit_to_hex(long long value, int nibble)
{
    return hex_symbols[(static_cast<unsigned long long>(value) >> (4 * nibble)) & 0xF];
}

// A match is never withdrawn by later candidates, and returning the object lets the next comma
// continue the chain.
cmpint &cmpint::operator,(int candidate)
{
    if (candidate == m_value)
        m_matched = 1;
    return *this;
}

cmpint &cmpint::operator,(const int *candidates)
{
    // The comma in the body is the overloaded operator above, so each entry is compared with the
    // value. A null array adds no candidates.
    for (; candidates && *candidates >= 0; ++candidates)
        *this, *candidates;
    return *this;
}

// Reading clears the match, so the same object can start another chain, but a second read without
// new candidates gives 0.
cmpint::operator int()
{
    const int matched = m_matched;
    m_matched = 0;
    return matched;
}
