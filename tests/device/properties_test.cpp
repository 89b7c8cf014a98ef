/*
 * Checks which properties a freshly filled table holds and with what values. The test builds a
 * table, lets writePropertyDefaults fill it, and walks the ids from 0 to kPropertyCount - 1
 * against a map of expected texts. Because the ids missing from the map are visited too, a default
 * that is added, dropped or changed in the driver has to be matched here.
 */
#include "propertyid.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace Nox::Regn;

TEST(PropertyTable, NewTableHoldsExactlyTheDefaults)
{
    Properties p(kPropertyCount);
    writePropertyDefaults(p);
    const std::map<unsigned, std::wstring> defaults = {
        {PropertyId::TextWrap, L"1"},          {PropertyId::Alignment, L"0"},
        {PropertyId::ReportType, L"1"},        {PropertyId::SummPointPosition, L"2"},
        {PropertyId::Height, L"32"},           {PropertyId::Scale, L"100.000000"},
        {PropertyId::DateDay, L"1"},           {PropertyId::DateMonth, L"1"},
        {PropertyId::DateYear, L"1998"},       {PropertyId::ClearFlag, L"1"},
        {PropertyId::QuantityPointPosition, L"3"}, {PropertyId::BarcodePrintType, L"2"},
        {PropertyId::BarcodeControlCode, L"0"}, {PropertyId::SlotNumber, L"1"},
        {PropertyId::LogicalNumber, L"1"},     {PropertyId::DiscountNumber, L"0"},
        {PropertyId::PinPadMode, L"2"},        {PropertyId::ModemMode, L"2"},
        {PropertyId::NeedResultFlag, L"1"},    {PropertyId::ModemConnectionType, L"1"},
        {PropertyId::PrintCheck, L"1"},        {PropertyId::BottomMargin, L"0"},
        {PropertyId::BarcodeVersion, L"0"},    {PropertyId::TimeoutACK, L"500"},
        {PropertyId::TimeoutENQ, L"5000"},     {PropertyId::FiscalPropertyUser, L"0"},
        {PropertyId::WiFiMode, L"2"},          {PropertyId::WiFiConnectionType, L"1"},
        {PropertyId::BarcodeOverlay, L"0"},    {PropertyId::UseOnlyTaxNumber, L"0"},
    };
    for (unsigned id = 0; id < kPropertyCount; ++id) {
        SCOPED_TRACE(id);
        const auto d = defaults.find(id);
        // An id outside the map must be unset, which is stricter than reading as zero or as empty
        // text.
        EXPECT_EQ(p[id].isSet(), d != defaults.end());
        if (d != defaults.end()) {
            // Values are compared as text, so the form counts too: Scale must read 100.000000, not
            // 100.
            EXPECT_EQ(std::wstring(p[id].toWString()), d->second);
        }
    }
    // Checked after the loop has indexed the ids, so it also shows that access by id did not
    // change the size.
    EXPECT_EQ(p.size(), size_t(kPropertyCount));
}
