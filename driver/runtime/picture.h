#pragma once

#include "bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Nox {
namespace Graphic {

struct Pixel
{
    uint8_t alpha = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// Grey level (306 r + 601 g + 117 b) / 1024 above 128.
bool isWhite(uint8_t red, uint8_t green, uint8_t blue);
bool isWhite(const Pixel &pixel);

// File types of loadFile and saveFile.
enum PictureFileType { AnyPictureFile = 0, BmpPictureFile = 1, PngPictureFile = 4 };

// A picture of black and white dots; y counts rows from the bottom.
class IPicture
{
public:
    virtual ~IPicture() = default;
    virtual void init(unsigned width, unsigned height, bool white) = 0;
    virtual int loadFile(const std::wstring &fileName, int fileType) = 0;
    virtual int saveFile(const std::wstring &fileName, int fileType) = 0;
    virtual bool scale(double horizontal, double vertical) = 0;
    virtual void rotate(int degrees) = 0;
    virtual void crop(unsigned width, unsigned height) = 0;
    virtual void expand(unsigned left, unsigned right, unsigned top, unsigned bottom) = 0;
    virtual unsigned width() const = 0;
    virtual unsigned height() const = 0;
    virtual void setDot(unsigned x, unsigned y, bool black) = 0;
    virtual void setDot(unsigned x, unsigned y, const Pixel &pixel) = 0;
    virtual Pixel at(unsigned x, unsigned y) const = 0;
    virtual unsigned calcBlockCountEscColumnFmt24() const = 0;
    // 3 * width bytes: per column the block's 24 rows from the top, the
    // topmost row in the most significant bit of the first byte.
    virtual std::unique_ptr<uint8_t[]> getBlockEscColumnFmt24(unsigned block) const = 0;
    virtual void copy(const IPicture *other) = 0;
};

class Picture : public IPicture
{
public:
    void init(unsigned width, unsigned height, bool white) override;
    int loadFile(const std::wstring &fileName, int fileType) override;
    int saveFile(const std::wstring &fileName, int fileType) override;
    bool scale(double horizontal, double vertical) override;
    void rotate(int degrees) override;
    void crop(unsigned width, unsigned height) override;
    void expand(unsigned left, unsigned right, unsigned top, unsigned bottom) override;
    unsigned width() const override;
    unsigned height() const override;
    void setDot(unsigned x, unsigned y, bool black) override;
    void setDot(unsigned x, unsigned y, const Pixel &pixel) override;
    Pixel at(unsigned x, unsigned y) const override;
    unsigned calcBlockCountEscColumnFmt24() const override;
    std::unique_ptr<uint8_t[]> getBlockEscColumnFmt24(unsigned block) const override;
    void copy(const IPicture *other) override;

private:
    bool contains(unsigned x, unsigned y) const;

    Bitmap image_;
};

}  // namespace Graphic
}  // namespace Nox
