#pragma once
// What the driver library's fuzz targets share: the input read byte by byte
// (zeros once it runs out), and a scratch HOME, so no input reaches the
// user's driver folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

struct ByteReader {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t byte() { return empty() ? 0 : data[at++]; }
};

// Once, from LLVMFuzzerInitialize: HOME becomes a fresh folder; returns it.
inline std::string scratchHome(const char *name)
{
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        std::fprintf(stderr, "fuzz: no scratch folder\n");
        std::abort();
    }
    setenv("HOME", pattern.c_str(), 1);
    return pattern;
}

} // namespace fuzz
