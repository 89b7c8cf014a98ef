// The register driver's core: life cycle, the single exchange with its
// recoveries, register reads, modes and the wait for the end of a report.
#include "ovradrv.h"

#include "answer.h"
#include "driverclock.h"
#include "encodings.h"
#include "noxerror.h"
#include "noxlog.h"
#include "ovracodes.h"
#include "ovraprotocol.h"
#include "ovraregnport.h"
#include "portdump.h"
#include "propertyid.h"

#include <algorithm>

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

// Registers whose read answers quickly; every other read may run a long count.
bool isQuickRegister(int number)
{
    // A number missing from this list only gets the longer wait in `getReg`; a slow register added
    // here by mistake would be given up on after 5 seconds.
    static const int quick[] = {26, 27, 43, 44, 45, 47, 48, 51, 52, 53, 54};
    return std::find(std::begin(quick), std::end(quick), number) != std::end(quick);
}
constexpr int kQuickRegisterMs = 5000;
constexpr int kSlowRegisterMs = 45000;

// Takes the register's own error number, not a driver result code. The gaps are deliberate in
// effect: 220 to 230, 237 and 238 give false, and so does the 0 that `recover` passes when the
// failure is not the register's last error.
bool needsDiagnosticReads(int deviceError)
{
    return (deviceError >= 211 && deviceError <= 219) || (deviceError >= 231 && deviceError <= 236) ||
           (deviceError >= 239 && deviceError <= 241);
}

// Mode bytes while a report or print run is in progress, by report type.
int runningModeByte(int reportType)
{
    // Type 1 is settled in `isReportInProgress` before this is called, because it has two running
    // bytes. The default covers the rest: 22 to 33 and -2 give 0x26, so type 25 runs under 0x26,
    // while an unlisted type such as 9 gives 0x27.
    switch (reportType) {
    case 0: case 34: case 35: case 36:
        return 0x23;
    case 2: case 7: case 8: case 10: case 11: case 42: case 47: case 48: case 49:
        return 0x22;
    case 3: case 4: case 5: case 6:
        return 0x25;
    case -1:
        return 0x71;
    default:
        return (reportType >= 22 && reportType <= 33) || reportType == -2 ? 0x26 : 0x27;
    }
}

// Printer state flags of the state word's high byte, in the order they are reported.
struct PrinterFault {
    // Tested against the state word already shifted right by 8, so the masks are those of one
    // byte.
    int bit;
    int code;
    // Such a row is skipped for other models, where the bit raises nothing.
    bool model27Only;
};
// The order is also the priority, since `waitEOR` raises the first match: flags 0x03 report
// NoPaper and the missing link stays unmentioned.
const PrinterFault kPrinterFaults[] = {
    {0x01, Result::NoPaper, false},
    {0x02, Result::NoPrinterLink, false},
    {0x04, Result::PrinterFailure, false},
    {0x08, Result::CutterFailure, false},
    {0x10, Result::PrintHeadOverheat, false},
    {0x20, Result::DocPrinterBufferEmpty, true},
    {0x40, Result::DocPrinterBufferFull, true},
};
constexpr int kDocumentPrinterModel = 27;

// Marks the commands a recovery sends itself, until released.
class Recovering
{
public:
    // The former value is kept rather than assumed false, so a guard inside another one does not
    // end the outer recovery early.
    explicit Recovering(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Recovering() { release(); }
    // Can be called before the scope ends and again by the destructor; both write the same
    // remembered value. `fixRecovery` needs the early call to repeat the command with recoveries
    // allowed again.
    void release() { flag_ = was_; }

private:
    bool &flag_;
    bool was_;
};

// Bytes 2 to 5 of the mode entry hold the password: never in a dump.
const Nox::Ports::ByteRanges kModePasswordBytes{{2, 4}};

}  // namespace

// The ports are built in the body because they receive `this` and are then wired into the
// protocol, which the initializer list has already stored. The password starts as the factory one,
// so a mode can be entered before `setMode` has supplied another.
OvraDrv::OvraDrv(Model model, int flags, const Tables *tables, OvraProtocol *protocol)
    : tables_(tables), model_(model), flags_(flags), protocol_(protocol), modePassword_(kFactoryUserPassword),
      clock_(DriverClock::system())
{
    pinPad_.reset(new OvraRegnPinPadPort(this));
    modem_.reset(new OvraRegnModemPort(this));
    wifi_.reset(new OvraRegnWiFiPort(this));
    protocol_->setPinPadDevice(pinPad_.get());
    protocol_->setModemDevice(modem_.get());
    protocol_->setWiFiDevice(wifi_.get());
    protocol_->setDriverType(OvraProtocol::Classic);
}

