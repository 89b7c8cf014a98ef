#pragma once
// Helpers of the command tests against the register model: property reads
// through the interface, and the commands the register received.

#include "emulatedregister.h"
#include "objecttest.h"

#include <string>
#include <vector>

using regnemu::Bytes;
using Nox::Regn::IRegn;

inline std::wstring textOf(IRegn &regn, int (IRegn::*get)(wchar_t *, int))
{
    return textOf([&](wchar_t *b, int s) { return (regn.*get)(b, s); });
}

inline int intOf(IRegn &regn, int (IRegn::*get)(int *))
{
    int value = -12345;
    (regn.*get)(&value);
    return value;
}

// The commands the register executed since the last call.
class SentCommands
{
public:
    explicit SentCommands(regnemu::Emulator &emulator) : emulator_(emulator) {}
    std::vector<Bytes> fresh()
    {
        const std::vector<Bytes> all = emulator_.commands();
        std::vector<Bytes> out(all.begin() + long(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return out;
    }
    // The fresh commands that start with the code.
    std::vector<Bytes> fresh(uint8_t code)
    {
        std::vector<Bytes> out;
        for (const Bytes &c : fresh())
            if (!c.empty() && c[0] == code)
                out.push_back(c);
        return out;
    }

private:
    regnemu::Emulator &emulator_;
    size_t seen_ = 0;
};

// A register of the model over loopback TCP, enabled, with the record of its commands.
struct CommandRig {
    explicit CommandRig(int model) : reg(model), sent(reg.emulator) { sent.fresh(); }
    IRegn &regn() { return *reg.regn; }
    Outcome outcome() { return outcomeOf(*reg.regn); }
    EmulatedRegister reg;
    SentCommands sent;
};
