#pragma once
// The register driver against the register model, over a real link: protocol
// version 2 on a pseudo-terminal, version 3 on loopback TCP.

#include "drivercodes.h"
#include "driverclock.h"
#include "ovra20protocol.h"
#include "ovra30protocol.h"
#include "ovradrv.h"
#include "ovradrvnew.h"
#include "registermodel.h"
#include "settings.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using regnemu::Bytes;
namespace Cmd = regnemu::Cmd;

enum class Wire { V2Pty, V3Tcp };
std::string wireName(Wire wire);
// The same as a test name.
std::string wireTestName(Wire wire);

// Virtual time: a sleep advances the clock at once, so the long waits of the
// driver cost nothing and their length can be checked.
class FastClock : public Nox::Regn::DriverClock
{
public:
    long long now() override { return now_; }
    void sleep(int ms) override;
    long long slept() const { return slept_; }

private:
    std::atomic<long long> now_{1000000};
    std::atomic<long long> slept_{0};
};

// One exchange as the driver asked the protocol for it.
struct Asked {
    Bytes command;
    int flags;
    int timeout;
};

// Records every exchange the driver asks of the protocol, then runs it.
template <class P>
class Recording : public P
{
public:
    CmdBuf query(const CmdBuf &command, int timeout, int flags) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            asked_.push_back({Bytes(command.begin(), command.end()), flags, timeout});
        }
        return P::query(command, timeout, flags);
    }
    std::vector<Asked> asked() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Asked> asked_;
};

// The model-table flag of the fiscal-storage models: the rig drives them with
// their own driver.
constexpr int kFiscalStorageFlag = 0x400;

// Makes the driver under test (a derived one where a test needs it).
using DriverFactory = std::function<Nox::Regn::Ovra::OvraDrv *(int model, int modelFlags, const Nox::Regn::Tables *,
                                                                  Nox::Regn::Ovra::OvraProtocol *)>;

class DeviceRig
{
public:
    // The model's caption and value lists come from `tables` (none by default);
    // ofdPort: the relay's transport setting.
    explicit DeviceRig(Wire wire, int model = 14, int modelFlags = 0x199,
                       const Nox::Regn::Tables *tables = nullptr, DriverFactory factory = nullptr,
                       const wchar_t *ofdPort = L"NONE");
    DeviceRig(Wire wire, int model, int modelFlags, const wchar_t *ofdPort)
        : DeviceRig(wire, model, modelFlags, nullptr, nullptr, ofdPort)
    {
    }
    ~DeviceRig();

    // Commands the register executed since the last call.
    std::vector<Bytes> commands();
    // The first bytes of each executed command.
    std::vector<int> codes();
    // Exchanges the driver asked for since the last call.
    std::vector<Asked> asked();
    // Runs f and returns the code it raised (0 when it returned).
    template <class F>
    int run(F &&f)
    {
        return codeOf(std::forward<F>(f));
    }

    Wire wire;
    regnemu::RegisterModel model;
    std::unique_ptr<regnemu::Link> link;
    std::unique_ptr<regnemu::Emulator> emulator;
    FastClock clock;
    std::unique_ptr<Nox::Regn::Ovra::OvraDrv> drv;
    Properties props;

private:
    std::function<std::vector<Asked>()> asked_;
    size_t seen_ = 0;
    size_t askedSeen_ = 0;
};

const std::vector<Wire> &bothWires();

// The code and bad parameter a call raises ({0, 0} when it returned).
struct Failure {
    int code;
    int param;
    bool operator==(const Failure &o) const { return code == o.code && param == o.param; }
};
template <class F>
Failure failureOf(F &&f)
{
    try {
        f();
    } catch (const Nox::Exception &e) {
        return {e.code(), e.param()};
    }
    return {0, 0};
}
inline std::ostream &operator<<(std::ostream &out, const Failure &f)
{
    return out << f.code << "/" << f.param;
}
CmdBuf bytes(std::initializer_list<unsigned char> list);
