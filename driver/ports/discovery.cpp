/*
 * Finds ports to offer the user: USB devices through libusb, serial ones through the tty entries
 * of sysfs. The two USB lists share one scan, differ only in the test on vendor and product ids,
 * and add to the caller's map without clearing it. The serial lists collect entries by glob and
 * drop those that fail the driver check. serialPortsList() gathers the existing ports first, then
 * fills the free numbers with plain names.
 */
#include "discovery.h"

#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "strutils.h"
#include "usblib.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/serial.h>
#include <regex.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <vector>

using Nox::Utils::Encodings::utf8_to_wstr;

namespace Nox {
namespace Utils {

namespace {

// A library that does not load, a failed init or a raise from the wrapper ends the scan quietly,
// and entries added so far stay in the map. A device whose path or descriptor cannot be read is
// skipped alone.
void usbScan(std::map<std::wstring, std::wstring> &ports, const std::wstring &searchList,
             bool (*known)(int vid, int pid))
{
    USBLibrary &usb = USBLibrary::instance();
    try {
        usb.load(searchList);
    } catch (const Nox::Exception &) {
        log().write_log(2, L"Не удалось загрузить libusb %ls", searchList.c_str());
        return;
    }
    libusb_context *context = nullptr;
    try {
        const int rc = usb.init(&context);
        if (rc != 0) {
            context = nullptr;
            log().write_log(2, L"Ошибка инициализации libusb [%d]", rc);
            return;
        }
        libusb_device **list = nullptr;
        const ssize_t count = usb.deviceList(context, &list);
        log().write_log(2, L"Найдено USB-устройств - %d", int(count));
        for (ssize_t i = 0; i < count; ++i) {
            std::vector<uint8_t> numbers;
            const int found = usb.devicePath(list[i], numbers);
            if (found < 0) {
                log().write_log(2, L"Не удалось получить адрес устройства [%d]", found);
                continue;
            }
            std::wstring path = String::format<wchar_t>(L"%d-", int(usb.busNumber(list[i])));
            for (uint8_t number : numbers)
                path += String::format<wchar_t>(L"%d.", int(number));
            // Drops the last separator: bus 1 with ports 2 and 3 builds "1-2.3." and ends as
            // "1-2.3"; a device without port numbers builds "1-" and ends as "1".
            path.pop_back();
            log().write_log(2, L"Проверяется устройство %ls", path.c_str());
            libusb_device_descriptor descriptor{};
            const int described = usb.deviceDescriptor(list[i], &descriptor);
            if (described < 0) {
                log().write_log(2, L"Не удалось получить дескриптор устройства [%d]", described);
                continue;
            }
            log().write_log(2, L"idVendor = %04X, idProduct = %04X", descriptor.idVendor, descriptor.idProduct);
            if (known(descriptor.idVendor, descriptor.idProduct)) {
                log().write_log(2, L"Добавляется устройство %04X:%04X", descriptor.idVendor, descriptor.idProduct);
                ports[String::format<wchar_t>(L"USB$%ls", path.c_str())] =
                    String::format<wchar_t>(L"USB: %ls", path.c_str());
            } else {
                log().write_log(2, L"Пропускается устройство с неизвестными idVendor[%04X] и idProduct[%04X]",
                                descriptor.idVendor, descriptor.idProduct);
            }
        }
        // A negative count is an error and leaves no list to free.
        if (count >= 0)
            usb.freeDeviceList(list, 0);
    } catch (const Nox::Exception &) {
    }
    // Outside the try, so the context is released after a raise as well.
    if (context)
        usb.exit(context);
}

bool knownRegister(int vid, int pid)
{
    // The first vendor is accepted with any product, the other two only as exact pairs: 0403:6001
    // is listed, 0403:6002 is skipped.
    return vid == 0x2912 || (vid == 0xFFFF && pid == 0x0005) || (vid == 0x0403 && pid == 0x6001);
}

bool knownPrinter(int vid, int)
{
    return vid == 0x0D3A;
}

}  // namespace

void usbEcrOvraList(std::map<std::wstring, std::wstring> &ports, const std::wstring &searchList)
{
    usbScan(ports, searchList, knownRegister);
}

void usbPrinterPorvisList(std::map<std::wstring, std::wstring> &ports, const std::wstring &searchList)
{
    usbScan(ports, searchList, knownPrinter);
}

namespace System {

namespace {

// No match and a failed glob both give an empty list; otherwise the paths come sorted.
std::vector<std::string> entries(const std::string &pattern)
{
    std::vector<std::string> paths;
    glob_t found{};
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc; ++i)
            paths.push_back(found.gl_pathv[i]);
    ::globfree(&found);
    return paths;
}

std::string lastComponent(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel driver of a tty entry; false when the entry is not to be offered:
// no readable driver link, or a standard UART driver that finds no UART behind it.
bool driverOf(const TtyTree &tree, const std::string &entry, std::string &driver)
{
    char target[1025] = {};
    const ssize_t length = ::readlink((entry + "/device/driver").c_str(), target, 1024);
    if (length <= 0)
        return false;
    // readlink adds no terminating zero, so the text is cut by the returned length. A target
    // ending in "/drivers/serial8250" gives "serial8250".
    driver = lastComponent(std::string(target, size_t(length)));
    if (driver == "serial8250") {
        const int type = tree.uartType(tree.dev + "/" + lastComponent(entry));
        // Covers both 0, an unknown UART, and -1, a node that could not be asked.
        if (type <= 0)
            return false;
    }
    return true;
}

// Searches anywhere in the name, so callers anchor their patterns with ^. A pattern that does not
// compile counts as no match.
bool matches(const char *pattern, const std::string &name)
{
    regex_t expression;
    if (::regcomp(&expression, pattern, REG_EXTENDED | REG_NOSUB) != 0)
        return false;
    const bool found = ::regexec(&expression, name.c_str(), 0, nullptr, 0) == 0;
    ::regfree(&expression);
    return found;
}

}  // namespace

int TtyTree::probeUart(const std::string &devicePath)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal of the process.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    serial_struct info{};
    const int type = ::ioctl(fd, TIOCGSERIAL, &info) == 0 ? info.type : -1;
    ::close(fd);
    return type;
}

void existedSerialPortsList(std::map<int, std::wstring> &ports, const TtyTree &tree)
{
    ports.clear();
    for (const std::string &entry : entries(tree.sysClassTty + "/ttyS*")) {
        const std::string name = lastComponent(entry);
        int number = 0;
        // Reads the digits after "ttyS": ttyS12 gives 1, then 12. The bound keeps the value at
        // 999999 or less, so the int cannot overflow; a name with no digit there gives 0.
        for (size_t i = 4; i < name.size() && std::isdigit(uint8_t(name[i])) && number < 100000; ++i)
            number = number * 10 + (name[i] - '0');
        std::string driver;
        if (!driverOf(tree, entry, driver))
            continue;
        ports[number] = String::format<wchar_t>(L"%ls%d: %ls", L"COM", number, utf8_to_wstr(driver).c_str());
    }
}

// Existing numbers from kListedSerialPorts up are not carried over: COM120 is left out, while an
// existing COM3 keeps its driver text and a free number 4 gets just "COM4".
void fillSerialPortList(std::map<int, std::wstring> &ports, const std::map<int, std::wstring> &existing)
{
    for (int number = 0; number < kListedSerialPorts; ++number) {
        const auto present = existing.find(number);
        ports[number] = present != existing.end() ? present->second : String::format<wchar_t>(L"%ls%d", L"COM", number);
    }
}

void serialPortsList(std::map<int, std::wstring> &ports, const TtyTree &tree)
{
    ports.clear();
    std::map<int, std::wstring> existing;
    existedSerialPortsList(existing, tree);
    fillSerialPortList(ports, existing);
}

void existedTtyDevicesList(std::map<std::wstring, std::wstring> &devices, const TtyTree &tree)
{
    devices.clear();
    for (const std::string &entry : entries(tree.sysClassTty + "/*")) {
        const std::string name = lastComponent(entry);
        if (matches("^tty[[:digit:]]", name) || matches("^ttyS[[:digit:]]", name))
            continue;
        std::string driver;
        // The name is tested first, so rfcomm entries need no driver link; others, such as
        // ttyUSB0, do.
        if (!matches("^rfcomm[[:digit:]]", name) && !driverOf(tree, entry, driver))
            continue;
        devices[utf8_to_wstr(name)] = utf8_to_wstr(name);
    }
}

}  // namespace System
}  // namespace Utils
}  // namespace Nox
