// Text printing through the driver object, checked on the lines that reach
// the emulated register.
#include "driverlog.h"
#include "emulatedregn.h"
#include "objecttest.h"

#include <gtest/gtest.h>

#include <atomic>

using Nox::Regn::IRegn;
using regnemu::Cmd::FormattedText;
using regnemu::Cmd::PrintLine;
using Lines = std::vector<std::string>;

namespace {

const std::string logFolder = logIntoTempFolder(3);

// The register's mark before each double-width character.
constexpr char kDoubleWidthMark = 0x09;

// Sets the caption, the wrap mode and the alignment through the interface.
void putText(IRegn &regn, const wchar_t *caption, int wrap, int alignment = 0)
{
    // A failed ASSERT here returns from putText() alone; the calling test goes on.
    ASSERT_EQ(regn.put_Caption(caption), 0) << utf8(outcomeOf(regn).description);
    ASSERT_EQ(regn.put_TextWrap(wrap), 0);
    ASSERT_EQ(regn.put_Alignment(alignment), 0);
}

class TextPrinting : public ::testing::Test
{
protected:
    // The register's receipt line holds `width` characters.
    void enable(int width)
    {
        // The widths are set before enabling, so that the driver finds them when it connects.
        reg.model.setLineWidths(width, width, 0);
        ASSERT_EQ(reg.enable(), 0);
    }
    void text(const wchar_t *caption, int wrap, int alignment = 0) { putText(*reg.regn, caption, wrap, alignment); }

