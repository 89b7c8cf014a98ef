#pragma once

namespace Nox {
namespace Ports {

// Lets another thread end a port's poll() of its descriptor early, for ports
// that wait on a descriptor rather than on a receive queue.
class ReadWaker
{
public:
    ReadWaker();
    ~ReadWaker();
    ReadWaker(const ReadWaker &) = delete;
    ReadWaker &operator=(const ReadWaker &) = delete;

    // Ends the wait under way, or the next one if none waits now.
    void wake();
    // Waits up to timeoutMs until fd is readable or a wake comes; whether fd is readable.
    bool waitReadable(int fd, int timeoutMs);

private:
    int event_ = -1;
};

}  // namespace Ports
}  // namespace Nox
