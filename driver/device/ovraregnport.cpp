/*
 * Tunnels a caller's bytes through the register to a pin pad, modem or Wi-Fi module. write has the
 * driver split the data, groups the pieces into blocks the port can take, and waits between blocks
 * until the device has sent them on. Received bytes arrive through addData and stay in a locked
 * buffer until read or purge. The first-block flag outlives a single write call. Modem and Wi-Fi
 * take their address from the settings, so setSettings has to come before open.
 */
#include "ovraregnport.h"

#include "driverclock.h"
#include "noxerror.h"
#include "noxlog.h"
#include "ovradrv.h"

#include <algorithm>
#include <cstring>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {
// Bits that combine: a first block made of a single piece carries both, 3.
enum BlockFlag { FirstBlock = 1, LastPiece = 2 };
constexpr int kPinPadDrainMs = 100;

// Empty pieces are kept: "a;;b" gives three, and an empty text gives one empty piece.
std::vector<std::wstring> splitAt(const std::wstring &text, wchar_t separator)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return pieces;
        start = end + 1;
    }
}

// The ports hand failures to their callers as -1.
template <class F>
int guarded(F &&f)
{
    // Catches every exception type, not just the driver's own, so nothing thrown inside leaves
    // open or close.
    try {
        f();
        return 0;
    } catch (...) {
        return -1;
    }
}
}  // namespace

OvraTunnelPort::OvraTunnelPort(OvraDrv *driver) : driver_(driver), lock_(AbstractCriticalSection::create()) {}

OvraTunnelPort::~OvraTunnelPort() = default;

int OvraTunnelPort::setSettings(const wchar_t *text)
{
    const std::wstring mapping = text ? text : L"";
    log().write_log(2, L"Настройки для внешнего порта: %ls", Utils::escape_log_text(mapping).c_str());
    // Starts from empty settings, so keys of an earlier call don't linger.
    settings_ = Settings();
    for (const std::wstring &entry : splitAt(mapping, L';')) {
        const std::vector<std::wstring> parts = splitAt(entry, L':');
        // Skips entries without a colon, such as the empty one after a closing semicolon.
        if (parts.size() >= 2)
            settings_.set(parts[0], parts[1]);
    }
    return 0;
}

int OvraTunnelPort::write(const unsigned char *bytes, int count)
{
    if (!bytes || count <= 0)
        return 0;
    std::vector<CmdBuf> pieces;
    driver_->splitData(CmdBuf(bytes, count), pieces);
    DriverClock *clock = driver_->clock();
    // -1 means the current block has not been refused as busy yet.
    long long busyUntil = -1;
    while (!pieces.empty()) {
        // Starts at 1, so a piece larger than the block limit still goes out alone and the loop
        // moves on. With a limit of 250, pieces of 100, 100 and 100 go as a block of two and a
        // block of one.
        size_t n = 1;
        for (int total = pieces[0].size(); n < pieces.size() && total + pieces[n].size() <= maxBlockSize(); ++n)
            total += pieces[n].size();
        const std::vector<CmdBuf> block(pieces.begin(), pieces.begin() + long(n));
        // writeBlock clears the flag with its first piece; the saved copy lets a resent block be
        // marked as first again.
        const bool first = firstBlock_;
        try {
            writeBlock(block);
        } catch (const Nox::Exception &e) {
            if (e.code() == Result::PreviousNotFinished) {
                // Set at the first refusal only, so the limit covers all resends of this block
                // together.
                if (busyUntil < 0)
                    busyUntil = clock->now() + kBusyResendLimitMs;
                if (clock->now() < busyUntil) {
                    // The register dropped the unfinished block: it goes again whole.
                    firstBlock_ = first;
                    clock->sleep(kBusyResendPauseMs);
                    continue;
                }
            }
            // The transfer is broken off here, so the next write has to begin with a first block.
            firstBlock_ = true;
            throw;
        }
        busyUntil = -1;
        // Pieces are removed only after their block went through; a resend finds them still at the
        // front.
        pieces.erase(pieces.begin(), pieces.begin() + long(n));
        // No wait after the last block. A failed wait returns -1 even though earlier blocks have
        // already gone out.
        if (!pieces.empty() && waitForWrited() == 0) {
            firstBlock_ = true;
            return -1;
        }
    }
    return count;
}

