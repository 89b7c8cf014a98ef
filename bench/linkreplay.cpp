/*
 * Records the traffic between a host and an emulated register as a list of turns, then plays the
 * host's turns to a second register to time the bare exchange. RecordedLink stands between the
 * emulator and the line and appends to the list under a mutex; the values of mark() are indexes
 * into it. replayFloors walks that list once from the front with a BareHost on a fresh
 * EmulatedRegister, timing only the given ranges.
 */
#include "linkreplay.h"

#include "v2emulator.h"
#include "v3emulator.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A register that says nothing this long has lost the replay.
constexpr int kAnswerBoundMs = 10000;

}  // namespace

EmulatedRegister::EmulatedRegister(int protocol, regnemu::Link &line, int namedModel)
{
    // The shift's deadline comes from the model's clock: the same bytes in every run.
    model_.edit([](regnemu::RegisterModel::State &s) { s.clock = {26, 12, 27, 10, 0, 0}; });
    // Version 3.1 build 346, code page 866, as the emulator program names itself.
    if (namedModel > 0)
        model_.setStream(regnemu::Cmd::DeviceMetrics, {{0x01, 0x00, uint8_t(namedModel), 0x00, 0x00, 0x03, 0x01, 0x00,
                                                        0x03, 0x46, 0x8C, 0xA5, 0xE0}});
    if (protocol == 1)
        emulator_.reset(new regnemu::V2Emulator(line, model_.responder()));
    else
        emulator_.reset(new regnemu::V3Emulator(line, model_.responder()));
}

// The emulator stops before the model it serves goes.
EmulatedRegister::~EmulatedRegister() = default;

bool RecordedLink::readByte(uint8_t &b, int ms)
{
    if (!line_.readByte(b, ms))
        return false;
    note(true, &b, 1);
    return true;
}

void RecordedLink::write(const regnemu::Bytes &bytes)
{
    // Noted before it is sent: once the bytes are out, the other side may finish its stage and
    // call mark(), and a late note would land in the next stage.
    note(false, bytes.data(), bytes.size());
    line_.write(bytes);
}

void RecordedLink::note(bool fromHost, const uint8_t *bytes, size_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Three single bytes read in a row make one turn of three bytes, unless mark() came between
    // them.
    if (split_ || turns_.empty() || turns_.back().fromHost != fromHost)
        turns_.push_back({fromHost, {}});
    split_ = false;
    turns_.back().bytes.insert(turns_.back().bytes.end(), bytes, bytes + count);
}

size_t RecordedLink::mark()
{
    std::lock_guard<std::mutex> lock(mutex_);
    split_ = true;
    // This is the index the next turn will get, so two marks bound a half-open range, empty if no
    // byte passed between them.
    return turns_.size();
}

std::vector<Turn> RecordedLink::turns() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return turns_;
}

BareHost::~BareHost()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool BareHost::connect(int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
        return false;
    // The same as the driver's port: every turn leaves at once.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool BareHost::replay(const std::vector<Turn> &turns, size_t from, size_t to, std::string &error)
{
    for (size_t t = from; t < to && t < turns.size(); ++t) {
        const regnemu::Bytes &bytes = turns[t].bytes;
        if (turns[t].fromHost) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
            // would end the process.
            if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size())) {
                error = "the register's line closed";
                return false;
            }
            continue;
        }
        regnemu::Bytes got(bytes.size());
        size_t have = 0;
        while (have < got.size()) {
            pollfd p{fd_, POLLIN, 0};
            // The bound holds for each wait, not for the whole turn. Asking only for the missing
            // bytes leaves the next turn's bytes in the socket.
            const ssize_t r = ::poll(&p, 1, kAnswerBoundMs) > 0 ? ::recv(fd_, got.data() + have, got.size() - have, 0) : 0;
            if (r <= 0) {
                error = "the register fell silent in turn " + std::to_string(t);
                return false;
            }
            have += size_t(r);
        }
        if (got != bytes)
            ++differing_;
    }
    return true;
}

bool replayFloors(int protocol, int namedModel, const std::vector<Turn> &turns, const std::vector<TurnRange> &ranges,
                  std::vector<double> &floorMs, int &differing, std::string &error)
{
    regnemu::TcpLink line;
    EmulatedRegister fresh(protocol, line, namedModel);
    BareHost host;
    floorMs.clear();
    if (!host.connect(line.port())) {
        error = "no connection to the fresh register";
        return false;
    }
    size_t at = 0;
    for (const TurnRange &r : ranges) {
        // With ranges [0, 4) and [6, 9), turns 4 and 5 are replayed here untimed, and turns after
        // 8 are not replayed.
        if (!host.replay(turns, at, r.from, error))
            return false;
        const auto start = std::chrono::steady_clock::now();
        if (!host.replay(turns, r.from, r.to, error))
            return false;
        floorMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        at = r.to;
    }
    // Includes answers from the untimed turns; set only when the whole replay succeeds.
    differing = host.differing();
    return true;
}
