// The operations on the scripted driver double: what the driver's values
// become in the answers, and where a run stops when one of its calls fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "driverlib/kkmplugin.h"
#include "fakeregncontrol.h"
#include "pluginbed.h"
#include "qstringprint.h"
#include "waituntil.h"

namespace {

using Request = std::function<QDomDocument(KkmPluginDevice &)>;
using Values = QMap<QString, QString>;

// Names of the recorded calls in the order they were made, so that a test can search them by
// position and see which came first.
std::vector<std::string> operations()
{
    std::vector<std::string> ops;
    for (const FakeRegnControl::Call &call : fakeRegn().calls())
        ops.push_back(call.op);
    return ops;
}

// Sees the calls recorded since the last fakeRegnOnline(), so a test that asks about one operation
// has to reset the double before it.
bool called(const std::string &op)
{
    return !fakeRegn().callsOf(op).empty();
}

// The driver's result after a failed call: the code the plug-in reads.
void failWith(const std::string &op, int code, const wchar_t *text)
{
    // The call itself returns -1, while the reason has to be fetched by the two reads scripted
    // below. These are standing values; results queued for the same call are used up before them.
    fakeRegn().setResult(op, -1);
    fakeRegn().setNumbers("get_ResultCode", {double(code)});
    fakeRegn().setText("get_ResultDescription", text);
}

// One sale with the quantity in thousandths and the price in kopecks: 1000 reaches the driver as 1
// and 4550 as 45.5.
QDomDocument saleOf(KkmPluginDevice &plugin)
{
    return plugin.FiskalOperation(KkmPlugin::OperationType(1), QStringLiteral("Хлеб"), 1000, 4550, 1, 1, 4, 1);
}

// The numbers are picked to catch conversion slips. 0.29 times 100 is 28.999999999999996 in a
// double, so cutting the fraction would answer 28 and not 29. The not cleared sum takes two reads
// of the same property in turn, 1234.56 less 234.56, which is 1000.00 or 100000 kopecks.
TEST(DriverLibPluginOperations, RegisterValuesBecomeTheAnswer)
{
    const struct {
        const char *name;
        // Runs after the reset and before the request, on the double that the plug-in has loaded
        // from the same path.
        std::function<void()> script;
        Request request;
        const char *id;
        // The exact attributes of the command element; an empty map demands that there are none.
        Values values;
    } cases[] = {
        {"running total", [] { fakeRegn().setNumbers("get_Summ", {0.29}); }, [](KkmPluginDevice &p) { return p.SubTotal(); },
         "0", {{"Money", "29"}}},
        {"non-resettable sum less the shift's", [] { fakeRegn().queueNumbers("get_Summ", {{1234.56}, {234.56}}); },
         [](KkmPluginDevice &p) { return p.GetNotClearedSumma(); }, "0", {{"Money", "100000"}}},
        {"last fiscal document, its sign beyond 2^31",
         [] {
             fakeRegn().setNumbers("get_DocNumber", {42});
             // Day, month, year in the driver's order; the answer turns them round to 2019-03-05.
             fakeRegn().setNumbers("get_Date", {5, 3, 2019});
             fakeRegn().setNumbers("get_Time", {14, 7, 0});
             // Above 2147483647, the largest signed 32-bit value: squeezed into such an integer it
             // would come out as -1294967295.
             fakeRegn().setNumbers("get_Value", {3000000001.0});
         },
         [](KkmPluginDevice &p) { return p.GetLastFiscalDocID(); }, "0",
         {{"id", "42"}, {"date_time", "2019-03-05 14:07:00"}, {"fmark", "3000000001"}}},
        {"the sign of the document asked for",
         [] {
             fakeRegn().setNumbers("get_DocNumber", {42});
             fakeRegn().setNumbers("get_Date", {5, 3, 2019});
             fakeRegn().setNumbers("get_Time", {14, 7, 0});
             fakeRegn().setNumbers("get_Value", {1234567890.0});
         },
         [](KkmPluginDevice &p) { return p.GetFiskalMarkById(42); }, "0",
         {{"fiskalDocId", "42"}, {"date_time", "2019-03-05 14:07:00"}, {"fiskalMark", "1234567890"}}},
        {"never another document's sign",
         [] {
             // The driver reports document 43 where 42 was asked for. A sign is there to be read,
             // yet the answer must be -6 without values, since it would belong to another
             // document.
             fakeRegn().setNumbers("get_DocNumber", {43});
             fakeRegn().setNumbers("get_Value", {1234567890.0});
         },
         [](KkmPluginDevice &p) { return p.GetFiskalMarkById(42); }, "-6", {}},
        {"a clock that reads no date", [] { fakeRegn().setNumbers("get_DocNumber", {7}); },
         [](KkmPluginDevice &p) { return p.GetLastFiscalDocID(); }, "0", {{"id", "7"}, {"date_time", ""}, {"fmark", "0"}}},
        {"receipt counters",
         [] {
             fakeRegn().setNumbers("get_Session", {12});
             fakeRegn().setNumbers("get_CheckNumber", {7});
         },
         [](KkmPluginDevice &p) { return p.Get_num_returnbuy_check(); }, "0", {{"session", "12"}, {"value", "7"}}},
        {"a failed read carries no values",
         [] {
             // A sum is scripted although the read fails, so the empty answer shows that the value
             // was dropped and not merely absent.
             fakeRegn().setNumbers("get_Summ", {12.34});
             failWith("GetRegister", -3901, L"Неверный номер регистра");
         },
         [](KkmPluginDevice &p) { return p.SubTotal(); }, "-3901", {}},
        {"nor a failed counter",
         [] {
             // As above, the session number is readable and must still stay out of the answer.
             fakeRegn().setNumbers("get_Session", {12});
             failWith("GetRegister", -3901, L"Неверный номер регистра");
         },
         [](KkmPluginDevice &p) { return p.Get_num_sale_check(); }, "-3901", {}},
    };
    // One plug-in serves all the cases, so a value kept from one request would show up in the
    // next; only the double is reset between them.
    KkmPluginDevice plugin(fakeRegnPath());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the script, because the reset also forgets scripted values.
        fakeRegnOnline();
        c.script();
        const Answer answer = answerOf(c.request(plugin));
        EXPECT_EQ(answer.id, c.id) << answer.text.toStdString();
        // Compares whole maps, so an extra attribute fails the case just as a missing one does.
        EXPECT_EQ(answer.values, c.values);
    }
}

