/*
 * Encodes one fiscal tag into bytes: the value is converted according to its type, padded if its
 * tag has a fixed width, and prefixed with a header of tag and length. Both encoders end in
 * prepare, which expects a bare value and must run once per record, since a second run would wrap
 * the header as data. Whatever cannot be represented raises BadValue.
 */
#include "fiscalproperty.h"

#include "encodings.h"
#include "noxerror.h"
#include "strutils.h"

#include <algorithm>
#include <vector>

namespace Nox {
namespace Regn {

namespace {

constexpr int kTagMax = 0xFFFF;
constexpr int kValueMax = 0xFFFF;
constexpr int kTaxNumberWidth = 12;
constexpr int kRegistrationNumberDigits = 16;
constexpr int kRegistrationNumberWidth = 20;
constexpr int kRegistrationNumberTag = 1037;
constexpr int kTaxNumberTags[] = {1016, 1017, 1018, 1203, 1226};

[[noreturn]] void badValue()
{
    raiseError(Result::BadValue, Param::None, L"");
    throw Exception(Result::BadValue, Param::None);  // raiseError returns only for code 0
}

bool isTaxNumberTag(int number)
{
    for (int tag : kTaxNumberTags)
        if (tag == number)
            return true;
    return false;
}

// A decimal number that must fit `width` unsigned bytes; it is never wrapped.
CmdBuf integerBytes(const std::wstring &text, int width)
{
    bool ok = false;
    const long long number = Utils::String::fromWString<long long>(text, &ok);
    // The largest value for the width: 255 for one byte, 65535 for two.
    const unsigned long long max = width == 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
    if (!ok || number < 0 || static_cast<unsigned long long>(number) > max)
        badValue();
    CmdBuf bytes(width);
    // Least significant byte first: 258 in two bytes becomes 0x02 0x01.
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<unsigned long long>(number) >> (8 * i));
    return bytes;
}

void appendString(CmdBuf &bytes, const std::string &text)
{
    bytes.append(reinterpret_cast<const unsigned char *>(text.data()), static_cast<unsigned>(text.size()));
}

}  // namespace

FiscalProperty::FiscalProperty(int number, FiscalPropertyType type, const std::wstring &value, bool print,
                               bool user)
    : number(number), type(type), value(value), print(print), user(user)
{
}

CmdBuf FiscalProperty::toArray() const
{
    CmdBuf bytes;
    // The type is a public field, so a value outside the listed ones can get here; it ends in the
    // default branch and raises.
    switch (static_cast<unsigned>(type)) {
    case FiscalHex: {
        std::vector<unsigned char> raw;
        if (Utils::String::hexStringToBuff(value, raw, L" ") < 0)
            badValue();
        bytes = CmdBuf(raw);
        break;
    }
    case FiscalByte:
        bytes = integerBytes(value, 1);
        break;
    case FiscalWord:
        bytes = integerBytes(value, 2);
        break;
    case FiscalDword:
    case FiscalUnixTime:
        bytes = integerBytes(value, 4);
        break;
    case FiscalString:
        appendString(bytes, Utils::Encodings::to_char(value, Utils::Encodings::CP866));
        break;
    default:
        badValue();
    }
    prepare(bytes);
    return bytes;
}

CmdBuf FiscalProperty::toArrayOvra() const
{
    if (type != FiscalString)
        return toArray();
    // One output byte per wide character, so the buffer is sized from the character count.
    CmdBuf bytes(static_cast<int>(value.size()));
    wideToOvra(value, bytes.data(), bytes.size(), 0, true);
    prepare(bytes);
    return bytes;
}

void FiscalProperty::prepare(CmdBuf &bytes) const
{
    // The padding comes before the header is built, so the length includes it. std::max keeps a
    // longer value whole, since a plain resize would cut it.
    if (isTaxNumberTag(number))
        bytes.resize(std::max(bytes.size(), kTaxNumberWidth), ' ');
    if (number == kRegistrationNumberTag) {
        // Zeros go in front and spaces behind: "123" becomes thirteen zeros and 123, then four
        // spaces.
        while (bytes.size() < kRegistrationNumberDigits)
            bytes.insert(0, '0');
        bytes.resize(std::max(bytes.size(), kRegistrationNumberWidth), ' ');
    }
    // The header holds 16 bits of each: refuse what it cannot carry.
    if (number < 0 || number > kTagMax || bytes.size() > kValueMax)
        badValue();
    // Low byte first, and the length leaves out these four bytes. Tag 1037 with a 20-byte value
    // gives 0x0D 0x04 0x14 0x00.
    const unsigned char header[] = {static_cast<unsigned char>(number & 0xFF),
                                    static_cast<unsigned char>(number >> 8),
                                    static_cast<unsigned char>(bytes.size() & 0xFF),
                                    static_cast<unsigned char>(bytes.size() >> 8)};
    bytes.insert(0, header, sizeof header);
}

}  // namespace Regn
}  // namespace Nox
