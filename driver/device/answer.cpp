/*
 * Decodes fields from device answers and encodes numbers into commands, raising an error instead
 * of returning a doubtful value. Field reads pass through one bounds check first; the append
 * helpers check the range before they touch the command.
 */
#include "answer.h"

#include "noxerror.h"
#include "strutils.h"

namespace Nox {
namespace Regn {

bool Answer::has(int pos, int count) const
{
    return pos >= 0 && count >= 0 && pos + count <= bytes_.size();
}

void Answer::require(int pos, int count) const
{
    if (!has(pos, count))
        raiseError(Result::BadDeviceData, Param::None, L"");
}

int Answer::byte(int pos) const
{
    require(pos, 1);
    return bytes_[pos];
}

long long Answer::bcd(int pos, int count) const
{
    require(pos, count);
    return ::bcd_bytes_to_int(bytes_.const_data() + pos, count);
}

long long Answer::binary(int pos, int count) const
{
    require(pos, count);
    long long value = 0;
    // Each step shifts the earlier bytes up: 0x01 0x02 gives 1 * 256 + 2 = 258.
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes_[pos + i];
    return value;
}

CmdBuf commandOf(std::initializer_list<unsigned char> bytes)
{
    return CmdBuf(std::vector<unsigned char>(bytes));
}

void appendBcd(CmdBuf &command, long long value, int count, int badParam)
{
    // Two digits fit a byte, so count 2 gives a limit of 10000: 9999 passes, 10000 raises. Count
    // must not exceed the 8 bytes of digits.
    long long limit = 1;
    for (int i = 0; i < count; ++i)
        limit *= 100;
    if (value < 0 || value >= limit)
        raiseError(Result::BadValue, badParam, L"");
    unsigned char digits[8] = {};
    ::int_to_bcd_bytes(digits, count, value);
    command.append(digits, unsigned(count));
}

void appendByte(CmdBuf &command, long long value, int badParam)
{
    if (value < 0 || value > 255)
        raiseError(Result::BadValue, badParam, L"");
    command.push_back((unsigned char)value);
}

}  // namespace Regn
}  // namespace Nox