// The four counters differ only in the check type put to the driver, and the codes skip 3: 1 and 2
// for sales, 4 and 5 for purchases. The element, the log line and the code are checked together,
// so that two swapped kinds cannot pass.
TEST(DriverLibPluginOperations, CountersNameTheirKind)
{
    const struct {
        Request request;
        const char *element, *word;
        int type;
    } cases[] = {
        {[](KkmPluginDevice &p) { return p.Get_num_sale_check(); }, "GetNumSaleCheck", "ПРОДАЖИ", 1},
        {[](KkmPluginDevice &p) { return p.Get_num_returnsale_check(); }, "GetNumReturnSaleCheck", "ВОЗВРАТА ПРОДАЖИ", 2},
        {[](KkmPluginDevice &p) { return p.Get_num_buy_check(); }, "GetNumBuyCheck", "ПОКУПКИ", 4},
        {[](KkmPluginDevice &p) { return p.Get_num_returnbuy_check(); }, "GetNumReturnBuyCheck", "ВОЗВРАТА ПОКУПКИ", 5},
    };
    KkmPluginDevice plugin(fakeRegnPath());
    for (const auto &c : cases) {
        fakeRegnOnline();
        MessageLog messages;
        EXPECT_EQ(answerOf(c.request(plugin)).element, c.element);
        EXPECT_TRUE(messages.contains(QStringLiteral("\"Команда <_ПОЛУЧИТЬ НОМЕР ЧЕКА %1>\"").arg(QString::fromUtf8(c.word))))
            << messages.lines().join("\n").toStdString();
        // Stops the test here if the call is missing, since the next line indexes the list.
        ASSERT_EQ(fakeRegn().callsOf("put_CheckType").size(), 1u);
        EXPECT_EQ(fakeRegn().callsOf("put_CheckType")[0].args, std::to_wstring(c.type));
    }
}

