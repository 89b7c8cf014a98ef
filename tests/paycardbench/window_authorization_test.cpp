// Authorizations from the window's buttons on the real payment-card library
// against the terminal emulator: what reaches the terminal, the result laid
// out by protocol, the slip, and the failures.
#include "modelwindow.h"
#include "qstringprint.h"

#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using W = PayCardMainWindow;
using payterm::Outcome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Result lines by their caption, with the values the terminal answers below.
const std::map<QString, QString> resultValues = {
    {"Код ответа", "-7"},
    {"Код авторизации", "<A1>"},
    {"Идентификатор транзакции", "000123"},
    {"Дата транзакции", "19.12.2026"},
    {"Время транзакции", "10:15:00"},
    {"Идентификатор терминала", "00012345"},
    {"Ссылочный номер", "612345678901"},
    {"Номер карты", "999999******9995"},
    {"Тип карты", "VISA"},
    {"Срок действия карты", "12/29"},
    {"Код точки", "P-77"},
    {"Комиссия", "0.00"},
    {"Имя оператора", "Иванова"},
    {"Номер слипа", "17"},
    {"Идентификатор суммы", "S-1"},
    {"Идентификатор комиссии", "C-1"},
};

// Builds the text expected in the result tab: the response code first, whatever the layout, then
// the given captions in their order. With "Комиссия" alone it gives the lines "Код ответа: -7" and
// "Комиссия: 0.00". A caption missing from the table throws in at() instead of passing as an empty
// value.
QString resultText(const QStringList &captions)
{
    QString text;
    for (const QString &caption : QStringList{"Код ответа"} + captions)
        text += caption + ": " + resultValues.at(caption) + "\n";
    return text;
}

// Payment device 1 on protocol 0 over TCP, its terminal answering every
// result line the layouts show.
class WindowAuthorization : public ModelWindow
{
protected:
    void SetUp() override
    {
        // The base goes first, as the terminal and the window used below are its members. Six of
        // the sixteen values in the table are set here; the other ten have to match what the base
        // and the emulator supply.
        ModelWindow::SetUp();
        for (const auto &field : std::vector<std::pair<const char *, const char *>>{
                 {"ResponseCode", "-7"}, {"AuthorizationCode", "<A1>"}, {"OperatorName", "Иванова"},
                 {"SlipNumber", "17"}, {"SummId", "S-1"}, {"CommissionId", "C-1"}})
            terminal_.setResultField(field.first, field.second);
        enableOverTcp("0");
    }
    // The protocol the window reads, not applied: the driver goes on over TCP.
    void readProtocolAs(const char *protocol)
    {
        // The put must succeed even for "x", "-1" and "14", which the tests use to see how the
        // window treats odd protocols. Such values are refused on applying, and that step is left
        // out here.
        ASSERT_GE(window_->paycards()->device()->nox()->put_DeviceSingleSetting(
                      L"Protocol", QString(protocol).toStdWString().c_str()),
                  0);
    }
    QString result() const { return window_->ui()->teAuthResult->toPlainText(); }
    QString slip() const { return window_->ui()->teAuthSlip->toPlainText(); }
};

