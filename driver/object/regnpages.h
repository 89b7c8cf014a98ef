#pragma once
// The four pages of the settings dialog, constant UTF-8 XML texts that the
// dialog library builds its windows from.

namespace Nox {
namespace Regn {
namespace Pages {

extern const char *const settings;
extern const char *const registerParameters;
extern const char *const search;
extern const char *const service;

}  // namespace Pages
}  // namespace Regn
}  // namespace Nox
