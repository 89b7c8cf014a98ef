#pragma once

#include "cmdbuf.h"
#include "noxthread.h"
#include "receivequeue.h"
#include "usbport.h"

#include <atomic>
#include <memory>

namespace Nox {
namespace Ports {

// A libusb port whose reader thread keeps a bulk IN transfer pending and queues
// what arrives; read waits on that queue, write goes out in packet-sized chunks.
class UsbQueuedPort : public LibUSBPort, public AbstractRoutine
{
public:
    ~UsbQueuedPort() override;

    int open() override;
    void thread_routine() override;
    void wakeReads() override { queue_.wake(); }

protected:
    // Reader cycles pace themselves by the bulk IN timeout when the line is idle.
    UsbQueuedPort(int bufferSize, int cycleTimeoutMs);

    // The class-specific set-up after the device is open; its result is not checked.
    virtual void setUp() = 0;
    // What of one completed transfer goes into the queue.
    virtual void queueTransfer(const unsigned char *bytes, int count);
    void enqueue(const unsigned char *bytes, int count);

    // Waits up to the transfer timeout for n queued bytes: n, or 0 with the bytes kept;
    // -1 once the link is lost when stopOnLinkLoss.
    int pollRead(void *buffer, int n, bool stopOnLinkLoss);

    struct WriteRules {
        int errorLevel;
        const wchar_t *errorFormat;
        bool shortChunkFails;
    };
    int writeChunks(const void *data, int n, const WriteRules &rules);

    std::unique_ptr<AbstractThread> reader_;

private:
    ReceiveQueue queue_;
    std::atomic<bool> received_{false};
    const int bufferSize_;
    const int cycleTimeoutMs_;
};

}  // namespace Ports
}  // namespace Nox
