// A libusb-1.0 stand-in with a scriptable device tree. The types are the real
// header's; the library under test reaches these entry points through dlsym.
#include "fakeusb.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One scripted answer to a bulk IN transfer. Bytes and result are independent, so a completion can
// deliver data and an error together.
struct Completion {
    std::vector<uint8_t> data;
    int result;
};

struct FakeInterface {
    int number;
    int cls;
    std::vector<uint8_t> endpoints;
    int maxPacket;
};

// The libusb header only declares this type, so the fake gives it its own layout. Pointers handed
// to the library point straight at these objects and stay valid until fakeusb_reset; there is no
// reference count.
struct libusb_device {
    int id;
    int bus;
    std::vector<uint8_t> ports;
    libusb_device_descriptor descriptor;
    std::vector<FakeInterface> interfaces;
    std::map<int, bool> kernelDriver;
    std::deque<Completion> in;
    // Zero means plugged in; any other value is the result that bulk IN transfers return.
    int unplugged = 0;
    int outLimit = 0;
    // Stays 1: libusb_set_configuration logs the requested value but does not store it.
    int configuration = 1;
    std::vector<uint8_t> out;
};

struct libusb_context {
    int unused;
};

struct libusb_device_handle {
    libusb_device *device;
};

namespace {

// Guards the state below and the devices' changing fields. The helpers in this namespace do not
// lock, so their callers must already hold it; it is not recursive.
std::mutex mutex;
// Shared by all devices, so each waiting transfer checks its own device again after a wake-up.
std::condition_variable arrived;
std::vector<std::unique_ptr<libusb_device>> devices;
std::map<std::string, int> failures;
std::string callLog;
std::string logCopy;
// Goes up when a context, handle, list or config descriptor is handed out and down when it is
// given back. A call that fails by script hands out nothing and leaves it alone.
int outstanding = 0;
int lastInLength = 0;
int lastInTimeout = 0;

// Returns the scripted result for a name, or 0 when there is none, so callers can use the value
// directly as "fail with this". The name is only a map key, which is how "bulk_out" works without
// being an entry point.
int failureOf(const char *entry)
{
    const auto found = failures.find(entry);
    return found == failures.end() ? 0 : found->second;
}

void note(const char *format, ...) __attribute__((format(printf, 1, 2)));
void note(const char *format, ...)
{
    // A line is cut at 511 characters, which a control transfer with a long payload can reach, as
    // each byte takes two digits.
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    callLog += line;
    callLog += '\n';
}

// An id is the device's position in the vector. With two devices, ids 0 and 1 resolve, while -1
// and 2 give null, which the script functions treat as "do nothing" or 0.
libusb_device *deviceOf(int id)
{
    return id >= 0 && size_t(id) < devices.size() ? devices[size_t(id)].get() : nullptr;
}

std::string hex(const unsigned char *data, int length)
{
    std::string text;
    char byte[4];
    for (int i = 0; i < length; ++i) {
        snprintf(byte, sizeof byte, "%02x", data[i]);
        text += byte;
    }
    return text;
}

}  // namespace

extern "C" {

// Destroys the devices, so the library must have closed its handles and dropped its device
// pointers first. Anything given back after this would also push the outstanding count below zero.
// Ids start again at 0.
void fakeusb_reset(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    devices.clear();
    failures.clear();
    callLog.clear();
    outstanding = 0;
    lastInLength = 0;
    lastInTimeout = 0;
}

int fakeusb_add_device(int bus, const char *chain, int vid, int pid, int bcd)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<libusb_device> device(new libusb_device);
    device->id = int(devices.size());
    device->bus = bus;
    // For "2.3", strtol reads 2 and stops at the dot, the pointer skips it, then 3 is read up to
    // the end: ports {2, 3}. A null or empty chain leaves the list empty.
    for (const char *p = chain; p && *p;) {
        char *end = nullptr;
        device->ports.push_back(uint8_t(strtol(p, &end, 10)));
        p = *end == '.' ? end + 1 : end;
    }
    std::memset(&device->descriptor, 0, sizeof device->descriptor);
    device->descriptor.bLength = LIBUSB_DT_DEVICE_SIZE;
    device->descriptor.bDescriptorType = LIBUSB_DT_DEVICE;
    device->descriptor.idVendor = uint16_t(vid);
    device->descriptor.idProduct = uint16_t(pid);
    device->descriptor.bcdDevice = uint16_t(bcd);
    device->descriptor.bNumConfigurations = 1;
    devices.push_back(std::move(device));
    return int(devices.size()) - 1;
}

