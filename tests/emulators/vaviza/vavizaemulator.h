#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vavizafault.h"
#include "vavizalink.h"
#include "vavizaregister.h"

// A register on a loopback TCP port or on a pseudo-terminal, served by its
// own thread. Every accessor is safe to call from any thread while it runs.
namespace vavizaemu {

constexpr uint16_t kDefaultTcpPort = 7778;

class Emulator
{
public:
    explicit Emulator(const RegisterState &initial = RegisterState());
    ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // Listens on a loopback address (127.0.0.0/8 only); port 0 picks a free one.
    bool startTcp(const std::string &address = "127.0.0.1", uint16_t port = kDefaultTcpPort);
    // Opens a pseudo-terminal in raw mode; the host opens ptyPath().
    bool startPty();
    void stop();
    bool running() const { return thread_.joinable(); }
    std::string error() const;       // why a start failed
    uint16_t port() const { return port_; }
    std::string address() const { return address_; }
    std::string ptyPath() const { return ptyPath_; }

    // Mirrors the journal into a text file, one line per entry, flushed.
    bool setRecordFile(const std::string &path);
    // Rewrites `path` with describeState() after every command (atomically,
    // through a temporary file beside it) and once now.
    bool setStateFile(const std::string &path);

    void addFault(const Fault &f);
    bool addFault(const std::string &script, std::string *error = nullptr);
    void clearFaults();
    std::vector<Fault> faults() const;
    // A register switched off (or back on): no reply to anything.
    void setSilent(bool silent);

    RegisterState state() const;
    // Runs `change` on the live state under the emulator's lock.
    void update(const std::function<void(RegisterState &)> &change);
    void loadPaper();

    std::vector<CommandRecord> commands() const;
    std::vector<LogEntry> log() const;
    Bytes received() const;
    Bytes sent() const;
    void clearJournal();
    // Hosts that connected so far, and whether one is connected now (on the
    // pseudo-terminal: whether anyone but the emulator has the slave open).
    unsigned connections() const { return connections_; }
    bool clientConnected() const { return clientFd_ >= 0 || ptyOpeners_ > 0; }

    // The tests' one bounded wait, for hosts that only have the emulator.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    bool waitForCommands(size_t count, int timeoutMs) const;

private:
    void run();
    void wake();
    void acceptClient();
    void dropClient(const char *why);
    void readInput(int fd);
    void watchPtyOpeners();
    bool writeStateFile();
    void writeOutput(const Bytes &b);
    bool startThread();

    mutable std::mutex mutex_;
    Register register_;
    FaultPlan faults_;
    Journal journal_;
    DeviceLink link_;

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int wakeFd_ = -1;
    int listenFd_ = -1;
    std::atomic<int> clientFd_{-1};
    int masterFd_ = -1;
    int slaveFd_ = -1;
    int inotifyFd_ = -1;
    std::atomic<int> ptyOpeners_{0};
    uint16_t port_ = 0;
    std::string address_;
    std::string ptyPath_;
    std::string stateFile_;
    std::string error_;
    std::atomic<unsigned> connections_{0};
};

} // namespace vavizaemu
