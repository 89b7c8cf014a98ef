/*
 * Binds libusb at run time, so the program needs no link-time dependency on it, and adds helpers
 * that find a device by its place on the bus. Loading brings in libudev first, then libusb, whose
 * functions are looked up by name and kept as pointers. The wrappers check that the library is
 * loaded before they call through a pointer, so a call without it does not reach a null one. The
 * helpers write a device's port chain as text and compare it with the one named in a path.
 */
#include "usblib.h"

#include "noxerror.h"
#include "noxlog.h"
#include "settings.h"
#include "strutils.h"

#include <cstring>

namespace Nox {
namespace Utils {

UdevLibrary::UdevLibrary() : OptionalLibrary(-5014, L"Не удалось загрузить библиотеку libudev.so.0") {}

UdevLibrary::~UdevLibrary()
{
    unload();
}

void UdevLibrary::load(const std::wstring &searchList)
{
    // Two names are offered because systems ship libudev under either of them.
    openOrRaise(searchList, {L"libudev.so.0", L"libudev.so.1"});
}

USBLibrary::USBLibrary() : OptionalLibrary(-5012, L"Не удалось загрузить библиотеку libusb-1.0.so.0") {}

USBLibrary::~USBLibrary()
{
    // Done in this destructor because a virtual call made from the base class's destructor could
    // no longer reach this class's unloadMethods.
    unload();
}

void USBLibrary::load(const std::wstring &searchList)
{
    // Once loaded, later calls return here, and their search list has no effect.
    if (m_loaded)
        return;
    // Comes first because libusb on Linux can depend on libudev. A raise here leaves libusb
    // unloaded.
    UdevLibrary::instance().load(searchList);
    openOrRaise(searchList, {L"libusb-1.0.so.0"});
}

// Each pointer takes its type from its own member, but the compiler cannot check the name in the
// string against it. A wrong pairing would show only when the function is called.
void USBLibrary::loadMethods()
{
    m_init = loadMethod<decltype(m_init)>("libusb_init");
    m_exit = loadMethod<decltype(m_exit)>("libusb_exit");
    // Old builds lack it; the C library's texts stand in.
    m_strError = reinterpret_cast<decltype(m_strError)>(symbol("libusb_strerror"));
    if (!m_strError)
        m_strError = loadMethod<decltype(m_strError)>("strerror");
    m_open = loadMethod<decltype(m_open)>("libusb_open");
    m_close = loadMethod<decltype(m_close)>("libusb_close");
    m_getDevice = loadMethod<decltype(m_getDevice)>("libusb_get_device");
    m_claimInterface = loadMethod<decltype(m_claimInterface)>("libusb_claim_interface");
    m_releaseInterface = loadMethod<decltype(m_releaseInterface)>("libusb_release_interface");
    m_openPidVid = loadMethod<decltype(m_openPidVid)>("libusb_open_device_with_vid_pid");
    m_clearHalt = loadMethod<decltype(m_clearHalt)>("libusb_clear_halt");
    m_resetDevice = loadMethod<decltype(m_resetDevice)>("libusb_reset_device");
    m_setAutoDetachKernelDriver =
        loadMethod<decltype(m_setAutoDetachKernelDriver)>("libusb_set_auto_detach_kernel_driver");
    m_controlTransfer = loadMethod<decltype(m_controlTransfer)>("libusb_control_transfer");
    m_bulkTransfer = loadMethod<decltype(m_bulkTransfer)>("libusb_bulk_transfer");
    m_getActiveConfigDescriptor =
        loadMethod<decltype(m_getActiveConfigDescriptor)>("libusb_get_active_config_descriptor");
    m_freeConfigDescriptor = loadMethod<decltype(m_freeConfigDescriptor)>("libusb_free_config_descriptor");
    m_attachKernelDriver = loadMethod<decltype(m_attachKernelDriver)>("libusb_attach_kernel_driver");
    m_detachKernelDriver = loadMethod<decltype(m_detachKernelDriver)>("libusb_detach_kernel_driver");
    m_activeKernelDriver = loadMethod<decltype(m_activeKernelDriver)>("libusb_kernel_driver_active");
    m_maxPacketSize = loadMethod<decltype(m_maxPacketSize)>("libusb_get_max_packet_size");
    // Despite the member's name this yields port numbers, which devicePath passes on and chainText
    // turns into text.
    m_devicePath = loadMethod<decltype(m_devicePath)>("libusb_get_port_numbers");
    m_busNumber = loadMethod<decltype(m_busNumber)>("libusb_get_bus_number");
    m_deviceAddress = loadMethod<decltype(m_deviceAddress)>("libusb_get_device_address");
    m_getConfiguration = loadMethod<decltype(m_getConfiguration)>("libusb_get_configuration");
    m_setConfiguration = loadMethod<decltype(m_setConfiguration)>("libusb_set_configuration");
    m_deviceList = loadMethod<decltype(m_deviceList)>("libusb_get_device_list");
    m_freeDeviceList = loadMethod<decltype(m_freeDeviceList)>("libusb_free_device_list");
    m_stringDescriptor = loadMethod<decltype(m_stringDescriptor)>("libusb_get_string_descriptor_ascii");
    m_deviceDescriptor = loadMethod<decltype(m_deviceDescriptor)>("libusb_get_device_descriptor");
}

// The pointers lead into the library's code, which is gone after unloading, so none may be left
// behind. A pointer added to loadMethods needs its line here as well.
void USBLibrary::unloadMethods()
{
    m_init = nullptr;
    m_exit = nullptr;
    m_strError = nullptr;
    m_open = nullptr;
    m_close = nullptr;
    m_getDevice = nullptr;
    m_claimInterface = nullptr;
    m_releaseInterface = nullptr;
    m_openPidVid = nullptr;
    m_clearHalt = nullptr;
    m_resetDevice = nullptr;
    m_setAutoDetachKernelDriver = nullptr;
    m_controlTransfer = nullptr;
    m_bulkTransfer = nullptr;
    m_getActiveConfigDescriptor = nullptr;
    m_freeConfigDescriptor = nullptr;
    m_attachKernelDriver = nullptr;
    m_detachKernelDriver = nullptr;
    m_activeKernelDriver = nullptr;
    m_maxPacketSize = nullptr;
    m_devicePath = nullptr;
    m_busNumber = nullptr;
    m_deviceAddress = nullptr;
    m_getConfiguration = nullptr;
    m_setConfiguration = nullptr;
    m_deviceList = nullptr;
    m_freeDeviceList = nullptr;
    m_stringDescriptor = nullptr;
    m_deviceDescriptor = nullptr;
}

// Gives 0 or a negative libusb code. A context obtained here must be given back through exit.
int USBLibrary::init(libusb_context **context)
{
    requireLoaded();
    return m_init(context);
}

// Takes the pointer by reference and nulls it, so the caller is not left holding a released
// context.
void USBLibrary::exit(libusb_context *&context)
{
    requireLoaded();
    m_exit(context);
    context = nullptr;
}

std::string USBLibrary::strError(int code)
{
    requireLoaded();
    const char *text = m_strError(code);
    // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
    // string.
    return text ? text : "";
}

// On success the caller owns the handle and must pass it to close.
int USBLibrary::open(libusb_device *device, libusb_device_handle **handle)
{
    requireLoaded();
    return m_open(device, handle);
}

void USBLibrary::close(libusb_device_handle *handle)
{
    requireLoaded();
    m_close(handle);
}

// The device comes without a reference of its own, so it should not be used beyond the life of the
// handle.
libusb_device *USBLibrary::getDevice(libusb_device_handle *handle)
{
    requireLoaded();
    return m_getDevice(handle);
}

// An interface has to be claimed before transfers on its endpoints, and released before the handle
// is closed.
int USBLibrary::claimInterface(libusb_device_handle *handle, int number)
{
    requireLoaded();
    return m_claimInterface(handle, number);
}

int USBLibrary::releaseInterface(libusb_device_handle *handle, int number)
{
    requireLoaded();
    return m_releaseInterface(handle, number);
}

// The vendor id comes first in the arguments, although the name puts the product first. Null means
// that no matching device could be opened.
libusb_device_handle *USBLibrary::openPidVid(libusb_context *context, uint16_t vid, uint16_t pid)
{
    requireLoaded();
    return m_openPidVid(context, vid, pid);
}

int USBLibrary::clearHalt(libusb_device_handle *handle, unsigned char endpoint)
{
    requireLoaded();
    return m_clearHalt(handle, endpoint);
}

// A device that changes during the reset may have to be found and opened again; libusb reports
// this as LIBUSB_ERROR_NOT_FOUND, and the old handle is then of no further use.
int USBLibrary::resetDevice(libusb_device_handle *handle)
{
    requireLoaded();
    return m_resetDevice(handle);
}

int USBLibrary::setAutoDetachKernelDriver(libusb_device_handle *handle, int enable)
{
    requireLoaded();
    return m_setAutoDetachKernelDriver(handle, enable);
}

// The top bit of requestType sets the direction: 0x21 sends data to the device, 0xA1 fetches it.
// The result is the number of bytes moved or a negative code, and a timeout of 0 waits without
// limit.
int USBLibrary::controlTransfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request, uint16_t value,
                                uint16_t index, unsigned char *data, uint16_t length, unsigned timeout)
{
    requireLoaded();
    return m_controlTransfer(handle, requestType, request, value, index, data, length, timeout);
}

// Look at transferred even after a time-out, since part of the data may have moved by then.
int USBLibrary::bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
                             int *transferred, unsigned timeout)
{
    requireLoaded();
    return m_bulkTransfer(handle, endpoint, data, length, transferred, timeout);
}