void fakeusb_add_interface(int id, int number, int cls, const uint8_t *endpoints, int count, int maxPacket)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (libusb_device *device = deviceOf(id))
        device->interfaces.push_back({number, cls, std::vector<uint8_t>(endpoints, endpoints + count), maxPacket});
}

void fakeusb_set_kernel_driver(int id, int interface, int active)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (libusb_device *device = deviceOf(id))
        device->kernelDriver[interface] = active != 0;
}

int fakeusb_kernel_driver(int id, int interface)
{
    std::lock_guard<std::mutex> lock(mutex);
    libusb_device *device = deviceOf(id);
    return device && device->kernelDriver[interface] ? 1 : 0;
}

// The entry stays in force for all later calls until it is cleared with 0 or by a reset; it is not
// used up by the first failure.
void fakeusb_fail(const char *entry, int result)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (result == 0)
        failures.erase(entry);
    else
        failures[entry] = result;
}

void fakeusb_push_in(int id, const uint8_t *data, int length, int result)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (libusb_device *device = deviceOf(id))
        device->in.push_back({std::vector<uint8_t>(data, data + length), result});
    // Wakes a bulk IN transfer already waiting on another thread, so it need not sit out its full
    // wait.
    arrived.notify_all();
}

int fakeusb_in_pending(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    libusb_device *device = deviceOf(id);
    return device ? int(device->in.size()) : 0;
}

// Queued completions are kept: while unplugged they are not delivered, and after a call with 0
// they can be read again.
void fakeusb_unplug(int id, int result)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (libusb_device *device = deviceOf(id))
        device->unplugged = result;
    arrived.notify_all();
}

void fakeusb_out_limit(int id, int bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (libusb_device *device = deviceOf(id))
        device->outLimit = bytes;
}

// Copies from the start of the record and removes nothing, so a second call returns the same
// bytes. The count is what was copied, at most capacity: 10 recorded bytes and a capacity of 4
// give 4.
int fakeusb_out_data(int id, uint8_t *buffer, int capacity)
{
    std::lock_guard<std::mutex> lock(mutex);
    libusb_device *device = deviceOf(id);
    if (!device)
        return 0;
    const int n = std::min(capacity, int(device->out.size()));
    if (n > 0)
        std::memcpy(buffer, device->out.data(), size_t(n));
    return n;
}

const char *fakeusb_log(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The caller gets a pointer into a separate copy, so later logging cannot move the text under
    // it. The pointer holds until the next call of this function.
    logCopy = callLog;
    return logCopy.c_str();
}

void fakeusb_clear_log(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    callLog.clear();
}

int fakeusb_outstanding(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    return outstanding;
}

int fakeusb_last_in_length(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    return lastInLength;
}

int fakeusb_last_in_timeout(void)
{
    std::lock_guard<std::mutex> lock(mutex);
    return lastInTimeout;
}

// The entry points the wrapper resolves.

int libusb_init(libusb_context **context)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Logged before the failure check, so a failed attempt shows in the log too. Open, claim,
    // detach, control and bulk_out keep the same order.
    note("init");
    if (const int rc = failureOf("libusb_init"))
        return rc;
    *context = new libusb_context{0};
    ++outstanding;
    return 0;
}

void libusb_exit(libusb_context *context)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("exit");
    if (context) {
        delete context;
        --outstanding;
    }
}

#ifndef FAKEUSB_WITHOUT_STRERROR
const char *libusb_strerror(int code)
{
    // One buffer per thread: threads do not overwrite each other, but the next call on the same
    // thread replaces the text.
    static thread_local char text[64];
    snprintf(text, sizeof text, "fake error %d", code);
    return text;
}
#endif

int libusb_open(libusb_device *device, libusb_device_handle **handle)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("open %d", device->id);
    if (const int rc = failureOf("libusb_open"))
        return rc;
    *handle = new libusb_device_handle{device};
    ++outstanding;
    return 0;
}

void libusb_close(libusb_device_handle *handle)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("close %d", handle->device->id);
    delete handle;
    --outstanding;
}

libusb_device *libusb_get_device(libusb_device_handle *handle)
{
    return handle->device;
}

int libusb_claim_interface(libusb_device_handle *handle, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("claim %d", number);
    (void)handle;
    return failureOf("libusb_claim_interface");
}

int libusb_release_interface(libusb_device_handle *, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("release %d", number);
    return 0;
}

libusb_device_handle *libusb_open_device_with_vid_pid(libusb_context *, uint16_t, uint16_t)
{
    // Finds nothing whatever the ids are; a device can be opened only through the device list and
    // libusb_open.
    return nullptr;
}

