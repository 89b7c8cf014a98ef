#include "readwaker.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Nox {
namespace Ports {

ReadWaker::ReadWaker() : event_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ReadWaker::~ReadWaker()
{
    if (event_ >= 0)
        ::close(event_);
}

void ReadWaker::wake()
{
    const uint64_t one = 1;
    if (event_ >= 0 && ::write(event_, &one, sizeof one) < 0) {
        // The counter is full: a wake is pending already.
    }
}

bool ReadWaker::waitReadable(int fd, int timeoutMs)
{
    pollfd p[2] = {{fd, POLLIN, 0}, {event_, POLLIN, 0}};
    const int n = ::poll(p, event_ >= 0 ? 2 : 1, timeoutMs > 0 ? timeoutMs : 0);
    if (n <= 0)
        return false;
    if (p[1].revents & POLLIN) {
        uint64_t count = 0;
        if (::read(event_, &count, sizeof count) < 0) {
            // Taken by nobody else: the descriptor is this waker's own.
        }
    }
    return (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace Ports
}  // namespace Nox
