// The payment-card library against the terminal emulator over loopback TCP:
// what a request carries, what each outcome of the terminal becomes, and that
// no request that left is ever sent again.
#include "exportednames.h"
#include "freeport.h"
#include "paycardlibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using payterm::Outcome;

// Only the two entry points leave the library: its copy of the driver runtime
// and of the standard library's templates must never bind to libregn.so's,
// loaded beside it in the bench.
TEST(PaycardLibrary, ExportsItsTwoEntryPointsAndHandsOutOnlyVersion3)
{
    // The whole set is compared, so one additional exported symbol fails the test. The error text
    // is checked too, to tell a failed reading from a wrong set.
    std::string error;
    EXPECT_EQ(exportedNames(PaycardLibrary::path(), &error),
              (std::set<std::string>{"CreatePayCardInterface", "ReleasePayCardInterface"}));
    EXPECT_EQ(error, "");

    const PaycardLibrary &library = PaycardLibrary::instance();
    ASSERT_TRUE(library.create && library.release);
    EXPECT_EQ(library.create(2), nullptr);
    EXPECT_EQ(library.create(4), nullptr);
    PayCard *card = library.create(3);
    ASSERT_NE(card, nullptr);
    library.release(&card);
    EXPECT_EQ(card, nullptr);
    // The second call gets a pointer that is already null and the third no address at all; both
    // must simply return.
    library.release(&card);
    library.release(nullptr);
}

TEST(PaycardExchange, AuthorizationCarriesExactlyTheSetValues)
{
    TerminalFixture f;
    // A setting rather than a property, yet it travels in the request as well, as the last field.
    f.setSetting(L"PointCode", L"ТОЧКА-7");
    ASSERT_EQ(f.enable(), 0);
    PayCard &card = f.card();
    card.put_AuthorizationType(3);
    card.put_OperationType(10);
    // In binary this sum is slightly above 0.3, so the request shows whether the amount is rounded
    // to "0.30" or sent with its tail.
    card.put_Summ(0.1 + 0.2);
    card.put_CurrencyCode(L"643");
    // The value holds an equals sign of its own and must arrive whole, not cut at it.
    card.put_ReferenceNumber(L"REF=42");
    card.put_CharLineLength(32);
    card.put_AccountNumber(L"40817810099910004312");
    card.put_PhoneNumber(L"+79001234567");
    card.put_Track2(L"9999999999999995=29121010000012300000");
    card.put_ECRReceiptNumber(9999);
    ASSERT_EQ(card.BeginAuthorization(), 0) << f.resultCode();

    const std::vector<payterm::Request> requests = f.terminal().requests();
    // Enabling sends the PING, so the authorization is the second request.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].name, "PING");
    EXPECT_EQ(requests[1].name, "AUTH");
    // Compared as an ordered list: a missing, additional or moved field fails, and so does a
    // property that was never set but was sent.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"AuthorizationType", "3"},
        {"OperationType", "10"},
        {"Summ", "0.30"},
        {"CurrencyCode", "643"},
        {"ReferenceNumber", "REF=42"},
        {"CharLineLength", "32"},
        {"AccountNumber", "40817810099910004312"},
        {"PhoneNumber", "+79001234567"},
        {"Track2", "9999999999999995=29121010000012300000"},
        {"ECRReceiptNumber", "9999"},
        {"PointCode", "ТОЧКА-7"},
    };
    EXPECT_EQ(requests[1].fields, expected);

    // Amounts arrive rounded once to two places.
    for (const auto &amount : std::vector<std::pair<double, std::string>>{
             {19.999, "20.00"}, {1000000000.0, "1000000000.00"}, {0.005, "0.01"}, {0, "0.00"}}) {
        // Only the amount changes; the other properties keep their values from one request to the
        // next. Thus 19.999 goes out as "20.00", and 0 is sent as "0.00" rather than left out.
        card.put_Summ(amount.first);
        ASSERT_EQ(card.BeginAuthorization(), 0);
        EXPECT_EQ(f.terminal().requests().back().value("Summ"), amount.second) << amount.first;
    }

    ASSERT_EQ(card.EndAuthorization(), 0);
    const payterm::Request confirm = f.terminal().requests().back();
    EXPECT_EQ(confirm.name, "CONFIRM");
    // The number comes from the terminal's answer to the last approved authorization, not from a
    // property set here.
    EXPECT_EQ(confirm.value("TransactionId"), "000123");
    // Only an open authorization can be confirmed.
    EXPECT_LT(card.EndAuthorization(), 0);
    EXPECT_EQ(f.resultCode(), -10);
}

