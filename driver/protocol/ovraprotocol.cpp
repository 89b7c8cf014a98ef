/*
 * Runs commands to the register one at a time and passes on the data it pushes to the scanner
 * handler, the tunnel ports and the fiscal-data proxy. Queries go through runQuery, which takes
 * the line lock, detaches the error handler, calls the derived class's exchange and may resend
 * once after a reconnect. Modes, ports and handlers are atomics because the poll thread reads them
 * while callers change them. init must create the port before open, and runQuery does no exchange
 * until open has succeeded.
 */
#include "ovraprotocol.h"

#include "abstractiodevice.h"
#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "portfactory.h"
#include "strutils.h"
#include "sysutils.h"

#include <algorithm>
#include <map>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// Register error code -> driver result code.
const int kErrors[][2] = {
    {1, -3833}, {8, -3803}, {10, -3804}, {11, -3929}, {12, -3949}, {13, -3950}, {14, -3951},
    {15, -3862}, {16, -3863}, {17, -3952}, {18, -3887}, {19, -3905}, {20, -3895}, {21, -3892},
    {22, -3893}, {24, -17}, {25, -3853}, {26, -3894}, {27, -3954}, {28, -3927}, {30, -3933},
    {31, -3921}, {32, -3922}, {33, -3923}, {61, -3955}, {62, -3956}, {63, -3957}, {64, -3958},
    {65, -3959}, {66, -3960}, {67, -3961}, {68, -3962}, {69, -3963}, {70, -10}, {71, -3938},
    {72, -3939}, {102, -16}, {103, -3807}, {104, -3873}, {105, -3909}, {106, -3932}, {107, -17},
    {108, -3901}, {109, -3902}, {110, -3904}, {111, -3898}, {112, -3900}, {113, -3896},
    {114, -3897}, {115, -3810}, {117, -3906}, {118, -3926}, {119, -4102}, {122, -12},
    {123, -3813}, {124, -3814}, {125, -3815}, {126, -3816}, {127, -3817}, {128, -3818},
    {129, -3819}, {130, -3864}, {132, -3820}, {134, -3835}, {135, -3821}, {136, -3822},
    {137, -3865}, {138, -3908}, {140, -3825}, {141, -3826}, {142, -3964}, {143, -3828},
    {145, -3839}, {146, -3840}, {147, -3841}, {148, -3830}, {149, -3831}, {150, -3832},
    {151, -3836}, {152, -3800}, {154, -3801}, {155, -3802}, {156, -3837}, {157, -3842},
    {158, -3843}, {159, -3844}, {160, -3845}, {162, -3847}, {163, -12}, {164, -3965},
    {165, -3850}, {166, -3834}, {167, -3809}, {168, -3851}, {169, -3852}, {170, -3853},
    {171, -3854}, {172, -3855}, {173, -17}, {175, -4101}, {176, -3866}, {178, -3871},
    {179, -3872}, {180, -3877}, {181, -3878}, {182, -3879}, {183, -3880}, {184, -3881},
    {186, -3907}, {187, -3946}, {188, -3947}, {189, -3948}, {190, -3924}, {191, -3934},
    {200, -3867}, {201, -3868}, {202, -3966}, {207, -3920}, {208, -3928}, {209, -3942},
    {210, -3910}, {211, -3911}, {212, -3912}, {213, -3913}, {214, -3914}, {215, -3915},
    {216, -3916}, {217, -3917}, {218, -3918}, {219, -3919}, {220, -3940}, {221, -3967},
    {222, -3941}, {223, -3969}, {224, -3970}, {225, -3925}, {229, -4012}, {230, -3971},
    {231, -3975}, {232, -3976}, {233, -3977}, {234, -3978}, {235, -3979}, {236, -3980},
    {237, -3981}, {239, -3995}, {240, -3996}, {241, -3997}, {243, -4020}, {245, -4024},
    {246, -4037}, {502, -4034}, {1014, -4035}, {1270, -4036},
};

