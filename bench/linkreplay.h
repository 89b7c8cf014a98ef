#pragma once
// The floor of a driver figure: the register's end of the line records the
// conversation turn by turn, and a bare host replays the host's turns on a
// register model in the same state, reading each answer whole. What the
// replay takes is the line and the register; what the driver takes beyond it
// is the driver's own.

#include "emulink.h"
#include "registermodel.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A register model behind the emulator of a link protocol (1 version 2,
// 2 version 3) on a line; every one starts in the same state, so that a
// replay meets the answers the driver met. With a model number it names
// itself as that model does when asked for its device metrics.
class EmulatedRegister
{
public:
    EmulatedRegister(int protocol, regnemu::Link &line, int namedModel = 0);
    ~EmulatedRegister();
    // Commands the register executed so far.
    size_t executed() const { return emulator_->commands().size(); }

private:
    regnemu::RegisterModel model_;
    std::unique_ptr<regnemu::Emulator> emulator_;
};

// Bytes one side sent before the other answered.
struct Turn {
    bool fromHost;
    regnemu::Bytes bytes;
};

// The register's end of a line, noting every byte in turns.
class RecordedLink : public regnemu::Link
{
public:
    explicit RecordedLink(regnemu::Link &line) : line_(line) {}

    bool readByte(uint8_t &b, int ms) override;
    void write(const regnemu::Bytes &bytes) override;
    // The turns so far; the next byte starts a new one, so stages never share a turn.
    size_t mark();
    std::vector<Turn> turns() const;

private:
    void note(bool fromHost, const uint8_t *bytes, size_t count);

    regnemu::Link &line_;
    mutable std::mutex mutex_;
    std::vector<Turn> turns_;
    bool split_ = true;
};

// A host with no driver: sends the host's recorded turns over loopback TCP
// and reads as many bytes as the register sent in each of its turns.
class BareHost
{
public:
    ~BareHost();
    bool connect(int port);
    // Replays turns [from, to); false (and why) when the register fell silent.
    // Answers of the right length but other bytes are counted in `differing`.
    bool replay(const std::vector<Turn> &turns, size_t from, size_t to, std::string &error);
    int differing() const { return differing_; }

private:
    int fd_ = -1;
    int differing_ = 0;
};

// Turns [from, to) of a conversation: what one measured figure exchanged.
struct TurnRange {
    size_t from = 0, to = 0;
};

// The floor of each range of a recorded conversation, in ms: its replay by a
// bare host on a fresh register of the protocol, the turns before and between
// the ranges replayed untimed so the register reaches each in the driver's
// state. Ranges in order, apart. `differing` as BareHost's. False (and why)
// when the replay could not go on.
bool replayFloors(int protocol, int namedModel, const std::vector<Turn> &turns, const std::vector<TurnRange> &ranges,
                  std::vector<double> &floorMs, int &differing, std::string &error);
