/*
 * Draws barcodes through createBarcode and judges them by their dots, their size or the exception
 * raised. draw() fills in the arguments that no test varies, dots() turns a picture into strings,
 * and failureOf() turns a refusal into two numbers, so accepted and refused input fit into one
 * table. No stored images are used: pictures are compared with each other, for example with and
 * without a check digit, or checked for a property such as columns of a single colour.
 */
#include "barcode.h"
#include "noxerror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Nox::Barcode::createBarcode;
using Nox::Graphic::isWhite;
using Nox::Graphic::Picture;

namespace {

// The position is the type number passed to createBarcode, from 0 for Ean8 to 11 for Code128.
// Reordering would silently test other kinds, and 12 and -1 are the nearest numbers outside the
// range.
enum Type { Ean8, Ean13, UpcA, Code39, QrCode, Pdf417, Itf14, Interleaved2of5, UpcE, Codabar, Code93, Code128 };

struct Options
{
    bool checkDigit = false;
    int rotation = 0;
    double scale = 1.0;
    bool noText = false;
    int version = 0;
};

// As the driver's barcode command calls it.
Picture draw(int type, const std::wstring &text, const Options &o = Options())
{
    Picture p;
    createBarcode(p, text, type, o.checkDigit, o.rotation, o.scale, 50, o.noText, 1, 0, o.version, "ffffff",
                  "000000");
    return p;
}

// Rows come in the order of the picture's own y, which counts from the bottom, so the first string
// is the lowest row.
std::vector<std::string> dots(const Picture &p)
{
    std::vector<std::string> rows;
    for (unsigned y = 0; y < p.height(); ++y) {
        std::string row;
        for (unsigned x = 0; x < p.width(); ++x)
            row += isWhite(p.at(x, y)) ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// The raised code and bad-parameter number, or 0/0 when it was drawn.
std::pair<int, int> failureOf(int type, const std::wstring &text, const Options &o = Options())
{
    try {
        const Picture p = draw(type, text, o);
        // A call that raises nothing but leaves the picture empty must not pass as drawn.
        EXPECT_GT(p.width(), 0u);
        return {0, 0};
    } catch (const Nox::Exception &e) {
        return {e.code(), e.param()};
    }
}

TEST(Barcode, TextLengthRulesPerKind)
{
    const std::pair<int, int> drawn{0, 0};
    const std::pair<int, int> badText{-6, -41};
    // For the EAN, UPC and ITF-14 kinds the flag says that the text already ends in its check
    // digit, so one more digit is required: Ean13 takes 12 digits without it and 13 with it.
    // Code39 loses its enclosing stars first, which is why "**" counts as empty. An unknown type
    // is told apart from a bad text by its parameter number, -96 instead of -41.
    struct Case
    {
        int type;
        std::wstring text;
        bool checkDigit;
        std::pair<int, int> result;
    } cases[] = {
        {Ean8, L"1234567", false, drawn},
        {Ean8, L"12345670", true, drawn},
        {Ean8, L"12345670", false, badText},
        {Ean8, L"1234567", true, badText},
        {Ean13, L"400638133393", false, drawn},
        {Ean13, L"4006381333931", true, drawn},
        {Ean13, L"4006381333931", false, badText},
        {Ean13, L"40063813339", true, badText},
        {UpcA, L"03600029145", false, drawn},
        {UpcA, L"036000291452", true, drawn},
        {UpcA, L"036000291452", false, badText},
        {UpcE, L"0123456", false, drawn},
        {UpcE, L"01234565", true, drawn},
        {UpcE, L"01234565", false, badText},
        {Itf14, L"1234567890123", false, drawn},
        {Itf14, L"12345678901231", true, drawn},
        {Itf14, L"12345678901231", false, badText},
        {Code39, L"*ABC-12*", false, drawn},
        {Code39, L"ABC", true, drawn},
        {Code39, L"**", false, badText},
        {Code39, L"", true, badText},
        {Codabar, L"A1234B", false, drawn},
        {Codabar, L"", false, badText},
        {Code93, L"CODE93", false, drawn},
        {Code93, L"", false, badText},
        {Code128, L"Receipt 42", false, drawn},
        {Code128, L"", true, badText},
        {Interleaved2of5, L"123456", false, drawn},
        {Pdf417, L"Receipt 42", false, drawn},
        {Pdf417, L"Чек", false, badText},
        {QrCode, L"t=20261218T2000&s=100.00", false, drawn},
        // The encoder's own refusals: letters in digits, text outside ISO 8859-1.
        {Ean13, L"40063813339X", false, badText},
        {Code128, L"Чек", false, badText},
        {Interleaved2of5, L"12AB", false, badText},
        {12, L"123", false, {-6, -96}},
        {-1, L"123", false, {-6, -96}},
    };
    for (const Case &c : cases) {
        Options o;
        o.checkDigit = c.checkDigit;
        EXPECT_EQ(failureOf(c.type, c.text, o), c.result)
            << "type " << c.type << " text " << std::string(c.text.begin(), c.text.end()) << " flag " << c.checkDigit;
    }
}

TEST(Barcode, GivenCheckDigitIsRecomputed)
{
    Options withDigit;
    withDigit.checkDigit = true;
    // The weighted digit sum of 400638133393 is 89, so the check digit is 1. A text ending in 0
    // still gives the same picture, which shows that the given digit is dropped and worked out
    // again rather than verified.
    const auto reference = dots(draw(Ean13, L"400638133393"));
    EXPECT_EQ(dots(draw(Ean13, L"4006381333931", withDigit)), reference);
    EXPECT_EQ(dots(draw(Ean13, L"4006381333930", withDigit)), reference);
}

TEST(Barcode, Code39StarsAreNotEncoded)
{
    EXPECT_EQ(dots(draw(Code39, L"*ABC*")), dots(draw(Code39, L"ABC")));
    // A star at one end only is dropped as well.
    EXPECT_EQ(dots(draw(Code39, L"ABC*")), dots(draw(Code39, L"ABC")));
    // Guards the two checks above: they would also hold if the text had no effect on the picture.
    EXPECT_NE(dots(draw(Code39, L"*ABC*")), dots(draw(Code39, L"ABD")));
}

TEST(Barcode, QrCodeCarriesTheTextsBytes)
{
    // Text no 8-bit character set holds: the encoder takes UTF-8 bytes as they are.
    EXPECT_EQ(failureOf(QrCode, L"€ 5 — Чек"), (std::pair<int, int>{0, 0}));
    Options smallest;
    // A version 1 symbol holds at most 17 bytes, so five digits fit and 100 letters do not. The
    // fixed version must lead to a refusal, not to a larger symbol.
    smallest.version = 1;
    EXPECT_EQ(failureOf(QrCode, L"12345", smallest), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(failureOf(QrCode, std::wstring(100, L'x'), smallest), (std::pair<int, int>{-6, -41}));
}

TEST(Barcode, TwoDimensionalKindsAreDrawnAtHalfScale)
{
    Options full;
    full.scale = 2.0;  // halved to 1.0: the encoder's own size
    for (int type : {QrCode, Pdf417}) {
        // The default scale of 1.0 becomes 0.5 for these two kinds, so the picture is half as wide
        // and high as the one drawn at 2.0.
        const Picture half = draw(type, L"12345");
        const Picture own = draw(type, L"12345", full);
        EXPECT_EQ(half.width(), own.width() / 2) << type;
        EXPECT_EQ(half.height(), own.height() / 2) << type;
    }
    Options doubled;
    doubled.scale = 2.0;
    // Linear kinds take the scale as given: 2.0 doubles the width.
    const Picture once = draw(Code128, L"42");
    const Picture twice = draw(Code128, L"42", doubled);
    EXPECT_EQ(twice.width(), 2 * once.width());
    Options none;
    none.scale = 0.0;
    EXPECT_EQ(failureOf(Code128, L"42", none), (std::pair<int, int>{-6, -100}));
}

TEST(Barcode, BarsAreBlackAndTheTextIsOptional)
{
    Options noText;
    noText.noText = true;
    const Picture bars = draw(Code128, L"42", noText);
    const Picture withText = draw(Code128, L"42");
    EXPECT_LT(bars.height(), withText.height());
    // Without text every column is all bar or all space.
    const auto rows = dots(bars);
    int barColumns = 0;
    for (unsigned x = 0; x < bars.width(); ++x) {
        // The first row serves as the pattern for the others; a printed character would break at
        // least one column.
        const char top = rows[0][x];
        for (const std::string &row : rows)
            ASSERT_EQ(row[x], top) << "column " << x;
        barColumns += top == '#';
    }
    // Both bounds are needed, since an all-white or all-black picture would also have uniform
    // columns.
    EXPECT_GT(barColumns, 0);
    EXPECT_LT(barColumns, int(bars.width()));

    // ITF-14 without the bearer box: the top and bottom rows are not solid.
    const auto itf = dots(draw(Itf14, L"1234567890123", noText));
    EXPECT_NE(itf.front(), std::string(itf.front().size(), '#'));
    EXPECT_NE(itf.back(), std::string(itf.back().size(), '#'));
}

TEST(Barcode, RotationTurnsThePicture)
{
    Options turned;
    turned.rotation = 90;
    const Picture upright = draw(Code128, L"42");
    const Picture side = draw(Code128, L"42", turned);
    // Only the swapped sizes are compared, so this does not tell a clockwise turn from the
    // opposite one.
    EXPECT_EQ(side.width(), upright.height());
    EXPECT_EQ(side.height(), upright.width());
}

}  // namespace
