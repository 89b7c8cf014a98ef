// The receipt, report, cash and counter operations of the plug-in on a
// register with a fiscal storage, on the real driver library and the register
// emulator program: the values answered are those the register holds. Where
// the register without a fiscal storage answers otherwise, a row per kind.
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <map>
#include <sstream>

#include "driverlog.h"
#include "driverlib/kkmplugin.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

const auto SaleReceipt = QKkmDefines::DocTypeCheck(4);
const auto Sale = KkmPlugin::OperationType(1);
// What the emulated fiscal storage holds when it starts: the next document's
// number, the session, the sales before it (1234.56).
constexpr int FirstDocument = 42;
constexpr int Session = 12;
constexpr const char *PriorSales = "123456";
constexpr const char *Taxpayer = "7701234567";
constexpr const char *SerialNumber = "123456";
// The taxation systems a client may name (their codes are bits) and the tag that carries one.
const int taxationSystems[] = {1, 2, 4, 8, 16, 32};
constexpr int TaxationSystemTag = 1055;
// A buyer's telephone number, for the receipt sent to the buyer.
constexpr int BuyerAddressTag = 1008;
constexpr int TextProperty = 5;
const QByteArray buyerPhone("+79001234567");

// The fields of a RECEIPT line of the register's log ("fd=42 fs=..."), by name.
std::map<std::string, std::string> fieldsOf(const std::string &line)
{
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos)
            fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
}

// The record of a fiscal property as the register got it: tag and length, low bytes first, then the value.
std::string recordHex(int tag, const QByteArray &value)
{
    QByteArray record;
    record.append(char(tag & 0xFF)).append(char(tag >> 8)).append(char(value.size() & 0xFF)).append(char(value.size() >> 8));
    record.append(value);
    return record.toHex(' ').toUpper().toStdString();
}

// Whether one of the register's 0xE8 commands carried this record.
bool registerGotProperty(const Register &reg, const std::string &record)
{
    for (const std::string &line : reg.logged("CMD E8 "))
        if (line.substr(0, line.find(" -> ")).find(record) != std::string::npos)
            return true;
    return false;
}

class FiscalStorageRoad : public PluginOnRoad<Register::FiscalStorage>
{
protected:
    // One sale of 29.99 paid with 50.00 cash through CloseCheckV2 under a
    // taxation system; the register's RECEIPT line.
    std::map<std::string, std::string> sell(int taxationSystem)
    {
        const size_t before = reg.logged("RECEIPT ").size();
        expectOk(answerOf(plugin.OpenCheck(QStringLiteral("Кассир"), SaleReceipt, true)), "OpenCheck");
        expectOk(answerOf(plugin.SetTLV(BuyerAddressTag, TextProperty, buyerPhone)), "SetTLV");
        expectOk(answerOf(plugin.FiskalOperation(Sale, QStringLiteral("Молоко"), 1500, 1999, 1, 1, 4, 1)), "Sale");
        const Answer subTotal = answerOf(plugin.SubTotal());
        expectOk(subTotal, "SubTotal");
        EXPECT_EQ(subTotal.values.value("Money"), "2999");
        expectOk(answerOf(plugin.CloseCheckV2(QString(), quint8(taxationSystem), 0, 5000, 0, 0, 0, 0)), "CloseCheckV2");
        const std::vector<std::string> receipts = reg.logged("RECEIPT ");
        EXPECT_EQ(receipts.size(), before + 1);
        return receipts.empty() ? std::map<std::string, std::string>{} : fieldsOf(receipts.back());
    }

};

