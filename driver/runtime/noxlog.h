#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "noxthread.h"

// The driver library's one text log per process.
class formatted_log_t : public AbstractRoutine
{
public:
    formatted_log_t();
    virtual ~formatted_log_t();
    formatted_log_t(const formatted_log_t &) = delete;
    formatted_log_t &operator=(const formatted_log_t &) = delete;

    void thread_routine() override;

    // A wide printf format: "%ls" for wide texts, "%s" for narrow ones.
    void write_log(int level, const wchar_t *format, ...);
    void vwrite_log(int level, const wchar_t *format, va_list args);
    // "title XX XX  (n bytes total)" or "title XX XX  (n/total bytes)".
    void write_dmp(int level, const std::wstring &title, const unsigned char *bytes, int length,
                   int total);
    void write_dmp_dbg(const std::wstring &title, const unsigned char *bytes, int length, int total);

    bool isLogLevelActive(int level) const;
    bool isNetLogLevelActive(int level) const;
    void setLogLvl(int level);
    void resetLogLvl();
    std::wstring fileName() const;
    bool isDumpTID() const;
    void reloadConfig();
    int writeToNetLog(const std::string &text);

private:
    void rotateIfNeeded();
    bool openFile();

    std::unique_ptr<AbstractCriticalSection> m_lock;
    std::wstring m_path;
    std::unique_ptr<AbstractThread> m_flushThread;
    std::FILE *m_file = nullptr;
    bool m_compress = true;
    std::atomic<int> m_logLvl{4};
    int m_configLogLvl = 4;
    std::uint64_t m_rotationSize = 52428800;
};

formatted_log_t &log();

// Writes ">> name() args" when built and "<< name()" when the scope ends.
class scoped_logger
{
public:
    scoped_logger(int level, const char *function, const wchar_t *format, ...);
    virtual ~scoped_logger();

private:
    std::wstring m_function;
    int m_level;
};

// The UDP network log channel.
class c_netlog
{
public:
    c_netlog(const std::string &address, int port);
    ~c_netlog();
    c_netlog(const c_netlog &) = delete;
    c_netlog &operator=(const c_netlog &) = delete;
    int send(const std::string &text);

private:
    int m_sock = -1;
    std::uint32_t m_address = 0;
    std::uint16_t m_port = 0;
};

namespace Nox {
namespace Utils {

// Compresses one rotated log file to "<name>.gz" on its own thread; the
// source is deleted only when the compressed file was written completely.
class CompressFuture : public AbstractRoutine
{
public:
    explicit CompressFuture(const std::string &name);
    virtual ~CompressFuture();
    void thread_routine() override;
    bool isFinished() const;
    const std::string &name() const;
    void wait();

private:
    std::string m_name;
    std::unique_ptr<AbstractThread> m_thread;
    std::atomic<bool> m_finished{false};
};

int get_log_level();
void get_net_log_params(int &level, std::string &address, int &port);
void logSystemInfo();
void logCompilerInfo();

// Outside text made safe for one log line: control characters become "#XX ".
std::wstring escape_log_text(const std::wstring &text);
// Settings holding secrets are never written in clear.
bool isSecretSetting(const std::wstring &name);
std::wstring settingLogText(const std::wstring &name, const std::wstring &value);

} // namespace Utils
} // namespace Nox