// A descriptor obtained here must be released with freeConfigDescriptor.
int USBLibrary::getActiveConfigDescriptor(libusb_device *device, libusb_config_descriptor **descriptor)
{
    requireLoaded();
    return m_getActiveConfigDescriptor(device, descriptor);
}

void USBLibrary::freeConfigDescriptor(libusb_config_descriptor *descriptor)
{
    requireLoaded();
    m_freeConfigDescriptor(descriptor);
}

int USBLibrary::attachKernelDriver(libusb_device_handle *handle, int number)
{
    requireLoaded();
    return m_attachKernelDriver(handle, number);
}

int USBLibrary::detachKernelDriver(libusb_device_handle *handle, int number)
{
    requireLoaded();
    return m_detachKernelDriver(handle, number);
}

// 1 means a kernel driver holds the interface, 0 means none does, and a negative value is an
// error.
int USBLibrary::activeKernelDriver(libusb_device_handle *handle, int number)
{
    requireLoaded();
    return m_activeKernelDriver(handle, number);
}

int USBLibrary::maxPacketSize(libusb_device *device, unsigned char endpoint)
{
    requireLoaded();
    return m_maxPacketSize(device, endpoint);
}

int USBLibrary::devicePath(libusb_device *device, std::vector<uint8_t> &ports)
{
    requireLoaded();
    // USB allows at most seven ports in a chain, so eight places are enough.
    ports.assign(8, 0);
    const int count = m_devicePath(device, ports.data(), int(ports.size()));
    // On an error the vector keeps its eight zeros, so callers must test the count before using
    // the ports.
    if (count >= 0)
        ports.resize(size_t(count));
    return count;
}

