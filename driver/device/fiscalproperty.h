#pragma once

#include "cmdbuf.h"
#include "regntypes.h"

#include <string>

namespace Nox {
namespace Regn {

// One tag of a fiscal document in tag-length-value form. The two flags take no
// part in the encodings; the register driver sends them beside the bytes.
class FiscalProperty
{
public:
    FiscalProperty() = default;
    FiscalProperty(int number, FiscalPropertyType type, const std::wstring &value, bool print, bool user);

    // The record with strings in code page 866. A value that does not fit its
    // type, a tag outside 16 bits or a value longer than 65535 bytes raise -6.
    CmdBuf toArray() const;
    // As toArray, strings in the register's own character set.
    CmdBuf toArrayOvra() const;
    // Pads the value of the fixed-width tags and puts the 4-byte header in front.
    void prepare(CmdBuf &bytes) const;

    int number = 0;
    FiscalPropertyType type = FiscalHex;
    std::wstring value;
    bool print = false;
    bool user = false;
};

}  // namespace Regn
}  // namespace Nox
