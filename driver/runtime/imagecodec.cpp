/*
 * Turns BMP and PNG bytes into a DecodedImage and a two-colour Bitmap back into either format,
 * with helpers that read and write whole files. decodeImage clears the result and picks the
 * decoder, which checks its input before it fills the result. Row 0 is the bottom row in memory,
 * so the PNG paths and top-down BMP files turn the rows over. Malformed input comes back as false.
 */
#include "imagecodec.h"

#include <png.h>

#include <climits>
#include <cstring>
#include <fstream>

namespace Nox {
namespace Graphic {

namespace {

constexpr Palette BlackAndWhite{Rgb{0, 0, 0}, Rgb{255, 255, 255}};

uint32_t le32(const std::vector<uint8_t> &b, std::size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t> &b, std::size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

void putLe32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void putLe16(std::vector<uint8_t> &b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

constexpr std::size_t BmpFileHeaderSize = 14;
constexpr std::size_t BmpInfoHeaderSize = 40;
enum BmpCompression : uint32_t { BmpRgb = 0, BmpBitFields = 3 };

// Accepts uncompressed files of 1, 4, 8, 24 or 32 bits per pixel. Everything that can make it
// return false is tested before image is written, so a refused file leaves it as decodeImage reset
// it.
bool decodeBmp(const std::vector<uint8_t> &b, DecodedImage &image)
{
    if (b.size() < BmpFileHeaderSize + BmpInfoHeaderSize || b[0] != 'B' || b[1] != 'M')
        return false;
    // Widened to 64 bits so that sums with sizes taken from the file cannot wrap round before they
    // are compared with b.size().
    const uint64_t dataOffset = le32(b, 10);
    const uint64_t headerSize = le32(b, 14);
    if (headerSize < BmpInfoHeaderSize || BmpFileHeaderSize + headerSize > b.size())
        return false;
    const int32_t width = int32_t(le32(b, 18));
    const int32_t signedHeight = int32_t(le32(b, 22));
    const unsigned bitCount = le16(b, 28);
    const uint32_t compression = le32(b, 30);
    const uint32_t coloursUsed = le32(b, 46);
    // INT32_MIN is refused because its negation below does not fit in an int32_t.
    if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN)
        return false;
    const bool topDown = signedHeight < 0;
    const unsigned height = unsigned(topDown ? -signedHeight : signedHeight);
    if (!Bitmap::fits(unsigned(width), height))
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    if (compression == BmpBitFields) {
        // Only the plain byte order of 32-bit pixels: blue, green, red, unused.
        if (bitCount != 32 || b.size() < 66 || le32(b, 54) != 0xFF0000 || le32(b, 58) != 0xFF00 || le32(b, 62) != 0xFF)
            return false;
    } else if (compression != BmpRgb) {
        return false;
    }

    std::vector<Rgb> palette;
    if (bitCount <= 8) {
        const uint32_t maxEntries = 1u << bitCount;
        // Zero means a full palette, and a count above the maximum is cut to it: at 4 bits, 0 and
        // 300 both give 16 entries.
        const uint32_t entries = coloursUsed == 0 || coloursUsed > maxEntries ? maxEntries : coloursUsed;
        const uint64_t paletteOffset = BmpFileHeaderSize + headerSize;
        if (paletteOffset + 4ull * entries > b.size())
            return false;
        for (uint32_t i = 0; i < entries; ++i) {
            const std::size_t at = std::size_t(paletteOffset + 4 * i);
            palette.push_back(Rgb{b[at + 2], b[at + 1], b[at]});
        }
        // The one-bit path below reads palette[0] and palette[1] without a further test.
        if (bitCount == 1 && palette.size() < 2)
            return false;
    }
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31)
    // / 32 * 4 gives 12 bytes.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (dataOffset + stride * height > b.size())
        return false;

    image.width = unsigned(width);
    image.height = height;
    image.oneBit = bitCount == 1;
    if (image.oneBit)
        image.bitmap.create(image.width, height, Palette{palette[0], palette[1]}, 0);
    else
        image.colours.assign(std::size_t(width) * height, Rgb{});
    for (unsigned row = 0; row < height; ++row) {
        // BMP rows normally run from the bottom, the order kept in memory. A negative height marks
        // a file stored from the top: with height 3 its row 0 becomes y = 2.
        const unsigned y = topDown ? height - 1 - row : row;
        const uint8_t *line = &b[std::size_t(dataOffset + stride * row)];
        for (unsigned x = 0; x < unsigned(width); ++x) {
            if (image.oneBit) {
                // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                image.bitmap.setIndex(x, y, (line[x / 8] >> (7 - x % 8)) & 1);
                continue;
            }
            Rgb &c = image.colours[std::size_t(y) * width + x];
            if (bitCount <= 8) {
                // Of two 4-bit pixels in a byte the left one is the high half: 0x2F gives 2, then
                // 15.
                const unsigned index = bitCount == 8 ? line[x] : (line[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
                // The palette may be shorter than the bit count allows, so an index past its end
                // takes the default colour instead of reading beyond the vector.
                c = index < palette.size() ? palette[index] : Rgb{};
            } else {
                const uint8_t *p = line + std::size_t(x) * (bitCount / 8);
                c = Rgb{p[2], p[1], p[0]};
            }
        }
    }
    return true;
}

// Writes a one-bit file, replacing the content of b. The bitmap must be valid, which encodeImage
// checks. A 10 by 3 bitmap has a stride of 4, so its pixels start at 62 and the file takes 62 + 12
// = 74 bytes.
void encodeBmp(const Bitmap &bitmap, std::vector<uint8_t> &b)
{
    const uint32_t stride = (bitmap.width() + 31) / 32 * 4;
    const uint32_t dataOffset = uint32_t(BmpFileHeaderSize + BmpInfoHeaderSize + 2 * 4);
    const uint32_t dataSize = stride * bitmap.height();
    b.clear();
    b.push_back('B');
    b.push_back('M');
    putLe32(b, dataOffset + dataSize);
    putLe32(b, 0);
    putLe32(b, dataOffset);
    putLe32(b, BmpInfoHeaderSize);
    putLe32(b, bitmap.width());
    putLe32(b, bitmap.height());  // positive: rows from the bottom
    putLe16(b, 1);
    putLe16(b, 1);
    putLe32(b, BmpRgb);
    putLe32(b, dataSize);
    putLe32(b, 2835);  // 72 dots per inch
    putLe32(b, 2835);
    putLe32(b, 2);
    putLe32(b, 2);
    for (const Rgb &c : bitmap.palette()) {
        b.push_back(c.blue);
        b.push_back(c.green);
        b.push_back(c.red);
        b.push_back(0);
    }
    for (unsigned y = 0; y < bitmap.height(); ++y) {
        std::vector<uint8_t> line(stride, 0);
        for (unsigned x = 0; x < bitmap.width(); ++x) {
            if (bitmap.index(x, y))
                line[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
        b.insert(b.end(), line.begin(), line.end());
    }
}

// Owns libpng's read state, so each early return in decodePng frees it. The byte vector must
// outlive the reader, because libpng still reads from it when it finishes the image.
struct PngReader
{
    png_image image;
    explicit PngReader(const std::vector<uint8_t> &bytes)
    {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        begun = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
    }
    ~PngReader() { png_image_free(&image); }
    bool begun;
};

bool decodePng(const std::vector<uint8_t> &b, DecodedImage &image)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 33 bytes are the signature (8) and the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. This keeps the reads of b[24] and b[25] inside the buffer.
    if (b.size() < 33 || std::memcmp(b.data(), signature, 8) != 0 || std::memcmp(&b[12], "IHDR", 4) != 0)
        return false;
    PngReader reader(b);
    if (!reader.begun || !Bitmap::fits(reader.image.width, reader.image.height))
        return false;
    const unsigned width = reader.image.width;
    const unsigned height = reader.image.height;
    // Taken from the header bytes because the format libpng reports in png_image does not tell
    // one-bit files from deeper ones.
    const uint8_t bitDepth = b[24];
    const uint8_t colourType = b[25];
    const bool oneBit = bitDepth == 1 && (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE);
    // Transparent parts are laid on paper.
    const png_color paper{255, 255, 255};

    std::vector<uint8_t> pixels;
    png_byte colourMap[3 * 256] = {};
    if (oneBit) {
        reader.image.format = colourType == PNG_COLOR_TYPE_GRAY ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB_COLORMAP;
        pixels.resize(std::size_t(width) * height);
        if (!png_image_finish_read(&reader.image, &paper, pixels.data(), 0, colourMap))
            return false;
        if (colourType == PNG_COLOR_TYPE_GRAY) {
            // Grey samples arrive as whole bytes and are folded back to palette indices, 0 for
            // black and 1 for white.
            for (uint8_t &v : pixels)
                v = v >= 128 ? 1 : 0;
            image.bitmap.create(width, height, BlackAndWhite, 0);
        } else {
            // The array started as zeros, so a palette of one entry gets black as its second
            // colour.
            image.bitmap.create(width, height,
                                Palette{Rgb{colourMap[0], colourMap[1], colourMap[2]},
                                        Rgb{colourMap[3], colourMap[4], colourMap[5]}},
                                0);
        }
    } else {
        reader.image.format = PNG_FORMAT_RGB;
        pixels.resize(std::size_t(PNG_IMAGE_SIZE(reader.image)));
        if (!png_image_finish_read(&reader.image, &paper, pixels.data(), 0, nullptr))
            return false;
        image.colours.resize(std::size_t(width) * height);
    }
    // The reader gives rows from the top.
    for (unsigned row = 0; row < height; ++row) {
        const unsigned y = height - 1 - row;
        for (unsigned x = 0; x < width; ++x) {
            const std::size_t at = std::size_t(row) * width + x;
            if (oneBit) {
                image.bitmap.setIndex(x, y, pixels[at] != 0 ? 1 : 0);
            } else {
                const uint8_t *p = &pixels[at * 3];
                image.colours[std::size_t(y) * width + x] = Rgb{p[0], p[1], p[2]};
            }
        }
    }
    image.width = width;
    image.height = height;
    image.oneBit = oneBit;
    return true;
}

bool encodePng(const Bitmap &bitmap, std::vector<uint8_t> &b)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = bitmap.width();
    image.height = bitmap.height();
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 2;
    png_byte colourMap[6];
    for (int i = 0; i < 2; ++i) {
        colourMap[3 * i] = bitmap.palette()[i].red;
        colourMap[3 * i + 1] = bitmap.palette()[i].green;
        colourMap[3 * i + 2] = bitmap.palette()[i].blue;
    }
    std::vector<uint8_t> indices(std::size_t(bitmap.width()) * bitmap.height());
    for (unsigned row = 0; row < bitmap.height(); ++row) {
        for (unsigned x = 0; x < bitmap.width(); ++x)
            indices[std::size_t(row) * bitmap.width() + x] = bitmap.index(x, bitmap.height() - 1 - row);
    }
    // The first call, with no buffer, only reports the room needed. The second writes and sets
    // size to the bytes used, to which b is then cut.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, colourMap))
        return false;
    b.resize(size);
    if (!png_image_write_to_memory(&image, b.data(), &size, 0, indices.data(), 0, colourMap))
        return false;
    b.resize(size);
    return true;
}

}  // namespace

bool readImageFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The file was opened at its end, so the position is its size; a negative one means it could
    // not be told. An empty file reads successfully and is left for the decoder to refuse.
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > MaxImageFileSize)
        return false;
    bytes.resize(std::size_t(size));
    in.seekg(0);
    return bool(in.read(reinterpret_cast<char *>(bytes.data()), size));
}

bool writeImageFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the test brings a failed last flush into the result. A file that could not be
    // opened ends up false as well.
    out.close();
    return bool(out);
}

bool decodeImage(const std::vector<uint8_t> &bytes, ImageFormat format, DecodedImage &image)
{
    image = DecodedImage();
    return format == ImageFormat::Bmp ? decodeBmp(bytes, image) : decodePng(bytes, image);
}

bool encodeImage(const Bitmap &bitmap, ImageFormat format, std::vector<uint8_t> &bytes)
{
    if (!bitmap.isValid())
        return false;
    if (format == ImageFormat::Bmp) {
        encodeBmp(bitmap, bytes);
        return true;
    }
    return encodePng(bitmap, bytes);
}

}  // namespace Graphic
}  // namespace Nox
