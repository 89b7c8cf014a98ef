// The service operation and the report steps from the window's buttons on the
// real payment-card library against the terminal emulator.
#include "modelwindow.h"
#include "qstringprint.h"
#include "qt_utils.h"

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using W = PayCardMainWindow;
using payterm::Outcome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The tests set a report or service field in the window, click a step button, and compare three
// places: the request the terminal emulator recorded, the value the driver holds, and what the
// window shows. Every test starts with the device enabled over TCP, so the terminal has already
// received one PING. The terminal answers with response code -7, a value the tests can tell from a
// default 0. Failures are provoked by a terminal outcome, by a value the driver refuses, or by
// ending a report that was not begun.
class WindowReports : public ModelWindow
{
protected:
    void SetUp() override
    {
        ModelWindow::SetUp();
        terminal_.setResultField("ResponseCode", "-7");
        enableOverTcp("0");
    }
    // Keeps overwriting the match while walking the requests in order, so the latest one of that
    // name wins. With no match it returns a default Request, whose fields then fail the
    // comparison.
    payterm::Request last(const std::string &name) const
    {
        payterm::Request found;
        for (const payterm::Request &r : terminal_.requests())
            if (r.name == name)
                found = r;
        return found;
    }
    QString reportSlip() const { return window_->ui()->teReportSlip->toPlainText(); }
};

TEST_F(WindowReports, AServiceOperationShowsTheResponseCodeAloneAlsoWhenRefused)
{
    struct Case {
        Outcome outcome;
        // An empty string, not null, marks success, because the loop tests its first character.
        const char *error;  // the error label's start; empty: none
    };
    QComboSelect(ui().cmbServiceOperationType, 3);
    for (const Case &c : {Case{Outcome::Approve, ""}, Case{Outcome::Decline, "[-10060] "},
                          Case{Outcome::Cancel, "[-10050] "}}) {
        SCOPED_TRACE(c.error);
        terminal_.setOutcome("SERVICE", c.outcome);
        // Back to the parameters tab on every pass, otherwise the result tab left open by the
        // previous case would satisfy the last check.
        ui().twAuthorization->setCurrentWidget(ui().tabAuthParams);
        ui().pbtnExecute->click();
        if (*c.error)
            EXPECT_TRUE(errorText(*window_).startsWith(c.error)) << errorText(*window_).toStdString();
        else
            EXPECT_EQ(errorText(*window_), "");
        // Holds for the refused outcomes too: the request reached the terminal before it was
        // turned down.
        EXPECT_EQ(last("SERVICE").value("ServiceOperationType"), "3");
        // After a cancel the driver holds no answer: its response code reads 0.
        EXPECT_EQ(ui().teAuthResult->toPlainText(),
                  c.outcome == Outcome::Cancel ? "Код ответа: 0\n" : "Код ответа: -7\n");
        EXPECT_EQ(ui().twAuthorization->currentWidget(), ui().tabAuthResult);
    }
}

TEST_F(WindowReports, BeginPutsItsFourValuesAndTheSlipTakesTheDriversWidth)
{
    QComboSelect(ui().cmbReportType, 2);
    ui().spinReportLineLength->setValue(40);
    ui().leReportTerminalId->setText("TID-9");
    ui().spinReportSlipNumber->setValue(12);
    // Two lines of exactly the chosen width and a short one, 81 characters in all, so the breaks
    // must fall after characters 40 and 80.
    terminal_.setSlipLines({std::string(40, 'r'), std::string(40, 's'), "t"});
    ui().pbtnReportBegin->click();
    EXPECT_EQ(errorText(*window_), "");
    const Fields expected = {{"ReportType", "2"}, {"CharLineLength", "40"}, {"ReportTerminalId", "TID-9"},
                             {"SlipNumber", "12"}};
    // Fields is an ordered list, so this checks the order of the puts as well as their values.
    EXPECT_EQ(last("REPORT-BEGIN").fields, expected);
    EXPECT_EQ(reportSlip(), QString(40, 'r') + "\n" + QString(40, 's') + "\nt");

    // A refused terminal id ends the puts there: the width went before it, the slip number not.
    ui().spinReportLineLength->setValue(30);
    ui().spinReportSlipNumber->setValue(99);
    ui().leReportTerminalId->setText(QString(100, '1'));
    ui().pbtnReportBegin->click();
    EXPECT_TRUE(errorText(*window_).startsWith("[-6] ")) << errorText(*window_).toStdString();
    // Still the one from the first click: the refused id stopped the step before anything was
    // sent.
    EXPECT_EQ(terminal_.count("REPORT-BEGIN"), 1);
    EXPECT_EQ(window_->getInt(W::PayCardIntGetter(&PayCard::get_CharLineLength)), 30);
    // Still 12 from the first begin, not the 99 now in the box.
    EXPECT_EQ(window_->getInt(W::PayCardIntGetter(&PayCard::get_SlipNumber)), 12);
}

