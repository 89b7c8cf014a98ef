// The receipt commands of the driver object against a register driver that
// records what it is asked: the automatic opening of a receipt, the amounts
// that reach the register, the order of the refreshes and the refusals.
#include "driverlog.h"
#include "noxerror.h"
#include "objecttest.h"
#include "propertyid.h"
#include "receiptdriver.h"

#include <gtest/gtest.h>

#include <memory>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

const std::string logFolder = logIntoTempFolder(3);

constexpr int kClassic = 27;
constexpr int kClassicFlags = 0x1D9;
constexpr int kNoAutoOpen = 77;
constexpr int kOther = 30;
constexpr int kUnknownModel = 999;

typedef int (IRegn::*Command)();
typedef std::vector<std::string> Calls;

class ReceiptTest : public ::testing::Test
{
protected:
    void start(int model = kClassic, int flags = kClassicFlags)
    {
        regn.reset();
        registerModel.reset();
        registerModel.reset(new ReceiptModel(plan, model, flags));
        regn.reset(new Regn);
        configure(*regn, model);
        ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
        plan.calls.clear();
    }
    Value &p(PropertyId::Id id) { return regn->testProperties()(id); }
    Outcome outcome() { return outcomeOf(*regn); }

    // Declared in this order so that the object goes before its plan.
    ReceiptPlan plan;
    std::unique_ptr<ReceiptModel> registerModel;
    std::unique_ptr<Regn> regn;
};

struct OpeningCase {
    const char *name;
    int model;
    int flags;
    int chequeState;
    Command command;
    std::vector<ReceiptPlan::Failure> failures;
    Calls calls;
    int code;
};

TEST_F(ReceiptTest, RegistrationOpensAReceiptOnlyWhenNoneIsOpen)
{
    const std::string state = "updateChequeState", test = "registrationTest 1 1000 1000", open = "openCheque 0 1",
                      sale = "registration 1 1000 1000";
    const OpeningCase cases[] = {
        {"closed", kClassic, kClassicFlags, 0, &IRegn::Registration, {}, {state, test, open, state, sale}, 0},
        {"a return opens a return receipt", kClassic, kClassicFlags, 0, &IRegn::Return, {},
         {state, "registrationTest 2 1000 1000", "openCheque 0 2", state, "registration 2 1000 1000"}, 0},
        {"open", kClassic, kClassicFlags, 1, &IRegn::Registration, {}, {state, sale}, 0},
        {"storno", kClassic, kClassicFlags, 0, &IRegn::Storno, {}, {"registration 0 1000 1000"}, 0},
        {"model 77", kNoAutoOpen, 0x7DD, 0, &IRegn::Registration, {}, {sale}, 0},
        {"no opening capability", kOther, 0x1D8, 0, &IRegn::Registration, {}, {state, sale}, 0},
        {"test refused -12", kClassic, kClassicFlags, 0, &IRegn::Registration, {{"registrationTest", -12, 0, 0}},
         {state, test, sale}, 0},
        {"test refused -3802", kClassic, kClassicFlags, 0, &IRegn::Registration,
         {{"registrationTest", -3802, 0, 0}}, {state, test, sale}, 0},
        {"opening refused -3802", kClassic, kClassicFlags, 0, &IRegn::Registration, {{"openCheque", -3802, 0, 0}},
         {state, test, open, sale}, 0},
        {"test fails otherwise", kClassic, kClassicFlags, 0, &IRegn::Registration,
         {{"registrationTest", -3807, 0, 0}}, {state, test}, -3807},
        {"opening fails otherwise", kClassic, kClassicFlags, 0, &IRegn::Registration, {{"openCheque", -1, 0, 0}},
         {state, test, open}, -1},
        {"first state read fails", kClassic, kClassicFlags, 0, &IRegn::Registration,
         {{"updateChequeState", -1, 0, 0}}, {state}, -1},
        {"state read after the opening fails", kClassic, kClassicFlags, 0, &IRegn::Registration,
         {{"updateChequeState", -1, 0, 1}}, {state, test, open, state, sale}, 0},
        {"registration fails", kClassic, kClassicFlags, 1, &IRegn::Registration, {{"registration", -3807, 0, 0}},
         {state, sale}, -3807},
    };
    for (const OpeningCase &c : cases) {
        SCOPED_TRACE(c.name);
        plan = ReceiptPlan();
        start(c.model, c.flags);
        plan.chequeState = c.chequeState;
        plan.failures = c.failures;
        p(PropertyId::Price) = 10.0;
        p(PropertyId::Quantity) = 1.0;
        EXPECT_EQ((regn.get()->*c.command)(), c.code == 0 ? 0 : -1);
        EXPECT_EQ(outcome().code, c.code);
        EXPECT_EQ(plan.calls, c.calls);
    }
}

