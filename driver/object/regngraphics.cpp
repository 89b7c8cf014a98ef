// Pictures and barcodes: printed by the register or rendered here, pictures
// from image files and from dot text, and the register's memories of both.
#include "regnrefreshframe.h"

#include "abstractregndriver.h"
#include "barcode.h"
#include "factory.h"
#include "picture.h"

#include <cstdint>

namespace Nox {
namespace Regn {

namespace {

// Any value other than these two is valid as well: PrintBarcode then tries the register first and
// renders the barcode here if that raises an Exception.
enum BarcodePrintType { BarcodeRendered = 0, BarcodeByRegister = 1 };

// Used in place of a correction property of 0.
constexpr int kDefaultCorrection = 1;
// Four bytes a dot, two hexadecimal digits each.
constexpr int kDotDigits = 8;
const char kBackground[] = "ffffff";
const char kForeground[] = "000000";

// Returns 0 to 15, or -1 for any other character; both letter cases are accepted.
int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// One byte of the dot text; anything but two hexadecimal digits is refused.
uint8_t dotByte(const std::wstring &text, size_t at)
{
    // Reads two characters without a length check, so the caller must make sure they exist;
    // AddPicture does so before it draws.
    const int high = hexDigit(text[at]);
    const int low = hexDigit(text[at + 1]);
    if (high < 0 || low < 0)
        raiseError(Result::BadValue, Param::Caption, L"");
    // For example, "1F" gives 1 * 16 + 15 = 31.
    return uint8_t(high * 16 + low);
}

// Dot text rows run from the top row down, each dot blue, green, red and a
// fourth byte that does not count.
void drawDots(Graphic::Picture &picture, const std::wstring &text, unsigned width, unsigned height)
{
    // The text must hold at least width * height * 8 digits; whatever follows them is not read.
    size_t at = 0;
    for (unsigned r = 0; r < height; ++r)
        for (unsigned x = 0; x < width; ++x, at += kDotDigits) {
            Graphic::Pixel dot;
            dot.blue = dotByte(text, at);
            dot.green = dotByte(text, at + 2);
            dot.red = dotByte(text, at + 4);
            // The fourth byte is still parsed, so its digits have to be hexadecimal too.
            dot.alpha = dotByte(text, at + 6);
            // Picture rows count from the bottom, so with a height of 3 the first text row lands
            // at y = 2 and the last at y = 0.
            picture.setDot(x, height - 1 - r, dot);
        }
}

// The reverse of drawDots: same row order and byte order, with upper-case digits.
std::wstring dotText(const Graphic::Picture &picture)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    // Widened to size_t before multiplying. A picture of 2 by 3 dots takes 48 characters.
    text.reserve(size_t(picture.width()) * picture.height() * kDotDigits);
    auto put = [&](uint8_t byte) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    };
    // Comparing before the decrement takes effect lets the unsigned y run from height - 1 down to
    // 0, and a picture without rows skips the loop.
    for (unsigned y = picture.height(); y-- > 0;)
        for (unsigned x = 0; x < picture.width(); ++x) {
            const Graphic::Pixel dot = picture.at(x, y);
            put(dot.blue);
            put(dot.green);
            put(dot.red);
            put(dot.alpha);
        }
    return text;
}

void loadPicture(Graphic::Picture &picture, const std::wstring &fileName)
{
    if (picture.loadFile(fileName, Graphic::AnyPictureFile) != 0)
        raiseError(Result::FileError, Param::None, L"");
}

// White columns at the left; a margin the picture cannot take is too wide.
void addLeftMargin(Graphic::Picture &picture, int margin)
{
    // A zero or negative margin leaves the picture as it is.
    if (margin <= 0)
        return;
    const unsigned before = picture.width();
    picture.expand(unsigned(margin), 0, 0, 0);
    // The new width is how a refused expansion is noticed; the sum is taken in 64 bits so that it
    // cannot wrap around and match by chance.
    if (picture.width() != uint64_t(before) + unsigned(margin))
        raiseError(Result::PictureTooBig, Param::None, L"");
}

}  // namespace