// The members go in reverse order: settings, then the protocol with its poll
// thread, and only then the ports that thread writes into.
OvraDrv::~OvraDrv() = default;

void OvraDrv::setClock(DriverClock *clock)
{
    // Null puts the system clock back, so the waits below can use the pointer without a check.
    clock_ = clock ? clock : DriverClock::system();
}

void OvraDrv::setErrorHandler(AbstractErrorHandler *handler)
{
    protocol_->setErrorHandler(handler);
}

bool OvraDrv::isFlag(int bits) const
{
    // One common bit is enough: with flags 0x201, asking for 0x300 gives true, and asking for 0
    // gives false.
    return (flags_ & bits) != 0;
}

bool OvraDrv::isModel(int model) const
{
    return model_ == model;
}

bool OvraDrv::canPrintTextDblWidth() const
{
    return true;
}

bool OvraDrv::isFZ54() const
{
    return isFlag(0x200);
}

// One call with three uses: a negative `how` only asks, a positive one opens and zero closes. The
// result of opening tells whether this call did it, so true means opened now and false means it
// was open already.
bool OvraDrv::enable(int how)
{
    if (how < 0)
        return protocol_->isEnabled();
    if (how > 0) {
        if (protocol_->isEnabled())
            return false;
        protocol_->open();
        return true;
    }
    // The exchange is closed first, then the asynchronous wait is stopped; false is the state
    // after closing.
    protocol_->close();
    protocol_->stopWaitAsync();
    return false;
}

bool OvraDrv::isEnable() const
{
    return protocol_->isEnabled();
}

int OvraDrv::setSettings(const Settings &settings)
{
    // The caller may pass the driver's own settings to apply them again: the copy is skipped, but
    // the protocol is still initialised below.
    if (&settings != &settings_)
        settings_ = settings;
    protocol_->init(settings_);
    return 0;
}

bool OvraDrv::isConnectionLost()
{
    return protocol_->isConnectionLost();
}

void OvraDrv::splitData(const CmdBuf &data, std::vector<CmdBuf> &pieces)
{
    protocol_->splitData(data, pieces);
}

int OvraDrv::lastError(Properties &)
{
    return protocol_->lastError();
}

CmdBuf OvraDrv::toOvra(const std::wstring &text) const
{
    // The buffer gets its full size before the conversion, one byte for each wide character,
    // because `wideToOvra` writes into it through a pointer.
    CmdBuf bytes(int(text.size()));
    wideToOvra(text, bytes.data(), bytes.size(), language(), isFZ54());
    return bytes;
}

// Scans the model's list for the number and returns its row, or null when the model has no tables,
// the kind is neither 1 nor 3, or the number is absent. The lists carry no length: a row with a
// negative id ends them, so each table must have one.
const Trfk *OvraDrv::getTrfk(int kind, int number) const
{
    enum { CaptionList = 1, ValueList = 3 };
    if (!tables_)
        return nullptr;
    const Trfk *row = kind == CaptionList ? tables_->captionList : kind == ValueList ? tables_->valueList : nullptr;
    for (; row && row->id >= 0; ++row)
        if (row->id == number)
            return row;
    return nullptr;
}

bool OvraDrv::isValueSupported(int number, Properties &) const
{
    return getTrfk(3, number) != nullptr;
}

bool OvraDrv::isCaptionSupported(int number, Properties &) const
{
    return getTrfk(1, number) != nullptr;
}

// The exchange --------------------------------------------------------------

