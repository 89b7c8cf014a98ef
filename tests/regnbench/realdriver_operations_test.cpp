// The operations tabs' buttons on the real driver library and the emulated
// register: the start values' receipt, the drawer sum and the failures.
#include "driverlog.h"
#include "realdriverwindow.h"
#include "windowslots.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextCodec>
#include <QTest>
#include <QTimer>

#include "extendedlineedit.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <string>

namespace {

namespace Cmd = regnemu::Cmd;

// The driver writes its log into a folder of this test program.
const std::string logFolder = logIntoTempFolder(3);

using RealDriverOperations = RealDriverWindow;

// The driver's last result as the window shows a failure.
QString driverErrorOf(Nox::Regn::IRegn *regn)
{
    // The zeroed buffer is an empty string until the driver fills it, so the conversion below
    // finds an end in either case. The result has the form "[code] description", the same as the
    // window's error text, and can be compared with it directly.
    int code = 0;
    wchar_t description[256] = {};
    regn->get_ResultCode(&code);
    regn->get_ResultDescription(description, 256);
    return QString("[%1] %2").arg(code).arg(QString::fromWCharArray(description));
}

// Money on the wire: price and quantity of a position, a payment's sum.
enum { PriceAt = 2, QuantityAt = 7, BcdWidth = 5, PaymentSummAt = 3 };

// The buttons are pressed as a cashier would press them, then the same receipt is checked in three
// places: the frames sent, the model's state and the boxes of the window.
TEST_F(RealDriverOperations, TheStartValuesReceiptReachesTheRegisterAsShown)
{
    child<QDoubleSpinBox>("spinPaymentSumm")->setValue(20);
    // Each step needs the one before it, so the loop ends the test at the first button that
    // reports an error.
    for (const char *button : {"pbtnOpenSession", "pbtnOpenCheque", "pbtnSell", "pbtnPayment", "pbtnCloseCheque"}) {
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "") << button;
    }
    // The driver checks the position before it books it: the last sale is the booking.
    const auto sales = commandsOf(Cmd::Sale);
    ASSERT_FALSE(sales.empty());
    const regnemu::Bytes &sale = sales.back();
    // Five packed bytes give ten digits. The price counts hundredths, so 550 is 5.50; the quantity
    // counts thousandths, so 2345 is 2.345.
    EXPECT_EQ(regnemu::fromBcd(sale, PriceAt, BcdWidth), 550);
    EXPECT_EQ(regnemu::fromBcd(sale, QuantityAt, BcdWidth), 2345);
    const auto payments = commandsOf(Cmd::Payment);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(regnemu::fromBcd(payments.front(), PaymentSummAt, BcdWidth), 2000);

    // Copied out of the model so that the expected change follows from what the register booked,
    // paid minus total, and not from a sum worked out here.
    long long total = 0, paid = 0;
    model.edit([&](regnemu::RegisterModel::State &s) {
        total = s.chequeTotal;
        paid = s.paid;
        // Zero is the state of a closed receipt.
        EXPECT_EQ(s.chequeState, 0);
    });
    EXPECT_EQ(paid, 2000);
    // The change is the register's answer, shown as it came.
    EXPECT_EQ(child<QDoubleSpinBox>("spinChange")->text(), QString::number((paid - total) / 100.0, 'f', 2));
    EXPECT_EQ(child<QDoubleSpinBox>("spinRemainder")->text(), "0.00");
    EXPECT_EQ(child<QLabel>("lbChequeState")->text(), "Чек закрыт");
}

// Quantities and prices reach the register exactly as the boxes show them.
TEST_F(RealDriverOperations, QuantitiesAndPricesGoOnTheWireAsShown)
{
    struct Row
    {
        double quantity;
        double price;
        long long wireQuantity;
        long long wirePrice;
    };
    // 1.005 has no exact binary form and lies slightly below; cutting off 1004.999... would send
    // 1004 where 1005 is shown. The outer rows reach the ten digits that five packed bytes can
    // hold: 99999999.99 as 9999999999 hundredths and 9999999.999 as 9999999999 thousandths.
    const Row rows[] = {
        {0.001, 99999999.99, 1, 9999999999LL},
        {1.005, 0.01, 1005, 1},
        {2.345, 5.50, 2345, 550},
        {9999999.999, 0.01, 9999999999LL, 1},
    };
    pressButton(window.get(), "pbtnOpenSession");
    ASSERT_EQ(errorText(), "");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.quantity);
        child<QDoubleSpinBox>("spinQuantity")->setValue(row.quantity);
        child<QDoubleSpinBox>("spinPrice")->setValue(row.price);
        // Taken before the press, so that the later check for growth guarantees that the last sale
        // belongs to this row and not to the previous one.
        const size_t before = commandsOf(Cmd::Sale).size();
        pressButton(window.get(), "pbtnSell");
        ASSERT_EQ(errorText(), "");
        const auto sales = commandsOf(Cmd::Sale);
        ASSERT_GT(sales.size(), before);
        EXPECT_EQ(regnemu::fromBcd(sales.back(), QuantityAt, BcdWidth), row.wireQuantity);
        EXPECT_EQ(regnemu::fromBcd(sales.back(), PriceAt, BcdWidth), row.wirePrice);
    }
}

