#include "usbqueued.h"

#include "encodings.h"
#include "noxlog.h"
#include "portdump.h"
#include "sysutils.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Nox {
namespace Ports {

UsbQueuedPort::UsbQueuedPort(int bufferSize, int cycleTimeoutMs)
    : reader_(AbstractThread::create(this, true)),
      bufferSize_(bufferSize), cycleTimeoutMs_(cycleTimeoutMs)
{
}

UsbQueuedPort::~UsbQueuedPort()
{
    reader_->stop_thread();
}

int UsbQueuedPort::open()
{
    // No transfer may run on a handle that the base's open releases.
    reader_->stop_thread();
    received_ = false;
    // Bytes of an earlier connection are no answer to anything sent on this one.
    queue_.clear();
    LibUSBPort::open();
    setUp();
    resetDevice();
    reader_->start_thread(0, -1);
    return 0;
}

void UsbQueuedPort::enqueue(const unsigned char *bytes, int count)
{
    queue_.append(bytes, count);
}

void UsbQueuedPort::queueTransfer(const unsigned char *bytes, int count)
{
    enqueue(bytes, count);
}

void UsbQueuedPort::thread_routine()
{
    libusb_device_handle *device = handle();
    if (!device) {
        reader_->request_stop();
        return;
    }
    std::vector<unsigned char> buffer(size_t(bufferSize_), 0);
    int received = 0;
    const int rc = lib().bulkTransfer(device, epIn(), buffer.data(), bufferSize_, &received, unsigned(cycleTimeoutMs_));
    if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT)
        received_ = true;
    if (received > 0) {
        queueTransfer(buffer.data(), std::min(received, bufferSize_));
        return;
    }
    if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT || !received_)
        return;
    log().write_log(3, L"usb read error = %d", rc);
    reader_->request_stop();
    raiseError(Nox::Result::LinkLost);
    // A read that gives up on a lost link must hear of it now.
    queue_.wake();
}

int UsbQueuedPort::pollRead(void *buffer, int n, bool stopOnLinkLoss)
{
    // A port given no time (before setTimeouts) takes nothing, queued or not.
    if (n <= 0 || timeout() <= 0)
        return 0;
    const auto lost = [&] { return stopOnLinkLoss && isConnectionLost(); };
    const auto gone = [&] { return lost() || readGivenUp(); };
    if (lost())
        return -1;
    // Wakes on each transfer the reader queues, or on a lost link.
    const bool whole = queue_.waitFor(n, timeout(), gone);
    if (lost())
        return -1;
    if (!whole)
        return 0;
    const int got = queue_.takeExactly(static_cast<unsigned char *>(buffer), n);
    if (got > 0)
        dump(5, L"usb read:", buffer, n, n);
    return got;
}

int UsbQueuedPort::writeChunks(const void *data, int n, const WriteRules &rules)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    // A device that reports no packet size still gets its bytes, one transfer each.
    const int packet = epOutMaxSize() > 0 ? epOutMaxSize() : n;
    int sent = 0;
    while (sent < n) {
        const int chunk = std::min(packet, n - sent);
        int transferred = 0;
        std::vector<unsigned char> out(bytes + sent, bytes + sent + chunk);
        const int rc = lib().bulkTransfer(handle(), epOut(), out.data(), chunk, &transferred, unsigned(timeout()));
        dump(5, L"usb write:", out.data(), std::max(0, std::min(transferred, chunk)), chunk);
        if (rc < 0) {
            log().write_log(rules.errorLevel, rules.errorFormat,
                            Utils::Encodings::utf8_to_wstr(lib().strError(rc)).c_str());
            return 0;
        }
        if (rules.shortChunkFails) {
            if (transferred < chunk)
                return 0;
            sent += chunk;
        } else {
            // A transfer that moves nothing and fails nothing would spin for ever.
            if (transferred <= 0)
                return 0;
            sent += std::min(transferred, chunk);
        }
    }
    return sent;
}

}  // namespace Ports
}  // namespace Nox
