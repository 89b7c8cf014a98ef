// The payment-card library's terminal link reading the terminal's side from
// the fuzzer: ACK, NAK, answer frames, noise. An exchange ends with an outcome
// and, when answered, a message with a name; never a crash or a wait.

#include "terminallink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Nox::PayCard::Message;
using Nox::PayCard::TerminalLink;

// Hands out the fuzzer's bytes in pieces; at their end the terminal is gone.
class MemoryTransport : public Nox::PayCard::Transport
{
public:
    MemoryTransport(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool open() override { return true; }
    void close() override {}
    size_t write(const std::string &bytes) override { return bytes.size(); }
    int read(char *buffer, int capacity, int) override
    {
        if (at_ >= size_)
            return -1;
        const size_t piece = std::min({size_ - at_, size_t(capacity), size_t(1 + data_[at_] % 97)});
        std::memcpy(buffer, data_ + at_, piece);
        at_ += piece;
        return int(piece);
    }
    void purge() override {}

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TerminalLink link(std::unique_ptr<Nox::PayCard::Transport>(new MemoryTransport(data, size)));
    link.open();
    Message request("AUTH");
    request.add("Summ", "1.00").add("Track2", "4276550012345678=2912");
    Message answer;
    const TerminalLink::Outcome outcome = link.exchange(request, 1000, answer);
    if (outcome == TerminalLink::Answered && answer.name.empty())
        std::abort();
    return 0;
}
