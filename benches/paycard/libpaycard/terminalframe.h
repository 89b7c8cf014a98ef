#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Nox {
namespace PayCard {

// The terminal exchange's frames: STX, two length bytes (big-endian), the
// body, ETX, and the XOR of the length bytes and the body.
namespace Frame {

constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;
// What the two length bytes hold.
constexpr size_t MaxBody = 0xFFFF;
// STX, the length, ETX and the check around the body.
constexpr size_t Overhead = 5;

uint8_t check(uint8_t lengthHigh, uint8_t lengthLow, const std::string &body);
// The whole frame; the body must not exceed MaxBody.
std::string encode(const std::string &body);

}  // namespace Frame

// One message of the exchange: its name, then Key=Value lines, UTF-8, each
// line ended by a line feed. A key may repeat (the slip's lines).
struct Message
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;

    Message() = default;
    explicit Message(std::string messageName) : name(std::move(messageName)) {}
    Message &add(const std::string &key, const std::string &value);
    // The first value of a key; empty when absent.
    std::string value(const std::string &key) const;
    bool has(const std::string &key) const;
    std::vector<std::string> values(const std::string &key) const;

    std::string toBody() const;
    // False for a body that is no message: no name, or a line without "=".
    static bool fromBody(const std::string &body, Message &out);
};

// A field's value as it may appear in a log: card and account numbers keep
// their first six and last four digits, tracks nothing.
std::string loggedValue(const std::string &key, const std::string &value);
// The message for a log line, with every value as loggedValue gives it.
std::string loggedMessage(const Message &message);
// A card number with everything but the first six and last four digits starred.
std::string maskedCardNumber(const std::string &number);

}  // namespace PayCard
}  // namespace Nox
