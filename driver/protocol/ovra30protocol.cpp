/*
 * Runs each command as a numbered task in the register's buffer and collects its result over the
 * packet transport. exchange adds the task, waitForAnswer reads packets and verdictOf turns their
 * status byte into a Verdict, on which exchange returns, waits on or adds the command again. When
 * the link fails, recovery asks for the state of the same task instead of sending the command
 * twice. A result is acknowledged late, just before the next task is added, through ackPending_.
 * Abort also drops the standing asynchronous task, so it is mostly followed by setting that task
 * up again.
 */
#include "ovra30protocol.h"

#include "abstractiodevice.h"
#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "strutils.h"
#include "sysutils.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

const int kDefaultTimeout = 5000;
const int kStoppedWindow = 500;
const int kRecoveryRead = 500;
const int kRecoveryTries = 3;
const int kRecoveryRound = 1000;
const int kOverflowPause = 500;

// Process-wide, as the register's task numbers are.
std::atomic<int> gNextTask{0};

std::wstring title(const wchar_t *format, int id)
{
    return Nox::Utils::String::format(format, id);
}

}

Ovra30Protocol::Ovra30Protocol() = default;

Ovra30Protocol::~Ovra30Protocol()
{
    {
        ScopedCriticalSectionLocker locker(lock_.get());
    }
    // Runs after the lock is released, because the poll thread takes lock_ in its own pass.
    stopPollThread();
}

int Ovra30Protocol::nextTID()
{
    int id = gNextTask.load();
    // A failed exchange reloads id, so two threads cannot take the same number. The old value is
    // returned and the next one stored: at 220 the caller gets 220 and the counter goes to 0.
    while (!gNextTask.compare_exchange_weak(id, id >= kLastTaskId ? 0 : id + 1)) {
    }
    return id;
}

int Ovra30Protocol::open()
{
    const int result = OvraProtocol::open();
    // Makes the next exchange start with an Abort, so tasks left from an earlier session cannot
    // mix with new ones.
    abortNeeded_ = true;
    return result;
}

void Ovra30Protocol::init(const Settings &settings)
{
    ScopedCriticalSectionLocker locker(lock_.get());
    OvraProtocol::init(settings);
    Ovra30Transport::setPort(port());
}

void Ovra30Protocol::splitData(const CmdBuf &data, std::vector<CmdBuf> &pieces)
{
    splitFrames(data, pieces, kEscape, kStart, 234, 235);
}

CmdBuf Ovra30Protocol::query(const CmdBuf &command, int timeout, int flags)
{
    return runQuery(command, timeout, flags, NotSent, 3);
}

void Ovra30Protocol::afterExchange(int status)
{
    // The standing task has brought its data, so a new one is set up for the next push.
    if (status & PushedData)
        reinitWaitAsync(false);
}

int Ovra30Protocol::addCommand(const CmdBuf &command, int task, int flags)
{
    const int password = accessPassword();
    CmdBuf add;
    add.push_back(0xC1);
    // The flags are translated to the packet's own bits: ResultExpected with AddOption2 (0x24)
    // becomes 5.
    add.push_back(static_cast<unsigned char>(((flags & ResultExpected) ? 1 : 0) |
                                             ((flags & AddOption1) ? 2 : 0) |
                                             ((flags & AddOption2) ? 4 : 0)));
    add.push_back(static_cast<unsigned char>(task));
    // The password always takes two bytes here, so a value of -1 goes out as FF FF.
    add.push_back(static_cast<unsigned char>((password >> 8) & 0xFF));
    add.push_back(static_cast<unsigned char>(password & 0xFF));
    add += command;
    // The password and whatever the caller marked in the command stay out of the log.
    Nox::Ports::ByteRanges secret{{3, 2}};
    // Caller ranges count from the start of the command, which sits behind five header bytes, so
    // command byte 0 is packet byte 5.
    for (const auto &r : commandMask_)
        secret.push_back({r.first + 5, r.second});
    Nox::Ports::ScopedDumpMask mask(secret);
    Nox::Ports::dump(4, title(L"add (%02X)", task), add.const_data(), add.size(), -1);
    return write(add, false);
}

