#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A fiscal data operator server on 127.0.0.1: takes one connection at a time,
// records every byte it receives, sends what the test gives it and drops the
// connection on demand.
class FakeOfdServer
{
public:
    FakeOfdServer();
    ~FakeOfdServer();
    FakeOfdServer(const FakeOfdServer &) = delete;
    FakeOfdServer &operator=(const FakeOfdServer &) = delete;

    int port() const { return port_; }
    // Bytes received over all connections.
    std::string received() const;
    int accepted() const { return accepted_; }
    bool connected() const { return client_ >= 0; }
    // Sends on the current connection; false without one.
    bool send(const std::string &bytes);
    // Closes the current connection, after what was sent.
    void drop();

private:
    void serve();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<int> accepted_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};
