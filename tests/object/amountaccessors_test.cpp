// The amount and quantity accessors: the bounds of the four checked setters,
// the refusal of values that are no number, and the amounts a register read
// leaves for the getters.
#include "driverlog.h"
#include "emulatedregister.h"
#include "fillingdriver.h"
#include "objecttest.h"
#include "propertyid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

const std::string logFolder = logIntoTempFolder(3);

constexpr int kScripted = 27;
// NaN compares false with everything, so a check written as "refuse if above the bound" would let
// it through; the tables use it to pin the refusal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Points to a member of the interface, so one loop can call different setters on the same object.
typedef int (IRegn::*AmountSetter)(double);

class AmountAccessors : public ::testing::Test
{
protected:
    // script and filling are declared ahead of model and so exist when they are passed to it; keep
    // that order.
    AmountAccessors() : model(script, filling, kScripted), regn(new Regn) {}

    Value &property(PropertyId::Id id) { return regn->testProperties()(id); }
    std::wstring stored(PropertyId::Id id) { return property(id).toWString(); }

    Script script;
    Filling filling;
    FillingModel model;
    std::unique_ptr<Regn> regn;
};

// Ties a setter to the entry it writes, so the test can plant a text there and see whether the
// call changed it.
struct Bounded {
    const char *name;
    AmountSetter put;
    PropertyId::Id id;
};
const Bounded summ{"put_Summ", &IRegn::put_Summ, PropertyId::Summ};
const Bounded price{"put_Price", &IRegn::put_Price, PropertyId::Price};
const Bounded positionSum{"put_PositionSum", &IRegn::put_PositionSum, PropertyId::PositionSum};
const Bounded quantity{"put_Quantity", &IRegn::put_Quantity, PropertyId::Quantity};

struct BoundCase {
    Bounded setter;
    const wchar_t *places;  // property 26 for amounts, 107 for quantities
    double value;
    const wchar_t *stored;  // null: refused
};

const BoundCase boundCases[] = {
    // The sum has two places whatever property 26 says.
    {summ, L"2", 99999999.99, L"99999999.990000"},
    {summ, L"2", -99999999.99, L"-99999999.990000"},
    {summ, L"2", 100000000, nullptr},
    {summ, L"2", -100000000, nullptr},
    {summ, L"0", 99999999.99, L"99999999.990000"},
    {summ, L"0", 100000000, nullptr},
    {summ, L"3", -99999999.99, L"-99999999.990000"},
    {summ, L"3", -100000000, nullptr},
    // Prices and position sums follow property 26, from 0 up.
    {price, L"2", 99999999.99, L"99999999.990000"},
    {price, L"2", 100000000, nullptr},
    {price, L"0", 9999999999, L"9999999999.000000"},
    {price, L"0", 10000000000, nullptr},
    {price, L"3", 9999999.999, L"9999999.999000"},
    {price, L"3", 10000000, nullptr},
    {price, L"2", -0.000009, L"-0.000009"},  // closer to 0 than the tolerance
    {price, L"2", -0.00001, nullptr},
    {price, L"2", -1, nullptr},
    {price, L"1.5", 316227765.98, L"316227765.980000"},  // 0.1^1.5 * 9999999999 = 316227765.985...
    {price, L"1.5", 316227766, nullptr},
    {positionSum, L"2", 99999999.99, L"99999999.990000"},
    {positionSum, L"2", 100000000, nullptr},
    {positionSum, L"0", 9999999999, L"9999999999.000000"},
    {positionSum, L"3", 10000000, nullptr},
    {positionSum, L"2", -0.000009, L"-0.000009"},
    {positionSum, L"2", -0.00001, nullptr},
    // Quantities follow property 107.
    {quantity, L"3", 9999999.999, L"9999999.999000"},
    {quantity, L"3", 0, L"0.000000"},
    {quantity, L"3", 10000000, nullptr},
    {quantity, L"3", -0.000009, L"-0.000009"},
    {quantity, L"3", -1, nullptr},
    {quantity, L"0", 9999999999, L"9999999999.000000"},
    // What is no number never passes.
    {summ, L"2", kNaN, nullptr},
    {summ, L"2", kInf, nullptr},
    {summ, L"2", -kInf, nullptr},
    {price, L"2", kNaN, nullptr},
    {price, L"2", kInf, nullptr},
    {price, L"-400", kInf, nullptr},  // even where the bound is infinite
    {positionSum, L"2", -kInf, nullptr},
    {quantity, L"3", kNaN, nullptr},
    {quantity, L"3", kInf, nullptr},
};