// A run stops at the first call of its own that fails and answers that
// call's result; the mode step and the cashier step are not judged, and the
// restoring calls run whatever the result.
TEST(DriverLibPluginOperations, RunStopsAtItsFirstFailingCall)
{
    // The failing call is in neither list. "sent" holds calls that must have been made and
    // "notSent" those that must not; an empty list claims nothing.
    const struct {
        const char *name;
        const char *failing;
        Request request;
        std::vector<const char *> sent, notSent;
    } cases[] = {
        {"refused quantity", "put_Quantity", saleOf, {}, {"put_Price", "Registration"}},
        {"refused item sum", "put_PositionSum", saleOf, {"put_Price"}, {"put_Department", "Registration"}},
        {"refused payment", "Payment", [](KkmPluginDevice &p) { return p.CloseCheck(10000, QString(), 0, 500, 0, 0, 1, 0, 0, 0); },
         {"put_TypeClose"}, {"CloseCheck"}},
        {"refused discount", "Discount", [](KkmPluginDevice &p) { return p.CloseCheck(10000, QString(), 250, 0, 0, 0, 1, 0, 0, 0); },
         {}, {"Payment", "CloseCheck"}},
        {"refused fiscal property", "WriteFiscalProperty",
         [](KkmPluginDevice &p) { return p.CloseCheckV2(QString(), 1, 0, 10000, 0, 0, 0, 0); }, {}, {"Payment", "CloseCheck"}},
        {"refused cash", "put_Summ", [](KkmPluginDevice &p) { return p.CashIn(-250); }, {}, {"CashIncome"}},
        {"refused report", "Report", [](KkmPluginDevice &p) { return p.SectionReport(); }, {"put_ReportType"}, {}},
        {"refused bold line", "PrintFormattedText", [](KkmPluginDevice &p) { return p.PrintTextLineBold(QStringLiteral("x"), {}); },
         {"put_FontBold", "put_FontDblHeight", "put_FontDblWidth"}, {}},
        {"refused font", "put_ReceiptFont", [](KkmPluginDevice &p) { return p.PrintTextLineFont(QStringLiteral("x"), {}, 3); },
         {}, {"PrintFormattedText"}},
        {"refused first feed line", "PrintString", [](KkmPluginDevice &p) { return p.FeedDocument(3, {}); }, {}, {}},
        {"refused QR code setting", "put_BarcodePrintType", [](KkmPluginDevice &p) { return p.PrintQR(QStringLiteral("x")); },
         {"put_BarcodeType"}, {"put_Barcode", "PrintBarcode"}},
    };
    KkmPluginDevice plugin(fakeRegnPath());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fakeRegnOnline();
        // The same code and text in each case: what is compared below is the driver's own result
        // carried into the answer, whichever call failed.
        failWith(c.failing, -3804, L"Неверное количество");
        const Answer answer = answerOf(c.request(plugin));
        EXPECT_EQ(answer.id, "-3804");
        EXPECT_EQ(answer.text, "Неверное количество");
        for (const char *op : c.sent)
            EXPECT_TRUE(called(op)) << op;
        for (const char *op : c.notSent)
            EXPECT_FALSE(called(op)) << op;
    }
    // One feed line, and the font restored after the result was read.
    fakeRegnOnline();
    failWith("PrintString", -3807, L"Нет бумаги");
    plugin.FeedDocument(3, {});
    // Three lines were asked for, and the first failure ends the loop.
    EXPECT_EQ(fakeRegn().callsOf("PrintString").size(), 1u);
    fakeRegnOnline();
    failWith("put_ReceiptFont", -6, L"Недопустимое значение");
    // The queue overrides the standing -1: setting font 3 fails, while the second call, which
    // restores the font, succeeds. That success must not replace the failure in the answer.
    fakeRegn().queueResults("put_ReceiptFont", {-1, 0});
    MessageLog messages;
    plugin.PrintTextLineFont(QStringLiteral("x"), {}, 3);
    EXPECT_TRUE(messages.contains(QStringLiteral("Команда <ПЕЧАТЬ СТРОКИ ЗАДАННЫМ ШРИФТОМ # 3 >")))
        << messages.lines().join("\n").toStdString();
    const std::vector<std::string> ops = operations();
    // The first read of the result code. The search below starts from it, so a font call made
    // earlier cannot stand in for the restoring one.
    const auto read = std::find(ops.begin(), ops.end(), "get_ResultCode");
    ASSERT_NE(read, ops.end());
    EXPECT_NE(std::find(read, ops.end(), "put_ReceiptFont"), ops.end());
    // The last font call puts back font 0.
    EXPECT_EQ(fakeRegn().callsOf("put_ReceiptFont").back().args, L"0");
}

