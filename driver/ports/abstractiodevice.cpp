/*
 * Supplies the defaults for ports that override nothing: timeouts, purges and parity report
 * success without acting, the link never counts as lost, and only the give-up test is stored.
 */
#include "abstractiodevice.h"

int AbstractIODevice::setTimeouts(int, int, int)
{
    return 0;
}

int AbstractIODevice::purgeIn(bool)
{
    return 0;
}

int AbstractIODevice::purgeOut(bool)
{
    return 0;
}

int AbstractIODevice::setParity(int)
{
    return 0;
}

void AbstractIODevice::setErrorHandler(Nox::AbstractErrorHandler *)
{
}

bool AbstractIODevice::isConnectionLost()
{
    return false;
}

void AbstractIODevice::setReadGiveUp(std::function<bool()> giveUp)
{
    readGiveUp_ = std::move(giveUp);
}

void AbstractIODevice::wakeReads()
{
}
