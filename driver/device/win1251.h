#pragma once

#include "cmdbuf.h"

#include <string>

namespace Nox {
namespace Regn {

// The text in Windows-1251. A character the code page lacks raises -6 with the
// bad parameter and nothing is sent: a blank in its place could name another
// file or encode another barcode.
CmdBuf toWin1251(const std::wstring &text, int badParam);
std::wstring fromWin1251(const unsigned char *bytes, int count);

}  // namespace Regn
}  // namespace Nox