// Built once from kErrors on first use. Several device codes share a result (24, 107 and 173 all
// give -17), so the mapping cannot be reversed.
const std::map<int, int> &errorMap()
{
    static const std::map<int, int> map = [] {
        std::map<int, int> m;
        for (const auto &e : kErrors)
            m[e[0]] = e[1];
        return m;
    }();
    return map;
}

std::wstring textOf(Nox::Exception &e)
{
    return Nox::Utils::Encodings::utf8_to_wstr(e.what());
}

}

OvraProtocol::OvraProtocol() : pollThread_(AbstractThread::create(this, true))
{
}

OvraProtocol::~OvraProtocol()
{
    // The thread has this object as its routine, so it must not outlive it.
    stopPollThread();
}

void OvraProtocol::init(const Settings &settings)
{
    // reconnectToDevice passes settings_ itself, which needs no copy.
    if (&settings != &settings_)
        settings_ = settings;
    const std::wstring ofd = settings_.value(L"OfdPort").toWString();
    // Only NONE and USB turn the channel off; any other value leaves it on.
    useOfd_ = ofd != L"NONE" && ofd != L"USB";
    const int password = settings_.value(L"AccessPassword").toInt(kDefaultAccessPassword);
    // A negative password skips the conversion, because its sign is what marks that no password
    // bytes are sent.
    accessPassword_ = password < 0 ? password : int(int_to_bcd(password));
    std::wstring kind = settings_.value(L"Port").toWString();
    // Needs setDriverType to have been called before init. Only the kind of port changes; the
    // stored settings keep their value.
    if (kind == L"UDPIP" && driverType_ == FiscalStorage)
        kind = L"TCPIP";
    setPort(Nox::Ports::makePort(kind));
    if (!port_)
        raiseError(Result::InitFailed, 0, L"");
    raiseError(port_->init(settings_), 0, L"");
}

int OvraProtocol::open()
{
    raiseError(requirePort()->open(), 0, L"");
    // Set only once the port is open, and before the poll starts, because runQuery turns exchanges
    // away while it is false.
    enabled_ = true;
    startWaitAsyncIfNeeded();
    return 1;
}

int OvraProtocol::close()
{
    // Waits for a running exchange to end; queries queued behind this call then find enabled_
    // false.
    ScopedCriticalSectionLocker locker(lock_.get());
    raiseError(requirePort()->close(), 0, L"");
    enabled_ = false;
    return 1;
}

void OvraProtocol::reconnectToDevice()
{
    // runQuery calls this with lock_ already held, so the lock must allow the same thread to take
    // it again. It is kept through the pause, 5000 ms by default, and other exchanges wait that
    // long.
    ScopedCriticalSectionLocker locker(lock_.get());
    if (port_)
        port_->close();
    init(settings_);
    Nox::Utils::sleep_msec(reconnectPauseMs_);
    raiseError(requirePort()->open(), 0, L"");
}

bool OvraProtocol::isUseOfd() const
{
    return useOfd_;
}

bool OvraProtocol::isPollRunning() const
{
    // Bit 0 of the flags is set while the thread is not running.
    return !(pollThread_->flags() & 1);
}

void OvraProtocol::startPollThread()
{
    pollThread_->start_thread(0, -1);
}

void OvraProtocol::stopPollThread()
{
    pollThread_->stop_thread();
}

void OvraProtocol::setScannerMode(int mode)
{
    // Stored first, because the start and stop helpers decide by it.
    scannerMode_ = mode;
    if (mode == 1) {
        if (enabled_ && !isPollRunning())
            startWaitAsyncIfNeeded();
    } else {
        stopWaitAsyncIfInactive();
    }
}

// A null proxy does not stop the poll; deliverOfd then drops the data.
void OvraProtocol::setOfdProxy(IOvraOfdProxy *proxy)
{
    ofdProxy_ = proxy;
    if (proxy && enabled_ && !isPollRunning())
        startWaitAsyncIfNeeded();
}

// Open tunnels do not start the poll here, though they keep stopWaitAsyncIfInactive from ending
// it.
void OvraProtocol::startWaitAsyncIfNeeded()
{
    if (scannerMode_ == 1 || isUseOfd())
        startWaitAsync();
}