// Each row sets the places, tries one value and checks the result, the entry and the record
// together. Rows share one object, so an accepted row that follows a refused one also shows that
// success clears the earlier error.
TEST_F(AmountAccessors, CheckedSettersHoldWhatTheRegisterHolds)
{
    for (const BoundCase &c : boundCases) {
        const bool isQuantity = c.setter.id == PropertyId::Quantity;
        // The places must be in the property before the setter runs, because the bound is worked
        // out from them; quantities and amounts read different properties.
        property(isQuantity ? PropertyId::QuantityPointPosition : PropertyId::SummPointPosition) = c.places;
        // A refused value has to leave this text in place; an accepted one has to replace it.
        property(c.setter.id) = L"previous";
        const std::string what =
            std::string(c.setter.name) + " " + std::to_string(c.value) + " places " + utf8(c.places);
        // Opened anew for each row, so a matching line from an earlier refusal cannot satisfy the
        // checks below.
        const DriverLog log;
        const int result = ((*regn).*c.setter.put)(c.value);
        if (c.stored) {
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(stored(c.setter.id), c.stored) << what;
            EXPECT_EQ(outcomeOf(*regn).code, 0) << what;
            continue;
        }
        EXPECT_EQ(result, -1) << what;
        EXPECT_EQ(stored(c.setter.id), L"previous") << what;
        const Outcome o = outcomeOf(*regn);
        // Quantities and amounts are refused with different codes, and the description and both
        // log lines follow the code.
        const int code = isQuantity ? -3804 : -3803;
        EXPECT_EQ(o.code, code) << what;
        EXPECT_EQ(o.param, 0) << what;
        EXPECT_EQ(o.description, isQuantity ? L"Неверное количество" : L"Неверная цена (сумма)") << what;
        // A refusal leaves two lines: one for the exception with its code and parameter, and one
        // naming the object that stored it.
        EXPECT_TRUE(log.contains("Ошибка " + std::to_string(code) + ".0 ()")) << what << log.text();
        EXPECT_TRUE(log.contains("Объекту (" + addressText(regn.get()) + ") присвоен код ошибки " +
                                 std::to_string(code) + " (" + utf8(o.description) + ")"))
            << what << log.text();
    }
}

// The quantity is refused, yet its entry line is there with the value, so the line is written
// before the bounds are checked. Filtering on ">> " leaves out the failure lines that the refusal
// adds.
TEST_F(AmountAccessors, EntryLinesShowTheValueWithSixPlaces)
{
    const DriverLog log;
    ASSERT_EQ(regn->put_Summ(1.5), 0);
    ASSERT_EQ(regn->put_Quantity(10000000), -1);
    ASSERT_EQ(regn->put_Value(-2.25), 0);
    EXPECT_EQ(log.starting(">> "),
              (std::vector<std::string>{">> put_Summ() 1.500000", ">> put_Quantity() 10000000.000000",
                                        ">> put_Value() -2.250000"}));
}

// Amounts are kept as text with six decimal places, so finer digits are lost on the way in:
// 1.2345678 is stored as 1.234568, and that is what the getter returns.
TEST_F(AmountAccessors, ValuesReadBackWithSixPlaces)
{
    ASSERT_EQ(regn->put_Price(1.2345678), 0);
    double value = 0;
    EXPECT_EQ(regn->get_Price(&value), 0);
    EXPECT_DOUBLE_EQ(value, 1.234568);
    // A negative tax sum is accepted, unlike a negative price.
    ASSERT_EQ(regn->put_TaxSum(-5), 0);
    EXPECT_EQ(stored(PropertyId::TaxSum), L"-5.000000");
    EXPECT_EQ(regn->get_TaxSum(&value), 0);
    EXPECT_DOUBLE_EQ(value, -5);
}

