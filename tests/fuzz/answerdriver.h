#pragma once
// The register driver on answers from the fuzzer instead of a line: each
// answer the driver asks for is a length byte and that many bytes of the
// input, with the protocol's own device-error mapping, so the driver sees
// what a real exchange returns. Input that runs out is a register that
// stopped answering.

#include "cmdbuf.h"
#include "fuzzinput.h"
#include "driverclock.h"
#include "factory.h"
#include "noxerror.h"
#include "ovra20protocol.h"
#include "ovradrv.h"
#include "ovradrvnew.h"
#include "settings.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

using AnswerInput = ByteReader;

class AnswerProtocol : public Nox::Regn::Ovra::Ovra20Protocol
{
public:
    explicit AnswerProtocol(AnswerInput &input) : input_(input) { reconnectPauseMs_ = 0; }
    int open() override
    {
        enabled_ = true;
        return 1;
    }
    int close() override
    {
        enabled_ = false;
        return 1;
    }
    // No poll thread: the fuzzer's bytes are read on one thread only.
    void startWaitAsync() override {}
    void stopWaitAsync() override {}

protected:
    CmdBuf exchange(const CmdBuf &command, int &, int, int flags) override
    {
        if (input_.empty())
            Nox::raiseError(-1, 0, L"");
        const size_t length = input_.byte();
        CmdBuf answer;
        for (size_t i = 0; i < length && !input_.empty(); ++i)
            answer.push_back(input_.byte());
        const int result = processAnswerError(command.is_empty() ? 0 : command[0], answer);
        if ((flags & RaiseDeviceError) && result != 0)
            Nox::raiseError(result, 0, L"");
        return answer;
    }

private:
    AnswerInput &input_;
};

// The driver's waits cost nothing.
class VirtualClock : public Nox::Regn::DriverClock
{
public:
    long long now() override { return now_; }
    void sleep(int ms) override { now_ += ms > 0 ? ms : 1; }

private:
    long long now_ = 1000000;
};

// The model's driver class on the fuzzer's answers, on the clock, not enabled.
inline Nox::Regn::Ovra::OvraDrv *answerDriver(const Nox::Regn::Factory::DriverDesc &row, AnswerInput &input,
                                              Nox::Regn::DriverClock &clock)
{
    using namespace Nox::Regn;
    auto *protocol = new AnswerProtocol(input);
    Ovra::OvraDrv *drv = row.flags & Factory::FiscalStorage
                             ? new Ovra::OvraDrvNew(row.model, row.flags, row.tables, protocol)
                             : new Ovra::OvraDrv(row.model, row.flags, row.tables, protocol);
    drv->setClock(&clock);
    return drv;
}

} // namespace fuzz
