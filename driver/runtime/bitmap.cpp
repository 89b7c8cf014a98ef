/*
 * Does the pixel work on a two-colour image that keeps one palette index per byte. Resampling,
 * cropping, padding and turning each build a new index array and swap it in together with the new
 * size at the end, so a refused request leaves the image as it was. Resampling blends palette
 * colours and maps the blend back to the closer entry, while the other operations move indices
 * unchanged. These editing methods do nothing until create has succeeded.
 */
#include "bitmap.h"

#include <algorithm>
#include <cmath>

namespace Nox {
namespace Graphic {

namespace {

constexpr Rgb White{255, 255, 255};

// A weighted sum for each channel, kept in double and rounded once at the end so that rounding
// errors do not add up.
struct Colour
{
    double red = 0, green = 0, blue = 0;
    void add(const Rgb &c, double weight)
    {
        red += c.red * weight;
        green += c.green * weight;
        blue += c.blue * weight;
    }
    // The divisor is the total of the weights added: 1 for bilinear samples, the covered area for
    // averages.
    Rgb rounded(double divisor) const
    {
        const auto channel = [divisor](double v) {
            return uint8_t(std::clamp(std::lround(v / divisor), 0L, 255L));
        };
        return Rgb{channel(red), channel(green), channel(blue)};
    }
};

}  // namespace

// Takes 64-bit sides so that sums of margins arrive unwrapped, and tests each side before
// multiplying. 4096 by 2048 is exactly the pixel limit of 8388608 and fits; 16384 by 513 gives
// 8404992 and does not.
bool Bitmap::fits(uint64_t width, uint64_t height)
{
    return width != 0 && height != 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

bool Bitmap::create(unsigned width, unsigned height, const Palette &palette, uint8_t fillIndex)
{
    // Checked before anything is assigned, so a refused size keeps the earlier image.
    if (!fits(width, height))
        return false;
    width_ = width;
    height_ = height;
    palette_ = palette;
    indices_.assign(std::size_t(width) * height, fillIndex);
    return true;
}

uint8_t Bitmap::nearestIndex(const Rgb &colour) const
{
    // Differences may be negative, hence int; the largest sum, 3 * 255 * 255 = 195075, fits
    // easily.
    const auto distance = [&colour](const Rgb &entry) {
        const int r = int(entry.red) - colour.red;
        const int g = int(entry.green) - colour.green;
        const int b = int(entry.blue) - colour.blue;
        return r * r + g * g + b * b;
    };
    return distance(palette_[1]) < distance(palette_[0]) ? 1 : 0;
}

// Whole coordinates fall on pixel centres, and the four neighbours get weights that sum to 1.
// Neighbours beyond an edge are clamped to the edge pixel: x = -0.25 reads column 0 twice, with fx
// 0.75.
Rgb Bitmap::sampleBilinear(double x, double y) const
{
    const double fx = x - std::floor(x);
    const double fy = y - std::floor(y);
    const auto column = [this](double v) { return unsigned(std::clamp(v, 0.0, double(width_ - 1))); };
    const auto row = [this](double v) { return unsigned(std::clamp(v, 0.0, double(height_ - 1))); };
    const unsigned x0 = column(std::floor(x)), x1 = column(std::floor(x) + 1);
    const unsigned y0 = row(std::floor(y)), y1 = row(std::floor(y) + 1);
    Colour c;
    c.add(colour(x0, y0), (1 - fx) * (1 - fy));
    c.add(colour(x1, y0), fx * (1 - fy));
    c.add(colour(x0, y1), (1 - fx) * fy);
    c.add(colour(x1, y1), fx * fy);
    return c.rounded(1);
}

// Weights each source pixel by how much of it the rectangle covers. Shrinking 5 columns to 2 makes
// new column 0 span 0 to 2.5, so columns 0 and 1 count fully and column 2 by half.
Rgb Bitmap::averageArea(double x0, double x1, double y0, double y1) const
{
    Colour c;
    double area = 0;
    for (unsigned y = unsigned(y0); y < height_ && y < y1; ++y) {
        const double h = std::min(y1, y + 1.0) - std::max(y0, double(y));
        for (unsigned x = unsigned(x0); x < width_ && x < x1; ++x) {
            const double w = std::min(x1, x + 1.0) - std::max(x0, double(x));
            c.add(colour(x, y), w * h);
            area += w * h;
        }
    }
    return c.rounded(area > 0 ? area : 1);
}

bool Bitmap::resample(unsigned newWidth, unsigned newHeight)
{
    if (!isValid() || !fits(newWidth, newHeight))
        return false;
    // Bilinear sampling is used only when neither side shrinks; if one does, area averaging serves
    // both directions.
    const bool enlarging = newWidth >= width_ && newHeight >= height_;
    const double sx = double(width_) / newWidth;
    const double sy = double(height_) / newHeight;
    std::vector<uint8_t> result(std::size_t(newWidth) * newHeight);
    for (unsigned y = 0; y < newHeight; ++y) {
        for (unsigned x = 0; x < newWidth; ++x) {
            // The halves convert between pixel edges and centres: doubling a width of 2 gives sx
            // 0.5, so new columns 0 and 1 sample at -0.25 and 0.25.
            const Rgb c = enlarging ? sampleBilinear((x + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5)
                                    : averageArea(x * sx, (x + 1) * sx, y * sy, (y + 1) * sy);
            result[std::size_t(y) * newWidth + x] = nearestIndex(c);
        }
    }
    // The samplers read the old size and indices, so these may change only after the loop.
    width_ = newWidth;
    height_ = newHeight;
    indices_.swap(result);
    return true;
}

void Bitmap::cropTopLeft(unsigned width, unsigned height)
{
    width = std::min(width, width_);
    height = std::min(height, height_);
    if (!isValid() || width == 0 || height == 0)
        return;
    std::vector<uint8_t> result(std::size_t(width) * height);
    // The top rows have the highest numbers: keeping 30 of 100 rows copies rows 70 to 99.
    const unsigned firstRow = height_ - height;
    for (unsigned y = 0; y < height; ++y)
        std::copy_n(&indices_[std::size_t(firstRow + y) * width_], width, &result[std::size_t(y) * width]);
    width_ = width;
    height_ = height;
    indices_.swap(result);
}

void Bitmap::expand(unsigned left, unsigned right, unsigned top, unsigned bottom)
{
    // Summed in 64 bits so that huge margins cannot wrap round to a size that fits.
    const uint64_t newWidth = uint64_t(left) + width_ + right;
    const uint64_t newHeight = uint64_t(top) + height_ + bottom;
    if (!isValid() || !fits(newWidth, newHeight))
        return;
    std::vector<uint8_t> result(std::size_t(newWidth * newHeight), nearestIndex(White));
    // Only the left and bottom margins shift the old image; the right and top ones just enlarge
    // the canvas.
    for (unsigned y = 0; y < height_; ++y)
        std::copy_n(&indices_[std::size_t(y) * width_], width_, &result[std::size_t(y + bottom) * newWidth + left]);
    width_ = unsigned(newWidth);
    height_ = unsigned(newHeight);
    indices_.swap(result);
}

void Bitmap::rotate(int degrees)
{
    // Brings any angle into 0 to 359: -90 becomes 270 and 450 becomes 90.
    const int turn = ((degrees % 360) + 360) % 360;
    if (!isValid() || turn == 0)
        return;
    const double angle = turn * M_PI / 180.0;
    const double cosine = std::cos(angle), sine = std::sin(angle);
    unsigned newWidth = width_, newHeight = height_;
    if (turn == 90 || turn == 270) {
        std::swap(newWidth, newHeight);
    } else if (turn != 180) {
        // The 1e-9 stops a rounding error from adding a whole line: a span computed as
        // 100.0000000001 stays 100 instead of becoming 101.
        newWidth = unsigned(std::ceil(std::fabs(width_ * cosine) + std::fabs(height_ * sine) - 1e-9));
        newHeight = unsigned(std::ceil(std::fabs(width_ * sine) + std::fabs(height_ * cosine) - 1e-9));
        // Right-angle turns need no such check, since fits treats both sides alike.
        if (!fits(newWidth, newHeight))
            return;
    }
    std::vector<uint8_t> result(std::size_t(newWidth) * newHeight, nearestIndex(White));
    // Walks the new canvas and looks up the source of each dot, so the turned picture gets no
    // holes. At 90 degrees a 3 by 2 image becomes 2 by 3, and its new dot (0, 0) comes from (2,
    // 0): bottom right moves to bottom left.
    for (unsigned y = 0; y < newHeight; ++y) {
        for (unsigned x = 0; x < newWidth; ++x) {
            long sourceX, sourceY;
            switch (turn) {
            case 90:
                sourceX = long(width_) - 1 - y;
                sourceY = x;
                break;
            case 180:
                sourceX = long(width_) - 1 - x;
                sourceY = long(height_) - 1 - y;
                break;
            case 270:
                sourceX = y;
                sourceY = long(height_) - 1 - x;
                break;
            default: {
                // Back from the new pixel's centre, counter-clockwise about the centres.
                const double dx = x + 0.5 - newWidth / 2.0;
                const double dy = y + 0.5 - newHeight / 2.0;
                sourceX = long(std::floor(dx * cosine - dy * sine + width_ / 2.0));
                sourceY = long(std::floor(dx * sine + dy * cosine + height_ / 2.0));
            }
            }
            // Corners of an enlarged canvas map outside the old picture and keep the fill nearest
            // to white.
            if (sourceX >= 0 && sourceY >= 0 && sourceX < long(width_) && sourceY < long(height_))
                result[std::size_t(y) * newWidth + x] = index(unsigned(sourceX), unsigned(sourceY));
        }
    }
    width_ = newWidth;
    height_ = newHeight;
    indices_.swap(result);
}

}  // namespace Graphic
}  // namespace Nox
