// Discounts and surcharges, taxes, payments, the receipt's sum, cash in and
// out, the register's decimal places and the reading of its registers.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "regnamounts.h"

#include <cmath>

namespace Nox {
namespace Regn {

namespace {

// The capability of counting by operation type in registers 12, 13, 14 and 30.
constexpr int kOperationTypeFlag = 0x040;
// Remainder and change of a payment the register answered without them.
constexpr long long kNotAnswered = -1;

// A selector of a register read: a property's value plus an offset, or 0.
struct Selector {
    PropertyId::Id id;
    // Added to the property's value, for registers that count from another base than the property
    // does; it plays no part when the id is that of kZero.
    int offset;
};
// The id -1 stands for "no property": GetRegister compares against it and passes 0 without looking
// into the property table.
constexpr Selector kZero{PropertyId::Id(-1), 0};
constexpr Selector of(PropertyId::Id id, int offset = 0)
{
    return Selector{id, offset};
}

// The selectors of each register; any number not listed reads with 0 and 0.
struct RegisterSelectors {
    // Unused places are filled with zeros by the initialization. The longest row uses all eight
    // places and so has no closing 0; a ninth number needs a larger array.
    int numbers[8];  // ends at the first 0
    Selector first;
    Selector second;
};
// The first selector comes from the second column and the second from the third. For register 3
// with CheckType 2 and TypeClose 0, the offset of 1 makes the selectors 2 and 1. Each number
// stands in one row only, so the order of the rows does not matter.
constexpr RegisterSelectors kRegisterSelectors[] = {
    {{1, 2, 6, 7, 40, 42, 46, 65}, of(PropertyId::CheckType), kZero},
    {{3, 56}, of(PropertyId::CheckType), of(PropertyId::TypeClose, 1)},
    {{31, 60}, of(PropertyId::CheckType), of(PropertyId::TaxNumber)},
    {{41}, of(PropertyId::CheckType), of(PropertyId::Department)},
    {{12, 30}, of(PropertyId::OperationType), kZero},
    {{13, 14}, of(PropertyId::OperationType), of(PropertyId::CounterDimension)},
    {{32}, of(PropertyId::DiscountNumber), kZero},
    {{33, 35}, of(PropertyId::CounterType), kZero},
    {{34}, of(PropertyId::CounterType), of(PropertyId::StepCounterType)},
    {{38}, of(PropertyId::PowerSupplyType), kZero},
    {{61}, of(PropertyId::TaxNumber), kZero},
};

// Registers whose operation type 1 only models with the capability know.
bool countsByOperationType(int number)
{
    return number == 12 || number == 13 || number == 14 || number == 30;
}

// Walks every place of every row, padding included, which is why a listed 0 must be refused:
// otherwise register 0 would match the first padded row and get its selectors.
const RegisterSelectors *selectorsOf(int number)
{
    for (const RegisterSelectors &row : kRegisterSelectors)
        for (int listed : row.numbers)
            if (listed == number && listed != 0)
                return &row;
    return nullptr;
}

}  // namespace

// Fetches the decimal places through the driver once and remembers that it did. Callers that scale
// money with SummPointPosition run it before they read that property.
void Regn::updatePointPosition()
{
    if (!driver_)
        return;
    // Tested ahead of the remembered flag, so a disabled device is refused even when the places
    // were fetched earlier.
    if (!isEnable())
        raiseError(Result::NotEnabled, Param::None, L"");
    if (pointPositionSet_)
        return;
    driver_->updatePointPosition(properties_);
    // Set only once the driver call has returned, so a call left by an exception is repeated next
    // time.
    pointPositionSet_ = true;
}

// DiscountType decides how Summ is scaled: a sum uses SummPointPosition, a percentage the fixed
// kPercentPlaces. Any other type is refused before the driver is called.
void Regn::discount(bool charge)
{
    const double summ = property(properties_, PropertyId::Summ).toDouble(0.0);
    const int type = property(properties_, PropertyId::DiscountType).toInt(0);
    int places = 0;
    if (type == DiscountSumm)
        places = property(properties_, PropertyId::SummPointPosition).toInt(0);
    else if (type == DiscountPercent)
        places = Amounts::kPercentPlaces;
    else
        raiseError(Result::BadValue, Param::DiscountType, L"");
    const long long amount = Amounts::signedUnits(std::fabs(summ), places, Param::Summ);
    // The amount has lost its sign, so this flag carries the direction. Discount with Summ -5 goes
    // out as a surcharge of 5; Charge gives 1 whatever the sign.
    const int surcharge = charge || summ < 0 ? 1 : 0;
    driver_->discount(testFlag(), DiscountType(type), surcharge, amount, properties_);
}

int Regn::Discount()
{
    return command("Discount", [&] { discount(false); });
}

int Regn::Charge()
{
    return command("Charge", [&] { discount(true); });
}

int Regn::ResetChargeDiscount()
{
    return command("ResetChargeDiscount", [&] { driver_->resetLastDiscount(properties_); });
}

int Regn::SummTax()
{
    return command("SummTax", [&] {
        const long long amount = Amounts::units(property(properties_, PropertyId::Summ).toDouble(0.0),
                                                property(properties_, PropertyId::SummPointPosition).toInt(0),
                                                Param::Summ);
        driver_->summTax(amount, DestinationType(property(properties_, PropertyId::Destination).toInt(0)),
                         property(properties_, PropertyId::TaxNumber).toInt(0), properties_);
    });
}

int Regn::StornoTax()
{
    return command("StornoTax", [&] {
        const long long amount = Amounts::units(property(properties_, PropertyId::Summ).toDouble(0.0),
                                                property(properties_, PropertyId::SummPointPosition).toInt(0),
                                                Param::Summ);
        driver_->stornoTax(amount, property(properties_, PropertyId::TaxNumber).toInt(0), properties_);
    });
}

// Shared by Payment and StornoPayment; only a payment is held to the payment range, while a storno
// relies on the conversion to units alone.
void Regn::payment(bool storno)
{
    // Must precede the reading of the places, which scale the amount sent as well as the remainder
    // and change that come back.
    updatePointPosition();
    const int places = property(properties_, PropertyId::SummPointPosition).toInt(0);
    const double summ = property(properties_, PropertyId::Summ).toDouble(0.0);
    if (!storno && !Amounts::inPaymentRange(summ, places))
        raiseError(Result::BadPrice, Param::None, L"");
    const long long amount = Amounts::units(summ, places, Param::Summ);
    const int type = property(properties_, PropertyId::TypeClose).toInt(0);
    long long remainder = kNotAnswered;
    long long change = kNotAnswered;
    if (storno)
        driver_->stornoPayment(testFlag(), type, amount, remainder, change, properties_);
    else
        driver_->payment(testFlag(), type, amount, remainder, change, properties_);
    // An answered 0 is written as a real result; only -1 leaves the property as it was before the
    // command.
    if (remainder != kNotAnswered)
        property(properties_, PropertyId::Remainder) = Amounts::money(remainder, places);
    if (change != kNotAnswered)
        property(properties_, PropertyId::Change) = Amounts::money(change, places);
}

int Regn::Payment()
{
    return selfTestedCommand("Payment", [&] { payment(false); });
}

int Regn::StornoPayment()
{
    return selfTestedCommand("StornoPayment", [&] { payment(true); });
}

int Regn::GetSumm()
{
    return selfTestedCommand("GetSumm", [&] {
        updatePointPosition();
        long long total = 0;
        driver_->summ(total, properties_);
        property(properties_, PropertyId::Summ) =
            Amounts::money(total, property(properties_, PropertyId::SummPointPosition).toInt(0));
    });
}

// The range is judged with the decimal places the amount is then sent with.
void Regn::moveCash(CashMoveDirection direction)
{
    updatePointPosition();
    const int places = property(properties_, PropertyId::SummPointPosition).toInt(0);
    const double summ = property(properties_, PropertyId::Summ).toDouble(0.0);
    if (!Amounts::inPaymentRange(summ, places))
        raiseError(Result::BadPrice, Param::None, L"");
    // The direction argument alone tells cash in from cash out, so the sign of Summ is dropped
    // here.
    driver_->moveCash(direction, testFlag(), Amounts::units(std::fabs(summ), places, Param::Summ), properties_);
}

int Regn::CashIncome()
{
    return selfTestedCommand("CashIncome", [&] { moveCash(CashIn); });
}

int Regn::CashOutcome()
{
    return selfTestedCommand("CashOutcome", [&] { moveCash(CashOut); });
}

int Regn::SetPointPosition()
{
    return command("SetPointPosition", [&] {
        driver_->setPointPosition(property(properties_, PropertyId::SummPointPosition).toInt(0), properties_);
        // Without clearing the flag the next call would return early, and the places would not be
        // fetched again after the change.
        pointPositionSet_ = false;
        updatePointPosition();
    });
}

int Regn::GetRegister()
{
    return command("GetRegister", [&] {
        updatePointPosition();
        const int number = property(properties_, PropertyId::RegisterNumber).toInt(0);
        const RegisterSelectors *row = selectorsOf(number);
        auto value = [&](const Selector &s) {
            return s.id == kZero.id ? 0 : property(properties_, s.id).toInt(0) + s.offset;
        };
        const int first = row ? value(row->first) : 0;
        const int second = row ? value(row->second) : 0;
        // Refused before the driver is asked. Only operation type 1 depends on the capability;
        // other values, and a missing one read as 0, go through on every model.
        if (countsByOperationType(number) && !driver_->isFlag(kOperationTypeFlag) &&
            property(properties_, PropertyId::OperationType).toInt(0) == 1)
            raiseError(Result::BadValue, Param::OperationType, L"");
        driver_->getRegister(properties_, number, first, second);
    });
}

}  // namespace Regn
}  // namespace Nox
