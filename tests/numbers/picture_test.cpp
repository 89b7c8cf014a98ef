/*
 * Tests the one-bit Picture class and the BMP and PNG codecs behind it. Expected pictures are
 * written as strings, top row first, with '#' for black; pictureOf() and rowsOf() convert between
 * these and the class, whose y counts from the bottom. The input files are built in memory by
 * helpers that follow the BMP and PNG layouts themselves, so loading is not checked only against
 * the class's own saving. Later tests write such files to a temporary folder and load them, and
 * the last one feeds shortened and altered bytes straight to the decoder.
 */
#include "imagecodec.h"
#include "picture.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Nox::Graphic::isWhite;
using Nox::Graphic::Picture;
using Nox::Graphic::Pixel;
using Nox::Graphic::Rgb;

namespace {

struct Colour
{
    uint8_t r, g, b;
};

// Rows given from the top, as one sees the picture.
using Rows = std::vector<std::string>;

// Needs at least one row, and rows of equal length, since the first one sets the width.
Picture pictureOf(const Rows &rows)
{
    Picture p;
    p.init(unsigned(rows[0].size()), unsigned(rows.size()), true);
    // Turns the rows upside down for the class: of three rows, row 0 goes to y 2. rowsOf() does
    // the reverse, so an unchanged picture gives back the same strings.
    for (unsigned row = 0; row < rows.size(); ++row)
        for (unsigned x = 0; x < rows[row].size(); ++x)
            p.setDot(x, unsigned(rows.size()) - 1 - row, rows[row][x] == '#');
    return p;
}

Rows rowsOf(const Picture &p)
{
    Rows rows;
    for (unsigned row = 0; row < p.height(); ++row) {
        std::string line;
        for (unsigned x = 0; x < p.width(); ++x)
            line += isWhite(p.at(x, p.height() - 1 - row)) ? '.' : '#';
        rows.push_back(line);
    }
    return rows;
}

// Low byte first, as BMP requires: 0x1234 becomes 0x34, 0x12. Higher bits are dropped, which
// put32() relies on when it passes the two halves.
void put16(std::string &b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

void put32(std::string &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A BMP file as another program writes it; pixels given from the top.
std::string bmpFile(const std::vector<std::vector<Colour>> &pixels, unsigned bitCount, bool topDown,
                    const std::vector<Colour> &palette = {})
{
    const unsigned width = unsigned(pixels[0].size());
    const unsigned height = unsigned(pixels.size());
    // BMP rows are padded to a multiple of four bytes. Five pixels of 24 bits are 120 bits, giving
    // 4 words or 16 bytes with one byte of padding; nine pixels of one bit still take 4 bytes.
    const unsigned stride = (width * bitCount + 31) / 32 * 4;
    // 14 bytes of file header and 40 of info header come first, then four bytes per palette
    // colour, so with two colours the pixels start at 62.
    const unsigned offset = 54 + 4 * unsigned(palette.size());
    std::string b = "BM";
    put32(b, offset + stride * height);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, width);
    // A negative height marks rows stored from the top; a height of 3 is written as 0xFFFFFFFD.
    put32(b, topDown ? uint32_t(-int32_t(height)) : height);
    put16(b, 1);
    put16(b, bitCount);
    put32(b, 0);
    put32(b, stride * height);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, uint32_t(palette.size()));
    put32(b, 0);
    for (const Colour &c : palette)
        b += std::string{char(c.b), char(c.g), char(c.r), 0};
    // i counts rows in file order. Without topDown the file starts with the last row given, so of
    // three rows pixels[2] is written first.
    for (unsigned i = 0; i < height; ++i) {
        const auto &row = pixels[topDown ? i : height - 1 - i];
        // Filled with zeros, so that padding is defined and one-bit pixels need only the bits for
        // index 1 to be set.
        std::string line(stride, '\0');
        for (unsigned x = 0; x < width; ++x) {
            if (bitCount == 24) {
                // BMP stores blue first, then green and red; the palette entries above follow the
                // same order with a zero byte after them.
                line[3 * x] = char(row[x].b);
                line[3 * x + 1] = char(row[x].g);
                line[3 * x + 2] = char(row[x].r);
            } else if (row[x].r != 0) {  // one bit: r holds the palette index
                // The leftmost pixel sits in the highest bit: x 9 falls into byte 1 with mask
                // 0x40.
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
            }
        }
        b += line;
    }
    return b;
}

// A PNG file of colours (with alpha when asked), as another program writes it.
std::string pngFile(const std::vector<std::vector<Colour>> &pixels, const std::vector<uint8_t> &alpha = {})
{
    png_image image;
    // libpng's simplified interface expects a cleared structure with only the version and the
    // image's description filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(pixels[0].size());
    image.height = unsigned(pixels.size());
    image.format = alpha.empty() ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    std::vector<uint8_t> buffer;
    std::size_t i = 0;
    // Rows are packed without padding, which is what the row stride of 0 passed below means. The
    // alpha values form one flat list in the same pixel order, so it needs one entry per pixel.
    for (const auto &row : pixels) {
        for (const Colour &c : row) {
            buffer.insert(buffer.end(), {c.r, c.g, c.b});
            if (!alpha.empty())
                buffer.push_back(alpha[i++]);
        }
    }
    png_alloc_size_t size = 0;
    // With no memory given, the first call only reports the size needed; the second one writes and
    // sets size to the bytes really used.
    png_image_write_to_memory(&image, nullptr, &size, 0, buffer.data(), 0, nullptr);
    std::string b(size, '\0');
    png_image_write_to_memory(&image, &b[0], &size, 0, buffer.data(), 0, nullptr);
    b.resize(size);
    return b;
}

void putBig32(std::string &b, uint32_t v)
{
    // PNG numbers have the high byte first, the opposite of put32().
    for (int shift = 24; shift >= 0; shift -= 8)
        b += char((v >> shift) & 0xFF);
}

void pngChunk(std::string &file, const char *type, const std::string &data)
{
    putBig32(file, uint32_t(data.size()));
    // The length written before covers the data alone, while the checksum after it covers the type
    // and the data.
    const std::string typed = type + data;
    file += typed;
    putBig32(file, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

// A grey PNG of one bit per pixel, rows from the top, '#' for black.
std::string greyOneBitPng(const Rows &rows)
{
    const unsigned width = unsigned(rows[0].size());
    std::string raw;
    for (const std::string &row : rows) {
        // PNG rows are padded only to whole bytes, so 11 pixels take 2 bytes and not 4 as in a
        // BMP. In one-bit grey a set bit is white, so black pixels keep their 0.
        std::string line((width + 7) / 8, '\0');
        for (unsigned x = 0; x < width; ++x)
            if (row[x] != '#')
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        raw += '\0' + line;  // filter: none
    }
    // compress() needs room for the worst case and then puts the real length into size, to which
    // the buffer is cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef *>(&packed[0]), &size, reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()));
    packed.resize(size);
    std::string header;
    putBig32(header, width);
    putBig32(header, uint32_t(rows.size()));
    // Given as a list of bytes, because a string literal would end at its first zero.
    header += std::string{1, 0, 0, 0, 0};  // one bit, grey, deflate, adaptive filters, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    pngChunk(file, "IHDR", header);
    pngChunk(file, "IDAT", packed);
    pngChunk(file, "IEND", "");
    return file;
}

std::vector<std::vector<Colour>> grey(unsigned width, unsigned height, uint8_t level)
{
    return std::vector<std::vector<Colour>>(height, std::vector<Colour>(width, Colour{level, level, level}));
}

std::wstring wide(const std::string &path)
{
    return std::wstring(path.begin(), path.end());
}

class PictureFiles : public ::testing::Test
{
protected:
    std::wstring file(const std::string &name, const std::string &bytes = std::string())
    {
        // Writes only when bytes are given. Called with a name alone it returns the path of an
        // earlier file, of one still to be saved, or of one that is meant to be missing.
        const std::string path = dir.path() + "/" + name;
        if (!bytes.empty())
            writeFile(path, bytes);
        return wide(path);
    }
    TempFolder dir{"picture"};
};

TEST(PictureDots, WhiteIsGreyAbove128)
{
    // Pure green counts as white while pure red and blue count as black. A plain average would put
    // all three at 85, so the channels must be weighted differently.
    struct Case
    {
        Colour c;
        bool white;
    } cases[] = {
        {{128, 128, 128}, false}, {{129, 129, 129}, true}, {{255, 0, 0}, false},
        {{0, 255, 0}, true},      {{0, 0, 255}, false},    {{0, 0, 0}, false},
        {{255, 255, 255}, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isWhite(c.c.r, c.c.g, c.c.b), c.white) << int(c.c.r) << "," << int(c.c.g) << "," << int(c.c.b);
        EXPECT_EQ(isWhite(Pixel{0, c.c.r, c.c.g, c.c.b}), c.white);
    }
}

TEST(PictureDots, InitMakesBlackAndWhiteDots)
{
    Picture p;
    p.init(3, 2, true);
    const Pixel white = p.at(2, 1);
    EXPECT_EQ((std::vector<int>{white.alpha, white.red, white.green, white.blue}), (std::vector<int>{0, 255, 255, 255}));
    p.setDot(2, 1, true);
    const Pixel black = p.at(2, 1);
    EXPECT_EQ((std::vector<int>{black.alpha, black.red, black.green, black.blue}), (std::vector<int>{0, 0, 0, 0}));
    // A colour becomes the nearer of black and white.
    p.setDot(0, 0, Pixel{0, 200, 200, 200});
    p.setDot(1, 0, Pixel{0, 255, 60, 60});
    EXPECT_EQ(rowsOf(p), (Rows{"..#", ".#."}));
    // The picture is 3 by 2, so x 3 and y 2 are the first positions outside; setting them must
    // change nothing.
    p.setDot(3, 0, true);
    p.setDot(0, 2, true);
    EXPECT_EQ(rowsOf(p), (Rows{"..#", ".#."}));

    p.init(0, 5, false);  // cannot be made: the picture stays
    EXPECT_EQ(p.width(), 3u);
    p.init(2, 2, false);
    EXPECT_EQ(rowsOf(p), (Rows{"##", "##"}));
}

TEST(PictureDots, EmptyPictureIgnoresEveryChange)
{
    Picture p;
    EXPECT_EQ(p.width(), 0u);
    EXPECT_EQ(p.height(), 0u);
    p.setDot(0, 0, true);
    EXPECT_FALSE(p.scale(2, 2));
    p.crop(1, 1);
    p.expand(1, 1, 1, 1);
    p.rotate(90);
    EXPECT_EQ(p.width(), 0u);
    EXPECT_EQ(p.calcBlockCountEscColumnFmt24(), 0u);
    EXPECT_EQ(p.getBlockEscColumnFmt24(0), nullptr);
    // A picture without content has a code of its own, -6092, apart from the -6091 for a target
    // that cannot be written.
    EXPECT_EQ(p.saveFile(L"/tmp/never-written.bmp", 1), -6092);
}

TEST(PictureBlocks, ColumnsOfTwentyFourDotsFromTheTop)
{
    Picture p;
    p.init(10, 30, true);
    // 30 rows are one full block of 24 and one of 6, so the count is rounded up. Blocks are
    // numbered from 0, and 2 is the first number without a block.
    ASSERT_EQ(p.calcBlockCountEscColumnFmt24(), 2u);
    EXPECT_EQ(p.getBlockEscColumnFmt24(2), nullptr);
    p.setDot(0, 29, true);  // top-left corner
    p.setDot(1, 29, true);  // top row, column 1
    p.setDot(0, 29 - 23, true);  // row 23 from the top
    p.setDot(9, 29 - 24, true);  // first row of block 1, last column
    p.setDot(2, 0, true);  // bottom row: row 5 of block 1

    const auto block0 = p.getBlockEscColumnFmt24(0);
    // Ten columns of three bytes each. Within a column the top dot is the highest bit of the first
    // byte, so row 23 lands in the lowest bit of the third byte, and column 1 starts at index 3.
    std::vector<int> expected0(30, 0);
    expected0[0] = 0x80;
    expected0[2] = 0x01;
    expected0[3] = 0x80;
    EXPECT_EQ(std::vector<int>(block0.get(), block0.get() + 30), expected0);

    // The last block holds rows 24 to 29; its missing rows stay 0.
    const auto block1 = p.getBlockEscColumnFmt24(1);
    std::vector<int> expected1(30, 0);
    // Column 9 starts at 9 * 3 = 27. The bottom dot, in column 2, is row 5 of this block and so
    // gives 0x04 at index 6.
    expected1[27] = 0x80;
    expected1[6] = 0x80 >> 5;
    EXPECT_EQ(std::vector<int>(block1.get(), block1.get() + 30), expected1);
}

TEST(PictureGeometry, CropKeepsTheTopLeftRegion)
{
    const Rows rows{"#...", ".#..", "..#."};
    Picture p = pictureOf(rows);
    p.crop(4, 3);
    // Crop limits each side on its own and never enlarges: 9 by 9 changes nothing, and 9 by 2
    // further down cuts only the height. A zero size is ignored instead of leaving an empty
    // picture.
    p.crop(9, 9);
    EXPECT_EQ(rowsOf(p), rows);
    p.crop(0, 2);
    EXPECT_EQ(rowsOf(p), rows);
    p.crop(9, 2);
    EXPECT_EQ(rowsOf(p), (Rows{"#...", ".#.."}));
    p.crop(2, 1);
    EXPECT_EQ(rowsOf(p), (Rows{"#."}));
}

TEST(PictureGeometry, ExpandAddsWhiteMargins)
{
    Picture p = pictureOf(Rows(4, "##########"));
    p.expand(5, 0, 0, 0);
    ASSERT_EQ(p.width(), 15u);
    ASSERT_EQ(p.height(), 4u);
    EXPECT_EQ(rowsOf(p), Rows(4, ".....##########"));

    Picture q = pictureOf(Rows{"##", "#."});
    // The margins are left, right, top and bottom in that order: 2 by 2 grows to 1 + 2 + 2 = 5
    // wide and 1 + 2 + 3 = 6 high.
    q.expand(1, 2, 1, 3);
    EXPECT_EQ(rowsOf(q), (Rows{".....", ".##..", ".#...", ".....", ".....", "....."}));
}

TEST(PictureGeometry, RotateTurnsClockwise)
{
    Picture p = pictureOf(Rows{"#..", "..."});
    p.rotate(0);
    EXPECT_EQ(rowsOf(p), (Rows{"#..", "..."}));
    // Each turn starts from the result of the one before. The black corner goes from top left to
    // top right here, to bottom left after 180 degrees and to bottom right after -90.
    p.rotate(90);
    EXPECT_EQ(rowsOf(p), (Rows{".#", "..", ".."}));
    p.rotate(180);
    EXPECT_EQ(rowsOf(p), (Rows{"..", "..", "#."}));
    p.rotate(-90);
    EXPECT_EQ(rowsOf(p), (Rows{"...", "..#"}));

    // Other angles grow the canvas to the turned picture; the corners are paper.
    Picture square = pictureOf(Rows(10, "##########"));
    square.rotate(45);
    // The diagonal of a 10 by 10 square is about 14.14 dots, so the canvas is rounded up to 15.
    ASSERT_EQ(square.width(), 15u);
    ASSERT_EQ(square.height(), 15u);
    EXPECT_FALSE(isWhite(square.at(7, 7)));
    EXPECT_TRUE(isWhite(square.at(0, 0)));
    EXPECT_TRUE(isWhite(square.at(14, 14)));
}

TEST(PictureGeometry, ScaleResamples)
{
    Picture p = pictureOf(Rows{"#."});
    // Four refused factors in a row; the rows compared after the scale by 1.0 show that none of
    // them touched the picture.
    EXPECT_FALSE(p.scale(0.0, 1.0));
    EXPECT_FALSE(p.scale(0.4, 1.0));  // 0.8 dots, cut to 0
    EXPECT_FALSE(p.scale(std::nan(""), 1.0));
    EXPECT_FALSE(p.scale(-2.0, 1.0));
    EXPECT_TRUE(p.scale(1.0, 1.0));
    EXPECT_EQ(rowsOf(p), (Rows{"#."}));
    // Enlarging samples between the dots' centres.
    EXPECT_TRUE(p.scale(2.0, 2.0));
    EXPECT_EQ(rowsOf(p), (Rows{"##..", "##.."}));

    // Shrinking averages the covered dots.
    Picture mostlyBlack = pictureOf(Rows{"##."});
    Picture mostlyWhite = pictureOf(Rows{"#.."});
    // Three dots become one. Two black dots of three average 85 and stay black, while one of three
    // averages 170 and turns white.
    EXPECT_TRUE(mostlyBlack.scale(1.0 / 3, 1.0));
    EXPECT_TRUE(mostlyWhite.scale(1.0 / 3, 1.0));
    EXPECT_EQ(rowsOf(mostlyBlack), (Rows{"#"}));
    EXPECT_EQ(rowsOf(mostlyWhite), (Rows{"."}));

    Picture q;
    q.init(10, 10, true);
    // 5.5 dots are cut to 5, not rounded to 6.
    EXPECT_TRUE(q.scale(0.55, 1.5));
    EXPECT_EQ(q.width(), 5u);
    EXPECT_EQ(q.height(), 15u);
}

TEST(PictureGeometry, CopyTakesTheOtherPicture)
{
    const Picture source = pictureOf(Rows{"#.", ".#"});
    Picture p;
    p.copy(&source);
    EXPECT_EQ(rowsOf(p), rowsOf(source));
    p.copy(nullptr);
    EXPECT_EQ(rowsOf(p), rowsOf(source));
}

TEST_F(PictureFiles, SavedPicturesLoadBackDotForDot)
{
    // Twelve dots per row, so each row runs past the first byte and ends within the second.
    const Rows rows{"#..#.#....##", ".##...###..#", "#....#....#."};
    const Picture original = pictureOf(rows);
    Picture p = original;
    // Type 1 writes a BMP and type 4 a PNG. When loading, type 0 lets the content decide, so each
    // file is read back once by detection and once by its own type.
    ASSERT_EQ(p.saveFile(file("out.bmp"), 1), 0);
    ASSERT_EQ(p.saveFile(file("out.png"), 4), 0);
    const std::string bmp = readFile(dir.path() + "/out.bmp");
    const std::string png = readFile(dir.path() + "/out.png");
    // Offset 28 is the bit count in a BMP's headers. In a PNG offset 24 is the bit depth, after
    // the 8-byte signature, 8 bytes of chunk header and the two sizes.
    EXPECT_EQ(bmp[28], 1) << "one bit per pixel";
    EXPECT_EQ(png[24], 1) << "one bit per pixel";
    for (const auto &[name, type] : {std::pair<std::string, int>{"out.bmp", 0}, {"out.bmp", 1}, {"out.png", 0}, {"out.png", 4}}) {
        Picture loaded;
        EXPECT_EQ(loaded.loadFile(file(name), type), 0) << name << " " << type;
        EXPECT_EQ(rowsOf(loaded), rows) << name << " " << type;
    }
    // Names reach the file system as UTF-8.
    const std::wstring cyrillicName = wide(dir.path()) + L"/чек.png";
    EXPECT_EQ(p.saveFile(cyrillicName, 4), 0);
    EXPECT_EQ(readFile(dir.path() + "/чек.png"), png);
    Picture cyrillic;
    EXPECT_EQ(cyrillic.loadFile(cyrillicName, 0), 0);
    EXPECT_EQ(rowsOf(cyrillic), rows);
}

TEST_F(PictureFiles, OneBitFilesKeepTheirOwnPalette)
{
    // Index 0 white and index 1 dark red: dots go by colour, not by index.
    const std::vector<Colour> palette{{255, 255, 255}, {128, 0, 0}};
    const std::vector<std::vector<Colour>> indices{{{1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}};
    Picture p;
    ASSERT_EQ(p.loadFile(file("inverted.bmp", bmpFile(indices, 1, false, palette)), 0), 0);
    EXPECT_EQ(rowsOf(p), (Rows{"#.", ".#"}));
    // The dark red is kept as it is rather than turned into pure black, although the dot counts as
    // black.
    EXPECT_EQ(p.at(0, 1).red, 128);
    // Setting a dot must pick the palette entry that looks black, here index 1. Assuming a fixed
    // index for black would swap the two colours.
    p.setDot(1, 1, true);
    p.setDot(0, 1, false);
    EXPECT_EQ(rowsOf(p), (Rows{".#", ".#"}));
    // Saved and loaded again with the same two colours.
    ASSERT_EQ(p.saveFile(file("inverted.png"), 4), 0);
    Picture q;
    ASSERT_EQ(q.loadFile(file("inverted.png"), 0), 0);
    EXPECT_EQ(rowsOf(q), (Rows{".#", ".#"}));
    EXPECT_EQ(q.at(1, 1).red, 128);
    EXPECT_EQ(q.at(0, 1).green, 255);
}

TEST_F(PictureFiles, OneBitGreyPngIsBlackAndWhite)
{
    const Rows rows{"#.........#", "..#######..", ".#.......#."};
    Picture p;
    ASSERT_EQ(p.loadFile(file("grey1.png", greyOneBitPng(rows)), 0), 0);
    EXPECT_EQ(rowsOf(p), rows);
    EXPECT_EQ(p.at(0, 2).red, 0);
    EXPECT_EQ(p.at(1, 2).red, 255);
}

TEST_F(PictureFiles, ColourFilesAreDitheredToOneBit)
{
    // Grey 128 is black, 129 white.
    for (const auto &[level, dot] : {std::pair<uint8_t, char>{128, '#'}, {129, '.'}}) {
        // The last letter of the name chooses the encoder below: 'p' for bmp, 'g' for png. A
        // single pixel has no neighbours, so the bare threshold shows without any error passed on.
        for (const std::string &name : {std::string("grey.bmp"), std::string("grey.png")}) {
            const auto pixels = grey(1, 1, level);
            Picture p;
            ASSERT_EQ(p.loadFile(file(name, name.back() == 'p' ? bmpFile(pixels, 24, false) : pngFile(pixels)), 0), 0);
            EXPECT_EQ(rowsOf(p), (Rows{std::string(1, dot)})) << name << " " << int(level);
            EXPECT_EQ(p.at(0, 0).green, dot == '#' ? 0 : 255);
        }
    }
    // The error travels right and then up the rows, starting at the bottom row.
    const auto pixels = grey(2, 2, 100);
    for (const std::string &bytes : {bmpFile(pixels, 24, false), bmpFile(pixels, 24, true), pngFile(pixels)}) {
        Picture p;
        ASSERT_EQ(p.loadFile(file("grey100", bytes), 0), 0);
        EXPECT_EQ(rowsOf(p), (Rows{"##", "#."}));
    }
    // Colours by their grey level; rows keep their order top to bottom.
    const std::vector<std::vector<Colour>> mixed{{{255, 0, 0}, {0, 255, 0}}, {{255, 255, 255}, {0, 0, 0}}};
    for (const std::string &bytes : {bmpFile(mixed, 24, false), bmpFile(mixed, 24, true), pngFile(mixed)}) {
        Picture p;
        ASSERT_EQ(p.loadFile(file("mixed", bytes), 0), 0);
        EXPECT_EQ(rowsOf(p), (Rows{"#.", ".#"}));
    }
    // Half grey comes out as about half the dots.
    Picture p;
    ASSERT_EQ(p.loadFile(file("half.png", pngFile(grey(40, 40, 128))), 4), 0);
    int black = 0;
    for (unsigned y = 0; y < 40; ++y)
        for (unsigned x = 0; x < 40; ++x)
            black += isWhite(p.at(x, y)) ? 0 : 1;
    // 1600 dots at half grey should give about 800 black ones; the range leaves room for the
    // edges.
    EXPECT_GT(black, 700);
    EXPECT_LT(black, 900);
}

TEST_F(PictureFiles, TransparentPartsAreWhite)
{
    Picture p;
    // Both pixels are black and only their alpha differs: 0 turns the first one into paper, 255
    // leaves the second black.
    ASSERT_EQ(p.loadFile(file("logo.png", pngFile(grey(2, 1, 0), {0, 255})), 4), 0);
    EXPECT_EQ(rowsOf(p), (Rows{".#"}));
}

TEST_F(PictureFiles, UnreadableFilesAreReported)
{
    const std::string bmp = bmpFile(grey(4, 4, 0), 24, false);
    Picture p;
    // One black dot stands for the earlier content; after each refused file it must still be
    // there.
    p.init(1, 1, false);
    // The entries are built in order, so the second "picture.bmp" finds the file the first one
    // wrote. Its content is valid, and only the types 4 and 2 make it fail.
    struct Case
    {
        std::wstring name;
        int type;
        int result;
    } cases[] = {
        {L"", 0, -6090},
        {file("missing.bmp"), 0, -6090},
        {file("text.bmp", "this is no picture"), 0, -6090},
        {file("picture.bmp", bmp), 4, -6090},
        {file("picture.bmp"), 2, -6090},
        {file("short.bmp", bmp.substr(0, bmp.size() - 5)), 1, -6090},
        {file("header.bmp", bmp.substr(0, 30)), 0, -6090},
        {file("short.png", pngFile(grey(4, 4, 0)).substr(0, 40)), 0, -6090},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(p.loadFile(c.name, c.type), c.result) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(rowsOf(p), (Rows{"#"})) << "a failed load keeps the picture";
    }
    // Type 0 means detection when loading but names no format to write, so saving refuses it with
    // the same code as a bad path.
    EXPECT_EQ(p.saveFile(file("any"), 0), -6091);
    EXPECT_EQ(p.saveFile(L"", 1), -6091);
    EXPECT_EQ(p.saveFile(file("no/such/folder.bmp"), 1), -6091);
    // The file refused above loads with its proper type, so the types were the reason.
    EXPECT_EQ(p.loadFile(file("picture.bmp"), 1), 0);
}

// Truncated or damaged files from outside are refused, never read beyond their end.
TEST(PictureCodecs, DamagedFilesAreRefused)
{
    using Nox::Graphic::decodeImage;
    using Nox::Graphic::DecodedImage;
    using Nox::Graphic::ImageFormat;
    const std::vector<Colour> palette{{0, 0, 0}, {255, 255, 255}};
    const std::vector<std::pair<std::string, ImageFormat>> files{
        {bmpFile(grey(5, 3, 77), 24, false), ImageFormat::Bmp},
        {bmpFile(std::vector<std::vector<Colour>>(3, std::vector<Colour>(9, Colour{1, 0, 0})), 1, true, palette),
         ImageFormat::Bmp},
        {pngFile(grey(5, 3, 77)), ImageFormat::Png},
    };
    for (const auto &[file, format] : files) {
        const std::vector<uint8_t> whole(file.begin(), file.end());
        DecodedImage image;
        ASSERT_TRUE(decodeImage(whole, format, image));
        // Copied now, because the loops below decode into the same image again.
        const std::vector<Rgb> colours = image.colours;
        // Only a PNG's closing chunk may be missing: the pixels are all there.
        const std::size_t needed = format == ImageFormat::Png ? whole.size() - 12 : whole.size();
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            const bool decoded = decodeImage(cut, format, image);
            EXPECT_EQ(decoded, size >= needed) << "cut at " << size;
            if (decoded) {
                EXPECT_TRUE(image.colours == colours);
            }
        }
        // The first 80 bytes take in the headers, where a changed byte alters sizes, offsets or
        // formats. A damaged file may still decode; then its pixel store must match the stated
        // size, since callers index by width and height.
        for (std::size_t at = 0; at < std::min<std::size_t>(whole.size(), 80); ++at) {
            for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
                std::vector<uint8_t> damaged = whole;
                damaged[at] = value;
                if (decodeImage(damaged, format, image)) {
                    EXPECT_TRUE(image.oneBit ? image.bitmap.isValid()
                                             : image.colours.size() == std::size_t(image.width) * image.height);
                }
            }
        }
    }
    // A header asking for more pixels than allowed is refused before anything is made.
    std::string huge = bmpFile(grey(1, 1, 0), 24, false);
    // Offset 18 holds the width and then the height, low byte first. Both become 0x4000, or 16384,
    // which asks for 268435456 pixels from a file that holds one.
    huge.replace(18, 8, std::string{0, 0x40, 0, 0, 0, 0x40, 0, 0});
    DecodedImage image;
    EXPECT_FALSE(decodeImage(std::vector<uint8_t>(huge.begin(), huge.end()), ImageFormat::Bmp, image));
}

}  // namespace
