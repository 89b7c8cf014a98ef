/*
 * Turns messages into the bytes of the terminal exchange and back, and prepares them for the log.
 * A request goes through toBody and then encode; a received body, already freed of its frame, goes
 * through fromBody. Log text is made separately by loggedMessage, which masks card data without
 * changing the message itself.
 */
#include "terminalframe.h"

namespace Nox {
namespace PayCard {

namespace Frame {

uint8_t check(uint8_t lengthHigh, uint8_t lengthLow, const std::string &body)
{
    uint8_t x = uint8_t(lengthHigh ^ lengthLow);
    for (char c : body)
        x ^= uint8_t(c);
    return x;
}

std::string encode(const std::string &body)
{
    // The body "PING" with its line feed has 5 bytes: the length is 00 05, the check is 1F and the
    // whole frame takes 10 bytes.
    const uint8_t high = uint8_t(body.size() >> 8), low = uint8_t(body.size());
    std::string frame;
    frame.reserve(body.size() + Overhead);
    frame += char(STX);
    frame += char(high);
    frame += char(low);
    frame += body;
    frame += char(ETX);
    frame += char(check(high, low, body));
    return frame;
}

}  // namespace Frame

Message &Message::add(const std::string &key, const std::string &value)
{
    fields.emplace_back(key, value);
    return *this;
}

std::string Message::value(const std::string &key) const
{
    for (const auto &field : fields)
        if (field.first == key)
            return field.second;
    return std::string();
}

bool Message::has(const std::string &key) const
{
    for (const auto &field : fields)
        if (field.first == key)
            return true;
    return false;
}

std::vector<std::string> Message::values(const std::string &key) const
{
    std::vector<std::string> out;
    for (const auto &field : fields)
        if (field.first == key)
            out.push_back(field.second);
    return out;
}

std::string Message::toBody() const
{
    std::string body = name + '\n';
    for (const auto &field : fields)
        body += field.first + '=' + field.second + '\n';
    return body;
}

// Clears out first, so after a failure it may hold the fields read so far. An empty body has no
// name and fails.
bool Message::fromBody(const std::string &body, Message &out)
{
    out = Message();
    size_t start = 0;
    bool first = true;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        // The last line may lack its line feed.
        if (end == std::string::npos)
            end = body.size();
        const std::string line = body.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line.empty())
                return false;
            out.name = line;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        // Split at the first "=", so a value may contain more of them; an empty key is refused.
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            return false;
        out.fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return !first;
}

std::string maskedCardNumber(const std::string &number)
{
    const size_t kept = 6 + 4;
    // Ten characters or fewer would be shown whole by the two kept ends, so they are starred
    // completely; 16 digits keep 6 and 4 around six stars.
    if (number.size() <= kept)
        return std::string(number.size(), '*');
    return number.substr(0, 6) + std::string(number.size() - kept, '*') + number.substr(number.size() - 4);
}

std::string loggedValue(const std::string &key, const std::string &value)
{
    if (key == "CardNumber" || key == "AccountNumber" || key == "ReportCardNumber")
        return maskedCardNumber(value);
    // An empty track stays empty, so the log still tells whether one was sent.
    if (key == "Track1" || key == "Track2")
        return value.empty() ? value : "***";
    return value;
}

std::string loggedMessage(const Message &message)
{
    std::string text = message.name;
    for (const auto &field : message.fields)
        text += ' ' + field.first + '=' + loggedValue(field.first, field.second);
    return text;
}

}  // namespace PayCard
}  // namespace Nox