TEST_F(ReceiptTest, EachRegistrationCommandBooksItsOwnKindAndOpensThatReceipt)
{
    const struct {
        Command command;
        int kind;
    } commands[] = {
        {&IRegn::Registration, 1},     {&IRegn::Return, 2},           {&IRegn::Annulate, 3},
        {&IRegn::Buy, 4},              {&IRegn::BuyReturn, 5},        {&IRegn::BuyAnnulate, 6},
        {&IRegn::Correction, 7},       {&IRegn::ReturnCorrection, 8}, {&IRegn::BuyCorrection, 9},
        {&IRegn::BuyReturnCorrection, 10},
    };
    start();
    p(PropertyId::ModeFlags) = 1;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.kind);
        plan.calls.clear();
        ASSERT_EQ((regn.get()->*c.command)(), 0);
        const std::string k = std::to_string(c.kind);
        EXPECT_EQ(plan.only({"openCheque", "registration "}),
                  (Calls{"openCheque 1 " + k, "registration " + k + " 0 0"}));
    }
}

TEST_F(ReceiptTest, AmountsReachTheRegisterInWholeUnitsOrNotAtAll)
{
    const struct {
        double price;
        int places;
        double quantity;
        const char *sent;  // null: refused
        int param;
    } cases[] = {
        {12.345, 2, 1, "1235 1000", 0},
        {2.675, 2, 1, "268 1000", 0},       // 2.67499999… as a double
        {10, 2, 1.5, "1000 1500", 0},
        {10, 2, 0.0005, "1000 1", 0},
        {10, 2, 0.0004, "1000 0", 0},
        {-0.000001, 2, 1, "0 1000", 0},
        {12.345, 0, 1, "12 1000", 0},
        {99999999.99, 2, 1, "9999999999 1000", 0},
        {99999999.995, 2, 1, nullptr, Nox::Param::Price},
        {-0.01, 2, 1, nullptr, Nox::Param::Price},
        {10, 2, -1, nullptr, Nox::Param::Quantity},
        {10, 2, 10000000, nullptr, Nox::Param::Quantity},
    };
    start();
    plan.chequeState = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price);
        plan.calls.clear();
        p(PropertyId::Price) = c.price;
        p(PropertyId::Quantity) = c.quantity;
        p(PropertyId::SummPointPosition) = c.places;
        if (c.sent) {
            EXPECT_EQ(regn->Registration(), 0);
            EXPECT_EQ(plan.calls, (Calls{"updateChequeState", std::string("registration 1 ") + c.sent}));
        } else {
            EXPECT_EQ(regn->Registration(), -1);
            EXPECT_EQ(outcome().code, -6);
            EXPECT_EQ(outcome().param, c.param);
            EXPECT_TRUE(plan.calls.empty());
        }
    }
}

