// The receipt commands: the shift, opening, the registrations with their
// automatic opening of a receipt, closing, cancelling, a new document and the
// non-fiscal document brackets.
#include "regnrefreshframe.h"

#include "abstractregndriver.h"
#include "modeltypes.h"
#include "regnamounts.h"

#include <algorithm>

namespace Nox {
namespace Regn {

namespace {

// The one model without automatic opening, and the one with a non-fiscal document.
constexpr Model kNoAutoOpenModel = 77;
constexpr Model kNonFiscalDocumentModel = 27;
// The capability of opening a receipt ahead of its first position.
constexpr int kAutoOpenFlag = 0x001;

// Refusals of the automatic opening after which the position is still booked.
bool isDroppedOpeningFailure(int code)
{
    return code == Result::ChequeOpen || code == Result::NotSupported;
}

// A cancel that found nothing to cancel.
bool isHarmlessCancelFailure(int code)
{
    return code == Result::Ok || code == Result::NotInThisMode || code == Result::ChequeClosed;
}

}  // namespace

int Regn::selfTestedCommand(const char *name, const std::function<void()> &body)
{
    return refreshedCommand(name, [&] {
        // A driver object without a register driver has nothing to do the work.
        if (!driver_)
            raiseError(Result::NotEnabled, Param::None, L"");
        body();
    });
}

int Regn::testFlag()
{
    return property(properties_, PropertyId::ModeFlags).toInt(0) & ModeFlagTest;
}

void Regn::updateChequeState()
{
    if (!driver_)
        return;
    if (!isEnable())
        raiseError(Result::NotEnabled, Param::None, L"");
    driver_->updateChequeState(properties_);
}

void Regn::registration(RegistrationType kind)
{
    // Both amounts are judged before anything reaches the register.
    const long long price = Amounts::units(property(properties_, PropertyId::Price).toDouble(0.0),
                                           property(properties_, PropertyId::SummPointPosition).toInt(0), Param::Price);
    const long long quantity =
        Amounts::units(property(properties_, PropertyId::Quantity).toDouble(0.0),
                       property(properties_, PropertyId::QuantityPointPosition).toInt(0), Param::Quantity);
    if (kind != RegStorno && !driver_->isModel(kNoAutoOpenModel)) {
        updateChequeState();
        if (property(properties_, PropertyId::CheckState).toInt(0) == 0 && driver_->isFlag(kAutoOpenFlag)) {
            bool opened = false;
            try {
                driver_->registrationTest(kind, price, quantity, properties_);
                driver_->openCheque(testFlag(), ChequeType(kind), properties_);
                opened = true;
            } catch (const Exception &e) {
                if (!isDroppedOpeningFailure(e.code()))
                    throw;
            }
            // The receipt is open now: a failed read leaves its state unknown,
            // but the position belongs in it all the same.
            if (opened) {
                try {
                    updateChequeState();
                } catch (const Exception &e) {
                    log().write_log(2, L"Состояние чека после открытия не прочитано (%d.%d)", e.code(), e.param());
                }
            }
        }
    }
    driver_->registration(kind, price, quantity, properties_);
}

#define REGN_DEFINE_REGISTRATION(name, kind) \
    int Regn::name() { return selfTestedCommand(#name, [&] { registration(kind); }); }
REGN_REGISTRATION_COMMANDS(REGN_DEFINE_REGISTRATION)
#undef REGN_DEFINE_REGISTRATION

int Regn::OpenSession()
{
    return selfTestedCommand("OpenSession", [&] {
        refreshLineWidth();
        const std::wstring caption = property(properties_, PropertyId::Caption).toWString();
        const int width = property(properties_, PropertyId::CharLineLength).toInt(0);
        if (caption.size() > size_t(std::max(width, 0)))
            raiseError(Result::BadValue, Param::Caption, L"");
        driver_->openSession(testFlag(), caption, properties_);
    });
}

int Regn::OpenCheck()
{
    return selfTestedCommand("OpenCheck", [&] {
        const int kind = property(properties_, PropertyId::CheckType).toInt(0);
        try {
            driver_->resetFiscalProperties(properties_);
        } catch (const Exception &) {
            // Registers without fiscal properties refuse the reset; nothing was gathered.
        }
        driver_->openCheque(testFlag(), ChequeType(kind), properties_);
        property(properties_, PropertyId::Summ) = 0.0;
    });
}

int Regn::CloseCheck()
{
    return command("CloseCheck", [&] {
        driver_->closeCheque(testFlag(), property(properties_, PropertyId::TypeClose).toInt(0), properties_);
    });
}

int Regn::CancelCheck()
{
    return command("CancelCheck", [&] { driver_->cancelCheque(properties_); });
}

int Regn::NewDocument()
{
    int mode = 0;
    const int checked = command("NewDocument", [&] { mode = property(properties_, PropertyId::Mode).toInt(0); });
    if (checked != 0)
        return checked;
    CancelCheck();
    if (!isHarmlessCancelFailure(error_.code()))
        return -1;
    property(properties_, PropertyId::Mode) = mode;
    if (SetMode() != 0)
        return -1;
    return GetStatus() != 0 ? -1 : 0;
}

int Regn::BeginDocument()
{
    return command("BeginDocument", [&] {
        info();
        if (!driver_->isModel(kNonFiscalDocumentModel))
            raiseError(Result::NotSupported, Param::None, L"");
        driver_->beginDocument(properties_);
    });
}

int Regn::EndDocument()
{
    return command("EndDocument", [&] {
        info();
        if (!driver_->isModel(kNonFiscalDocumentModel))
            raiseError(Result::NotSupported, Param::None, L"");
    });
}

}  // namespace Regn
}  // namespace Nox
