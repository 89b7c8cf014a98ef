/*
 * Turns text into a barcode picture. The text is first checked against the chosen symbology, then
 * encoded by Zint into an RGB bitmap in memory, copied dot by dot into the caller's picture, and
 * finally scaled and rotated there. Failures go through raiseError, and the steps after each check
 * count on it not returning. The symbol is held by a smart pointer, so it is freed on error paths
 * as well.
 */
#include "barcode.h"

#include "encodings.h"
#include "noxerror.h"

#include <zint.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace Nox {
namespace Barcode {

namespace {

// The values are the caller's type numbers and also the indices of Symbologies, so both lists must
// keep the same order.
enum Kind { Ean8, Ean13, UpcA, Code39, QrCode, Pdf417, Itf14, Interleaved2of5, UpcE, Codabar, Code93, Code128 };

struct Symbology
{
    int zint;
    // Digits with the check digit; 0 when the text has no fixed length.
    std::size_t fullLength;
};

// Both EAN kinds share one encoder number and differ only in fullLength; the encoder tells them
// apart by the count of digits.
const Symbology Symbologies[] = {
    {BARCODE_EANX, 8},     {BARCODE_EANX, 13},     {BARCODE_UPCA, 12},   {BARCODE_CODE39, 0},
    {BARCODE_QRCODE, 0},   {BARCODE_PDF417, 0},    {BARCODE_ITF14, 14},  {BARCODE_C25INTER, 0},
    {BARCODE_UPCE, 8},     {BARCODE_CODABAR, 0},   {BARCODE_CODE93, 0},  {BARCODE_CODE128, 0},
};

// The encoder's numbers of the symbologies, unchanged since its 2.4 series.
static_assert(BARCODE_EANX == 13 && BARCODE_UPCA == 34 && BARCODE_CODE39 == 8 && BARCODE_QRCODE == 58 &&
                  BARCODE_PDF417 == 55 && BARCODE_ITF14 == 89 && BARCODE_C25INTER == 3 && BARCODE_UPCE == 37 &&
                  BARCODE_CODABAR == 18 && BARCODE_CODE93 == 25 && BARCODE_CODE128 == 20,
              "symbology numbers");

struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

// Shared exit for a bad length, a failed encoding and an oversized picture: each is reported
// against the barcode text.
void rejectText()
{
    raiseError(Result::BadValue, Param::Barcode, L"");
}

// Copies at most nine characters and always adds the terminator, so a longer colour string is cut
// to fit the field.
void copyColour(char (&target)[10], const std::string &colour)
{
    const std::size_t n = std::min(colour.size(), sizeof target - 1);
    std::memcpy(target, colour.data(), n);
    target[n] = '\0';
}

// The text as the symbology takes it; a given check digit is dropped for the encoder to recompute.
std::wstring checkedText(Kind kind, std::wstring text, bool withCheckDigit)
{
    const std::size_t fullLength = Symbologies[kind].fullLength;
    if (fullLength != 0) {
        // For EAN-13, text with a check digit must have exactly 13 characters, of which 12 go on;
        // without one, up to 12 pass and 13 are refused.
        if (withCheckDigit ? text.size() != fullLength : text.size() >= fullLength)
            rejectText();
        if (withCheckDigit)
            text.pop_back();
        return text;
    }
    // The encoder adds the start and stop asterisks itself, so one is dropped from each end: *AB*
    // becomes AB, and a lone * becomes empty and is refused below.
    if (kind == Code39) {
        if (!text.empty() && text.back() == L'*')
            text.pop_back();
        if (!text.empty() && text.front() == L'*')
            text.erase(0, 1);
    }
    if (text.empty() && kind != QrCode && kind != Pdf417 && kind != Interleaved2of5)
        rejectText();
    return text;
}

}  // namespace

void createBarcode(Graphic::IPicture &picture, const std::wstring &text, int type, bool withCheckDigit,
                   int rotation, double scale, int barHeight, bool noText, int option1, int pdf417Columns,
                   int qrVersion, const std::string &background, const std::string &foreground)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw std::bad_alloc();
    // Must precede the cast, because kind then indexes Symbologies with no further check.
    if (type < Ean8 || type > Code128)
        raiseError(Result::BadValue, Param::BarcodeType, L"");
    const Kind kind = Kind(type);
    const std::string data = Utils::Encodings::wstr_to_utf8(checkedText(kind, text, withCheckDigit));

    symbol->symbology = Symbologies[kind].zint;
    // Text is UTF-8, which the encoder narrows to ISO 8859-1; QR Code carries the bytes unchanged.
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 0;
    symbol->option_2 = 0;
    symbol->option_3 = 0;
    if (kind == QrCode) {
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = option1;
        symbol->option_2 = qrVersion;
    } else if (kind == Pdf417) {
        symbol->option_1 = option1;
        symbol->option_2 = pdf417Columns;
    }
    symbol->height = float(barHeight);
    symbol->show_hrt = noText ? 0 : 1;
    copyColour(symbol->fgcolour, foreground);
    copyColour(symbol->bgcolour, background);
    symbol->output_options = 0;
    if (kind == Itf14) {
        // Without a border: the encoder draws its default box unless a bind of width 0 is asked for.
        symbol->border_width = 0;
        symbol->output_options = BARCODE_BIND;
    }

    // The last argument asks for no rotation, as the picture is turned at the end. Any nonzero
    // result counts as failure, encoder warnings included.
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char *>(data.data()),
                                                  int(data.size()), 0);
    if (result != 0 || !symbol->bitmap)
        rejectText();

    const unsigned width = unsigned(symbol->bitmap_width);
    const unsigned height = unsigned(symbol->bitmap_height);
    picture.init(width, height, true);
    // Whether init accepted the size is learned by reading it back, before any dot is written.
    if (picture.width() != width || picture.height() != height)
        rejectText();  // larger than any picture may be
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned x = 0; x < width; ++x) {
            // Three bytes per pixel: at width 100, row 2 and x 5 start at byte (200 + 5) * 3 =
            // 615.
            const unsigned char *rgb = symbol->bitmap + (std::size_t(row) * width + x) * 3;
            // The encoder counts rows from the top and the picture from the bottom: with height
            // 50, row 0 goes to y 49.
            picture.setDot(x, height - 1 - row, !Graphic::isWhite(rgb[0], rgb[1], rgb[2]));
        }
    }

    // QR Code and PDF417 are scaled by half the request: scale 2 gives factor 1 and skips
    // resampling, while scale 1 halves the picture.
    const double factor = (kind == QrCode || kind == Pdf417) ? scale / 2 : scale;
    if (factor != 1.0 && !picture.scale(factor, factor))
        raiseError(Result::BadValue, Param::Scale, L"");
    picture.rotate(rotation);
}

}  // namespace Barcode
}  // namespace Nox
