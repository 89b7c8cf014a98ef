#pragma once

#include <string>
#include <vector>

#include "strutils.h"

namespace Nox {
namespace Utils {

class DateTime
{
public:
    virtual ~DateTime() = default;

    // Milliseconds of the monotonic clock, -1 when it cannot be read.
    static long long tickCount();
    static DateTime localDateTime(long long *tick = nullptr);
    static DateTime utcDateTime(long long *tick = nullptr);

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 0;
    bool utc = false;
};

int get_current_pid();
// The kernel's number of the calling thread.
int get_current_thread_id();
void sleep_msec(int msec);
long long get_tick_count();
// True while fewer than timeout ms lie between now and start.
bool stop_wait(unsigned start, unsigned timeout);

std::string get_time(long long *tick = nullptr);
void get_time(std::string &out, long long *tick = nullptr);
std::string get_datetime(long long *tick = nullptr);
void get_datetime(std::string &out, long long *tick = nullptr);

std::wstring getenv(const std::wstring &name);
// HOME when it names an absolute folder, else the account's folder from the
// password database; never "/" by accident nor a relative folder.
std::wstring get_user_home();
// The log folder and the driver's home folder, with a trailing "/", created
// when missing; false when the folder does not exist afterwards.
bool get_default_path(std::wstring &path);
bool get_home_path(std::wstring &path);
int mkdir_p(const std::string &path);
bool isPathExists(const std::wstring &path);
bool isFileExists(const std::wstring &path);
std::vector<std::wstring> listDirectory(const std::wstring &folder, bool fullPaths);

namespace Hex {
void IntToHexString(std::wstring &out, int value, int width);
void IntToHexString(std::string &out, int value, int width);
int HexStringToInt(const std::wstring &text);
int HexStringToInt(const std::string &text);
} // namespace Hex

} // namespace Utils
} // namespace Nox

int deserialize_file_to_string(const std::wstring &path, std::string &out);
int deserialize_settings_string(const std::wstring &path, std::wstring &out);
int serialize_settings_string(const std::wstring &path, const std::wstring &text);

double extra_long_to_double(long long value, int power);
long long double_to_extra_long(double value, int power);
bool is_double_valid(double value, double low, double high, int power);
long long iround(double value);

// Characters kept as themselves in the escaped form; 0 marks one written as "#XX ".
extern const unsigned char vkey_as_char[256];

void push_hex(std::wstring &out, int value);
void push_hex_char(std::wstring &out, int value);
void bytes_as_hex(std::wstring &out, const unsigned char *bytes, int length);
void str_as_chars(std::wstring &out, const std::wstring &text, bool clear);
void chars_as_str(std::wstring &out, const std::wstring &text, bool clear);
void chars_as_hex(std::wstring &out, const std::wstring &text, bool clear);
void hex_as_chars(std::wstring &out, const std::wstring &hex, bool clear);
void hex_as_str(std::wstring &out, const std::wstring &hex, bool clear);
int hex_as_bytes(unsigned char *buffer, int length, const std::wstring &hex);
// Throws std::out_of_range for a start beyond the text.
std::wstring int_as_hex(int value, size_t start);
int get_token(std::wstring &source, std::wstring &token, int kind);