// The commands that work without the frame's enabled test refuse a missing
// register driver; with a driver but a disabled device, their refreshes do.
TEST_F(ReceiptTest, WithoutARegisterDriverOrDisabled)
{
    const struct {
        const char *name;
        Command command;
        bool refreshes;  // false: goes straight to the register driver
    } commands[] = {
        {"Registration", &IRegn::Registration, true}, {"Storno", &IRegn::Storno, false},
        {"OpenCheck", &IRegn::OpenCheck, false},      {"OpenSession", &IRegn::OpenSession, true},
        {"NewDocument", &IRegn::NewDocument, true},   {"Payment", &IRegn::Payment, true},
        {"StornoPayment", &IRegn::StornoPayment, true}, {"GetSumm", &IRegn::GetSumm, true},
        {"CashIncome", &IRegn::CashIncome, true},     {"CashOutcome", &IRegn::CashOutcome, true},
        {"CloseCheck", &IRegn::CloseCheck, true},     {"CancelCheck", &IRegn::CancelCheck, true},
        {"Discount", &IRegn::Discount, true},         {"Charge", &IRegn::Charge, true},
        {"SummTax", &IRegn::SummTax, true},           {"StornoTax", &IRegn::StornoTax, true},
        {"ResetChargeDiscount", &IRegn::ResetChargeDiscount, true},
        {"SetPointPosition", &IRegn::SetPointPosition, true}, {"GetRegister", &IRegn::GetRegister, true},
        {"BeginDocument", &IRegn::BeginDocument, true}, {"EndDocument", &IRegn::EndDocument, true},
    };
    start();
    ASSERT_EQ(regn->put_DeviceEnabled(0), 0);
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        plan.calls.clear();
        (regn.get()->*c.command)();
        if (c.refreshes) {
            EXPECT_EQ(outcome().code, -11);
            EXPECT_TRUE(plan.calls.empty());
        } else {
            EXPECT_FALSE(plan.calls.empty());
        }
    }

    // A model the factory does not know leaves the object without a register
    // driver: every command fails (the object then reports -23 whatever it stored).
    configure(*regn, kUnknownModel);
    ASSERT_EQ(regn->testDriver(), nullptr);
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        const DriverLog log;
        EXPECT_EQ((regn.get()->*c.command)(), -1);
        EXPECT_NE(log.text().find("код ошибки -11 "), std::string::npos) << log.text();
    }
}

TEST_F(ReceiptTest, DiscountsAndSurcharges)
{
    const struct {
        Command command;
        double summ;
        int type;
        int places;
        const char *sent;  // null: refused with the bad parameter
        int param;
    } cases[] = {
        {&IRegn::Discount, 10, 0, 2, "discount 0 0 0 1000", 0},
        {&IRegn::Discount, -10, 0, 2, "discount 0 0 1 1000", 0},
        {&IRegn::Discount, 12.5, 1, 3, "discount 0 1 0 1250", 0},
        {&IRegn::Discount, 12.5, 1, 0, "discount 0 1 0 1250", 0},
        {&IRegn::Discount, 1.234, 0, 3, "discount 0 0 0 1234", 0},
        {&IRegn::Charge, 10, 0, 2, "discount 0 0 1 1000", 0},
        {&IRegn::Charge, -10, 0, 2, "discount 0 0 1 1000", 0},
        {&IRegn::Discount, 10, 2, 2, nullptr, Nox::Param::DiscountType},
        {&IRegn::Charge, 10, -1, 2, nullptr, Nox::Param::DiscountType},
        {&IRegn::Discount, 100000000, 0, 2, nullptr, Nox::Param::Summ},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.summ) + " type " + std::to_string(c.type));
        plan.calls.clear();
        p(PropertyId::Summ) = c.summ;
        p(PropertyId::DiscountType) = c.type;
        p(PropertyId::SummPointPosition) = c.places;
        const int result = (regn.get()->*c.command)();
        if (c.sent) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(plan.calls, Calls{c.sent});
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(outcome().code, -6);
            EXPECT_EQ(outcome().param, c.param);
            EXPECT_TRUE(plan.calls.empty());
        }
    }
    ASSERT_EQ(regn->ResetChargeDiscount(), 0);
    EXPECT_EQ(plan.calls.back(), "resetLastDiscount");
}