int libusb_clear_halt(libusb_device_handle *, unsigned char)
{
    return 0;
}

int libusb_reset_device(libusb_device_handle *)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("reset");
    return 0;
}

int libusb_set_auto_detach_kernel_driver(libusb_device_handle *, int)
{
    return 0;
}

int libusb_control_transfer(libusb_device_handle *, uint8_t requestType, uint8_t request, uint16_t value,
                            uint16_t index, unsigned char *data, uint16_t length, unsigned int timeout)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Value 2, request 1 and type 0x40 with timeout 1000 and bytes ab cd log as "control 40 01
    // 0002 0000 1000 abcd". A null buffer logs "-". The temporary hex string lives until note
    // returns.
    note("control %02x %02x %04x %04x %u %s", requestType, request, value, index, timeout,
         data ? hex(data, length).c_str() : "-");
    if (const int rc = failureOf("libusb_control_transfer"))
        return rc;
    // Reports the full length as moved in either direction, but never writes to the buffer, so an
    // IN request leaves the caller's bytes as they were.
    return length;
}

// OUT appends to the device's record and returns at once; IN takes one scripted completion from
// the queue or times out. Only OUT is logged, and only OUT can be failed through fakeusb_fail.
int libusb_bulk_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
                         int *transferred, unsigned int timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    libusb_device *device = handle->device;
    *transferred = 0;
    if (!(endpoint & LIBUSB_ENDPOINT_IN)) {
        note("bulk_out %02x %d %u", endpoint, length, timeout);
        if (const int rc = failureOf("bulk_out"))
            return rc;
        // A limit gives a short but successful transfer: 100 bytes with a limit of 64 record 64,
        // set transferred to 64 and return 0, leaving the caller to send the rest.
        const int n = device->outLimit > 0 ? std::min(length, device->outLimit) : length;
        device->out.insert(device->out.end(), data, data + n);
        *transferred = n;
        return 0;
    }
    // Stored before any exit, so the values are there even for a transfer that fails or times out.
    lastInLength = length;
    lastInTimeout = int(timeout);
    if (device->unplugged) {
        // The lock is dropped before the short sleep, so a caller that keeps retrying on an
        // unplugged device neither spins nor keeps other threads out.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return device->unplugged;
    }
    // An idle line answers with a timeout; the wait is kept short so tests run fast.
    arrived.wait_for(lock, std::chrono::milliseconds(20), [&] { return !device->in.empty() || device->unplugged; });
    // Checked before the queue: an unplug during the wait wins over completions that are still
    // queued. The wait itself releases the mutex, which lets the script functions run meanwhile.
    if (device->unplugged)
        return device->unplugged;
    if (device->in.empty())
        return LIBUSB_ERROR_TIMEOUT;
    Completion c = device->in.front();
    device->in.pop_front();
    // Each completion is used up by one transfer. If 64 bytes were pushed and 16 are asked for, 16
    // are delivered and the other 48 are dropped, not kept for the next read.
    const int n = std::min(length, int(c.data.size()));
    if (n > 0)
        std::memcpy(data, c.data.data(), size_t(n));
    *transferred = n;
    return c.result;
}

int libusb_get_active_config_descriptor(libusb_device *device, libusb_config_descriptor **config)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (const int rc = failureOf("libusb_get_active_config_descriptor"))
        return rc;
    libusb_config_descriptor *c = new libusb_config_descriptor();
    c->bNumInterfaces = uint8_t(device->interfaces.size());
    // The extra element keeps the array non-empty for a device without interfaces, and the
    // trailing () zeroes all fields that are not set below. The endpoint arrays are built the same
    // way.
    libusb_interface *interfaces = new libusb_interface[device->interfaces.size() + 1]();
    for (size_t i = 0; i < device->interfaces.size(); ++i) {
        const FakeInterface &f = device->interfaces[i];
        libusb_interface_descriptor *setting = new libusb_interface_descriptor();
        setting->bInterfaceNumber = uint8_t(f.number);
        setting->bInterfaceClass = uint8_t(f.cls);
        setting->bNumEndpoints = uint8_t(f.endpoints.size());
        libusb_endpoint_descriptor *endpoints = new libusb_endpoint_descriptor[f.endpoints.size() + 1]();
        for (size_t e = 0; e < f.endpoints.size(); ++e) {
            endpoints[e].bEndpointAddress = f.endpoints[e];
            endpoints[e].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
            endpoints[e].wMaxPacketSize = uint16_t(f.maxPacket);
        }
        setting->endpoint = endpoints;
        interfaces[i].altsetting = setting;
        // Exactly one alternate setting per interface, allocated singly;
        // libusb_free_config_descriptor relies on this when it frees it with plain delete.
        interfaces[i].num_altsetting = 1;
    }
    c->interface = interfaces;
    *config = c;
    ++outstanding;
    return 0;
}

