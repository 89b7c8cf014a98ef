/*
 * Converts between register bytes and hexadecimal text through two private helpers, with one
 * separator constant shared by both directions of each form so they stay in step.
 */
#include "regnhex.h"

#include "noxerror.h"
#include "resultcodes.h"
#include "strutils.h"

namespace Nox {
namespace Regn {
namespace Hex {

namespace {

const std::wstring kSpacedSeparator = L" ";
const std::wstring kPackedSeparator;

std::wstring toText(const std::wstring &bytes, const std::wstring &separator)
{
    std::wstring text;
    Utils::String::buffToHexString(bytes, text, separator);
    return text;
}

std::wstring fromText(const std::wstring &text, const std::wstring &separator, int badParam)
{
    std::wstring bytes;
    // Only a negative result counts as failure. raiseError has to leave by throwing, or the bytes
    // below would be returned as if the text were good.
    if (Utils::String::hexStringToBuff(text, bytes, separator) < 0)
        raiseError(Result::BadValue, badParam, L"");
    return bytes;
}

}  // namespace

std::wstring toSpaced(const std::wstring &bytes)
{
    return toText(bytes, kSpacedSeparator);
}

std::wstring fromSpaced(const std::wstring &text, int badParam)
{
    return fromText(text, kSpacedSeparator, badParam);
}

std::wstring toPacked(const std::wstring &bytes)
{
    return toText(bytes, kPackedSeparator);
}

// badParam does not affect parsing; it only labels the error raised for bad text.
std::wstring fromPacked(const std::wstring &text, int badParam)
{
    return fromText(text, kPackedSeparator, badParam);
}

}  // namespace Hex
}  // namespace Regn
}  // namespace Nox