TEST_F(RealDriverOperations, APriceTheDriverRefusesStopsTheSlotBeforeTheWire)
{
    pressButton(window.get(), "pbtnOpenSession");
    ASSERT_EQ(errorText(), "");
    // In hundredths this is 10000000000, eleven digits and so one more than the field on the wire
    // can hold.
    child<QDoubleSpinBox>("spinPrice")->setValue(100000000);
    // A spin box cuts a value to its range. If it did so here, the driver would be given a price
    // it accepts and the refusal would not be tested.
    ASSERT_EQ(child<QDoubleSpinBox>("spinPrice")->value(), 100000000);
    // Counts commands of all kinds, so that nothing whatever may be sent by the refused sale.
    const size_t before = emulator->commands().size();
    const DriverLog log;
    pressButton(window.get(), "pbtnSell");
    EXPECT_EQ(errorText(), "[-3803] Неверная цена (сумма)");
    EXPECT_EQ(emulator->commands().size(), before);
    // The price is the slot's last put: nothing after it, no command.
    const std::vector<std::string> entries = log.starting(">> ");
    // Gathers the entries that follow the price, leaving out the getters, since reading the error
    // after the refusal is allowed.
    std::vector<std::string> afterPrice;
    bool seen = false;
    for (const std::string &entry : entries) {
        if (seen && entry.rfind(">> get_", 0) != 0)
            afterPrice.push_back(entry);
        // Set after the test above it, so the price's own entry is not counted among those that
        // follow it.
        seen = seen || entry.rfind(">> put_Price()", 0) == 0;
    }
    EXPECT_TRUE(seen) << log.text();
    // The message is built only if the expectation fails, and then the vector has a first entry to
    // show.
    EXPECT_TRUE(afterPrice.empty()) << afterPrice.front();
}

TEST_F(RealDriverOperations, ARefusedPaymentKeepsRemainderAndChange)
{
    // Values that no step before the payment is expected to change; if they are still there at the
    // end, the refused payment did not touch the boxes.
    child<QDoubleSpinBox>("spinRemainder")->setValue(1.25);
    child<QDoubleSpinBox>("spinChange")->setValue(2.5);
    for (const char *button : {"pbtnOpenSession", "pbtnOpenCheque", "pbtnSell"}) {
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "") << button;
    }
    // The receipt up to here is sound, so the error shown can come from the payment alone.
    model.failNext(Cmd::Payment, 0x03);
    child<QDoubleSpinBox>("spinPaymentSumm")->setValue(20);
    pressButton(window.get(), "pbtnPayment");
    EXPECT_TRUE(looksLikeDriverError(errorText())) << errorText().toStdString();
    EXPECT_EQ(child<QDoubleSpinBox>("spinRemainder")->text(), "1.25");
    EXPECT_EQ(child<QDoubleSpinBox>("spinChange")->text(), "2.50");
}

TEST_F(RealDriverOperations, TheDrawerSumReplacesTheAmountUnlessTheQueryFails)
{
    // A cash income of the start amount into an empty drawer.
    model.setCashSumm(0);
    pressButton(window.get(), "pbtnCashIncome");
    EXPECT_EQ(errorText(), "");
    // Overwrites the amount that was just paid in, so that the 100.00 below has to come from the
    // register's answer.
    child<QDoubleSpinBox>("spinCashSumm")->setValue(1);
    pressButton(window.get(), "pbtnCashGetSumm");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(child<QDoubleSpinBox>("spinCashSumm")->text(), "100.00");

    // The drawer is counted in hundredths: 12345 is shown as 123.45.
    model.setCashSumm(12345);
    pressButton(window.get(), "pbtnCashGetSumm");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(child<QDoubleSpinBox>("spinCashSumm")->text(), "123.45");

    // A value unlike the 123.45 in the drawer, so that a box filled in spite of the failure would
    // be noticed.
    child<QDoubleSpinBox>("spinCashSumm")->setValue(7);
    model.failNext(Cmd::CashSumm, 0x03);
    pressButton(window.get(), "pbtnCashGetSumm");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(child<QDoubleSpinBox>("spinCashSumm")->text(), "7.00");
}

