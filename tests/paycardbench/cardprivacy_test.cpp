// Card data never reaches the driver log whole: card and account numbers
// keep their first six and last four digits, tracks nothing.
#include "driverlog.h"
#include "paycardlibrary.h"
#include "waituntil.h"

#include <gtest/gtest.h>

namespace {

const std::string logFolder = logIntoTempFolder(4);

TEST(PaycardPrivacy, NoCardNumberTrackOrAccountReachesTheLogWhole)
{
    DriverLog log;
    TerminalFixture f;
    ASSERT_EQ(f.enable(), 0);
    f.setAuthorizationInputs();
    f.card().put_AccountNumber(L"40817810099910004312");
    f.card().put_Track2(L"4276550012345678=29121010000012300000");
    f.terminal().setResultField("CardNumber", "4276550012345678");
    ASSERT_EQ(f.card().BeginAuthorization(), 0);

    // A terminal that answers a whole number still has it masked.
    EXPECT_EQ(f.text(&Nox::PayCard::IPayCard::get_CardNumber), L"427655******5678");
    ASSERT_TRUE(waitUntil([&] { return log.text().find("От терминала: RESULT") != std::string::npos; }))
        << log.text();
    const std::string text = log.text();
    EXPECT_NE(text.find("AccountNumber=408178**********4312"), std::string::npos) << text;
    for (const char *secret : {"40817810099910004312", "4276550012345678", "29121010000012300000"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The emulator's own account of the requests is masked the same way.
    EXPECT_EQ(f.terminal().transcript().find("4276550012345678"), std::string::npos);
    EXPECT_EQ(f.terminal().transcript().find("40817810099910004312"), std::string::npos);
}

}  // namespace
