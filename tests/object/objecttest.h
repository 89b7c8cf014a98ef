#pragma once
// Helpers of the driver object's tests.

#include "iregn.h"
#include "regn.h"

#include <string>

// A text getter's whole text (the size it asks for, then the copy).
template <class Getter>
std::wstring textOf(Getter getter)
{
    const int size = getter(nullptr, 0);
    if (size <= 0)
        return L"<" + std::to_wstring(size) + L">";
    std::wstring text(size_t(size), L'\0');
    getter(&text[0], size);
    text.resize(size_t(size) - 1);
    return text;
}

struct Outcome {
    int code;
    int param;
    std::wstring description;
};
Outcome outcomeOf(Nox::Regn::IRegn &regn);

std::string utf8(const std::wstring &text);
// The object's address as the log prints it.
std::string addressText(const void *object);
// A settings text of the current version with the pairs given.
std::wstring settingsText(const Settings &settings, int version = 5);
// An object that took settings for the model (so it counts as configured).
void configure(Nox::Regn::IRegn &regn, int model);
