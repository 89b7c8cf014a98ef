// The register link failing in the middle of a receipt, end to end: the device
// server with the Vaviza-M plug-in against the emulated register.
// Guaranteed: the request that meets the fault is answered with an error
// (never success); after the link is back the status reports the receipt as
// the register holds it; closing it then prints each item exactly once.

#include <gtest/gtest.h>

#include <QDomDocument>

#include <functional>
#include <memory>

#include "qcontrolprotocol.h"
#include "vavizabench.h"

namespace {

// One request, built the way the engine's peers build it, and its parsed answer.
QControlProtocol::answerByCommand run(quint16 port, const QString &command,
                                      const QMap<QString, QString> &params = {})
{
    const QByteArray answer =
        exchange(port, QControlProtocol::compileRequest(command, params).toByteArray());
    QDomDocument document;
    EXPECT_TRUE(document.setContent(answer)) << answer.toStdString();
    return QControlProtocol::parseAnswer(document);
}

class LinkFault : public ::testing::Test
{
public:
    void SetUp() override
    {
        vavizaemu::RegisterState initial;
        initial.startSession();
        ASSERT_EQ(bench_.startEmulator(initial).toStdString(), "");
        ASSERT_EQ(bench_.startServer().toStdString(), "");
        port_ = bench_.port;
    }

    VavizaBench bench_;
    std::unique_ptr<vavizaemu::Emulator> &emulator_ = bench_.emulator;
    quint16 port_ = 0;
    vavizaemu::RegisterState saved_;
};

const QMap<QString, QString> sale = {{"Text", "Хлеб"}, {"Amount", "1000"}, {"Price", "4550"}, {"Tax1", "1"}};
const QMap<QString, QString> payment = {{"SummaCash", "5000"}};

} // namespace

TEST_F(LinkFault, LostBetweenItemAndCloseIsReportedAndTheReceiptSurvives)
{
    // Each fault takes the link away and gives it back.
    const struct {
        const char *name;
        std::function<void(LinkFault &)> drop;
        std::function<void(LinkFault &)> restore;
    } faults[] = {
        {"register switched off",
         [](LinkFault &t) { t.emulator_->setSilent(true); },
         [](LinkFault &t) { t.emulator_->setSilent(false); }},
        {"connection dropped",
         [](LinkFault &t) {
             t.saved_ = t.emulator_->state();
             t.emulator_.reset();
         },
         [](LinkFault &t) { ASSERT_EQ(t.bench_.startEmulator(t.saved_).toStdString(), ""); }},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.name);
        ASSERT_EQ(run(port_, "OpenCheck", {{"type", "Sale"}}).errorId, 0);
        ASSERT_EQ(run(port_, "Sale", sale).errorId, 0);

        fault.drop(*this);
        const auto failed = run(port_, "CloseCheck", payment);
        EXPECT_NE(failed.errorId, 0) << failed.errorText.toStdString();
        EXPECT_FALSE(failed.errorText.isEmpty());

        fault.restore(*this);
        const auto status = run(port_, "getDeviceStatus");
        ASSERT_EQ(status.errorId, 0) << status.errorText.toStdString();
        EXPECT_EQ(status.values.value("isOnline"), "1");
        // Mode 8, sale: the receipt is still open in the register.
        EXPECT_EQ(status.values.value("modeFR").toInt() & 0x0F, 8);
        ASSERT_TRUE(emulator_->state().receipt.open);
        EXPECT_EQ(emulator_->state().closedReceipts.size(), 0u);

        const auto closed = run(port_, "CloseCheck", payment);
        EXPECT_EQ(closed.errorId, 0) << closed.errorText.toStdString();
        const vavizaemu::RegisterState after = emulator_->state();
        ASSERT_EQ(after.closedReceipts.size(), 1u);
        EXPECT_EQ(after.closedReceipts.front().total, 4550);
        EXPECT_EQ(after.closedReceipts.front().items, 1u);
        EXPECT_FALSE(after.receipt.open);
        emulator_->update([](vavizaemu::RegisterState &s) { s.closedReceipts.clear(); });
    }
}