// Chooses an entry of the context menu of a line editor as the user does.
void chooseFromContextMenu(QLineEdit *line, const QString &entry)
{
    // The choice is made from a timer because a menu running its own event loop holds up the emit
    // below until it closes; the ticks arrive inside that loop.
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        // Null until the menu has opened; that tick does nothing and the next one looks again.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the key press, so that no later tick acts on a menu that is already being
        // closed.
        chooser.stop();
        // Entries are matched by their exact text. Making the action active highlights it, and the
        // Return key then triggers it.
        for (QAction *action : menu->actions())
            if (action->text() == entry)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start(1);
    // Sends the signal that a right click would cause, at a point inside the editor.
    emit line->customContextMenuRequested(QPoint(1, 1));
}

// What the bench itself writes, while it is alive.
class BenchOutput
{
public:
    BenchOutput()
    {
        // The text is shared by all objects of this class, so what an earlier one collected is
        // dropped first.
        captured().clear();
        // Qt takes a plain function here, so the lambda cannot capture the object and writes to
        // the static text instead. Messages are collected and not passed on to the handler that
        // was there before.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            captured() += text + "\n";
        });
    }
    // Puts the earlier handler back, also when a failed assertion leaves the test early. Objects
    // of this class therefore have to end in the reverse order of their creation.
    ~BenchOutput() { qInstallMessageHandler(previous_); }
    QString text() const { return captured(); }

private:
    // Holds the text outside the object, where the handler can reach it without a pointer to this.
    static QString &captured()
    {
        static QString text;
        return text;
    }
    QtMessageHandler previous_;
};

// The driver's entry lines: what the buttons put, in order, with its value.
TEST_F(RealDriverOperations, TheDriverLogShowsTheMarkerAsCode9AndNeverThePassword)
{
    // The log writes control characters as #NN.
    const QString password = "735917";
    // The model's password is a number and has to match the typed digits, or the register would
    // not accept the mode change.
    model.edit([](regnemu::RegisterModel::State &s) { s.password = 735917; });
    child<QLineEdit>("lePassword")->setText(password);
    // The name's field wraps an ordinary line editor; the cursor and the context menu belong to
    // that inner one.
    auto *name = child<ExtendedLineEdit>("leCommodityName")->findChild<QLineEdit *>();
    name->setText("Чипсыс беконом");
    // Five characters in, right after "Чипсы", which is where the marker must land.
    name->setCursorPosition(5);
    chooseFromContextMenu(name, "Символ двойной ширины");
    ASSERT_EQ(name->text(), QString("Чипсы%1с беконом").arg(DoubleWidthChar));
    // The outer spaces are there on purpose: the log must show the classifier untrimmed, with one
    // space of the log's own in front of it.
    child<QLineEdit>("lePositionClassifier")->setText(" 04 01 ");
    const DriverLog log;
    const BenchOutput output;
    for (const char *button : {"pbtnSetMode", "pbtnOpenSession", "pbtnOpenCheque", "pbtnSell", "pbtnNewDocument"}) {
        pressButton(window.get(), button);
        EXPECT_EQ(errorText(), "") << button;
    }
    const std::vector<std::string> names = log.starting(">> put_Name()");
    ASSERT_EQ(names.size(), 1u) << log.text();
    // The space after #09 belongs to the log's way of writing the code; the name itself has none
    // at that place.
    EXPECT_EQ(names.front(), ">> put_Name() Чипсы#09 с беконом") << log.text();
    EXPECT_TRUE(log.contains(">> put_Classifier()  04 01 ")) << log.text();
    // The setter's entries must be there, which shows that the password was put during these
    // presses. The checks after this one are about its digits being absent.
    EXPECT_EQ(log.starting(">> put_UserPassword()").size(), 3u) << log.text();
    EXPECT_EQ(log.text().find(password.toStdString()), std::string::npos) << log.text();
    // Nor as the digits of the register's frames.
    EXPECT_EQ(log.text().find("73 59 17"), std::string::npos) << log.text();
    EXPECT_FALSE(output.text().contains(password)) << output.text().toStdString();
}

