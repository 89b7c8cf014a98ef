// Protocol version 3 packet transport reading packets from the fuzzer: start
// byte, length, ID, escaped data and CRC. A packet is data or a transport
// fault, never a crash or more bytes than it announced.

#include "memoryport.h"
#include "noxerror.h"
#include "ovra30transport.h"

#include <cstdlib>

using Nox::Regn::Ovra::Ovra30Transport;
using Nox::Regn::Ovra::TransportException;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    MemoryPort port(data + 1, size - 1);
    Ovra30Transport transport;
    transport.setPort(&port);
    bool async = false;
    try {
        const CmdBuf packet = transport.read(1, async, data[0]);
        if (packet.size() > 0x7FFF)
            std::abort();
    } catch (const TransportException &) {
    } catch (const Nox::Exception &) {
    }
    return 0;
}
