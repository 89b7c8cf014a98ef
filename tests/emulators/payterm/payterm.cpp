/*
 * Plays a payment terminal on a loopback TCP port, with one thread that accepts connections and
 * serves them one at a time. Incoming bytes gather until a frame is whole; a sound one is
 * recorded, announced to waiting callers and answered according to the outcome set for its name,
 * and a damaged one gets a NAK. A result frame is sent again when the driver replies with NAK. One
 * mutex guards the outcomes, the recorded requests and the counters, so callers may change or read
 * them while the thread runs. It is not held during network calls, which keeps a slow peer from
 * blocking those callers.
 */
#include "payterm.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace payterm {

namespace {

const char Stx = 0x02, Etx = 0x03, Ack = 0x06, Nak = 0x15;
// How long the terminal waits for the driver's ACK of an answer, and how
// often it looks whether it is being stopped.
const int AnswerAckWaitMs = 5000;
const int StopCheckMs = 50;
// Answers sent again after the driver's NAKs.
const int MaxResends = 4;
const size_t GarbageBytes = 300;
// More than 65535, the largest size the two length bytes of a frame can announce.
const size_t OversizeBytes = 70000;

// send() may take only part of the data, so the loop goes on from the count already sent and
// repeats a call interrupted by a signal. MSG_NOSIGNAL turns writing to a closed connection into
// an error return; otherwise SIGPIPE could end the whole process.
bool sendAll(int socket, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// One byte within the wait: 1 read, 0 none came, -1 the peer is gone.
int readByte(int socket, char &byte, int timeoutMs)
{
    pollfd p{socket, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    // A failed poll, for instance one interrupted by a signal, counts as no byte yet, and callers
    // handle it like a timeout.
    if (r <= 0)
        return 0;
    const ssize_t n = ::recv(socket, &byte, 1, 0);
    return n == 1 ? 1 : -1;
}

// The first line is the request's name and the others are key=value pairs, with blank lines
// skipped: "AUTH\nSumm=100\n" gives the name AUTH and one field. A later line without an equals
// sign, or an empty name, makes the whole request invalid.
bool parseRequest(const std::string &body, Request &out)
{
    size_t start = 0;
    bool first = true;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string line = body.substr(start, end - start);
        start = end + 1;
        if (first) {
            out.name = line;
            first = false;
        } else if (!line.empty()) {
            // The split is at the first equals sign, so a value may contain more of them: "A=b=c"
            // gives the key A and the value "b=c".
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                return false;
            out.fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return !out.name.empty();
}

}  // namespace

// Gives the first field with this key, or an empty string when there is none. An empty value looks
// the same as a missing one here, and has() tells them apart.
std::string Request::value(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return f.second;
    return std::string();
}

bool Request::has(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return true;
    return false;
}

// Builds STX, two length bytes with the high one first, the body, ETX and a check byte. The check
// is the XOR of the length bytes and the body, without STX and ETX: for "PONG\n" the length is 00
// 05 and the check is 0x19. The body must not exceed 65535 bytes to fit its length field.
std::string frame(const std::string &body, bool badCheck)
{
    const unsigned char high = (unsigned char)(body.size() >> 8), low = (unsigned char)(body.size() & 0xFF);
    unsigned char x = high ^ low;
    for (unsigned char c : body)
        x ^= c;
    // XOR with a nonzero constant changes any value, so the damaged check can never match by
    // chance.
    if (badCheck)
        x ^= 0x5A;
    return std::string(1, Stx) + char(high) + char(low) + body + Etx + char(x);
}

// Hides card data for the transcript: track data is replaced whole, and a card number keeps its
// first six and last four characters. Sixteen characters thus show six stars in the middle. Other
// fields pass unchanged.
std::string masked(const std::string &key, const std::string &value)
{
    if (key == "Track1" || key == "Track2")
        return value.empty() ? value : "<скрыто>";
    if (key != "AccountNumber" && key != "CardNumber")
        return value;
    // With ten characters or fewer, the first six and the last four would together reveal the
    // whole number, so all of it is starred.
    if (value.size() <= 10)
        return std::string(value.size(), '*');
    return value.substr(0, 6) + std::string(value.size() - 10, '*') + value.substr(value.size() - 4);
}

Terminal::Terminal() = default;

// Destroying a std::thread that is still joinable terminates the program, so the thread is stopped
// first. Calling stop() earlier does no harm: the thread is then no longer joinable and the
// listener is -1.
Terminal::~Terminal()
{
    stop();
}

bool Terminal::start(int port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return false;
    // Lets a restarted terminal take the same port while old connections on it are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof address;
    // getsockname() reads back the address actually bound, which matters for port 0, where the
    // system chooses the number. If any of the three calls fails, the socket is closed and no
    // thread is started.
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0 ||
        ::listen(listener_, 4) < 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) < 0) {
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses listener_ without the mutex and needs it already set.
    thread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Sets the flag, waits for the thread and then closes the listener. The wait is usually about one
// StopCheckMs, but can reach AnswerAckWaitMs while an answer is waiting for its ACK.
void Terminal::stop()
{
    {
        // The lock ends with this block. Held during join(), it would keep the thread from reading
        // the flag, and neither side could go on.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable())
        thread_.join();
    // Closed only after the join, since until then the thread may still be polling this
    // descriptor.
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

// The outcome is looked up when a request is answered, so a change applies from the next answer
// on. A name without an outcome is approved.
void Terminal::setOutcome(const std::string &name, Outcome outcome)
{
    std::lock_guard<std::mutex> lock(mutex_);
    outcomes_[name] = outcome;
}

// A key set before gets its new value in place, so the fields keep the order in which they were
// first set.
void Terminal::setResultField(const std::string &key, const std::string &value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto &f : resultFields_)
        if (f.first == key) {
            f.second = value;
            return;
        }
    resultFields_.emplace_back(key, value);
}

// Replaces the slip of later results. An empty list brings back the slip that answer() makes up
// itself.
void Terminal::setSlipLines(const std::vector<std::string> &lines)
{
    std::lock_guard<std::mutex> lock(mutex_);
    slipLines_ = lines;
}

// Returns a copy made under the lock, so the caller can walk through it while new requests arrive.
std::vector<Request> Terminal::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int Terminal::count(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Request &r : requests_)
        n += r.name == name;
    return n;
}

// Counts all requests of this name recorded so far, not just those arriving during the wait, so it
// returns at once if enough came earlier. False means that the time ran out first.
bool Terminal::waitForCount(const std::string &name, int n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int seen = 0;
        for (const Request &r : requests_)
            seen += r.name == name;
        return seen >= n;
    });
}

// Counts frames with a wrong ending or check byte, and also well-framed bodies that cannot be
// parsed.
int Terminal::badFramesReceived() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return badFrames_;
}

