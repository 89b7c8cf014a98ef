#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace payterm {

// What the terminal does with a request.
enum class Outcome {
    Approve,           // ACK, then RESULT approved with its slip
    Decline,           // ACK, then RESULT declined
    Cancel,            // ACK, then ERROR CANCELLED
    Busy,              // ACK, then ERROR BUSY
    Silence,           // takes the request, answers nothing, not even ACK
    Garbage,           // ACK, then bytes that are no frame
    BadCheck,          // ACK, then RESULT frames with a wrong check, again after each NAK
    DropAfterRequest,  // takes the request and closes the connection
    Oversize,          // ACK, then a frame that runs on past its length
};

// One request the terminal took: its name and Key=Value fields, in order.
struct Request
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string value(const std::string &key) const;
    bool has(const std::string &key) const;
};

// A payment terminal on 127.0.0.1: frames STX, length (two bytes,
// big-endian), body, ETX, XOR of length and body; ACK or NAK per frame. Its
// framing is its own, written apart from the driver's. One connection is
// served at a time; PING always gets PONG.
class Terminal
{
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // Listens on 127.0.0.1 (port 0: any free one); false when it cannot.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }

    // The outcome for every later request of this name (AUTH, CONFIRM, SERVICE, REPORT-…).
    void setOutcome(const std::string &name, Outcome outcome);
    // Fields added to, or replacing, the fields of every RESULT.
    void setResultField(const std::string &key, const std::string &value);
    void setSlipLines(const std::vector<std::string> &lines);

    std::vector<Request> requests() const;
    int count(const std::string &name) const;
    // Waits (bounded) until `n` requests of this name arrived.
    bool waitForCount(const std::string &name, int n, int timeoutMs = 10000) const;
    // Frames of the driver with a wrong check (answered by NAK), and NAKs the driver sent.
    int badFramesReceived() const;
    int naksReceived() const;
    // A text of the requests for a person: card, account and track data masked.
    std::string transcript() const;

private:
    void acceptLoop();
    void serve(int connection);
    bool answer(int connection, const Request &request);
    bool sendResult(int connection, const std::string &body, bool badCheck);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Outcome> outcomes_;
    std::vector<std::pair<std::string, std::string>> resultFields_;
    std::vector<std::string> slipLines_;
    std::vector<Request> requests_;
    int badFrames_ = 0;
    int naks_ = 0;
    int listener_ = -1;
    int port_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// The byte helpers of the terminal's framing, for tests that speak it by hand.
std::string frame(const std::string &body, bool badCheck = false);
std::string masked(const std::string &key, const std::string &value);

}  // namespace payterm
