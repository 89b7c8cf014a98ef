/*
 * Records every register operation as a line of text in a shared ReceiptPlan and answers with
 * values taken from that plan. Apart from enable(), each operation goes through call(), which
 * writes the line and then throws if a queued failure is due, so results are assigned only when
 * the operation succeeds. ReceiptModel installs a maker in the factory for one model number,
 * through which an object configured for that model receives this driver. Driver and maker keep
 * references to the plan, which must outlive both.
 */
#include "receiptdriver.h"

#include "encodings.h"
#include "noxerror.h"
#include "ovra20protocol.h"
#include "propertyid.h"

using namespace Nox::Regn;

// Failures for the same operation may be queued together; they are looked up in the order they
// were added.
void ReceiptPlan::failOnce(const std::string &operation, int code, int param, int skip)
{
    failures.push_back(Failure{operation, code, param, skip});
}

// Keeps the recorded order, whatever the order of the prefixes.
std::vector<std::string> ReceiptPlan::only(std::initializer_list<const char *> prefixes) const
{
    std::vector<std::string> chosen;
    for (const std::string &c : calls)
        for (const char *prefix : prefixes)
            if (c.compare(0, std::string(prefix).size(), prefix) == 0) {
                chosen.push_back(c);
                // Leaves the prefix loop only, so a call that matches two prefixes is still listed
                // once.
                break;
            }
    return chosen;
}

ReceiptDriver::ReceiptDriver(ReceiptPlan &plan, int model, int flags)
    : OvraDrv(model, flags, nullptr, new Ovra::Ovra20Protocol), plan_(plan)
{
}

void ReceiptDriver::call(const std::string &operation, const std::string &arguments)
{
    // Recorded before the failures are looked at, so an operation that fails appears in the list
    // too.
    plan_.calls.push_back(arguments.empty() ? operation : operation + " " + arguments);
    for (auto f = plan_.failures.begin(); f != plan_.failures.end(); ++f) {
        // Compares the whole name: a failure for registration does not hit registrationTest.
        if (f->operation != operation)
            continue;
        // With skip 1 the first matching call returns here and leaves 0, and the second goes on to
        // raise. The return also means that later entries for the operation are not consulted
        // during this call.
        if (f->skip-- > 0)
            return;
        // Copied because the erase below invalidates the iterator.
        const ReceiptPlan::Failure fault = *f;
        // Has to come before the raise, which leaves the function; otherwise the failure would
        // repeat on each call.
        plan_.failures.erase(f);
        Nox::raiseError(fault.code, fault.param, L"");
    }
}

namespace {
// Puts a space between values but none in front: 1, 1000, 1000 gives "1 1000 1000".
std::string join(std::initializer_list<long long> values)
{
    std::string text;
    for (long long v : values)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}
}  // namespace

// Writes no line, so enabling and disabling by themselves do not show in the plan.
bool ReceiptDriver::enable(int how)
{
    enabled_ = how != 0;
    return enabled_;
}

int ReceiptDriver::state(Properties &)
{
    call("state");
    return 0;
}

int ReceiptDriver::info(Properties &)
{
    call("info");
    return 0;
}

int ReceiptDriver::setMode(Mode mode, Properties &)
{
    call("setMode", join({mode}));
    return 0;
}

int ReceiptDriver::summ(long long &total, Properties &)
{
    call("summ");
    total = plan_.total;
    return 0;
}

int ReceiptDriver::moveCash(CashMoveDirection direction, int flags, long long amount, Properties &)
{
    call("moveCash", join({direction, flags, amount}));
    return 0;
}

// On a planned failure remainder and change keep whatever the caller had in them.
int ReceiptDriver::payment(int flags, int type, long long sum, long long &remainder, long long &change, Properties &)
{
    call("payment", join({flags, type, sum}));
    remainder = plan_.remainder;
    change = plan_.change;
    return 0;
}

