#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Device side of the register's framing: control bytes, the check byte,
// little-endian fields and answer frames.
namespace vavizaemu {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t STX = 0x02;
constexpr uint8_t ENQ = 0x05;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;

// Extended commands are written 0xFF xx on the wire and kept as 0xFFxx here.
constexpr uint16_t kExtendedPrefix = 0xFF;
inline bool isExtended(uint16_t code) { return code > 0xFF; }
inline uint16_t extended(uint8_t second) { return uint16_t(0xFF00 | second); }

// XOR of the bytes; 0 for none.
uint8_t checkByte(const uint8_t *data, size_t size);
inline uint8_t checkByte(const Bytes &b) { return checkByte(b.data(), b.size()); }

// STX, LEN, the body, the check byte over LEN and the body. The body must
// not be longer than 255 bytes.
Bytes frame(const Bytes &body);

// An answer: command code (one or two bytes), error code, data.
Bytes answerFrame(uint16_t code, uint8_t error, const Bytes &data);

// Low `width` bytes of value, least significant first.
void putLE(Bytes &out, uint64_t value, int width);
// Reads `width` bytes at offset; bytes past the end read as 0.
uint64_t getLE(const Bytes &in, size_t offset, int width);

std::string hex(const Bytes &b);
std::string hex(const uint8_t *data, size_t size);
// Parses "02 05 0a" or "02050a"; false on odd digits or other characters.
bool parseHex(const std::string &text, Bytes *out);
std::string codeName(uint16_t code);

} // namespace vavizaemu
