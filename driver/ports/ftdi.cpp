/*
 * Carries data over an FTDI serial converter: it sets the baud rate by a control request, strips
 * the status bytes from received packets before queueing them, and leaves polling and chunked
 * sending to the base classes.
 */
#include "ftdi.h"

#include <algorithm>

namespace Nox {
namespace Ports {

UsbFtdiPort::UsbFtdiPort() : UsbQueuedPort(1024, 500) {}

UsbFtdiPort::~UsbFtdiPort()
{
    reader_->stop_thread();
}

uint16_t UsbFtdiPort::divisor(int baudRate)
{
    // The low 14 bits hold the whole part of 3000000 / rate and the top two a fraction code: 9600
    // needs 312.5, so 0x138 (312) plus 0x4000 for the half.
    switch (baudRate) {
    case 1200: return 2500;
    case 2400: return 1250;
    case 4800: return 625;
    case 9600: return 0x4138;
    case 19200: return 0x809C;
    case 38400: return 0xC04E;
    case 57600: return 52;
    case 115200: return 26;
    default: return uint16_t(baudRate);
    }
}

void UsbFtdiPort::setUp()
{
    controlTransfer(0x40, 3, divisor(settings().value(L"BaudRate").toInt(0)), 0, nullptr, 0, 1000);
}

void UsbFtdiPort::queueTransfer(const unsigned char *bytes, int count)
{
    // Every packet of the transfer, not only the first, starts with the status bytes.
    const int packet = epInMaxSize() > kStatusBytes ? epInMaxSize() : count;
    // With 64-byte packets, 130 bytes split into 64, 64 and 2, of which 62, 62 and none are
    // queued.
    for (int start = 0; start < count; start += packet) {
        const int length = std::min(packet, count - start);
        if (length > kStatusBytes)
            enqueue(bytes + start + kStatusBytes, length - kStatusBytes);
    }
}

int UsbFtdiPort::close()
{
    // The reader is stopped first, because it must not use a device that is being closed.
    reader_->stop_thread();
    LibUSBPort::close();
    return 0;
}

int UsbFtdiPort::read(void *buffer, int n)
{
    if (!handle() || !enabled())
        return 0;
    return pollRead(buffer, n, false);
}

int UsbFtdiPort::write(const void *data, int n)
{
    if (!handle() || !enabled())
        return 0;
    if (isConnectionLost())
        return -1;
    if (n <= 0)
        return 0;
    return writeChunks(data, n, {2, L"error = %ls", true});
}

}  // namespace Ports
}  // namespace Nox