bool OvraProtocol::scannerNeedsData() const
{
    return scanner_.load() && scannerMode_ != 0;
}

void OvraProtocol::stopWaitAsyncIfInactive()
{
    for (const auto &p : tunnelPort_) {
        OvraRegnPort *port = p;
        // Every state but Closed counts, which is wider than the Open that openTunnel asks for.
        if (port && port->state() != OvraRegnPort::Closed)
            return;
    }
    if (!scannerNeedsData() && !isUseOfd())
        stopWaitAsync();
}

// The index is not checked here: callers must pass 0 to 2.
OvraRegnPort *OvraProtocol::openTunnel(int tunnel) const
{
    OvraRegnPort *port = tunnelPort_[tunnel];
    return port && port->state() == OvraRegnPort::Open ? port : nullptr;
}

bool OvraProtocol::listenNeeded(bool withOfd) const
{
    if (scannerMode_ == 1 || (withOfd && isUseOfd()))
        return true;
    // In mode 2 the register pushes tunnel data, so someone must listen. Mode 1 tunnels are asked
    // by pollTunnels instead.
    for (int t = PinPad; t <= WiFi; ++t)
        if (tunnelMode_[t] == 2 && openTunnel(t))
            return true;
    return false;
}

void OvraProtocol::deliverScanner(const unsigned char *data, int n)
{
    // Copied once, so the null check and the call see the same pointer even if the handler is
    // replaced in between.
    AbstractScannerEventHandler *handler = scanner_;
    if (n <= 0 || scannerMode_ != 1 || !handler)
        return;
    log().write_dmp(2, L"Данные сканера: ", data, n, -1);
    handler->on_data_event(data, n);
}

void OvraProtocol::deliverTunnel(int tunnel, const unsigned char *data, int n)
{
    static const wchar_t *titles[] = {L"Данные пинпада: ", L"Данные модема: ", L"Данные Wi-Fi: "};
    // A number outside 0 to 2 gives a null port, so the data is dropped before titles is indexed.
    OvraRegnPort *port = tunnel >= PinPad && tunnel <= WiFi ? tunnelPort_[tunnel].load() : nullptr;
    if (n <= 0 || !port)
        return;
    log().write_dmp(2, titles[tunnel], data, n, -1);
    port->addData(data, n);
}

void OvraProtocol::deliverOfd(const CmdBuf &data)
{
    IOvraOfdProxy *proxy = ofdProxy_;
    if (data.is_empty() || !proxy)
        return;
    log().write_dmp(2, L"Данные ОФД: ", data.const_data(), data.size(), -1);
    proxy->sendDataToOfd(data);
}

int OvraProtocol::processAnswerError(unsigned char command, const CmdBuf &answer)
{
    // Too short to hold an error byte after the first one, so it counts as success.
    if (answer.size() < 2) {
        lastDeviceError_ = 0;
        return 0;
    }
    const unsigned char first = answer[0];
    int position = 1;
    if ((command == 0x3F && first == 'D') || (command == 0x4D && first == 'M') ||
        (command == 0x74 && first == 'L') || (command == 0xA5 && first == 0) ||
        (command == 0x45 && (answer[1] & 0x0F) <= 7)) {
        // An answer without an error byte: it must not keep the previous command's error.
        lastDeviceError_ = 0;
        return 0;
    }
    // The error normally follows byte 0. Answers to 0xA5 that start with neither 0 nor 'U' carry
    // it in byte 0 itself.
    if (command == 0xA5 && first != 'U')
        position = 0;
    int code = answer[position];
    // Two-byte codes: low byte first, the order of the device error table.
    if (code > 245 && position + 1 < answer.size())
        code += 256 * answer[position + 1];
    return errorOvraToRegn(code);
}