// The register's command that prints the report without clearing.
const uint8_t StateReport = 0x67;
// Key of the entry in the report list for which the classic register receives StateReport.
const int ReportWithoutClearing = 2;

// While the register prints, the window is locked with the printing notice;
// afterwards it is free again and its device panel shows the register's state.
TEST_F(RealDriverOperations, ADelayedReportLocksTheWindowUntilItEnds)
{
    // Written by the register's handler and read by the test while that handler is waiting, hence
    // atomic.
    std::atomic<bool> reached{false};
    std::promise<void> release;
    // A shared future can be copied along with the handler that captures it, which a plain future
    // could not.
    std::shared_future<void> released = release.get_future().share();
    // The report as the register runs it, held until the window has been seen.
    model.on(StateReport, [&reached, released](regnemu::RegisterModel &m, const regnemu::Bytes &) {
        // Set before the wait: the probe releases the handler only after seeing this, so the look
        // at the window falls within the command.
        reached = true;
        released.wait();
        enum { Running = 0x22, Polls = 2, ReportMode = 2 };
        regnemu::RegisterModel::State &s = m.state();
        // Two running bytes, 0x22, are queued ahead of the final mode 2, so the printing goes on
        // for two status reads after the answer.
        s.heldModeBytes.insert(s.heldModeBytes.end(), Polls, Running);
        s.mode = ReportMode;
        return regnemu::Reply::ok();
    });
    QComboSelect(child<QComboBox>("cmbRegistrationReportType"), ReportWithoutClearing);
    bool enabledWhilePrinting = true;
    QString notice;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Until the command has reached the register the window may still be enabled with good
        // reason, so the probe waits for another tick.
        if (!reached)
            return;
        // Stopped first because a promise can be fulfilled once; a second tick would throw.
        probe.stop();
        enabledWhilePrinting = window->isEnabled();
        // The notice is whatever visible label the status bar has apart from the error label.
        // Visibility is asked relative to the window, so hidden labels with leftover text are
        // passed over.
        for (const QLabel *label : window->statusBar()->findChildren<QLabel *>())
            if (label->objectName() != "errorLabel" && label->isVisibleTo(window.get()))
                notice = label->text();
        release.set_value();
    });
    probe.start(5);
    // The probe's ticks are delivered while this press is still waiting for the report.
    pressButton(window.get(), "pbtnRegistrationReport");
    // If the command did not arrive, the probe did not release it. Releasing here keeps a handler
    // that starts late from waiting forever.
    if (!reached)
        release.set_value();
    ASSERT_TRUE(reached) << errorText().toStdString();
    EXPECT_FALSE(enabledWhilePrinting);
    EXPECT_EQ(notice, "Идет печать...");
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(errorText(), "");
    // The panel shows the mode 2 that the handler set, so the state was read again after the
    // printing ended.
    EXPECT_EQ(child<QComboBox>("cmbMode")->currentText(), "2 - Отчетов без гашения");
}

TEST_F(RealDriverOperations, AFailedReportEndsWithTheWindowFreeAndTheDriversError)
{
    using Fault = regnemu::V2Emulator::Fault;
    // The link faults belong to this emulator type. The cast is not checked at run time and relies
    // on the fixture's default register being a V2Emulator.
    auto &v2 = static_cast<regnemu::V2Emulator &>(*emulator);
    struct Row
    {
        const char *name;
        std::function<void()> fault;
    };
    // One failure from each level: the register answers with an error, the connection breaks, and
    // no answer comes at all. Each is set up right before its press.
    const Row rows[] = {
        {"refused", [this] { model.failNext(StateReport, 0x03); }},
        {"link dropped", [&v2] { v2.inject(Fault::DropConnection); }},
        {"register silent", [&v2] { v2.inject(Fault::SilentAnswer, 100); }},
    };
    QComboSelect(child<QComboBox>("cmbRegistrationReportType"), ReportWithoutClearing);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.fault();
        pressButton(window.get(), "pbtnRegistrationReport");
        EXPECT_TRUE(looksLikeDriverError(errorText())) << errorText().toStdString();
        // The driver is asked again after the press, so the text must match the result it still
        // holds, code and description alike.
        EXPECT_EQ(errorText(), driverErrorOf(window->device()->nox()));
        EXPECT_TRUE(window->isEnabled());
    }
}

