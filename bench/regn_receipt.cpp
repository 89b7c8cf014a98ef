// A receipt of 20 positions (shift, opening, 20 registrations, a payment,
// closing) through the driver object's public interface against the register
// model on loopback TCP, with both link protocols. Each stage is measured
// against its floor, taken in the same run: a bare host replays the bytes the
// driver exchanged on a second register model in the same state over the
// same kind of line, and the pauses the driver must make (its clock counts
// them) are added. What the driver takes beyond that floor is its share.

#include "benchtable.h"
#include "driverclock.h"
#include "emulink.h"
#include "linkreplay.h"
#include "ovradrv.h"
#include "regn.h"
#include "settings.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReceipts = 20;
constexpr int kPositions = 20;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The driver's clock, counting the pauses the driver makes on purpose.
class CountingClock : public Nox::Regn::DriverClock
{
public:
    long long now() override { return system()->now(); }
    void sleep(int ms) override
    {
        slept_ += ms;
        system()->sleep(ms);
    }
    long long slept() const { return slept_; }

private:
    std::atomic<long long> slept_{0};
};

struct Wire {
    const char *name;
    int model;
    int protocol;  // the settings' choice: 1 version 2, 2 version 3
    bool fiscalStorage;
};

// One stage of one receipt: where its bytes lie in the conversation, its
// wall time and the pauses the driver made in it.
struct Stage {
    size_t from = 0, to = 0;
    double wallMs = 0;
    double pausedMs = 0;
    double cpuMs = 0;  // the calling thread's own CPU time: the driver's work
    size_t commands = 0;
};

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}
enum { Shift, Positions, Closing, StageCount };

class ReceiptRun
{
public:
    explicit ReceiptRun(const Wire &wire) : wire_(wire), recorded_(line_), register_(wire.protocol, recorded_) {}
    ~ReceiptRun()
    {
        // The driver goes before the register it talks to.
        regn_.reset();
    }

    bool enable()
    {
        Settings settings;
        settings.set(L"Model", wire_.model).set(L"Protocol", wire_.protocol).set(L"AccessPassword", 0);
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", line_.port());
        std::wstring text;
        settings.saveTo(text, Nox::Regn::Regn::kSettingsVersion);
        if (regn_->put_DeviceSettings(text.c_str()) != 0 || regn_->put_DeviceEnabled(1) != 0)
            return false;
        auto *driver = dynamic_cast<Nox::Regn::Ovra::OvraDrv *>(regn_->testDriver());
        if (driver)
            driver->setClock(&clock_);
        return driver != nullptr;
    }

    // One receipt, stage by stage; false when a command failed.
    bool receipt(Stage (&stages)[StageCount])
    {
        const auto stage = [&](Stage &into, const std::function<bool()> &commands) {
            into.from = recorded_.mark();
            const long long slept = clock_.slept();
            const size_t executed = register_.executed();
            const double cpu = threadCpuMs();
            const Clock::time_point start = Clock::now();
            const bool ok = commands();
            into.wallMs = msSince(start);
            into.cpuMs = threadCpuMs() - cpu;
            into.pausedMs = double(clock_.slept() - slept);
            into.commands = register_.executed() - executed;
            into.to = recorded_.mark();
            return ok;
        };
        const bool ok =
            stage(stages[Shift], [&] { return regn_->put_Caption(L"") == 0 && regn_->OpenSession() == 0; }) &&
            stage(stages[Positions], [&] {
                bool done = regn_->put_CheckType(1) == 0 && regn_->OpenCheck() == 0;
                for (int i = 0; done && i < kPositions; ++i) {
                    const double price = 10 + i;
                    done = regn_->put_Name((L"Товар " + std::to_wstring(i + 1)).c_str()) == 0 &&
                           regn_->put_Price(price) == 0 && regn_->put_Quantity(1) == 0 &&
                           regn_->put_Department(1) == 0 &&
                           (!wire_.fiscalStorage || regn_->put_PositionSum(price) == 0) &&
                           regn_->Registration() == 0;
                }
                return done;
            }) &&
            stage(stages[Closing], [&] {
                return regn_->put_TypeClose(0) == 0 && regn_->put_Summ(1000) == 0 && regn_->Payment() == 0 &&
                       regn_->CloseCheck() == 0;
            });
        if (!ok) {
            int code = 0;
            regn_->get_ResultCode(&code);
            std::fprintf(stderr, "%s: a command failed with %d\n", wire_.name, code);
        }
        return ok;
    }

