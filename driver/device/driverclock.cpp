/*
 * Implements the driver clock over the platform's tick counter and sleep, with one shared instance
 * built on first use.
 */
#include "driverclock.h"

#include "sysutils.h"

namespace Nox {
namespace Regn {

namespace {
class SystemClock : public DriverClock
{
public:
    long long now() override { return Nox::Utils::get_tick_count(); }
    void sleep(int ms) override { Nox::Utils::sleep_msec(ms); }
};
}  // namespace

DriverClock *DriverClock::system()
{
    static SystemClock clock;
    return &clock;
}

}  // namespace Regn
}  // namespace Nox