TEST(PaycardExchange, EachOutcomeOfTheTerminalHasItsResult)
{
    // The rows differ in how much is known afterwards. A decline is a complete answer and brings
    // its texts, whereas a broken link or an unreadable answer after the request has left gives
    // -10054, because the payment may have gone through.
    const struct Case {
        Outcome outcome;
        int result;
        const wchar_t *description;  // null: not checked
        bool answerReadable;
    } cases[] = {
        {Outcome::Approve, 0, nullptr, true},
        {Outcome::Decline, -10060, L"Операция отклонена", true},
        {Outcome::Cancel, -10050, L"Операция отменена", false},
        {Outcome::Busy, -10051, L"Терминал занят", false},
        {Outcome::Silence, -20, nullptr, false},
        {Outcome::BadCheck, -10054, L"Результат операции неизвестен", false},
        {Outcome::DropAfterRequest, -10054, L"Результат операции неизвестен", false},
        {Outcome::Garbage, -10054, L"Результат операции неизвестен", false},
        {Outcome::Oversize, -10054, L"Результат операции неизвестен", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.outcome));
        TerminalFixture f;
        ASSERT_EQ(f.enable(), 0);
        // Only silence waits the time out; every other outcome ends the exchange itself.
        if (c.outcome == Outcome::Silence)
            f.setSetting(L"AnswerTimeout", L"1");
        f.setAuthorizationInputs();
        // Set for AUTH alone and after enabling, so the connection itself is made normally and
        // only the payment goes wrong.
        f.terminal().setOutcome("AUTH", c.outcome);
        const int result = f.card().BeginAuthorization();
        // A failing call returns a negative number and leaves the reason in ResultCode; a call
        // that succeeds counts as 0 here without reading the code.
        EXPECT_EQ(result < 0 ? f.resultCode() : 0, c.result);
        if (c.description) {
            EXPECT_EQ(f.resultDescription(), c.description);
        }
        EXPECT_EQ(f.number(&PayCard::get_ResponseCode), c.outcome == Outcome::Decline ? 51 : 0);
        // A declined payment still has its transaction number and slip, although the method
        // reports failure. In the other failing rows both must be empty, so that nothing
        // unconfirmed can be printed.
        EXPECT_EQ(f.text(&PayCard::get_TransactionId), c.answerReadable ? L"000123" : L"");
        EXPECT_EQ(f.text(&PayCard::get_SlipText).empty(), !c.answerReadable);
        // One request at the terminal, whatever became of it.
        EXPECT_EQ(f.terminal().count("AUTH"), 1);
        if (c.outcome == Outcome::BadCheck) {
            // The answer with the wrong check is refused twice, while the count above stays at 1:
            // only the answer may be asked for again, never the request.
            EXPECT_EQ(f.terminal().naksReceived(), 2);
        }

        // The next request goes over a fresh link and is a new one.
        f.setSetting(L"AnswerTimeout", L"120");
        f.terminal().setOutcome("AUTH", Outcome::Approve);
        EXPECT_EQ(f.card().BeginAuthorization(), 0) << f.resultCode();
        // The emulator's count runs on: one request from the failed attempt and one from this
        // call.
        EXPECT_EQ(f.terminal().count("AUTH"), 2);
    }
}

TEST(PaycardExchange, WithoutATerminalEnablingFailsAndNothingIsSent)
{
    TerminalFixture f;
    // A port just found free, so nothing is expected to listen there and the connection fails.
    f.setSetting(L"IPPort", std::to_wstring(freePort()));
    EXPECT_EQ(f.enable(), -10052);
    EXPECT_EQ(f.resultDescription(), L"Нет связи с терминалом");
    EXPECT_EQ(f.number(&PayCard::get_DeviceEnabled), 0);
    EXPECT_LT(f.card().BeginAuthorization(), 0);
    // Refused locally, because the failed enabling left the device disabled.
    EXPECT_EQ(f.resultCode(), -11);
    EXPECT_EQ(f.text(&PayCard::get_SlipText), L"");
}

TEST(PaycardExchange, AServiceOperationAndAReportRunInTheirOrder)
{
    TerminalFixture f;
    ASSERT_EQ(f.enable(), 0);
    PayCard &card = f.card();
    card.put_ServiceOperationType(4);
    ASSERT_EQ(card.RunServiceOperation(), 0);
    EXPECT_EQ(f.terminal().requests().back().value("ServiceOperationType"), "4");

    // No report is open yet. The list of requests below has a single REPORT-ITEM, so this refused
    // call sent nothing.
    EXPECT_LT(card.AddReportItem(), 0);
    EXPECT_EQ(f.resultCode(), -11007);
    card.put_ReportType(2);
    card.put_CharLineLength(40);
    card.put_ReportTerminalId(L"T-1");
    card.put_SlipNumber(5);
    ASSERT_EQ(card.BeginReport(), 0);
    card.put_ReportSumm(34.56);
    card.put_ReportOperationType(1);
    ASSERT_EQ(card.AddReportItem(), 0);
    // A negative response code is data from the terminal and not a failure of the call: EndReport
    // still returns 0 and the property holds -3.
    f.terminal().setResultField("ResponseCode", "-3");
    ASSERT_EQ(card.EndReport(), 0);
    EXPECT_EQ(f.number(&PayCard::get_ResponseCode), -3);
    // The first call closed the report, so a second has nothing to end; the reset after it is
    // accepted even so.
    EXPECT_LT(card.EndReport(), 0);
    ASSERT_EQ(card.ResetReport(), 0);

    std::vector<std::string> names;
    for (const payterm::Request &r : f.terminal().requests())
        names.push_back(r.name);
    // The exact sequence also proves that the refused AddReportItem and the second EndReport never
    // reached the terminal.
    EXPECT_EQ(names, (std::vector<std::string>{"PING", "SERVICE", "REPORT-BEGIN", "REPORT-ITEM", "REPORT-END",
                                               "REPORT-RESET"}));
    const std::vector<payterm::Request> requests = f.terminal().requests();
    // Index 2 is REPORT-BEGIN and index 3 REPORT-ITEM in the sequence just checked.
    EXPECT_EQ(requests[2].value("ReportType"), "2");
    EXPECT_EQ(requests[2].value("CharLineLength"), "40");
    EXPECT_EQ(requests[2].value("ReportTerminalId"), "T-1");
    EXPECT_EQ(requests[2].value("SlipNumber"), "5");
    EXPECT_EQ(requests[3].value("ReportSumm"), "34.56");
    EXPECT_EQ(requests[3].value("ReportOperationType"), "1");
}

