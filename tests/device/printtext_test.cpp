// Cutting text into device lines, against a driver that records the lines.
#include "ovra20protocol.h"
#include "ovradrv.h"
#include "printtext.h"
#include "propertyid.h"

#include "drivercodes.h"

#include <gtest/gtest.h>

using namespace Nox::Regn;

namespace {

// Records what PrintText hands it; no register behind it.
class RecordingDriver : public Ovra::OvraDrv
{
public:
    RecordingDriver() : OvraDrv(14, 0x199, nullptr, new Ovra::Ovra20Protocol) {}
    // Lines are kept in call order, so a test can compare the whole sequence that was printed.
    int printText(const std::wstring &line, Properties &) override
    {
        lines.push_back(line);
        return 0;
    }
    int printFormattedText(const std::wstring &line, Properties &) override
    {
        formatted.push_back(line);
        return 0;
    }
    // Takes the place of reading the width from the device. Left at its initial 0, refreshedWidth
    // mimics a register that reports no usable width.
    int updateChequeLineWidth(Properties &p) override
    {
        ++widthReads;
        p[PropertyId::CharLineLength] = refreshedWidth;
        return 0;
    }
    std::vector<std::wstring> lines, formatted;
    int widthReads = 0;
    int refreshedWidth = 0;
};

// Starts from the defaults, so a test states just the properties that steer the cutting. As the
// cases below show, wrap 0 does not cut, 1 cuts at words and 2 cuts strictly at the width.
Properties table(int width, int wrap, int alignment = 0)
{
    Properties p(kPropertyCount);
    writePropertyDefaults(p);
    p[PropertyId::CharLineLength] = width;
    p[PropertyId::TextWrap] = wrap;
    p[PropertyId::Alignment] = alignment;
    return p;
}

}  // namespace

// Centring abc in 10 gives (10 - 3) / 2 = 3 leading spaces and no trailing ones; right alignment
// gives 7. With width 4, ab-cdef breaks after the hyphen although ab-c would fit. Spaces after a
// full line are dropped but still leave an empty second line.
TEST(PrintText, CutsAlignsAndTrimsDeviceLines)
{
    using Lines = std::vector<std::wstring>;
    const struct {
        const char *name;
        int width, wrap, alignment;
        std::wstring text;
        Lines lines;
    } cases[] = {
        {"word moves whole", 5, 1, 0, L"ab cdefg", {L"ab", L"cdefg"}},
        {"cut by width", 3, 2, 0, L"abcdefg", {L"abc", L"def", L"g"}},
        {"spaces after a full line", 3, 1, 0, L"abc   ", {L"abc", L""}},
        {"only the first indent stays", 10, 1, 0, L"  a\n  b", {L"  a", L"b"}},
        {"hyphen ends a line", 4, 1, 0, L"ab-cdef", {L"ab-", L"cdef"}},
        {"no delimiter: hard cut", 4, 1, 0, L"abcdefgh", {L"abcd", L"efgh"}},
        {"centre", 10, 0, 1, L"abc", {L"   abc"}},
        {"right", 10, 0, 2, L"abc", {L"       abc"}},
        {"unknown alignment is left", 10, 0, 7, L"abc", {L"abc"}},
        {"empty text", 10, 0, 0, L"", {L""}},
        {"line feed at the end", 10, 0, 0, L"abc\n", {L"abc", L""}},
        {"carriage return stays", 4, 0, 0, L"ab\r\ncd\r", {L"ab\r", L"cd\r"}},
        {"empty paragraphs", 10, 2, 0, L"a\n\nb", {L"a", L"", L"b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDriver driver;
        Properties p = table(c.width, c.wrap, c.alignment);
        EXPECT_EQ(PrintText(&driver, c.text, -3, &AbstractRegnDriver::printText, false, p), 0);
        EXPECT_EQ(driver.lines, c.lines);
    }
}

// The first paragraph fits in 3 characters, but cdef has 4. The driver gets neither, so the whole
// text has to be checked before its first line is printed; otherwise a refused text would leave
// half of itself on paper.
TEST(PrintText, TooLongWithoutWrappingPrintsNothing)
{
    RecordingDriver driver;
    Properties p = table(3, 0);
    try {
        PrintText(&driver, L"ab\ncdef", -3, &AbstractRegnDriver::printText, false, p);
        ADD_FAILURE() << "printed";
    } catch (const Nox::Exception &e) {
        EXPECT_EQ(e.code(), Nox::Result::BadValue);
        // The number passed to PrintText comes back in the exception, so a caller can tell which
        // argument was refused.
        EXPECT_EQ(e.param(), -3);
    }
    EXPECT_TRUE(driver.lines.empty());
}

TEST(PrintText, DoubleWidthHalvesTheLineForFormattedText)
{
    RecordingDriver driver;
    Properties p = table(42, 2);
    p[PropertyId::FontDblWidth] = 1;
    const std::wstring text(30, L'x');
    PrintText(&driver, text, -3, &AbstractRegnDriver::printFormattedText, true, p);
    // Double width leaves 42 / 2 = 21 characters, so 30 are cut into 21 and 9.
    EXPECT_EQ(driver.formatted, (std::vector<std::wstring>{std::wstring(21, L'x'), std::wstring(9, L'x')}));
    // The same table with the formatted flag off uses the full 42, so the 30 characters stay on
    // one line.
    PrintText(&driver, text, -3, &AbstractRegnDriver::printText, false, p);
    EXPECT_EQ(driver.lines, std::vector<std::wstring>{text});
}

TEST(PrintText, UnknownWidthIsReadOnceAndNeverPrintsSilently)
{
    RecordingDriver driver;
    Properties p = table(0, 1);
    driver.refreshedWidth = 8;
    PrintText(&driver, L"abc", -3, &AbstractRegnDriver::printText, false, p);
    EXPECT_EQ(driver.widthReads, 1);
    EXPECT_EQ(driver.lines, std::vector<std::wstring>{L"abc"});

    // The refreshed width is still 0 here, which must end in an error and not in a silent success.
    RecordingDriver widthless;
    Properties q = table(0, 1);
    EXPECT_EQ(codeOf([&] { PrintText(&widthless, L"abc", -3, &AbstractRegnDriver::printText, false, q); }),
              Nox::Result::BadDeviceData);
    EXPECT_TRUE(widthless.lines.empty());
    // A null driver gives 0 although q still has no width, so it is handled before the width is
    // looked at.
    EXPECT_EQ(PrintText(nullptr, L"abc", -3, &AbstractRegnDriver::printText, false, q), 0);
}
