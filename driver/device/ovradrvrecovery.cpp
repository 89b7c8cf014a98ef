// The long operations that also repair an interrupted document or report:
// each sends its command, waits for the run to end and then asks the register
// how the command ended.
#include "ovradrv.h"

#include "answer.h"
#include "noxerror.h"
#include "noxlog.h"
#include "ovracodes.h"
#include "ovraprotocol.h"
#include "propertyid.h"

namespace Nox {
namespace Regn {
namespace Ovra {

namespace {

constexpr unsigned char kSettlementsReport = 0x09;
constexpr unsigned char kAnswerOk = 'U';

}  // namespace

// After a failed wait only the register's word that the command ended well
// settles the operation: a report that may still be running is no success.
void OvraDrv::completionCheck(int command, std::exception_ptr waitFailure)
{
    CmdBuf state;
    try {
        state = getReg(Register::LastCommand, 0, 0);
    } catch (const Nox::Exception &e) {
        // An unread register settles nothing, so a failed wait goes to the caller as its own
        // exception, not as the read error.
        if (waitFailure)
            std::rethrow_exception(waitFailure);
        // These two codes pass without a log entry, as the answer of a device without this
        // register. With no failed wait behind it, an unread result leaves the operation counted
        // as done.
        if (e.code() != Result::NotSupported && e.code() != Result::BadRegister)
            log().write_log(2, L"Итог команды не прочитан (%d)", e.code());
        return;
    }
    const Answer a(state);
    // The result counts only if bytes 3 to 5 are present and byte 3 holds this command's code, so
    // the record of another command cannot decide this one.
    const bool named = a.has(3, 3) && a.byte(3) == command && a.byte(4) == kAnswerOk;
    // A nonzero error byte outranks a failed wait: the register's own reason is raised instead of
    // the stored exception.
    if (named && a.byte(5) != 0)
        raiseError(protocol_->errorOvraToRegn(a.byte(5)), Param::None, L"");
    if (waitFailure && !named)
        std::rethrow_exception(waitFailure);
}

void OvraDrv::longOperation(const CmdBuf &command, int timeout, const std::vector<std::function<void()>> &waits)
{
    // A failure here leaves at once, with no completion check: only failed waits are put to the
    // register.
    query(command, kDefaultFlags, timeout);
    std::exception_ptr failure;
    for (const auto &wait : waits) {
        try {
            wait();
        } catch (const Nox::Exception &) {
            // The first failed wait ends the list, and the exception is kept until completionCheck
            // decides whether it still counts.
            failure = std::current_exception();
            break;
        }
    }
    completionCheck(command[0], failure);
}

void OvraDrv::doPrintZReport()
{
    longOperation(commandOf({Command::PrintZReport}), 45000,
                  {[this] { waitEOR(0, 900000, std::vector<int>{0x03, 0x17}); },
                   [this] { waitEOR(1, 30000, std::vector<int>{}); }});
}

void OvraDrv::doOpenShift(const std::wstring &text, int flags)
{
    CmdBuf command = commandOf({Command::OpenShift});
    appendByte(command, flags, Param::None);
    if (lineWidth_ > 0) {
        CmdBuf field(lineWidth_);
        // The text is cut before conversion, so the loop relies on toOvra giving at most one byte
        // for each character; more would run past the field.
        const CmdBuf converted = toOvra(text.substr(0, size_t(lineWidth_)));
        for (int i = 0; i < converted.size(); ++i)
            field[i] = converted[i];
        command.append(field);
    }
    longOperation(command, 20000, {[this] { waitEOR(-1, 600000, 0x01); }});
}

void OvraDrv::doEKLZActivate()
{
    longOperation(commandOf({Command::StorageRegistrationReport}), kDefaultTimeout, {[this] { waitEOR(-2, 60000, 0x06); }});
}

void OvraDrv::doEKLZCloseArchive()
{
    longOperation(commandOf({Command::StorageCloseReport}), kDefaultTimeout, {[this] { waitEOR(-2, 60000, 0x06); }});
}

void OvraDrv::doPrintReportAccountingState()
{
    longOperation(commandOf({Command::PrintStateReport, kSettlementsReport}), 600000, {[this] { waitEOR(42, 10000, 0x02); }});
}

int OvraDrv::updateChequeState(Properties &properties)
{
    const CmdBuf answer = getReg(Register::ChequeState, 0, 0);
    const Answer a(answer);
    const int mode = a.byte(2);
    // One byte holds both values: 0x21 gives mode 1 and advanced mode 2.
    properties[PropertyId::Mode] = mode & 0x0F;
    properties[PropertyId::AdvancedMode] = mode >> 4;
    properties[PropertyId::CheckState] = int(a.bcd(3, 1));
    properties[PropertyId::CheckNumber] = int(a.bcd(4, 2));
    properties[PropertyId::DocNumber] = int(a.bcd(6, 4));
    return 0;
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