int Ovra30Protocol::sendCommand(std::initializer_list<unsigned char> bytes,
                                const std::wstring &title, bool async)
{
    const CmdBuf data{std::vector<unsigned char>(bytes)};
    log().write_dmp(4, title, data.const_data(), data.size(), -1);
    return write(data, async);
}

int Ovra30Protocol::sendReq(int task)
{
    return sendCommand({0xC3, static_cast<unsigned char>(task)}, title(L"req (%02X)", task));
}

void Ovra30Protocol::sendAsyncAck(int task)
{
    sendCommand({0xC2, static_cast<unsigned char>(task)}, title(L"ack async (%02X)", task));
}

void Ovra30Protocol::sendAck(int task)
{
    if (task == -1)
        task = ackPending_;
    // Nothing is sent when no task is pending or when this one was the last acknowledged.
    if (task < 0 || task == lastAcked_)
        return;
    // Recorded before the write, so a failing write does not lead to a second Ack for the same
    // task.
    lastAcked_ = task;
    if (ackPending_ == task)
        ackPending_ = -1;
    sendCommand({0xC2, static_cast<unsigned char>(task)}, title(L"ack (%02X)", task));
}

void Ovra30Protocol::sendAbort(bool rearm)
{
    sendCommand({0xC4}, L"abrt");
    ackPending_ = -1;
    // The Abort removed the standing task, so there is nothing left to acknowledge. asyncArmed_
    // stays as it was, which lets reinitWaitAsync(false) start again from DE.
    asyncTask_ = -1;
    if (rearm)
        reinitWaitAsync(false);
}

// Asks once more for a task reported as stopped, because its result may still be in the buffer.
// Read errors and asynchronous packets are passed over until the 500 ms window ends; with no clear
// status the command is to be added anew.
int Ovra30Protocol::stoppedHandling(int task, CmdBuf &data)
{
    const int req = sendReq(task);
    const long long start = Nox::Utils::get_tick_count();
    while (Nox::Utils::get_tick_count() - start < kStoppedWindow) {
        bool async = false;
        CmdBuf packet;
        try {
            packet = read(kStoppedWindow, async, req);
        } catch (const TransportException &) {
            continue;
        }
        if (async) {
            log().write_log(4, L"Неожиданный асинхронный результат");
            continue;
        }
        const int status = packet.is_empty() ? -1 : packet[0];
        if (status == 0xA3 || status == 0xA4) {
            data = packet;
            sendAbort(true);
            // This is the Verdict enumerator. In Result::NoLink the name stands before ::, where
            // lookup ignores enumerators, so the two do not clash.
            return Result;
        }
        if (status == 0xA5) {
            sendAbort(true);
            // exchange has no case of its own for StoppedAgain, so it ends there as an Unknown
            // error.
            return packet.size() > 1 && packet[1] == task ? StoppedAgain : AddAgain;
        }
        if (status == 0xB3) {
            log().write_log(4, L"TaskID не найден");
            return AddAgain;
        }
    }
    return AddAgain;
}

int Ovra30Protocol::verdictOf(const CmdBuf &packet, int flags, int task, CmdBuf &data)
{
    data = packet;
    if (packet.is_empty())
        return WaitOn;
    const bool result = flags & ResultExpected;
    switch (packet[0]) {
    case 0xA1:
    case 0xA2:
        // An accepted task is enough when the caller expects no result; otherwise the result is
        // still to come.
        return result ? WaitOn : DoneNoAnswer;
    case 0xA3:
    case 0xA4:
        return result ? Result : DoneNoAnswer;
    case 0xA5:
        return stoppedHandling(task, data);
    case 0xA8:
        return WaitOn;
    case 0xB1:
        // The pause gives the register time to free its buffer before the command is added again.
        Nox::Utils::sleep_msec(kOverflowPause);
        return AddAgain;
    case 0xB3:
        log().write_log(4, L"Не найден Task ID = %02X", task);
        return AddAgain;
    case 0xB4:
        if (packet.size() > 1)
            log().write_log(4, L"%ls (Illegal value: %d)", L"Некорректные данные от устройства",
                            int(packet[1]));
        else
            log().write_log(4, L"%ls (Unexpected status: %d)", L"Некорректные данные от устройства",
                            int(packet[0]));
        return NotConnected;
    default:
        log().write_log(4, L"%ls (Unknown status)", L"Нет связи");
        return WaitOn;
    }
}

