#pragma once

#include "cmdbuf.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Nox {
namespace Ports {

// What a port's reader thread received and no read has taken yet. A read
// waits on it and wakes as soon as bytes arrive, so the line pays no polling
// interval; its own time-out still bounds the wait.
class ReceiveQueue
{
public:
    void append(const unsigned char *bytes, int count);
    void clear();
    bool isEmpty() const;
    // Removes and returns up to n bytes from the front.
    CmdBuf take(int n);
    // Copies up to n bytes to out and removes them; the count copied.
    int takeInto(unsigned char *out, int n);
    // Copies exactly n bytes when that many are queued; 0 otherwise, the bytes kept.
    int takeExactly(unsigned char *out, int n);

    // A port's read: takes what is queued, then waits for more until n bytes are
    // in or `timeoutMs` has passed (one attempt at least); each part taken is
    // dumped under `title`; it ends early once `give up` holds. The count read.
    int read(unsigned char *out, int n, int timeoutMs, const wchar_t *title,
             const std::function<bool()> &giveUp = {});

    // Waits until at least `wanted` bytes are queued, `give up` holds or
    // `timeoutMs` has passed; whether the bytes are there.
    bool waitFor(int wanted, int timeoutMs, const std::function<bool()> &giveUp = {});
    bool waitUntil(int wanted, std::chrono::steady_clock::time_point deadline,
                   const std::function<bool()> &giveUp = {});
    // Wakes every wait so it looks at `give up` again.
    void wake();
    // Waits under way: lets a test hand over bytes only once a read waits.
    int waiting() const;

private:
    // Copies and removes the first count bytes; the lock is held.
    int removeFront(unsigned char *out, int count);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    CmdBuf bytes_;
    int waiting_ = 0;
};

}  // namespace Ports
}  // namespace Nox
