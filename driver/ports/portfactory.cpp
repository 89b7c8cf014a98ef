/*
 * Creates the port object for a setting value, comparing case-sensitively.
 */
#include "portfactory.h"

#include "btport.h"
#include "porttcpip.h"
#include "regnusb.h"
#include "serialport.h"
#include "udpport.h"

namespace Nox {
namespace Ports {

AbstractIODevice *makePort(const std::wstring &kind)
{
    if (kind == L"UDPIP")
        return new UDPPort;
    if (kind == L"TCPIP")
        return new ::PortTcpIp;
    // Only the prefix counts, so "USB$1-2.3" matches, while a shorter text such as "US" does not.
    if (kind.compare(0, 3, L"USB") == 0)
        return new Regn::Ovra::OvraUsbPort;
    if (kind == L"BLUETOOTH")
        return BluetoothPort::create();
    return ::SerialPort::make_instance(AbstractIODevice::Serial);
}

}  // namespace Ports
}  // namespace Nox