// Each receipt closes as a fiscal document under its taxation system, with
// the buyer's address as its tag; the last document's number, date and
// fiscal sign and the session's receipt count read back as the register
// holds them.
TEST_P(FiscalStorageRoad, ReceiptsUnderEachTaxationSystemReadBack)
{
    int receipts = 0;
    for (const int code : taxationSystems) {
        SCOPED_TRACE(code);
        const std::map<std::string, std::string> receipt = sell(code);
        ++receipts;
        EXPECT_EQ(receipt.at("items"), "2999");
        EXPECT_EQ(receipt.at("fd"), std::to_string(FirstDocument + receipts - 1));
        EXPECT_TRUE(registerGotProperty(reg, recordHex(TaxationSystemTag, QByteArray(1, char(code))))) << reg.log();
        EXPECT_TRUE(registerGotProperty(reg, recordHex(BuyerAddressTag, buyerPhone)));

        // The register keeps the hour and minute; its clock is the host's.
        const QString closedAt = QString::fromStdString(receipt.at("at")).replace('T', ' ') + QStringLiteral(":00");
        const Answer last = answerOf(plugin.GetLastFiscalDocID());
        expectOk(last, "GetLastFdId");
        EXPECT_EQ(last.values.value("id").toStdString(), receipt.at("fd"));
        EXPECT_EQ(last.values.value("fmark").toStdString(), receipt.at("fs"));
        EXPECT_EQ(last.values.value("date_time"), closedAt);
        const Answer mark = answerOf(plugin.GetFiskalMarkById(quint32(FirstDocument + receipts - 1)));
        expectOk(mark, "GetFiskalMarkById");
        EXPECT_EQ(mark.values.value("fiskalDocId").toStdString(), receipt.at("fd"));
        EXPECT_EQ(mark.values.value("fiskalMark").toStdString(), receipt.at("fs"));
        EXPECT_EQ(mark.values.value("date_time"), closedAt);

        // The register counts receipts by session only: every type reads the same count.
        const std::function<QDomDocument()> counters[] = {
            [&] { return plugin.Get_num_sale_check(); }, [&] { return plugin.Get_num_returnsale_check(); },
            [&] { return plugin.Get_num_buy_check(); }, [&] { return plugin.Get_num_returnbuy_check(); }};
        for (const auto &counter : counters) {
            const Answer count = answerOf(counter());
            EXPECT_EQ(count.id, "0") << count.element.toStdString();
            EXPECT_EQ(count.values.value("session"), QString::number(Session));
            EXPECT_EQ(count.values.value("value"), QString::number(receipts));
        }
    }
    // Every fiscal sign has ten digits; some lie beyond a signed 32-bit number.
    bool beyond32Bits = false;
    for (const std::string &line : reg.logged("RECEIPT ")) {
        const std::string sign = fieldsOf(line).at("fs");
        EXPECT_EQ(sign.size(), 10u) << line;
        beyond32Bits = beyond32Bits || std::stoull(sign) > 2147483647ULL;
    }
    EXPECT_TRUE(beyond32Bits);
    // A document other than the last is not answered with the last one's sign.
    EXPECT_EQ(answerOf(plugin.GetFiskalMarkById(FirstDocument)).id, "-6");
}

// The non-resettable sum less the session's: the sales before the session,
// until the Z report closes it and its sales join them; the next session
// counts from no receipt.
TEST_P(FiscalStorageRoad, NotClearedSumAndTheSessionsReports)
{
    const Answer before = answerOf(plugin.GetNotClearedSumma());
    expectOk(before, "GetNotClearedSumma");
    EXPECT_EQ(before.values.value("Money"), PriorSales);

    sell(1);
    expectOk(answerOf(plugin.CashIn(10000)), "CashIn");
    expectOk(answerOf(plugin.CashOut(2500)), "CashOut");
    expectOk(answerOf(plugin.PrintQR(QStringLiteral("t=20261227T1052&s=29.99&fn=1&i=42"))), "PrintQR");
    EXPECT_EQ(reg.executed("C1"), 1) << "the register draws the code itself";
    expectOk(answerOf(plugin.OpenCheck(QString(), SaleReceipt, true)), "OpenCheck");
    expectOk(answerOf(plugin.FiskalOperation(Sale, QStringLiteral("Хлеб"), 1000, 4550, 1, 1, 4, 1)), "Sale");
    expectOk(answerOf(plugin.DiscountCheck(550, QString(), 0, 0, 0, 0)), "DiscountCheck");
    expectOk(answerOf(plugin.CloseCheck(5000, QString(), 0, 0, 0, 0, 1, 0, 0, 0)), "CloseCheck");
    expectOk(answerOf(plugin.OpenCheck(QString(), SaleReceipt, true)), "OpenCheck");
    expectOk(answerOf(plugin.FiskalOperation(Sale, QStringLiteral("Хлеб"), 1000, 4550, 1, 1, 4, 1)), "Sale");
    expectOk(answerOf(plugin.ChancelCheck()), "ChancelCheck");
    EXPECT_EQ(reg.logged("RECEIPT ").size(), 2u);
    EXPECT_EQ(answerOf(plugin.GetNotClearedSumma()).values.value("Money"), PriorSales);

    expectOk(answerOf(plugin.XReport()), "XReport");
    expectOk(answerOf(plugin.SectionReport()), "SectionsReport");
    expectOk(answerOf(plugin.ZReport()), "ZReport");
    // 1234.56 before, 29.99 and 45.50 less 5.50 in the session.
    EXPECT_EQ(answerOf(plugin.GetNotClearedSumma()).values.value("Money"), "130455");
    const Answer count = answerOf(plugin.Get_num_sale_check());
    EXPECT_EQ(count.values.value("session"), QString::number(Session + 1));
    EXPECT_EQ(count.values.value("value"), "0");
    expectOk(answerOf(plugin.OpenSession()), "OpenSession");
}