int Ovra30Protocol::badPacketRecovery(int task, int flags, int timeout, CmdBuf &data)
{
    // First stage, on the current link: up to three Req packets for the task, with errors ignored
    // because the next stage reconnects anyway. Only Req is sent, so a command that has already
    // run is not run again; AddAgain comes back only if the register's status calls for it.
    for (int i = 0; i < kRecoveryTries; ++i) {
        try {
            const int req = sendReq(task);
            bool async = false;
            CmdBuf packet = read(kRecoveryRead, async, req);
            if (async) {
                data = packet;
                return AsyncAnswer;
            }
            const int v = verdictOf(packet, flags, task, data);
            if (v != WaitOn)
                return v;
        } catch (const TransportException &) {
        } catch (const Nox::Exception &) {
        }
    }
    reconnectToDevice();
    // Second stage, after reconnecting, with the full timeout counted afresh. Each round sends one
    // Req and reads for up to a second.
    const long long start = Nox::Utils::get_tick_count();
    while (Nox::Utils::get_tick_count() - start < timeout) {
        const int req = sendReq(task);
        const long long round = Nox::Utils::get_tick_count();
        while (Nox::Utils::get_tick_count() - round < kRecoveryRound) {
            bool async = false;
            CmdBuf packet;
            try {
                packet = read(kRecoveryRead, async, req);
            } catch (const TransportException &e) {
                // A packet with another ID may be followed by ours, so the round goes on; other
                // transport errors end it and lead to a new Req.
                if (e.code() == ForeignPacket)
                    continue;
                break;
            }
            if (async) {
                data = packet;
                return AsyncAnswer;
            }
            const int v = verdictOf(packet, flags, task, data);
            if (v != WaitOn)
                return v;
        }
    }
    log().write_log(3, L"EC_NOT_CONNECT %02X %d %d", task, flags, 3);
    raiseError(Result::NoLink, 0, L"");
    return NotConnected;
}

int Ovra30Protocol::waitForAnswer(int task, int flags, int timeout, int packetId, CmdBuf &data)
{
    if (flags & NoWait)
        return DoneNoAnswer;
    // A listen leaves the line to a caller's exchange, which takes the pushed data too.
    struct Yielding {
        std::function<bool()> &when;
        // Runs on every way out, exceptions included. A condition left behind would make a later
        // command's reads give way as if they were a listen.
        ~Yielding() { when = nullptr; }
    } yielding{yieldWhen_};
    if (flags & ListenOnly)
        yieldWhen_ = [this] { return lineWanted(); };
    const long long start = Nox::Utils::get_tick_count();
    while (Nox::Utils::get_tick_count() - start < timeout) {
        bool async = false;
        CmdBuf packet;
        try {
            packet = read(timeout, async, packetId);
        } catch (const TransportException &e) {
            switch (e.code()) {
            case NoStart:
                // Silence is a normal end for a listen; a command keeps reading until its timeout.
                if (flags & (ListenOnly | AddOption2))
                    return DoneNoAnswer;
                continue;
            case ForeignPacket:
                continue;
            case TooLong:
                log().write_log(3, L"Неверная длина данных");
                return NotConnected;
            case PortFailure:
            case EmptyPacket:
                return badPacketRecovery(task, flags, timeout, data);
            default:
                log().write_log(3, L"%ls (%d)", L"Нет связи", e.code());
                return badPacketRecovery(task, flags, timeout, data);
            }
        } catch (Nox::Exception &e) {
            log().write_log(3, L"%ls", Nox::Utils::Encodings::utf8_to_wstr(e.what()).c_str());
            break;
        }
        if (async) {
            data = packet;
            // Asynchronous packets carry a task number in their second byte. Those of this task or
            // the standing one are accepted, status A7 is accepted for any task, and the rest are
            // skipped.
            if (packet.size() > 1 && (packet[1] == task || packet[1] == asyncTask_))
                return AsyncAnswer;
            if (!packet.is_empty() && packet[0] == 0xA7)
                return AsyncA7;
            continue;
        }
        const int v = verdictOf(packet, flags, task, data);
        if (v != WaitOn)
            return v;
    }
    if (flags & ListenOnly)
        return DoneNoAnswer;
    // Time ran out without a verdict, so the task's state is asked for before the link is given
    // up.
    return badPacketRecovery(task, flags, timeout, data);
}