// Prints by the register, by rendering here, or by the register with rendering as the fallback,
// depending on BarcodePrintType. Unlike operations run through command, the body checks for a
// driver itself.
int Regn::PrintBarcode()
{
    return refreshedCommand("PrintBarcode", [&] {
        if (!driver_)
            raiseError(Result::NotEnabled, Param::None, L"");
        // Before the refresh: a model without barcodes says so even while disabled.
        if (!driver_->isFlag(Factory::PrintsBarcodes))
            raiseError(Result::NotSupported, Param::None, L"");
        refreshLineWidth();
        const std::wstring text = textProperty(properties_, PropertyId::Barcode);
        const int type = intProperty(properties_, PropertyId::BarcodeType);
        const int printType = intProperty(properties_, PropertyId::BarcodePrintType);
        // With type 0 the register's own barcode command is never tried.
        if (printType != BarcodeRendered) {
            try {
                driver_->printBarcode(text, BarcodeType(type), properties_);
                return;
            } catch (const Exception &) {
                // Only type 1 insists on the register and passes its failure on. For other values
                // the failure is dropped and the barcode is rendered below.
                if (printType == BarcodeByRegister)
                    throw;
            }
        }
        const int correction = intProperty(properties_, PropertyId::BarcodeCorrection);
        const bool withText = intProperty(properties_, PropertyId::PrintBarcodeText) != 0;
        Graphic::Picture picture;
        Barcode::createBarcode(picture, text, type, intProperty(properties_, PropertyId::BarcodeControlCode) != 0, 0,
                               1.0, intProperty(properties_, PropertyId::Height), !withText,
                               correction == 0 ? kDefaultCorrection : correction,
                               intProperty(properties_, PropertyId::BarcodeColumns),
                               intProperty(properties_, PropertyId::BarcodeVersion), kBackground, kForeground);
        // The margin becomes part of the rendered picture, so it counts towards the picture's
        // width from here on.
        addLeftMargin(picture, intProperty(properties_, PropertyId::LeftMargin));
        // QR and PDF417 codes, and barcodes with their text printed, need a model that prints
        // graphics; the remaining ones go to printSoftBarcode without that condition.
        const bool needsGraphics = type == BarcodeQr || type == BarcodePdf417 || withText;
        if (needsGraphics && !driver_->isFlag(Factory::PrintsGraphics))
            raiseError(Result::NotSupported, Param::None, L"");
        driver_->printSoftBarcode(picture, properties_);
    });
}

int Regn::AddBarcode()
{
    return command("AddBarcode", [&] {
        driver_->uploadBarcode(textProperty(properties_, PropertyId::Barcode),
                               BarcodeType(intProperty(properties_, PropertyId::BarcodeType)), properties_);
    });
}

int Regn::GetBarcode()
{
    return command("GetBarcode", [&] {
        std::wstring text;
        // The text is received in a local, so a download that raises skips the assignment to the
        // Barcode property.
        driver_->downloadBarcode(text, intProperty(properties_, PropertyId::BarcodeNumber), properties_);
        property(properties_, PropertyId::Barcode) = text;
    });
}

int Regn::PrintBarcodeByNumber()
{
    return command("PrintBarcodeByNumber", [&] {
        driver_->printBarcodeFromMemory(intProperty(properties_, PropertyId::BarcodeNumber), properties_);
    });
}

int Regn::GetBarcodeArrayStatus()
{
    return command("GetBarcodeArrayStatus", [&] {
        int number = 0, memory = 0;
        driver_->barcodeArrayStatus(number, memory, properties_);
        property(properties_, PropertyId::Memory) = memory;
        property(properties_, PropertyId::BarcodeNumber) = number;
    });
}

int Regn::PrintPicture()
{
    return refreshedCommand("PrintPicture", [&] {
        // Runs before the checks here, and supplies the line width that is compared with the
        // picture below.
        refreshLineWidth();
        if (!driver_)
            raiseError(Result::NotEnabled, Param::None, L"");
        if (!driver_->isFlag(Factory::PrintsGraphics))
            raiseError(Result::NotSupported, Param::None, L"");
        // Scale is a percentage: 50 gives a factor of 0.5. If scaling fails for a 10 by 10 picture
        // at a Scale of 5, each side would be half a dot, so the picture is printed unscaled; at a
        // large factor the failure is reported.
        const double factor = property(properties_, PropertyId::Scale).toDouble(0.0) * 0.01;
        Graphic::Picture picture;
        loadPicture(picture, textProperty(properties_, PropertyId::FileName));
        // A factor that leaves no dot keeps the picture; one too large to
        // draw would print it at a size nobody asked for.
        if (!picture.scale(factor, factor) && picture.width() * factor >= 1 && picture.height() * factor >= 1)
            raiseError(Result::PictureTooBig, Param::None, L"");
        const int margin = intProperty(properties_, PropertyId::LeftMargin);
        // Kept as long long so that the sums and differences below are signed and cannot overflow
        // an int.
        const long long lineDots = intProperty(properties_, PropertyId::PixelLineLength);
        // Checked before the margin is drawn. On a line of 384 dots, a picture of 300 with a
        // margin of 100 needs 400 and is refused. This also keeps the offsets below from going
        // negative.
        if (picture.width() + (long long)(margin > 0 ? margin : 0) > lineDots)
            raiseError(Result::PictureTooBig, Param::None, L"");
        addLeftMargin(picture, margin);
        // Read after the margin was added, so alignment moves picture and margin as one block.
        const long long width = picture.width();
        int offset = 0;
        switch (intProperty(properties_, PropertyId::Alignment)) {
        case AlignLeft:
            break;
        case AlignCenter:
            // On a line of 384 dots a block of 300 starts at 42 when centred and at 84 when
            // aligned right.
            offset = int((lineDots - width) / 2);
            break;
        case AlignRight:
            offset = int(lineDots - width);
            break;
        default:
            // An unknown alignment is refused before anything is sent to the driver.
            raiseError(Result::BadValue, Param::Alignment, L"");
        }
        driver_->printPicture(picture, offset, properties_);
    });
}

