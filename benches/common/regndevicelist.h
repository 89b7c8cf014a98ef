#pragma once

#include "regnfactory.h"

#include <QMap>

// The configured devices of a bench, numbered 1, 2, 3 … in the order they
// were added; numbers are not reused until clear(). The list owns every
// wrapper and releases each through the library that made it.
class RegnDeviceList : public RegnFactory
{
public:
    struct Device
    {
        QNoxRegn *device;
        PrinterDevice type;
    };
    using Devices = QMap<int, Device>;
    // Stands for the current device in device() and deviceType().
    static const int CurrentDevice = -1;

    RegnDeviceList();
    ~RegnDeviceList() override;

    // Takes the wrapper and returns its id; -1 for a null wrapper.
    int addDevice(PrinterDevice kind, QNoxRegn *wrapper);
    void removeDevice(int id);
    void clear();

    // Both throw DeviceNotFoundException for an id the list does not hold.
    QNoxRegn *device(int id = CurrentDevice) const;
    PrinterDevice deviceType(int id = CurrentDevice) const;

    // An id the list does not hold leaves the current device as it was.
    void setCurrentDevice(int id);
    int count() const { return devices_.count(); }

    Devices::const_iterator constBegin() const { return devices_.constBegin(); }
    Devices::const_iterator constEnd() const { return devices_.constEnd(); }

private:
    const Device &find(int id) const;

    Devices devices_;
    int lastId_ = 0;
    int currentId_ = CurrentDevice;
};
