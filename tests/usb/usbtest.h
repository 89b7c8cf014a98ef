#pragma once

#include "drivercodes.h"
#include "driverlog.h"
#include "noxerror.h"
#include "settings.h"
#include "testfiles.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

std::wstring widen(const std::string &text);

// A fake library of tests/fakes in a folder of the build.
std::string fakeFolder(const std::string &variant);

// The fake libusb of a folder, opened beside the driver's own handle (the same
// object), and its script functions.
class FakeUsb
{
public:
    explicit FakeUsb(const std::string &variant = "usb");
    ~FakeUsb();
    FakeUsb(const FakeUsb &) = delete;
    FakeUsb &operator=(const FakeUsb &) = delete;

    const std::string &folder() const { return folder_; }
    // The settings of a port in this folder.
    Settings settings(const std::wstring &port) const;

    int addDevice(int bus, const char *chain, int vid, int pid, int bcd = 0x0100);
    void addInterface(int device, int number, int cls, std::vector<uint8_t> endpoints, int maxPacket = 64);
    // A CDC register: interface 0 communication class, interface 1 data with 0x81 IN, 0x02 OUT.
    int addCdc(int bus, const char *chain, int vid = 0x2912, int pid = 0x0001);
    // An FTDI converter: interface 0 with 0x81 IN, 0x02 OUT.
    int addFtdi(int bus, const char *chain, int pid = 0x6001);
    void setKernelDriver(int device, int interface, bool active);
    bool kernelDriver(int device, int interface) const;
    void fail(const char *entry, int result);
    void pushIn(int device, std::vector<uint8_t> bytes, int result = 0);
    int inPending(int device) const;
    void unplug(int device, int result);
    void outLimit(int device, int bytes);
    std::vector<uint8_t> outData(int device) const;
    std::vector<std::string> calls() const;
    void clearCalls();
    int outstanding() const;
    int lastInLength() const;
    int lastInTimeout() const;

private:
    template <class F>
    F fn(const char *name) const;
    std::string folder_;
    void *handle_;
};

// Lines of the call log that start with the prefix.
std::vector<std::string> callsStarting(const std::vector<std::string> &calls, const std::string &prefix);
