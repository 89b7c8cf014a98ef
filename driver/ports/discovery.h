#pragma once

#include <map>
#include <string>

namespace Nox {
namespace Utils {

// Attached USB registers of the family: key "USB$" + bus path (a value for setting
// Port), text "USB: " + bus path. Never raises; failures are logged.
void usbEcrOvraList(std::map<std::wstring, std::wstring> &ports, const std::wstring &searchList);
// The same for attached USB receipt printers.
void usbPrinterPorvisList(std::map<std::wstring, std::wstring> &ports, const std::wstring &searchList);

namespace System {

// Where the serial scans look; the defaults are the system's, tests point them elsewhere.
struct TtyTree {
    std::string sysClassTty = "/sys/class/tty";
    std::string dev = "/dev";
    // The UART type the driver reports for a device node, or -1 when it cannot be asked.
    int (*uartType)(const std::string &devicePath) = probeUart;

    static int probeUart(const std::string &devicePath);
};

void serialPortsList(std::map<int, std::wstring> &ports, const TtyTree &tree = TtyTree());
void existedSerialPortsList(std::map<int, std::wstring> &ports, const TtyTree &tree = TtyTree());
void fillSerialPortList(std::map<int, std::wstring> &ports, const std::map<int, std::wstring> &existing);
void existedTtyDevicesList(std::map<std::wstring, std::wstring> &devices, const TtyTree &tree = TtyTree());

// Numbers 0 to this minus one get a "COM" text.
constexpr int kListedSerialPorts = 100;

}  // namespace System
}  // namespace Utils
}  // namespace Nox
