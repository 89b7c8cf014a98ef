// The receipt commands of the driver object against a register driver that
// records what it is asked: the automatic opening of a receipt, the amounts
// that reach the register, the order of the refreshes and the refusals.
#include "driverlog.h"
#include "noxerror.h"
#include "objecttest.h"
#include "propertyid.h"
#include "receiptdriver.h"
#include "regnamounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

// Initialised before main starts the tests, so the logging call has been made by the time a test
// body creates its first Regn.
const std::string logFolder = logIntoTempFolder(3);

constexpr int kClassic = 27;
// Bit 0x001 is the only difference from the 0x1D8 of the row without the opening capability. Bit
// 0x040, the one the OperationType test looks at, is set here and clear in 0x01D.
constexpr int kClassicFlags = 0x1D9;
// Its row below carries flags 0x7DD, which do contain bit 0x001, and still expects no state read:
// there the model number decides, not the capability.
constexpr int kNoAutoOpen = 77;
constexpr int kOther = 30;
constexpr int kUnknownModel = 999;

// Lets the tables hold commands as data; a row is run as (regn.get()->*c.command)(), and the
// return value is only 0 or -1 in these tests, with the detailed code left to outcome().
typedef int (IRegn::*Command)();
typedef std::vector<std::string> Calls;

// Holds one object, the plan its register driver writes to, and the registration that makes the
// factory build that driver. Tests set the plan, run a command and compare plan.calls with the
// expected text.
class ReceiptTest : public ::testing::Test
{
protected:
    // Builds a fresh object on a freshly registered model and may be called repeatedly within a
    // test. The assertion inside leaves only this helper: on failure the test is marked failed but
    // its body goes on.
    void start(int model = kClassic, int flags = kClassicFlags)
    {
        regn.reset();
        // Emptied before the new one is constructed. A single reset(new ...) would run the
        // constructor first and the old destructor second, and for the same model number that
        // destructor would clear the maker just installed.
        registerModel.reset();
        registerModel.reset(new ReceiptModel(plan, model, flags));
        regn.reset(new Regn);
        // Needs the model registered already, because the driver is made from the model number
        // while the settings are applied.
        configure(*regn, model);
        ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
        // Drops whatever configuring and enabling recorded, so that tests can compare with an
        // exact list. Failures are not dropped, and one queued before start() could be used up in
        // here; tests queue theirs afterwards.
        plan.calls.clear();
    }
    Outcome outcome() { return outcomeOf(*regn); }
    double amount(int (IRegn::*getter)(double *))
    {
        // A value no test expects, so a getter that returns 0 without writing its result is
        // noticed. The check is an EXPECT because ASSERT cannot be used in a function that returns
        // a value.
        double value = -1;
        EXPECT_EQ((regn.get()->*getter)(&value), 0);
        return value;
    }
    // As in start(), a refused value ends only the helper, and the test continues with the
    // property unchanged or not as the setter left it.
    void setInt(int (IRegn::*setter)(int), int value) { ASSERT_EQ((regn.get()->*setter)(value), 0) << value; }
    void setAmount(int (IRegn::*setter)(double), double value)
    {
        ASSERT_EQ((regn.get()->*setter)(value), 0) << value;
    }

    // Declared in this order so that the object goes before its plan.
    ReceiptPlan plan;
    // Destroyed after regn and before plan: its destructor removes the maker, which holds a
    // reference to plan.
    std::unique_ptr<ReceiptModel> registerModel;
    std::unique_ptr<Regn> regn;
};

struct OpeningCase {
    const char *name;
    int model;
    int flags;
    // What the driver reports as CheckState on every state read of the case: 0 lets the automatic
    // opening go ahead, 1 stands for a receipt already open.
    int chequeState;
    Command command;
    // Each entry is operation, code, parameter and the number of matching calls to let through
    // first.
    std::vector<ReceiptPlan::Failure> failures;
    // The complete recording, in order, so an extra or missing refresh fails the case as well.
    Calls calls;
    // The code expected from outcome(); any value but 0 also means that the command returns -1.
    int code;
};

