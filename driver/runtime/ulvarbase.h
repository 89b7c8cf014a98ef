#pragma once

namespace Nox {

// Root interface of every driver object the library's factories hand out.
// The driver object's layer declares the interface's operations after the
// destructor; destroying through it destroys the whole object.
class IUlvarBase
{
public:
    virtual ~IUlvarBase() = default;
};

}  // namespace Nox

// Destroys a driver object obtained from the library and clears the caller's pointer.
extern "C" __attribute__((visibility("default"))) void ReleaseBaseInterface(Nox::IUlvarBase **object);
