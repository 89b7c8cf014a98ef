/*
 * Calls the folder, file, time, escaping, hex, token and fixed-point helpers and compares what
 * they give with literal results. Tests that depend on environment variables change them through a
 * scoped object, and tests that touch the disk work below a TempFolder, whose UTF-8 path is
 * widened before it reaches the wide-string helpers. Many helpers write into a string the caller
 * passes in, some replacing its content and some adding to it. Several tests carry one such string
 * from call to call, so the order of their lines matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "encodings.h"
#include "logenv.h"
#include "sysutils.h"

using namespace Nox::Utils;
using Nox::Utils::Encodings::utf8_to_wstr;

namespace {

// Sets or unsets variables for one scope and puts the old values back.
class ScopedEnv
{
public:
    // A null value unsets the variable, while "" sets it to an empty string; the tests use both
    // because they are different states.
    ScopedEnv(std::initializer_list<std::pair<const char *, const char *>> vars)
    {
        for (const auto &var : vars) {
            const char *old = std::getenv(var.first);
            // The old value is copied before the variable changes, because setenv may invalidate
            // the pointer getenv returned. wasSet tells a variable that was empty from one that
            // did not exist.
            m_saved.push_back({var.first, old ? old : "", old != nullptr});
            if (var.second)
                setenv(var.first, var.second, 1);
            else
                unsetenv(var.first);
        }
    }
    ~ScopedEnv()
    {
        for (const auto &saved : m_saved) {
            if (saved.wasSet)
                setenv(saved.name.c_str(), saved.value.c_str(), 1);
            else
                unsetenv(saved.name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

std::wstring wide(const std::string &s)
{
    return utf8_to_wstr(s);
}

} // namespace

TEST(Folders, LogAndHomeFolderRules)
{
    TempFolder dir;
    {
        const std::string logDir = dir.path() + "/new/logs";
        // HOME points nowhere, so success can only come from the log variable. Two levels of the
        // folder are missing and have to be created by the call.
        ScopedEnv env{{"ULVAR9_LOG_DIR", logDir.c_str()}, {"HOME", "/nonexistent"}};
        std::wstring path;
        EXPECT_TRUE(get_default_path(path));
        EXPECT_EQ(path, wide(logDir + "/"));
        EXPECT_TRUE(isPathExists(path));
        EXPECT_TRUE(get_home_path(path));
        EXPECT_EQ(path, wide(logDir + "/")) << "the variable moves the home folder too";
    }
    {
        // An empty log variable counts as not set, so the folders are built below HOME instead.
        ScopedEnv env{{"ULVAR9_LOG_DIR", ""}, {"HOME", dir.path().c_str()}};
        std::wstring path;
        EXPECT_TRUE(get_default_path(path));
        EXPECT_EQ(path, wide(dir.path() + "/.ovra/drivers9/logs/"));
        EXPECT_TRUE(get_home_path(path));
        EXPECT_EQ(path, wide(dir.path() + "/.ovra/drivers9/"));
        struct stat info{};
        ASSERT_EQ(stat((dir.path() + "/.ovra").c_str(), &info), 0);
        // The mask drops the file type bits; what remains must give access to the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    {
        // A trailing slash that is already there must not be doubled.
        const std::string slashed = dir.path() + "/";
        ScopedEnv env{{"ULVAR9_LOG_DIR", slashed.c_str()}};
        std::wstring path;
        get_default_path(path);
        EXPECT_EQ(path, wide(slashed));
    }
    {
        // A file where the folder should be: no folder afterwards.
        const std::string file = dir.path() + "/plain";
        writeFile(file, "x");
        ScopedEnv env{{"ULVAR9_LOG_DIR", (file + "/logs").c_str()}};
        std::wstring path;
        EXPECT_FALSE(get_default_path(path));
    }
}

TEST(Folders, HomeWithoutHomeVariable)
{
    // Reading only: the account's folder comes from the password database.
    for (const char *home : {static_cast<const char *>(nullptr), "", "relative/dir"}) {
        // An unset, empty or relative HOME is passed over, and the result must still be an
        // absolute path. Each pass restores HOME before the next one changes it.
        ScopedEnv env{{"HOME", home}};
        const std::wstring found = get_user_home();
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0], L'/');
    }
    ScopedEnv env{{"HOME", "/some/home"}};
    EXPECT_EQ(get_user_home(), L"/some/home");
}

TEST(Folders, MkdirAndListing)
{
    TempFolder dir;
    // A folder that already exists counts as success.
    EXPECT_EQ(mkdir_p(dir.path()), 0);
    EXPECT_EQ(mkdir_p(dir.path() + "/a/b/c"), 0);
    EXPECT_TRUE(isPathExists(wide(dir.path() + "/a/b/c")));
    writeFile(dir.path() + "/file", "x");
    EXPECT_EQ(mkdir_p(dir.path() + "/file/sub"), -1);
    // Cleared first so that the value checked below comes from this call. The path has 4101
    // characters, more than the 4096 of PATH_MAX on Linux.
    errno = 0;
    EXPECT_EQ(mkdir_p("/" + std::string(4100, 'x')), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);

    writeFile(dir.path() + "/.hidden", "x");
    writeFile(dir.path() + "/файл", "x");
    // With false the listing gives bare names, with true full paths. The folder "a" and the dot
    // file are left out, and sorting is needed because directory order is not defined.
    std::vector<std::wstring> names = listDirectory(wide(dir.path()), false);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"file", L"файл"}));
    names = listDirectory(wide(dir.path()), true);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names[0], wide(dir.path() + "/file"));
    EXPECT_TRUE(listDirectory(wide(dir.path() + "/missing"), false).empty());

    EXPECT_TRUE(isFileExists(wide(dir.path() + "/file")));
    EXPECT_FALSE(isFileExists(wide(dir.path() + "/missing")));
    // Only a folder satisfies isPathExists; a plain file does not.
    EXPECT_FALSE(isPathExists(wide(dir.path() + "/file")));
}

TEST(Files, WholeFileRoundTrip)
{
    TempFolder dir;
    const std::wstring path = wide(dir.path() + "/настройки.xml");
    EXPECT_EQ(serialize_settings_string(path, L"<a>Ж</a>"), 1);
    EXPECT_EQ(readFile(dir.path() + "/настройки.xml"), "<a>\xD0\x96</a>");
    std::wstring text = L"old";
    EXPECT_EQ(deserialize_settings_string(path, text), 1);
    EXPECT_EQ(text, L"<a>Ж</a>");
    // Writing shorter text must cut the file, or the tail of the old content would follow the "b".
    EXPECT_EQ(serialize_settings_string(path, L"b"), 1);
    std::string bytes = "stale";
    EXPECT_EQ(deserialize_file_to_string(path, bytes), 1);
    EXPECT_EQ(bytes, "b");

    const std::wstring missing = wide(dir.path() + "/missing/x");
    // On failure the two readers differ: the wide one leaves its output alone, the byte one
    // empties it.
    text = L"unchanged";
    EXPECT_EQ(deserialize_settings_string(missing, text), 0);
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(deserialize_file_to_string(missing, bytes), 0);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(serialize_settings_string(missing, L"x"), 0);
}

TEST(Time, TicksWaitingAndStamps)
{
    const long long tick = get_tick_count();
    ASSERT_GT(tick, 0);
    const unsigned now = static_cast<unsigned>(tick);
    // True means the start lies less than the limit away. A start 100 ms back leaves 400 ms of
    // slack for a slow run.
    EXPECT_TRUE(stop_wait(now - 100, 500));
    EXPECT_FALSE(stop_wait(now - 600, 500));
    EXPECT_TRUE(stop_wait(now + 100, 500)) << "distance counts either way";

    long long stamped = 0;
    const DateTime local = DateTime::localDateTime(&stamped);
    EXPECT_GE(stamped, tick);
    EXPECT_FALSE(local.utc);
    EXPECT_TRUE(DateTime::utcDateTime().utc);
    EXPECT_GE(local.month, 1);
    EXPECT_LE(local.millisecond, 999);
    EXPECT_TRUE(std::regex_match(get_datetime(), std::regex(R"(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d\+\d{3})")));
    std::string time;
    get_time(time);
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d\d:\d\d:\d\d\+\d{3})")));
    EXPECT_EQ(get_current_pid(), getpid());
    EXPECT_EQ(get_current_thread_id(), getpid()) << "the main thread's number is the process's";
}

TEST(EscapedText, RoundTrip)
{
    std::wstring out;
    // The escape sign is itself escaped, and a space ends each code: "#" becomes "#23 " and " "
    // becomes "#20 ".
    str_as_chars(out, L"A#B ", true);
    EXPECT_EQ(out, L"A#23 B#20 ");
    std::wstring back;
    chars_as_str(back, out, true);
    EXPECT_EQ(back, L"A#B ");

    std::wstring all;
    // The range starts at the null character and runs past 255, so the round trip covers embedded
    // nulls and characters wider than one byte.
    for (int c = 0; c < 300; ++c)
        all.push_back(static_cast<wchar_t>(c));
    all += L"Жж€";
    str_as_chars(out, all, true);
    chars_as_str(back, out, true);
    EXPECT_EQ(back, all);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(vkey_as_char[c] != 0, c > 32 && c < 127 && c != '#') << c;

    out = L"keep:";
    // With false the result is added to the text already in the output.
    str_as_chars(out, L"\n", false);
    EXPECT_EQ(out, L"keep:#0A ");
    chars_as_str(back, L"#4", true);
    EXPECT_EQ(back, L"\x04");
    // A code may end without its space, as in "#41B". A "#" without digits gives a null character
    // and takes one space, so the second space stays.
    chars_as_str(back, L"#41B#  x", true);
    EXPECT_EQ(back, std::wstring(L"AB\0 x", 5));
    // Each character gives one byte: U+0416 keeps only its low part, 16.
    chars_as_hex(out, L"A#0D Ж", true);
    EXPECT_EQ(out, L"410D16");
}

TEST(EscapedText, HexForms)
{
    std::wstring out;
    hex_as_chars(out, L"41420D", true);
    EXPECT_EQ(out, L"AB#0D ");
    // Reading stops at the first pair that is not hex, and what was decoded before it stays.
    hex_as_str(out, L"4142Z", true);
    EXPECT_EQ(out, L"AB");
    hex_as_str(out, L"41G0", true);
    EXPECT_EQ(out, L"A");
    bytes_as_hex(out, reinterpret_cast<const unsigned char *>("\x01\xAB"), 2);
    EXPECT_EQ(out, L"01AB");
    push_hex(out, 0x1FF);
    EXPECT_EQ(out, L"01ABFF");
    push_hex_char(out, 7);
    EXPECT_EQ(out, L"01ABFF#07 ");

    // Bytes come out lowest first, padded with zeros or cut to the buffer: 12345678 gives 78 56 34
    // and loses 12. A bad digit sets its own bits and those above it within the byte, so X1 gives
    // F1 and 1X gives FF.
    const struct {
        const wchar_t *hex;
        std::vector<unsigned char> bytes;
    } numbers[] = {
        {L"ABC", {0xBC, 0x0A, 0x00}},
        {L"12345678", {0x78, 0x56, 0x34}},
        {L"X1", {0xF1, 0x00, 0x00}},
        {L"1X", {0xFF, 0x00, 0x00}},
        {L"X", {0xFF, 0x00, 0x00}},
        {L"", {0x00, 0x00, 0x00}},
    };
    for (const auto &c : numbers) {
        std::vector<unsigned char> buffer(3, 0xEE);
        EXPECT_EQ(hex_as_bytes(buffer.data(), 3, c.hex), 3);
        EXPECT_EQ(buffer, c.bytes) << testing::PrintToString(std::wstring(c.hex));
    }

    EXPECT_EQ(int_as_hex(255, 0), L"FF");
    // The second argument is a start position in the digits: -1 is FFFFFFFF, and from position 6
    // FF remains. A start equal to the length gives an empty string, one beyond it throws.
    EXPECT_EQ(int_as_hex(-1, 6), L"FF");
    EXPECT_EQ(int_as_hex(255, 2), L"");
    EXPECT_THROW(int_as_hex(255, 3), std::out_of_range);

    Hex::IntToHexString(out, 255, 4);
    EXPECT_EQ(out, L"  ff");
    std::string narrow;
    // The width is a minimum, so the eight digits of -1 are not cut to two.
    Hex::IntToHexString(narrow, -1, 2);
    EXPECT_EQ(narrow, "ffffffff");
    EXPECT_EQ(Hex::HexStringToInt(L"ff"), 255);
    EXPECT_EQ(Hex::HexStringToInt(" 0x1A"), 26);
    EXPECT_EQ(Hex::HexStringToInt(L"xyz"), 0);
    EXPECT_EQ(Hex::HexStringToInt(L"1FFFFFFFF"), 0);
}

TEST(LineBreaking, GetToken)
{
    // The token keeps its delimiter and the source keeps the rest. For kind 1 "abc; def" splits
    // into "abc; " and "def", leading spaces do not end a token, and a carriage return is dropped,
    // so the returned length counts "a\n" as 2.
    const struct {
        const wchar_t *source;
        int kind;
        const wchar_t *token;
        const wchar_t *rest;
    } cases[] = {
        {L"abc; def", 1, L"abc; ", L"def"},
        {L"abc def", 1, L"abc ", L"def"},
        {L"  abc def", 1, L"  abc ", L"def"},
        {L"a\r\nb", 1, L"a\n", L"b"},
        {L"a-b", 2, L"a-b", L""},
        {L"ab\ncd", 2, L"ab\n", L"cd"},
        {L"ab cd", 7, L"ab cd", L""},
        {L"жж;x", 1, L"жж;", L"x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.source)));
        std::wstring source = c.source;
        std::wstring token = L"stale";
        EXPECT_EQ(get_token(source, token, c.kind), static_cast<int>(std::wcslen(c.token)));
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(source, c.rest);
    }
}

TEST(FixedPoint, ScalingAndValidity)
{
    EXPECT_FALSE(is_double_valid(1.005, 0, 10, 2));
    EXPECT_TRUE(is_double_valid(1.05, 0, 10, 2));
    EXPECT_FALSE(is_double_valid(10.5, 0, 10, 2));
    EXPECT_EQ(double_to_extra_long(1.23, 2), 123);
    // In binary 0.29 * 100 falls just below 29, so plain truncation would give 28.
    EXPECT_EQ(double_to_extra_long(0.29, 2), 29);
    EXPECT_DOUBLE_EQ(extra_long_to_double(12345, 2), 123.45);
    EXPECT_EQ(iround(2.5), 3);
    // Halves round upwards, not away from zero.
    EXPECT_EQ(iround(-2.5), -2);
    EXPECT_EQ(iround(2.49), 2);
}
