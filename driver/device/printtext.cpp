/*
 * Turns a text into device lines and hands them one by one to a driver operation. PrintText
 * settles the width, splits the text at line feeds and, without wrapping, checks every paragraph
 * before the first line is printed. linesOf then breaks each paragraph and aligned positions each
 * line. One flag runs through all paragraphs of a call, so only the start of the whole text keeps
 * its leading delimiters.
 */
#include "printtext.h"

#include "abstractregndriver.h"
#include "noxerror.h"
#include "propertyid.h"

#include <vector>

namespace Nox {
namespace Regn {

namespace {

enum WrapMode { NoWrap = 0, WrapAtDelimiters = 1 };

// A line may end after any of these, and the delimiter stays on the line it ends.
const std::wstring kWordDelimiters = L" ;-?!)}]\n";
const std::wstring kLineDelimiter = L"\n";

std::vector<std::wstring> paragraphsOf(const std::wstring &text)
{
    std::vector<std::wstring> paragraphs;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            // The rest after the last line feed is a paragraph even when empty, so "a\n" gives "a"
            // and an empty one.
            paragraphs.push_back(text.substr(start));
            return paragraphs;
        }
        paragraphs.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The device lines of one paragraph. `placed` says whether the call placed any
// character yet: until then leading delimiters are kept (an indent).
std::vector<std::wstring> linesOf(const std::wstring &paragraph, size_t width, const std::wstring &delimiters,
                                  bool &placed)
{
    auto isDelimiter = [&](wchar_t c) { return delimiters.find(c) != std::wstring::npos; };
    std::vector<std::wstring> lines;
    std::wstring line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
        if (line.size() < width) {
            const wchar_t c = paragraph[pos++];
            // Drops the blank left over from a break, and also the indent of later paragraphs.
            if (placed && line.empty() && isDelimiter(c))
                continue;
            line += c;
            placed = true;
            continue;
        }
        // Full: end the line at a delimiter when one allows it.
        const bool holdsDelimiter = line.find_first_of(delimiters) != std::wstring::npos;
        // Breaks inside a word only if there is no delimiter to go back to. Width 8, "hello
        // world": the line fills as "hello wo" with "r" next, so "wo" is given back and the next
        // line starts at "world".
        if (holdsDelimiter && !isDelimiter(paragraph[pos]) && !isDelimiter(line.back())) {
            while (!isDelimiter(line.back())) {
                line.pop_back();
                // Each character taken off the line must be read again for the next one.
                --pos;
            }
        }
        lines.push_back(line);
        line.clear();
    }
    // Added even when empty, so an empty paragraph prints as a blank line.
    lines.push_back(line);
    return lines;
}

std::wstring aligned(const std::wstring &line, size_t width, int alignment)
{
    std::wstring out = line.substr(0, width);
    const size_t length = out.size();
    // Length 5 in width 10: (5 + 10) / 2 - 5 = 2 leading spaces.
    if (alignment == AlignCenter)
        out.insert(0, (length + width) / 2 - length, L' ');
    else if (alignment == AlignRight)
        out.insert(0, width - length, L' ');
    if (out.size() < width)
        out.append(width - out.size(), L' ');
    const size_t last = out.find_last_not_of(L' ');
    // Trailing spaces are removed again, so a line of spaces alone becomes empty.
    out.erase(last == std::wstring::npos ? 0 : last + 1);
    return out;
}

}  // namespace

int PrintText(AbstractRegnDriver *driver, const std::wstring &text, int badParam, PrintLine print,
              bool doubleWidthAware, Properties &properties)
{
    if (!driver)
        return 0;
    int width = properties[PropertyId::CharLineLength].toInt();
    if (width == 0) {
        // A width of 0 means not known yet: the driver is asked to refresh the property, which is
        // then read again.
        driver->updateChequeLineWidth(properties);
        width = properties[PropertyId::CharLineLength].toInt();
    }
    // Printing nothing would report lost text as printed.
    if (width <= 0)
        raiseError(Result::BadDeviceData, Param::None, L"");
    // Double-width characters take two cells: 48 columns hold 24 of them.
    if (doubleWidthAware && driver->canPrintTextDblWidth() && properties[PropertyId::FontDblWidth].toInt() != 0)
        width /= 2;
    const int wrap = properties[PropertyId::TextWrap].toInt();
    const std::vector<std::wstring> paragraphs = paragraphsOf(text);
    if (wrap == NoWrap)
        for (const std::wstring &p : paragraphs)
            if (p.size() > size_t(width))
                raiseError(Result::BadValue, badParam, L"");
    // With any other wrap mode the only delimiter is the line feed, which no paragraph contains,
    // so lines are cut strictly at the width.
    const std::wstring &delimiters = wrap == WrapAtDelimiters ? kWordDelimiters : kLineDelimiter;
    bool placed = false;
    for (const std::wstring &paragraph : paragraphs)
        for (const std::wstring &line : linesOf(paragraph, size_t(width), delimiters, placed))
            (driver->*print)(aligned(line, size_t(width), properties[PropertyId::Alignment].toInt()), properties);
    return 0;
}

}  // namespace Regn
}  // namespace Nox
