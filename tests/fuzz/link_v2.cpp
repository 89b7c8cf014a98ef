// Link protocol version 2 reading the register's side of an exchange from the
// fuzzer: handshake bytes, stuffed frames, check bytes. An exchange ends in an
// answer or the library's exception, never in a crash or a hang.

#include "memoryport.h"
#include "noxerror.h"
#include "ovra20protocol.h"

using Nox::Regn::Ovra::Ovra20Protocol;

namespace {
class QuickProtocol : public Ovra20Protocol
{
public:
    // Enabled without open(): no background poll thread to wait for.
    QuickProtocol()
    {
        reconnectPauseMs_ = 0;
        enabled_ = true;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the command, so answers for every code are tried.
    CmdBuf command;
    command.push_back(data[0]);
    command.push_back(0x00);
    QuickProtocol protocol;
    for (int which = 1; which <= 8; ++which)
        protocol.setTimeout(which, 1);
    protocol.setPort(new MemoryPort(data + 1, size - 1));
    try {
        protocol.query(command, 1, 0);
    } catch (const Nox::Exception &) {
    }
    return 0;
}
