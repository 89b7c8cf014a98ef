#pragma once
// Two adapters that let other device drivers use the register as a transport
// without knowing its command set. Both go only through the public interface
// of the driver object they are built over, as an outside caller would.

#include "abstractiodevice.h"

// A device that is only switched on and off. Outside binaries call it through
// its slots: no destructor of its own, no data.
class AbstractDeviceController
{
public:
    virtual int open() = 0;
    virtual int close() = 0;
    virtual int enabled() const = 0;
};

namespace Nox {
namespace Regn {

class IRegn;

// Bytes written go to a pass-through port of the register on its raw-data path.
class DisplayPort : public AbstractDataDest
{
public:
    explicit DisplayPort(IRegn *regn) : regn_(regn) {}
    // The size on success, else the driver object's result code.
    int write(const void *data, int size) override;
    // The pass-through port from the setting RegnPort (0 without it).
    int init(const Settings &settings) override;
    int open() override;
    // Disables the device for every user of the driver object.
    int close() override;
    bool enabled() const override;
    virtual ~DisplayPort() {}

private:
    IRegn *regn_;
    int port_ = 0;
};

// Opening switches the register's scanner mode on, so that scanner data reach
// the driver object's scanner event handler; closing leaves the device enabled.
class InputPort : public AbstractDeviceController
{
public:
    explicit InputPort(IRegn *regn) : regn_(regn) {}
    int open() override;
    int close() override;
    int enabled() const override;
    virtual ~InputPort() {}

private:
    IRegn *regn_;
};

}  // namespace Regn
}  // namespace Nox
