// A receipt of 20 positions (shift, opening, 20 registrations, a payment,
// closing) through the driver object's public interface against the register
// model on loopback TCP, with both link protocols. Prints the wall time of a
// receipt, the time its bytes spent on the line (from the first byte of each
// command to the last byte of its exchange, summed), and the difference: what
// the driver itself adds.

#include "benchtable.h"
#include "emulink.h"
#include "regn.h"
#include "registermodel.h"
#include "settings.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using regnemu::Bytes;

constexpr int kReceipts = 20;
constexpr int kPositions = 20;

// The register's end of the line, noting when each byte passed and when the
// register executed each command.
class TimedLink : public regnemu::Link
{
public:
    explicit TimedLink(regnemu::Link &line) : line_(line) {}

    bool readByte(uint8_t &b, int ms) override
    {
        if (!line_.readByte(b, ms))
            return false;
        note(events_);
        return true;
    }
    void write(const Bytes &bytes) override
    {
        line_.write(bytes);
        note(events_);
    }
    regnemu::Responder timing(regnemu::Responder responder)
    {
        return [this, responder](const Bytes &command) {
            note(executed_);
            return responder(command);
        };
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
        executed_.clear();
    }
    // The line time of the commands since the last clear: their whole stretch
    // less the longest pause between each two executed commands, which is the
    // driver's own work between them.
    double lineMs() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_.empty())
            return 0;
        Clock::duration total = events_.back() - events_.front();
        for (size_t k = 1; k < executed_.size(); ++k) {
            Clock::duration longest{0};
            Clock::time_point previous = executed_[k - 1];
            for (const Clock::time_point &t : events_) {
                if (t <= executed_[k - 1] || t > executed_[k])
                    continue;
                longest = std::max(longest, t - previous);
                previous = t;
            }
            total -= longest;
        }
        return std::chrono::duration<double, std::milli>(total).count();
    }

private:
    void note(std::vector<Clock::time_point> &into)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        into.push_back(Clock::now());
    }

    regnemu::Link &line_;
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> events_;
    std::vector<Clock::time_point> executed_;
};

struct Wire {
    const char *name;
    int model;
    int protocol;  // the settings' choice: 1 version 2, 2 version 3
    bool fiscalStorage;
};

class ReceiptRun
{
public:
    explicit ReceiptRun(const Wire &wire) : wire_(wire), timed_(tcp_)
    {
        if (wire.protocol == 1)
            emulator_.reset(new regnemu::V2Emulator(timed_, timed_.timing(model_.responder())));
        else
            emulator_.reset(new regnemu::V3Emulator(timed_, timed_.timing(model_.responder())));
    }
    ~ReceiptRun()
    {
        // The driver goes before the register it talks to.
        regn_.reset();
    }

    bool enable()
    {
        Settings settings;
        settings.set(L"Model", wire_.model).set(L"Protocol", wire_.protocol).set(L"AccessPassword", 0);
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", tcp_.port());
        std::wstring text;
        settings.saveTo(text, Nox::Regn::Regn::kSettingsVersion);
        return regn_->put_DeviceSettings(text.c_str()) == 0 && regn_->put_DeviceEnabled(1) == 0;
    }

    // The stages of one receipt; each has its wall time and its line time.
    struct Stage {
        double wallMs = 0;
        double lineMs = 0;
    };
    enum { Shift, Positions, Closing, StageCount };

    // One receipt, stage by stage; false when a command failed.
    bool receipt(Stage (&stages)[StageCount])
    {
        const auto stage = [&](Stage &into, const std::function<bool()> &commands) {
            timed_.clear();
            const Clock::time_point start = Clock::now();
            const bool ok = commands();
            into.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            into.lineMs = timed_.lineMs();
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

private:
    Wire wire_;
    regnemu::RegisterModel model_;
    regnemu::TcpLink tcp_;
    TimedLink timed_;
    std::unique_ptr<regnemu::Emulator> emulator_;
    std::unique_ptr<Nox::Regn::Regn> regn_{new Nox::Regn::Regn};
};

// Per stage and for the whole receipt: the time on the line, the wall time
// beside it and the driver's share of the wall time.
struct Figures {
    Figures(const std::string &what)
        : line(what + ", on the line"), wall(what + ", wall"), share(what + ", the driver's share", "%")
    {
    }
    void add(double wallMs, double lineMs)
    {
        wall.add(wallMs);
        line.add(lineMs);
        share.add(wallMs > 0 ? 100 * (wallMs - lineMs) / wallMs : 0);
    }
    void print(BenchTable &table) const
    {
        table.reference(line);
        table.row(wall, "on the line", line.median());
        table.reference(share);
    }
    Samples line, wall, share;
};

bool measure(const Wire &wire, BenchTable &table)
{
    ReceiptRun run(wire);
    if (!run.enable()) {
        std::fprintf(stderr, "%s: the register could not be enabled\n", wire.name);
        return false;
    }
    const std::string name = wire.name;
    Figures whole(name + ": receipt"), shift(name + ": shift opening"),
        positions(name + ": opening and " + std::to_string(kPositions) + " positions"),
        closing(name + ": payment and closing");
    Figures *byStage[ReceiptRun::StageCount] = {&shift, &positions, &closing};
    for (int i = 0; i < kReceipts; ++i) {
        ReceiptRun::Stage stages[ReceiptRun::StageCount];
        if (!run.receipt(stages))
            return false;
        double wallMs = 0, lineMs = 0;
        for (int k = 0; k < ReceiptRun::StageCount; ++k) {
            byStage[k]->add(stages[k].wallMs, stages[k].lineMs);
            wallMs += stages[k].wallMs;
            lineMs += stages[k].lineMs;
        }
        whole.add(wallMs, lineMs);
    }
    for (const Figures *f : {&whole, &shift, &positions, &closing})
        f->print(table);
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
               " positions each; goal: the driver's share under 2 %");
    table.print();
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
