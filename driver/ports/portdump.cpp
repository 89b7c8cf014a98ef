/*
 * Writes byte dumps to the log with the ranges of a per-thread mask zeroed. A ScopedDumpMask
 * replaces the mask, not adds to it, and puts the previous one back when destroyed, so nested
 * scopes must end in reverse order on the thread that began them.
 */
#include "portdump.h"

#include <limits>

#include "noxlog.h"

namespace Nox {
namespace Ports {

const ByteRanges kWholeExchange{{0, std::numeric_limits<int>::max()}};

namespace {
thread_local ByteRanges tMask;
}

ScopedDumpMask::ScopedDumpMask(ByteRanges ranges) : previous_(std::move(tMask))
{
    tMask = std::move(ranges);
}

ScopedDumpMask::~ScopedDumpMask()
{
    tMask = std::move(previous_);
}

const ByteRanges &ScopedDumpMask::current()
{
    return tMask;
}

bool ScopedDumpMask::covers(const ByteRanges &ranges, int position)
{
    for (const auto &r : ranges)
        // No sum: the whole-exchange range reaches the largest int.
        if (position >= r.first && position - r.first < r.second)
            return true;
    return false;
}

void dump(int level, const std::wstring &title, const void *bytes, int length, int total, int offset)
{
    if (!log().isLogLevelActive(level))
        return;
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    if (tMask.empty() || length <= 0) {
        log().write_dmp(level, title, p, length, total);
        return;
    }
    std::vector<unsigned char> copy(p, p + length);
    // Mask {10, 4} with offset 8 and length 4 covers positions 10 and 11, so copy[2] and copy[3]
    // become 0; the caller's bytes stay as they are.
    for (int i = 0; i < length; ++i)
        if (ScopedDumpMask::covers(tMask, offset + i))
            copy[i] = 0;
    log().write_dmp(level, title, copy.data(), length, total);
}

}
}
