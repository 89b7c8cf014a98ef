#pragma once

#include "optionallib.h"

// Types only: the library itself is opened at run time, never linked.
#include <libusb-1.0/libusb.h>

#include <string>
#include <vector>

namespace Nox {
namespace Utils {

// libudev is only opened, so that a libusb from a private folder finds it in the process.
class UdevLibrary : public OptionalLibrary, public Singleton<UdevLibrary>
{
public:
    ~UdevLibrary() override;
    void load(const std::wstring &searchList) override;
    void loadMethods() override {}
    void unloadMethods() override {}

private:
    friend class Singleton<UdevLibrary>;
    UdevLibrary();
};

class USBLibrary : public OptionalLibrary, public Singleton<USBLibrary>
{
public:
    ~USBLibrary() override;
    void load(const std::wstring &searchList) override;
    void loadMethods() override;
    void unloadMethods() override;

    int init(libusb_context **context);
    // Clears the caller's context pointer.
    void exit(libusb_context *&context);
    std::string strError(int code);
    int open(libusb_device *device, libusb_device_handle **handle);
    void close(libusb_device_handle *handle);
    libusb_device *getDevice(libusb_device_handle *handle);
    int claimInterface(libusb_device_handle *handle, int number);
    int releaseInterface(libusb_device_handle *handle, int number);
    libusb_device_handle *openPidVid(libusb_context *context, uint16_t vid, uint16_t pid);
    int clearHalt(libusb_device_handle *handle, unsigned char endpoint);
    int resetDevice(libusb_device_handle *handle);
    int setAutoDetachKernelDriver(libusb_device_handle *handle, int enable);
    int controlTransfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request, uint16_t value,
                        uint16_t index, unsigned char *data, uint16_t length, unsigned timeout);
    int bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
                     int *transferred, unsigned timeout);
    int getActiveConfigDescriptor(libusb_device *device, libusb_config_descriptor **descriptor);
    void freeConfigDescriptor(libusb_config_descriptor *descriptor);
    int attachKernelDriver(libusb_device_handle *handle, int number);
    int detachKernelDriver(libusb_device_handle *handle, int number);
    int activeKernelDriver(libusb_device_handle *handle, int number);
    int maxPacketSize(libusb_device *device, unsigned char endpoint);
    // The port chain from the root hub; the vector keeps only the numbers read.
    int devicePath(libusb_device *device, std::vector<uint8_t> &ports);
    uint8_t busNumber(libusb_device *device);
    uint8_t deviceAddress(libusb_device *device);
    // The configuration value, or -1 when it cannot be read.
    int getConfiguration(libusb_device_handle *handle);
    int setConfiguration(libusb_device_handle *handle, int value);
    ssize_t deviceList(libusb_context *context, libusb_device ***list);
    void freeDeviceList(libusb_device **list, int unref);
    std::string stringDescriptor(libusb_device_handle *handle, uint8_t index);
    int deviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor);

    // The port chain written as "%d." per number, the last dot removed.
    static std::wstring chainText(const std::vector<uint8_t> &ports);
    // A device path "bus-chain" (empty pieces dropped); false unless it has both parts.
    static bool splitDevicePath(const std::wstring &path, int &bus, std::wstring &chain);
    // The first device of the list on that bus whose port chain reads chain (root hubs,
    // with no port numbers, are passed over); a "check" line per device when logging.
    libusb_device *deviceAt(libusb_device **list, ssize_t count, int bus, const std::wstring &chain, bool logChecks);

private:
    friend class Singleton<USBLibrary>;
    USBLibrary();

    decltype(&libusb_init) m_init = nullptr;
    decltype(&libusb_exit) m_exit = nullptr;
    const char *(*m_strError)(int) = nullptr;
    decltype(&libusb_open) m_open = nullptr;
    decltype(&libusb_close) m_close = nullptr;
    decltype(&libusb_get_device) m_getDevice = nullptr;
    decltype(&libusb_claim_interface) m_claimInterface = nullptr;
    decltype(&libusb_release_interface) m_releaseInterface = nullptr;
    decltype(&libusb_open_device_with_vid_pid) m_openPidVid = nullptr;
    decltype(&libusb_clear_halt) m_clearHalt = nullptr;
    decltype(&libusb_reset_device) m_resetDevice = nullptr;
    decltype(&libusb_set_auto_detach_kernel_driver) m_setAutoDetachKernelDriver = nullptr;
    decltype(&libusb_control_transfer) m_controlTransfer = nullptr;
    decltype(&libusb_bulk_transfer) m_bulkTransfer = nullptr;
    decltype(&libusb_get_active_config_descriptor) m_getActiveConfigDescriptor = nullptr;
    decltype(&libusb_free_config_descriptor) m_freeConfigDescriptor = nullptr;
    decltype(&libusb_attach_kernel_driver) m_attachKernelDriver = nullptr;
    decltype(&libusb_detach_kernel_driver) m_detachKernelDriver = nullptr;
    decltype(&libusb_kernel_driver_active) m_activeKernelDriver = nullptr;
    decltype(&libusb_get_max_packet_size) m_maxPacketSize = nullptr;
    decltype(&libusb_get_port_numbers) m_devicePath = nullptr;
    decltype(&libusb_get_bus_number) m_busNumber = nullptr;
    decltype(&libusb_get_device_address) m_deviceAddress = nullptr;
    decltype(&libusb_get_configuration) m_getConfiguration = nullptr;
    decltype(&libusb_set_configuration) m_setConfiguration = nullptr;
    decltype(&libusb_get_device_list) m_deviceList = nullptr;
    decltype(&libusb_free_device_list) m_freeDeviceList = nullptr;
    decltype(&libusb_get_string_descriptor_ascii) m_stringDescriptor = nullptr;
    decltype(&libusb_get_device_descriptor) m_deviceDescriptor = nullptr;
};

}  // namespace Utils
}  // namespace Nox
