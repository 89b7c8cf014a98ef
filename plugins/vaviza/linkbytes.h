#pragma once
// Control bytes of the register's link.

namespace LinkByte {

constexpr char STX = 0x02;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

} // namespace LinkByte