int Terminal::naksReceived() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return naks_;
}

// Works on the copy from requests(), so the mutex is free while the text is built. One line is
// made per request, in order of arrival, with card data masked.
std::string Terminal::transcript() const
{
    std::string text;
    for (const Request &r : requests()) {
        text += r.name;
        for (const auto &f : r.fields)
            text += ' ' + f.first + '=' + masked(f.first, f.second);
        text += '\n';
    }
    return text;
}

// A second client waits in the listen queue until serve() returns for the first. The short poll
// brings the loop back to the stop flag even when nobody connects.
void Terminal::acceptLoop()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, StopCheckMs) <= 0)
            continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // serve() leaves the connection open on each of its returns, so closing it is up to this
        // loop.
        serve(connection);
        ::close(connection);
    }
}

void Terminal::serve(int connection)
{
    std::string buffer;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
        char byte;
        const int r = readByte(connection, byte, StopCheckMs);
        if (r < 0)
            return;
        if (r == 0)
            continue;
        buffer += byte;
        // Anything before STX (stray ACK, NAK) is dropped.
        if (buffer[0] != Stx) {
            buffer.clear();
            continue;
        }
        if (buffer.size() < 3)
            continue;
        // The length is joined from its high and low bytes. A whole frame is the body plus five:
        // STX, two length bytes, ETX and the check, so a 5-byte body is complete at 10 bytes. The
        // length alone decides where the frame ends.
        const size_t size = size_t((unsigned char)buffer[1]) << 8 | (unsigned char)buffer[2];
        if (buffer.size() < size + 5)
            continue;
        const std::string body = buffer.substr(3, size);
        // Framing the received body again and comparing all bytes checks the ending and the check
        // byte together, with the same function that builds the answers.
        const bool good = buffer[3 + size] == Etx && frame(body) == buffer;
        buffer.clear();
        Request request;
        if (!good || !parseRequest(body, request)) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++badFrames_;
            }
            // The connection stays open after a NAK, so the driver can send the request again on
            // it. The refused frame is not recorded as a request.
            sendAll(connection, std::string(1, Nak));
            continue;
        }
        {
            // Recorded before the answer is chosen, so requests that get silence or a dropped
            // connection are counted too.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once.
        changed_.notify_all();
        if (!answer(connection, request))
            return;
    }
}

