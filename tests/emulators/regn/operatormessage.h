#pragma once
// What the emulated register sends the fiscal data operator for one document,
// and the operator's acknowledgement of it: this emulator's own format, read by
// the fake operator server too.

#include "emulink.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace regnemu {
namespace operatormessage {

enum : size_t { NumberBytes = 4, LengthBytes = 2, HeadBytes = 3 + NumberBytes + LengthBytes };

inline void appendLow(Bytes &out, uint32_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline uint32_t readLow(const std::string &in, size_t pos, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= uint32_t(uint8_t(in[pos + i])) << (8 * i);
    return value;
}

// "DOC", the document number and the body's length, low bytes first, then the body.
inline Bytes document(uint32_t number, const Bytes &body)
{
    Bytes out{'D', 'O', 'C'};
    appendLow(out, number, NumberBytes);
    appendLow(out, uint32_t(body.size()), LengthBytes);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// "ACK" and the number of the document taken.
inline Bytes acknowledgement(uint32_t number)
{
    Bytes out{'A', 'C', 'K'};
    appendLow(out, number, NumberBytes);
    return out;
}

// Whether what arrived so far starts as a document does ("DOC" or its beginning).
inline bool startsDocument(const std::string &stream)
{
    const size_t compared = std::min<size_t>(3, stream.size());
    return stream.compare(0, compared, "DOC", compared) == 0;
}

// Takes one whole document off the front of what arrived: false while none is
// complete. Bytes that cannot begin a document are dropped.
inline bool takeDocument(std::string &stream, uint32_t &number)
{
    while (!stream.empty() && !startsDocument(stream))
        stream.erase(0, 1);
    if (stream.size() < HeadBytes)
        return false;
    const size_t length = readLow(stream, 3 + NumberBytes, LengthBytes);
    if (stream.size() < HeadBytes + length)
        return false;
    number = readLow(stream, 3, NumberBytes);
    stream.erase(0, HeadBytes + length);
    return true;
}

}  // namespace operatormessage
}  // namespace regnemu
