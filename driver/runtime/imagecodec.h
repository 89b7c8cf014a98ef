#pragma once

#include "bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Nox {
namespace Graphic {

enum class ImageFormat { Bmp, Png };

// A decoded picture file, rows from the bottom. A file of one bit per pixel
// comes as `oneBit` with its own palette; any other comes as colours.
struct DecodedImage
{
    unsigned width = 0;
    unsigned height = 0;
    bool oneBit = false;
    Bitmap bitmap;
    std::vector<Rgb> colours;
};

// Picture files are read whole; larger ones are refused.
constexpr std::size_t MaxImageFileSize = 32u * 1024 * 1024;

bool readImageFile(const std::string &path, std::vector<uint8_t> &bytes);
bool writeImageFile(const std::string &path, const std::vector<uint8_t> &bytes);

// False when the bytes are not a readable file of that format.
bool decodeImage(const std::vector<uint8_t> &bytes, ImageFormat format, DecodedImage &image);
bool encodeImage(const Bitmap &bitmap, ImageFormat format, std::vector<uint8_t> &bytes);

}  // namespace Graphic
}  // namespace Nox