TEST_F(WindowAuthorization, FillThenAuthorizeSendsTheTenValuesAndThePointCode)
{
    // Three inputs that the fill must leave alone are given values first, so that the checks below
    // can tell untouched from overwritten.
    ui().leAccountNumber->setText("40817810000000000001");
    ui().leTrack2->setText("9999999999999995=2912");
    ui().spinCharLineLength->setValue(30);
    ui().pbtnFillAuthorizationFields->click();
    EXPECT_EQ(window_->cmbData(ui().cmbAuthType), 2);
    EXPECT_EQ(window_->cmbData(ui().cmbOperationType), 0);
    EXPECT_EQ(ui().leAdditionParam->text(), "0");
    EXPECT_EQ(ui().spinTermNumber->value(), 1);
    EXPECT_DOUBLE_EQ(ui().spinSum->value(), 1.00);
    EXPECT_EQ(ui().leCardNumber->text(), "9999999999999995");
    EXPECT_EQ(ui().spinSession->value(), 1);
    EXPECT_EQ(ui().spinChequeNumber->value(), 1);
    EXPECT_EQ(ui().leCurrencyNumber->text(), "643");
    EXPECT_EQ(ui().leBarcode->text(), "0012345678");
    // The fill does not give a fixed receipt number, so only its range is checked. Further down it
    // is set to 4321 to have an exact value to look for in the request.
    EXPECT_GE(ui().spinECRReceiptNumber->value(), 0);
    EXPECT_LE(ui().spinECRReceiptNumber->value(), 9999);
    // Left as they were.
    EXPECT_EQ(ui().leAccountNumber->text(), "40817810000000000001");
    EXPECT_EQ(ui().leTrack2->text(), "9999999999999995=2912");
    EXPECT_EQ(ui().spinCharLineLength->value(), 30);

    ui().leReferenceNumber->setText("R-1");
    ui().lePhoneNumber->setText("79001234567");
    ui().spinECRReceiptNumber->setValue(4321);
    ui().pbtnAuthorization->click();
    EXPECT_EQ(errorText(*window_), "");
    ASSERT_EQ(terminal_.count("AUTH"), 1);
    payterm::Request auth;
    for (const payterm::Request &r : terminal_.requests())
        if (r.name == "AUTH")
            auth = r;
    // Fields is a vector of pairs, so the order counts as well as the values. The ten inputs come
    // first, with the sum as text with two decimals, and the point code closes the request
    // although no input was set for it here.
    const Fields expected = {
        {"AuthorizationType", "2"},  {"OperationType", "0"}, {"Summ", "1.00"},
        {"CurrencyCode", "643"},     {"ReferenceNumber", "R-1"}, {"CharLineLength", "30"},
        {"AccountNumber", "40817810000000000001"}, {"PhoneNumber", "79001234567"},
        {"Track2", "9999999999999995=2912"}, {"ECRReceiptNumber", "4321"}, {"PointCode", "P-77"},
    };
    EXPECT_EQ(auth.fields, expected);
    // The click carries the operation to its end: the approved AUTH is followed by one CONFIRM,
    // and the window moves on to the result tab.
    EXPECT_EQ(terminal_.count("CONFIRM"), 1);
    EXPECT_EQ(ui().twAuthorization->currentWidget(), ui().tabAuthResult);
}

TEST_F(WindowAuthorization, FillPicksTheServicePaymentForProtocolTwo)
{
    struct Case {
        const char *protocol;
        int authType, operationType;
    };
    // Protocol 2 selects type 1 with operation 9. Protocol 7 and a text that is no number both get
    // the general pair, type 2 with operation 0.
    for (const Case &c : {Case{"2", 1, 9}, Case{"7", 2, 0}, Case{"x", 2, 0}}) {
        SCOPED_TRACE(c.protocol);
        readProtocolAs(c.protocol);
        ui().pbtnFillAuthorizationFields->click();
        EXPECT_EQ(window_->cmbData(ui().cmbAuthType), c.authType);
        EXPECT_EQ(window_->cmbData(ui().cmbOperationType), c.operationType);
        // Only the end of the entry's text is compared, which leaves room for whatever the list
        // puts before the name.
        if (c.operationType == 9) {
            EXPECT_TRUE(ui().cmbOperationType->currentText().endsWith("Оплата услуг"));
        }
    }
}

