#pragma once
// Binding the driver library at run time: load it, make the driver object
// through its exported factory, point it at its own folder. The library stays
// loaded and the object alive for the life of the process.

#include <QString>

namespace Nox {
namespace Regn {
class IRegn;
}
} // namespace Nox

namespace RegnBinding {

// The interface version this plug-in speaks.
constexpr int InterfaceVersion = 15;

// "<folder>/bins/linux-x64/libregn.so".
QString libraryPath(const QString &serverFolder);

// The driver object, or null after a logged failure (library missing, no
// factory, the factory refused).
Nox::Regn::IRegn *bind(const QString &path);

} // namespace RegnBinding
