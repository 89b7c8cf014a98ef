// The tunnels: power, data to the device, data polled back, connections and status.
#include "registermodel.h"

namespace regnemu {

namespace {

enum : uint8_t { Power = 0xE0, Data = 0xE1, ReadData = 0xE2, Connection = 0xE4, Status = 0xE5 };
constexpr uint8_t kBadParameter = 0x03;

// The front entry; the last one stays.
template <class T>
T next(std::deque<T> &sequence)
{
    // The sequence must not be empty. {1, 2} gives 1, then 2 on every later call, so the last
    // value stands until the sequence is replaced.
    const T value = sequence.front();
    if (sequence.size() > 1)
        sequence.pop_front();
    return value;
}

RegisterModel::State::Tunnel *tunnelOf(RegisterModel &m, const Bytes &c)
{
    // Tunnels are numbered 0 to 2; a command without the number byte or with a higher number gives
    // null, which the handlers answer with kBadParameter.
    return c.size() >= 2 && c[1] <= 2 ? &m.state().tunnels[c[1]] : nullptr;
}

Reply power(RegisterModel &m, const Bytes &c)
{
    auto *t = tunnelOf(m, c);
    if (!t || c.size() < 3)
        return Reply::error(kBadParameter);
    t->powered = c[2] != 0;
    return Reply::ok();
}

Reply data(RegisterModel &m, const Bytes &c)
{
    auto *t = tunnelOf(m, c);
    if (!t || c.size() < 3)
        return Reply::error(kBadParameter);
    // Byte 2 must be present but is not stored; with nothing after it the range is empty and the
    // peer is called with no bytes.
    t->written.insert(t->written.end(), c.begin() + 3, c.end());
    if (t->peer)
        t->peer(Bytes(c.begin() + 3, c.end()));
    return Reply::ok();
}

Reply readData(RegisterModel &m, const Bytes &c)
{
    auto *t = tunnelOf(m, c);
    if (!t)
        return Reply::error(kBadParameter);
    // Nothing to hand over is a success without data, not an error; otherwise one poll takes one
    // queued piece.
    if (t->polled.empty())
        return Reply::ok();
    const Bytes out = t->polled.front();
    t->polled.pop_front();
    return Reply::ok(out);
}

Reply connection(RegisterModel &m, const Bytes &c)
{
    auto *t = tunnelOf(m, c);
    if (!t || c.size() < 3)
        return Reply::error(kBadParameter);
    std::deque<int> *then = c[2] == 1 ? &t->onConnect : c[2] == 2 ? &t->onDisconnect : nullptr;
    // A script for this connect or disconnect replaces the states once and is then used up. An
    // empty script leaves the states as they are, so next() is not left without a value here.
    if (then && !then->empty()) {
        t->states = *then;
        then->clear();
    }
    // A connect to a host: mode, connection type, the address' four octets, the port low byte first.
    if (c[2] == 1 && c.size() >= 11 && t->connectHost)
        t->connectHost(*t, uint32_t(c[5]) << 24 | uint32_t(c[6]) << 16 | uint32_t(c[7]) << 8 | c[8],
                       c[9] | c[10] << 8);
    if (c[2] == 2 && t->disconnectHost)
        t->disconnectHost(*t);
    return Reply::ok();
}

Reply status(RegisterModel &m, const Bytes &c)
{
    auto *t = tunnelOf(m, c);
    if (!t || c.size() < 3)
        return Reply::error(kBadParameter);
    switch (c[2]) {
    case 0:
        return Reply::ok({uint8_t(next(t->states))});
    case 1:
        return Reply::ok({uint8_t(t->signal)});
    case 2:
        return Reply::ok(t->operatorName);
    case 3:
        return Reply::ok(t->lastError);
    case 4: {
        // Each query moves the output count one step on, while the input count stays. A count of
        // 300 (0x012C) goes out as 0x2C, 0x01.
        const int out = next(t->outputCounts);
        return Reply::ok({uint8_t(out), uint8_t(out >> 8), uint8_t(t->inputCount), uint8_t(t->inputCount >> 8)});
    }
    default:
        return Reply::error(kBadParameter);
    }
}

}  // namespace

void addTunnelCommands(RegisterModel &model)
{
    model.on(Power, power);
    model.on(Data, data);
    model.on(ReadData, readData);
    model.on(Connection, connection);
    model.on(Status, status);
}

}  // namespace regnemu
