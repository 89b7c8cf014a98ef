#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vavizaframe.h"

namespace vavizaemu {

enum class FaultKind {
    Silence,        // no reply at all: ENQ and frames go unanswered (frames not carried out)
    NakFrame,       // a correct frame is answered NAK and not carried out
    DeviceError,    // the command is refused with `code`, nothing changes
    HoldAnswer,     // ACK, carried out, but the answer waits for the next ENQ
    RepeatAnswer,   // after the host's ACK the answer stays waiting, so the next ENQ gets ACK and it again
    BadCheckByte,   // the answer goes out with a wrong check byte
    ShortAnswer,    // the answer goes out without its last `cut` bytes
    BareAnswer,     // the answer carries only its command code (LEN 1, or 2 for 0xFF xx)
    BadLength,      // the answer's LEN byte is replaced by `len`, the rest unchanged
    StrayBytes,     // `bytes` go out before the answer's STX
    GarbageEnqReply,// ENQ is answered with `bytes` instead of ACK or NAK
    DelayEnqReply,  // the reply to ENQ comes `ms` late
    DelayAck,       // the ACK of a frame comes `ms` late (the answer after it)
    DelayAnswer,    // the answer comes `ms` after the ACK
    SplitAnswer,    // the answer goes out in two pieces: its first `at` bytes, the rest `ms` later
};

constexpr int kAlways = -1;
constexpr int kAnyCommand = -1;

struct Fault {
    FaultKind kind = FaultKind::Silence;
    int times = 1;                 // occurrences left; kAlways never runs out
    int skip = 0;                  // matching occurrences let through before the first
    int command = kAnyCommand;     // 0x85, or 0xFF46 for 0xFF 0x46; ignored by the ENQ faults
    int ms = 0;                    // delays
    uint8_t code = 0;              // DeviceError
    int cut = 1;                   // ShortAnswer
    int at = 1;                    // SplitAnswer
    uint8_t len = 0xFF;            // BadLength
    Bytes bytes;                   // StrayBytes, GarbageEnqReply
};

// "kind[:key=value,...]" with keys times (a number or "always"), skip, cmd
// (hex), ms, code and len (decimal or 0x hex), cut, at, bytes (hex). False with a reason on bad text.
bool parseFault(const std::string &text, Fault *out, std::string *error);
std::string faultName(FaultKind kind);

// The faults waiting to happen; each use counts one occurrence down.
class FaultPlan
{
public:
    void add(const Fault &f) { faults_.push_back(f); }
    void clear() { faults_.clear(); }
    void remove(FaultKind kind);
    bool empty() const { return faults_.empty(); }
    // The first fault of the kind that applies to the command; consumed once.
    bool take(FaultKind kind, int command, Fault *out);
    bool has(FaultKind kind, int command) const;
    const std::vector<Fault> &list() const { return faults_; }

private:
    std::vector<Fault> faults_;
};

} // namespace vavizaemu
