// Slips: the layout of the payment driver's slip text, and a slip tab printed
// on the register paired with the current payment device, read back from the
// register model's printed lines and the commands it executed.
#include "modelwindow.h"
#include "paycardslip.h"
#include "freeport.h"
#include "qstringprint.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using Regn = Nox::Regn::IRegn;
using W = PayCardMainWindow;
namespace Cmd = regnemu::Cmd;

TEST(SlipLayout, LinesOfTheWidthWithLineFeedsBetween)
{
    const QString a(35, 'a'), b(35, 'b');
    struct Case {
        const char *what;
        QString text;
        int width;
        QString shown;
    };
    const Case cases[] = {
        {"two full lines", a + b, 35, a + "\n" + b},
        {"one character more", a + b + "c", 35, a + "\n" + b + "\nc"},
        {"a negative width", a + b, -35, a + "\n" + b},
        {"width 0", a + b, 0, a + b},
        {"width 1", "xyz", 1, "x\ny\nz"},
        {"shorter than the width", "short", 35, "short"},
        {"empty", "", 35, ""},
        {"the smallest int", "xy", std::numeric_limits<int>::min(), "xy"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(layOutSlip(c.text, c.width), c.shown) << c.what;
}

// The register's line width in the model, in which the driver centres a line.
const int ReceiptChars = 42;

std::string centred(const std::string &line)
{
    const size_t width = ReceiptChars;
    std::string out = std::string((line.size() + width) / 2 - line.size(), ' ') + line;
    const size_t last = out.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : out.substr(0, last + 1);
}

// The driver hands the register an empty line as one blank.
const std::string EmptyLine = " ";

class SlipWindow : public ModelWindow
{
protected:
    // Two lines, then the reports mode refused: the lines stay printed and
    // the register's error is shown.
    void printWithTheModeRefused()
    {
        ui().teAuthSlip->setPlainText("ONE\nTWO");
        model_.failNext(Cmd::EnterMode, regnemu::RegisterModel::WrongPassword);
        ui().pbtnAuthPrintSlip->click();
        EXPECT_TRUE(errorText(*window_).startsWith("[-")) << errorText(*window_).toStdString();
        EXPECT_EQ(model_.printed(), (std::vector<std::string>{centred("ONE"), centred("TWO")}));
    }
};

// Payment device 1 on TCP, not enabled; its register enabled on the model.
class WindowSlips : public SlipWindow
{
protected:
    void SetUp() override
    {
        ModelWindow::SetUp();
        window_->setInt(W::RegnIntSetter(&Regn::put_DeviceEnabled), 1);
        ASSERT_EQ(registerEnabled(), 1);
        firstCommand_ = emulator_.commands().size();
    }
    // The codes of the commands the register executed since the set-up,
    // without the status reads the driver makes around them.
    std::vector<int> commandsSinceSetUp() const
    {
        std::vector<int> codes;
        const auto all = emulator_.commands();
        for (size_t i = firstCommand_; i < all.size(); ++i)
            if (!all[i].empty() && all[i][0] != Cmd::ShortStatus && all[i][0] != Cmd::Status
                && all[i][0] != Cmd::ReadRegister)
                codes.push_back(all[i][0]);
        return codes;
    }
    bool enteredFooterMode() const
    {
        const auto all = emulator_.commands();
        for (size_t i = firstCommand_; i < all.size(); ++i)
            if (all[i].size() > 1 && all[i][0] == Cmd::EnterMode && all[i][1] == 2)
                return true;
        return false;
    }

    size_t firstCommand_ = 0;
};

TEST_F(WindowSlips, EachLineIsPrintedCentredThenTheFooterInTheReportsMode)
{
    struct Case {
        const char *what;
        QString box;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"two lines", "PAYMENT\nAPPROVED", {centred("PAYMENT"), centred("APPROVED")}},
        {"an empty box", "", {EmptyLine}},
        {"a final line feed", "TOTAL 1.00\n", {centred("TOTAL 1.00"), EmptyLine}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model_.edit([](regnemu::RegisterModel::State &s) { s.printed.clear(); });
        firstCommand_ = emulator_.commands().size();
        window_->setError("before");
        ui().teAuthSlip->setPlainText(c.box);
        ui().pbtnAuthPrintSlip->click();
        // A success leaves the label as it was.
        EXPECT_EQ(errorText(*window_), "before");
        EXPECT_EQ(model_.printed(), c.printed);
        std::vector<int> expected(c.printed.size(), Cmd::PrintLine);
        // The driver's mode change leaves the mode it had first.
        for (int code : {int(Cmd::ResetMode), int(Cmd::EnterMode), int(Cmd::PrintFooter), int(Cmd::ResetMode)})
            expected.push_back(code);
        EXPECT_EQ(commandsSinceSetUp(), expected);
        EXPECT_TRUE(enteredFooterMode());
        EXPECT_EQ(model_.mode(), 0);
    }
}

TEST_F(WindowSlips, TheReportSlipTabPrintsItsOwnText)
{
    ui().teAuthSlip->setPlainText("AUTH SLIP");
    ui().teReportSlip->setPlainText("REPORT SLIP");
    ui().pbtnReportPrintSlip->click();
    EXPECT_EQ(model_.printed(), std::vector<std::string>{centred("REPORT SLIP")});
}

TEST_F(WindowSlips, ARefusedModeLeavesTheLinesAndNoFooterAFailedFooterStillLeavesTheMode)
{
    printWithTheModeRefused();
    std::vector<int> codes = commandsSinceSetUp();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Cmd::PrintFooter), 0);

    window_->resetError();
    firstCommand_ = emulator_.commands().size();
    model_.failNext(Cmd::PrintFooter, regnemu::RegisterModel::BadFormat);
    ui().pbtnAuthPrintSlip->click();
    const QString footerError = errorText(*window_);
    EXPECT_TRUE(footerError.startsWith("[")) << footerError.toStdString();
    codes = commandsSinceSetUp();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), Cmd::ResetMode);
    EXPECT_TRUE(enteredFooterMode());
    EXPECT_EQ(model_.mode(), 0);

    // A refused leave after a failed footer: the footer's error is the one shown.
    window_->resetError();
    model_.failNext(Cmd::PrintFooter, regnemu::RegisterModel::BadFormat);
    model_.failNext(Cmd::ResetMode, regnemu::RegisterModel::Busy);
    ui().pbtnAuthPrintSlip->click();
    EXPECT_EQ(errorText(*window_), footerError);
}