// The fiscal-storage register books the position with its name, sum, tax
// and department in one command.
class StorageDriverOperations : public RealDriverWindow
{
protected:
    // Chooses the model with a fiscal storage; the helpers below apply to its position command.
    StorageDriverOperations() : RealDriverWindow(Storage) {}

    // The booked positions (not the driver's checks of them).
    std::vector<regnemu::Bytes> bookedPositions() const
    {
        // The driver sends a position with bit 0x01 set in its second byte to have it checked, and
        // without the bit to book it. Counting all frames would therefore count one sale more than
        // once.
        std::vector<regnemu::Bytes> booked;
        for (const regnemu::Bytes &position : commandsOf(Cmd::Position))
            if (!(position[1] & CheckOnly))
                booked.push_back(position);
        return booked;
    }
    // The command names the driver's entry lines show since the log's mark:
    // no puts, no getters.
    static std::vector<std::string> commandsIn(const DriverLog &log)
    {
        // Cuts the name out between the ">> " and the bracket: ">> OpenCheck()" gives "OpenCheck".
        // The order of the log is kept, so the result can be compared as a sequence.
        std::vector<std::string> names;
        for (const std::string &line : log.starting(">> ")) {
            const std::string name = line.substr(3, line.find('(') - 3);
            if (name.rfind("put_", 0) != 0 && name.rfind("get_", 0) != 0)
                names.push_back(name);
        }
        return names;
    }

    // The bit in the position's second byte that marks a check.
    enum { CheckOnly = 0x01 };
};

// The position command: price (7), quantity (5), sum (7), tax, tax sum (7),
// department, kinds of item and settlement, discount sign and sum (7), two
// spare bytes, then the name.
enum { PositionPriceAt = 2, PositionQuantityAt = 9, PositionSumAt = 14, PositionTaxAt = 21,
       // The offsets follow from the widths: 2 + 7 = 9, + 5 = 14, + 7 = 21, then one byte of tax
       // and seven of tax sum lead to 29. From there one byte of department, two of kinds, one of
       // sign, seven of discount and two spare lead to 42.
       PositionDepartmentAt = 29, PositionNameAt = 42 };

QByteArray registerText(const QString &text)
{
    // The register takes its text in code page 866, one byte to a character, so the names are
    // compared as bytes.
    return QTextCodec::codecForName("IBM 866")->fromUnicode(text);
}

TEST_F(StorageDriverOperations, TheStartValuesReceiptIsBookedAsShown)
{
    child<QDoubleSpinBox>("spinPaymentSumm")->setValue(20);
    // Made before the first press so that the tax number put anywhere in the receipt is in view.
    const DriverLog log;
    pressButton(window.get(), "pbtnOpenSession");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(child<QLabel>("lbSessionState")->text(), "Смена открыта");
    for (const char *button : {"pbtnOpenCheque", "pbtnSell", "pbtnPayment", "pbtnCloseCheque"}) {
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "") << button;
    }

    const auto positions = bookedPositions();
    // Exactly one booking, after the driver's checks have been filtered out.
    ASSERT_EQ(positions.size(), 1u);
    const regnemu::Bytes &sale = positions.front();
    EXPECT_EQ(regnemu::fromBcd(sale, PositionPriceAt, 7), 550);
    EXPECT_EQ(regnemu::fromBcd(sale, PositionQuantityAt, 5), 2345);
    // 5.50 times 2.345 is 12.8975, rounded to 12.90 and sent as 1290.
    EXPECT_EQ(regnemu::fromBcd(sale, PositionSumAt, 7), 1290);
    // Tax 1 of the interface is the register's 5 in its newer numbering.
    EXPECT_EQ(regnemu::fromBcd(sale, PositionTaxAt, 1), 5);
    EXPECT_EQ(regnemu::fromBcd(sale, PositionDepartmentAt, 1), 0);
    EXPECT_EQ(log.starting(">> put_TaxNumber()"), std::vector<std::string>{">> put_TaxNumber() 1"});
    // The name has no length field here: it runs from byte 42 to the end of the frame.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sale.data()) + PositionNameAt,
                         int(sale.size()) - PositionNameAt),
              registerText("Чипсы с беконом ХРУСТОВ"));
    model.edit([](regnemu::RegisterModel::State &s) {
        EXPECT_EQ(s.chequeTotal, 1290);
        EXPECT_EQ(s.paid, 2000);
        EXPECT_EQ(s.chequeState, 0);
    });
    EXPECT_EQ(child<QDoubleSpinBox>("spinRemainder")->text(), "0.00");
    // 20.00 paid less the 12.90 booked.
    EXPECT_EQ(child<QDoubleSpinBox>("spinChange")->text(), "7.10");
    EXPECT_EQ(child<QLabel>("lbChequeState")->text(), "Чек закрыт");
}

