#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Nox {
namespace Graphic {

struct Rgb
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb &other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

using Palette = std::array<Rgb, 2>;

// The imaging layer under pictures: a one-bit image with a two-entry palette.
// Rows count from the bottom (y = 0 is the bottom row), columns from the left.
class Bitmap
{
public:
    // Larger images are refused: pictures come from files and register memory.
    static constexpr unsigned MaxSide = 16384;
    static constexpr uint64_t MaxPixels = 8u * 1024 * 1024;

    static bool fits(uint64_t width, uint64_t height);

    bool create(unsigned width, unsigned height, const Palette &palette, uint8_t fillIndex);
    bool isValid() const { return width_ != 0; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    const Palette &palette() const { return palette_; }

    uint8_t index(unsigned x, unsigned y) const { return indices_[std::size_t(y) * width_ + x]; }
    void setIndex(unsigned x, unsigned y, uint8_t index) { indices_[std::size_t(y) * width_ + x] = index; }
    Rgb colour(unsigned x, unsigned y) const { return palette_[index(x, y)]; }
    // By the sum of squared differences; a tie goes to the lower index.
    uint8_t nearestIndex(const Rgb &colour) const;

    bool resample(unsigned newWidth, unsigned newHeight);
    // Keeps the region of that size at the top-left corner.
    void cropTopLeft(unsigned width, unsigned height);
    void expand(unsigned left, unsigned right, unsigned top, unsigned bottom);
    // Clockwise on the printed picture; other angles than multiples of 90
    // grow the canvas to the turned picture's bounding box.
    void rotate(int degrees);

private:
    Rgb sampleBilinear(double x, double y) const;
    Rgb averageArea(double x0, double x1, double y0, double y1) const;

    unsigned width_ = 0;
    unsigned height_ = 0;
    Palette palette_{};
    std::vector<uint8_t> indices_;
};

}  // namespace Graphic
}  // namespace Nox
