// Driver libraries that break the binding in one way each: no factory, a
// factory that makes nothing, or the real driver object with one named
// operation throwing (BROKEN_REGN_THROWS, default "Beep").
#include <stdexcept>

#if defined(BROKEN_REGN_THROWING)
#include <cstdlib>
#include <cstring>

#include "regn.h"

namespace {

bool throws(const char *operation)
{
    const char *named = std::getenv("BROKEN_REGN_THROWS");
    return std::strcmp(named && *named ? named : "Beep", operation) == 0;
}

class ThrowingRegn : public Nox::Regn::Regn
{
public:
    int Beep() override
    {
        if (throws("Beep"))
            throw std::runtime_error("Beep refused");
        return Regn::Beep();
    }
    int GetStatus() override
    {
        if (throws("GetStatus"))
            throw 42;
        return Regn::GetStatus();
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) Nox::Regn::IRegn *CreateRegnInterface(int)
{
    return new ThrowingRegn;
}
#elif defined(BROKEN_REGN_NULL_FACTORY)
extern "C" __attribute__((visibility("default"))) void *CreateRegnInterface(int)
{
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int RegnWithoutFactory()
{
    return 0;
}
#endif
