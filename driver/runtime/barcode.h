#pragma once

#include "picture.h"

#include <string>

namespace Nox {
namespace Barcode {

// Draws the barcode into the picture as black and white dots. Raises -6 with
// bad parameter -41 (text), -96 (type) or -100 (scale) on failure.
void createBarcode(Graphic::IPicture &picture, const std::wstring &text, int type, bool withCheckDigit,
                   int rotation, double scale, int barHeight, bool noText, int option1, int pdf417Columns,
                   int qrVersion, const std::string &background, const std::string &foreground);

}  // namespace Barcode
}  // namespace Nox
