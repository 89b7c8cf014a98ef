/*
 * Talks to a CDC device through the queued USB port it derives from, adding the line set-up, the
 * choice of interface and the order of shutdown. Reads first try to restore a lost connection.
 */
#include "usbcdc.h"

#include "noxerror.h"
#include "sysutils.h"

namespace Nox {
namespace Ports {

UsbCdcPort::UsbCdcPort() : UsbQueuedPort(256, 100) {}

UsbCdcPort::~UsbCdcPort()
{
    reader_->stop_thread();
}

void UsbCdcPort::setUp()
{
    // SET_LINE_CODING: 115200 baud, one stop bit, no parity, 8 data bits.
    unsigned char coding[7] = {0x00, 0xC2, 0x01, 0x00, 0, 0, 8};
    // Request type 0x21 is a class request to an interface, here number 1. The rate is
    // little-endian: 0x0001C200 is 115200.
    controlTransfer(0x21, 0x20, 0, 1, coding, sizeof coding, 1000);
}

bool UsbCdcPort::checkInterface(const libusb_interface &iface)
{
    return iface.num_altsetting > 0 && iface.altsetting[0].bInterfaceClass == kDataClass;
}

int UsbCdcPort::resetDevice()
{
    if (!handle())
        return LIBUSB_ERROR_NO_DEVICE;
    // Setting the current configuration again acts as a light reset of the device.
    return lib().setConfiguration(handle(), lib().getConfiguration(handle()));
}

int UsbCdcPort::close()
{
    // The reader is asked to stop and given time to finish before the handle closes under it.
    reader_->request_stop();
    Utils::sleep_msec(kCloseGraceMs);
    LibUSBPort::close();
    reader_->stop_thread();
    return 0;
}

int UsbCdcPort::read(void *buffer, int n)
{
    if (!handle() || !enabled())
        return 0;
    if (isConnectionLost() && !reconnect())
        Nox::raiseError(Nox::Result::LinkLost, 0, L"");
    return pollRead(buffer, n, true);
}

int UsbCdcPort::write(const void *data, int n)
{
    if (!handle() || !enabled() || n <= 0)
        return 0;
    return writeChunks(data, n, {3, L"usb write error = %ls", false});
}

}  // namespace Ports
}  // namespace Nox