TEST_F(WindowReports, AddPutsTheAmountBeforeTheType)
{
    ui().pbtnReportBegin->click();
    ui().spinReportSumm->setValue(12.5);
    QComboSelect(ui().cmbReportOperationType, 1);
    ui().pbtnReportAdd->click();
    EXPECT_EQ(errorText(*window_), "");
    const Fields expected = {{"ReportSumm", "12.50"}, {"ReportOperationType", "1"}};
    EXPECT_EQ(last("REPORT-ITEM").fields, expected);

    // Out of the driver's range: the amount is refused and the type never put.
    ui().spinReportSumm->setMaximum(1e12);
    // The maximum has to be raised first, since a spin box clamps to its range and 2e9 might never
    // reach the driver.
    ui().spinReportSumm->setValue(2e9);
    QComboSelect(ui().cmbReportOperationType, 3);
    ui().pbtnReportAdd->click();
    EXPECT_FALSE(errorText(*window_).isEmpty());
    // The 1 of the accepted item, although the box now selects 3.
    EXPECT_EQ(window_->getInt(W::PayCardIntGetter(&PayCard::get_ReportOperationType)), 1);
    EXPECT_EQ(terminal_.count("REPORT-ITEM"), 1);
}

TEST_F(WindowReports, EndWritesTheResponseCodeAndAFailedEndChangesNeither)
{
    // Differs from the terminal's -7, so an untouched box and a written one cannot be confused.
    ui().spinReportResponseCode->setValue(99);
    ui().twReports->setCurrentWidget(ui().tabReportParams);
    // No report begun: the driver refuses the end.
    ui().pbtnReportEnd->click();
    EXPECT_FALSE(errorText(*window_).isEmpty());
    EXPECT_EQ(ui().spinReportResponseCode->value(), 99);
    EXPECT_EQ(ui().twReports->currentWidget(), ui().tabReportParams);

    ui().pbtnReportBegin->click();
    // Set after the begin, so the text can only come from the end step.
    terminal_.setSlipLines({"ИТОГО"});
    ui().pbtnReportEnd->click();
    EXPECT_EQ(errorText(*window_), "");
    EXPECT_EQ(ui().spinReportResponseCode->value(), -7);
    EXPECT_EQ(ui().twReports->currentWidget(), ui().tabReportSlip);
    EXPECT_EQ(reportSlip(), "ИТОГО");
}

TEST_F(WindowReports, EveryStepRefreshesTheSlipAlsoAfterAFailure)
{
    struct Step {
        QPushButton *button;
        const char *request;
        Outcome outcome;
    };
    // The order matters: an item and an end need a begun report, and the cancelled reset comes
    // third so that an earlier slip exists to fall back on.
    const Step steps[] = {
        {ui().pbtnReportBegin, "REPORT-BEGIN", Outcome::Approve},
        {ui().pbtnReportAdd, "REPORT-ITEM", Outcome::Approve},
        {ui().pbtnReportReset, "REPORT-RESET", Outcome::Cancel},
        {ui().pbtnReportBegin, "REPORT-BEGIN", Outcome::Approve},
        {ui().pbtnReportEnd, "REPORT-END", Outcome::Approve},
    };
    int n = 0;
    std::string slipBefore;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.request);
        const std::string line = "LINE " + std::to_string(++n);
        terminal_.setSlipLines({line});
        terminal_.setOutcome(s.request, s.outcome);
        // Overwritten before each click, so a step that failed to refresh the box would leave
        // "stale" behind, even where the old slip is expected.
        ui().teReportSlip->setPlainText("stale");
        s.button->click();
        if (s.outcome == Outcome::Approve) {
            EXPECT_EQ(errorText(*window_), "");
            EXPECT_EQ(reportSlip().toStdString(), line);
        } else {
            // A refused step leaves the driver's slip of the step before, shown again.
            EXPECT_TRUE(errorText(*window_).startsWith("[-10050] ")) << errorText(*window_).toStdString();
            EXPECT_EQ(reportSlip().toStdString(), slipBefore);
        }
        slipBefore = reportSlip().toStdString();
    }
}

TEST_F(WindowReports, FillSetsTheSampleValuesAndLeavesTheRest)
{
    // The four values set here are the ones the fill must not touch; they are read back below
    // after the sample values.
    QComboSelect(ui().cmbReportType, 4);
    QComboSelect(ui().cmbReportOperationType, 2);
    ui().leReportTerminalId->setText("TID-1");
    ui().spinReportSlipNumber->setValue(5);
    ui().pbtnReportFillFields->click();
    EXPECT_EQ(ui().dateReportTransactionDate->date(), QDate(2008, 1, 1));
    EXPECT_EQ(ui().timeReportTransactionTime->time(), QTime(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(ui().spinReportSumm->value(), 34.56);
    EXPECT_EQ(ui().leReportCardNumber->text(), "9999999999999995");
    EXPECT_EQ(ui().dateReportCardExpDate->date(), QDate(2009, 12, 31));
    EXPECT_EQ(window_->cmbData(ui().cmbReportType), 4);
    EXPECT_EQ(window_->cmbData(ui().cmbReportOperationType), 2);
    EXPECT_EQ(ui().leReportTerminalId->text(), "TID-1");
    EXPECT_EQ(ui().spinReportSlipNumber->value(), 5);
    EXPECT_EQ(terminal_.requests().size(), 1u);  // the PING of enabling alone
}

}  // namespace