// These setters have no range, only the demand for a finite number. Their refusals share code -6,
// but the parameter in the record differs by setter: -1, -100 or 0.
TEST_F(AmountAccessors, UncheckedSettersRefuseOnlyWhatIsNoNumber)
{
    const struct {
        const char *name;
        AmountSetter put;
        PropertyId::Id id;
        int badParam;
    } setters[] = {
        {"put_Value", &IRegn::put_Value, PropertyId::Value, -1},
        {"put_Scale", &IRegn::put_Scale, PropertyId::Scale, -100},
        {"put_TaxSum", &IRegn::put_TaxSum, PropertyId::TaxSum, 0},
    };
    for (const auto &s : setters) {
        // Any finite value, far outside what a register holds or negative.
        EXPECT_EQ(((*regn).*s.put)(-1e12), 0) << s.name;
        EXPECT_EQ(stored(s.id), L"-1000000000000.000000") << s.name;
        // The three bad values run one after another against the same entry, and each must leave
        // the -1e12 stored above as it was.
        for (double bad : {kNaN, kInf, -kInf}) {
            EXPECT_EQ(((*regn).*s.put)(bad), -1) << s.name << " " << bad;
            EXPECT_EQ(stored(s.id), L"-1000000000000.000000") << s.name << " " << bad;
            const Outcome o = outcomeOf(*regn);
            EXPECT_EQ(o.code, -6) << s.name;
            EXPECT_EQ(o.param, s.badParam) << s.name;
            EXPECT_EQ(o.description, L"Недопустимое значение") << s.name;
        }
    }
}

TEST_F(AmountAccessors, GettersGiveWhatTheRegisterReadLeft)
{
    // Stands in for what the device reports: the callback puts these amounts into the properties
    // when the status is read, so it has to be set before GetStatus is called.
    filling.status = [](Properties &p) {
        p(PropertyId::DiscountInSession) = 123.45;
        p(PropertyId::ChargeInSession) = 0.07;
        p(PropertyId::PowerSupplyValue) = 12.34;
        p(PropertyId::Remainder) = 1500.5;
        p(PropertyId::Change) = 99.99;
    };
    configure(*regn, kScripted);
    // The device is configured and enabled before the status read; each step is asserted, because
    // the getters below would otherwise have nothing to show.
    ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
    ASSERT_EQ(regn->GetStatus(), 0);

    typedef int (IRegn::*AmountGetter)(double *);
    const struct {
        AmountGetter get;
        double expected;
    } cases[] = {
        {&IRegn::get_DiscountInSession, 123.45}, {&IRegn::get_ChargeInSession, 0.07},
        {&IRegn::get_PowerSupplyValue, 12.34},   {&IRegn::get_Remainder, 1500.5},
        {&IRegn::get_Change, 99.99},
    };
    for (const auto &c : cases) {
        // None of the expected amounts is -1, so a getter that returned 0 without writing would be
        // noticed.
        double value = -1;
        EXPECT_EQ(((*regn).*c.get)(&value), 0);
        EXPECT_DOUBLE_EQ(value, c.expected);
    }
}

