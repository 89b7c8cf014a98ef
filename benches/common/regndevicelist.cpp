/*
 * Maps ids to wrappers and their library kind, and hands each wrapper back through RegnFactory's
 * release. Lookups go through find, which swaps CurrentDevice for the selected id. The destructor
 * runs before RegnFactory's, so the libraries are still there while devices are released.
 */
#include "regndevicelist.h"

RegnDeviceList::RegnDeviceList() = default;

RegnDeviceList::~RegnDeviceList()
{
    // Nothing may escape a destructor: a wrapper that cannot be released is
    // only deleted.
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
        try {
            release(it->type, &it->device);
        } catch (const std::exception &e) {
            qWarning().noquote() << e.what();
            delete it->device;
        }
    }
    devices_.clear();
}

int RegnDeviceList::addDevice(PrinterDevice kind, QNoxRegn *wrapper)
{
    if (!wrapper)
        return -1;
    devices_.insert(++lastId_, Device{wrapper, kind});
    return lastId_;
}

void RegnDeviceList::removeDevice(int id)
{
    auto it = devices_.find(id);
    if (it == devices_.end())
        return;
    // Throws for a wrapper without an object; the entry then stays.
    release(it->type, &it->device);
    // currentId_ is left alone: if it named this device, find throws until another one is
    // selected.
    devices_.erase(it);
}

void RegnDeviceList::clear()
{
    // keys() returns a copy, which is needed because removeDevice erases from the map.
    for (int id : devices_.keys())
        removeDevice(id);
    currentId_ = CurrentDevice;
    lastId_ = 0;
}

const RegnDeviceList::Device &RegnDeviceList::find(int id) const
{
    if (id == CurrentDevice)
        id = currentId_;
    auto it = devices_.constFind(id);
    // A negative id is still here when no device is selected.
    if (id < 0 || it == devices_.constEnd())
        throw DeviceNotFoundException();
    return *it;
}

QNoxRegn *RegnDeviceList::device(int id) const
{
    return find(id).device;
}

RegnFactory::PrinterDevice RegnDeviceList::deviceType(int id) const
{
    return find(id).type;
}

void RegnDeviceList::setCurrentDevice(int id)
{
    if (devices_.contains(id))
        currentId_ = id;
}
