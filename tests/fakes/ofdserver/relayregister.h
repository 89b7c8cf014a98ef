#pragma once

#include "abstractiodevice.h"
#include "driverclock.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The register's side of the relay protocol over an in-memory byte device:
// records each unit the host writes (with the time on the relay's clock) and
// hands the host the bytes a test queues, as far as they have arrived.
class RelayRegister : public AbstractIODevice
{
public:
    struct Unit {
        int tag;
        std::string value;
        long long at;
    };
    explicit RelayRegister(Nox::Regn::DriverClock &clock) : clock_(clock) {}

    // Bytes the register sends to the host.
    void queue(const std::string &bytes);
    void queueUnit(int tag, const std::string &value);
    std::vector<Unit> units() const;
    // Queued bytes the host has not read yet.
    size_t unread() const;
    // The units with this tag.
    std::vector<Unit> units(int tag) const;
    int opened() const { return opened_; }
    // When the last open happened, on the relay's clock.
    long long openedAt() const { return openedAt_; }
    void failWrites(int times) { failingWrites_ = times; }
    void loseConnection() { lost_ = true; }

    int read(void *buffer, int n) override;
    int write(const void *data, int n) override;
    int init(const Settings &) override { return 0; }
    int open() override;
    int close() override;
    bool enabled() const override { return enabled_; }
    int clsid() const override { return 0; }
    bool isConnectionLost() override { return lost_; }

private:
    Nox::Regn::DriverClock &clock_;
    mutable std::mutex mutex_;
    std::string pending_;
    std::vector<Unit> units_;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> lost_{false};
    std::atomic<int> opened_{0};
    std::atomic<long long> openedAt_{0};
    std::atomic<int> failingWrites_{0};
};
