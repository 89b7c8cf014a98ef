/*
 * Opens a USB device through libusb, found by bus path or by vendor and product id, and holds its
 * claimed interface and endpoint addresses for transfers. init only records what to look for; open
 * then builds the state in order: context, device list, handle, kernel driver, claim, endpoints.
 * Checked failures leave through fail as an exception, and open undoes the partial state with
 * release before passing it on. The destructor and close share that teardown, and reconnect
 * repeats close and open.
 */
#include "usbport.h"

#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "strutils.h"
#include "sysutils.h"

#include <vector>

using Nox::Utils::Encodings::utf8_to_wstr;

namespace Nox {
namespace Ports {

// "USB$1-2.3" splits into "USB" and "1-2.3", giving ByPath with "1-2.3"; the text before "$" is
// not examined. "USB$" leaves one piece and is Malformed, with devicePath empty.
UsbPort::PortForm UsbPort::portForm(const std::wstring &port, std::wstring &devicePath)
{
    devicePath.clear();
    if (port == L"USB")
        return ByIds;
    std::vector<std::wstring> pieces;
    Utils::String::split(port, pieces, Utils::String::SymbolSet<wchar_t>(L"$"), false);
    if (pieces.size() != 2)
        return Malformed;
    devicePath = pieces[1];
    return ByPath;
}

LibUSBPort::~LibUSBPort()
{
    release();
}

Utils::USBLibrary &LibUSBPort::lib()
{
    Utils::USBLibrary &library = Utils::USBLibrary::instance();
    library.load(searchList_);
    return library;
}

int LibUSBPort::init(const Settings &settings)
{
    // Must come before interface_ is overwritten, because release gives the claimed interface back
    // by that number.
    close();
    devicePath_.clear();
    // settings() hands out settings_ itself, so a caller may pass the same object back in.
    if (&settings != &settings_)
        settings_ = settings;
    pid_ = settings_.value(L"Pid").toInt(0);
    vid_ = settings_.value(L"Vid").toInt(0);
    interface_ = settings_.value(L"Interface").toInt(0);
    searchList_ = settings_.value(L"SearchDir").toWString();
    const std::wstring port = settings_.value(L"Port").toWString();
    if (portForm(port, devicePath_) == Malformed) {
        // Kept whole, so that open fails on it.
        devicePath_ = port;
        return -1;
    }
    return 0;
}

int LibUSBPort::setTimeouts(int total, int, int)
{
    // libusb takes a timeout of 0 as no limit, so 0 becomes 10 ms; 500 stays 500.
    timeout_ = total == 0 ? 10 : total;
    return 0;
}

std::wstring LibUSBPort::errorText(int code)
{
    return utf8_to_wstr(lib().strError(code));
}

void LibUSBPort::fail(int code)
{
    // The Nox:: prefix is needed: the member raiseError hides the namespace function and only
    // marks and notifies.
    Nox::raiseError(code, 0, L"");
    throw Nox::Exception(code, 0);  // raiseError returns only for 0
}

int LibUSBPort::open()
{
    linkLost_ = false;
    release();
    libusb_config_descriptor *config = nullptr;
    try {
        openDevice();
        const int rc = lib().getActiveConfigDescriptor(device_, &config);
        if (rc != 0) {
            // Keeps the catch block from freeing a descriptor that was never obtained.
            config = nullptr;
            log().write_log(2, L"Не удалось получить настройку usb-порта [%ls]", errorText(rc).c_str());
            fail(-3);
        }
        chooseEndpoints(*config);
        if (epIn_ == kNoEndpoint || epOut_ == kNoEndpoint)
            fail(-3);
        epInSize_ = lib().maxPacketSize(device_, epIn_);
        epOutSize_ = lib().maxPacketSize(device_, epOut_);
        enabled_ = true;
        lib().freeConfigDescriptor(config);
    } catch (...) {
        if (config)
            lib().freeConfigDescriptor(config);
        // close does nothing while enabled_ is false, so a failed first open has to free its
        // handle, list and context here.
        release();
        throw;
    }
    return 0;
}

void LibUSBPort::openDevice()
{
    Utils::USBLibrary &usb = lib();
    const int rc = usb.init(&context_);
    if (rc != 0) {
        context_ = nullptr;
        log().write_log(2, L"Ошибка инициализации libusb [%d]", rc);
        fail(-3);
    }
    const ssize_t count = usb.deviceList(context_, &deviceList_);
    // Null keeps release from freeing a list that was not returned; with a negative count the
    // search by ids runs no rounds and fails as not found.
    if (count < 0)
        deviceList_ = nullptr;
    if (!devicePath_.empty())
        findByPath(deviceList_, count);
    else
        findByIds(deviceList_, count);

    libusb_device_descriptor descriptor{};
    usb.deviceDescriptor(device_, &descriptor);
    vid_ = descriptor.idVendor;
    pid_ = descriptor.idProduct;
    bcdDevice_ = descriptor.bcdDevice;

    if (usb.activeKernelDriver(handle_, interface_) != 0) {
        const int detached = usb.detachKernelDriver(handle_, interface_);
        if (detached != 0) {
            log().write_log(2, L"Не удалось отключить драйвер ядра [%ls]", errorText(detached).c_str());
            fail(-14);
        }
        // Recorded before the claim, so that after a failed claim release still tries to re-attach
        // the kernel driver.
        detached_ = interface_;
    }
    const int claimed = usb.claimInterface(handle_, interface_);
    if (claimed != 0) {
        log().write_log(2, L"Не удалось захватить интерфейс usb-устройства [%ls]", errorText(claimed).c_str());
        fail(-14);
    }
}

void LibUSBPort::findByPath(libusb_device **list, ssize_t count)
{
    Utils::USBLibrary &usb = lib();
    int bus = 0;
    std::wstring chain;
    if (!Utils::USBLibrary::splitDevicePath(devicePath_, bus, chain))
        fail(-3);
    device_ = usb.deviceAt(list, count, bus, chain, true);
    if (!device_) {
        log().write_log(2, L"Не удалось найти устройство (%ls)", devicePath_.c_str());
        fail(-3);
    }
    const int rc = usb.open(device_, &handle_);
    if (rc < 0 || !handle_) {
        handle_ = nullptr;
        log().write_log(2, L"Не удалось открыть устройство %ls (%ls)", devicePath_.c_str(), errorText(rc).c_str());
        fail(-3);
    }
}

void LibUSBPort::findByIds(libusb_device **list, ssize_t count)
{
    Utils::USBLibrary &usb = lib();
    // The first match in list order is final: if opening it fails, a second device with the same
    // ids is not tried.
    for (ssize_t i = 0; i < count && !device_; ++i) {
        libusb_device_descriptor descriptor{};
        if (usb.deviceDescriptor(list[i], &descriptor) == 0 && descriptor.idProduct == pid_ &&
            descriptor.idVendor == vid_)
            device_ = list[i];
    }
    if (!device_) {
        log().write_log(2, L"Не удалось найти устройство (%04X:%04X)", vid_, pid_);
        fail(-3);
    }
    const int rc = usb.open(device_, &handle_);
    if (rc < 0 || !handle_) {
        handle_ = nullptr;
        log().write_log(2, L"Не удалось открыть устройство %04X:%04X (%ls)", vid_, pid_, errorText(rc).c_str());
        fail(-3);
    }
}

bool LibUSBPort::checkInterface(const libusb_interface &iface)
{
    return iface.num_altsetting > 0 && iface.altsetting[0].bInterfaceNumber == interface_;
}

// The search starts at the position equal to interface_ and uses the first entry checkInterface
// accepts, even one lacking a direction; open then fails on the kNoEndpoint left behind. Until
// both directions are set, a later address replaces an earlier one of its direction: 0x81, 0x82,
// 0x02 gives IN 0x82 and OUT 0x02.
void LibUSBPort::chooseEndpoints(const libusb_config_descriptor &config)
{
    epIn_ = kNoEndpoint;
    epOut_ = kNoEndpoint;
    for (unsigned index = uint8_t(interface_); index < config.bNumInterfaces; ++index) {
        const libusb_interface &iface = config.interface[index];
        if (!checkInterface(iface))
            continue;
        const libusb_interface_descriptor &setting = iface.altsetting[0];
        for (int e = 0; e < setting.bNumEndpoints && (epIn_ == kNoEndpoint || epOut_ == kNoEndpoint); ++e) {
            const uint8_t address = setting.endpoint[e].bEndpointAddress;
            if (address & LIBUSB_ENDPOINT_IN)
                epIn_ = address;
            else
                epOut_ = address;
        }
        return;
    }
}

void LibUSBPort::release()
{
    // Uses instance() rather than lib(), so that tearing down a port never loads the library.
    Utils::USBLibrary &usb = Utils::USBLibrary::instance();
    if (!usb.isLoaded())
        return;
    // The interface is released before the kernel driver can take it back, and both calls need the
    // handle still open. The context goes last, after the handle and list that came from it.
    if (handle_) {
        usb.releaseInterface(handle_, interface_);
        if (detached_ >= 0 && usb.activeKernelDriver(handle_, detached_) == 0)
            usb.attachKernelDriver(handle_, detached_);
        usb.close(handle_);
    }
    detached_ = -1;
    if (deviceList_) {
        usb.freeDeviceList(deviceList_, 0);
        deviceList_ = nullptr;
    }
    if (context_)
        usb.exit(context_);
    handle_ = nullptr;
    device_ = nullptr;
}

int LibUSBPort::close()
{
    if (enabled_) {
        release();
        enabled_ = false;
    }
    return 0;
}

int LibUSBPort::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                unsigned char *data, uint16_t length, unsigned timeout)
{
    if (!handle_)
        return LIBUSB_ERROR_NO_DEVICE;
    return lib().controlTransfer(handle_, requestType, request, value, index, data, length, timeout);
}

int LibUSBPort::resetDevice()
{
    if (!handle_)
        return LIBUSB_ERROR_NO_DEVICE;
    return lib().resetDevice(handle_);
}

void LibUSBPort::raiseError(int code)
{
    if (code == -21)
        linkLost_ = true;
    // One read of the atomic serves both the test and the call, so a handler cleared meanwhile
    // cannot turn the call into a null one.
    if (Nox::AbstractErrorHandler *handler = handler_)
        handler->onErrorOccurred(code);
}

bool LibUSBPort::reconnect()
{
    const long long start = Utils::get_tick_count();
    // The window is checked only before an attempt: with the defaults, a round begun at 9900 ms
    // still pauses 1000 ms and tries open, so the call can outlast 10000 ms. open is virtual, so a
    // derived port's whole opening sequence is repeated.
    while (Utils::get_tick_count() - start < reconnectWindowMs_) {
        close();
        Utils::sleep_msec(reconnectPauseMs_);
        try {
            open();
            return true;
        } catch (const Nox::Exception &) {
        }
    }
    return false;
}

}  // namespace Ports
}  // namespace Nox
