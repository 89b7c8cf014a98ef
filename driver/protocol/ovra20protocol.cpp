/*
 * Runs the version 2 link with the register, one command and one answer at a time. An exchange
 * claims the line with ENQ, sends the stuffed frame, hands the line over with EOT, then waits for
 * the register's ENQ and acknowledges its frame. Scanner and tunnel frames that come before the
 * answer are delivered from dispatch and marked OtherData, which makes exchange read on. The
 * NotAcknowledged status bit records that the register has not yet taken the command. The poll
 * thread uses the same path with ListenOnly, which skips the sending half and yields to a caller
 * who wants the line.
 */
#include "ovra20protocol.h"

#include "abstractiodevice.h"
#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "sysutils.h"

#include <algorithm>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {
// Milliseconds by timeout number: 1 reply to ENQ, 2 start of the answer frame, 3 reply to a sent
// frame, 4 EOT after the answer, 5 whole wait when the caller gives none, 6 one byte within a
// frame, 7 pause after a conflict.
const int kDefaults[9] = {0, 500, 5000, 500, 500, 10000, 500, 500, 1000};
// Every byte read inside an exchange waits this long between bytes.
const int kByteWait = 50;
const int kEnqTries = 5;
const int kLineRequests = 100;
const int kFrameTries = 10;
const int kForeignBytes = 100;
const int kBadFrames = 10;
}

Ovra20Protocol::Ovra20Protocol()
{
    restoreTimeouts();
}

Ovra20Protocol::~Ovra20Protocol()
{
    {
        // A running exchange ends first.
        ScopedCriticalSectionLocker locker(lock_.get());
    }
    // Stopped only after the lock scope above has closed, so this thread does not hold lock_ while
    // the poll thread winds down.
    stopPollThread();
}

void Ovra20Protocol::setTimeout(int which, int milliseconds)
{
    // Other numbers are ignored, which keeps slot 0 at its default and the write inside the array.
    if (which >= 1 && which <= 8)
        t_[which] = milliseconds;
}

void Ovra20Protocol::restoreTimeouts()
{
    for (int i = 0; i < 9; ++i)
        t_[i] = kDefaults[i];
}

void Ovra20Protocol::init(const Settings &settings)
{
    ScopedCriticalSectionLocker locker(lock_.get());
    OvraProtocol::init(settings);
}

void Ovra20Protocol::startWaitAsync()
{
    if (!isPollRunning())
        startPollThread();
}

void Ovra20Protocol::stopWaitAsync()
{
    if (isPollRunning())
        stopPollThread();
}

void Ovra20Protocol::splitData(const CmdBuf &data, std::vector<CmdBuf> &pieces)
{
    splitFrames(data, pieces, ETX, DLE, 245, 246);
}

CmdBuf Ovra20Protocol::buildFrame(const CmdBuf &command, int password,
                                  const Nox::Ports::ByteRanges &commandMask,
                                  Nox::Ports::ByteRanges *secret)
{
    CmdBuf frame;
    frame.push_back(STX);
    auto put = [&](unsigned char b, bool masked) {
        // The position is taken before a possible DLE, so a stuffed secret byte is masked as a
        // pair: its range is two bytes long instead of one.
        const int at = frame.size();
        if (b == ETX || b == DLE)
            frame.push_back(DLE);
        frame.push_back(b);
        if (masked && secret)
            secret->push_back({at, frame.size() - at});
    };
    if (password >= 0) {
        put(static_cast<unsigned char>((password >> 8) & 0xFF), true);
        put(static_cast<unsigned char>(password & 0xFF), true);
    }
    for (int i = 0; i < command.size(); ++i)
        put(command[i], Nox::Ports::ScopedDumpMask::covers(commandMask, i));
    frame.push_back(ETX);
    unsigned char check = 0;
    // The check leaves out STX but covers the added DLE bytes and ETX. Command 10 without a
    // password becomes 02 10 10 03, and 10 ^ 10 ^ 03 gives the check 03. acceptAnswer counts the
    // same bytes when it reads.
    for (int i = 1; i < frame.size(); ++i)
        check ^= frame[i];
    frame.push_back(check);
    return frame;
}