TEST_F(ReceiptTest, PaymentsTaxesAndCashAmounts)
{
    const struct {
        const char *name;
        Command command;
        double summ;
        const char *sent;  // null: refused
        int code;
        int param;
    } cases[] = {
        {"largest payment", &IRegn::Payment, 99999999.99, "payment 0 3 9999999999", 0, 0},
        {"payment too large", &IRegn::Payment, 100000000, nullptr, -3803, 0},
        {"negative payment", &IRegn::Payment, -0.01, nullptr, -3803, 0},
        {"payment that rounds to 0", &IRegn::Payment, -0.000001, "payment 0 3 0", 0, 0},
        {"payment storno", &IRegn::StornoPayment, 12.5, "stornoPayment 0 3 1250", 0, 0},
        {"negative payment storno", &IRegn::StornoPayment, -5, nullptr, -6, Nox::Param::Summ},
        {"tax", &IRegn::SummTax, 1.5, "summTax 150 1 4", 0, 0},
        {"negative tax", &IRegn::SummTax, -1, nullptr, -6, Nox::Param::Summ},
        {"tax storno", &IRegn::StornoTax, 1.5, "stornoTax 150 4", 0, 0},
        {"cash in of nothing", &IRegn::CashIncome, 0, "moveCash 0 0 0", 0, 0},
        {"cash out", &IRegn::CashOutcome, 5, "moveCash 1 0 500", 0, 0},
        {"cash in too large", &IRegn::CashIncome, 100000000, nullptr, -3803, 0},
        {"negative cash out", &IRegn::CashOutcome, -0.01, nullptr, -3803, 0},
    };
    start();
    p(PropertyId::TypeClose) = 3;
    p(PropertyId::Destination) = 1;
    p(PropertyId::TaxNumber) = 4;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p(PropertyId::Summ) = c.summ;
        plan.calls.clear();
        const int result = (regn.get()->*c.command)();
        const Calls sent = plan.only({"payment", "stornoPayment", "summTax", "stornoTax", "moveCash"});
        if (c.sent) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(sent, Calls{c.sent});
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(outcome().code, c.code);
            EXPECT_EQ(outcome().param, c.param);
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(ReceiptTest, PaymentLeavesRemainderAndChangeInMoney)
{
    start();
    plan.pointPosition = 3;
    plan.remainder = 1250;
    plan.change = 7;
    p(PropertyId::Summ) = 1.0;
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_DOUBLE_EQ(p(PropertyId::Remainder).toDouble(0), 1.25);
    EXPECT_DOUBLE_EQ(p(PropertyId::Change).toDouble(0), 0.007);

    // A failed payment keeps what the last one left.
    plan.failOnce("payment", -3807);
    plan.remainder = plan.change = 0;
    EXPECT_EQ(regn->Payment(), -1);
    EXPECT_DOUBLE_EQ(p(PropertyId::Remainder).toDouble(0), 1.25);
    EXPECT_DOUBLE_EQ(p(PropertyId::Change).toDouble(0), 0.007);

    plan.total = 123456;
    ASSERT_EQ(regn->GetSumm(), 0);
    EXPECT_DOUBLE_EQ(p(PropertyId::Summ).toDouble(0), 123.456);
}

TEST_F(ReceiptTest, ThePointPositionIsReadOnceUntilItIsSet)
{
    start();
    p(PropertyId::Summ) = 1.0;
    plan.failOnce("updatePointPosition", -1);
    EXPECT_EQ(regn->Payment(), -1);
    EXPECT_EQ(plan.calls, Calls{"updatePointPosition"});

    // The failed read left the flag clear: the next command asks again, and
    // only that one.
    plan.calls.clear();
    ASSERT_EQ(regn->Payment(), 0);
    ASSERT_EQ(regn->GetSumm(), 0);
    ASSERT_EQ(regn->CashIncome(), 0);
    ASSERT_EQ(regn->StornoPayment(), 0);
    p(PropertyId::RegisterNumber) = 1;
    ASSERT_EQ(regn->GetRegister(), 0);
    EXPECT_EQ(plan.only({"updatePointPosition"}), Calls{"updatePointPosition"});

    // Applying settings asks the new register again.
    configure(*regn, kClassic);
    ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
    plan.calls.clear();
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_EQ(plan.only({"updatePointPosition"}), Calls{"updatePointPosition"});

    plan.calls.clear();
    p(PropertyId::SummPointPosition) = 3;
    p(PropertyId::Summ) = 1.0;
    ASSERT_EQ(regn->SetPointPosition(), 0);
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_EQ(plan.only({"setPointPosition", "updatePointPosition", "payment"}),
              (Calls{"setPointPosition 3", "updatePointPosition", "payment 0 0 1000"}));
    EXPECT_EQ(p(PropertyId::SummPointPosition).toInt(0), 3);
}

// Cash is judged and sent with the places the register reports, not with the
// ones the table held before the refresh.
TEST_F(ReceiptTest, CashIsJudgedWithTheRegistersOwnPlaces)
{
    start();
    plan.pointPosition = 0;
    p(PropertyId::Summ) = 5000000000.0;  // more than the largest amount at two places
    ASSERT_EQ(regn->CashIncome(), 0) << utf8(outcome().description);
    EXPECT_EQ(plan.only({"moveCash"}), Calls{"moveCash 0 0 5000000000"});
}

TEST_F(ReceiptTest, GetRegisterSelectors)
{
    const struct {
        int number;
        int first, second;
    } cases[] = {
        {1, 3, 0},   {2, 3, 0},   {6, 3, 0},   {7, 3, 0},   {40, 3, 0},  {42, 3, 0},  {46, 3, 0},
        {65, 3, 0},  {3, 3, 5},   {56, 3, 5},  {31, 3, 6},  {60, 3, 6},  {41, 3, 7},  {12, 8, 0},
        {30, 8, 0},  {13, 8, 9},  {14, 8, 9},  {32, 10, 0}, {33, 11, 0}, {35, 11, 0}, {34, 11, 12},
        {38, 13, 0}, {61, 6, 0},  {70, 0, 0},  {0, 0, 0},   {-1, 0, 0},  {66, 0, 0},  {22, 0, 0},
    };
    start();
    const std::pair<PropertyId::Id, int> selectors[] = {
        {PropertyId::CheckType, 3},     {PropertyId::TypeClose, 4},        {PropertyId::TaxNumber, 6},
        {PropertyId::Department, 7},    {PropertyId::OperationType, 8},    {PropertyId::CounterDimension, 9},
        {PropertyId::DiscountNumber, 10}, {PropertyId::CounterType, 11},   {PropertyId::StepCounterType, 12},
        {PropertyId::PowerSupplyType, 13},
    };
    for (const auto &s : selectors)
        p(s.first) = s.second;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        plan.calls.clear();
        p(PropertyId::RegisterNumber) = c.number;
        ASSERT_EQ(regn->GetRegister(), 0);
        EXPECT_EQ(plan.only({"getRegister"}), Calls{"getRegister " + std::to_string(c.number) + " " +
                                                    std::to_string(c.first) + " " + std::to_string(c.second)});
    }
}

