/*
 * Keeps named settings and numbered properties as text and carries the settings between memory,
 * XML and a "name:text;" mapping string. Each Value holds one wide string and a set flag; numbers
 * are formatted on assignment and parsed again on every numeric read, so a text that does not fit
 * the requested type is noticed only then. Settings finds values by name, saveTo writes those that
 * are set, and loadFrom replaces the whole content. The serial speed lists use the same mapping
 * form, and printSettings writes the entries to the log.
 */
#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <tinyxml2.h>

#include "encodings.h"
#include "noxlog.h"
#include "strutils.h"

using Nox::Utils::Encodings::utf8_to_wstr;
using Nox::Utils::Encodings::wstr_to_utf8;
using Nox::Utils::String::format;

namespace {

const unsigned TopBit = 0x80000000u;

// Leading blanks, an optional sign, digits; false when no digits or out of range.
bool readInteger(const std::wstring &text, long long &value)
{
    const wchar_t *start = text.c_str();
    wchar_t *end = nullptr;
    // wcstoll does not reset errno on success, so an old ERANGE would look like an overflow.
    errno = 0;
    const long long read = std::wcstoll(start, &end, 10);
    // Text after the digits is accepted: "12ab" reads as 12.
    if (end == start || errno == ERANGE)
        return false;
    value = read;
    return true;
}

} // namespace

Value::Value(const wchar_t *text) { *this = text; }
Value::Value(const std::wstring &text) { *this = text; }
Value::Value(bool value) { *this = value; }
Value::Value(int value) { *this = value; }
Value::Value(long long value) { *this = value; }
Value::Value(double value) { *this = value; }

Value &Value::operator=(const wchar_t *text)
{
    // A null pointer counts as an empty text that has been set.
    m_text = text ? text : L"";
    m_set = true;
    return *this;
}

Value &Value::operator=(const std::wstring &text)
{
    m_text = text;
    m_set = true;
    return *this;
}

Value &Value::operator=(wchar_t c)
{
    return *this = std::wstring(1, c);
}

Value &Value::operator=(bool value)
{
    // Both literals pick the pointer overload; without it they would convert to bool and call this
    // operator again.
    return *this = value ? L"1" : L"0";
}

Value &Value::operator=(int value)
{
    return *this = format(L"%d", value);
}

Value &Value::operator=(long value)
{
    return *this = format(L"%ld", value);
}

Value &Value::operator=(long long value)
{
    return *this = format(L"%lld", value);
}

Value &Value::operator=(double value)
{
    // Six decimals are kept, so 0.1234567 is stored as 0.123457.
    return *this = format(L"%lf", value);
}

const wchar_t *Value::toWString(const wchar_t *) const
{
    return m_text.c_str();
}

double Value::toDouble(double defaultValue) const
{
    double value = 0;
    return std::swscanf(m_text.c_str(), L"%lf", &value) == 1 ? value : defaultValue;
}

long long Value::toLongLong(long long defaultValue) const
{
    long long value = 0;
    return readInteger(m_text, value) ? value : defaultValue;
}

int Value::toInt(int defaultValue) const
{
    long long value = 0;
    // A number outside int, such as 3000000000, gives the default instead of being cut down.
    if (!readInteger(m_text, value) || value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

unsigned Value::toUInt(unsigned defaultValue) const
{
    // A minus sign makes the text unreadable for an unsigned number.
    unsigned result = defaultValue;
    long long value = 0;
    const size_t first = m_text.find_first_not_of(L" \t\n\v\f\r");
    // Without the sign check "-5" would pass the upper limit, wrap to 4294967291 and come back as
    // 0 instead of the default.
    if (first != std::wstring::npos && m_text[first] != L'-' && readInteger(m_text, value)
        && value <= 0xFFFFFFFFLL)
        result = static_cast<unsigned>(value);
    // Applies to the default as well: 2147483647 is returned unchanged, 2147483648 and above
    // become 0.
    return result >= TopBit ? 0 : result;
}

bool Value::toBool(bool) const
{
    // The default is ignored: unreadable text such as "true" gives false, and any int other than 0
    // gives true.
    return toInt(0) != 0;
}

Value::operator std::wstring &()
{
    // The caller may write through the reference unseen, so the value counts as set from here on.
    m_set = true;
    return m_text;
}

bool SettingNameLess::operator()(const std::wstring &a, const std::wstring &b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) {
                                            // wchar_t is signed on some platforms and unsigned on
                                            // others; the cast gives 32-bit units one order on
                                            // both.
                                            return static_cast<std::int32_t>(x)
                                                   < static_cast<std::int32_t>(y);
                                        });
}

