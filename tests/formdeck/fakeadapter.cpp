/*
 * Serves form pages from a map in the test and returns text through caller-owned buffers, so
 * dialog code can run without a driver.
 */
#include "fakeadapter.h"

#include <QString>

#include <cwchar>

int FakeAdapter::GetFormData(const wchar_t *page, wchar_t *buffer, int size)
{
    // A null page and "Settings" both look up the empty key.
    const std::wstring name = page && std::wcscmp(page, L"Settings") != 0 ? page : L"";
    const auto found = pages.find(name);
    if (found == pages.end())
        return NotSupported;
    return copy(QString::fromStdString(found->second).toStdWString(), buffer, size);
}

int FakeAdapter::copy(const std::wstring &text, wchar_t *buffer, int size)
{
    const int needed = int(text.size()) + 1;
    if (buffer && size > 0) {
        const size_t count = std::min(size_t(size - 1), text.size());
        std::wmemcpy(buffer, text.data(), count);
        buffer[count] = L'\0';
    }
    return needed;
}
