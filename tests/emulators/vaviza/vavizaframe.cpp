/*
 * Builds the device's frames and converts bytes to and from text, keeping no state. An answer is
 * assembled as a body and then wrapped by frame(), which adds the start, length and check bytes.
 */
#include "vavizaframe.h"

#include <cctype>
#include <cstdio>

namespace vavizaemu {

uint8_t checkByte(const uint8_t *data, size_t size)
{
    uint8_t x = 0;
    for (size_t i = 0; i < size; ++i)
        x ^= data[i];
    return x;
}

Bytes frame(const Bytes &body)
{
    Bytes f;
    f.reserve(body.size() + 3);
    f.push_back(STX);
    f.push_back(uint8_t(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    // Starts past STX, which the check byte does not cover. A body of just 0x85 becomes 02 01 85
    // 84, since 01 ^ 85 = 84.
    f.push_back(checkByte(f.data() + 1, f.size() - 1));
    return f;
}

Bytes answerFrame(uint16_t code, uint8_t error, const Bytes &data)
{
    Bytes body;
    // 0xFF46 goes out as FF 46, while a plain 0xFF is not extended and stays one byte.
    if (isExtended(code))
        body.push_back(uint8_t(kExtendedPrefix));
    body.push_back(uint8_t(code & 0xFF));
    body.push_back(error);
    body.insert(body.end(), data.begin(), data.end());
    return frame(body);
}

void putLE(Bytes &out, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(uint8_t((value >> (8 * i)) & 0xFF));
}

uint64_t getLE(const Bytes &in, size_t offset, int width)
{
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
        const size_t at = offset + size_t(i);
        // Lets a caller read a field from a short body before checking its size: bytes 01 02 read
        // at width 4 give 0x0201.
        if (at < in.size())
            v |= uint64_t(in[at]) << (8 * i);
    }
    return v;
}

std::string hex(const uint8_t *data, size_t size)
{
    std::string s;
    char buf[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", data[i]);
        s += buf;
    }
    return s;
}

std::string hex(const Bytes &b) { return hex(b.data(), b.size()); }

// Separators are skipped even inside a pair, so "0 2" is the byte 02. Empty text succeeds with no
// bytes, and *out changes only on success.
bool parseHex(const std::string &text, Bytes *out)
{
    Bytes r;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                  : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = d;
        } else {
            r.push_back(uint8_t(high * 16 + d));
            high = -1;
        }
    }
    if (high >= 0)
        return false;
    *out = r;
    return true;
}

std::string codeName(uint16_t code)
{
    char buf[8];
    if (isExtended(code))
        std::snprintf(buf, sizeof buf, "ff%02x", code & 0xFF);
    else
        std::snprintf(buf, sizeof buf, "%02x", code);
    return buf;
}

} // namespace vavizaemu