TEST_F(ReceiptTest, OperationTypeOneNeedsTheCapability)
{
    for (int flags : {kClassicFlags, 0x01D}) {
        SCOPED_TRACE(flags);
        plan = ReceiptPlan();
        start(kOther, flags);
        for (int number : {12, 13, 14, 30, 1}) {
            for (int type : {0, 1}) {
                plan.calls.clear();
                p(PropertyId::RegisterNumber) = number;
                p(PropertyId::OperationType) = type;
                const bool refused = !(flags & 0x040) && type == 1 && number != 1;
                EXPECT_EQ(regn->GetRegister(), refused ? -1 : 0) << number << " " << type;
                if (refused) {
                    EXPECT_EQ(outcome().param, -109);
                    EXPECT_TRUE(plan.only({"getRegister"}).empty());
                } else {
                    EXPECT_EQ(plan.only({"getRegister"}).size(), 1u);
                }
            }
        }
    }
}

TEST_F(ReceiptTest, OpenCheckAndOpenSession)
{
    start();
    p(PropertyId::CheckType) = std::wstring(L"продажа");
    p(PropertyId::Summ) = 5.0;
    p(PropertyId::ModeFlags) = 5;  // test mode and a bit the receipt opening does not carry
    plan.failOnce("resetFiscalProperties", -12);
    ASSERT_EQ(regn->OpenCheck(), 0);
    EXPECT_EQ(plan.calls, (Calls{"resetFiscalProperties", "openCheque 1 0"}));
    EXPECT_EQ(p(PropertyId::Summ).toDouble(-1), 0.0);

    plan.calls.clear();
    plan.failOnce("openCheque", -3802);
    EXPECT_EQ(regn->OpenCheck(), -1);
    EXPECT_EQ(outcome().code, -3802);

    p(PropertyId::ModeFlags) = 0;
    plan.lineWidth = 5;
    plan.calls.clear();
    p(PropertyId::Caption) = std::wstring(L"Смена");
    ASSERT_EQ(regn->OpenSession(), 0);
    EXPECT_EQ(plan.calls, (Calls{"updateChequeLineWidth", "openSession 0 Смена"}));
    plan.calls.clear();
    p(PropertyId::Caption) = std::wstring(L"Смена!");
    EXPECT_EQ(regn->OpenSession(), -1);
    EXPECT_EQ(outcome().code, -6);
    EXPECT_EQ(outcome().param, -3);
    EXPECT_EQ(plan.calls, Calls{"updateChequeLineWidth"});
}

