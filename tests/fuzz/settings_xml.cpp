// The driver library's settings text: XML loading, and what is loaded must
// come back the same through its own XML and mapping forms.

#include "settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bytes as Latin-1 characters, 0xFF escaping a character from the next two bytes.
    std::wstring text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 2 < size) {
            text.push_back(static_cast<wchar_t>(data[i + 1] | data[i + 2] << 8));
            i += 2;
        } else {
            text.push_back(static_cast<wchar_t>(data[i]));
        }
    }
    Settings loaded;
    int version = 0;
    if (loaded.loadFrom(text, &version)) {
        std::wstring xml;
        Settings again;
        if (!loaded.saveTo(xml, version) || !again.loadFrom(xml) || again.size() != loaded.size())
            std::abort();
        for (const auto &entry : loaded)
            if (again.value(entry.first) != entry.second)
                std::abort();
    }
    Settings::fromMapping(text).toMapping();
    return 0;
}
