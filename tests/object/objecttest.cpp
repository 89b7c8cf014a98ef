/*
 * Turns the object's getters, settings and addresses into values that tests can compare, and gives
 * an object its model in one call.
 */
#include "objecttest.h"

#include "encodings.h"

#include <cstdio>

Outcome outcomeOf(Nox::Regn::IRegn &regn)
{
    Outcome o{};
    regn.get_ResultCode(&o.code);
    regn.get_BadParam(&o.param);
    o.description = textOf([&](wchar_t *b, int s) { return regn.get_ResultDescription(b, s); });
    return o;
}

std::string utf8(const std::wstring &text)
{
    return Nox::Utils::Encodings::wstr_to_utf8(text);
}

std::string addressText(const void *object)
{
    char text[32];
    // At most 19 characters: "0x", sixteen digits and the terminator.
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
    return text;
}

std::wstring settingsText(const Settings &settings, int version)
{
    std::wstring text;
    settings.saveTo(text, version);
    return text;
}

// The results are dropped, so a caller with an unknown model reads the failure from the object.
void configure(Nox::Regn::IRegn &regn, int model)
{
    regn.put_DeviceSingleSetting(L"Model", model);
    regn.ApplySingleSettings();
}