TEST(DriverLibPluginOperations, ModeAndCashierStepsAreNotJudged)
{
    KkmPluginDevice plugin(fakeRegnPath());
    fakeRegnOnline();
    fakeRegn().setResult("SetMode", -1);
    fakeRegn().setResult("SetCaption", -1);
    // Queued once, so the first read finds the error and later reads do not. The opening can then
    // answer 0 while the refusal is still found in the log.
    fakeRegn().queueNumbers("get_ResultCode", {{-3825}});
    fakeRegn().queueTexts("get_ResultDescription", {L"Неверный пароль"});
    MessageLog messages;
    const Answer open = answerOf(plugin.OpenCheck(QStringLiteral("Кассир"), QKkmDefines::DocTypeCheck(4), true));
    EXPECT_EQ(open.id, "0");
    EXPECT_TRUE(called("OpenCheck"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Ошибка: -3825  Описание: Неверный пароль"))) << messages.lines().join("\n").toStdString();

    fakeRegnOnline();
    // The same refused mode step before another operation: the cash income still goes through.
    fakeRegn().setResult("SetMode", -1);
    EXPECT_EQ(answerOf(plugin.CashIn(250)).id, "0");
    EXPECT_TRUE(called("CashIncome"));
}

// A refused item leaves nothing behind for the next one: every value of the
// next registration is its own.
TEST(DriverLibPluginOperations, NextItemAfterARefusedOneCarriesItsOwnValues)
{
    KkmPluginDevice plugin(fakeRegnPath());
    fakeRegnOnline();
    failWith("put_Price", -3803, L"Неверная цена (сумма)");
    // Quantity 2000 and price -1 both differ from those of saleOf(), so a leftover would be seen
    // as 2 or -0.01 in the next item.
    EXPECT_EQ(answerOf(plugin.FiskalOperation(KkmPlugin::OperationType(1), QStringLiteral("Хлеб"), 2000, -1, 1, 1, 4, 1)).id,
              "-3803");
    EXPECT_FALSE(called("Registration"));
    // Drops the refused item's calls, so at(0) below is the first call of the second item.
    fakeRegnOnline();
    EXPECT_EQ(answerOf(saleOf(plugin)).id, "0");
    EXPECT_EQ(fakeRegn().callsOf("put_Price").at(0).args, L"45.5");
    EXPECT_EQ(fakeRegn().callsOf("put_Quantity").at(0).args, L"1");
    EXPECT_EQ(fakeRegn().callsOf("Registration").size(), 1u);
}

// The marks split the text into three lines, "A", an empty one and "B". The run is done once in
// full and once with the second line failing.
TEST(DriverLibPluginOperations, LongTextStopsAtTheFailingLine)
{
    KkmPluginDevice plugin(fakeRegnPath());
    fakeRegnOnline();
    MessageLog messages;
    EXPECT_EQ(answerOf(plugin.PrintTextLineLong(QStringLiteral("A#kkm_br##kkm_br#B"), {})).id, "0");
    EXPECT_TRUE(messages.contains(QStringLiteral("Команда <ПЕЧАТЬ ТЕКСТА> finished")));

    fakeRegnOnline();
    fakeRegn().queueResults("PrintString", {0, -1});
    // The code is read after the good line too: the queued 0 answers for "A", then the standing
    // -3807 answers for the empty line.
    fakeRegn().queueNumbers("get_ResultCode", {{0}});
    fakeRegn().setNumbers("get_ResultCode", {-3807});
    fakeRegn().setText("get_ResultDescription", L"Нет бумаги");
    MessageLog failing;
    const Answer answer = answerOf(plugin.PrintTextLineLong(QStringLiteral("A#kkm_br##kkm_br#B"), {}));
    EXPECT_EQ(answer.id, "-3807");
    EXPECT_EQ(answer.text, "Нет бумаги");
    std::vector<std::wstring> captions;
    for (const FakeRegnControl::Call &call : fakeRegn().callsOf("put_Caption"))
        captions.push_back(call.args);
    // The double records text arguments in quotes. The empty line was tried, and "B" was never
    // handed over.
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"\"A\"", L"\"\""}));
    EXPECT_FALSE(failing.contains(QStringLiteral("Команда <ПЕЧАТЬ ТЕКСТА> finished")));
}

