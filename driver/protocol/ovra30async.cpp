// The background channel of protocol version 3: the standing asynchronous task,
// the poll thread and the delivery of the data the register pushes.
#include "ovra30protocol.h"

#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "strutils.h"
#include "sysutils.h"

#include <algorithm>

namespace Nox {
namespace Regn {
namespace Ovra {

void Ovra30Protocol::reinitWaitAsync(bool force)
{
    ScopedCriticalSectionLocker locker(lock_.get());
    if (!asyncArmed_ && !force && !enabled_)
        return;
    if (!listenNeeded(true))
        return;
    log().write_log(3, L"Инициализация асинхронного запроса");
    // The last command's result is acknowledged before a new task enters the register's buffer.
    sendAck(-1);
    const int previous = asyncTask_;
    if (previous >= 0 && asyncArmed_)
        sendAsyncAck(previous);
    // The two numbers alternate, so a late packet of the old task can be told from the new one.
    // Both lie above kLastTaskId (220, or DC), so nextTID never hands them out.
    const int task = previous == 0xDE ? 0xDF : 0xDE;
    asyncTask_ = task;
    sendCommand({0xC1, 0x05, static_cast<unsigned char>(task)},
                Nox::Utils::String::format(L"add async (%02X)", task), true);
    // A listen waits for packets under this ID, because exchange starts from asyncRequest_.
    asyncRequest_ = sendReq(task);
    asyncArmed_ = true;
}

void Ovra30Protocol::startWaitAsync()
{
    if (isPollRunning())
        return;
    idle_ = 0;
    // Set up before the thread starts, so that its first listen already has a request to wait on.
    reinitWaitAsync(true);
    startPollThread();
}

void Ovra30Protocol::stopWaitAsync()
{
    {
        // Under the lock, so these packets never land inside a running exchange.
        ScopedCriticalSectionLocker locker(lock_.get());
        if (enabled_) {
            // A failing Ack skips the Abort; neither failure stops the stopping.
            try {
                if (asyncArmed_ && asyncTask_ >= 0)
                    sendAsyncAck(asyncTask_);
                sendAbort(false);
            } catch (Nox::Exception &e) {
                log().write_log(3, L"%ls", Nox::Utils::Encodings::utf8_to_wstr(e.what()).c_str());
            } catch (const TransportException &e) {
                log().write_log(3, L"%ls", Nox::Utils::Encodings::utf8_to_wstr(e.what()).c_str());
            }
        }
        // Cleared even when the packets above failed, so a later start does not acknowledge a task
        // from this session.
        asyncTask_ = -1;
        asyncArmed_ = false;
    }
    // Outside the lock scope, because a pass of the thread takes lock_ itself to repeat its Req.
    stopPollThread();
}

bool Ovra30Protocol::deliverPushed(const CmdBuf &data)
{
    // Needs at least one byte, which exchange checks first. False means the packet is the
    // command's own answer; true makes exchange wait on, or ends a listen.
    switch (data[0]) {
    case kScannerData:
        deliverScanner(data.const_data() + 1, data.size() - 1);
        return true;
    case kTunnelData:
        if (data.size() >= 2 && data[1] <= WiFi)
            deliverTunnel(data[1], data.const_data() + 3, data.size() - 3);
        return true;
    case kOfdData:
        deliverOfd(data.mid(1, data.size()));
        return true;
    default:
        return false;
    }
}

void Ovra30Protocol::thread_routine()
{
    int pause = kListenPauseMs;
    if (listenNeeded(true) && !lineWanted()) {
        try {
            // The idle count adds up pauses, not clock time. At 20 per empty listen, 251 of them
            // give 5020 and pass the limit, and the next pass repeats the Req for the standing
            // task.
            if (idle_ > kAsyncIdle && asyncArmed_) {
                ScopedCriticalSectionLocker locker(lock_.get());
                asyncRequest_ = sendReq(asyncTask_);
                idle_ = 0;
            }
            const CmdBuf data = query(CmdBuf(), kListenMs, RaiseDeviceError | ListenOnly);
            pause = std::min(pause, kListenPauseMs);
            if (!data.is_empty())
                idle_ = 0;
            else
                idle_ += pause;
        } catch (Nox::Exception &e) {
            log().write_log(3, L"Ошибка в потоке опроса ККТ [%ls]",
                            Nox::Utils::Encodings::utf8_to_wstr(e.what()).c_str());
            // These two codes end the thread for good; other errors only lengthen the pause before
            // the next try.
            if (e.code() == -21 || e.code() == -1) {
                pollThread_->request_stop();
                return;
            }
            pause = kListenErrorPauseMs;
        } catch (const TransportException &e) {
            log().write_log(3, L"Ошибка в потоке опроса ККТ [%ls]",
                            Nox::Utils::Encodings::utf8_to_wstr(e.what()).c_str());
            pause = kListenErrorPauseMs;
        }
    }
    if (!pollTunnels(RaiseDeviceError | ResultExpected, true, pause))
        return;
    Nox::Utils::sleep_msec(pause);
}

}
}
}