void Ovra30Protocol::processError(unsigned char command, const CmdBuf &answer, int flags)
{
    const int result = processAnswerError(command, answer);
    if (result == 0)
        return;
    // Sent before the error is raised, because raising may leave the function.
    sendAbort(true);
    if (flags & RaiseDeviceError)
        raiseError(result, 0, L"");
}

CmdBuf Ovra30Protocol::exchange(const CmdBuf &command, int &status, int timeout, int flags)
{
    status = NotSent;
    const bool listenOnly = flags & ListenOnly;
    if (!enabled_)
        raiseError(Result::NotEnabled, 0, L"");
    if (!listenOnly)
        dumpCommand(L"send", command);
    if (timeout < 1)
        timeout = kDefaultTimeout;
    const long long begun = Nox::Utils::get_tick_count();
    if (abortNeeded_) {
        // Must come before the task is added, or the Abort would remove the new command as well.
        sendAbort(true);
        abortNeeded_ = false;
    }
    // A listen adds no task, so it waits on the standing task's Req; a command replaces this with
    // the ID of its own packet.
    int packetId = asyncRequest_ >= 0 ? int(asyncRequest_) : 0;
    int task = 0;
    const unsigned char first = command.is_empty() ? 0 : command[0];
    // Without this flag verdictOf ends the wait as soon as the task is accepted, and no Ack is
    // left pending.
    if (first == 0x47)
        flags &= ~ResultExpected;
    auto add = [&] {
        if (listenOnly)
            return;
        // Every attempt gets a new number, so packets about the earlier one are not taken for this
        // one.
        task = nextTID();
        if (ackPending_ >= 0)
            sendAck(-1);
        try {
            packetId = addCommand(command, task, flags);
        } catch (const TransportException &e) {
            raiseError(Result::BadValue, 0, Nox::Utils::Encodings::utf8_to_wstr(e.what()));
        }
        // The Ack goes out later, with the next command or when the standing task is set up again.
        if (flags & ResultExpected)
            ackPending_ = task;
    };
    add();
    // From here on the command counts as sent; an error before this point leaves NotSent set for
    // the caller.
    status &= ~NotSent;
    for (;;) {
        CmdBuf data;
        switch (waitForAnswer(task, flags, timeout, packetId, data)) {
        case WaitOn:
            continue;
        case AddAgain:
            // The lost task was the standing one, so that is set up again; add() does nothing on a
            // listen.
            if (asyncRequest_ == packetId)
                reinitWaitAsync(false);
            add();
            continue;
        case AsyncAnswer:
        case AsyncA7:
            if (data.size() < 2)
                raiseError(Result::BadDeviceData, 0, L"");
            // Asynchronous packets have a status byte and a task number before the data; a direct
            // result below has only the status byte.
            data.remove(0, 2);
            break;
        case NotConnected:
            log().write_log(3, L"EC_NOT_CONNECT irERROR");
            raiseError(Result::NoLink, 0, L"");
            break;
        case DoneNoAnswer:
            errorOvraToRegn(0);
            return CmdBuf();
        case Result:
            if (data.is_empty())
                raiseError(Result::BadDeviceData, 0, L"");
            data.remove(0, 1);
            break;
        default:
            raiseError(Result::Unknown, 0, L"");
        }
        Nox::Ports::dump(3, L"reply", data.const_data(), data.size(), -1);
        if (data.is_empty()) {
            // A register that keeps answering with nothing must not hold the caller forever.
            if (Nox::Utils::get_tick_count() - begun >= timeout)
                raiseError(Result::BadDeviceData, 0, L"");
            log().write_log(3, L"Нет данных, ждем дальше");
            continue;
        }
        // Pushed data can arrive while a command is waiting. It is delivered, and the loop goes on
        // until the command's own answer comes.
        if (deliverPushed(data)) {
            status |= PushedData;
            if (listenOnly)
                return data;
            continue;
        }
        // Done before the answer is checked, since processError may raise and skip whatever
        // follows it.
        startWaitAsyncIfNeeded();
        processError(first, data, flags);
        return data;
    }
}

}
}
}
