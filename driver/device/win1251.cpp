/*
 * Converts text to and from Windows-1251 bytes: codes below 128 pass unchanged, the rest go
 * through a 128-entry table.
 */
#include "win1251.h"

#include "encodings.h"
#include "noxerror.h"

namespace Nox {
namespace Regn {

namespace Enc = Nox::Utils::Encodings;

CmdBuf toWin1251(const std::wstring &text, int badParam)
{
    CmdBuf out;
    for (wchar_t c : text) {
        if (c >= 0 && c < 128) {
            out.push_back((unsigned char)c);
            continue;
        }
        int code = -1;
        // The table starts at byte 128, so a match at index 64 gives 128 + 64 = 192; code stays -1
        // when nothing matches.
        for (int i = 0; i < 128 && code < 0; ++i)
            if (Enc::CP1251ExtTable[i] == c)
                code = 128 + i;
        if (code < 0)
            raiseError(Result::BadValue, badParam, L"");
        out.push_back((unsigned char)code);
    }
    return out;
}

std::wstring fromWin1251(const unsigned char *bytes, int count)
{
    return Enc::char_table_to_wstr(std::string(reinterpret_cast<const char *>(bytes), size_t(count)),
                                   Enc::CP1251ExtTable);
}

}  // namespace Regn
}  // namespace Nox
