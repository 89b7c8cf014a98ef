#pragma once

#include "terminalframe.h"
#include "transport.h"

#include <memory>

namespace Nox {
namespace PayCard {

// One request and its answer over a transport: the request frame is repeated
// only after the terminal's NAK, the answer frame is acknowledged, and a
// corrupt answer frame is asked for again; everything within one deadline.
class TerminalLink
{
public:
    enum Outcome {
        Answered,
        NotSent,   // nothing of the request left
        NoAck,     // the terminal took nothing: the deadline passed in silence
        Refused,   // the terminal refused every repeat of the request frame
        Lost,      // the request left and no readable answer came
    };
    // Repeats after a NAK, of the request or of the answer.
    static constexpr int MaxRepeats = 2;
    // Bytes that are no frame tolerated before the link counts as broken.
    static constexpr int MaxNoise = 64;

    explicit TerminalLink(std::unique_ptr<Transport> transport);

    bool open();
    void close();
    Outcome exchange(const Message &request, int timeoutMs, Message &answer);

private:
    enum ByteResult { Byte, Timeout, Closed };
    enum FrameResult { Frame, BadCheck, Broken, FrameTimeout };

    ByteResult readByte(uint8_t &byte);
    bool readExactly(std::string &out, size_t count);
    FrameResult readFrame(std::string &body);
    int remainingMs() const;

    std::unique_ptr<Transport> transport_;
    // A link whose stream may hold the rest of a broken exchange is opened
    // afresh before the next request.
    bool broken_ = false;
    long long deadline_ = 0;
    std::string pending_;
};

}  // namespace PayCard
}  // namespace Nox