int OvraProtocol::errorOvraToRegn(int code)
{
    // Stored before the lookup, so lastDeviceError also reports numbers the table lacks.
    lastDeviceError_ = code;
    if (code == 0)
        return 0;
    const auto &map = errorMap();
    const auto it = map.find(code);
    if (it != map.end())
        return it->second;
    log().write_log(2, L"Неизвестная ошибка %d (%04Xh) протокола Овра", code, code);
    return Result::Unknown;
}

// Maps the stored number afresh on each call; one that the table lacks gives -199.
int OvraProtocol::lastError()
{
    const int code = lastDeviceError_;
    if (code == 0)
        return 0;
    const auto it = errorMap().find(code);
    return it != errorMap().end() ? it->second : -199;
}

void OvraProtocol::setErrorHandler(AbstractErrorHandler *handler)
{
    // Remembered even without a port, so a later restoreErrorHandler can attach it.
    errorHandler_ = handler;
    restoreErrorHandler();
}

// Leaves errorHandler_ as it is, so that restoreErrorHandler can put it back.
void OvraProtocol::unsetErrorHandler()
{
    if (port_)
        port_->setErrorHandler(nullptr);
}

// Works on the port of the moment, so one made by reconnectToDevice during an exchange gets the
// handler too.
void OvraProtocol::restoreErrorHandler()
{
    if (port_)
        port_->setErrorHandler(errorHandler_);
}

bool OvraProtocol::isConnectionLost()
{
    return port_ && port_->isConnectionLost();
}

// Calls the stored handler directly, so it does not depend on the port having one attached.
void OvraProtocol::raiseConnectionLostIfNeeded()
{
    AbstractErrorHandler *handler = errorHandler_;
    if (handler && isConnectionLost())
        handler->onErrorOccurred(-21);
}

int OvraProtocol::portType()
{
    return requirePort()->clsid();
}

// The tunnels share one pause and are served in order: a silent pin pad sets 500, modem data then
// lowers it to 50, and a Wi-Fi failure after that raises it to 300.
bool OvraProtocol::pollTunnels(int flags, bool stopOnLostLink, int &pause)
{
    static const wchar_t *failures[] = {L"Ошибка запроса данных пинпада [%ls]",
                                        L"Ошибка запроса данных модема [%ls]",
                                        L"Ошибка запроса данных Wi-Fi [%ls]"};
    for (int t = PinPad; t <= WiFi; ++t) {
        if (tunnelMode_[t] != 1 || !openTunnel(t))
            continue;
        try {
            CmdBuf request;
            request.push_back(0xE2);
            request.push_back(static_cast<unsigned char>(t));
            const CmdBuf answer = query(request, kTunnelRequestMs, flags);
            if (answer.size() > 1) {
                // Tunnel bytes start at index 2. An answer of exactly two bytes delivers nothing
                // but still shortens the pause.
                deliverTunnel(t, answer.const_data() + 2, answer.size() - 2);
                pause = std::min(pause, kTunnelDataPauseMs);
            } else if (t == PinPad) {
                pause = kPinPadIdlePauseMs;
            }
        } catch (Nox::Exception &e) {
            // -4101 is the result for device error 175; it stays out of the log but still sets the
            // pause.
            if (e.code() != -4101)
                log().write_log(3, failures[t], textOf(e).c_str());
            // Only a lost link ends the pass, and only if the caller asked for that; after other
            // failures the next tunnel gets its turn.
            if (stopOnLostLink && (e.code() == -21 || e.code() == -1)) {
                pollThread_->request_stop();
                return false;
            }
            pause = kTunnelErrorPauseMs;
        }
    }
    return true;
}

void OvraProtocol::splitFrames(const CmdBuf &data, std::vector<CmdBuf> &pieces,
                               unsigned char special1, unsigned char special2, int doubleLimit,
                               int singleLimit)
{
    pieces.clear();
    CmdBuf piece;
    int count = 0;
    for (int i = 0; i < data.size(); ++i) {
        const unsigned char b = data[i];
        const bool special = b == special1 || b == special2;
        // The limits are compared with count before the byte is added: with singleLimit 3, a run
        // of plain bytes is cut after four. A special byte costs two because escaping doubles it.
        if (special && count <= doubleLimit) {
            count += 2;
        } else if (count <= singleLimit) {
            count += 1;
        } else {
            // The byte that did not fit opens the next piece, so the pieces joined in order give
            // back data.
            pieces.push_back(piece);
            piece.clear();
            count = special ? 2 : 1;
        }
        piece.push_back(b);
    }
    // Empty data yields no pieces at all.
    if (!piece.is_empty())
        pieces.push_back(piece);
}