// Builds a picture from the dot text in Caption and stores it in the register. The size checks
// come before drawing because drawDots and dotByte index the text without checks of their own.
int Regn::AddPicture()
{
    return refreshedCommand("AddPicture", [&] {
        refreshLineWidth();
        const std::wstring &text = textProperty(properties_, PropertyId::Caption);
        // The text must consist of whole dots. This stands before the driver check, so a malformed
        // length is reported even without a driver.
        if (text.size() % kDotDigits != 0)
            raiseError(Result::BadValue, Param::Caption, L"");
        // Returning 0 here would report a picture that was never stored.
        if (!driver_)
            raiseError(Result::NotEnabled, Param::None, L"");
        const int width = intProperty(properties_, PropertyId::Width);
        const int height = intProperty(properties_, PropertyId::Height);
        const unsigned lineDots = property(properties_, PropertyId::PixelLineLength).toUInt(0);
        // The test for zero or less comes first; a negative width cast to unsigned would otherwise
        // turn into a huge number.
        if (width <= 0 || unsigned(width) > lineDots || unsigned(width) > Graphic::Bitmap::MaxSide)
            raiseError(Result::BadValue, Param::Width, L"");
        if (height <= 0 || !Graphic::Bitmap::fits(uint64_t(width), uint64_t(height)))
            raiseError(Result::BadValue, Param::Height, L"");
        // Only too short a text is refused: a picture of 2 by 2 needs 32 digits, and digits beyond
        // that are ignored. The product is taken in 64 bits.
        if (text.size() < uint64_t(width) * uint64_t(height) * kDotDigits)
            raiseError(Result::BadValue, Param::Caption, L"");
        Graphic::Picture picture;
        picture.init(unsigned(width), unsigned(height), true);
        drawDots(picture, text, unsigned(width), unsigned(height));
        int number = 0;
        driver_->uploadPicture(picture, number, properties_);
        // Reached only if the upload did not raise, so a failed one does not put its number here.
        property(properties_, PropertyId::PictureNumber) = number;
    });
}

int Regn::AddPictureFromFile()
{
    return refreshedCommand("AddPictureFromFile", [&] {
        refreshLineWidth();
        if (!driver_)
            raiseError(Result::NotEnabled, Param::None, L"");
        Graphic::Picture picture;
        loadPicture(picture, textProperty(properties_, PropertyId::FileName));
        // The file's picture is stored at its own size, without Scale or margin, so one wider than
        // the line is refused rather than shrunk.
        if (picture.width() > property(properties_, PropertyId::PixelLineLength).toUInt(0))
            raiseError(Result::PictureTooBig, Param::None, L"");
        int number = 0;
        driver_->uploadPicture(picture, number, properties_);
        property(properties_, PropertyId::PictureNumber) = number;
    });
}

// Leaves Width, Height and Caption in the form AddPicture reads them, so a downloaded picture can
// be stored again if it fits the line.
int Regn::GetPicture()
{
    return command("GetPicture", [&] {
        Graphic::Picture picture;
        driver_->downloadPicture(picture, intProperty(properties_, PropertyId::PictureNumber), properties_);
        property(properties_, PropertyId::Width) = int(picture.width());
        property(properties_, PropertyId::Height) = int(picture.height());
        property(properties_, PropertyId::Caption) = dotText(picture);
    });
}

int Regn::PrintPictureByNumber()
{
    return command("PrintPictureByNumber", [&] {
        // The margin is handed to the driver as a number; no picture is loaded or widened here,
        // unlike in PrintPicture.
        driver_->printPictureFromMemory(intProperty(properties_, PropertyId::PictureNumber),
                                        intProperty(properties_, PropertyId::LeftMargin), properties_);
    });
}

int Regn::GetPictureArrayStatus()
{
    return command("GetPictureArrayStatus", [&] {
        int number = 0, memory = 0;
        // Starts from a defined value, so the property gets a valid state even if the driver
        // leaves it alone.
        PictureState state = PictureStateNone;
        driver_->pictureArrayStatus(number, state, memory, properties_);
        property(properties_, PropertyId::Memory) = memory;
        property(properties_, PropertyId::PictureState) = int(state);
        property(properties_, PropertyId::PictureNumber) = number;
    });
}

int Regn::GetPictureStatus()
{
    return command("GetPictureStatus", [&] {
        int width = 0, height = 0;
        PictureState state = PictureStateNone;
        // The driver fills locals, and the properties are written only after it returns, so a
        // raised failure skips all of these assignments.
        driver_->pictureStatus(intProperty(properties_, PropertyId::PictureNumber), state, width, height,
                               properties_);
        property(properties_, PropertyId::PictureState) = int(state);
        property(properties_, PropertyId::Height) = height;
        property(properties_, PropertyId::Width) = width;
    });
}

}  // namespace Regn
}  // namespace Nox