// The full path is state read, trial registration, opening, second state read, sale. Each row cuts
// it short at one point and shows whether the sale still goes out.
TEST_F(ReceiptTest, RegistrationOpensAReceiptOnlyWhenNoneIsOpen)
{
    // The price 10.0 at two places and the quantity 1.0 at three both become 1000. The leading
    // number is the kind, 1 for Registration, and openCheque takes flags and then the kind.
    const std::string state = "updateChequeState", test = "registrationTest 1 1000 1000", open = "openCheque 0 1",
                      sale = "registration 1 1000 1000";
    // Codes -12 and -3802 from the trial, and -3802 from the opening, only end the attempt to
    // open, and the sale is still sent. Other codes there stop the command, as does a failed first
    // state read; the second state read may fail without consequence for the sale.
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
        // Assigned in place because the driver of the previous case, still alive here, and the
        // maker refer to this very object.
        plan = ReceiptPlan();
        start(c.model, c.flags);
        // Set after start(), so that the calls made while enabling cannot consume the failures
        // meant for the command.
        plan.chequeState = c.chequeState;
        plan.failures = c.failures;
        setAmount(&IRegn::put_Price, 10.0);
        setAmount(&IRegn::put_Quantity, 1.0);
        EXPECT_EQ((regn.get()->*c.command)(), c.code == 0 ? 0 : -1);
        EXPECT_EQ(outcome().code, c.code);
        EXPECT_EQ(plan.calls, c.calls);
    }
}

// The receipt is open on the register by then: the position still goes in,
// and the lost state read leaves a line in the log.
TEST_F(ReceiptTest, AFailedStateReadAfterTheOpeningIsLogged)
{
    start();
    // The skip of 1 lets the read before the opening pass and fails the one after it.
    plan.failOnce("updateChequeState", -20, 0, 1);
    const DriverLog log;
    ASSERT_EQ(regn->Registration(), 0);
    EXPECT_EQ(outcome().code, 0);
    EXPECT_NE(log.text().find("Состояние чека после открытия не прочитано (-20.0)"), std::string::npos) << log.text();
}

// The plan's cheque state is never changed, so each command in the loop finds the receipt closed
// and opens one again, although an earlier command has already opened its own.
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
    // Shows up as the leading 1 in the expected openCheque; the registration line has no place for
    // it.
    setInt(&IRegn::put_TestMode, 1);
    for (const auto &c : commands) {
        SCOPED_TRACE(c.kind);
        plan.calls.clear();
        ASSERT_EQ((regn.get()->*c.command)(), 0);
        const std::string k = std::to_string(c.kind);
        // The space at the end of the prefix keeps the registrationTest lines out. Price and
        // quantity were not set, hence the two zeros.
        EXPECT_EQ(plan.only({"openCheque", "registration "}),
                  (Calls{"openCheque 1 " + k, "registration " + k + " 0 0"}));
    }
}

