/*
 * Gives the driver runtime its clocks and time text, its folders, whole-file reads and writes, and
 * conversions between numbers, hex and escaped text. Wide paths go through wstr_to_utf8 before
 * they reach the system. The two driver folders share driverFolder, which combines getenv,
 * get_user_home, mkdir_p and isPathExists. The text conversions run on two decoders that hand
 * characters to a callback, while pushEscaped writes the escaped form as the vkey_as_char table
 * directs.
 */
#include "sysutils.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "encodings.h"
#include "tablerows.h"

using Nox::Utils::Encodings::utf8_to_wstr;
using Nox::Utils::Encodings::wstr_to_utf8;

namespace Nox {
namespace Utils {

namespace {

const wchar_t LogDirVariable[] = L"ULVAR9_LOG_DIR";
const size_t PathLimit = 4095;

// Seconds and milliseconds come from one clock reading, so they belong together. The tick is read
// separately from the monotonic clock and has no relation to the calendar time.
DateTime breakDown(bool utc, long long *tick)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    if (tick)
        *tick = DateTime::tickCount();
    tm parts{};
    const time_t seconds = now.tv_sec;
    if (utc)
        gmtime_r(&seconds, &parts);
    else
        localtime_r(&seconds, &parts);
    DateTime result;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. The weekday keeps
    // tm's numbering, with Sunday as 0.
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    result.millisecond = static_cast<int>(now.tv_usec / 1000);
    result.weekday = parts.tm_wday;
    result.utc = utc;
    return result;
}

} // namespace

std::wstring get_user_home()
{
    std::wstring home = getenv(L"HOME");
    if (!home.empty() && home[0] == L'/')
        return home;
    // getpwuid_r puts the strings of the entry here and pw_dir points into it, so the buffer must
    // live until the folder is converted. An entry too large for it counts as not found.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_dir && found->pw_dir[0] == '/')
        return utf8_to_wstr(found->pw_dir);
    return std::wstring();
}

namespace {

// A non-empty variable replaces the whole path, underHome included; the home folder is looked up
// just when the variable is unset or empty.
bool driverFolder(std::wstring &path, const wchar_t *underHome)
{
    path = getenv(LogDirVariable);
    if (path.empty()) {
        const std::wstring home = get_user_home();
        if (home.empty())
            return false;
        path = home + underHome;
    }
    // The path cannot be empty here, so back() is valid.
    if (path.back() != L'/')
        path.push_back(L'/');
    if (!isPathExists(path))
        mkdir_p(wstr_to_utf8(path));
    // Looks again instead of using mkdir_p's result, so a folder that another process made
    // meanwhile counts, and a plain file of that name does not.
    return isPathExists(path);
}

} // namespace

long long DateTime::tickCount()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return -1;
    // 5 s and 250000000 ns give 5250. The cast comes before the multiplication, so the product is
    // 64-bit even where time_t is not.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

DateTime DateTime::localDateTime(long long *tick)
{
    return breakDown(false, tick);
}

DateTime DateTime::utcDateTime(long long *tick)
{
    return breakDown(true, tick);
}

int get_current_pid()
{
    return static_cast<int>(getpid());
}

int get_current_thread_id()
{
    return static_cast<int>(gettid());
}

void sleep_msec(int msec)
{
    if (msec <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep refuses a nanosecond part of a full second
    // or more.
    timespec left{msec / 1000, static_cast<long>(msec % 1000) * 1000000};
    // A signal ends nanosleep early and leaves the unslept time in left, so the loop sleeps the
    // remainder and not the whole span again.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

long long get_tick_count()
{
    return DateTime::tickCount();
}

// With start 1000 and timeout 500 this is true at tick 1499 and false at 1500. A timeout of 0
// gives false at once.
bool stop_wait(unsigned start, unsigned timeout)
{
    const unsigned now = static_cast<unsigned>(get_tick_count());
    const unsigned distance = now >= start ? now - start : start - now;
    return distance < timeout;
}

// The part after the plus is milliseconds, not a zone offset: 09:05:07+042.
void get_time(std::string &out, long long *tick)
{
    const DateTime t = DateTime::localDateTime(tick);
    char text[64];
    snprintf(text, sizeof text, "%02d:%02d:%02d+%03d", t.hour, t.minute, t.second, t.millisecond);
    out = text;
}

std::string get_time(long long *tick)
{
    std::string out;
    get_time(out, tick);
    return out;
}

void get_datetime(std::string &out, long long *tick)
{
    const DateTime t = DateTime::localDateTime(tick);
    char text[96];
    snprintf(text, sizeof text, "%d.%02d.%02d %02d:%02d:%02d+%03d", t.year, t.month, t.day, t.hour,
             t.minute, t.second, t.millisecond);
    out = text;
}

std::string get_datetime(long long *tick)
{
    std::string out;
    get_datetime(out, tick);
    return out;
}

// An unset variable and an empty one look the same to the caller. This function hides the C one
// inside the namespace, hence the explicit std:: below.
std::wstring getenv(const std::wstring &name)
{
    const char *value = std::getenv(wstr_to_utf8(name).c_str());
    return value ? utf8_to_wstr(value) : std::wstring();
}

bool get_default_path(std::wstring &path)
{
    return driverFolder(path, L"/.ovra/drivers9/logs");
}

bool get_home_path(std::wstring &path)
{
    return driverFolder(path, L"/.ovra/drivers9");
}

// Makes the parents from left to right, then the folder itself, open to the owner alone. A folder
// that is already there is success; an empty path fails in the last mkdir.
int mkdir_p(const std::string &path)
{
    if (path.size() > PathLimit) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // Starting at 1 skips the root slash. "/a/b/" makes "/a", then "/a/b", and the final call
    // meets EEXIST.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        if (mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
            return -1;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    return 0;
}

// True for folders and for links that lead to one; a plain file gives false.
bool isPathExists(const std::wstring &path)
{
    struct stat info{};
    return stat(wstr_to_utf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Tests by opening for reading, so a file the process may not read counts as absent.
bool isFileExists(const std::wstring &path)
{
    const int fd = open(wstr_to_utf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// A folder that cannot be opened gives the same empty list as an empty one. Names come in
// readdir's order, unsorted.
std::vector<std::wstring> listDirectory(const std::wstring &folder, bool fullPaths)
{
    std::vector<std::wstring> names;
    const std::string base = wstr_to_utf8(folder);
    DIR *dir = opendir(base.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = readdir(dir)) {
        // Drops "." and ".." along with hidden files.
        if (entry->d_name[0] == '.')
            continue;
        struct stat info{};
        // Links are followed: one to a folder is skipped as a folder, and a dangling one fails the
        // call and is skipped too.
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 || S_ISDIR(info.st_mode))
            continue;
        const std::wstring name = utf8_to_wstr(entry->d_name);
        names.push_back(fullPaths ? folder + L"/" + name : name);
    }
    closedir(dir);
    return names;
}

namespace Hex {

// Pads with spaces on the left and does not cut: 255 at width 4 gives two spaces and "ff". A
// negative value shows its 32-bit pattern, -1 as "ffffffff".
template <class C>
void intToHex(std::basic_string<C> &out, int value, int width)
{
    char text[16];
    snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    out.assign(text, text + strlen(text));
    if (width > 0 && out.size() < static_cast<size_t>(width))
        out.insert(0, width - out.size(), C(' '));
}

// Reads into a wider type so that the range check can work: "7fffffff" passes, while "ffffffff" is
// 4294967295 and gives 0. Unreadable text also gives 0, so callers cannot tell it from a real
// zero.
template <class C>
int hexToInt(const std::basic_string<C> &text)
{
    std::basic_istringstream<C> in(text);
    long long value = 0;
    in >> std::hex >> value;
    if (in.fail() || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

void IntToHexString(std::wstring &out, int value, int width)
{
    intToHex(out, value, width);
}

void IntToHexString(std::string &out, int value, int width)
{
    intToHex(out, value, width);
}

int HexStringToInt(const std::wstring &text)
{
    return hexToInt(text);
}

int HexStringToInt(const std::string &text)
{
    return hexToInt(text);
}

} // namespace Hex

} // namespace Utils
} // namespace Nox

using namespace Nox::Utils;

// The old content of out is gone even when the file cannot be opened. An empty file is a success
// with empty text.
int deserialize_file_to_string(const std::wstring &path, std::string &out)
{
    out.clear();
    std::ifstream in(wstr_to_utf8(path), std::ios::binary);
    if (!in)
        return 0;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return 1;
}

// Unlike the byte reader, this leaves out untouched on failure.
int deserialize_settings_string(const std::wstring &path, std::wstring &out)
{
    std::string bytes;
    if (!deserialize_file_to_string(path, bytes))
        return 0;
    out = utf8_to_wstr(bytes);
    return 1;
}

int serialize_settings_string(const std::wstring &path, const std::wstring &text)
{
    std::ofstream file(wstr_to_utf8(path), std::ios::binary | std::ios::trunc);
    if (!file)
        return 0;
    const std::string bytes = wstr_to_utf8(text);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return 1;
}

// The integer counts units of the last decimal place: 12345 with power 2 is about 123.45.
double extra_long_to_double(long long value, int power)
{
    return static_cast<double>(value) * std::pow(0.1, power);
}

long long double_to_extra_long(double value, int power)
{
    // The cast cuts the fraction off, and the small addend makes up for binary rounding: 0.29 *
    // 100 comes out just under 29 and would become 28.
    return static_cast<long long>((value + 0.00001) * std::pow(10.0, power));
}

// Besides the range, checks that the value has no more than power decimals. At power 1, 1.5 scales
// to 15 and matches its rounding, while 1.26 scales to 12.6, is 0.4 away from 13 and fails.
bool is_double_valid(double value, double low, double high, int power)
{
    if (!is_double_in_range(value, low, high))
        return false;
    const double y = value * std::pow(10.0, power);
    const double n = std::trunc(y + 0.5);
    return y - n > -0.00001 && y - n < 0.00001;
}

// Halves go upward, not away from zero: 2.5 gives 3 and -2.5 gives -2.
long long iround(double value)
{
    return static_cast<long long>(std::floor(value + 0.5));
}

namespace {

// '#' is left out because it opens an escape; space falls outside the range and is written as "#20
// ".
constexpr bool keptAsItself(int c)
{
    return c > 32 && c < 127 && c != '#';
}

int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// Calls emit for every character of the escaped text, decoded.
template <class Emit>
void decodeEscapes(const std::wstring &text, Emit emit)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'#') {
            emit(text[i]);
            continue;
        }
        int code = 0;
        size_t digits = 0;
        // Takes at most two digits, so "#41B" is code 0x41 followed by B. A '#' with no digit
        // after it decodes to code 0.
        while (digits < 2 && i + 1 < text.size() && hexDigit(text[i + 1]) >= 0) {
            code = code * 16 + hexDigit(text[++i]);
            ++digits;
        }
        emit(static_cast<wchar_t>(code));
        // Swallows the one space that push_hex_char puts after an escape; a second space is text.
        if (i + 1 < text.size() && text[i + 1] == L' ')
            ++i;
    }
}

// Calls emit for each byte of a text of hex pairs, stopping at the first bad pair.
template <class Emit>
void decodeHexPairs(const std::wstring &hex, Emit emit)
{
    // An odd last digit is ignored: "414" gives the single byte 0x41.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return;
        emit(high * 16 + low);
    }
}

} // namespace

#define NOX_KEPT(c) static_cast<unsigned char>(keptAsItself(c) ? (c) : 0)
// A kept character maps to its own code, so entry 65 is 65 and entry 35, the '#', is 0. The
// header's extern declaration gives the table external linkage, which const alone would deny it.
const unsigned char vkey_as_char[256] = {NOX_TABLE_256(NOX_KEPT)};
#undef NOX_KEPT

// High digit first, low eight bits alone: 0x141 is written as 41.
void push_hex(std::wstring &out, int value)
{
    out.push_back(hex_symbols[(value >> 4) & 0xF]);
    out.push_back(hex_symbols[value & 0xF]);
}

void push_hex_char(std::wstring &out, int value)
{
    out.push_back(L'#');
    push_hex(out, value);
    out.push_back(L' ');
}

void bytes_as_hex(std::wstring &out, const unsigned char *bytes, int length)
{
    out.clear();
    for (int i = 0; bytes && i < length; ++i)
        push_hex(out, bytes[i]);
}

// Codes above 255 pass unchanged, as two digits could not hold them. The test for c >= 0 keeps a
// negative wchar_t from indexing before the table.
static void pushEscaped(std::wstring &out, wchar_t c)
{
    if (c > 255 || (c >= 0 && vkey_as_char[c] != 0))
        out.push_back(c);
    else
        push_hex_char(out, c);
}

// With clear false the result is appended. Out and text must be different strings, since clearing
// would empty the input; the same holds for the conversions below.
void str_as_chars(std::wstring &out, const std::wstring &text, bool clear)
{
    if (clear)
        out.clear();
    for (wchar_t c : text)
        pushEscaped(out, c);
}

void chars_as_str(std::wstring &out, const std::wstring &text, bool clear)
{
    if (clear)
        out.clear();
    decodeEscapes(text, [&out](wchar_t c) { out.push_back(c); });
}

// "A#10 " gives "4110". A character above 255 keeps just its low byte.
void chars_as_hex(std::wstring &out, const std::wstring &text, bool clear)
{
    if (clear)
        out.clear();
    decodeEscapes(text, [&out](wchar_t c) { push_hex(out, c); });
}

// "4123" gives "A#23 ", because 0x23 is the '#' itself.
void hex_as_chars(std::wstring &out, const std::wstring &hex, bool clear)
{
    if (clear)
        out.clear();
    decodeHexPairs(hex, [&out](int b) { pushEscaped(out, static_cast<wchar_t>(b)); });
}

// A byte becomes one character with the same code; no UTF-8 decoding takes place.
void hex_as_str(std::wstring &out, const std::wstring &hex, bool clear)
{
    if (clear)
        out.clear();
    decodeHexPairs(hex, [&out](int b) { out.push_back(static_cast<wchar_t>(b)); });
}

// Reads the digits from the end, so buffer[0] gets the last pair. "123" with length 3 gives 0x23,
// 0x01, 0x00: digits missing on the left count as zero.
int hex_as_bytes(unsigned char *buffer, int length, const std::wstring &hex)
{
    const long long size = static_cast<long long>(hex.size());
    auto digitAt = [&](long long fromEnd) -> int {
        const long long index = size - fromEnd;
        return index < 0 ? 0 : hexDigit(hex[index]);
    };
    for (int i = 0; buffer && i < length; ++i) {
        const int low = digitAt(2LL * i + 1);
        const int high = digitAt(2LL * i + 2);
        // A bad low digit spoils the whole byte to 0xFF, a bad high one just its half: "G1" gives
        // 0xF1.
        buffer[i] = low < 0 ? 0xFF : static_cast<unsigned char>(((high < 0 ? 0xF : high) << 4) | low);
    }
    return length;
}

// Start drops leading digits: 0x1234 from 2 gives "34". There is no zero padding, so 10 is just
// "A".
std::wstring int_as_hex(int value, size_t start)
{
    wchar_t text[16];
    swprintf(text, 16, L"%X", static_cast<unsigned>(value));
    return std::wstring(text).substr(start);
}

// Moves the next piece of source into token and returns its length, so repeated calls walk the
// text until 0. Kind 1 breaks after words, kind 2 after lines, and other kinds at a zero character
// alone. "Hi! Bob" with kind 1 gives "Hi! " and leaves "Bob".
int get_token(std::wstring &source, std::wstring &token, int kind)
{
    auto isBreak = [kind](wchar_t c) {
        if (c == 0)
            return true;
        if (c > 126)
            return false;
        if (kind == 1)
            return wcschr(L" ;-?!)}]\n", c) != nullptr;
        if (kind == 2)
            return c == L'\n';
        return false;
    };
    token.clear();
    size_t i = 0;
    bool ordinarySeen = false;
    for (; i < source.size(); ++i) {
        const wchar_t c = source[i];
        if (c == L'\r')
            continue;
        token.push_back(c);
        if (!isBreak(c)) {
            ordinarySeen = true;
            continue;
        }
        // Breaks before the first ordinary character join the token without ending it, so a token
        // is not made of breaks alone unless the source runs out.
        if (!ordinarySeen)
            continue;
        ++i;
        // A space after another kind of break goes with this token; otherwise the next one would
        // start with it.
        if (c != L' ' && i < source.size() && source[i] == L' ') {
            token.push_back(L' ');
            ++i;
        }
        break;
    }
    source.erase(0, i);
    return static_cast<int>(token.size());
}
