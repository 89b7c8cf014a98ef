/*
 * Buffers received bytes between the thread that appends them and the threads that read them. One
 * mutex guards both the buffer and the count of waits, and one condition variable announces new
 * bytes and wake-ups. A timed read takes what is queued, then sleeps until one more byte arrives,
 * and repeats this until it has enough, its deadline passes or its give-up test holds.
 */
#include "receivequeue.h"

#include "portdump.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Nox {
namespace Ports {

void ReceiveQueue::append(const unsigned char *bytes, int count)
{
    if (count <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.append(bytes, unsigned(count));
    }
    // Notified after the lock is released, so a woken reader does not run straight into a mutex
    // still held here.
    changed_.notify_all();
}

void ReceiveQueue::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.clear();
}

bool ReceiveQueue::isEmpty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_.is_empty();
}

CmdBuf ReceiveQueue::take(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (n <= 0 || bytes_.is_empty())
        return CmdBuf();
    CmdBuf front = bytes_.mid(0, n);
    if (front.size() >= bytes_.size())
        bytes_.clear();
    else
        bytes_.remove(0, front.size());
    return front;
}

int ReceiveQueue::takeInto(unsigned char *out, int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return removeFront(out, std::min(n, bytes_.size()));
}

int ReceiveQueue::takeExactly(unsigned char *out, int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A count of 0 or less passes this test and is turned into 0 by removeFront.
    return bytes_.size() < n ? 0 : removeFront(out, n);
}

int ReceiveQueue::removeFront(unsigned char *out, int count)
{
    // Must come first: a negative count converted to size_t would become a huge copy length.
    if (count <= 0)
        return 0;
    std::memcpy(out, bytes_.const_data(), size_t(count));
    if (count >= bytes_.size())
        bytes_.clear();
    else
        bytes_.remove(0, count);
    return count;
}

int ReceiveQueue::read(unsigned char *out, int n, int timeoutMs, const wchar_t *title,
                       const std::function<bool()> &giveUp)
{
    // Fixed once for the whole read, so the waits share it: with 100 ms and a first part after 40
    // ms, 60 ms remain for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int count = 0;
    for (;;) {
        const int got = takeInto(out + count, n - count);
        if (got > 0)
            dump(5, title, out + count, got, n);
        count += got;
        // The deadline itself, not whole milliseconds left: a caller that reads
        // again at once must not find its last millisecond gone.
        if (count >= n || std::chrono::steady_clock::now() >= deadline || (giveUp && giveUp()))
            return count;
        // Waits for one byte, not for all that are missing, so each part is taken and dumped as it
        // comes.
        waitUntil(1, deadline, giveUp);
    }
}

bool ReceiveQueue::waitFor(int wanted, int timeoutMs, const std::function<bool()> &giveUp)
{
    return waitUntil(wanted, std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs)), giveUp);
}

bool ReceiveQueue::waitUntil(int wanted, std::chrono::steady_clock::time_point deadline,
                             const std::function<bool()> &giveUp)
{
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    // The predicate can also end the wait through giveUp, hence the second look at the size.
    // giveUp runs here with the mutex held, so it must not call back into this queue.
    const bool arrived =
        changed_.wait_until(lock, deadline, [&] { return bytes_.size() >= wanted || (giveUp && giveUp()); }) &&
        bytes_.size() >= wanted;
    --waiting_;
    return arrived;
}

void ReceiveQueue::wake()
{
    {
        // Taken so a wait that just found nothing cannot miss this wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
    }
    changed_.notify_all();
}

int ReceiveQueue::waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

}  // namespace Ports
}  // namespace Nox
