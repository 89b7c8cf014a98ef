#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Nox {
namespace Ports {

// Byte ranges [offset, offset + length) of the next block this thread dumps that
// hold passwords. A layer that reframes a block (stuffing, escaping) passes the
// ranges on in the positions of its own output, so no dump shows a password.
using ByteRanges = std::vector<std::pair<int, int>>;
// Every byte: an exchange whose answer is secret too (a password read back) is
// hidden whole, both ways, by the layer that runs it.
extern const ByteRanges kWholeExchange;

class ScopedDumpMask
{
public:
    explicit ScopedDumpMask(ByteRanges ranges);
    ~ScopedDumpMask();
    ScopedDumpMask(const ScopedDumpMask &) = delete;
    ScopedDumpMask &operator=(const ScopedDumpMask &) = delete;
    // The ranges in force on this thread (empty when none).
    static const ByteRanges &current();
    static bool covers(const ByteRanges &ranges, int position);

private:
    ByteRanges previous_;
};

// A byte dump of the log with the masked bytes shown as 00; offset is the position
// of the first byte within the masked block.
void dump(int level, const std::wstring &title, const void *bytes, int length, int total,
          int offset = 0);

}
}