TEST_F(WindowAuthorization, TheResultIsLaidOutByProtocol)
{
    // The layouts differ in order as well as in choice: the reference number stands before the
    // card here but after it in the fourth list. The response code is in none of them because
    // resultText() adds it.
    const QStringList first = {"Код авторизации", "Идентификатор транзакции", "Дата транзакции", "Время транзакции",
                               "Идентификатор терминала", "Ссылочный номер", "Номер карты", "Тип карты"};
    const QStringList second = {"Код авторизации",  "Идентификатор транзакции", "Дата транзакции",
                                "Время транзакции", "Код точки",                "Комиссия",
                                "Имя оператора",    "Номер слипа",              "Ссылочный номер",
                                "Идентификатор суммы", "Идентификатор комиссии"};
    const QStringList fourth = {"Код авторизации", "Идентификатор транзакции", "Дата транзакции", "Время транзакции",
                                "Номер карты",     "Тип карты",                "Ссылочный номер"};
    const QStringList sixth = {"Код авторизации", "Идентификатор терминала", "Дата транзакции", "Время транзакции",
                               "Ссылочный номер", "Номер карты",             "Тип карты",       "Срок действия карты"};
    const QStringList seventh = {"Код авторизации", "Идентификатор терминала", "Дата транзакции",
                                 "Время транзакции", "Номер слипа",            "Ссылочный номер",
                                 "Номер карты",      "Тип карты",              "Срок действия карты"};
    struct Case {
        const char *protocol;
        QStringList lines;
    };
    // Protocols 0, 8 and 12 share the first layout, and a protocol text that is no number falls
    // back to it too. The numbers that have no layout are tried in the loop further down.
    const Case cases[] = {
        {"0", first},  {"8", first},  {"12", first},  {"x", first},  {"2", second},  {"4", fourth},
        {"10", fourth}, {"11", fourth}, {"6", sixth},  {"9", sixth},  {"13", sixth}, {"7", seventh},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        readProtocolAs(c.protocol);
        // Back to the input tab, so that the check at the end shows the click itself bringing up
        // the result tab.
        ui().twAuthorization->setCurrentWidget(ui().tabAuthParams);
        ui().pbtnAuthorization->click();
        EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
        // Plain text: the "<" of the authorization code stays.
        EXPECT_EQ(result(), resultText(c.lines)) << result().toStdString();
        // One line for each caption and one for the response code: the eight captions of the first
        // layout give nine line breaks.
        EXPECT_EQ(result().count('\n'), c.lines.size() + 1);
        EXPECT_EQ(ui().twAuthorization->currentWidget(), ui().tabAuthResult);
        EXPECT_FALSE(slip().isEmpty());
    }
    // The authorization itself succeeds, as the driver still runs on the applied protocol 0. Only
    // the window finds no layout for the number it reads, so it empties the result left by the
    // loop above and reports the error.
    for (const char *protocol : {"1", "3", "5", "-1", "14"}) {
        SCOPED_TRACE(protocol);
        readProtocolAs(protocol);
        ui().pbtnAuthorization->click();
        EXPECT_EQ(errorText(*window_), "Протокол не поддерживается");
        EXPECT_EQ(result(), "");
        // The slip is shown all the same.
        EXPECT_FALSE(slip().isEmpty());
    }
}

