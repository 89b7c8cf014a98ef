/*
 * Turns fault scripts into Fault values and counts planned faults down as they happen. One table
 * of names serves both directions, text to kind and kind to text. A parsed Fault is stored in a
 * FaultPlan, where take() looks up the first match, hands out a copy and lowers the counters in
 * the stored entry. List order therefore decides which of two faults of the same kind acts first.
 */
#include "vavizafault.h"

#include <cstdlib>
#include <sstream>

namespace vavizaemu {

namespace {

struct KindName {
    FaultKind kind;
    const char *name;
};

const KindName kKinds[] = {
    {FaultKind::Silence, "silence"},
    {FaultKind::NakFrame, "nak"},
    {FaultKind::DeviceError, "error"},
    {FaultKind::HoldAnswer, "hold-answer"},
    {FaultKind::RepeatAnswer, "repeat-answer"},
    {FaultKind::BadCheckByte, "bad-check"},
    {FaultKind::ShortAnswer, "short"},
    {FaultKind::BareAnswer, "bare-answer"},
    {FaultKind::BadLength, "bad-len"},
    {FaultKind::StrayBytes, "stray"},
    {FaultKind::GarbageEnqReply, "garbage-enq"},
    {FaultKind::DelayEnqReply, "delay-enq"},
    {FaultKind::DelayAck, "delay-ack"},
    {FaultKind::DelayAnswer, "delay-answer"},
    {FaultKind::SplitAnswer, "split-answer"},
};

// ENQ carries no command code, so for these two kinds a `cmd` value plays no part in matching.
bool enqFault(FaultKind k)
{
    return k == FaultKind::GarbageEnqReply || k == FaultKind::DelayEnqReply;
}

// Needs the whole text to be a number. Empty text is refused first because strtoll would read it
// as 0. With base 0 the prefix decides: "0x1F" is 31 and "010" is octal 8. An overflowing value is
// clamped by strtoll and then fails the range test.
bool parseNumber(const std::string &v, int base, long long min, long long max, long long *out)
{
    if (v.empty())
        return false;
    char *end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, base);
    if (*end != 0 || n < min || n > max)
        return false;
    *out = n;
    return true;
}

} // namespace

std::string faultName(FaultKind kind)
{
    for (const KindName &k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "?";
}

bool parseFault(const std::string &text, Fault *out, std::string *error)
{
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    // Filled locally, so *out keeps its old value when a later key is refused.
    Fault f;
    bool known = false;
    for (const KindName &k : kKinds)
        if (name == k.name) {
            f.kind = k.kind;
            known = true;
        }
    if (!known) {
        *error = "unknown fault '" + name + "'";
        return false;
    }
    if (f.kind == FaultKind::StrayBytes)
        f.bytes = {0xFF, 0x00, 0x13};
    if (f.kind == FaultKind::GarbageEnqReply)
        f.bytes = {0x33};
    std::stringstream rest(colon == std::string::npos ? "" : text.substr(colon + 1));
    std::string item;
    // A trailing comma adds no item, but an empty item between two commas has an empty key and is
    // refused as unknown.
    while (std::getline(rest, item, ',')) {
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        // A key without '=' gets an empty value, which each known key refuses.
        const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        long long n = 0;
        bool good = true;
        if (key == "times") {
            good = value == "always" ? (f.times = kAlways, true)
                                     : parseNumber(value, 10, 1, 1000000, &n) && (f.times = int(n), true);
        } else if (key == "skip") {
            good = parseNumber(value, 10, 0, 1000000, &n) && (f.skip = int(n), true);
        } else if (key == "cmd") {
            // Read as hex with or without 0x: "85" gives 0x85 and "ff46" gives 0xFF46, the form
            // extended() builds.
            good = parseNumber(value, 16, 0, 0xFFFF, &n) && (f.command = int(n), true);
        } else if (key == "ms") {
            good = parseNumber(value, 10, 0, 600000, &n) && (f.ms = int(n), true);
        } else if (key == "code") {
            good = parseNumber(value, 0, 0, 255, &n) && (f.code = uint8_t(n), true);
        } else if (key == "len") {
            good = parseNumber(value, 0, 0, 255, &n) && (f.len = uint8_t(n), true);
        } else if (key == "cut") {
            good = parseNumber(value, 10, 1, 255, &n) && (f.cut = int(n), true);
        } else if (key == "at") {
            good = parseNumber(value, 10, 1, 255, &n) && (f.at = int(n), true);
        } else if (key == "bytes") {
            good = parseHex(value, &f.bytes) && !f.bytes.empty();
        } else {
            *error = "unknown key '" + key + "' in fault '" + text + "'";
            return false;
        }
        if (!good) {
            *error = "bad value for '" + key + "' in fault '" + text + "'";
            return false;
        }
    }
    *out = f;
    return true;
}

void FaultPlan::remove(FaultKind kind)
{
    for (auto it = faults_.begin(); it != faults_.end();)
        it = it->kind == kind ? faults_.erase(it) : it + 1;
}

// Looks without consuming, and ignores `skip`: a fault still letting occurrences through counts as
// present.
bool FaultPlan::has(FaultKind kind, int command) const
{
    for (const Fault &f : faults_)
        if (f.kind == kind && (f.command == kAnyCommand || enqFault(kind) || f.command == command))
            return true;
    return false;
}

bool FaultPlan::take(FaultKind kind, int command, Fault *out)
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->kind != kind)
            continue;
        if (!(it->command == kAnyCommand || enqFault(kind) || it->command == command))
            continue;
        // A skipped occurrence ends the search, so a later fault of the same kind does not step
        // in. With skip=1 and times=2 the first match returns false, the next two return true, and
        // the last of them removes the entry.
        if (it->skip > 0) {
            --it->skip;
            return false;
        }
        *out = *it;
        if (it->times != kAlways && --it->times <= 0)
            faults_.erase(it);
        return true;
    }
    return false;
}

} // namespace vavizaemu