TEST_F(ReceiptTest, CloseAndCancel)
{
    start();
    p(PropertyId::TypeClose) = 2;
    p(PropertyId::ModeFlags) = 1;
    ASSERT_EQ(regn->CloseCheck(), 0);
    ASSERT_EQ(regn->CancelCheck(), 0);
    EXPECT_EQ(plan.calls, (Calls{"closeCheque 1 2", "cancelCheque"}));
}

TEST_F(ReceiptTest, NewDocumentCancelsAndReturnsToTheMode)
{
    const struct {
        int cancelFailure;
        int result;
    } cases[] = {{0, 0}, {-3801, 0}, {-16, 0}, {-3802, -1}, {-1, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cancelFailure);
        plan = ReceiptPlan();
        start();
        p(PropertyId::Mode) = 1;
        if (c.cancelFailure)
            plan.failOnce("cancelCheque", c.cancelFailure);
        EXPECT_EQ(regn->NewDocument(), c.result);
        if (c.result == 0) {
            EXPECT_EQ(plan.only({"cancelCheque", "setMode", "info"}), (Calls{"cancelCheque", "setMode 1", "info"}));
            EXPECT_EQ(outcome().code, 0);
        } else {
            EXPECT_EQ(plan.calls, Calls{"cancelCheque"});
            EXPECT_EQ(outcome().code, c.cancelFailure);
        }
    }
}

TEST_F(ReceiptTest, NonFiscalDocumentOnlyOnModel27)
{
    start();
    ASSERT_EQ(regn->BeginDocument(), 0);
    ASSERT_EQ(regn->EndDocument(), 0);
    EXPECT_EQ(plan.calls, (Calls{"info", "beginDocument", "info"}));

    regn.reset();
    plan = ReceiptPlan();
    start(kOther, 0x01D);
    for (Command command : {&IRegn::BeginDocument, &IRegn::EndDocument}) {
        plan.calls.clear();
        EXPECT_EQ((regn.get()->*command)(), -1);
        EXPECT_EQ(outcome().code, -12);
        EXPECT_EQ(plan.calls, Calls{"info"});
    }
}

}  // namespace