// A sum typed into the position's box is the one booked.
TEST_F(StorageDriverOperations, TheShownPositionSumIsBooked)
{
    pressButton(window.get(), "pbtnOpenSession");
    ASSERT_EQ(errorText(), "");
    // Differs from the 12.90 that price times quantity would give, so the 1250 on the wire can
    // only be the typed sum.
    child<QDoubleSpinBox>("spinPositionSum")->setValue(12.5);
    pressButton(window.get(), "pbtnSell");
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(bookedPositions().size(), 1u);
    EXPECT_EQ(regnemu::fromBcd(bookedPositions().front(), PositionSumAt, 7), 1250);
}

// Each button in the order of a day at the register: the driver command it
// runs (and the state read after it, where the panel is refreshed) and the
// register command that reaches the model.
TEST_F(StorageDriverOperations, EveryButtonReachesTheRegister)
{
    struct Row
    {
        const char *button;
        std::vector<std::string> driverCommands;
        uint8_t registerCommand;
    };
    const std::vector<std::string> refreshed = {"GetStatus"};
    // Appends the state read to a command: then("Buy") gives "Buy", "GetStatus". Rows without it
    // stand for buttons that leave the panel as it is.
    auto then = [&refreshed](const char *command) {
        std::vector<std::string> sequence{command};
        sequence.insert(sequence.end(), refreshed.begin(), refreshed.end());
        return sequence;
    };
    // The rows share one window and one register and depend on their order: the session is opened
    // first, the positions need the open receipt, and the receipt is closed before a second one is
    // opened to be cancelled.
    const Row rows[] = {
        {"pbtnOpenSession", then("OpenSession"), 0x9A},
        {"pbtnOpenCheque", then("OpenCheck"), Cmd::OpenCheque},
        {"pbtnRecWriteFiscalProperty", {"WriteFiscalProperty"}, Cmd::WriteFiscalProperty},
        {"pbtnSell", then("Registration"), Cmd::Position},
        {"pbtnBuy", then("Buy"), Cmd::Position},
        {"pbtnSellReturn", then("Return"), Cmd::Position},
        {"pbtnBuyReturn", then("BuyReturn"), Cmd::Position},
        {"pbtnCorrection", then("Correction"), Cmd::Position},
        {"pbtnBuyCorrection", then("BuyCorrection"), Cmd::Position},
        {"pbtnReturnCorrection", then("ReturnCorrection"), Cmd::Position},
        {"pbtnBuyReturnCorrection", then("BuyReturnCorrection"), Cmd::Position},
        {"pbtnStorno", {"Storno"}, Cmd::OldStorno},
        {"pbtnDiscount", {"Discount"}, Cmd::Discount},
        {"pbtnCharge", {"Charge"}, Cmd::Discount},
        {"pbtnResetChargeDiscount", {"ResetChargeDiscount"}, Cmd::ResetDiscount},
        {"pbtnTax", {"SummTax"}, Cmd::SummTax},
        {"pbtnStornoTax", {"StornoTax"}, Cmd::StornoTax},
        {"pbtnPayment", {"Payment"}, Cmd::Payment},
        {"pbtnStornoPayment", {"StornoPayment"}, Cmd::StornoPayment},
        {"pbtnCloseCheque", then("CloseCheck"), Cmd::CloseCheque},
        {"pbtnOpenCheque", then("OpenCheck"), Cmd::OpenCheque},
        {"pbtnCancelCheque", then("CancelCheck"), Cmd::CancelCheque},
        {"pbtnPrintLastCheckCopy", {"PrintLastCheckCopy"}, Cmd::ChequeCopy},
        // The driver's own steps: the receipt cancelled, the mode entered again.
        {"pbtnNewDocument", {"NewDocument", "CancelCheck", "SetMode", "GetStatus"}, Cmd::EnterMode},
        {"pbtnCashIncome", {"CashIncome"}, 0x49},
        {"pbtnCashOutcome", {"CashOutcome"}, 0x4F},
        {"pbtnCashGetSumm", {"GetSumm"}, Cmd::CashSumm},
        {"pbtnRegistrationReport", then("Report"), 0xB7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        // Commands from earlier rows stay in the list; the search below starts at this index, so a
        // row cannot pass on its predecessor's command.
        const size_t before = emulator->commands().size();
        const DriverLog log;
        pressButton(window.get(), row.button);
        EXPECT_EQ(errorText(), "");
        // The whole sequence has to match, so an extra command or a missing state read fails the
        // row.
        EXPECT_EQ(commandsIn(log), row.driverCommands);
        // A single press can send several commands, status requests or checks for instance, so the
        // expected code may stand anywhere among the new ones.
        const auto received = emulator->commands();
        EXPECT_TRUE(std::any_of(received.begin() + long(before), received.end(),
                                [&row](const regnemu::Bytes &c) { return c[0] == row.registerCommand; }));
    }
}

// Properties added to the driver's set go with the next position, exactly
// as typed; a cleared set sends none.
TEST_F(StorageDriverOperations, AddedPropertiesGoWithTheNextPositionAsTyped)
{
    // The header is two bytes of tag and two of length; recorded() cuts it off to leave the bare
    // value.
    enum { StringType = 5, Tag = 1212, TlvHeader = 4 };
    // Spaces at both ends and inside, so that trimming at any stage would change the stored bytes.
    const QByteArray value = " ab 12 ";
    child<QSpinBox>("spinPosFiscalPropertyNumber")->setValue(Tag);
    QComboSelect(child<QComboBox>("cmbPosFiscalPropertyType"), StringType);
    child<QLineEdit>("lePosFiscalPropertyValue")->setText(value);
    child<QLineEdit>("leUserAddressFiscalProperty")->setText("buyer@example.org");
    for (const char *button : {"pbtnOpenSession", "pbtnOpenCheque", "pbtnRecWriteFiscalProperty",
                               "pbtnAddFiscalProperty"}) {
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "") << button;
    }
    // Adding a property gives the driver something to keep. The one write so far is accounted for
    // before the sale, when the added property has not been sent yet.
    EXPECT_EQ(commandsOf(Cmd::WriteFiscalProperty).size(), 1u) << "an added property waits for its position";
    pressButton(window.get(), "pbtnSell");
    ASSERT_EQ(errorText(), "");
    // Gives the stored value without its header. A tag the register does not hold gives an empty
    // array, which fails the comparison without a crash.
    auto recorded = [this](int tag) {
        QByteArray bytes;
        model.edit([&](regnemu::RegisterModel::State &s) {
            const auto found = s.fiscalProperties.find(tag);
            if (found != s.fiscalProperties.end())
                bytes = QByteArray(reinterpret_cast<const char *>(found->second.data()), int(found->second.size()));
        });
        return bytes.mid(TlvHeader);
    };
    EXPECT_EQ(recorded(Tag), value);
    EXPECT_EQ(recorded(1008), "buyer@example.org");

    // From here a property is added, the set is cleared and a second position is sold; the count
    // must stay the same, which shows that the cleared property was not sent.
    const size_t written = commandsOf(Cmd::WriteFiscalProperty).size();
    for (const char *button : {"pbtnAddFiscalProperty", "pbtnResetFiscalProperties", "pbtnSell"}) {
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "") << button;
    }
    EXPECT_EQ(commandsOf(Cmd::WriteFiscalProperty).size(), written);
}

// The annulments exist in the classic model's set only.
TEST_F(RealDriverOperations, AnnulmentsReachTheClassicRegister)
{
    // An annulment needs an open receipt with a sale in it, so these steps end the test if they
    // fail.
    for (const char *button : {"pbtnOpenSession", "pbtnOpenCheque", "pbtnSell"}) {
        pressButton(window.get(), button);
        ASSERT_EQ(errorText(), "") << button;
    }
    for (const char *button : {"pbtnSellAnnulate", "pbtnBuyAnnulate"}) {
        const size_t before = commandsOf(Cmd::Annulate).size();
        pressButton(window.get(), button);
        EXPECT_EQ(errorText(), "") << button;
        // The driver may send the command more than once for one press, so growth is required and
        // not an exact number.
        EXPECT_GT(commandsOf(Cmd::Annulate).size(), before) << button;
    }
}

}  // namespace
