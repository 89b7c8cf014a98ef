/*
 * Keeps the wrappers in a map keyed by id and gives them back through the factory's release(),
 * which frees the driver object and the wrapper together. Removal and clear() let exceptions pass,
 * while the destructor catches the standard ones.
 */
#include "paycarddevicelist.h"

PaycardDeviceList::PaycardDeviceList() = default;

PaycardDeviceList::~PaycardDeviceList()
{
    // Nothing may escape a destructor: a wrapper that cannot be released is
    // only deleted.
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
        try {
            release(&it.value());
        } catch (const std::exception &e) {
            qWarning().noquote() << e.what();
            delete it.value();
        }
    }
    devices_.clear();
}

int PaycardDeviceList::addDevice(QNoxPaycard *wrapper)
{
    if (!wrapper)
        return -1;
    devices_.insert(++lastId_, wrapper);
    return lastId_;
}

void PaycardDeviceList::removeDevice(int id)
{
    auto it = devices_.find(id);
    if (it == devices_.end())
        return;
    // Throws for a wrapper without an object; the entry then stays.
    QNoxPaycard *wrapper = it.value();
    release(&wrapper);
    devices_.erase(it);
}

void PaycardDeviceList::clear()
{
    // keys() is a copy, so entries may go while the loop runs; a throw leaves the counters below
    // untouched.
    for (int id : devices_.keys())
        removeDevice(id);
    currentId_ = CurrentDevice;
    lastId_ = 0;
}

QNoxPaycard *PaycardDeviceList::device(int id) const
{
    if (id == CurrentDevice)
        id = currentId_;
    auto it = devices_.constFind(id);
    // With no current device the id is still -1 and ends here.
    if (id < 0 || it == devices_.constEnd())
        throw DeviceNotFoundException();
    return it.value();
}

void PaycardDeviceList::setCurrentDevice(int id)
{
    if (devices_.contains(id))
        currentId_ = id;
}