// Here the places come from the emulated register instead of being planted. A change in the model
// affects the setters after the next status read, so each edit is followed by one before the
// bounds are tried.
TEST(AmountBounds, FollowTheDecimalPlacesTheRegisterReports)
{
    EmulatedRegister rig;
    ASSERT_TRUE(rig.enabled) << outcomeOf(*rig.regn).code;
    rig.model.edit([](regnemu::RegisterModel::State &s) { s.pointPosition = 0; });
    ASSERT_EQ(rig.regn->GetCurrentStatus(), 0) << outcomeOf(*rig.regn).code;
    // With no decimal places the price bound is 9999999999, so 10000000000 is one too many for the
    // position sum, while the sum is still refused at 100000000.
    EXPECT_EQ(rig.regn->put_Price(9999999999), 0);
    EXPECT_EQ(rig.regn->put_PositionSum(10000000000), -1);
    EXPECT_EQ(rig.regn->put_Summ(100000000), -1);

    rig.model.edit([](regnemu::RegisterModel::State &s) { s.pointPosition = 3; });
    ASSERT_EQ(rig.regn->GetCurrentStatus(), 0) << outcomeOf(*rig.regn).code;
    // Three places move the last accepted price to 9999999.999, and the same price setter now
    // refuses 10000000, which fitted under the earlier setting.
    EXPECT_EQ(rig.regn->put_Price(9999999.999), 0);
    EXPECT_EQ(rig.regn->put_Price(10000000), -1);
    EXPECT_EQ(outcomeOf(*rig.regn).code, -3803);
    // The status read sets the quantity places too.
    EXPECT_EQ(rig.regn->GetStatus(), 0) << outcomeOf(*rig.regn).code;
    // The quantity bound follows from three places too: 9999999.999 passes and 10000000 is refused
    // with the quantity code.
    EXPECT_EQ(rig.regn->put_Quantity(9999999.999), 0);
    EXPECT_EQ(rig.regn->put_Quantity(10000000), -1);
    EXPECT_EQ(outcomeOf(*rig.regn).code, -3804);
}

// Each getter must read its own entry. Entries already visited hold "none", which reads as 0, so a
// getter wired to one of them would miss the expected -0.25.
TEST_F(AmountAccessors, GettersReadTheirOwnProperty)
{
    typedef int (IRegn::*AmountGetter)(double *);
    const struct {
        const char *name;
        AmountGetter get;
        PropertyId::Id id;
    } getters[] = {
        {"get_Value", &IRegn::get_Value, PropertyId::Value},
        {"get_Scale", &IRegn::get_Scale, PropertyId::Scale},
        {"get_Summ", &IRegn::get_Summ, PropertyId::Summ},
        {"get_Price", &IRegn::get_Price, PropertyId::Price},
        {"get_Quantity", &IRegn::get_Quantity, PropertyId::Quantity},
        {"get_Remainder", &IRegn::get_Remainder, PropertyId::Remainder},
        {"get_Change", &IRegn::get_Change, PropertyId::Change},
        {"get_PowerSupplyValue", &IRegn::get_PowerSupplyValue, PropertyId::PowerSupplyValue},
        {"get_DiscountInSession", &IRegn::get_DiscountInSession, PropertyId::DiscountInSession},
        {"get_ChargeInSession", &IRegn::get_ChargeInSession, PropertyId::ChargeInSession},
        {"get_TaxSum", &IRegn::get_TaxSum, PropertyId::TaxSum},
        {"get_PositionSum", &IRegn::get_PositionSum, PropertyId::PositionSum},
    };
    for (const auto &g : getters) {
        // The trailing words show that the leading number is enough for a double as well.
        property(g.id) = L"-0.25 and more";
        double value = 0;
        const DriverLog log;
        EXPECT_EQ(((*regn).*g.get)(&value), 0) << g.name;
        EXPECT_DOUBLE_EQ(value, -0.25) << g.name;
        // Compared before the further calls below, which would add lines to the same log.
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string(">> ") + g.name + "()"});
        // value still holds -0.25 from the first read, so finding 0 shows that text without a
        // number is written out as 0 and does not leave the output alone.
        property(g.id) = L"none";
        EXPECT_EQ(((*regn).*g.get)(&value), 0) << g.name;
        EXPECT_EQ(value, 0.0) << g.name;
        // Null is accepted with result 0, as in the frame's own getters.
        EXPECT_EQ(((*regn).*g.get)(nullptr), 0) << g.name;
    }
}

}  // namespace
