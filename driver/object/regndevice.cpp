// The device commands: status and identification, register mode, drawer,
// sound, paper cut and the one-line device description.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "propertyid.h"
#include "strutils.h"

#include <cmath>

namespace Nox {
namespace Regn {

namespace {

// The codes after which the device description line is the failure's text:
// the link's, and a device that is not enabled or has no driver, whose empty
// properties would make a line that looks like a register's.
const int kLinkFailures[] = {Result::NoLink,   Result::PortUnavailable, Result::PortBusy,   Result::NotInThisMode,
                             Result::NoAnswer, Result::LinkLost,        Result::WrongPassword, Result::NotEnabled,
                             Result::InitFailed};
constexpr int kInfoLineBuffer = 2048;

}  // namespace

// Raises instead of returning a code, so it has to run inside a guarded body, as it does in
// GetStatus.
void Regn::info()
{
    if (!isEnable())
        raiseError(Result::NotEnabled, Param::None, L"");
    driver_->info(properties_);
}

// A failed read-back is dropped: the command it follows has succeeded.
int Regn::checkMode(int force)
{
    // A copy is needed because a failing read-back goes through guarded, which overwrites error_
    // with its own failure.
    Error kept;
    kept.init(error_);
    // An error already recorded skips the read-back unless force is set: SetMode passes 0,
    // ResetMode passes 1.
    if (!driver_ || (kept.code() != 0 && !force))
        return 0;
    const int result = guarded([&] {
        // The step through unsigned char keeps the stored mode within 0 to 255; a state of -1, for
        // example, is stored as 255.
        property(properties_, PropertyId::Mode) = static_cast<int>(static_cast<unsigned char>(driver_->state(properties_)));
        return 0;
    });
    // Puts back the result that stood before the read-back. The nested guarded has already turned
    // the exception into a return value, so the surrounding command still ends with 0.
    if (result != 0)
        error_.init(kept);
    return result;
}

// Serves the commands that need nothing but the shared properties. The driver is dereferenced only
// inside the body, which command runs after it has found the device enabled.
int Regn::deviceCommand(const char *name, int (AbstractRegnDriver::*operation)(Properties &))
{
    // The ->* operator needs a raw pointer, hence get() on the owning one.
    return command(name, [&] { (driver_.get()->*operation)(properties_); });
}

int Regn::Beep()
{
    return deviceCommand("Beep", &AbstractRegnDriver::beep);
}

int Regn::Sound()
{
    return command("Sound", [&] {
        driver_->sound(property(properties_, PropertyId::Frequency).toInt(0),
                       property(properties_, PropertyId::Duration).toInt(0), properties_);
    });
}

int Regn::OpenDrawer()
{
    return deviceCommand("OpenDrawer", &AbstractRegnDriver::openDrawer);
}

int Regn::AdvancedOpenDrawer()
{
    return deviceCommand("AdvancedOpenDrawer", &AbstractRegnDriver::advancedOpenDrawer);
}

int Regn::PartialCut()
{
    // The first argument selects the kind of cut: 1 here, 0 in FullCut.
    return command("PartialCut", [&] { driver_->cut(1, properties_); });
}

int Regn::FullCut()
{
    return command("FullCut", [&] { driver_->cut(0, properties_); });
}

int Regn::SetMode()
{
    return command("SetMode", [&] {
        // The Mode property is both input and output: the requested mode is read from it, then
        // checkMode replaces it with the mode the driver reports.
        driver_->setMode(static_cast<Mode>(property(properties_, PropertyId::Mode).toInt(0)), properties_);
        checkMode(0);
    });
}

int Regn::ResetMode()
{
    return command("ResetMode", [&] {
        driver_->resetMode(properties_);
        // Forced, so the mode is read back even if an error code is recorded by now; that code
        // survives a failed read-back.
        checkMode(1);
    });
}

int Regn::PrintLastCheckCopy()
{
    return deviceCommand("PrintLastCheckCopy", &AbstractRegnDriver::printLastChequeCopy);
}

int Regn::GetDeviceMetrics()
{
    return deviceCommand("GetDeviceMetrics", &AbstractRegnDriver::deviceMetrics);
}

int Regn::GetCurrentMode()
{
    return deviceCommand("GetCurrentMode", &AbstractRegnDriver::currentMode);
}

int Regn::GetCurrentStatus()
{
    return deviceCommand("GetCurrentStatus", &AbstractRegnDriver::currentStatus);
}

int Regn::GetStatus()
{
    return command("GetStatus", [&] { info(); });
}

int Regn::GetLastSummary()
{
    return command("GetLastSummary", [&] {
        // The register's total is a whole number of smallest units, and this is the count of
        // decimals in it: a total of 12345 with 2 places is stored as about 123.45.
        const int places = property(properties_, PropertyId::SummPointPosition).toInt(0);
        const long long total = driver_->lastSummary();
        property(properties_, PropertyId::Summ) = static_cast<double>(total) * std::pow(0.1, places);
    });
}

int Regn::GetUnitVersion()
{
    return command("GetUnitVersion",
                   [&] { driver_->getUnitVersion(property(properties_, PropertyId::UnitType).toInt(0), properties_); });
}

int Regn::ContinuePrint()
{
    return deviceCommand("ContinuePrint", &AbstractRegnDriver::continuePrint);
}

int Regn::Feed()
{
    // The empty body still goes through command, so the call succeeds on an enabled device and
    // gives NotEnabled on a disabled one.
    return command("Feed", [] {});
}

int Regn::FlushBuffer()
{
    return command("FlushBuffer", [] {});
}

int Regn::ClearOutput()
{
    // The enabled check in command comes first, so a disabled device reports NotEnabled here and
    // an enabled one NotSupported. The same holds for BeginAdd, SetRecord and EndAdd.
    return command("ClearOutput", [] { raiseError(Result::NotSupported, Param::None, L""); });
}

int Regn::BeginAdd()
{
    return command("BeginAdd", [] { raiseError(Result::NotSupported, Param::None, L""); });
}

int Regn::SetRecord()
{
    return command("SetRecord", [] { raiseError(Result::NotSupported, Param::None, L""); });
}

int Regn::EndAdd()
{
    return command("EndAdd", [] { raiseError(Result::NotSupported, Param::None, L""); });
}

int Regn::get_InfoLine(wchar_t *buffer, int size)
{
    // Held for the whole method, so no other thread can get in between reading the status and
    // building the line. The nested GetStatus is admitted because it runs on the same thread.
    const Admission admission(*this);
    if (!admission)
        return refuseText("get_InfoLine", buffer, size);
    logEntry("get_InfoLine");
    resetResult();
    // The return value is dropped on purpose of the code read next: a raised failure gives just -1
    // here, while get_ResultCode tells which failure it was.
    GetStatus();
    int code = 0;
    get_ResultCode(&code);
    std::wstring line;
    bool linkFailure = false;
    // A failure code outside the list does not replace the line; the description is then built
    // from the properties as they stand.
    for (int failure : kLinkFailures)
        linkFailure = linkFailure || code == failure;
    if (linkFailure) {
        wchar_t text[kInfoLineBuffer];
        get_ResultDescription(text, kInfoLineBuffer);
        line = text;
    } else {
        auto text = [&](PropertyId::Id id) { return std::wstring(property(properties_, id).toWString()); };
        line = text(PropertyId::DeviceDescription) + L", №" + text(PropertyId::SerialNumber) + L", версия: " +
               text(PropertyId::VerHi) + L"." + text(PropertyId::VerLo) + L"." + text(PropertyId::Build);
    }
    // The line is kept in the property whether it is a description or a failure's text.
    property(properties_, PropertyId::InfoLine) = line;
    return Utils::String::wstringToBuff(line, buffer, size);
}

}  // namespace Regn
}  // namespace Nox