int ReceiptDriver::stornoPayment(int flags, int type, long long sum, long long &remainder, long long &change,
                                 Properties &)
{
    call("stornoPayment", join({flags, type, sum}));
    remainder = plan_.remainder;
    change = plan_.change;
    return 0;
}

int ReceiptDriver::beginDocument(Properties &)
{
    call("beginDocument");
    return 0;
}

int ReceiptDriver::openSession(int flags, const std::wstring &text, Properties &)
{
    // Converted to UTF-8 so that the tests can compare it with ordinary string literals.
    call("openSession", std::to_string(flags) + " " + Nox::Utils::Encodings::wstr_to_utf8(text));
    return 0;
}

int ReceiptDriver::getRegister(Properties &, int number, int parameter1, int parameter2)
{
    call("getRegister", join({number, parameter1, parameter2}));
    return 0;
}

int ReceiptDriver::registration(RegistrationType type, long long price, long long quantity, Properties &)
{
    call("registration", join({type, price, quantity}));
    return 0;
}

int ReceiptDriver::registrationTest(RegistrationType type, long long price, long long quantity, Properties &)
{
    call("registrationTest", join({type, price, quantity}));
    return 0;
}

int ReceiptDriver::cancelCheque(Properties &)
{
    call("cancelCheque");
    return 0;
}

int ReceiptDriver::openCheque(int flags, ChequeType type, Properties &)
{
    call("openCheque", join({flags, type}));
    return 0;
}

int ReceiptDriver::closeCheque(int flags, int paymentType, Properties &)
{
    call("closeCheque", join({flags, paymentType}));
    return 0;
}

int ReceiptDriver::discount(int flags, DiscountType type, int sign, long long sum, Properties &)
{
    call("discount", join({flags, type, sign, sum}));
    return 0;
}

int ReceiptDriver::setPointPosition(int position, Properties &)
{
    call("setPointPosition", join({position}));
    // Kept so that the next updatePointPosition reports the new places; a planned failure skips
    // this and the old ones remain.
    plan_.pointPosition = position;
    return 0;
}

int ReceiptDriver::summTax(long long sum, DestinationType destination, int taxNumber, Properties &)
{
    call("summTax", join({sum, destination, taxNumber}));
    return 0;
}

int ReceiptDriver::stornoTax(long long sum, int taxNumber, Properties &)
{
    call("stornoTax", join({sum, taxNumber}));
    return 0;
}

int ReceiptDriver::resetLastDiscount(Properties &)
{
    call("resetLastDiscount");
    return 0;
}

int ReceiptDriver::updateChequeLineWidth(Properties &p)
{
    call("updateChequeLineWidth");
    p[PropertyId::CharLineLength] = plan_.lineWidth;
    return 0;
}

int ReceiptDriver::updateChequeState(Properties &p)
{
    call("updateChequeState");
    p[PropertyId::CheckState] = plan_.chequeState;
    return 0;
}

int ReceiptDriver::updatePointPosition(Properties &p)
{
    call("updatePointPosition");
    p[PropertyId::SummPointPosition] = plan_.pointPosition;
    // Fixed, unlike the places of amounts, which is why a quantity of 1.0 is recorded as 1000
    // throughout.
    p[PropertyId::QuantityPointPosition] = 3;
    return 0;
}

int ReceiptDriver::resetFiscalProperties(Properties &)
{
    call("resetFiscalProperties");
    return 0;
}

ReceiptModel::ReceiptModel(ReceiptPlan &plan, int model, int flags) : model_(model)
{
    // The plan is captured by reference and the flags by value; the maker does not use the
    // ReceiptModel itself.
    Factory::setTestMaker(model, [&plan, flags](int m, int) { return new ReceiptDriver(plan, m, flags); });
}

ReceiptModel::~ReceiptModel()
{
    // An empty maker takes the place of the lambda, which would otherwise stay in the factory with
    // a reference to a destroyed plan.
    Factory::setTestMaker(model_, {});
}