CmdBuf OvraProtocol::runQuery(const CmdBuf &command, int timeout, int flags, int unsentBit,
                              int retryLogLevel)
{
    // The caller's mask covers this command only, not the protocol's own writes,
    // unless the caller hides the whole exchange.
    Nox::Ports::ByteRanges mask = Nox::Ports::ScopedDumpMask::current();
    const bool hideAll = mask == Nox::Ports::kWholeExchange;
    Nox::Ports::ScopedDumpMask cleared(hideAll ? mask : Nox::Ports::ByteRanges{});
    // Raised before wakeReads, so that a listener woken by it already sees lineWanted.
    ++waitingForLine_;
    // A listen under way gives up the line at once.
    wakeReads();
    ScopedCriticalSectionLocker locker(lock_.get());
    --waitingForLine_;
    // Declared after the lock and so destroyed before it: a lost link is reported with the line
    // still held.
    ScoppedErrorHandlerHelper guard(this);
    commandMask_ = std::move(mask);
    const bool listenOnly = flags & ListenOnly;
    // Tested after the wait for the lock, since close may have run meanwhile. A listen then ends
    // quietly with no data.
    if (!enabled_) {
        if (listenOnly)
            return CmdBuf();
        raiseError(Result::NoLink, 0, L"");
    }
    auto once = [&](int &status) {
        try {
            CmdBuf answer = exchange(command, status, timeout, flags);
            afterExchange(status);
            return answer;
        } catch (...) {
            // A failure of the clean-up is only logged, so the exchange's own exception is the one
            // that reaches the caller.
            try {
                afterExchange(status);
            } catch (Nox::Exception &e) {
                log().write_log(3, L"%ls", textOf(e).c_str());
            }
            throw;
        }
    };
    int status = 0;
    try {
        return once(status);
    } catch (Nox::Exception &e) {
        const int code = e.code();
        // Only these four codes can lead to a resend. The device error table maps to none of them,
        // so a refusal by the register is not repeated.
        if (code != -1 && code != -20 && code != -3 && code != -21)
            throw;
        // Without this bit the register may already have carried out the command, and a resend
        // could do it twice.
        if (!(status & unsentBit)) {
            if (!listenOnly)
                log().write_log(retryLogLevel, L"Данные были отправлены, не повторяем");
            throw;
        }
    }
    log().write_log(retryLogLevel, L"Данные не были отправлены, повторяем");
    reconnectToDevice();
    beforeResend();
    // Cleared so the second attempt reports its own state. If that fails too, the exception goes
    // to the caller with no third try.
    status = 0;
    return once(status);
}

void OvraProtocol::dumpCommand(const wchar_t *title, const CmdBuf &command) const
{
    // runQuery set the caller's mask aside, so it is put back for this one dump.
    Nox::Ports::ScopedDumpMask mask(commandMask_);
    Nox::Ports::dump(3, title, command.const_data(), command.size(), -1);
}

// While this object lives the port has no handler, so no callback can break into an exchange. The
// protocol must outlive it.
ScoppedErrorHandlerHelper::ScoppedErrorHandlerHelper(OvraProtocol *protocol) : protocol_(protocol)
{
    protocol_->unsetErrorHandler();
}

ScoppedErrorHandlerHelper::~ScoppedErrorHandlerHelper()
{
    // Done before the report, so the handler is attached again even if the report throws.
    protocol_->restoreErrorHandler();
    try {
        protocol_->raiseConnectionLostIfNeeded();
    } catch (...) {
        // A handler that throws must not turn an exchange's result into a crash.
        log().write_log(2, L"error handler failed on the lost link");
    }
}

}
}
}