CmdBuf Ovra20Protocol::query(const CmdBuf &command, int timeout, int flags)
{
    return runQuery(command, timeout, flags, NotAcknowledged, 2);
}

CmdBuf Ovra20Protocol::exchange(const CmdBuf &command, int &status, int timeout, int flags)
{
    CmdBuf answer;
    // A listen goes on while the tunnel frame just read has 1 in its third byte, meaning more data
    // follows, so one call drains the whole series.
    do {
        answer = doQuery(command, status, timeout, flags);
    } while ((flags & ListenOnly) && answer.size() >= 3 && answer[0] == kTunnelData &&
             answer[2] == 1);
    // Scanner or tunnel data the register sent before its answer are delivered
    // where they belong; the command's own answer follows them.
    for (int frames = 0; !(flags & ListenOnly) && (status & OtherData); ++frames) {
        // The command is not sent again here, only further frames are read. The first came from
        // doQuery and 64 more may follow; if the 65th is still not the answer, the exchange fails.
        if (frames >= kInterleavedFrames)
            fail(401, -20);
        status &= ~OtherData;
        const unsigned char first = command.is_empty() ? 0 : command[0];
        answer = receiveAnswer(first, status, timeout, flags);
    }
    return answer;
}

void Ovra20Protocol::put(unsigned char b)
{
    sendByte(b, t_[6], -1);
}

int Ovra20Protocol::readOne(unsigned char &b, int timeout)
{
    return readByte(b, timeout, kByteWait);
}

void Ovra20Protocol::fail(int step, int code)
{
    log().write_log(3, L"failed for some reason @ %d", step);
    raiseError(code, 0, L"");
    // The throw keeps the [[noreturn]] promise even when raiseError comes back.
    throw Nox::Exception(code, 0);
}

void Ovra20Protocol::giveUp()
{
    // EOT frees the line before the error leaves, so the register is not left waiting for a frame.
    put(EOT);
    fail(554, -1);
}

void Ovra20Protocol::requestLine(int &status)
{
    for (int r = 1;; ++r) {
        // Silence and NAK use up the tries of this inner loop, while any other byte ends the round
        // and starts a new one with fresh tries.
        for (int a = 1;;) {
            put(ENQ);
            unsigned char b = 0;
            const int n = readOne(b, t_[1]);
            if (n == 1 && b == ACK)
                return;
            if (n != 1 || b == NAK) {
                // A silent read has already waited out timeout 1; a NAK comes at once, so the same
                // pause is added before the next ENQ.
                if (n == 1)
                    Nox::Utils::sleep_msec(t_[1]);
                // The count starts at 1, so the fifth unanswered ENQ makes it 6 and ends the
                // exchange.
                if (++a > kEnqTries)
                    giveUp();
                continue;
            }
            // Both sides asked for the line at the same moment. The pause lets the collision pass
            // before ENQ is sent again.
            if (b == ENQ) {
                log().write_log(3, L"Conflict");
                status |= Conflict;
                Nox::Utils::sleep_msec(t_[7]);
            }
            break;
        }
        if (r >= kLineRequests + 1)
            giveUp();
    }
}

bool Ovra20Protocol::sendFrame(const CmdBuf &command, int &status)
{
    Nox::Ports::ByteRanges secret;
    const CmdBuf frame = buildFrame(command, accessPassword(), commandMask_, &secret);
    if (frame.size() > kFrameBuffer)
        raiseError(Result::BadValue, 0, L"");
    for (int a = 1;; ++a) {
        {
            // The ranges are positions in the stuffed frame, not in the command, so they fit the
            // bytes sendData gets.
            Nox::Ports::ScopedDumpMask mask(secret);
            sendData(frame.const_data(), frame.size(), t_[6], -1);
        }
        unsigned char b = 0;
        const int n = readOne(b, t_[3]);
        // Either answer shows the register took the frame: from here on it must
        // never be sent again, whatever fails later.
        if (n == 1 && b == ACK) {
            status &= ~NotAcknowledged;
            return true;
        }
        // ENQ in reply to a repeated frame means the register took an earlier copy, its ACK was
        // lost and it is now offering the answer. False tells doQuery to skip both EOT and the
        // wait for ENQ.
        if (n == 1 && b == ENQ && a > 1) {
            status &= ~NotAcknowledged;
            return false;
        }
        if (a >= kFrameTries)
            giveUp();
    }
}