void libusb_free_config_descriptor(libusb_config_descriptor *config)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("free_config");
    if (!config)
        return;
    // Frees from the inside out, since the endpoint and setting pointers are reached through the
    // interface array. The forms of delete must match the allocations in
    // libusb_get_active_config_descriptor.
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        delete[] config->interface[i].altsetting->endpoint;
        delete config->interface[i].altsetting;
    }
    delete[] config->interface;
    delete config;
    --outstanding;
}

int libusb_kernel_driver_active(libusb_device_handle *handle, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (const int rc = failureOf("libusb_kernel_driver_active"))
        return rc;
    // An interface never mentioned in the map gets a new false entry, so it reads as having no
    // driver.
    return handle->device->kernelDriver[number] ? 1 : 0;
}

int libusb_detach_kernel_driver(libusb_device_handle *handle, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("detach %d", number);
    if (const int rc = failureOf("libusb_detach_kernel_driver"))
        return rc;
    // Reached only without a scripted failure, so after a failed detach the driver still counts as
    // active.
    handle->device->kernelDriver[number] = false;
    return 0;
}

int libusb_attach_kernel_driver(libusb_device_handle *handle, int number)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("attach %d", number);
    handle->device->kernelDriver[number] = true;
    return 0;
}

// Returns the packet size of the first interface that has this endpoint address, so an address
// used twice answers with the interface added first.
int libusb_get_max_packet_size(libusb_device *device, unsigned char endpoint)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const FakeInterface &f : device->interfaces)
        for (uint8_t e : f.endpoints)
            if (e == endpoint)
                return f.maxPacket;
    return LIBUSB_ERROR_NOT_FOUND;
}

int libusb_get_port_numbers(libusb_device *device, uint8_t *numbers, int length)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (const int rc = failureOf("libusb_get_port_numbers"))
        return rc;
    // A chain that does not fit is refused whole: {2, 3} with room for one writes nothing and
    // returns the overflow error. An empty chain returns 0 and leaves the buffer untouched.
    if (int(device->ports.size()) > length)
        return LIBUSB_ERROR_OVERFLOW;
    if (!device->ports.empty())
        std::memcpy(numbers, device->ports.data(), device->ports.size());
    return int(device->ports.size());
}

uint8_t libusb_get_bus_number(libusb_device *device)
{
    return uint8_t(device->bus);
}

uint8_t libusb_get_device_address(libusb_device *device)
{
    // Addresses start at 1 because USB reserves 0 for a device that has no address yet; device id
    // 0 answers 1.
    return uint8_t(device->id + 1);
}

int libusb_get_configuration(libusb_device_handle *handle, int *value)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (const int rc = failureOf("libusb_get_configuration"))
        return rc;
    *value = handle->device->configuration;
    return 0;
}

int libusb_set_configuration(libusb_device_handle *, int value)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("set_configuration %d", value);
    return 0;
}

ssize_t libusb_get_device_list(libusb_context *, libusb_device ***list)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (const int rc = failureOf("libusb_get_device_list"))
        return rc;
    // One slot more than the devices for the closing null, which the returned count leaves out.
    // Even an empty tree yields a list that must be freed.
    libusb_device **all = new libusb_device *[devices.size() + 1];
    for (size_t i = 0; i < devices.size(); ++i)
        all[i] = devices[i].get();
    all[devices.size()] = nullptr;
    *list = all;
    ++outstanding;
    return ssize_t(devices.size());
}

void libusb_free_device_list(libusb_device **list, int unref)
{
    std::lock_guard<std::mutex> lock(mutex);
    note("free_device_list %d", unref);
    // Frees only the array; the devices belong to the fake, so unref is logged and has no other
    // effect.
    delete[] list;
    --outstanding;
}

int libusb_get_string_descriptor_ascii(libusb_device_handle *, uint8_t, unsigned char *, int)
{
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

#ifndef FAKEUSB_WITHOUT_DEVICE_DESCRIPTOR
int libusb_get_device_descriptor(libusb_device *device, libusb_device_descriptor *descriptor)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (const int rc = failureOf("libusb_get_device_descriptor"))
        return rc;
    *descriptor = device->descriptor;
    return 0;
}
#endif

}  // extern "C"
