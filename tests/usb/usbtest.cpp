/*
 * Scripts a fake libusb for the tests and reads back what the driver did with it. The fake is a
 * shared library that is opened here and again by the driver's wrapper, so both work on one object
 * and one state. A test constructs FakeUsb, adds devices, hands the result of settings to a port
 * and then checks the call log. The state lives in the library and not in the FakeUsb object, and
 * the script functions are looked up by name at each call.
 */
#include "usbtest.h"

#include "encodings.h"
#include "fakeusb.h"
#include "noxlog.h"
#include "usblib.h"

#include <dlfcn.h>


namespace {
// Every byte dump is logged: some tests read them.
const std::string logFolder = logIntoTempFolder(5);
}  // namespace

std::wstring widen(const std::string &text)
{
    return Nox::Utils::Encodings::utf8_to_wstr(text);
}

std::string fakeFolder(const std::string &variant)
{
    // The macro must be a string literal: it is joined with "/" at compile time, before the
    // variant is added.
    return FAKES_DIR "/" + variant;
}

// folder_ is declared before handle_ and so is initialised first, which the path given to dlopen
// relies on.
FakeUsb::FakeUsb(const std::string &variant)
    : folder_(fakeFolder(variant)), handle_(dlopen((folder_ + "/libusb-1.0.so.0").c_str(), RTLD_NOW))
{
    // This only records the failure and its reason. The constructor goes on, and fn then throws
    // because handle_ is null.
    if (!handle_)
        ADD_FAILURE() << dlerror();
    // The driver's wrapper opens the same file through SearchDir.
    Nox::Utils::USBLibrary::instance().unload();
    fn<void (*)()>("fakeusb_reset")();
}

FakeUsb::~FakeUsb()
{
    // A loaded wrapper keeps its library whatever folder it is given, so it is unloaded for the
    // next test to get its own variant.
    Nox::Utils::USBLibrary::instance().unload();
    if (handle_)
        dlclose(handle_);
}

// F is a function pointer type, mostly taken by decltype from the fake's header, so arguments are
// checked by the compiler. The name is a separate string and has to be kept equal to it by hand.
template <class F>
F FakeUsb::fn(const char *name) const
{
    void *symbol = handle_ ? dlsym(handle_, name) : nullptr;
    if (!symbol)
        throw std::runtime_error(std::string("fake libusb lacks ") + name);
    return reinterpret_cast<F>(symbol);
}

Settings FakeUsb::settings(const std::wstring &port) const
{
    Settings s;
    s.set(L"Port", port).set(L"SearchDir", widen(folder_));
    return s;
}

int FakeUsb::addDevice(int bus, const char *chain, int vid, int pid, int bcd)
{
    return fn<decltype(&fakeusb_add_device)>("fakeusb_add_device")(bus, chain, vid, pid, bcd);
}

void FakeUsb::addInterface(int device, int number, int cls, std::vector<uint8_t> endpoints, int maxPacket)
{
    fn<decltype(&fakeusb_add_interface)>("fakeusb_add_interface")(device, number, cls, endpoints.data(),
                                                                   int(endpoints.size()), maxPacket);
}

int FakeUsb::addCdc(int bus, const char *chain, int vid, int pid)
{
    const int device = addDevice(bus, chain, vid, pid);
    // Interface 0 has an IN endpoint only, so a port finds a usable pair just on interface 1.
    addInterface(device, 0, 0x02, {0x83});
    addInterface(device, 1, 0x0A, {0x81, 0x02});
    return device;
}

int FakeUsb::addFtdi(int bus, const char *chain, int pid)
{
    const int device = addDevice(bus, chain, 0x0403, pid);
    addInterface(device, 0, 0xFF, {0x81, 0x02});
    return device;
}

void FakeUsb::setKernelDriver(int device, int interface, bool active)
{
    fn<decltype(&fakeusb_set_kernel_driver)>("fakeusb_set_kernel_driver")(device, interface, active);
}

bool FakeUsb::kernelDriver(int device, int interface) const
{
    return fn<decltype(&fakeusb_kernel_driver)>("fakeusb_kernel_driver")(device, interface) != 0;
}

void FakeUsb::fail(const char *entry, int result)
{
    fn<decltype(&fakeusb_fail)>("fakeusb_fail")(entry, result);
}

void FakeUsb::pushIn(int device, std::vector<uint8_t> bytes, int result)
{
    fn<decltype(&fakeusb_push_in)>("fakeusb_push_in")(device, bytes.data(), int(bytes.size()), result);
}

int FakeUsb::inPending(int device) const
{
    return fn<decltype(&fakeusb_in_pending)>("fakeusb_in_pending")(device);
}

void FakeUsb::unplug(int device, int result)
{
    fn<decltype(&fakeusb_unplug)>("fakeusb_unplug")(device, result);
}

void FakeUsb::outLimit(int device, int bytes)
{
    fn<decltype(&fakeusb_out_limit)>("fakeusb_out_limit")(device, bytes);
}

std::vector<uint8_t> FakeUsb::outData(int device) const
{
    std::vector<uint8_t> data(65536);
    // The call returns the number of bytes written, which cuts the 65536-byte buffer to the real
    // data.
    data.resize(size_t(fn<decltype(&fakeusb_out_data)>("fakeusb_out_data")(device, data.data(), int(data.size()))));
    return data;
}

std::vector<std::string> FakeUsb::calls() const
{
    std::istringstream in(fn<decltype(&fakeusb_log)>("fakeusb_log")());
    std::vector<std::string> lines;
    // One entry per line: "open 1\nexit\n" gives two, and an empty log gives none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void FakeUsb::clearCalls()
{
    fn<decltype(&fakeusb_clear_log)>("fakeusb_clear_log")();
}

int FakeUsb::outstanding() const
{
    return fn<decltype(&fakeusb_outstanding)>("fakeusb_outstanding")();
}

int FakeUsb::lastInLength() const
{
    return fn<decltype(&fakeusb_last_in_length)>("fakeusb_last_in_length")();
}

int FakeUsb::lastInTimeout() const
{
    return fn<decltype(&fakeusb_last_in_timeout)>("fakeusb_last_in_timeout")();
}

std::vector<std::string> callsStarting(const std::vector<std::string> &calls, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &c : calls)
        if (c.rfind(prefix, 0) == 0)
            found.push_back(c);
    return found;
}