namespace {

// The answer code a command's answer begins with; 0: any (answers whose
// first byte may be the error itself).
int answerCodeOf(unsigned char command)
{
    // Named here for the switch: command 0x74 answers with 'L' instead of the usual 'U'.
    enum { DataLog = 0x74 };
    switch (command) {
    case Command::Status:
        return 'D';
    case Command::CashSumm:
        return 'M';
    case DataLog:
        return 'L';
    case Command::DeviceMetrics:
        return 0;
    default:
        return 'U';
    }
}

// Another command's answer (a status where a register read was asked, a
// confirmation where data was) must not be decoded as this one's: its fields
// would pass for values. Nor may a confirmation cut before its error byte pass
// for one without error.
void checkAnswerCode(const CmdBuf &command, const CmdBuf &answer)
{
    // With no first byte on either side there is nothing to compare, so an empty answer passes
    // through to the caller.
    if (command.size() == 0 || answer.size() == 0)
        return;
    const int expected = answerCodeOf(command[0]);
    if (expected == 0)
        return;
    // For example, a Status command expects 'D'; an answer that starts with 'U' is logged and
    // raised as BadDeviceData.
    if (answer[0] != expected) {
        log().write_log(2, L"Ответ на команду %02Xh с кодом %02Xh вместо %02Xh", command[0], answer[0], expected);
        raiseError(Result::BadDeviceData, Param::None, L"");
    }
    if (expected == 'U' && answer.size() < 2) {
        log().write_log(2, L"Ответ на команду %02Xh без байта ошибки", command[0]);
        raiseError(Result::BadDeviceData, Param::None, L"");
    }
}

}  // namespace

// Sends the command until it is answered, the busy time runs out or another error appears. That
// other error goes to `recover`, which may call this method again with a stage bit added to
// `flags`; those bits are what ends the mutual recursion.
CmdBuf OvraDrv::query(const CmdBuf &command, int flags, int timeout)
{
    // Taken once, before the first attempt, so the time spent in the exchanges counts towards the
    // limit as well as the pauses.
    const long long busyUntil = clock_->now() + kBusyLimitMs;
    for (;;) {
        std::exception_ptr failure;
        int code = 0;
        try {
            CmdBuf answer = protocol_->query(command, timeout, flags);
            // Raw commands go out as the caller wrote them and come back unread.
            if ((flags & RaiseError) && !(flags & ListenOnly))
                checkAnswerCode(command, answer);
            return answer;
        } catch (const Nox::Exception &e) {
            // Kept as a pointer so that the pause or the recovery runs outside the handler, and
            // the original exception can still be rethrown with its type and text.
            failure = std::current_exception();
            code = e.code();
        }
        if (code != Result::PreviousNotFinished) {
            // What a recovery sends itself is not recovered again: a register
            // that keeps failing would otherwise recurse without end.
            if (recovering_)
                std::rethrow_exception(failure);
            return recover(command, flags, timeout, failure, code);
        }
        // The register still works on the previous command: ask again, bounded.
        if (clock_->now() >= busyUntil)
            std::rethrow_exception(failure);
        clock_->sleep(kBusyPauseMs);
    }
}

// Chooses by the register's own error number. An interrupted Z report and a storage error have
// recoveries that can repeat the command; anything else ends in the original error, after extra
// reads for some numbers.
CmdBuf OvraDrv::recover(const CmdBuf &command, int flags, int timeout, std::exception_ptr error, int code)
{
    // The register's last error counts only when this failure is that error: a
    // lost link after an earlier refusal must not start a recovery.
    const int deviceError = protocol_->lastError() == code ? protocol_->lastDeviceError() : 0;
    if (deviceError == DeviceError::ZReportInterrupted)
        return fixRecovery(command, flags, timeout, ModeZReport, [this] { doPrintZReport(); },
                           Result::ZReportInterrupted);
    if (deviceError == DeviceError::StorageError)
        return storageRecovery(command, flags, timeout);
    if (needsDiagnosticReads(deviceError))
        diagnosticReads();
    // The diagnostic reads change nothing for the caller: it still gets the first failure.
    std::rethrow_exception(error);
}

