#pragma once

namespace Nox {
namespace Regn {

// Every wait of the register driver goes through one clock, so that tests run
// the long waits on a clock of their own.
class DriverClock
{
public:
    virtual ~DriverClock() {}
    // Milliseconds on a monotonic scale.
    virtual long long now() = 0;
    virtual void sleep(int ms) = 0;

    // The system's clock, shared by every driver that is given no other.
    static DriverClock *system();
};

}  // namespace Regn
}  // namespace Nox