void Ovra20Protocol::waitForAnswer(int timeout, bool listenOnly, bool &nothing)
{
    nothing = false;
    // A listen leaves the line to a caller's exchange, which takes the pushed data too.
    ScopedReadGiveUp yielding(requirePort(), listenOnly ? std::function<bool()>([this] { return lineWanted(); })
                                                        : std::function<bool()>());
    for (int a = 1;; ++a) {
        const long long start = Nox::Utils::get_tick_count();
        unsigned char b = 0;
        int n;
        // A read may end before its time is up, so it is repeated until the timeout has really
        // passed or, on a listen, until a caller wants the line.
        do {
            n = readOne(b, timeout);
        } while (n != 1 && Nox::Utils::get_tick_count() - start < timeout && !(listenOnly && lineWanted()));
        if (n != 1) {
            if (listenOnly) {
                nothing = true;
                return;
            }
            fail(400, -20);
        }
        if (b == ENQ)
            return;
        // Each foreign byte restarts the timeout, so this count is what bounds the wait on a noisy
        // line.
        if (a >= kForeignBytes)
            fail(388, -20);
    }
}

CmdBuf Ovra20Protocol::acceptAnswer()
{
    // The register's ENQ has already been read on entry, so the first step is to acknowledge it.
    // Repeated ENQs, repeated frames and bad frames share the counter e, and the eleventh such
    // event fails the exchange.
    enum { Acknowledge, WaitStart, Frame } step = Acknowledge;
    int e = 0;
    int a = 1;
    CmdBuf answer;
    for (;;) {
        unsigned char b = 0;
        if (step == Acknowledge) {
            put(ACK);
            a = 1;
            step = WaitStart;
        } else if (step == WaitStart) {
            if (readOne(b, t_[2]) != 1)
                fail(427, -20);
            if (b == STX) {
                step = Frame;
            } else if (b == ENQ) {
                // Another ENQ means our ACK was not heard, so it is sent again.
                if (++e > kBadFrames)
                    fail(537, -20);
                step = Acknowledge;
            } else if (++a > kForeignBytes) {
                fail(423, -20);
            }
        } else {
            answer.clear();
            unsigned char x = 0;
            bool escaped = false, complete = false;
            while (answer.size() <= kFrameBuffer && readOne(b, t_[6]) == 1) {
                // The check takes in each raw byte, DLE and ETX included, before unstuffing. After
                // DLE the next byte is plain data, even if it equals ETX.
                x ^= b;
                if (!escaped && b == DLE) {
                    escaped = true;
                } else if (!escaped && b == ETX) {
                    complete = true;
                    break;
                } else {
                    answer.push_back(b);
                    escaped = false;
                }
            }
            if (complete && readOne(b, t_[6]) == 1) {
                if (b != x) {
                    put(NAK);
                } else {
                    put(ACK);
                    // Silence counts as the end too: the frame is already verified, so a lost EOT
                    // must not cost the answer.
                    if (readOne(b, t_[4]) != 1 || b == EOT)
                        return answer;
                    // The register missed our ACK and is repeating the frame. Its STX has just
                    // been consumed, so reading resumes in the Frame step, which clears the first
                    // copy.
                    if (b == STX) {
                        if (++e > kBadFrames)
                            fail(549, -20);
                        continue;
                    }
                    if (readOne(b, t_[6]) != 1)
                        return answer;
                }
            }
            if (++e > kBadFrames)
                fail(543, -20);
            a = 1;
            step = WaitStart;
        }
    }
}