// Works in stages remembered in `flags`. The first failure continues the print and repeats the
// command, the second runs `fix` in `fixMode` and repeats it, the third raises `stopCode`. With
// the default flags 5 the command goes out again with 0x85, then with 0x185.
CmdBuf OvraDrv::fixRecovery(const CmdBuf &command, int flags, int timeout, int fixMode,
                            const std::function<void()> &fix, int stopCode)
{
    // Tested before the first-stage bit, because by then both bits are set.
    if (flags & SecondRecoveryDone)
        raiseError(stopCode, Param::None, L"");
    if (!(flags & FirstRecoveryDone)) {
        try {
            // Lives only inside the `try`, so the flag is back before the command is repeated and
            // that repeat can reach the second stage.
            Recovering guard(recovering_);
            doContinuePrint();
        } catch (...) {
            // Not fatal: the repeated command shows whether the register is still stuck.
            log().write_log(2, L"Продолжение печати не удалось");
        }
        return query(command, flags | FirstRecoveryDone, timeout);
    }
    // These two refusals do not stop the recovery; the repeated command is left to decide. Any
    // other error from the mode change or the fix goes to the caller.
    auto tolerated = [](const Nox::Exception &e) {
        return e.code() == Result::NotInThisMode || e.code() == Result::WrongPassword;
    };
    Recovering guard(recovering_);
    // Remembered so that the repeated command meets the mode it was first sent in.
    const int before = doGetCurrentMode();
    try {
        // `doSetMode` starts with a mode reset, so it is skipped when the register is already in
        // the right mode.
        if (before != fixMode)
            doSetMode(fixMode);
        fix();
    } catch (const Nox::Exception &e) {
        if (!tolerated(e))
            throw;
    }
    // The mode is read again rather than assumed, since the fix itself may have changed it or the
    // entry may have been refused.
    if (doGetCurrentMode() != before) {
        try {
            doSetMode(before);
        } catch (const Nox::Exception &e) {
            if (!tolerated(e))
                throw;
        }
    }
    // With the flag still set, a new failure would be rethrown by `query` as it is and never
    // become `stopCode`.
    guard.release();
    return query(command, flags | SecondRecoveryDone, timeout);
}

// The single-stage variant: continue the print and repeat the command once. It shares the
// first-stage bit with `fixRecovery`, so a command already repeated by either of them ends here
// with ReportInterrupted.
CmdBuf OvraDrv::printRecovery(const CmdBuf &command, int flags, int timeout)
{
    if (flags & FirstRecoveryDone)
        raiseError(Result::ReportInterrupted, Param::None, L"");
    try {
        Recovering guard(recovering_);
        doContinuePrint();
    } catch (...) {
        raiseError(Result::ReportInterrupted, Param::None, L"");
    }
    return query(command, flags | FirstRecoveryDone, timeout);
}

// The error only says that the storage failed; the reason is read from the LastCommand register.
// Depending on it, the method raises a specific result, repeats the command through a recovery, or
// raises Unknown.
CmdBuf OvraDrv::storageRecovery(const CmdBuf &command, int flags, int timeout)
{
    CmdBuf state;
    try {
        // Without the guard a storage error on this read would start this same recovery again.
        Recovering guard(recovering_);
        state = getReg(Register::LastCommand, 0, 0);
    } catch (const Nox::Exception &) {
        raiseError(Result::Unknown, Param::None, L"");
    }
    const Answer answer(state);
    const int storageCode = int(answer.binary(4, 2));
    // Both ends of a range belong to it: 0x0108 and 0x0109 both give DiscountNotAllowed.
    struct Simple {
        int first, last, code;
    };
    static const Simple simple[] = {
        {0x0101, 0x0102, Result::TooManyRegistrations}, {0x0103, 0x0103, Result::BadTaxSystem},
        {0x010A, 0x010A, Result::BadTaxSystem},         {0x0104, 0x0104, Result::BadTaxRate},
        {0x0105, 0x0105, Result::BadPaymentType},       {0x0106, 0x0106, Result::BadGoodsCodeType},
        {0x0107, 0x0107, Result::ExciseNotAllowed},     {0x0108, 0x0109, Result::DiscountNotAllowed},
        {0x0302, 0x0302, Result::StorageFatal},         {0x0303, 0x0303, Result::DocumentReadInterrupted},
    };
    for (const Simple &row : simple)
        if (storageCode >= row.first && storageCode <= row.last)
            raiseError(row.code, Param::None, L"");
    // A rejected fiscal property: the description names its tag. Code 0x020B does not read the tag
    // from the answer and reports 1205.
    if (storageCode >= 0x0201 && storageCode <= 0x020B) {
        enum { PaymentAddressTag = 1205 };
        int tag = PaymentAddressTag;
        if (storageCode != 0x020B) {
            tag = int(answer.binary(6, 2));
            // The storage may not name the tag: the write command carries it, low byte first.
            if (tag == 0 && command.size() >= 6 && command[0] == Command::WriteFiscalProperty)
                tag = command[4] | (command[5] << 8);
        }
        const std::wstring text = ErrorTexts::regn(Result::FiscalPropertyFailed);
        wchar_t description[160];
        swprintf(description, sizeof description / sizeof *description, L"%ls (%d)", text.c_str(), tag);
        raiseError(Result::FiscalPropertyFailed, Param::None, description);
    }
    // An unfinished operation: byte 6 of the answer tells which one, and so which fix and which
    // mode finish it.
    if (storageCode == 0x0301) {
        switch (answer.byte(6)) {
        case 1:
            return fixRecovery(command, flags, timeout, ModeFiscalStorage, [this] { doEKLZActivate(); },
                               Result::RegistrationReportInterrupted);
        case 2:
            return fixRecovery(command, flags, timeout, ModeRegistration, [this] { doOpenShift(L"", 0); },
                               Result::ShiftOpenInterrupted);
        case 3:
            // No repeat here: the caller learns at once that the closing was interrupted.
            raiseError(Result::ChequeCloseInterrupted, Param::None, L"");
            break;
        case 5:
            return fixRecovery(command, flags, timeout, ModeFiscalStorage, [this] { doEKLZCloseArchive(); },
                               Result::StorageCloseInterrupted);
        case 6:
            return fixRecovery(command, flags, timeout, ModeXReport, [this] { doPrintReportAccountingState(); },
                               Result::StateReportInterrupted);
        default:
            return printRecovery(command, flags, timeout);
        }
    }
    raiseError(Result::Unknown, Param::None, L"");
    return CmdBuf();
}

