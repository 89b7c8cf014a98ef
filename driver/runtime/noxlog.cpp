/*
 * Writes the driver's log file, rotates and compresses it, and can send text to a second log over
 * UDP. write_log builds a line under one lock, turns the file over when it has grown too large,
 * opens it if needed and appends the line. A rotated file is handed to a CompressFuture, whose
 * thread packs it while logging goes on. Settings come from environment variables and several are
 * kept from their first reading; reloadConfig reads the path and the level again.
 */
#include "noxlog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "encodings.h"
#include "strutils.h"
#include "sysutils.h"

using Nox::Utils::Encodings::utf8_to_wstr;
using Nox::Utils::Encodings::wstr_to_utf8;
using Nox::Utils::String::format;
using Nox::Utils::String::fromWString;

namespace {

const wchar_t LogBaseName[] = L"regn_log";
const wchar_t LogExtension[] = L".txt";
const int DefaultLevel = 4;
const std::uint64_t DefaultRotationSize = 52428800;
const int CompressBlock = 1024;

// Every compression started stays here for the life of the process; the
// list is only touched under the log's lock.
std::vector<std::unique_ptr<Nox::Utils::CompressFuture>> CompressFutures;

// Reads the variable afresh on each call; a value that does not parse gives level 4.
int readLevel()
{
    bool ok = false;
    const int level = fromWString<int>(Nox::Utils::getenv(L"ULVAR9_LOG_LVL"), &ok);
    return ok ? level : DefaultLevel;
}

int effectiveLevel(int level)
{
    // A setting outside 0..5 counts as 0, so 9 gives the tersest log and not the fullest.
    return level < 0 || level > 5 ? 0 : level;
}

char levelLetter(int level)
{
    switch (level) {
    case 1: return 'N';
    case 2: return 'U';
    case 3: return 'D';
    case 4: return 'P';
    case 5: return 'I';
    default: return '?';
    }
}

std::wstring logFolder()
{
    std::wstring folder;
    Nox::Utils::get_default_path(folder);
    return folder;
}

// Without a folder there is no log file: never one relative to the working folder.
std::wstring logPath()
{
    const std::wstring folder = logFolder();
    // The names are joined without a separator, so the folder must end with one.
    return folder.empty() ? std::wstring() : folder + LogBaseName + LogExtension;
}

// Log files hold device traffic: private to the user, never through a link.
int openPrivate(const std::string &path, int flags)
{
    return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool fullRotation()
{
    static const bool full = Nox::Utils::getenv(L"ULVAR9_LOG_ROTATION") == L"FULL";
    return full;
}

// Removes the oldest files to leave room for the one about to be made. With keep 3 and five files,
// three go and two stay; with keep 0 all go. The caller passes no negative value.
void pruneDatedFiles(const std::wstring &folder, int keep)
{
    const std::wstring marker = std::wstring(LogBaseName) + L"_";
    std::vector<std::wstring> names;
    for (const std::wstring &name : Nox::Utils::listDirectory(folder, false))
        if (name.find(marker) != std::wstring::npos)
            names.push_back(name);
    // The stamp runs from year down to second, so sorting by name puts older stamps first.
    std::sort(names.begin(), names.end());
    size_t first = 0;
    while (names.size() - first >= static_cast<size_t>(keep) && first < names.size()) {
        ::unlink(wstr_to_utf8(folder + names[first]).c_str());
        ++first;
    }
}

} // namespace

// Runs inside the first call of log(), so nothing called from here may log: it would enter log()
// again before its object exists.
formatted_log_t::formatted_log_t()
    : m_lock(AbstractCriticalSection::create())
    , m_flushThread(AbstractThread::create(this, false))
{
    m_path = logPath();
    if (Nox::Utils::getenv(L"ULVAR9_LOG_NO_COMPRESS") == L"1")
        m_compress = false;
    m_logLvl = m_configLogLvl = Nox::Utils::get_log_level();
    bool ok = false;
    const long long size = fromWString<long long>(Nox::Utils::getenv(L"ULVAR9_LOG_ROTATION_SIZE"), &ok);
    // Zero is accepted and rotates as soon as the file holds anything; a negative or unreadable
    // size gives the default.
    m_rotationSize = ok && size >= 0 ? static_cast<std::uint64_t>(size) : DefaultRotationSize;
}

formatted_log_t::~formatted_log_t() = default;

void formatted_log_t::thread_routine()
{
    ScopedCriticalSectionLocker locker(m_lock);
    if (m_file)
        std::fflush(m_file);
}

void formatted_log_t::write_log(int level, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    vwrite_log(level, format, args);
    va_end(args);
}

void formatted_log_t::vwrite_log(int level, const wchar_t *format, va_list args)
{
    if (!isLogLevelActive(level))
        return;
    ScopedCriticalSectionLocker locker(m_lock);
    const std::wstring message = Nox::Utils::String::vformat(format, args);
    const std::string line =
        Nox::Utils::String::format("[%s %c T:%010d:%08X] ", Nox::Utils::get_datetime().c_str(),
                                   levelLetter(level), Nox::Utils::get_current_pid(),
                                   static_cast<unsigned>(Nox::Utils::get_current_thread_id()))
        + wstr_to_utf8(message) + (!message.empty() && message.back() == L'\n' ? "" : "\n");
    // Rotation may close the file, so it has to come before openFile, which then starts a new one.
    rotateIfNeeded();
    if (!openFile())
        return;
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

bool formatted_log_t::openFile()
{
    if (m_file)
        return true;
    if (m_path.empty())
        return false;
    const int fd = openPrivate(wstr_to_utf8(m_path), O_RDWR | O_APPEND | O_CREAT);
    if (fd < 0)
        return false;
    m_file = fdopen(fd, "a+b");
    if (!m_file)
        ::close(fd);
    return m_file != nullptr;
}

// Does nothing until the file has been opened, so a file left too large by an earlier run is
// turned over at the second line of this one. A size equal to the limit does not rotate yet.
void formatted_log_t::rotateIfNeeded()
{
    if (!m_file || std::fseek(m_file, 0, SEEK_END) != 0)
        return;
    const long position = std::ftell(m_file);
    if (position < 0 || static_cast<std::uint64_t>(position) <= m_rotationSize)
        return;
    std::fclose(m_file);
    // With the stream gone, a return below makes openFile open m_path again: after a failed rename
    // that is the same large file, and the next line tries once more.
    m_file = nullptr;

    const std::wstring folder = logFolder();
    if (folder.empty())
        return;
    std::wstring rotated;
    if (fullRotation()) {
        bool ok = false;
        // Without a usable count, or with a negative one, dated files are not pruned.
        int keep = fromWString<int>(Nox::Utils::getenv(L"ULVAR9_LOG_ROTATION_COUNT"), &ok);
        if (!ok)
            keep = -1;
        const Nox::Utils::DateTime now = Nox::Utils::DateTime::localDateTime();
        const std::wstring stamp = format(L"%ls%ls_%d%02d%02d_%02d%02d%02d", folder.c_str(), LogBaseName,
                                          now.year, now.month, now.day, now.hour, now.minute, now.second);
        rotated = stamp + LogExtension;
        // Two rotations within one second must not overwrite each other's file.
        for (int n = 1; Nox::Utils::isFileExists(rotated) || Nox::Utils::isFileExists(rotated + L".gz"); ++n)
            rotated = format(L"%ls_%d%ls", stamp.c_str(), n, LogExtension);
        if (keep >= 0)
            pruneDatedFiles(folder, keep);
    } else {
        rotated = format(L"%ls%ls%ls%ls", folder.c_str(), LogBaseName, L".old", LogExtension);
    }
    // CompressFuture removes its source by name when it is done; without the wait it could remove
    // the file that is renamed to that name here.
    const std::string target = wstr_to_utf8(rotated);
    // The fixed old name may still be under compression from the last rotation.
    for (const auto &task : CompressFutures)
        if (task->name() == target)
            task->wait();
    if (std::rename(wstr_to_utf8(m_path).c_str(), target.c_str()) != 0)
        return;
    if (m_compress)
        CompressFutures.push_back(std::make_unique<Nox::Utils::CompressFuture>(target));
}

// Logs bytes as hex with their count. A negative total means length is the whole; otherwise both
// are shown, as in (2/10 bytes). With null bytes the count still appears.
void formatted_log_t::write_dmp(int level, const std::wstring &title, const unsigned char *bytes,
                                int length, int total)
{
    if (!isLogLevelActive(level))
        return;
    std::wstring text = title + L" ";
    for (int i = 0; bytes && i < length; ++i) {
        push_hex(text, bytes[i]);
        text.push_back(L' ');
    }
    text += total < 0 ? format(L"%ls (%d bytes total)", L"", length)
                      : format(L"%ls (%d/%d bytes)", L"", length, total);
    // Passed as an argument, not as the format, so a percent sign in the title stays plain text.
    write_log(level, L"%ls", text.c_str());
}

void formatted_log_t::write_dmp_dbg(const std::wstring &title, const unsigned char *bytes, int length,
                                    int total)
{
    write_dmp(3, title, bytes, length, total);
}

// A message passes when its level is not above the setting: at 3, levels 0 to 3 are written and 4
// is not. Level 0 passes at any setting.
bool formatted_log_t::isLogLevelActive(int level) const
{
    return level <= effectiveLevel(m_logLvl);
}

bool formatted_log_t::isNetLogLevelActive(int level) const
{
    int netLevel = 0;
    std::string address;
    int port = 0;
    Nox::Utils::get_net_log_params(netLevel, address, port);
    // Unlike the file's level, a setting of 0 or above 4 lets nothing pass.
    return netLevel >= 1 && netLevel <= 4 && level <= netLevel;
}

void formatted_log_t::setLogLvl(int level)
{
    m_logLvl = level;
}

void formatted_log_t::resetLogLvl()
{
    m_logLvl = m_configLogLvl;
}

std::wstring formatted_log_t::fileName() const
{
    ScopedCriticalSectionLocker locker(m_lock);
    return m_path;
}

bool formatted_log_t::isDumpTID() const
{
    return true;
}

// The file is closed so that the next line opens the new path. The level comes from readLevel,
// since get_log_level keeps its first answer. Rotation size and compression stay as constructed.
void formatted_log_t::reloadConfig()
{
    ScopedCriticalSectionLocker locker(m_lock);
    m_path = logPath();
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_logLvl = m_configLogLvl = readLevel();
}

int formatted_log_t::writeToNetLog(const std::string &text)
{
    // Built at the first call and kept; a null channel stands for a level of 0 or less.
    static const std::unique_ptr<c_netlog> channel = []() -> std::unique_ptr<c_netlog> {
        int level = 0;
        std::string address;
        int port = 0;
        Nox::Utils::get_net_log_params(level, address, port);
        if (level <= 0)
            return nullptr;
        return std::make_unique<c_netlog>(address, port);
    }();
    return channel ? channel->send(text) : 0;
}

formatted_log_t &log()
{
    static formatted_log_t instance;
    return instance;
}

// Writes the entry line now and the exit line in the destructor. Each tests the level for itself,
// so a change in between can leave one without the other.
scoped_logger::scoped_logger(int level, const char *function, const wchar_t *format, ...)
    : m_function(utf8_to_wstr(function ? function : ""))
    , m_level(level)
{
    formatted_log_t &file = log();
    if (!file.isLogLevelActive(level) && !file.isNetLogLevelActive(level))
        return;
    va_list args;
    va_start(args, format);
    const std::wstring arguments = Nox::Utils::String::vformat(format, args);
    va_end(args);
    file.write_log(level, L">> %ls() %ls", m_function.c_str(), arguments.c_str());
}

scoped_logger::~scoped_logger()
{
    formatted_log_t &file = log();
    if (file.isLogLevelActive(m_level) || file.isNetLogLevelActive(m_level))
        file.write_log(m_level, L"<< %ls()", m_function.c_str());
}

c_netlog::c_netlog(const std::string &address, int port)
    : m_sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    , m_port(htons(static_cast<std::uint16_t>(port)))
{
    in_addr parsed{};
    // Takes dotted IPv4 numbers, no host names.
    if (inet_pton(AF_INET, address.c_str(), &parsed) == 1) {
        m_address = parsed.s_addr;
    } else if (m_sock >= 0) {
        // No address, no sending: 0.0.0.0 would quietly mean this machine.
        ::close(m_sock);
        m_sock = -1;
    }
}

c_netlog::~c_netlog()
{
    if (m_sock >= 0)
        ::close(m_sock);
    m_sock = -1;
}

int c_netlog::send(const std::string &text)
{
    if (m_sock < 0)
        return 0;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Address and port were stored in network byte order, so they are copied unchanged.
    target.sin_addr.s_addr = m_address;
    target.sin_port = m_port;
    const ssize_t sent = ::sendto(m_sock, text.data(), text.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&target), sizeof target);
    return sent > 0 ? static_cast<int>(sent) : 0;
}

namespace Nox {
namespace Utils {

CompressFuture::CompressFuture(const std::string &name)
    : m_name(name)
    , m_thread(AbstractThread::create(this, false))
{
    // Started in the body, when the name is already set, because thread_routine uses it at once.
    m_thread->start_thread(0, 1);
}

CompressFuture::~CompressFuture()
{
    m_thread.reset();
}

// Packs the file into one of the same name with .gz added, and removes the source only after
// everything was read, written and closed without error.
void CompressFuture::thread_routine()
{
    const std::string target = m_name + ".gz";
    bool written = false;
    const int source = openPrivate(m_name, O_RDONLY);
    const int fd = source < 0 ? -1 : openPrivate(target, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd >= 0) {
        gzFile gz = gzdopen(fd, "wb");
        if (gz) {
            written = true;
            char block[CompressBlock];
            ssize_t got;
            while ((got = ::read(source, block, sizeof block)) > 0) {
                if (gzwrite(gz, block, static_cast<unsigned>(got)) != got) {
                    written = false;
                    break;
                }
            }
            if (got < 0)
                written = false;
            // gzclose writes out the remaining data and closes fd, so its result decides as well.
            if (gzclose(gz) != Z_OK)
                written = false;
        } else {
            ::close(fd);
        }
        // Half a compressed file is worse than none: the source stays instead.
        if (!written)
            ::unlink(target.c_str());
    }
    if (source >= 0)
        ::close(source);
    if (written)
        ::unlink(m_name.c_str());
    // Set on failure too: it tells that the work ended, not that it succeeded.
    m_finished = true;
}

bool CompressFuture::isFinished() const
{
    return m_finished;
}

const std::string &CompressFuture::name() const
{
    return m_name;
}

void CompressFuture::wait()
{
    m_thread->stop_thread();
}

int get_log_level()
{
    static const int level = readLevel();
    return level;
}

// Sets level on each call, but address and port keep the caller's values when the settings did not
// parse. Level 3 with port "abc" gives level 0, while an empty port is valid and gives port 0. The
// address is not checked here.
void get_net_log_params(int &level, std::string &address, int &port)
{
    struct Params {
        int level = 0;
        std::string address;
        int port = 0;
        bool valid = false;
    };
    static const Params params = [] {
        Params p;
        bool ok = false;
        p.level = fromWString<int>(getenv(L"ULVAR9_NETLOG_LVL"), &ok);
        if (!ok) {
            p.level = 0;
            return p;
        }
        p.address = wstr_to_utf8(getenv(L"ULVAR9_NETLOG_IP"));
        const std::wstring portText = getenv(L"ULVAR9_NETLOG_PORT");
        if (!portText.empty()) {
            p.port = fromWString<int>(portText, &ok);
            if (!ok) {
                p.level = 0;
                return p;
            }
        }
        p.valid = true;
        return p;
    }();
    level = params.level;
    if (params.valid) {
        address = params.address;
        port = params.port;
    }
}

void logSystemInfo()
{
    std::string version;
    {
        std::ifstream in("/proc/version");
        std::getline(in, version);
    }
    std::string processor;
    {
        std::ifstream in("/proc/cpuinfo");
        std::string line;
        while (std::getline(in, line)) {
            const size_t colon = line.find(": ");
            if (line.find("model name") != std::string::npos && colon != std::string::npos) {
                // Skips the colon and the space; the first processor listed stands for all of
                // them.
                processor = line.substr(colon + 2);
                break;
            }
        }
    }
    std::wstring memory;
    struct sysinfo info{};
    if (sysinfo(&info) == 0) {
        const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
        // sysinfo counts in units of mem_unit bytes: 2097152 units of 4096 bytes are 8192 MiB.
        auto mib = [unit](unsigned long long value) { return static_cast<int>(value * unit >> 20); };
        memory = format(L"Ram = %d / %d, Swap = %d / %d, High = %d / %d", mib(info.totalram),
                        mib(info.freeram), mib(info.totalswap), mib(info.freeswap),
                        mib(info.totalhigh), mib(info.freehigh));
    }
    formatted_log_t &file = log();
    file.write_log(2, L"Информация о системе");
    file.write_log(2, L"Версия ОС: %ls", escape_log_text(utf8_to_wstr(version)).c_str());
    file.write_log(2, L"Центральный процессор: %ls", escape_log_text(utf8_to_wstr(processor)).c_str());
    file.write_log(2, L"Оперативная память: %ls", memory.c_str());
    file.write_log(2, L"");
}

void logCompilerInfo()
{
    formatted_log_t &file = log();
    file.write_log(2, L"Информация о компиляторе");
    file.write_log(2, L"Компилятор GCC. Версия: %d.%d.%d", __GNUC__, __GNUC_MINOR__,
                   __GNUC_PATCHLEVEL__);
    file.write_log(2, L"");
}

// Replaces control characters by a hex form, so a line break inside a value cannot split a log
// line in two.
std::wstring escape_log_text(const std::wstring &text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if ((c >= 0 && c < 0x20) || c == 0x7F)
            push_hex_char(out, c);
        else
            out.push_back(c);
    }
    return out;
}

// Goes by case-sensitive parts of the name: a new secret setting must contain Password or
// AccessCode to be masked.
bool isSecretSetting(const std::wstring &name)
{
    return name.find(L"Password") != std::wstring::npos || name.find(L"AccessCode") != std::wstring::npos;
}

std::wstring settingLogText(const std::wstring &name, const std::wstring &value)
{
    // The mask has one fixed length, so it does not tell how long the value is.
    return isSecretSetting(name) ? std::wstring(L"********") : escape_log_text(value);
}

} // namespace Utils
} // namespace Nox