// units() accepts 0 to 9999999999 and signedUnits() the same range on both sides of zero. The
// limits apply after rounding: 99999999.99 at two places just fits, 99999999.995 rounds up to
// eleven digits and is refused, and -0.000001 becomes 0 and is accepted even as unsigned.
TEST(AmountConversion, RoundsHalfAwayAndRefusesWhatTheRegisterCannotTake)
{
    using namespace Nox::Regn::Amounts;
    const struct {
        double value;
        int places;
        long long whole;  // -1: refused by the unsigned conversion
        // A 0 is ambiguous: it is a true result for values below 1 in size and marks a refusal for
        // the others.
        long long signedWhole;
    } cases[] = {
        {12.345, 2, 1235, 1235},
        {2.675, 2, 268, 268},  // 2.67499999… as a double
        {1.5, 3, 1500, 1500},
        {0.0005, 3, 1, 1},
        {0.0004, 3, 0, 0},
        {-0.000001, 2, 0, 0},
        {-0.005, 2, -1, -1},
        {-12.5, 0, -1, -13},
        {99999999.99, 2, 9999999999LL, 9999999999LL},
        {99999999.995, 2, -1, 0},
        {-99999999.99, 2, -1, -9999999999LL},
        {9999999999.0, 0, 9999999999LL, 9999999999LL},
        {10000000000.0, 0, -1, 0},
        {1e300, 2, -1, 0},
        {std::numeric_limits<double>::infinity(), 2, -1, 0},
        {std::numeric_limits<double>::quiet_NaN(), 2, -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.places));
        if (c.whole >= 0) {
            EXPECT_EQ(units(c.value, c.places, Nox::Param::Price), c.whole);
        } else {
            // Caught by hand because the code and the parameter are checked too, which
            // EXPECT_THROW alone does not allow.
            try {
                units(c.value, c.places, Nox::Param::Price);
                ADD_FAILURE() << "not refused";
            } catch (const Nox::Exception &e) {
                EXPECT_EQ(e.code(), -6);
                EXPECT_EQ(e.param(), Nox::Param::Price);
            }
        }
        // Separates the two meanings of 0: 0.0004 is expected to give 0, while 1e300 must throw.
        // Infinity and NaN also fail the comparison with 1 and so count as refused.
        const bool signedFits = c.signedWhole != 0 || std::fabs(c.value) < 1;
        if (signedFits)
            EXPECT_EQ(signedUnits(c.value, c.places, Nox::Param::Summ), c.signedWhole);
        else
            EXPECT_THROW(signedUnits(c.value, c.places, Nox::Param::Summ), Nox::Exception);
    }
}

// The price is converted with the places in force when the command runs, not when it was stored:
// 12.345 set at two places and registered at none is sent as 12. The quantity keeps three places
// throughout.
TEST_F(ReceiptTest, RegistrationSendsWholeUnitsOrNothing)
{
    const struct {
        double price;
        double quantity;
        int places;       // when the price is stored
        int placesAfter;  // when the position is registered
        const char *sent; // null: refused
    } cases[] = {
        {12.345, 1, 2, 2, "1235 1000"},
        {10, 1.5, 2, 2, "1000 1500"},
        {10, 0.0005, 2, 2, "1000 1"},
        {10, 0.0004, 2, 2, "1000 0"},
        {-0.000001, 1, 2, 2, "0 1000"},
        {12.345, 1, 2, 0, "12 1000"},
        {99999999.99, 1, 2, 2, "9999999999 1000"},
        // Stored at two places, then the places changed under it: eleven digits.
        {99999999.99, 1, 2, 3, nullptr},
    };
    start();
    // An open receipt, so that only the state read comes before the registration.
    plan.chequeState = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " × " + std::to_string(c.quantity));
        plan.calls.clear();
        // Set again in every row, since the previous one may have left other places behind, and
        // before the price, which is stored under these places.
        setInt(&IRegn::put_SummPointPosition, c.places);
        setAmount(&IRegn::put_Price, c.price);
        setAmount(&IRegn::put_Quantity, c.quantity);
        setInt(&IRegn::put_SummPointPosition, c.placesAfter);
        if (c.sent) {
            EXPECT_EQ(regn->Registration(), 0);
            EXPECT_EQ(plan.calls, (Calls{"updateChequeState", std::string("registration 1 ") + c.sent}));
        } else {
            EXPECT_EQ(regn->Registration(), -1);
            EXPECT_EQ(outcome().code, -6);
            EXPECT_EQ(outcome().param, Nox::Param::Price);
            // At three places 99999999.99 would be 99999999990. The amounts are converted before
            // the first driver call, so not even the state read takes place.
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
        // The refresh refuses with -11 before anything reaches the driver. Storno and OpenCheck
        // have no such step, so their calls are recorded even though the device is disabled.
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
        // The log is searched because outcome() would show -23 here. The space after the number
        // keeps longer codes such as -110 from matching.
        EXPECT_NE(log.text().find("код ошибки -11 "), std::string::npos) << log.text();
    }
}

