#pragma once

#include "abstractiodevice.h"
#include "settings.h"
#include "usblib.h"

#include <atomic>
#include <string>

namespace Nox {
namespace Ports {

class UsbPort : public AbstractIODevice
{
public:
    int clsid() const override { return Usb; }

    // Setting Port: "USB" (found by ids, empty path), or text with exactly one
    // non-empty piece behind "$" (the bus path); anything else is malformed.
    enum PortForm { ByIds, ByPath, Malformed };
    static PortForm portForm(const std::wstring &port, std::wstring &devicePath);
};

// What the family's USB ports share: the device by bus path or by ids, the kernel
// driver, the claimed interface and its two bulk endpoints.
class LibUSBPort : public UsbPort
{
public:
    LibUSBPort() = default;
    ~LibUSBPort() override;
    LibUSBPort(const LibUSBPort &) = delete;
    LibUSBPort &operator=(const LibUSBPort &) = delete;

    int init(const Settings &settings) override;
    int open() override;
    int close() override;
    bool enabled() const override { return enabled_; }
    int setTimeouts(int total, int wait, int third) override;
    int purgeIn(bool) override { return 0; }
    int purgeOut(bool) override { return 0; }
    void setErrorHandler(Nox::AbstractErrorHandler *handler) override { handler_ = handler; }
    bool isConnectionLost() override { return linkLost_; }

    virtual int controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                unsigned char *data, uint16_t length, unsigned timeout);
    virtual uint8_t epIn() const { return epIn_; }
    virtual uint8_t epOut() const { return epOut_; }
    virtual int resetDevice();
    virtual bool checkInterface(const libusb_interface &iface);
    // Reports a link failure without throwing; -21 marks the link lost.
    virtual void raiseError(int code);

    // Closes and opens again until it works or the window has passed.
    bool reconnect();

    int vid() const { return vid_; }
    int pid() const { return pid_; }
    int interface() const { return interface_; }
    int epInMaxSize() const { return epInSize_; }
    int epOutMaxSize() const { return epOutSize_; }
    int timeout() const { return timeout_; }
    libusb_device_handle *handle() const { return handle_; }
    int bcdDevice() const { return bcdDevice_; }
    const Settings &settings() const { return settings_; }
    Utils::USBLibrary &lib();

    static constexpr uint8_t kNoEndpoint = 0xFF;

protected:
    // How long reconnect keeps trying, and its pause before each attempt.
    int reconnectWindowMs_ = 10000;
    int reconnectPauseMs_ = 1000;

private:
    void openDevice();
    void findByPath(libusb_device **list, ssize_t count);
    void findByIds(libusb_device **list, ssize_t count);
    void chooseEndpoints(const libusb_config_descriptor &config);
    void release();
    std::wstring errorText(int code);
    [[noreturn]] void fail(int code);

    libusb_context *context_ = nullptr;
    int pid_ = 0;
    int vid_ = 0;
    int interface_ = 0;
    std::wstring devicePath_;
    int timeout_ = 0;
    bool enabled_ = false;
    libusb_device *device_ = nullptr;
    libusb_device **deviceList_ = nullptr;
    libusb_device_handle *handle_ = nullptr;
    uint8_t epIn_ = kNoEndpoint;
    uint8_t epOut_ = kNoEndpoint;
    std::wstring searchList_;
    int bcdDevice_ = 0;
    int epInSize_ = 0;
    int epOutSize_ = 0;
    // The interface whose kernel driver open detached (-1: none), the only one re-attached.
    int detached_ = -1;
    std::atomic<Nox::AbstractErrorHandler *> handler_{nullptr};
    std::atomic<bool> linkLost_{false};
    Settings settings_;
};

}  // namespace Ports
}  // namespace Nox