TEST_F(WindowAuthorization, FailuresShowTheErrorAndWhatTheDriverLeft)
{
    struct Case {
        const char *what;
        Outcome auth, confirm;
        const char *error;  // the error label's start
        bool result;        // the result lines shown beside it
        int confirms;
    };
    // A cancelled, busy or lost request leaves no answer to show and sends no CONFIRM. A decline
    // is an answer, so its result lines appear beside the error. A declined confirmation comes
    // after an approved AUTH, so one CONFIRM is counted and the lines stay.
    const Case cases[] = {
        {"cancelled at the terminal", Outcome::Cancel, Outcome::Approve, "[-10050] ", false, 0},
        {"terminal busy", Outcome::Busy, Outcome::Approve, "[-10051] ", false, 0},
        {"answer lost", Outcome::DropAfterRequest, Outcome::Approve, "[-10054] ", false, 0},
        {"declined", Outcome::Decline, Outcome::Approve, "[-10060] Операция отклонена", true, 0},
        {"confirmation declined", Outcome::Approve, Outcome::Decline, "[-10060] ", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The emulator keeps its requests from case to case, so each case is measured against the
        // counts before its click.
        const int confirmsBefore = terminal_.count("CONFIRM");
        const int authsBefore = terminal_.count("AUTH");
        // Both outcomes are set in every case, so none is carried over from the case before.
        terminal_.setOutcome("AUTH", c.auth);
        terminal_.setOutcome("CONFIRM", c.confirm);
        // With text already in the box, an empty result proves that a failure clears it and does
        // not merely leave it alone.
        ui().teAuthResult->setPlainText("stale");
        ui().pbtnAuthorization->click();
        EXPECT_TRUE(errorText(*window_).startsWith(c.error)) << errorText(*window_).toStdString();
        EXPECT_EQ(result(), c.result ? resultText({"Код авторизации", "Идентификатор транзакции", "Дата транзакции",
                                                   "Время транзакции", "Идентификатор терминала", "Ссылочный номер",
                                                   "Номер карты", "Тип карты"})
                                     : QString());
        // One click, one authorization.
        EXPECT_EQ(terminal_.count("AUTH"), authsBefore + 1);
        EXPECT_EQ(terminal_.count("CONFIRM"), confirmsBefore + c.confirms);
        if (c.auth == Outcome::DropAfterRequest) {
            // The driver dropped the link: the next case needs it again.
            ui().cbPaycardEnable->click();
            // The box is still checked after the lost link, so the first click clears it and this
            // one enables the device anew.
            ui().cbPaycardEnable->click();
            ASSERT_EQ(paycardEnabled(), 1);
        }
    }

    // A decline on a protocol without a layout: both errors, each once.
    readProtocolAs("5");
    // CONFIRM is still set to decline from the last case, but that has no effect: a declined AUTH
    // is not followed by one.
    terminal_.setOutcome("AUTH", Outcome::Decline);
    ui().pbtnAuthorization->click();
    EXPECT_EQ(errorText(*window_), "[-10060] Операция отклонена; Протокол не поддерживается");
    EXPECT_EQ(result(), "");
}

TEST_F(WindowAuthorization, ARefusedReferenceNumberEndsThePutsAtItsStep)
{
    // The new width differs from the driver's present one, so a write that should not have
    // happened would show in the check below.
    const int widthBefore = window_->getInt(W::PayCardIntGetter(&PayCard::get_CharLineLength));
    ui().spinCharLineLength->setValue(widthBefore + 5);
    ui().leTrack2->setText("9999999999999995=2912");
    // A reference number of 33 characters is refused with -6. The inputs are written one after
    // another and the first refusal stops the rest, so neither the line length nor Track2 reaches
    // the driver and no AUTH is sent.
    ui().leReferenceNumber->setText(QString(33, '7'));
    ui().pbtnAuthorization->click();
    EXPECT_TRUE(errorText(*window_).startsWith("[-6] ")) << errorText(*window_).toStdString();
    EXPECT_EQ(terminal_.count("AUTH"), 0);
    // Steps 6 and 9 were not written.
    EXPECT_EQ(window_->getInt(W::PayCardIntGetter(&PayCard::get_CharLineLength)), widthBefore);
    EXPECT_EQ(window_->getBuff(&PayCard::get_Track2), "");
}

TEST_F(WindowAuthorization, TheSlipIsShownInLinesOfTheDriversWidth)
{
    struct Case {
        int length;  // characters of the terminal's slip
        QStringList lines;
    };
    const QString a(35, 'a'), b(35, 'b');
    // At a width of 35, 70 characters fill two lines with no empty third one, 71 push a single
    // character onto a third line, and 10 stay one short line without padding.
    for (const Case &c : {Case{70, {a, b}}, Case{71, {a, b, "c"}}, Case{10, {"aaaaaaaaaa"}}}) {
        SCOPED_TRACE(c.length);
        std::vector<std::string> lines;
        for (const QString &line : c.lines)
            lines.push_back(line.toStdString());
        terminal_.setSlipLines(lines);
        ui().spinCharLineLength->setValue(35);
        ui().pbtnAuthorization->click();
        EXPECT_EQ(errorText(*window_), "");
        EXPECT_EQ(slip(), c.lines.join('\n'));
    }
}

TEST_F(WindowAuthorization, WithoutAPaymentDeviceEveryButtonSaysSoOnce)
{
    // Removing the only device leaves nothing selected, which is the state every button below has
    // to cope with.
    ui().pbtnRemove->click();
    ASSERT_EQ(ui().cmbDevices->count(), 0);
    for (QPushButton *button : {ui().pbtnAuthorization, ui().pbtnFillAuthorizationFields, ui().pbtnExecute,
                                ui().pbtnReportBegin, ui().pbtnReportAdd, ui().pbtnReportEnd, ui().pbtnReportReset,
                                ui().pbtnAuthPrintSlip, ui().pbtnReportPrintSlip}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Clears the message of the button before, so each button has to bring up its own.
        window_->resetError();
        button->click();
        // Compared for equality: two errors would stand in the label joined by "; ", so a button
        // that reported the failure twice would not pass.
        EXPECT_EQ(errorText(*window_), "Несуществующее устройство");
    }
    EXPECT_EQ(result(), "");
    // The print buttons were clicked as well, and nothing may have reached the register's paper.
    EXPECT_TRUE(model_.printed().empty());
}

}  // namespace
