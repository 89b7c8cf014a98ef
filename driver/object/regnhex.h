#pragma once
// Byte strings in text properties. The register driver takes and gives bytes
// as wide strings of one byte value per character; callers see hexadecimal
// text in one of two forms: spaced ("0A FF", runs of blanks read as one) or
// packed ("0AFF"). A text with any bad piece is refused whole with -6 and the
// property's bad-parameter number, so nothing of it reaches the register.

#include <string>

namespace Nox {
namespace Regn {
namespace Hex {

std::wstring toSpaced(const std::wstring &bytes);
std::wstring fromSpaced(const std::wstring &text, int badParam);

std::wstring toPacked(const std::wstring &bytes);
std::wstring fromPacked(const std::wstring &text, int badParam);

}  // namespace Hex
}  // namespace Regn
}  // namespace Nox
