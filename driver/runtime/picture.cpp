/*
 * Holds one black and white picture in a Bitmap and cuts it into 24-row column blocks. Loading
 * reads the file's bytes, tries the decoders that the file type allows, and turns an image that is
 * not one bit per dot into black and white by error diffusion. Rows are numbered from the bottom
 * while blocks run from the top, so block output flips the row number. Without a valid image,
 * sizes are 0 and dots read as white.
 */
#include "picture.h"

#include "encodings.h"
#include "imagecodec.h"

#include <cmath>
#include <vector>

namespace Nox {
namespace Graphic {

namespace {

// Result codes of the picture files.
constexpr int CannotOpenFile = -6090;
constexpr int CannotSaveFile = -6091;
// Here it means that saveFile had no valid picture to write.
constexpr int BadFileFormat = -6092;

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Palette BlackAndWhite{Black, White};
constexpr unsigned BlockRows = 24;

// The weights add up to 1024, so a neutral grey keeps its level: 200, 200, 200 gives 204800 / 1024
// = 200.
unsigned greyLevel(uint8_t red, uint8_t green, uint8_t blue)
{
    return (306u * red + 601u * green + 117u * blue) / 1024u;
}

// Floyd-Steinberg error diffusion to black (grey 0..128) and white, rows from the bottom up.
Bitmap dithered(const DecodedImage &image)
{
    const unsigned width = image.width;
    const unsigned height = image.height;
    // Signed, because diffused errors can push a level below 0 or above 255.
    std::vector<int> grey(image.colours.size());
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = int(greyLevel(image.colours[i].red, image.colours[i].green, image.colours[i].blue));
    Bitmap result;
    result.create(width, height, BlackAndWhite, 1);
    // Shares that fall outside the picture are dropped. The division truncates: an error of 100
    // hands on 43, 18, 31 and 6, so 2 is lost.
    const auto spread = [&](long x, long y, int error, int sixteenths) {
        if (x >= 0 && x < long(width) && y < long(height))
            grey[std::size_t(y) * width + std::size_t(x)] += error * sixteenths / 16;
    };
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const int level = grey[std::size_t(y) * width + x];
            const bool white = level > 128;
            result.setIndex(x, y, white ? 1 : 0);
            const int error = level - (white ? 255 : 0);
            // Only dots not yet visited receive a share: the next one in this row and three in the
            // row above.
            spread(long(x) + 1, y, error, 7);
            spread(long(x) - 1, long(y) + 1, error, 3);
            spread(x, long(y) + 1, error, 5);
            spread(long(x) + 1, long(y) + 1, error, 1);
        }
    }
    return result;
}

}  // namespace

bool isWhite(uint8_t red, uint8_t green, uint8_t blue)
{
    return greyLevel(red, green, blue) > 128;
}

bool isWhite(const Pixel &pixel)
{
    return isWhite(pixel.red, pixel.green, pixel.blue);
}

void Picture::init(unsigned width, unsigned height, bool white)
{
    // Built aside, so a refused size leaves the present picture as it was.
    Bitmap made;
    if (made.create(width, height, BlackAndWhite, white ? 1 : 0))
        image_ = std::move(made);
}

int Picture::loadFile(const std::wstring &fileName, int fileType)
{
    const std::string path = Utils::Encodings::wstr_to_utf8(fileName);
    std::vector<uint8_t> bytes;
    if (path.empty() || !readImageFile(path, bytes))
        return CannotOpenFile;
    // With any type allowed, BMP is tried before PNG; an unknown type leaves the list empty and
    // the load fails.
    std::vector<ImageFormat> formats;
    if (fileType == AnyPictureFile || fileType == BmpPictureFile)
        formats.push_back(ImageFormat::Bmp);
    if (fileType == AnyPictureFile || fileType == PngPictureFile)
        formats.push_back(ImageFormat::Png);
    DecodedImage decoded;
    for (ImageFormat format : formats) {
        if (!decodeImage(bytes, format, decoded))
            continue;
        image_ = decoded.oneBit ? decoded.bitmap : dithered(decoded);
        return 0;
    }
    return CannotOpenFile;
}