// The sent line is flags, type, sign and amount. A negative discount is sent as sign 1 with its
// size, and a charge has sign 1 whichever sign it was given. Type 0 follows the current places, so
// 1.234 at three gives 1234; type 1 is sent at two places regardless, so 12.5 gives 1250 at three
// and at none.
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
        {&IRegn::Discount, 99999999.99, 0, 3, nullptr, Nox::Param::Summ},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.summ) + " type " + std::to_string(c.type));
        plan.calls.clear();
        setAmount(&IRegn::put_Summ, c.summ);
        setInt(&IRegn::put_DiscountType, c.type);
        // Neither command reads the places from the register, as the exact call lists show, so the
        // value set here is the one used for a type 0 amount.
        setInt(&IRegn::put_SummPointPosition, c.places);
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

// Refusals differ by command: a negative payment or cash amount gives -3803 without a parameter, a
// negative payment storno or tax gives -6 naming Summ. The sign is judged after rounding, so a
// payment of -0.000001 is sent as 0.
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
        {"negative payment", &IRegn::Payment, -0.01, nullptr, -3803, 0},
        {"payment that rounds to 0", &IRegn::Payment, -0.000001, "payment 0 3 0", 0, 0},
        {"payment storno", &IRegn::StornoPayment, 12.5, "stornoPayment 0 3 1250", 0, 0},
        {"negative payment storno", &IRegn::StornoPayment, -5, nullptr, -6, Nox::Param::Summ},
        {"tax", &IRegn::SummTax, 1.5, "summTax 150 1 4", 0, 0},
        {"negative tax", &IRegn::SummTax, -1, nullptr, -6, Nox::Param::Summ},
        {"tax storno", &IRegn::StornoTax, 1.5, "stornoTax 150 4", 0, 0},
        {"cash in of nothing", &IRegn::CashIncome, 0, "moveCash 0 0 0", 0, 0},
        {"cash out", &IRegn::CashOutcome, 5, "moveCash 1 0 500", 0, 0},
        {"negative cash out", &IRegn::CashOutcome, -0.01, nullptr, -3803, 0},
    };
    start();
    // Three different values, so that exchanged arguments would change the expected text: the 3
    // stands in the payments, the 1 and 4 in the taxes.
    setInt(&IRegn::put_TypeClose, 3);
    setInt(&IRegn::put_Destination, 1);
    setInt(&IRegn::put_TaxNumber, 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setAmount(&IRegn::put_Summ, c.summ);
        plan.calls.clear();
        const int result = (regn.get()->*c.command)();
        // Leaves out refreshes such as updatePointPosition. A prefix has to match from the first
        // character, so "payment" does not pick up stornoPayment.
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

// The largest payment or cash amount is ten digits at the register's places.
// Cash first: it is judged with the places its own refresh reads, not with
// the two the table held before (which would pass it and send eleven digits).
TEST_F(ReceiptTest, TheLargestAmountFollowsTheRegistersPlaces)
{
    start();
    // Changed only on the register's side; the object's table learns of it with the first refresh.
    plan.pointPosition = 3;
    setAmount(&IRegn::put_Summ, 99999999.99);
    for (Command command : {&IRegn::CashIncome, &IRegn::Payment, &IRegn::CashOutcome}) {
        plan.calls.clear();
        EXPECT_EQ((regn.get()->*command)(), -1);
        EXPECT_EQ(outcome().code, -3803);
        EXPECT_TRUE(plan.only({"payment", "moveCash"}).empty());
    }
    // At three places this is 9999999999, exactly ten digits, whereas the refused 99999999.99
    // would have been 99999999990.
    setAmount(&IRegn::put_Summ, 9999999.999);
    plan.calls.clear();
    ASSERT_EQ(regn->Payment(), 0);
    ASSERT_EQ(regn->CashOutcome(), 0);
    EXPECT_EQ(plan.only({"payment", "moveCash"}), (Calls{"payment 0 0 9999999999", "moveCash 1 0 9999999999"}));

    // Above two places' largest amount the setter itself refuses.
    EXPECT_EQ(regn->put_Summ(100000000), -1);
    EXPECT_EQ(outcome().code, -3803);
}

TEST_F(ReceiptTest, PaymentLeavesRemainderAndChangeInMoney)
{
    start();
    // With three places the register's 1250 reads back as 1.25, its 7 as 0.007 and, further down,
    // the total 123456 as 123.456.
    plan.pointPosition = 3;
    plan.remainder = 1250;
    plan.change = 7;
    setAmount(&IRegn::put_Summ, 1.0);
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Remainder), 1.25);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Change), 0.007);

    // A failed payment keeps what the last one left.
    plan.failOnce("payment", -3807);
    // Zeros would show if they were taken over. The driver throws before it assigns either result,
    // so the object must not store anything from a failed call.
    plan.remainder = plan.change = 0;
    EXPECT_EQ(regn->Payment(), -1);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Remainder), 1.25);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Change), 0.007);

    plan.total = 123456;
    ASSERT_EQ(regn->GetSumm(), 0);
    EXPECT_DOUBLE_EQ(amount(&IRegn::get_Summ), 123.456);
}

