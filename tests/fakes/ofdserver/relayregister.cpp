/*
 * Plays the register end of a byte link in memory: the test queues bytes that read() hands out,
 * and write() stores what the host sends as units stamped with the clock's time.
 */
#include "relayregister.h"

#include <algorithm>
#include <cstring>

void RelayRegister::queue(const std::string &bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += bytes;
}

void RelayRegister::queueUnit(int tag, const std::string &value)
{
    // Tag, length, value: tag 5 with "abc" queues the bytes 05 03 61 62 63.
    queue(std::string(1, char(tag)) + char(value.size()) + value);
}

std::vector<RelayRegister::Unit> RelayRegister::units() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return units_;
}

size_t RelayRegister::unread() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

std::vector<RelayRegister::Unit> RelayRegister::units(int tag) const
{
    std::vector<Unit> out;
    for (const Unit &u : units())
        if (u.tag == tag)
            out.push_back(u);
    return out;
}

int RelayRegister::read(void *buffer, int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // May return less than asked, and 0 when nothing is queued; a negative n comes back as is and
    // copies nothing.
    const int count = std::min(n, int(pending_.size()));
    std::memcpy(buffer, pending_.data(), size_t(std::max(count, 0)));
    pending_.erase(0, size_t(std::max(count, 0)));
    return count;
}

int RelayRegister::write(const void *data, int n)
{
    if (failingWrites_ > 0) {
        --failingWrites_;
        return -1;
    }
    const std::string bytes(static_cast<const char *>(data), size_t(n));
    std::lock_guard<std::mutex> lock(mutex_);
    // One write is taken as one unit; the length byte is skipped, and shorter writes are accepted
    // but not recorded.
    if (bytes.size() >= 2)
        units_.push_back({(unsigned char)bytes[0], bytes.substr(2), clock_.now()});
    return n;
}

int RelayRegister::open()
{
    openedAt_ = clock_.now();
    ++opened_;
    lost_ = false;
    enabled_ = true;
    return 0;
}

int RelayRegister::close()
{
    enabled_ = false;
    return 0;
}