const Value &Settings::value(const std::wstring &name) const
{
    static const Value unset;
    const auto found = m_values.find(name);
    return found == m_values.end() ? unset : found->second;
}

bool Settings::exists(const std::wstring &name) const
{
    return m_values.count(name) != 0;
}

Value &Settings::operator[](const std::wstring &name)
{
    // A missing name gets a new entry, so exists() is true for it afterwards.
    return m_values[name];
}

// Takes literals; without this overload they would go to the bool one, which beats a conversion to
// std::wstring.
Settings &Settings::set(const std::wstring &name, const wchar_t *text)
{
    m_values[name] = text;
    return *this;
}

Settings &Settings::set(const std::wstring &name, const std::wstring &text)
{
    m_values[name] = text;
    return *this;
}

Settings &Settings::set(const std::wstring &name, bool value)
{
    m_values[name] = value;
    return *this;
}

Settings &Settings::set(const std::wstring &name, int value)
{
    m_values[name] = value;
    return *this;
}

Settings &Settings::set(const std::wstring &name, double value)
{
    m_values[name] = value;
    return *this;
}

Settings &Settings::set(const std::wstring &name, const Value &value)
{
    m_values[name] = value;
    return *this;
}

void Settings::erase(const std::wstring &name)
{
    m_values.erase(name);
}

Settings &Settings::remove(const std::wstring &name)
{
    m_values.erase(name);
    return *this;
}

void Settings::clear()
{
    m_values.clear();
}

void Settings::swap(Settings &other)
{
    m_values.swap(other.m_values);
}

// Nothing is escaped, so names must be free of ':' and ';' and texts free of ';' to be read back
// by fromMapping.
std::wstring Settings::toMapping() const
{
    std::wstring mapping;
    for (const auto &entry : m_values)
        mapping += entry.first + L":" + static_cast<const std::wstring &>(entry.second) + L";";
    return mapping;
}

Settings Settings::fromMapping(const std::wstring &mapping)
{
    using Nox::Utils::String::SymbolSet;
    Settings settings;
    std::vector<std::wstring> pieces;
    Nox::Utils::String::split(mapping, pieces, SymbolSet<wchar_t>(L";"), false);
    for (const std::wstring &piece : pieces) {
        std::vector<std::wstring> parts;
        Nox::Utils::String::split(piece, parts, SymbolSet<wchar_t>(L":"), false);
        if (parts.empty())
            continue;
        std::wstring text;
        // Colons inside the text are put back: "port:a:b" gives the name "port" and the text
        // "a:b". A piece with a name alone gives an empty text.
        for (size_t i = 1; i < parts.size(); ++i)
            text += (i > 1 ? L":" : L"") + parts[i];
        settings.set(parts[0], text);
    }
    return settings;
}

namespace {

// A reader turns raw carriage returns into line feeds and drops a text that is
// only blanks; written as character references, both come back as they were.
class SettingsPrinter : public tinyxml2::XMLPrinter
{
public:
    bool Visit(const tinyxml2::XMLText &text) override
    {
        const char *value = text.Value();
        // Only a non-empty text made up entirely of blanks needs references here; others take the
        // usual path, where Write and Putc handle carriage returns.
        if (!*value || std::strspn(value, " \t\n\r") != std::strlen(value))
            return XMLPrinter::Visit(text);
        PushText("");  // opens the text in place, as a text of its own would
        // Print sends the reference out as it is, a space as &#32;, whereas PushText would escape
        // its ampersand.
        for (const char *c = value; *c; ++c)
            Print("&#%d;", int(*c));
        return true;
    }

protected:
    // Copies the stretches between carriage returns and puts a reference in place of each one. The
    // base class is named in the calls so that they do not come back here.
    void Write(const char *data, size_t size) override
    {
        for (size_t start = 0; start < size;) {
            const void *found = std::memchr(data + start, '\r', size - start);
            const size_t end = found ? size_t(static_cast<const char *>(found) - data) : size;
            XMLPrinter::Write(data + start, end - start);
            if (!found)
                break;
            XMLPrinter::Write("&#13;", 5);
            start = end + 1;
        }
    }
    void Putc(char c) override
    {
        if (c == '\r')
            XMLPrinter::Write("&#13;", 5);
        else
            XMLPrinter::Putc(c);
    }
};

}  // namespace

