#pragma once

#include "cmdbuf.h"

#include <initializer_list>

namespace Nox {
namespace Regn {

// Reads the fields of a register answer. A field at a fixed position that lies
// past the answer's end raises -15 (invalid data from the device): a short
// answer never reads as zeros.
class Answer
{
public:
    explicit Answer(const CmdBuf &bytes) : bytes_(bytes) {}
    int size() const { return bytes_.size(); }
    bool has(int pos, int count = 1) const;
    // Raises -15 unless the answer holds at least `count` bytes: for decoders
    // that set several properties, so a short answer changes none of them.
    void requireSize(int count) const { require(0, count); }
    int byte(int pos) const;
    // Packed BCD, most significant byte first.
    long long bcd(int pos, int count) const;
    // Unsigned binary, big-endian.
    long long binary(int pos, int count) const;
    const CmdBuf &bytes() const { return bytes_; }

private:
    void require(int pos, int count) const;
    const CmdBuf &bytes_;
};

// A command from its bytes.
CmdBuf commandOf(std::initializer_list<unsigned char> bytes);

// Appends the value as `count` bytes of packed BCD. A value that does not fit
// (negative or too many digits) raises -6 with the bad parameter and nothing
// is sent: a cut number would book a different amount.
void appendBcd(CmdBuf &command, long long value, int count, int badParam);
// Appends one byte; a value outside 0..255 raises -6 with the bad parameter.
void appendByte(CmdBuf &command, long long value, int badParam);

}  // namespace Regn
}  // namespace Nox
