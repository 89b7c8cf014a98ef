/*
 * Finds the vendor and product id behind the configured port and runs the register through the
 * kind of USB port that fits them. Each open looks the ids up, replaces the inner port with an
 * FTDI or a CDC one, hands it the stored settings, timeouts and give-up test, and then opens it.
 * Reads, writes and close are passed to that inner port. The mutex covers replacing the pointer
 * and waking reads, since a wake may come from another thread.
 */
#include "regnusb.h"

#include "ftdi.h"
#include "noxerror.h"
#include "noxlog.h"
#include "usbcdc.h"


namespace Nox {
namespace Utils {

namespace {

// The ids of the device at a bus path, through a context of its own.
bool lookUp(USBLibrary &usb, const std::wstring &path, int &vid, int &pid)
{
    int bus = 0;
    std::wstring chain;
    if (!USBLibrary::splitDevicePath(path, bus, chain))
        return false;
    libusb_context *context = nullptr;
    const int rc = usb.init(&context);
    if (rc != 0) {
        log().write_log(2, L"Ошибка инициализации libusb [%d]", rc);
        return false;
    }
    bool found = false;
    try {
        libusb_device **list = nullptr;
        const ssize_t count = usb.deviceList(context, &list);
        // A failed listing gives a negative count, for which deviceAt runs no iteration and
        // returns null.
        libusb_device *device = usb.deviceAt(list, count, bus, chain, false);
        libusb_device_descriptor descriptor{};
        // The descriptor is read from the listed device itself, so the device need not be opened
        // to learn its ids.
        if (device && usb.deviceDescriptor(device, &descriptor) == 0) {
            vid = descriptor.idVendor;
            pid = descriptor.idProduct;
            found = true;
        }
        if (count >= 0)
            usb.freeDeviceList(list, 0);
    } catch (const Nox::Exception &) {
    }
    // Reached after a raise too, because the catch above swallows it, so the context is released
    // either way.
    usb.exit(context);
    return found;
}

}  // namespace

bool getPidAndVid(const Settings &settings, int &vid, int &pid)
{
    std::wstring path;
    const Ports::UsbPort::PortForm form = Ports::UsbPort::portForm(settings.value(L"Port").toWString(), path);
    // Leaves vid and pid as the caller set them; open passes zeros and so ends up with a CDC port.
    if (form == Ports::UsbPort::Malformed)
        return true;
    // The settings carry the ids themselves here, so libusb is not loaded.
    if (form == Ports::UsbPort::ByIds) {
        vid = settings.value(L"Vid").toInt(0);
        pid = settings.value(L"Pid").toInt(0);
        return true;
    }
    const std::wstring searchList = settings.value(L"SearchDir").toWString();
    USBLibrary &usb = USBLibrary::instance();
    try {
        usb.load(searchList);
    } catch (const Nox::Exception &) {
        log().write_log(2, L"Не удалось загрузить libusb %ls", searchList.c_str());
        return false;
    }
    return lookUp(usb, path, vid, pid);
}

}  // namespace Utils

namespace Regn {
namespace Ovra {

OvraUsbPort::OvraUsbPort() = default;
OvraUsbPort::~OvraUsbPort() = default;

// Only stores the settings; they reach an inner port at the next open.
int OvraUsbPort::init(const Settings &settings)
{
    if (&settings != &settings_)
        settings_ = settings;
    return 0;
}

int OvraUsbPort::open()
{
    int vid = 0;
    int pid = 0;
    // The result is not looked at: ids that were not found stay 0, which is not the FTDI vendor,
    // so the CDC port is chosen.
    Utils::getPidAndVid(settings_, vid, pid);
    const bool ftdi = vid == kFtdiVendor;
    // A CDC register keeps its data on interface 1.
    if (!ftdi && !settings_.exists(L"Interface"))
        settings_.set(L"Interface", 1);
    {
        // The lock spans the swap alone. The old port is destroyed before its successor is made,
        // so the two never exist together.
        std::lock_guard<std::mutex> lock(innerMutex_);
        inner_.reset();
        if (ftdi)
            inner_.reset(new Nox::Ports::UsbFtdiPort);
        else
            inner_.reset(new Nox::Ports::UsbCdcPort);
    }
    // A new inner port knows nothing of earlier calls, so all they set is handed over before it
    // opens.
    inner_->setReadGiveUp(readGiveUp());
    inner_->init(settings_);
    inner_->setTimeouts(timeouts_[0], timeouts_[1], timeouts_[2]);
    if (inner_->open() < 0)
        Nox::raiseError(Nox::Result::PortUnavailable, 0, L"");
    // CLEAR_FEATURE(ENDPOINT_HALT) on both bulk endpoints.
    inner_->controlTransfer(0x02, 1, 0, inner_->epIn(), nullptr, 0, 1000);
    inner_->controlTransfer(0x02, 1, 0, inner_->epOut(), nullptr, 0, 1000);
    return 0;
}

int OvraUsbPort::read(void *buffer, int n)
{
    return inner_ ? inner_->read(buffer, n) : -1;
}

int OvraUsbPort::write(const void *data, int n)
{
    return inner_ ? inner_->write(data, n) : -1;
}

int OvraUsbPort::close()
{
    return inner_ ? inner_->close() : 0;
}

bool OvraUsbPort::enabled() const
{
    return inner_ && inner_->enabled();
}

void OvraUsbPort::setReadGiveUp(std::function<bool()> giveUp)
{
    // Kept in the base class as well, so that open can give it to the next inner port through
    // readGiveUp().
    AbstractIODevice::setReadGiveUp(giveUp);
    if (inner_)
        inner_->setReadGiveUp(std::move(giveUp));
}

void OvraUsbPort::wakeReads()
{
    // Held during the call, so open cannot destroy the inner port while it is being woken.
    std::lock_guard<std::mutex> lock(innerMutex_);
    if (inner_)
        inner_->wakeReads();
}

int OvraUsbPort::setTimeouts(int total, int wait, int third)
{
    // Stored even without an inner port; open applies the three values to the one it makes.
    timeouts_[0] = total;
    timeouts_[1] = wait;
    timeouts_[2] = third;
    return inner_ ? inner_->setTimeouts(total, wait, third) : 0;
}

void OvraUsbPort::setErrorHandler(Nox::AbstractErrorHandler *handler)
{
    if (inner_)
        inner_->setErrorHandler(handler);
}

bool OvraUsbPort::isConnectionLost()
{
    return inner_ && inner_->isConnectionLost();
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