bool Settings::saveTo(std::wstring &out, int version) const
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement *root = document.NewElement("settings");
    document.InsertEndChild(root);
    // A version of 0 or less is left out, and loadFrom reports a missing attribute as 0.
    if (version > 0)
        root->SetAttribute("version", version);
    for (const auto &entry : m_values) {
        // A name with nothing UTF-8 can carry (lone surrogates) would be read as no name.
        const std::string name = wstr_to_utf8(entry.first);
        if (!entry.second.isSet() || name.empty())
            continue;
        tinyxml2::XMLElement *element = document.NewElement("value");
        element->SetAttribute("name", name.c_str());
        element->SetText(wstr_to_utf8(entry.second).c_str());
        root->InsertEndChild(element);
    }
    SettingsPrinter printer;
    document.Print(&printer);
    out = utf8_to_wstr(printer.CStr());
    return !out.empty();
}

bool Settings::loadFrom(const std::wstring &xml, int *version)
{
    // Cleared before parsing, so a failed load leaves no settings rather than the old ones.
    m_values.clear();
    const std::string text = wstr_to_utf8(xml);
    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement *root = document.FirstChildElement("settings");
    if (!root)
        return false;
    // QueryIntAttribute leaves its target alone when the attribute is missing or not a number,
    // hence the 0 first.
    if (version) {
        *version = 0;
        root->QueryIntAttribute("version", version);
    }
    for (const tinyxml2::XMLElement *element = root->FirstChildElement("value"); element;
         element = element->NextSiblingElement("value")) {
        const char *name = element->Attribute("name");
        const std::wstring wideName = name ? utf8_to_wstr(name) : std::wstring();
        if (wideName.empty())
            continue;
        const char *content = element->GetText();
        // An element without text becomes an empty value that is set; of two elements with the
        // same name the later one wins.
        m_values[wideName] = content ? utf8_to_wstr(content) : std::wstring();
    }
    return true;
}

Properties::Properties(unsigned count)
    : m_values(count)
{
}

Value &Properties::operator()(unsigned id)
{
    // Grows on demand: id 5 with 3 values makes 6. The cast comes before the addition so that the
    // highest id does not wrap to 0 where size_t is wider than unsigned.
    if (id >= m_values.size())
        m_values.resize(static_cast<size_t>(id) + 1);
    return m_values[id];
}

Value &Properties::operator[](unsigned id)
{
    return (*this)(id);
}

// Each entry must also be in the table of addSerialSpeedPairs, or it is silently left out of the
// mapping.
const int com_port_speed_array[11] = {1200, 2400, 4800, 9600, 19200, 38400,
                                      57600, 115200, 230400, 460800, 921600};

void addMappingPair(std::wstring &mapping, const std::wstring &value, const std::wstring &label)
{
    mapping += value + L":" + label + L";";
}

void addSerialSpeedPairs(std::wstring &mapping, int speed)
{
    static const int speeds[] = {1200,  2400,  4800,   9600,   14400,  19200,
                                 38400, 57600, 115200, 230400, 460800, 921600};
    // A speed outside the table adds nothing; 9600 adds "9600:9600 бод;".
    if (std::find(std::begin(speeds), std::end(speeds), speed) == std::end(speeds))
        return;
    const std::wstring digits = std::to_wstring(speed);
    addMappingPair(mapping, digits, digits + L" бод");
}

bool addPlatformSerialSpeedPairs(std::wstring &mapping)
{
    const size_t before = mapping.size();
    for (int speed : com_port_speed_array)
        addSerialSpeedPairs(mapping, speed);
    return mapping.size() > before;
}

void Nox::Utils::printSettings(int level, const std::wstring &title, const Settings &settings)
{
    formatted_log_t &file = log();
    // Tested first so that an inactive level costs no text building.
    if (!file.isLogLevelActive(level))
        return;
    file.write_log(level, L"%ls --->", escape_log_text(title).c_str());
    // Names and values are passed as arguments, so percent signs in them are not read as format
    // codes.
    for (const auto &entry : settings)
        file.write_log(level, L"%ls - %ls", escape_log_text(entry.first).c_str(),
                       settingLogText(entry.first, entry.second).c_str());
    file.write_log(level, L"%ls <---", escape_log_text(title).c_str());
}