int OvraTunnelPort::writeBlock(const std::vector<CmdBuf> &pieces)
{
    int result = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Reads and clears the flag in one step, so only the first piece of the first block is
        // marked.
        int flags = firstBlock_.exchange(false) ? FirstBlock : 0;
        if (i + 1 == pieces.size())
            flags |= LastPiece;
        result = driver_->writeToRegnPort(port(), pieces[i].const_data(), pieces[i].size(), flags, true);
    }
    return result;
}

int OvraTunnelPort::waitForEmptyOutput(const wchar_t *logLine)
{
    DriverClock *clock = driver_->clock();
    const long long deadline = clock->now() + kOutputWaitMs;
    int errors = 0;
    // Errors add up over the whole wait and aren't reset by a good answer; the fifth one ends it.
    while (clock->now() < deadline && errors <= kOutputWaitErrors) {
        CmdBuf answer;
        try {
            answer = driver_->portStatus(port(), OvraDrv::BuffersItem);
        } catch (const Nox::Exception &) {
            ++errors;
            continue;
        }
        // A shorter answer is not counted as an error; the status is simply asked for again.
        if (answer.size() > 5) {
            // Low byte first: 0x2C, 0x01 means 300 bytes still waiting.
            const int waiting = answer[2] | (answer[3] << 8);
            log().write_log(3, logLine, waiting);
            if (waiting == 0)
                return 1;
        }
    }
    return 0;
}

bool OvraTunnelPort::isConnectionLost()
{
    return driver_->isConnectionLost();
}

int OvraTunnelPort::read(unsigned char *buffer, int capacity)
{
    ScopedCriticalSectionLocker locker(lock_);
    // Hands over what is there, up to capacity; a negative capacity counts as zero.
    const int count = std::min(std::max(capacity, 0), received_.size());
    if (count == 0 || !buffer)
        return 0;
    std::memcpy(buffer, received_.const_data(), size_t(count));
    received_.remove(0, count);
    return count;
}

void OvraTunnelPort::purge()
{
    ScopedCriticalSectionLocker locker(lock_);
    received_.clear();
    // After a purge the next block opens a new transfer.
    firstBlock_ = true;
}

void OvraTunnelPort::addData(const unsigned char *data, int count)
{
    if (!data || count <= 0)
        return;
    ScopedCriticalSectionLocker locker(lock_);
    received_.append(data, unsigned(count));
}

int OvraRegnPinPadPort::open()
{
    return guarded([this] {
        // The port is enabled before the connection is opened; if enabling throws, the second call
        // is skipped and open returns -1.
        driver_->enablePort(true, port());
        driver_->openExternalSerialPort();
    });
}

int OvraRegnPinPadPort::close()
{
    return guarded([this] { driver_->closeExternalSerialPort(); });
}

// The register reports nothing about the pin pad's output: a short pause lets it drain.
int OvraRegnPinPadPort::waitForWrited()
{
    driver_->clock()->sleep(kPinPadDrainMs);
    // Reports success every time, so the pin pad never makes write stop between blocks.
    return 1;
}

int OvraRegnModemPort::open()
{
    return guarded([this] {
        driver_->enablePort(true, port());
        // The address setting is passed on as one unsigned number, not as dotted text.
        driver_->openModemConnection(unsigned(settings().value(L"IPAddress").toLongLong()),
                                     int(settings().value(L"IPPort").toLongLong()), 1);
    });
}

int OvraRegnModemPort::close()
{
    return guarded([this] { driver_->closeModemConnection(); });
}

int OvraRegnModemPort::waitForWrited()
{
    return waitForEmptyOutput(L"Выходной буфер модема - %d б");
}

int OvraRegnWiFiPort::open()
{
    return guarded([this] {
        driver_->enablePort(true, port());
        driver_->openWiFiConnection(unsigned(settings().value(L"IPAddress").toInt()),
                                    settings().value(L"IPPort").toInt(), 1);
    });
}

int OvraRegnWiFiPort::close()
{
    return guarded([this] { driver_->closeWiFiConnection(); });
}

int OvraRegnWiFiPort::waitForWrited()
{
    // Returns 0 when the buffer doesn't empty in time, which makes write give up with -1.
    return waitForEmptyOutput(L"Выходной буфер Wi-Fi - %d б");
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