// Sends the frame up to five times: once, then up to MaxResends more, each after a NAK. Silence or
// any other byte ends the exchange as done. False is returned only when the connection is lost.
bool Terminal::sendResult(int connection, const std::string &body, bool badCheck)
{
    for (int attempt = 0; attempt <= MaxResends; ++attempt) {
        if (!sendAll(connection, frame(body, badCheck)))
            return false;
        char byte = 0;
        const int r = readByte(connection, byte, AnswerAckWaitMs);
        if (r < 0)
            return false;
        if (r == 0 || byte != Nak)
            return true;
        // The lock lasts to the end of this pass, so it is released before the frame is sent
        // again.
        std::lock_guard<std::mutex> lock(mutex_);
        ++naks_;
    }
    // The driver has refused every copy, but the connection itself still works, so it is kept for
    // further requests.
    return true;
}

// Returning true keeps the connection for the next request, and false makes serve() end and the
// connection close.
bool Terminal::answer(int connection, const Request &request)
{
    // Answered ahead of the outcome lookup, so a link check succeeds whatever outcome is set.
    if (request.name == "PING")
        return sendAll(connection, std::string(1, Ack)) && sendResult(connection, "PONG\n", false);
    Outcome outcome = Outcome::Approve;
    std::vector<std::pair<std::string, std::string>> extra;
    std::vector<std::string> slip;
    {
        // The settings are copied out under the lock. It must be released before sending, because
        // sendResult() takes the same mutex to count NAKs.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = outcomes_.find(request.name);
        if (it != outcomes_.end())
            outcome = it->second;
        extra = resultFields_;
        slip = slipLines_;
    }
    // These two outcomes are handled before the ACK goes out, so the driver receives nothing at
    // all. Silence leaves the connection open, and the other closes it.
    switch (outcome) {
    case Outcome::Silence:
        return true;
    case Outcome::DropAfterRequest:
        return false;
    default:
        break;
    }
    if (!sendAll(connection, std::string(1, Ack)))
        return false;
    switch (outcome) {
    case Outcome::Cancel:
        return sendResult(connection, "ERROR\nCode=CANCELLED\nText=Операция отменена клиентом\n", false);
    case Outcome::Busy:
        return sendResult(connection, "ERROR\nCode=BUSY\nText=Терминал занят\n", false);
    case Outcome::Garbage:
        // The repeated byte is not STX, so these bytes never begin a frame.
        return sendAll(connection, std::string(GarbageBytes, char(0x55)));
    case Outcome::Oversize:
        // The header announces 65535 bytes, the most it can hold, and 70000 follow without ETX or
        // a check byte.
        return sendAll(connection, std::string(1, Stx) + char(0xFF) + char(0xFF) + std::string(OversizeBytes, 'x'));
    default:
        break;
    }
    // Every outcome still left here except Decline is built as approved, including BadCheck, whose
    // content is sound and whose check byte alone is wrong.
    const bool approved = outcome != Outcome::Decline;
    std::string body = std::string("RESULT\nOutcome=") + (approved ? "APPROVED" : "DECLINED") + '\n';
    // A confirmation is answered with the Outcome line alone, without card fields or a slip.
    if (request.name != "CONFIRM") {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"ResponseCode", approved ? "0" : "51"},
            {"ResponseText", approved ? "ОДОБРЕНО" : "ОТКАЗ"},
            {"TransactionId", "000123"},
            {"AuthorizationCode", "A1B2C3"},
            {"TransactionDate", "19.12.2026"},
            {"TransactionTime", "10:15:00"},
            {"TerminalId", "00012345"},
            {"ReferenceNumber", "612345678901"},
            {"CardNumber", "999999******9995"},
            {"CardType", "VISA"},
            {"CardExpDate", "12/29"},
        };
        // A configured field replaces the default with the same key in its place, and a field with
        // a new key is added after the defaults.
        for (const auto &e : extra) {
            bool replaced = false;
            for (auto &f : fields)
                if (f.first == e.first) {
                    f.second = e.second;
                    replaced = true;
                }
            if (!replaced)
                fields.push_back(e);
        }
        // The slip made up here has three lines: a title, the sum taken from the request's Summ
        // field, and the verdict. Configured slip lines replace all three.
        if (slip.empty())
            slip = {request.name == "AUTH" ? "ОПЛАТА" : request.name, "СУММА: " + request.value("Summ"),
                    approved ? "ОДОБРЕНО" : "ОТКАЗ"};
        for (const auto &f : fields)
            body += f.first + '=' + f.second + '\n';
        for (const std::string &line : slip)
            body += "SlipLine=" + line + '\n';
    }
    // The damaged check applies to repeats as well, so a driver that answers each with NAK gets
    // five bad frames.
    return sendResult(connection, body, outcome == Outcome::BadCheck);
}

}  // namespace payterm