CmdBuf Ovra20Protocol::doQuery(const CmdBuf &command, int &status, int timeout, int flags)
{
    status = NotAcknowledged;
    const bool listenOnly = flags & ListenOnly;
    unsigned char first = 0;
    if (!listenOnly) {
        dumpCommand(L"send", command);
        first = command.is_empty() ? 0 : command[0];
    }
    if (!enabled_)
        raiseError(Result::NotEnabled, 0, L"");
    if (timeout < 1)
        timeout = t_[5];

    bool answering = false;
    if (!listenOnly) {
        requestLine(status);
        answering = !sendFrame(command, status);
        if (!answering) {
            put(EOT);
            // This command gets no answer, so waiting for one would only run into the timeout.
            if (first == 0x47)
                return CmdBuf();
        }
    }
    // The register's ENQ was already consumed in sendFrame; waiting for another would time out.
    if (answering)
        return readAnswer(first, status, flags);
    return receiveAnswer(first, status, timeout, flags);
}

CmdBuf Ovra20Protocol::receiveAnswer(unsigned char command, int &status, int timeout, int flags)
{
    status &= ~NotAcknowledged;
    bool nothing = false;
    waitForAnswer(timeout, flags & ListenOnly, nothing);
    if (nothing)
        return CmdBuf();
    return readAnswer(command, status, flags);
}

CmdBuf Ovra20Protocol::readAnswer(unsigned char command, int &status, int flags)
{
    const CmdBuf answer = acceptAnswer();
    Nox::Ports::dump(3, L"reply", answer.const_data(), answer.size(), -1);
    return dispatch(answer, command, status, flags);
}

CmdBuf Ovra20Protocol::dispatch(const CmdBuf &answer, unsigned char command, int &status, int flags)
{
    const bool listenOnly = flags & ListenOnly;
    if (answer.is_empty())
        return answer;
    if (answer[0] == kScannerData) {
        const CmdBuf data = answer.mid(1, answer.size());
        deliverScanner(data.const_data(), data.size());
        if (!listenOnly) {
            // Tells exchange that this was not the command's answer and that another frame must be
            // read.
            status |= OtherData;
            return answer;
        }
        const int result = processAnswerError(0, data);
        if ((flags & RaiseDeviceError) && result != 0)
            raiseError(result, 0, L"");
        return data;
    }
    if (answer[0] == kTunnelData) {
        // A tunnel frame is the marker, the tunnel number, the more-data flag and then the
        // payload, so five bytes carry two of payload.
        if (answer.size() < 3) {
            if (!listenOnly)
                status |= OtherData;
            return CmdBuf();
        }
        const int tunnel = answer[1];
        if (tunnel > WiFi)
            return answer;
        if (answer[2] == 1)
            status |= MoreData;
        deliverTunnel(tunnel, answer.const_data() + 3, answer.size() - 3);
        if (listenOnly)
            return answer;
        status |= OtherData;
        return CmdBuf();
    }
    const int result = processAnswerError(command, answer);
    if ((flags & RaiseDeviceError) && result != 0)
        raiseError(result, 0, L"");
    return answer;
}

void Ovra20Protocol::thread_routine()
{
    int pause = kListenPauseMs;
    if (listenNeeded(false) && !lineWanted()) {
        // An error is logged and swallowed, so one failed listen neither ends the thread nor keeps
        // the tunnels from being polled in this pass.
        try {
            query(CmdBuf(), kListenMs, RaiseDeviceError | ListenOnly);
        } catch (Nox::Exception &e) {
            log().write_log(3, L"Ошибка в потоке опроса ККТ [%ls]",
                            Nox::Utils::Encodings::utf8_to_wstr(e.what()).c_str());
        }
        pause = std::min(pause, kListenPauseMs);
    }
    pollTunnels(RaiseDeviceError, false, pause);
    Nox::Utils::sleep_msec(pause);
}

}
}
}
