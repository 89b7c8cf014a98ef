#pragma once

#include <string>

class Properties;

namespace Nox {
namespace Regn {

class AbstractRegnDriver;

// The driver operation that prints one device line.
typedef int (AbstractRegnDriver::*PrintLine)(const std::wstring &line, Properties &properties);

// Cuts the text into paragraphs at line feeds and each paragraph into device
// lines of CharLineLength characters as TextWrap asks, aligns each line by
// Alignment and prints it with `print`. With TextWrap 0 a paragraph longer than
// the width raises -6 with `badParam` before anything is printed; a width that
// stays 0 after the driver re-read it raises -15. Returns 0.
int PrintText(AbstractRegnDriver *driver, const std::wstring &text, int badParam, PrintLine print,
              bool doubleWidthAware, Properties &properties);

}  // namespace Regn
}  // namespace Nox