// A successful read serves all later commands until settings are applied or SetPointPosition is
// sent; a failed one stops the command and is repeated by the next.
TEST_F(ReceiptTest, ThePointPositionIsReadOnceUntilItIsSet)
{
    start();
    setAmount(&IRegn::put_Summ, 1.0);
    plan.failOnce("updatePointPosition", -1);
    EXPECT_EQ(regn->Payment(), -1);
    EXPECT_EQ(plan.calls, Calls{"updatePointPosition"});

    // The failed read left the flag clear: the next command asks again, and
    // only that one.
    plan.calls.clear();
    // Five commands that need the places follow one another, and a single updatePointPosition is
    // expected for all of them.
    ASSERT_EQ(regn->Payment(), 0);
    ASSERT_EQ(regn->GetSumm(), 0);
    ASSERT_EQ(regn->CashIncome(), 0);
    ASSERT_EQ(regn->StornoPayment(), 0);
    setInt(&IRegn::put_RegisterNumber, 1);
    ASSERT_EQ(regn->GetRegister(), 0);
    EXPECT_EQ(plan.only({"updatePointPosition"}), Calls{"updatePointPosition"});

    // Applying settings asks the new register again.
    configure(*regn, kClassic);
    ASSERT_EQ(regn->put_DeviceEnabled(1), 0);
    plan.calls.clear();
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_EQ(plan.only({"updatePointPosition"}), Calls{"updatePointPosition"});

    plan.calls.clear();
    setInt(&IRegn::put_SummPointPosition, 3);
    setAmount(&IRegn::put_Summ, 1.0);
    // The driver puts the 3 into the plan, so the read that Payment then makes returns 3 and 1.0
    // goes out as 1000.
    ASSERT_EQ(regn->SetPointPosition(), 0);
    ASSERT_EQ(regn->Payment(), 0);
    EXPECT_EQ(plan.only({"setPointPosition", "updatePointPosition", "payment"}),
              (Calls{"setPointPosition 3", "updatePointPosition", "payment 0 0 1000"}));
    int places = 0;
    regn->get_SummPointPosition(&places);
    EXPECT_EQ(places, 3);
}

