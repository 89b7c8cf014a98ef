#pragma once

#include "paycardfactory.h"

#include <QMap>

// The bench's payment devices, numbered 1, 2, 3 … in the order they were
// added; numbers are not reused until clear(). The list owns every wrapper
// and releases each through the library.
class PaycardDeviceList : public PaycardFactory
{
public:
    using Devices = QMap<int, QNoxPaycard *>;
    // Stands for the current device in device().
    static const int CurrentDevice = -1;

    PaycardDeviceList();
    ~PaycardDeviceList() override;

    // Takes the wrapper and returns its id; -1 for a null wrapper.
    int addDevice(QNoxPaycard *wrapper);
    // An unknown id does nothing; the current id stays as it was.
    void removeDevice(int id);
    void clear();

    // Throws DeviceNotFoundException for an id the list does not hold.
    QNoxPaycard *device(int id = CurrentDevice) const;
    // An id the list does not hold leaves the current device as it was.
    void setCurrentDevice(int id);
    // CurrentDevice when none was made current.
    int currentId() const { return currentId_; }
    int count() const { return devices_.count(); }

    Devices::const_iterator constBegin() const { return devices_.constBegin(); }
    Devices::const_iterator constEnd() const { return devices_.constEnd(); }

private:
    Devices devices_;
    int lastId_ = 0;
    int currentId_ = CurrentDevice;
};