TEST(PaycardExchange, TheSlipIsLinesOfTheLineLengthWithoutBreaks)
{
    TerminalFixture f;
    ASSERT_EQ(f.enable(), 0);
    f.setAuthorizationInputs();
    f.card().put_CharLineLength(10);
    // With a width of 10 the empty line becomes ten spaces and the 23 digits become rows of 10, 10
    // and 3 padded to 10. The last line is not padded, so the slip has 5 * 10 + 4 = 54 characters.
    // A reader must cut it by the line length, as it holds no breaks.
    f.terminal().setSlipLines({"ОПЛАТА", "", "12345678901234567890123", "ИТОГ"});
    ASSERT_EQ(f.card().BeginAuthorization(), 0);
    const std::wstring slip = f.text(&PayCard::get_SlipText);
    EXPECT_EQ(slip, L"ОПЛАТА    "
                    L"          "
                    L"1234567890"
                    L"1234567890"
                    L"123       "
                    L"ИТОГ");
}

TEST(PaycardProperties, ValuesThatCouldForgeALineOrOverrunTheirFieldAreRefused)
{
    TerminalFixture f;
    PayCard &card = f.card();
    // The longest account number accepted and one character more.
    const std::wstring longestAccount(34, L'1'), tooLongAccount(35, L'1');
    // Pointers to the setters let one loop drive different properties. A line break matters most:
    // the second Track2 value would otherwise put a Summ line of its own into the request.
    const struct {
        int (PayCard::*setter)(const wchar_t *);
        const wchar_t *value;
        bool accepted;
    } texts[] = {
        {&PayCard::put_Track2, L"9999999999999995=2912", true},
        {&PayCard::put_Track2, L"99999\nSumm=1000000.00", false},
        {&PayCard::put_ReferenceNumber, L"REF\r", false},
        {&PayCard::put_PhoneNumber, L"+7\t900", false},
        {&PayCard::put_CurrencyCode, L"643", true},
        {&PayCard::put_CurrencyCode, L"6430", false},
        {&PayCard::put_AccountNumber, longestAccount.c_str(), true},
        {&PayCard::put_AccountNumber, tooLongAccount.c_str(), false},
        {&PayCard::put_ReportTerminalId, L"T\x1b", false},
    };
    for (const auto &t : texts) {
        const int result = (card.*t.setter)(t.value);
        EXPECT_EQ(result == 0, t.accepted) << std::string(t.value, t.value + wcslen(t.value));
        if (!t.accepted) {
            EXPECT_EQ(f.resultCode(), -6);
        }
    }
    const struct {
        int (PayCard::*setter)(int);
        int value;
        bool accepted;
    } numbers[] = {
        {&PayCard::put_CharLineLength, 0, false},  {&PayCard::put_CharLineLength, 1, true},
        {&PayCard::put_CharLineLength, -5, false}, {&PayCard::put_OperationType, 10, true},
        {&PayCard::put_OperationType, 11, false},  {&PayCard::put_AuthorizationType, -1, false},
    };
    // The rows stand on both sides of each limit: a line length of 0 is refused and 1 accepted,
    // operation type 10 is accepted and 11 refused.
    for (const auto &n : numbers) {
        EXPECT_EQ((card.*n.setter)(n.value) == 0, n.accepted) << n.value;
        if (!n.accepted) {
            EXPECT_EQ(f.resultCode(), -6);
        }
    }
    // One hundredth outside either end of the range; 1000000000.00 itself is sent in the
    // authorization test. NaN compares false with every number, so a check that only looks for too
    // small or too large would let it through.
    for (double summ : {-0.01, 1000000000.01, std::nan("")}) {
        EXPECT_LT(card.put_Summ(summ), 0) << summ;
        EXPECT_EQ(f.resultCode(), -6);
    }
    // A refused value leaves the one before it.
    card.put_CharLineLength(12);
    card.put_CharLineLength(0);
    EXPECT_EQ(f.number(&PayCard::get_CharLineLength), 12);
}

}  // namespace
