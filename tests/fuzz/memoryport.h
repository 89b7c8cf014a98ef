#pragma once
// A port that hands out the fuzzer's bytes as the register's side of the line
// and swallows what the protocol writes. Empty means a timeout, at once.

#include "abstractiodevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class MemoryPort : public AbstractIODevice
{
public:
    MemoryPort(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    int read(void *buffer, int n) override
    {
        const size_t count = std::min(size_ - at_, static_cast<size_t>(n < 0 ? 0 : n));
        std::memcpy(buffer, data_ + at_, count);
        at_ += count;
        return static_cast<int>(count);
    }
    int write(const void *, int n) override { return n; }
    int init(const Settings &) override { return 0; }
    int open() override { return 0; }
    int close() override { return 0; }
    bool enabled() const override { return true; }
    int clsid() const override { return Serial; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};