    EmulatedRegn reg;
};

TEST(TextLines, PrintStringCutsAlignsAndTrimsLines)
{
    // Wrap 1 breaks between words, 2 at the width, and 0 does not break. Centring "abc" in 10
    // gives (10 - 3) / 2 = 3 leading spaces, and right alignment gives 7. The carriage return
    // counts as a character: "ab\r" just fills a width of 3.
    const struct {
        const char *name;
        int width, wrap, alignment;
        const wchar_t *caption;
        Lines lines;
    } cases[] = {
        {"word moves whole", 5, 1, 0, L"ab cdefg", {"ab", "cdefg"}},
        {"cut at the width", 3, 2, 0, L"abcdefg", {"abc", "def", "g"}},
        {"trailing spaces dropped", 10, 1, 0, L"ab   ", {"ab"}},
        {"first paragraph keeps its indent", 10, 1, 0, L"  a\n  b", {"  a", "b"}},
        {"centre", 10, 0, 1, L"abc", {"   abc"}},
        {"right", 10, 0, 2, L"abc", {"       abc"}},
        {"unknown alignment is left", 10, 0, 7, L"abc", {"abc"}},
        // An empty line reaches the register as one space.
        {"empty caption", 10, 1, 0, L"", {" "}},
        {"line feed at the end", 10, 1, 0, L"ab\n", {"ab", " "}},
        {"carriage return stays in its line", 3, 2, 0, L"ab\r\ncd", {"ab\r", "cd"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new register for each case, since the width is fixed before enabling and printed lines
        // must not carry over.
        EmulatedRegn reg;
        reg.model.setLineWidths(c.width, c.width, 0);
        ASSERT_EQ(reg.enable(), 0);
        putText(*reg.regn, c.caption, c.wrap, c.alignment);
        EXPECT_EQ(reg.regn->PrintString(), 0) << utf8(outcomeOf(*reg.regn).description);
        EXPECT_EQ(reg.printed(), c.lines);
    }
}

TEST_F(TextPrinting, TooLongWithoutWrappingPrintsNothing)
{
    enable(3);
    // The first paragraph fits into 3 characters, the second has 4. All lines are checked before
    // the first is printed, so "ab" does not come out either.
    text(L"ab\ncdef", 0);
    for (int (IRegn::*print)() : {&IRegn::PrintString, &IRegn::PrintFormattedText}) {
        EXPECT_EQ((reg.regn.get()->*print)(), -1);
        const Outcome o = outcomeOf(*reg.regn);
        EXPECT_EQ(o.code, -6);
        // The error names the parameter at fault as well as the code.
        EXPECT_EQ(o.param, -3);
        EXPECT_TRUE(reg.printed().empty());
    }
}

TEST_F(TextPrinting, DoubleWidthHalvesOnlyFormattedLines)
{
    enable(42);
    // Exactly one full line in normal width. At double width only 42 / 2 = 21 characters fit, so
    // the same text needs two lines.
    text(std::wstring(42, L'a').c_str(), 2);
    ASSERT_EQ(reg.regn->put_FontDblWidth(1), 0);

    ASSERT_EQ(reg.regn->PrintFormattedText(), 0) << utf8(outcomeOf(*reg.regn).description);
    std::string doubled;
    for (int i = 0; i < 21; ++i)
        doubled += std::string{kDoubleWidthMark, 'a'};
    EXPECT_EQ(reg.printed(), (Lines{doubled, doubled}));

    // PrintString() ignores the font property that is still set, and prints the 42 characters on
    // one line.
    ASSERT_EQ(reg.regn->PrintString(), 0);
    EXPECT_EQ(reg.printed(), (Lines{std::string(42, 'a')}));
}

TEST_F(TextPrinting, PrintFailureStopsAtThatLine)
{
    // The register refuses the second line.
    std::atomic<int> lines{0};
    reg.model.on(PrintLine, [&](regnemu::RegisterModel &m, const regnemu::Bytes &c) {
        // Counts every attempt, the refused one included; only the second is answered with an
        // error.
        if (++lines == 2)
            return regnemu::Reply::error(regnemu::RegisterModel::BadFormat);
        // The first byte is the command code; the text follows it.
        m.state().printed.emplace_back(c.begin() + 1, c.end());
        return regnemu::Reply::ok();
    });
    enable(3);
    text(L"abcdefghi", 2);
    EXPECT_EQ(reg.regn->PrintString(), -1);
    // A refusal by the register is passed on as a code below -3800, apart from the driver's own
    // small codes such as -6 and -11.
    EXPECT_LT(outcomeOf(*reg.regn).code, -3800);
    EXPECT_EQ(reg.printed(), (Lines{"abc"}));
    // The text makes three lines, "abc", "def" and "ghi". After the refusal of the second, the
    // third is not sent.
    EXPECT_EQ(lines, 2);
}

TEST_F(TextPrinting, TextFieldAndPassThroughCommands)
{
    enable(42);
    ASSERT_EQ(reg.regn->put_Caption(L""), 0);
    EXPECT_EQ(reg.regn->AddTextField(), 0);
    // An empty field is a success without any command to the register.
    EXPECT_FALSE(reg.sent(FormattedText));

    ASSERT_EQ(reg.regn->put_Caption(L"field"), 0);
    EXPECT_EQ(reg.regn->AddTextField(), 0);
    EXPECT_EQ(reg.printed(), (Lines{"field"}));

    EXPECT_EQ(reg.regn->PrintHeader(), 0);
    EXPECT_EQ(reg.regn->PrintFooter(), 0);
    // The classic register driver has no document attributes.
    for (int (IRegn::*attribute)() : {&IRegn::AddTextAttribute, &IRegn::AddFormattedTextAttribute}) {
        EXPECT_EQ((reg.regn.get()->*attribute)(), -1);
        // The code differs from the -11 of a disabled device: the device is ready, but the driver
        // lacks the function.
        EXPECT_EQ(outcomeOf(*reg.regn).code, -12);
    }
}

TEST_F(TextPrinting, EveryTextCommandNeedsAnEnabledDevice)
{
    // Configures the object without enabling it; the caption set next rules out a missing text as
    // the reason for the refusal.
    configure(*reg.regn, EmulatedRegn::kModel);
    ASSERT_EQ(reg.regn->put_Caption(L"abc"), 0);
    for (int (IRegn::*c)() : {&IRegn::PrintString, &IRegn::PrintFormattedText, &IRegn::AddTextField,
                              &IRegn::AddTextAttribute, &IRegn::AddFormattedTextAttribute, &IRegn::PrintHeader,
                              &IRegn::PrintFooter}) {
        EXPECT_EQ((reg.regn.get()->*c)(), -1);
        EXPECT_EQ(outcomeOf(*reg.regn).code, -11);
    }
    // The refusals come from the object itself, before the register hears anything.
    EXPECT_TRUE(reg.commands().empty());
}

TEST(TextPrintingWithoutDriver, TextFieldIsRefused)
{
    Nox::Regn::Regn regn;
    // A model the table lacks leaves the object without a register driver.
    configure(regn, 66);
    // Without this check the refusal below could come from a driver that is merely not enabled.
    ASSERT_EQ(regn.testDriver(), nullptr);
    ASSERT_EQ(regn.put_Caption(L"field"), 0);
    DriverLog log;
    EXPECT_EQ(regn.AddTextField(), -1);
    // The space after -11 belongs to the search, so that a longer code such as -110 does not
    // match.
    EXPECT_NE(log.text().find("присвоен код ошибки -11 "), std::string::npos);
}

}  // namespace
