#pragma once

#include <cstddef>
#include <cstring>

// Position of a virtual operation among a driver interface's operations (0 is
// the first after the destructor, which takes two vtable entries), read from
// the value of a pointer to the member under the Itanium C++ ABI.
template <class Member>
std::ptrdiff_t operationSlot(Member member)
{
    struct Raw
    {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(Member) == sizeof(Raw), "pointer to member of the Itanium ABI");
    std::memcpy(&raw, &member, sizeof raw);
    return (raw.ptr - 1) / std::ptrdiff_t(sizeof(void *)) - 2;
}