// Only the exchange log keeps these answers, for the service engineer.
void OvraDrv::diagnosticReads()
{
    // These reads follow an error, so they may well fail too; the guard keeps such a failure from
    // starting another recovery.
    Recovering guard(recovering_);
    try {
        getReg(Register::DiagnosticState, 0, 0);
        const CmdBuf parts = getReg(Register::DiagnosticParts, 0, 0);
        const int count = Answer(parts).byte(3);
        // Part 0 was the read above, which also gave the count in byte 3. A count of 3 adds parts
        // 1 and 2; a count of 0 or 1 adds none.
        for (int part = 1; part < count; ++part)
            getReg(Register::DiagnosticParts, part, count);
    } catch (const Nox::Exception &e) {
        log().write_log(2, L"Диагностика ККТ не прочитана (%d)", e.code());
    }
}

CmdBuf OvraDrv::getReg(int number, int parameter1, int parameter2)
{
    CmdBuf command;
    command.push_back(Command::ReadRegister);
    appendByte(command, number, Param::None);
    appendByte(command, parameter1, Param::None);
    appendByte(command, parameter2, Param::None);
    return query(command, kDefaultFlags, isQuickRegister(number) ? kQuickRegisterMs : kSlowRegisterMs);
}

// Modes ------------------------------------------------------------------------

int OvraDrv::getState()
{
    const CmdBuf answer = query(commandOf({Command::ShortStatus}));
    const Answer a(answer);
    // Low byte the mode, high byte the printer flags: bytes 0x23 and 0x01 give 0x0123. `waitEOR`
    // takes the word apart the same way.
    return a.byte(1) + 256 * a.byte(2);
}

int OvraDrv::state(Properties &)
{
    return getState();
}

int OvraDrv::doGetCurrentMode()
{
    const CmdBuf answer = query(commandOf({Command::ShortStatus}));
    // Only the mode number stays: 0x23, mode 3 with a report running, gives 3.
    return Answer(answer).byte(1) & 0x0F;
}

// Leaves the current mode with a reset and then enters the new one with `modePassword_`.
// ModeSelect is the state after the reset, so it needs no entry and no password.
void OvraDrv::doSetMode(int mode)
{
    // Built first: a password the entry cannot carry leaves the mode as it is.
    CmdBuf entry;
    if (mode != ModeSelect) {
        entry.push_back(Command::EnterMode);
        appendByte(entry, mode, Param::None);
        appendBcd(entry, modePassword_, 4, Param::Password);
    }
    try {
        query(commandOf({Command::ResetMode}));
    } catch (const Nox::Exception &e) {
        // A register locked for the fiscal-memory password still takes the entry to mode 5.
        if (!(e.code() == Result::FiscalMemoryLocked && mode == ModeFiscalMemory))
            throw;
    }
    if (mode == ModeSelect)
        return;
    // Set just before the entry goes out and dropped at the end of the method, so the reset above
    // is dumped in full. It must stay alive during the exchange.
    Nox::Ports::ScopedDumpMask secret(kModePasswordBytes);
    query(entry);
}

int OvraDrv::setMode(Mode mode, Properties &properties)
{
    // Stored rather than passed on, because later mode changes, those of a recovery included, use
    // the same password.
    modePassword_ = properties[PropertyId::UserPassword].toLongLong(0);
    doSetMode(mode);
    return 0;
}