// Each selector property holds a different number, so the two values sent tell which properties
// were chosen: register 13 sends 8 and 9, OperationType and CounterDimension. The 5 of registers 3
// and 56 is one above the 4 in TypeClose. Numbers without selectors, even -1, are still sent, with
// two zeros.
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
    const std::pair<int (IRegn::*)(int), int> selectors[] = {
        {&IRegn::put_CheckType, 3},       {&IRegn::put_TypeClose, 4},     {&IRegn::put_TaxNumber, 6},
        {&IRegn::put_Department, 7},      {&IRegn::put_OperationType, 8}, {&IRegn::put_CounterDimension, 9},
        {&IRegn::put_DiscountNumber, 10}, {&IRegn::put_CounterType, 11},  {&IRegn::put_StepCounterType, 12},
        {&IRegn::put_PowerSupplyType, 13},
    };
    for (const auto &s : selectors)
        setInt(s.first, s.second);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        plan.calls.clear();
        setInt(&IRegn::put_RegisterNumber, c.number);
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
                setInt(&IRegn::put_RegisterNumber, number);
                setInt(&IRegn::put_OperationType, type);
                // Register 1 does not use OperationType and is never refused. With 0x01D the four
                // other registers are refused for type 1; with 0x1D9, which contains 0x040, none
                // is.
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
    // No setter stores a text that holds no number: the table itself does.
    regn->testProperties()(PropertyId::CheckType) = std::wstring(L"продажа");
    setAmount(&IRegn::put_Summ, 5.0);
    // Test mode and a bit the receipt opening does not carry.
    setInt(&IRegn::put_TestMode, 1);
    setInt(&IRegn::put_EnableCheckSumm, 0);
    // The failure of this preparatory step is swallowed: the opening still follows and the command
    // returns 0.
    plan.failOnce("resetFiscalProperties", -12);
    ASSERT_EQ(regn->OpenCheck(), 0);
    // The text in CheckType is sent as type 0, and the 1 in front is the test mode.
    EXPECT_EQ(plan.calls, (Calls{"resetFiscalProperties", "openCheque 1 0"}));
    EXPECT_EQ(amount(&IRegn::get_Summ), 0.0);

    plan.calls.clear();
    // The automatic opening passes over this same code, but an explicit OpenCheck reports it.
    plan.failOnce("openCheque", -3802);
    EXPECT_EQ(regn->OpenCheck(), -1);
    EXPECT_EQ(outcome().code, -3802);

    setInt(&IRegn::put_TestMode, 0);
    setInt(&IRegn::put_EnableCheckSumm, 1);
    // The caption is measured in characters, not bytes: the five letters fit although they take
    // ten bytes in UTF-8, and one character more is refused after the width has been read but
    // before openSession.
    plan.lineWidth = 5;
    plan.calls.clear();
    ASSERT_EQ(regn->put_Caption(L"Смена"), 0);
    ASSERT_EQ(regn->OpenSession(), 0);
    EXPECT_EQ(plan.calls, (Calls{"updateChequeLineWidth", "openSession 0 Смена"}));
    plan.calls.clear();
    ASSERT_EQ(regn->put_Caption(L"Смена!"), 0);
    EXPECT_EQ(regn->OpenSession(), -1);
    EXPECT_EQ(outcome().code, -6);
    EXPECT_EQ(outcome().param, -3);
    EXPECT_EQ(plan.calls, Calls{"updateChequeLineWidth"});
}

TEST_F(ReceiptTest, CloseAndCancel)
{
    start();
    setInt(&IRegn::put_TypeClose, 2);
    setInt(&IRegn::put_TestMode, 1);
    ASSERT_EQ(regn->CloseCheck(), 0);
    ASSERT_EQ(regn->CancelCheck(), 0);
    // Closing passes the test mode and the payment type, cancelling passes neither, and no refresh
    // is made for either command.
    EXPECT_EQ(plan.calls, (Calls{"closeCheque 1 2", "cancelCheque"}));
}

// Cancel failures -3801 and -16 count as success and leave no code behind; the mode is then set
// again and the state information read. Any other failure listed here ends the command at the
// cancel.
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
        // Has to follow start(), which replaces the object and its properties with it.
        setInt(&IRegn::put_Mode, 1);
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
    // EndDocument sends nothing of its own here: the second info is its refresh.
    EXPECT_EQ(plan.calls, (Calls{"info", "beginDocument", "info"}));

    regn.reset();
    plan = ReceiptPlan();
    start(kOther, 0x01D);
    for (Command command : {&IRegn::BeginDocument, &IRegn::EndDocument}) {
        plan.calls.clear();
        EXPECT_EQ((regn.get()->*command)(), -1);
        EXPECT_EQ(outcome().code, -12);
        // The refresh comes before the model is judged, so info is recorded even for the refused
        // command.
        EXPECT_EQ(plan.calls, Calls{"info"});
    }
}

}  // namespace
