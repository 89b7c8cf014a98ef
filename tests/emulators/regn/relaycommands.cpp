// The relay to the fiscal data operator, the register's side: units of tag,
// length and value come from the host in command 0xDA and go to it as pushed
// 0xDA messages. The register asks for a connection, sends its first
// undelivered document on it and counts the document delivered only when the
// operator's whole acknowledgement of that document came back.
#include "operatormessage.h"
#include "registermodel.h"

#include <algorithm>

namespace regnemu {

namespace {

using Relay = RegisterModel::State::Relay;

enum Tag : uint8_t {
    RequestVersion = 0x01,
    ConnectState0 = 0x10,
    Data0 = 0x20,
    ResponseVersion = 0x40,
    PacketSize0 = 0x50,
    Port0 = 0x60,
    Connect0 = 0x70,
    Close0 = 0x80,
    SendData0 = 0x90,
};
constexpr uint8_t kRelayCommand = 0xDA;
constexpr uint8_t kVersion = 2;
constexpr uint8_t kBadData = 0x01;
// A document goes out in units of this many bytes; the register takes as many
// of the operator's at a time.
constexpr size_t kDataUnit = 100;
constexpr uint8_t kTakeAtOnce = 200;

void send(Relay &r, uint8_t tag, const Bytes &value = {})
{
    if (!r.push)
        return;
    Bytes message{kRelayCommand, tag, uint8_t(value.size())};
    message.insert(message.end(), value.begin(), value.end());
    r.push(message);
}

void endSession(Relay &r, bool delivered)
{
    if (r.current >= 0 && delivered)
        r.documents[size_t(r.current)].delivered = true;
    r.current = -1;
    r.answer.clear();
}

// Asks for a connection for the first undelivered document, unless one is under way.
void offer(Relay &r)
{
    if (!r.agreed || r.current >= 0)
        return;
    for (size_t i = 0; i < r.documents.size(); ++i) {
        if (r.documents[i].delivered)
            continue;
        r.current = int(i);
        ++r.documents[i].sessions;
        send(r, Port0, {uint8_t(r.port), uint8_t(r.port >> 8)});
        send(r, Connect0, Bytes(r.host.begin(), r.host.end()));
        return;
    }
}

void sendDocument(Relay &r)
{
    const Relay::Document &d = r.documents[size_t(r.current)];
    const Bytes message = operatormessage::document(d.number, d.body);
    for (size_t at = 0; at < message.size(); at += kDataUnit)
        send(r, SendData0,
             Bytes(message.begin() + long(at), message.begin() + long(std::min(message.size(), at + kDataUnit))));
    send(r, PacketSize0, {kTakeAtOnce});
}

void takeAnswer(Relay &r, const Bytes &bytes)
{
    r.answer.insert(r.answer.end(), bytes.begin(), bytes.end());
    const Bytes expected = operatormessage::acknowledgement(r.documents[size_t(r.current)].number);
    const size_t compared = std::min(r.answer.size(), expected.size());
    const bool matches = std::equal(r.answer.begin(), r.answer.begin() + long(compared), expected.begin());
    if (matches && r.answer.size() < expected.size()) {
        send(r, PacketSize0, {kTakeAtOnce});
        return;
    }
    // Whole and right, or wrong: either way this session is over. After a
    // failure the register tries again in its own time (retryDelivery).
    const bool delivered = matches && r.answer.size() == expected.size();
    send(r, Close0);
    endSession(r, delivered);
    if (delivered)
        offer(r);
}

void onUnit(Relay &r, uint8_t tag, const Bytes &value)
{
    switch (tag) {
    case RequestVersion:
        send(r, ResponseVersion, {kVersion});
        if (!r.agreed) {
            r.agreed = true;
            offer(r);
        }
        break;
    case ConnectState0:
        if (r.current < 0)
            break;
        if (!value.empty() && value[0] == 1) {
            sendDocument(r);
        } else {
            endSession(r, false);
        }
        break;
    case Data0:
        if (r.current >= 0)
            takeAnswer(r, value);
        break;
    default:
        break;
    }
}

// 0xDA: any number of whole units; a unit cut short is refused whole.
Reply relayCommand(RegisterModel &m, const Bytes &c)
{
    Relay &r = m.state().relay;
    size_t at = 1;
    while (at < c.size()) {
        if (at + 2 > c.size() || at + 2 + c[at + 1] > c.size())
            return Reply::error(kBadData);
        onUnit(r, c[at], Bytes(c.begin() + long(at + 2), c.begin() + long(at + 2 + c[at + 1])));
        at += 2 + c[at + 1];
    }
    return Reply::ok();
}

}  // namespace

void RegisterModel::storeDocument(uint32_t number, const Bytes &body)
{
    edit([&](State &s) {
        s.relay.documents.push_back({number, body});
        offer(s.relay);
    });
}

void RegisterModel::retryDelivery()
{
    edit([](State &s) {
        if (s.relay.current >= 0)
            send(s.relay, Close0);
        endSession(s.relay, false);
        offer(s.relay);
    });
}

std::vector<RegisterModel::State::Relay::Document> RegisterModel::operatorDocuments() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.relay.documents;
}

void addRelayCommands(RegisterModel &model)
{
    model.on(kRelayCommand, relayCommand);
}

}  // namespace regnemu
