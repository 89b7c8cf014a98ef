#pragma once

#include <string>

class AbstractIODevice;

namespace Nox {
namespace Ports {

// The port that the setting Port names: "TCPIP", "UDPIP", "USB…", "BLUETOOTH",
// and a serial port for anything else. The caller owns it.
AbstractIODevice *makePort(const std::wstring &kind);

}  // namespace Ports
}  // namespace Nox
