/*
 * Puts a property table into its starting state by copying a fixed list of defaults into it.
 * Listed properties are overwritten whatever they held, and others keep their values, so it has to
 * run before a caller sets its own.
 */
#include "propertyid.h"

#include "settings.h"

namespace Nox {
namespace Regn {

namespace {
struct Default {
    PropertyId::Id id;
    // Keeps the type of its literal: Scale starts as a double, PrintCheck as a bool and most
    // others as an int.
    Value value;
};
}  // namespace

void writePropertyDefaults(Properties &properties)
{
    // Built on the first call and reused afterwards. Some defaults pick a behaviour: TextWrap 1
    // makes PrintText wrap at delimiters, and mode 2 for pin pad, modem and Wi-Fi is the
    // asynchronous one.
    static const Default defaults[] = {
        {PropertyId::TextWrap, Value(1)},
        {PropertyId::Alignment, Value(0)},
        {PropertyId::ReportType, Value(1)},
        {PropertyId::SummPointPosition, Value(2)},
        {PropertyId::Height, Value(32)},
        {PropertyId::Scale, Value(100.0)},
        {PropertyId::DateDay, Value(1)},
        {PropertyId::DateMonth, Value(1)},
        {PropertyId::DateYear, Value(1998)},
        {PropertyId::ClearFlag, Value(1)},
        {PropertyId::QuantityPointPosition, Value(3)},
        {PropertyId::BarcodePrintType, Value(2)},
        {PropertyId::BarcodeControlCode, Value(0)},
        {PropertyId::SlotNumber, Value(1)},
        {PropertyId::LogicalNumber, Value(1)},
        {PropertyId::DiscountNumber, Value(0)},
        {PropertyId::PinPadMode, Value(2)},
        {PropertyId::ModemMode, Value(2)},
        {PropertyId::NeedResultFlag, Value(1)},
        {PropertyId::ModemConnectionType, Value(1)},
        {PropertyId::PrintCheck, Value(true)},
        {PropertyId::BottomMargin, Value(0)},
        {PropertyId::BarcodeVersion, Value(0)},
        {PropertyId::TimeoutACK, Value(500)},
        {PropertyId::TimeoutENQ, Value(5000)},
        {PropertyId::FiscalPropertyUser, Value(false)},
        {PropertyId::WiFiMode, Value(2)},
        {PropertyId::WiFiConnectionType, Value(1)},
        {PropertyId::BarcodeOverlay, Value(0)},
        {PropertyId::UseOnlyTaxNumber, Value(0)},
    };
    for (const Default &d : defaults)
        properties[d.id] = d.value;
}

}  // namespace Regn
}  // namespace Nox