    std::vector<Turn> conversation() const { return recorded_.turns(); }

private:
    Wire wire_;
    regnemu::TcpLink line_;
    RecordedLink recorded_;
    EmulatedRegister register_;
    CountingClock clock_;
    std::unique_ptr<Nox::Regn::Regn> regn_{new Nox::Regn::Regn};
};

// Per stage and for the whole receipt: the wall time beside its floor, and
// the driver's share beyond the floor.
struct Figures {
    explicit Figures(const std::string &what)
        : wall(what + ", wall"), floor(what + ", floor"), paused(what + ", prescribed pauses"),
          cpu(what + ", the driver's CPU on the calling thread"), commands(what + ", commands", ""),
          share(what + ", the driver's share beyond the floor", "%")
    {
    }
    void add(const Stage &s, double floorMs)
    {
        wall.add(s.wallMs);
        floor.add(floorMs);
        paused.add(s.pausedMs);
        cpu.add(s.cpuMs);
        commands.add(double(s.commands));
        share.add(floorMs > 0 ? 100 * (s.wallMs - floorMs) / floorMs : 0);
    }
    void print(BenchTable &table) const
    {
        table.reference(commands);
        table.reference(floor);
        if (paused.median() > 0)
            table.reference(paused);
        table.row(wall, "floor (bare host replay + prescribed pauses)", floor.median());
        table.row(cpu, "wall beyond the floor", wall.median() - floor.median());
        table.reference(share);
    }
    Samples wall, floor, paused, cpu, commands, share;
};

bool measure(const Wire &wire, BenchTable &table)
{
    std::vector<std::array<Stage, StageCount>> receipts;
    std::vector<Turn> turns;
    {
        ReceiptRun run(wire);
        if (!run.enable()) {
            std::fprintf(stderr, "%s: the register could not be enabled\n", wire.name);
            return false;
        }
        for (int i = 0; i < kReceipts; ++i) {
            Stage stages[StageCount];
            if (!run.receipt(stages))
                return false;
            receipts.push_back({stages[0], stages[1], stages[2]});
        }
        turns = run.conversation();
    }

    // The floor: the same conversation from a bare host, on a register in the same state.
    std::vector<TurnRange> ranges;
    for (const auto &stages : receipts)
        for (const Stage &s : stages)
            ranges.push_back({s.from, s.to});
    std::vector<double> replayed;
    int differing = 0;
    std::string error;
    if (!replayFloors(wire.protocol, 0, turns, ranges, replayed, differing, error)) {
        std::fprintf(stderr, "%s: the replay stopped: %s\n", wire.name, error.c_str());
        return false;
    }
    const std::string name = wire.name;
    Figures whole(name + ": receipt"), shift(name + ": shift opening"),
        positions(name + ": opening and " + std::to_string(kPositions) + " positions"),
        closing(name + ": payment and closing");
    Figures *byStage[StageCount] = {&shift, &positions, &closing};
    size_t next = 0;
    for (const auto &stages : receipts) {
        Stage sum;
        double floorMs = 0;
        for (int k = 0; k < StageCount; ++k) {
            const Stage &s = stages[size_t(k)];
            const double floor = replayed[next++] + s.pausedMs;
            byStage[k]->add(s, floor);
            sum.wallMs += s.wallMs;
            sum.pausedMs += s.pausedMs;
            sum.cpuMs += s.cpuMs;
            sum.commands += s.commands;
            floorMs += floor;
        }
        whole.add(sum, floorMs);
    }
    for (const Figures *f : {&whole, &shift, &positions, &closing})
        f->print(table);
    if (differing > 0)
        table.note(name + ": " + std::to_string(differing) +
                   " register answers of the replay had the right length but other bytes");
    return true;
}

}  // namespace

int main()
{
    char folder[] = "/tmp/regn-receipt-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("ULVAR9_LOG_DIR", folder, 1);
    ::setenv("ULVAR9_LOG_LVL", "0", 1);

    const Wire wires[] = {{"protocol 2, model 27", 27, 1, false}, {"protocol 3, model 61", 61, 2, true}};
    BenchTable table;
    bool ok = true;
    for (const Wire &wire : wires)
        ok = measure(wire, table) && ok;
    table.note(std::to_string(kReceipts) + " receipts of " + std::to_string(kPositions) +
               " positions each; goal: the positions within 20 % beyond the floor, the whole receipt "
               "within 20 % beyond the floor with its prescribed pauses");
    table.print();
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