uint8_t USBLibrary::busNumber(libusb_device *device)
{
    requireLoaded();
    return m_busNumber(device);
}

uint8_t USBLibrary::deviceAddress(libusb_device *device)
{
    requireLoaded();
    return m_deviceAddress(device);
}

int USBLibrary::getConfiguration(libusb_device_handle *handle)
{
    requireLoaded();
    int value = -1;
    // The error code is dropped: any failure reads as -1, which is no valid configuration number.
    return m_getConfiguration(handle, &value) == 0 ? value : -1;
}

int USBLibrary::setConfiguration(libusb_device_handle *handle, int value)
{
    requireLoaded();
    return m_setConfiguration(handle, value);
}

ssize_t USBLibrary::deviceList(libusb_context *context, libusb_device ***list)
{
    requireLoaded();
    // Gives the number of devices or a negative code. After success the list must go back through
    // freeDeviceList.
    return m_deviceList(context, list);
}

// A non-zero unref also drops the list's reference on each device; with 0 those references stay in
// place.
void USBLibrary::freeDeviceList(libusb_device **list, int unref)
{
    requireLoaded();
    m_freeDeviceList(list, unref);
}

std::string USBLibrary::stringDescriptor(libusb_device_handle *handle, uint8_t index)
{
    requireLoaded();
    unsigned char text[2048] = {};
    // One byte less than the buffer is offered, so the zeroed last byte stays a terminator. The
    // string is built from the returned length, and a failure gives an empty one.
    const int n = m_stringDescriptor(handle, index, text, sizeof text - 1);
    return n < 0 ? std::string() : std::string(reinterpret_cast<const char *>(text), size_t(n));
}

int USBLibrary::deviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor)
{
    requireLoaded();
    return m_deviceDescriptor(device, descriptor);
}

std::wstring USBLibrary::chainText(const std::vector<uint8_t> &ports)
{
    std::wstring text;
    // Ports 1, 4 and 2 build "1.4.2.", and the last dot is removed below. The cast makes the byte
    // print as a number.
    for (uint8_t port : ports)
        text += String::format<wchar_t>(L"%d.", int(port));
    if (!text.empty())
        text.pop_back();
    return text;
}

bool USBLibrary::splitDevicePath(const std::wstring &path, int &bus, std::wstring &chain)
{
    std::vector<std::wstring> pieces;
    String::split(path, pieces, String::SymbolSet<wchar_t>(L"-"), false);
    // "3-1.4" splits into bus 3 and chain "1.4". Any other number of pieces is refused with bus
    // and chain untouched.
    if (pieces.size() != 2)
        return false;
    // A bus that is not a number becomes 0 instead of failing here.
    bus = Value(pieces[0]).toInt(0);
    chain = pieces[1];
    return true;
}

libusb_device *USBLibrary::deviceAt(libusb_device **list, ssize_t count, int bus, const std::wstring &chain,
                                    bool logChecks)
{
    for (ssize_t i = 0; i < count; ++i) {
        std::vector<uint8_t> ports;
        const int busOfDevice = busNumber(list[i]);
        // Skips devices without a port chain, such as root hubs, together with those whose chain
        // could not be read.
        if (devicePath(list[i], ports) <= 0)
            continue;
        const std::wstring chainOfDevice = chainText(ports);
        if (logChecks)
            log().write_log(2, L"check %d-%ls...", busOfDevice, chainOfDevice.c_str());
        // The chain is compared as a whole text, so "1.4" matches neither "1" nor "1.4.2". The
        // pointer returned is the list's own entry, with no reference added.
        if (busOfDevice == bus && chainOfDevice == chain)
            return list[i];
    }
    return nullptr;
}

}  // namespace Utils
}  // namespace Nox
