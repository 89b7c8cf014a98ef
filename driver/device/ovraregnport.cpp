#include "ovraregnport.h"

#include "noxlog.h"
#include "ovradrv.h"

#include <algorithm>
#include <cstring>

namespace Nox {
namespace Regn {
namespace Ovra {

OvraTunnelPort::OvraTunnelPort(OvraDrv *driver) : driver_(driver), lock_(AbstractCriticalSection::create()) {}

OvraTunnelPort::~OvraTunnelPort() = default;

int OvraTunnelPort::setSettings(const wchar_t *text)
{
    settings_ = Settings::fromMapping(text ? text : L"");
    return 0;
}

// Connecting, sending and flow control over the register come with the tunnel
// commands; until then the port reports that it cannot.
int OvraTunnelPort::open()
{
    log().write_log(2, L"Туннель %d: открытие не поддерживается", port());
    return -1;
}

int OvraTunnelPort::close()
{
    log().write_log(2, L"Туннель %d: закрытие не поддерживается", port());
    return -1;
}

int OvraTunnelPort::write(const unsigned char *, int)
{
    log().write_log(2, L"Туннель %d: передача не поддерживается", port());
    return -1;
}

int OvraTunnelPort::waitForWrited()
{
    return 0;
}

bool OvraTunnelPort::isConnectionLost()
{
    return driver_->isConnectionLost();
}

int OvraTunnelPort::read(unsigned char *buffer, int capacity)
{
    ScopedCriticalSectionLocker locker(lock_);
    const int count = std::min(std::max(capacity, 0), received_.size());
    if (count == 0 || !buffer)
        return 0;
    std::memcpy(buffer, received_.const_data(), size_t(count));
    received_.remove(0, count);
    return count;
}

void OvraTunnelPort::purge()
{
    ScopedCriticalSectionLocker locker(lock_);
    received_.clear();
    firstBlock_ = true;
}

void OvraTunnelPort::addData(const unsigned char *data, int count)
{
    if (!data || count <= 0)
        return;
    ScopedCriticalSectionLocker locker(lock_);
    received_.append(data, unsigned(count));
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