TEST_F(WindowSlips, TheSlipGoesToTheRegisterOfTheCurrentPaymentDevice)
{
    // Device 2's register has no register behind it: enabling it for the
    // print fails, and the model prints nothing.
    ui().pbtnAdd->click();
    ASSERT_EQ(ui().cmbDevices->currentIndex(), 1);
    pointRegisterAt(2, freeLoopbackAddress());
    ui().teAuthSlip->setPlainText("SECOND");
    ui().pbtnAuthPrintSlip->click();
    EXPECT_TRUE(errorText(*window_).startsWith("[-")) << errorText(*window_).toStdString();
    EXPECT_TRUE(model_.printed().empty());
    EXPECT_EQ(registerEnabled(), 0);

    ui().cmbDevices->setCurrentIndex(0);
    ui().teAuthSlip->setPlainText("FIRST");
    window_->resetError();
    ui().pbtnAuthPrintSlip->click();
    EXPECT_EQ(errorText(*window_), "");
    EXPECT_EQ(model_.printed(), std::vector<std::string>{centred("FIRST")});
    // Enabled before the print, enabled after it.
    EXPECT_EQ(registerEnabled(), 1);
}

// A payment device over TCP never enables its register: the print enables it
// for itself and disables it again, also when the print fails.
class WindowTcpSlips : public SlipWindow
{
protected:
    void SetUp() override
    {
        ModelWindow::SetUp();
        enableOverTcp("0");
        ASSERT_EQ(registerEnabled(), 0);
    }
};

TEST_F(WindowTcpSlips, TheAuthorizationsSlipIsPrintedOnTheRegisterEnabledForThePrint)
{
    terminal_.setSlipLines({"PAYMENT1", "APPROVED"});
    ui().spinCharLineLength->setValue(8);
    ui().pbtnAuthorization->click();
    ASSERT_EQ(ui().teAuthSlip->toPlainText(), "PAYMENT1\nAPPROVED");
    window_->setError("before");
    ui().pbtnAuthPrintSlip->click();
    EXPECT_EQ(errorText(*window_), "before");
    EXPECT_EQ(model_.printed(), (std::vector<std::string>{centred("PAYMENT1"), centred("APPROVED")}));
    EXPECT_EQ(model_.mode(), 0);
    EXPECT_EQ(registerEnabled(), 0);
    EXPECT_EQ(paycardEnabled(), 1);

    // And again, on a register connected anew.
    model_.edit([](regnemu::RegisterModel::State &s) { s.printed.clear(); });
    ui().teReportSlip->setPlainText("REPORT");
    ui().pbtnReportPrintSlip->click();
    EXPECT_EQ(model_.printed(), std::vector<std::string>{centred("REPORT")});
    EXPECT_EQ(registerEnabled(), 0);
}

TEST_F(WindowTcpSlips, AFailedPrintShowsTheRegistersErrorAndDisablesItAgain)
{
    printWithTheModeRefused();
    EXPECT_EQ(registerEnabled(), 0);
}

}  // namespace