// A long text whose line fails is not done: the port's idle time still
// counts from before it, so the port is left six seconds after that.
TEST(DriverLibPluginOperations, FailingLongTextLeavesTheLastCommandTime)
{
    const struct {
        const char *name;
        // Result codes in the order they are read, one for each line printed. The failure is
        // scripted through the code alone.
        std::vector<std::vector<double>> codes;
        bool released;
    } cases[] = {
        {"printed whole", {{0}, {0}, {0}}, false},
        {"second line fails", {{0}, {-3807}}, true},
    };
    KkmPluginDevice plugin(fakeRegnPath());
    // Atomic because the printing thread reads the clock while the test moves it.
    std::atomic<qint64> clockMs{QDateTime::currentMSecsSinceEpoch()};
    plugin.setClock([&] { return QDateTime::fromMSecsSinceEpoch(clockMs); });
    const QString release = QStringLiteral("Освобождаю порт для другой программы");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fakeRegnOnline();
        fakeRegn().queueNumbers("get_ResultCode", c.codes);
        // Holds the first line inside the driver, so the clock can be moved in the middle of the
        // print.
        fakeRegn().blockNext("PrintString");
        const qint64 start = clockMs;
        std::thread print([&] { plugin.PrintTextLineLong(QStringLiteral("A#kkm_br##kkm_br#B"), {}); });
        // The first line takes three seconds.
        EXPECT_TRUE(waitUntil([] { return fakeRegn().blockedCalls() == 1; }));
        // Only after the call is known to be blocked; moved earlier, the print might start at the
        // later time and the two cases would look alike.
        clockMs = start + 3000;
        fakeRegn().unblock();
        print.join();

        // With six seconds allowed, a whole print ended at 3000 has been idle for 3000 ms and
        // keeps the port; a failed one still counts the full 6000 and lets it go.
        clockMs = start + KkmPluginDevice::IdleReleaseMs;
        MessageLog messages;
        plugin.checkPortState();
        EXPECT_EQ(messages.contains(release), c.released);
    }
}

// Nothing fed, nothing to report: the empty text, not the driver's "no errors".
TEST(DriverLibPluginOperations, FeedOfNoLineAnswersTheEmptyText)
{
    KkmPluginDevice plugin(fakeRegnPath());
    // One line is the counter-example: there the scripted description does reach the answer.
    for (int lines : {0, -2, 1}) {
        SCOPED_TRACE(lines);
        fakeRegnOnline();
        fakeRegn().setText("get_ResultDescription", L"Ошибок нет");
        const Answer answer = answerOf(plugin.FeedDocument(qint8(lines), {}));
        EXPECT_EQ(answer.element, "FeedDocument");
        EXPECT_EQ(answer.id, "0");
        EXPECT_EQ(answer.text, lines > 0 ? "Ошибок нет" : "");
        // Clamped first, as -2 cast to size_t would become a huge number.
        EXPECT_EQ(fakeRegn().callsOf("PrintString").size(), size_t(std::max(lines, 0)));
    }
}

// The fiscal property's value may be a buyer's address: the log names its
// tag, type and length only.
TEST(DriverLibPluginOperations, FiscalPropertyValueStaysOutOfTheLog)
{
    KkmPluginDevice plugin(fakeRegnPath());
    fakeRegnOnline();
    MessageLog messages;
    // The 23 bytes are 17 of text, a zero, "tail" and the literal's own ending zero. The value is
    // cut at the first zero, which is why the log gives length 17.
    EXPECT_EQ(answerOf(plugin.SetTLV(1008, 5, QByteArray("buyer@example.org\0tail", 23))).id, "0");
    EXPECT_EQ(fakeRegn().callsOf("put_FiscalPropertyValue").at(0).args, L"\"buyer@example.org\"");
    EXPECT_TRUE(messages.contains(QStringLiteral("tag=1008 type=5 length=17"))) << messages.lines().join("\n").toStdString();
    // Looks for a fragment in each line, so a partly printed value is caught as well.
    for (const QString &line : messages.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("buyer"))) << line.toStdString();
}

} // namespace
