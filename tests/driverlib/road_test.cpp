// A sale receipt and an X report through the plug-in, on the real driver
// library and the register emulator program, and the receipt's faults.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "driverlib/kkmplugin.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

constexpr const char *PositionCommand = "52";
constexpr const char *CloseCommand = "4A";
constexpr const char *XReportCommand = "67";
constexpr qint64 XReportWaitMs = 3000;

const auto Sale = KkmPlugin::OperationType(1);
const auto SaleReceipt = QKkmDefines::DocTypeCheck(4);

QDomDocument sale(KkmPluginDevice &plugin, qint64 quantity, qint64 price)
{
    return plugin.FiskalOperation(Sale, QStringLiteral("Молоко"), quantity, price, 1, 1, 4, 1);
}

QDomDocument payCash(KkmPluginDevice &plugin, qint64 cash)
{
    return plugin.CloseCheck(cash, QString(), 0, 0, 0, 0, 1, 0, 0, 0);
}

using ReceiptRoad = PluginOnRoad<Register::Classic>;

TEST_P(ReceiptRoad, SaleReceiptAndXReport)
{
    const Answer status = answerOf(plugin.GetStatus());
    expectOk(status, "getDeviceStatus");
    EXPECT_EQ(status.values.value("isOnline"), "1");
    expectOk(answerOf(plugin.OpenCheck(QStringLiteral("Кассир Иванова"), SaleReceipt, true)), "OpenCheck");
    expectOk(answerOf(sale(plugin, 1000, 4550)), "Sale");
    expectOk(answerOf(sale(plugin, 1500, 1999)), "Sale");
    const Answer subTotal = answerOf(plugin.SubTotal());
    expectOk(subTotal, "SubTotal");
    EXPECT_TRUE(subTotal.values.contains("Money"));
    expectOk(answerOf(payCash(plugin, 10000)), "CloseCheck");
    // 45.50 and 1.5 × 19.99 = 29.985, booked as 29.99.
    EXPECT_EQ(reg.logged("RECEIPT "), std::vector<std::string>{"items=4550,2999 total=7549 paid=10000 change=2451"});

    QElapsedTimer timer;
    timer.start();
    expectOk(answerOf(plugin.XReport()), "XReport");
    EXPECT_GE(timer.elapsed(), XReportWaitMs);
    EXPECT_EQ(reg.executed(XReportCommand), 1);
}

INSTANTIATE_TEST_SUITE_P(DriverLibPlugin, ReceiptRoad, ::testing::Values(tcpRoad, ptyRoad), roadName);

class ReceiptFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reg.started());
        QDomDocument config = configuration(tcpAttributes(reg));
        ASSERT_TRUE(plugin.init(config));
        expectOk(answerOf(plugin.OpenCheck(QStringLiteral("Кассир"), SaleReceipt, true)), "OpenCheck");
    }

    Register reg{Register::Tcp, 3};
    KkmPluginDevice plugin;
};

// A price, an item sum or a payment beyond ten digits of kopecks: the driver
// refuses the value, and nothing after it reaches the register.
TEST_F(ReceiptFaults, RefusedValueStopsTheRun)
{
    const struct {
        const char *name;
        qint64 quantity, price;
    } items[] = {
        {"price", 1000, 10000000000LL},
        {"item sum of a price and a quantity each in range", 1000000000LL, 100000},
    };
    for (const auto &item : items) {
        SCOPED_TRACE(item.name);
        const Answer refused = answerOf(sale(plugin, item.quantity, item.price));
        EXPECT_EQ(refused.id, "-3803");
        EXPECT_EQ(refused.text, "Неверная цена (сумма)");
        EXPECT_EQ(refused.element, "Sale");
        EXPECT_EQ(reg.executed(PositionCommand), 0);
    }

    expectOk(answerOf(sale(plugin, 1000, 4550)), "Sale");
    const int positions = reg.executed(PositionCommand);
    const Answer payment = answerOf(payCash(plugin, 10000000000LL));
    EXPECT_EQ(payment.id, "-3803");
    EXPECT_EQ(payment.element, "CloseCheck");
    EXPECT_EQ(reg.executed(CloseCommand), 0);
    EXPECT_TRUE(reg.logged("RECEIPT ").empty());
    EXPECT_EQ(reg.executed(PositionCommand), positions);

    // The receipt waits for a payment that the register takes.
    expectOk(answerOf(payCash(plugin, 5000)), "CloseCheck");
    EXPECT_EQ(reg.logged("RECEIPT "), std::vector<std::string>{"items=4550 total=4550 paid=5000 change=450"});
}

// A status query the register refuses between two items (the query then
// connects again and asks once more): the receipt stays open and one close
// covers both items.
TEST_F(ReceiptFaults, RefusedStatusKeepsTheReceipt)
{
    expectOk(answerOf(sale(plugin, 1000, 4550)), "Sale");
    const int statusReads = reg.executed("3F");
    EXPECT_EQ(reg.control("refuse 3F 114"), "ok refuse");
    EXPECT_EQ(answerOf(plugin.GetStatus()).element, "getDeviceStatus");
    EXPECT_GE(reg.executed("3F"), statusReads + 2);
    EXPECT_TRUE(reg.logged("RECEIPT ").empty());

    expectOk(answerOf(sale(plugin, 2000, 1000)), "Sale");
    expectOk(answerOf(payCash(plugin, 10000)), "CloseCheck");
    EXPECT_EQ(reg.logged("RECEIPT "), std::vector<std::string>{"items=4550,2000 total=6550 paid=10000 change=3450"});
}

// A status query whose exchanges the link drops, and an idle release of the
// port, between two items: the receipt stays open and one close covers both.
TEST_F(ReceiptFaults, DroppedStatusAndIdleReleaseKeepTheReceipt)
{
    expectOk(answerOf(sale(plugin, 1000, 4550)), "Sale");
    // The line is dropped now, and again instead of the status query's first answer.
    EXPECT_EQ(reg.control("drop"), "ok drop");
    EXPECT_EQ(reg.control("drop-next"), "ok drop-next");
    EXPECT_EQ(answerOf(plugin.GetStatus()).element, "getDeviceStatus");

    QDateTime later = QDateTime::currentDateTime().addSecs(7);
    plugin.setClock([&] { return later; });
    MessageLog messages;
    plugin.checkPortState();
    EXPECT_TRUE(messages.contains(QStringLiteral("Освобождаю порт для другой программы")));

    expectOk(answerOf(sale(plugin, 2000, 1000)), "Sale");
    expectOk(answerOf(payCash(plugin, 10000)), "CloseCheck");
    EXPECT_EQ(reg.logged("RECEIPT "), std::vector<std::string>{"items=4550,2000 total=6550 paid=10000 change=3450"});
}

} // namespace