int Picture::saveFile(const std::wstring &fileName, int fileType)
{
    if (!image_.isValid())
        return BadFileFormat;
    const std::string path = Utils::Encodings::wstr_to_utf8(fileName);
    // AnyPictureFile is refused too, since writing needs one definite format.
    if (path.empty() || (fileType != BmpPictureFile && fileType != PngPictureFile))
        return CannotSaveFile;
    std::vector<uint8_t> bytes;
    const ImageFormat format = fileType == BmpPictureFile ? ImageFormat::Bmp : ImageFormat::Png;
    if (!encodeImage(image_, format, bytes) || !writeImageFile(path, bytes))
        return CannotSaveFile;
    return 0;
}

bool Picture::scale(double horizontal, double vertical)
{
    if (!image_.isValid())
        return false;
    // Fractions are cut off: 10 dots by 0.25 become 2, while 3 dots by 0.25 become 0 and the call
    // fails. The limits are checked before the casts because converting an out-of-range double to
    // unsigned is undefined.
    const double newWidth = std::trunc(image_.width() * horizontal);
    const double newHeight = std::trunc(image_.height() * vertical);
    // Written so that a NaN factor fails too.
    if (!(newWidth >= 1 && newHeight >= 1) || newWidth > Bitmap::MaxSide || newHeight > Bitmap::MaxSide)
        return false;
    if (unsigned(newWidth) == image_.width() && unsigned(newHeight) == image_.height())
        return true;
    return image_.resample(unsigned(newWidth), unsigned(newHeight));
}

void Picture::rotate(int degrees)
{
    image_.rotate(degrees);
}

void Picture::crop(unsigned width, unsigned height)
{
    if (!image_.isValid() || (width >= image_.width() && height >= image_.height()))
        return;
    image_.cropTopLeft(width, height);
}

void Picture::expand(unsigned left, unsigned right, unsigned top, unsigned bottom)
{
    image_.expand(left, right, top, bottom);
}

unsigned Picture::width() const
{
    return image_.isValid() ? image_.width() : 0;
}

unsigned Picture::height() const
{
    return image_.isValid() ? image_.height() : 0;
}

bool Picture::contains(unsigned x, unsigned y) const
{
    return image_.isValid() && x < image_.width() && y < image_.height();
}

void Picture::setDot(unsigned x, unsigned y, bool black)
{
    // By colour, not by index: a loaded file may keep white at index 0.
    if (contains(x, y))
        image_.setIndex(x, y, image_.nearestIndex(black ? Black : White));
}

void Picture::setDot(unsigned x, unsigned y, const Pixel &pixel)
{
    if (contains(x, y))
        image_.setIndex(x, y, image_.nearestIndex(Rgb{pixel.red, pixel.green, pixel.blue}));
}

Pixel Picture::at(unsigned x, unsigned y) const
{
    const Rgb c = contains(x, y) ? image_.colour(x, y) : White;
    return Pixel{0, c.red, c.green, c.blue};
}

unsigned Picture::calcBlockCountEscColumnFmt24() const
{
    // Rounds up: 24 rows make one block, 25 make two.
    return image_.isValid() ? (image_.height() + BlockRows - 1) / BlockRows : 0;
}

std::unique_ptr<uint8_t[]> Picture::getBlockEscColumnFmt24(unsigned block) const
{
    const unsigned w = width();
    if (block >= calcBlockCountEscColumnFmt24() || w == 0)
        return nullptr;
    // The trailing () zeroes the buffer, so the missing rows of a short last block stay white.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[3 * std::size_t(w)]());
    const unsigned top = block * BlockRows;
    const unsigned rows = std::min(BlockRows, height() - top);
    for (unsigned j = 0; j < rows; ++j) {
        // With a height of 30, block 1 has top 24 and 6 rows, read from y 5 down to 0.
        const unsigned y = height() - 1 - top - j;
        for (unsigned x = 0; x < w; ++x) {
            // Row j = 9 sets bit 0x40 of the column's second byte.
            if (!isWhite(at(x, y)))
                bytes[3 * std::size_t(x) + j / 8] |= uint8_t(0x80 >> (j % 8));
        }
    }
    return bytes;
}

void Picture::copy(const IPicture *other)
{
    // A null pointer or an unrelated IPicture class fails the cast and leaves this picture
    // unchanged.
    if (const auto *source = dynamic_cast<const Picture *>(other))
        image_ = source->image_;
}

}  // namespace Graphic
}  // namespace Nox