int OvraDrv::resetMode(Properties &)
{
    query(commandOf({Command::ResetMode}));
    return 0;
}

bool OvraDrv::isReportInProgress(int reportType, int modeByte)
{
    if (reportType == 1)
        return modeByte == 0x23 || modeByte == 0x17;
    return modeByte == runningModeByte(reportType);
}

// Polls the state word until the mode byte is no longer the one of a running report, then judges
// the end by `expected`. Failed reads are retried until the deadline; a printer fault is raised at
// once.
int OvraDrv::waitEOR(int reportType, int timeoutMs, const std::vector<int> &expected)
{
    const long long deadline = clock_->now() + timeoutMs;
    int modeByte = 0;
    // Starts as true so that a wait in which no read succeeded counts as unfinished.
    bool running = true;
    // The first read goes out without a pause, so a report that has already ended costs one
    // exchange.
    for (bool first = true; clock_->now() < deadline; first = false) {
        if (!first)
            clock_->sleep(kEndOfReportPollMs);
        int word = 0;
        // The register may answer slowly while it prints: one long wait per read.
        protocol_->setTimeout(1, timeoutMs);
        try {
            word = getState();
        } catch (const Nox::Exception &e) {
            protocol_->restoreTimeouts();
            log().write_log(3, L"Состояние ККТ не прочитано (%d)", e.code());
            continue;
        }
        protocol_->restoreTimeouts();
        modeByte = word & 0xFF;
        // Printer flags count only when the high half of the mode byte is zero. For the word
        // 0x0203 the mode byte is 0x03 and the flags 0x02, which raises NoPrinterLink; with 0x0223
        // the polling goes on for a type that runs under 0x23.
        if ((modeByte & 0xF0) == 0) {
            const int printer = word >> 8;
            for (const PrinterFault &fault : kPrinterFaults)
                if ((printer & fault.bit) && (!fault.model27Only || model_ == kDocumentPrinterModel))
                    raiseError(fault.code, Param::None, L"");
        }
        running = isReportInProgress(reportType, modeByte);
        if (!running)
            break;
    }
    if (expected.empty()) {
        // A run still going when the time is up did not end well.
        if (running)
            raiseError(Result::ReportInterrupted, Param::None, L"");
        return 0;
    }
    // The whole byte is compared: if 3 is expected and the time ran out at 0x23, the result is
    // ReportInterrupted.
    if (std::find(expected.begin(), expected.end(), modeByte) == expected.end())
        raiseError(Result::ReportInterrupted, Param::None, L"");
    return 0;
}

int OvraDrv::waitEOR(int reportType, int timeoutMs, int expected)
{
    return waitEOR(reportType, timeoutMs, expected == -1 ? std::vector<int>{} : std::vector<int>{expected});
}

int OvraDrv::doContinuePrint()
{
    // Read before the command, since the register should come back to this mode. If it was at
    // 0x23, the low half 3 is expected, which the wait meets only when the byte is 0x03.
    const int mode = doGetCurrentMode();
    query(commandOf({Command::ContinuePrint}));
    // Type 42 stands for the running byte 0x22 in `runningModeByte`.
    return waitEOR(42, 60000, mode);
}

int OvraDrv::continuePrint(Properties &)
{
    return doContinuePrint();
}

// Handed to the protocol ---------------------------------------------------------

void OvraDrv::setScannerMode(int mode)
{
    protocol_->setScannerMode(mode);
}

void OvraDrv::setPinPadMode(int mode)
{
    protocol_->setPinPadMode(mode);
}

void OvraDrv::setModemMode(int mode)
{
    protocol_->setModemMode(mode);
}

void OvraDrv::setWiFiMode(int mode)
{
    protocol_->setWiFiMode(mode);
}

int OvraDrv::modemMode() const
{
    return protocol_->modemMode();
}

int OvraDrv::pinPadMode() const
{
    return protocol_->pinPadMode();
}

void OvraDrv::setScannerEventHandler(AbstractScannerEventHandler *handler)
{
    scanner_ = handler;
    protocol_->setScannerEventHandler(handler);
}

AbstractRegnPort *OvraDrv::pinPadDevice()
{
    return pinPad_.get();
}

AbstractRegnPort *OvraDrv::modemDevice()
{
    return modem_.get();
}

AbstractRegnPort *OvraDrv::wiFiDevice()
{
    return wifi_.get();
}

std::wstring OvraDrv::newSpeed() const
{
    return newSpeed_;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