// The status query reads the register's own taxpayer and serial numbers and its clock.
TEST_P(FiscalStorageRoad, StatusReadsTheRegistersNumbers)
{
    const Answer status = answerOf(plugin.GetStatus());
    expectOk(status, "getDeviceStatus");
    EXPECT_EQ(status.values.value("inn"), Taxpayer);
    EXPECT_EQ(status.values.value("serialNumber"), SerialNumber);
    EXPECT_EQ(status.values.value("isOnline"), "1");
    EXPECT_TRUE(QDate::fromString(status.values.value("dateFR"), QStringLiteral("yyyy.MM.dd")).isValid())
        << status.values.value("dateFR").toStdString();
}

INSTANTIATE_TEST_SUITE_P(DriverLibPlugin, FiscalStorageRoad, ::testing::Values(tcpRoad, ptyRoad), roadName);

// init reads the register's model and corrects the configured one to it.
TEST(FiscalStorageModel, InitCorrectsTheConfiguredModelToTheRegisters)
{
    const struct {
        const char *name;
        Register::Model model;
        const char *attribute;
        QString line;  // empty: nothing is corrected
    } cases[] = {
        {"fiscal storage, no model configured", Register::FiscalStorage, "",
         QStringLiteral("Установлен код модели ОВРА 61")},
        {"fiscal storage, the classic model configured", Register::FiscalStorage, "model=\"27\"",
         QStringLiteral("Обнаружен неправильный код модели в настройках (27 производится переустановка кода кассы на 61")},
        {"fiscal storage, its own model configured", Register::FiscalStorage, "model=\"61\"", QString()},
        {"classic, no model configured", Register::Classic, "", QStringLiteral("Установлен код модели ОВРА 27")},
        {"classic, the fiscal-storage model configured", Register::Classic, "model=\"61\"",
         QStringLiteral("Обнаружен неправильный код модели в настройках (61 производится переустановка кода кассы на 27")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Register reg(Register::Tcp, 3, c.model);
        ASSERT_TRUE(reg.started());
        MessageLog messages;
        DriverLog driverLog;
        KkmPluginDevice plugin;
        QDomDocument config = configuration(tcpAttributes(reg) + QLatin1Char(' ') + QLatin1String(c.attribute));
        ASSERT_TRUE(plugin.init(config)) << messages.lines().join("\n").toStdString();
        EXPECT_TRUE(messages.contains(QStringLiteral("Прочитан код модели ккм ОВРА %1").arg(int(c.model))))
            << messages.lines().join("\n").toStdString();
        const std::string put = ">> put_DeviceSingleSetting() Model = " + std::to_string(int(c.model));
        const std::vector<std::string> puts = driverLog.starting(">> put_DeviceSingleSetting() Model = ");
        ASSERT_FALSE(puts.empty());
        EXPECT_EQ(puts.back(), put);
        if (c.line.isEmpty()) {
            EXPECT_EQ(puts.size(), 1u) << "only the configured model is put";
        } else {
            EXPECT_TRUE(messages.contains(c.line)) << messages.lines().join("\n").toStdString();
        }
        // The driver now drives the register as its own model.
        const Answer tag = answerOf(plugin.SetTLV(BuyerAddressTag, TextProperty, buyerPhone));
        EXPECT_EQ(tag.id, c.model == Register::FiscalStorage ? "0" : "-12");
    }
}

// The operations that answer otherwise on a register without a fiscal
// storage, a row per kind, after one sale closed with CloseCheck.
TEST(FiscalStorageModel, OperationsByKindOfRegister)
{
    using Request = std::function<QDomDocument(KkmPluginDevice &)>;
    const Request openReceipt = [](KkmPluginDevice &p) { return p.OpenCheck(QString(), SaleReceipt, true); };
    const Request sellItem = [](KkmPluginDevice &p) {
        return p.FiskalOperation(Sale, QStringLiteral("Молоко"), 1000, 4550, 1, 1, 4, 1);
    };
    struct Row {
        const char *name;
        std::vector<Request> before;
        Request request;
        const char *classicId, *fiscalStorageId;
        std::map<QString, QString> classicValues, fiscalStorageValues;
    };
    const Row rows[] = {
        {"the not cleared sum", {}, [](KkmPluginDevice &p) { return p.GetNotClearedSumma(); }, "0", "0",
         {{"Money", "0"}}, {{"Money", PriorSales}}},
        {"the last fiscal document", {}, [](KkmPluginDevice &p) { return p.GetLastFiscalDocID(); }, "0", "0",
         {{"id", "0"}, {"fmark", "0"}, {"date_time", ""}}, {{"id", QString::number(FirstDocument)}}},
        {"the sale receipts counter", {}, [](KkmPluginDevice &p) { return p.Get_num_sale_check(); }, "0", "0",
         {{"session", "0"}, {"value", "0"}}, {{"session", QString::number(Session)}, {"value", "1"}}},
        {"a QR code", {}, [](KkmPluginDevice &p) { return p.PrintQR(QStringLiteral("https://example.org/")); }, "0",
         "0", {}, {}},
        {"a tag of the receipt", {openReceipt},
         [](KkmPluginDevice &p) { return p.SetTLV(BuyerAddressTag, TextProperty, buyerPhone); }, "-12", "0", {}, {}},
        {"closing under a taxation system", {openReceipt, sellItem},
         [](KkmPluginDevice &p) { return p.CloseCheckV2(QString(), 1, 0, 5000, 0, 0, 0, 0); }, "-12", "0", {}, {}},
    };
    for (const Register::Model model : {Register::Classic, Register::FiscalStorage}) {
        const bool fiscalStorage = model == Register::FiscalStorage;
        Register reg(Register::Tcp, 3, model);
        ASSERT_TRUE(reg.started());
        KkmPluginDevice plugin;
        QDomDocument config = configuration(tcpAttributes(reg));
        ASSERT_TRUE(plugin.init(config));
        expectOk(answerOf(openReceipt(plugin)), "OpenCheck");
        expectOk(answerOf(sellItem(plugin)), "Sale");
        expectOk(answerOf(plugin.CloseCheck(5000, QString(), 0, 0, 0, 0, 1, 0, 0, 0)), "CloseCheck");
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (fiscalStorage ? " (fiscal storage)" : " (classic)"));
            for (const Request &step : row.before)
                EXPECT_EQ(answerOf(step(plugin)).id, "0");
            const Answer answer = answerOf(row.request(plugin));
            EXPECT_EQ(answer.id, fiscalStorage ? row.fiscalStorageId : row.classicId) << answer.text.toStdString();
            for (const auto &value : fiscalStorage ? row.fiscalStorageValues : row.classicValues)
                EXPECT_EQ(answer.values.value(value.first), value.second) << value.first.toStdString();
            plugin.ChancelCheck();
        }
    }
}

} // namespace
