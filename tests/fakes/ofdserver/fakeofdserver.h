#pragma once

#include <atomic>
#include <cstdint>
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

    // What the server does with each whole document the register sends (the
    // emulated register's format): nothing, as by default; acknowledge it;
    // drop the connection without a word; send the first bytes of the
    // acknowledgement and drop; acknowledge another document.
    enum class Answer { None, Acknowledge, DropBeforeAck, CutAck, WrongAck };
    void answerDocuments(Answer answer) { answer_ = answer; }
    // Whole documents received, and the numbers of those acknowledged, in order.
    int documents() const { return documents_; }
    std::vector<uint32_t> acknowledged() const;

private:
    void serve();
    // Serving thread: the documents' answers.
    void answer(int fd, const std::string &bytes);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<int> accepted_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string received_;
    std::atomic<Answer> answer_{Answer::None};
    std::atomic<int> documents_{0};
    // The current connection's bytes not yet read as a document.
    std::string pending_;
    std::vector<uint32_t> acknowledged_;
    std::thread thread_;
};
