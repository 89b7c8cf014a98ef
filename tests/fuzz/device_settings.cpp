// The driver object's device settings from a caller: a whole settings text,
// then single settings by name in every form. Each call ends in 0 or the
// object's error code, never a crash; settings the object took read back as
// a text it takes again, to the same text. (Mappings are left out: the port
// lists probe the machine's serial devices.)
//
// Input: a mode byte; mode 0: the rest is a settings text; otherwise pairs of
// name and value (a length byte and that many bytes each, a byte a character;
// 0xFF and two more bytes give any UTF-16 unit), then the settings applied.

#include "fuzzinput.h"
#include "regn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

struct Input : fuzz::ByteReader {
    // No byte-order mark: the library takes one that starts a UTF-8 text for
    // the text's signature and drops it, a name's or value's too.
    wchar_t character()
    {
        const uint8_t b = byte();
        const wchar_t c = b == 0xFF ? wchar_t(byte() | byte() << 8) : wchar_t(b);
        return c == 0xFEFF ? wchar_t(0xFEFE) : c;
    }
    std::wstring text(size_t n)
    {
        std::wstring out;
        for (; n > 0 && !empty(); --n)
            out += character();
        return out;
    }
};

std::wstring settingsText(Nox::Regn::Regn &object)
{
    const int needed = object.get_DeviceSettings(nullptr, 0);
    if (needed < 1)
        broken("a settings text of no size");
    std::vector<wchar_t> buffer(static_cast<size_t>(needed));
    // A short buffer is cut and terminated, never overrun.
    wchar_t small[4];
    object.get_DeviceSettings(small, 4);
    if (small[3] != 0 && needed > 4)
        broken("a short buffer left unterminated");
    object.get_DeviceSettings(buffer.data(), needed);
    return buffer.data();
}

// Each line once, sorted.
std::vector<std::wstring> sortedLines(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// ASCII as is, anything else as \\u{code}.
std::string printable(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "\\u{%x}", unsigned(c));
            out += code;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::scratchHome("device-settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Input input{{data, size}};
    Nox::Regn::Regn object;
    if (input.byte() == 0) {
        const std::wstring text = input.text(size);
        if (object.put_DeviceSettings(text.c_str()) != 0)
            return 0;
    } else {
        while (!input.empty()) {
            const std::wstring name = input.text(input.byte());
            const std::wstring value = input.text(input.byte());
            object.put_DeviceSingleSetting(name.c_str(), value.c_str());
            int number = 0;
            double real = 0;
            wchar_t buffer[64];
            object.get_DeviceSingleSetting(name.c_str(), &number);
            object.get_DeviceSingleSetting(name.c_str(), &real);
            object.get_DeviceSingleSetting(name.c_str(), buffer, 64);
            object.put_DeviceSingleSetting(name.c_str(), number);
        }
        if (object.ApplySingleSettings() != 0)
            return 0;
    }
    const std::wstring saved = settingsText(object);
    Nox::Regn::Regn again;
    if (again.put_DeviceSettings(saved.c_str()) != 0)
        broken("settings the object took are refused in their own text");
    const std::wstring back = settingsText(again);
    // The same lines: a name that loses what UTF-8 cannot carry (lone
    // surrogates) may sort to another place, or meet a name it now equals.
    if (sortedLines(back) != sortedLines(saved)) {
        std::fprintf(stderr, "saved: %s\nread back: %s\n", printable(saved).c_str(), printable(back).c_str());
        broken("settings changed on the way through their own text");
    }
    return 0;
}
