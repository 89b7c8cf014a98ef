// Text property accessors.
#include "regnframe.h"

#include "ovracodes.h"

namespace Nox {
namespace Regn {

namespace {
// What the entry line shows in place of a password caption's text.
const wchar_t kHiddenText[] = L"********";
}  // namespace

#define REGN_DEFINE_TEXT_GETTER(name, id) \
    int Regn::name(wchar_t *buffer, int size) { return getText(#name, PropertyId::id, buffer, size); }
REGN_TEXT_GETTERS(REGN_DEFINE_TEXT_GETTER)
#undef REGN_DEFINE_TEXT_GETTER

#define REGN_DEFINE_TEXT_SETTER(name, id) \
    int Regn::name(const wchar_t *text) { return setText(#name, PropertyId::id, text); }
REGN_TEXT_SETTERS(REGN_DEFINE_TEXT_SETTER)
#undef REGN_DEFINE_TEXT_SETTER

int Regn::put_Caption(const wchar_t *text)
{
    // The caption that will be written is a password one: its text stays out of the log.
    if (Ovra::isPasswordCaption(entry(PropertyId::CaptionPurpose).toInt(0)))
        return setter("put_Caption", kHiddenText, [&] { entry(PropertyId::Caption) = text ? text : L""; });
    return setText("put_Caption", PropertyId::Caption, text);
}

int Regn::put_TaxPassword(const wchar_t *text)
{
    // The entry line carries the name alone: the password never reaches the log.
    return setter("put_TaxPassword", [&] { entry(PropertyId::TaxPassword) = text ? text : L""; });
}

}  // namespace Regn
}  // namespace Nox
