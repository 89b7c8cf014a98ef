// The host side of the register's relay to the fiscal data operator reading
// units from the register: any bytes end in units handled or dropped, never a
// crash or a hang. Only 127.0.0.1 port 1 may be connected to, where nothing
// listens, so no input reaches another machine or asks for a name.

#include "answerdriver.h"
#include "memoryport.h"
#include "ofd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::VirtualClock clock;
    MemoryPort transport(data, size);
    Nox::Regn::Ofd relay(&clock);
    relay.setTransport(&transport);
    relay.setAllowedHosts(L"127.0.0.1:1");
    Nox::Regn::Ofd::TlvField unit;
    // Bounded: each unit takes at least one byte of the input.
    while (relay.recv(unit))
        relay.process(unit);
    relay.setTransport(nullptr);
    return 0;
}
