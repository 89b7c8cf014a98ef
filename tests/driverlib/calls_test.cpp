// Each request as the driver calls it makes, read from the driver log at
// level 3, on the real driver library and the register emulator program.
#include <gtest/gtest.h>

#include <functional>

#include "driverlog.h"
#include "driverlib/kkmplugin.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

using Calls = std::vector<std::string>;
using Request = std::function<QDomDocument(KkmPluginDevice &)>;

// SetMode() acts on the properties put before it, so the order counts. The password line is
// expected without a value, unlike the mode number.
Calls mode(int n)
{
    return {"put_Mode() " + std::to_string(n), "put_UserPassword()", "SetMode()"};
}

// The left side is taken by value and extended, so the shared lists such as discountOfPercent stay
// unchanged when they are joined to others. A bare braced list cannot be an operand of +, which is
// why the expectations spell out Calls{...}.
Calls operator+(Calls a, const Calls &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The operation's own calls: no getters and none of the link check before it.
Calls operationCalls(const DriverLog &log)
{
    // Log lines that start with ">> " are the calls, and substr(3) removes that mark: ">>
    // put_Mode() 1" becomes "put_Mode() 1". rfind with position 0 tests for a prefix. An operation
    // that itself made one of the dropped calls would not show it here, so such a call cannot be
    // checked through this list.
    Calls calls;
    for (const std::string &line : log.starting(">> ")) {
        const std::string call = line.substr(3);
        if (call.rfind("get_", 0) != 0 && call.rfind("put_DeviceEnabled()", 0) != 0 && call != "GetStatus()")
            calls.push_back(call);
    }
    return calls;
}

const auto SaleReceipt = QKkmDefines::DocTypeCheck(4);

// Quantity is in thousandths and price in hundredths: 1500 and 1999 reach the driver as 1.5 and
// 19.99. The kind decides which driver command registers the item, and also the element name of
// the answer. The tax number matters beyond the item, as CloseCheckV2 reuses it.
QDomDocument sale(KkmPluginDevice &plugin, int kind, qint8 tax = 1)
{
    return plugin.FiskalOperation(KkmPlugin::OperationType(kind), QStringLiteral("Молоко"), 1500, 1999, 3, tax, 4, 1);
}

// A receipt with one item, for the requests that close or change one.
void openReceipt(KkmPluginDevice &plugin)
{
    // Cancelling first drops a receipt that an earlier case may have left open. The three answers
    // are ignored here; if a step fails, it shows in the case that follows.
    plugin.ChancelCheck();
    plugin.OpenCheck(QString(), SaleReceipt, true);
    sale(plugin, 1);
}

// These are the properties that sale() leads to, the same for the four kinds, with just the final
// command differing. The sum is worked out by the plug-in and rounded to hundredths: 1.5 times
// 19.99 is 29.985, sent as 29.99.
Calls item(const char *command)
{
    return {"put_EnableCheckSumm() 0", "put_Name() Молоко", "put_TextWrap() 1", "put_Quantity() 1.500000",
            "put_Price() 19.990000", "put_PositionSum() 29.990000", "put_Department() 3", "put_TaxNumber() 1",
            // The request's settlement method (4) is the driver's payment type.
            "put_PositionType() 1", "put_PositionPaymentType() 4", command};
}

// summ is the text as the log prints it, with six decimals, so a request amount of 10000 is
// written here as "100.000000". Type 0 is cash, and the other payment kinds follow as 1 to 4. A
// zero amount leaves out this whole group, not just the Payment() call.
Calls payment(const char *summ, int type)
{
    return {std::string("put_Summ() ") + summ, "put_TypeClose() " + std::to_string(type), "Payment()"};
}

// type is the driver's number, which differs from the one in the request: request kinds 4, 5, 6
// and 7 become 1, 2, 4 and 5, with no 3 in between.
Calls openCheck(int type, int print)
{
    return mode(1) + Calls{"put_CheckType() " + std::to_string(type), "put_PrintCheck() " + std::to_string(print), "OpenCheck()"};
}

// The four receipt counters share register number 53, and the check type picks one of them, with
// the same numbers 1, 2, 4 and 5 that openCheck uses.
Calls counter(int type)
{
    return mode(1) + Calls{"put_RegisterNumber() 53", "put_CheckType() " + std::to_string(type), "GetRegister()"};
}

// A request value of 250 means 2.5 percent, and discount type 1 marks a percentage where 0 marks
// an amount. The list stops short of the command because Discount() and Charge() take the same
// properties: -250 also puts 2.500000, and the sign shows only in the command.
const Calls discountOfPercent{"put_Summ() 2.500000", "put_DiscountType() 1", "put_Destination() 0"};
// Value 1 is the taxation system passed to CloseCheckV2. With 0 there, as in the other version 2
// cases, this group is not sent.
const Calls taxSystem{"put_FiscalPropertyNumber() 1055", "put_FiscalPropertyType() 1", "put_FiscalPropertyValue() 1",
                      "WriteFiscalProperty()"};

// The register and the plug-in are created once and shared by the tests of the suite, so an open
// receipt, the caption and the printed lines carry over from one case to the next. Cases must not
// be reordered without checking what state they rely on.
class DriverCalls : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        reg = new Register(Register::Tcp, 3);
        ASSERT_TRUE(reg->started());
        plugin = new KkmPluginDevice;
        QDomDocument config = configuration(tcpAttributes(*reg));
        ASSERT_TRUE(plugin->init(config));
    }
    // The plug-in goes first, while the register it is connected to still exists. Both pointers
    // start as null, and deleting null does nothing, so this also works when the setup stopped
    // early.
    static void TearDownTestSuite()
    {
        delete plugin;
        delete reg;
    }

    // prepare brings the register into the needed state and may be nullptr; its calls and answers
    // are not checked. element is kept apart from the method called because the two can differ:
    // SectionReport answers as "SectionsReport".
    struct Case {
        const char *name;
        std::function<void(KkmPluginDevice &)> prepare;
        Request request;
        const char *element;
        const char *id;
        Calls calls;
    };

    static void check(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            if (c.prepare)
                c.prepare(*plugin);
            // Created after prepare has run, so that the calls made in preparation stay out of the
            // comparison.
            const DriverLog log;
            const Answer answer = answerOf(c.request(*plugin));
            EXPECT_EQ(answer.element, c.element);
            EXPECT_EQ(answer.id, c.id) << answer.text.toStdString();
            // The comparison is exact in content and order, so an extra, missing or swapped call
            // fails the case. An empty list means the request was turned down before a call of its
            // own reached the driver.
            EXPECT_EQ(operationCalls(log), c.calls);
        }
    }

    static Register *reg;
    static KkmPluginDevice *plugin;
};

Register *DriverCalls::reg = nullptr;
KkmPluginDevice *DriverCalls::plugin = nullptr;

// The two ways of closing differ in where the tax number comes from. CloseCheck sends its own
// argument, 2 in the cash case although the item was sold with 1, while CloseCheckV2 takes the
// number from the item sold before.
TEST_F(DriverCalls, Receipts)
{
    // Cases without a prepare step go on with what the previous one left: the return and the two
    // purchase kinds are registered in the receipt opened for "sale". Cases that need a fresh
    // receipt call ChancelCheck or openReceipt first. The two refused kinds answer -6 and expect
    // no calls, so not even the mode is set for them.
    check({
        {"open with a cashier", nullptr, [](KkmPluginDevice &p) { return p.OpenCheck(QStringLiteral("Кассир Иванова"), SaleReceipt, true); },
         "OpenCheck", "0",
         mode(4) + Calls{"put_Caption() Кассир Иванова", "put_CaptionPurpose() 118", "SetCaption()"} + openCheck(1, 1)},
        {"a blank cashier skips the cashier step", [](KkmPluginDevice &p) { p.ChancelCheck(); },
         [](KkmPluginDevice &p) { return p.OpenCheck(QStringLiteral("  "), SaleReceipt, true); }, "OpenCheck", "0", openCheck(1, 1)},
        {"return of a sale", [](KkmPluginDevice &p) { p.ChancelCheck(); },
         [](KkmPluginDevice &p) { return p.OpenCheck(QString(), QKkmDefines::DocTypeCheck(5), true); }, "OpenCheck", "0", openCheck(2, 1)},
        {"purchase, not printed", [](KkmPluginDevice &p) { p.ChancelCheck(); },
         [](KkmPluginDevice &p) { return p.OpenCheck(QString(), QKkmDefines::DocTypeCheck(6), false); }, "OpenCheck", "0", openCheck(4, 0)},
        {"return of a purchase", [](KkmPluginDevice &p) { p.ChancelCheck(); },
         [](KkmPluginDevice &p) { return p.OpenCheck(QString(), QKkmDefines::DocTypeCheck(7), true); }, "OpenCheck", "0", openCheck(5, 1)},
        {"a correction kind is refused", nullptr,
         [](KkmPluginDevice &p) { return p.OpenCheck(QStringLiteral("Кассир"), QKkmDefines::DocTypeCheck(3), true); }, "OpenCheck", "-6", {}},
        {"sale", [](KkmPluginDevice &p) { p.ChancelCheck(); p.OpenCheck(QString(), SaleReceipt, true); },
         [](KkmPluginDevice &p) { return sale(p, 1); }, "Sale", "0", item("Registration()")},
        {"return", nullptr, [](KkmPluginDevice &p) { return sale(p, 2); }, "ReturnSale", "0", item("Return()")},
        {"purchase", nullptr, [](KkmPluginDevice &p) { return sale(p, 3); }, "Buy", "0", item("Buy()")},
        {"return of a purchase", nullptr, [](KkmPluginDevice &p) { return sale(p, 4); }, "ReturnBuy", "0", item("BuyReturn()")},
        {"an unknown kind is refused", nullptr, [](KkmPluginDevice &p) { return sale(p, 9); }, "FiskalOperation", "-6", {}},
        {"discount of an amount", nullptr,
         [](KkmPluginDevice &p) { return p.DiscountCheck(500, QString(), 0, 0, 0, 0); }, "DiscountCheck", "0",
         mode(1) + Calls{"put_Summ() 5.000000", "put_DiscountType() 0", "put_Destination() 0", "Discount()"}},
        {"running total", nullptr, [](KkmPluginDevice &p) { return p.SubTotal(); }, "SubTotal", "0",
         {"put_RegisterNumber() 20", "GetRegister()"}},
        {"cash alone", openReceipt,
         [](KkmPluginDevice &p) { return p.CloseCheck(10000, QString(), 0, 0, 0, 0, 2, 0, 0, 0); }, "CloseCheck", "0",
         mode(1) + Calls{"put_TaxNumber() 2"} + payment("100.000000", 0) + Calls{"CloseCheck()"}},
        {"zero amounts make no call", openReceipt,
         [](KkmPluginDevice &p) { return p.CloseCheck(0, QString(), 0, 0, 0, 0, 1, 0, 0, 0); }, "CloseCheck", "0",
         mode(1) + Calls{"put_TaxNumber() 1", "CloseCheck()"}},
        {"percentage discount and three kinds of payment", openReceipt,
         [](KkmPluginDevice &p) { return p.CloseCheck(0, QString(), 250, 100, 200, 300, 1, 0, 0, 0); }, "CloseCheck", "0",
         mode(1) + Calls{"put_TaxNumber() 1"} + discountOfPercent + Calls{"Discount()"} + payment("1.000000", 1)
             + payment("2.000000", 2) + payment("3.000000", 3) + Calls{"CloseCheck()"}},
        {"a negative discount is a surcharge", openReceipt,
         [](KkmPluginDevice &p) { return p.CloseCheck(10000, QString(), -250, 0, 0, 0, 1, 0, 0, 0); }, "CloseCheck", "0",
         mode(1) + Calls{"put_TaxNumber() 1"} + discountOfPercent + Calls{"Charge()"} + payment("100.000000", 0)
             + Calls{"CloseCheck()"}},
        {"the item's tax number closes version 2", [](KkmPluginDevice &p) { openReceipt(p); sale(p, 1, 3); },
         [](KkmPluginDevice &p) { return p.CloseCheckV2(QString(), 0, 0, 10000, 0, 0, 0, 0); }, "CloseCheckV2", "0",
         mode(1) + Calls{"put_TaxNumber() 3"} + payment("100.000000", 0) + Calls{"CloseCheck()"}},
        {"and only one",
         [](KkmPluginDevice &p) {
             // The first close uses up the tax number 1 of the item sold by openReceipt. The
             // receipt opened after it has no item, so the second close must send 0 and not the
             // old 1.
             openReceipt(p);
             p.CloseCheckV2(QString(), 0, 0, 10000, 0, 0, 0, 0);
             p.OpenCheck(QString(), SaleReceipt, true);
         },
         [](KkmPluginDevice &p) { return p.CloseCheckV2(QString(), 0, 0, 300, 0, 0, 0, 400); }, "CloseCheckV2", "0",
         mode(1) + Calls{"put_TaxNumber() 0"} + payment("3.000000", 0) + payment("4.000000", 4) + Calls{"CloseCheck()"}},
        {"postpayment before counter-provision", openReceipt,
         [](KkmPluginDevice &p) { return p.CloseCheckV2(QString(), 0, 0, 0, 100, 200, 300, 400); }, "CloseCheckV2", "0",
         mode(1) + Calls{"put_TaxNumber() 1"} + payment("1.000000", 1) + payment("2.000000", 2) + payment("3.000000", 3)
             + payment("4.000000", 4) + Calls{"CloseCheck()"}},
        // The register takes no fiscal properties: the receipt is not closed without one.
        {"a taxation system is written first", openReceipt,
         [](KkmPluginDevice &p) { return p.CloseCheckV2(QString(), 1, 0, 10000, 0, 0, 0, 0); }, "CloseCheckV2", "-12",
         mode(1) + taxSystem},
        {"fiscal property up to the first zero byte", nullptr,
         [](KkmPluginDevice &p) { return p.SetTLV(1008, 5, QByteArray("12345\0more", 10)); }, "SetTLV", "-12",
         {"put_FiscalPropertyNumber() 1008", "put_FiscalPropertyType() 5", "put_FiscalPropertyValue() 12345",
          "WriteFiscalProperty()"}},
        {"cancel", nullptr, [](KkmPluginDevice &p) { return p.ChancelCheck(); }, "ChancelCheck", "0", {"CancelCheck()"}},
    });
}

// The Z report closes the session, so it comes after the requests that need one open and right
// before OpenSession, which needs it closed.
TEST_F(DriverCalls, ReportsCashAndCounters)
{
    // Amounts arrive in hundredths, so 250 is put as 2.5. The non-resettable sum takes two
    // register reads, 14 and then 12, and sets no mode. In the last case a 60-character line is
    // printed first and leaves its text in the caption; OpenSession has to overwrite it with an
    // empty one. An empty value still leaves the blank after the brackets, so the trailing space
    // in "put_Caption() " is part of the expected text.
    check({
        {"X report", nullptr, [](KkmPluginDevice &p) { return p.XReport(); }, "XReport", "0",
         mode(2) + Calls{"put_ReportType() 2", "Report()"}},
        {"report by sections", nullptr, [](KkmPluginDevice &p) { return p.SectionReport(); }, "SectionsReport", "0",
         mode(2) + Calls{"put_ReportType() 7", "Report()"}},
        {"cash in", nullptr, [](KkmPluginDevice &p) { return p.CashIn(250); }, "CashIn", "0",
         mode(1) + Calls{"put_Summ() 2.500000", "CashIncome()"}},
        {"cash out", nullptr, [](KkmPluginDevice &p) { return p.CashOut(250); }, "CashOut", "0",
         mode(1) + Calls{"put_Summ() 2.500000", "CashOutcome()"}},
        {"non-resettable sum", nullptr, [](KkmPluginDevice &p) { return p.GetNotClearedSumma(); }, "GetNotClearedSumma", "0",
         {"put_RegisterNumber() 14", "put_OperationType() 0", "GetRegister()", "put_RegisterNumber() 12", "GetRegister()"}},
        {"last fiscal document", nullptr, [](KkmPluginDevice &p) { return p.GetLastFiscalDocID(); }, "GetLastFdId", "0",
         mode(1) + Calls{"put_RegisterNumber() 51", "GetRegister()"}},
        {"sale receipts", nullptr, [](KkmPluginDevice &p) { return p.Get_num_sale_check(); }, "GetNumSaleCheck", "0", counter(1)},
        {"returns of sales", nullptr, [](KkmPluginDevice &p) { return p.Get_num_returnsale_check(); }, "GetNumReturnSaleCheck", "0", counter(2)},
        {"purchases", nullptr, [](KkmPluginDevice &p) { return p.Get_num_buy_check(); }, "GetNumBuyCheck", "0", counter(4)},
        {"returns of purchases", nullptr, [](KkmPluginDevice &p) { return p.Get_num_returnbuy_check(); }, "GetNumReturnBuyCheck", "0", counter(5)},
        {"Z report", nullptr, [](KkmPluginDevice &p) { return p.ZReport(); }, "ZReport", "0",
         mode(3) + Calls{"put_ReportType() 1", "Report()"}},
        {"the session opens without a leftover line", [](KkmPluginDevice &p) { p.PrintTextLine(QString(60, 'x'), {}); },
         [](KkmPluginDevice &p) { return p.OpenSession(); }, "OpenSession", "0", {"put_Caption() ", "OpenSession()"}},
    });
}

TEST_F(DriverCalls, PrintingAndDevices)
{
    // The register's log also holds lines printed by earlier tests, so their count is taken before
    // the request and used below to skip them.
    const int printedBefore = int(reg->logged("PRINT ").size());
    // "#kkm_br#" is the line break. Two in a row enclose an empty piece, so the text splits into
    // "A", an empty line and "B", and the empty one is printed too.
    check({
        {"long text", nullptr, [](KkmPluginDevice &p) { return p.PrintTextLineLong(QStringLiteral("A#kkm_br##kkm_br#B"), {}); },
         "PrintTextLineLong", "0", {"put_Caption() A", "PrintString()", "put_Caption() ", "PrintString()", "put_Caption() B", "PrintString()"}},
    });
    const std::vector<std::string> printed = reg->logged("PRINT ");
    // The register prints an empty line as a blank.
    EXPECT_EQ(Calls(printed.begin() + printedBefore, printed.end()), (Calls{"A", " ", "B"}));

    // Plain lines go through PrintString(), while lines with a font use PrintFormattedText() and
    // set the font properties back to 0 afterwards, or later lines would inherit them. A feed puts
    // the empty caption once and repeats only the printing: 3 gives three calls, 0 and -2 give
    // none and still answer 0.
    check({
        {"line", nullptr, [](KkmPluginDevice &p) { return p.PrintTextLine(QStringLiteral("Строка"), {}); }, "PrintTextLine", "0",
         {"put_Caption() Строка", "PrintString()"}},
        {"bold line, its fonts restored", nullptr, [](KkmPluginDevice &p) { return p.PrintTextLineBold(QStringLiteral("Итог"), {}); },
         "PrintTextLineBold", "0",
         {"put_FontBold() 1", "put_FontDblHeight() 1", "put_FontDblWidth() 1", "put_Caption() Итог", "PrintFormattedText()",
          "put_FontBold() 0", "put_FontDblHeight() 0", "put_FontDblWidth() 0"}},
        {"line in font 3", nullptr, [](KkmPluginDevice &p) { return p.PrintTextLineFont(QStringLiteral("Мелко"), {}, 3); },
         "PrintTextLineFont", "0", {"put_ReceiptFont() 3", "put_Caption() Мелко", "PrintFormattedText()", "put_ReceiptFont() 0"}},
        {"feed of three lines", nullptr, [](KkmPluginDevice &p) { return p.FeedDocument(3, {}); }, "FeedDocument", "0",
         {"put_Caption() ", "PrintString()", "PrintString()", "PrintString()"}},
        {"feed of none", nullptr, [](KkmPluginDevice &p) { return p.FeedDocument(0, {}); }, "FeedDocument", "0", {"put_Caption() "}},
        {"feed of a negative count", nullptr, [](KkmPluginDevice &p) { return p.FeedDocument(-2, {}); }, "FeedDocument", "0",
         {"put_Caption() "}},
        {"full cut", nullptr, [](KkmPluginDevice &p) { return p.CutCheck(true); }, "CutCheck", "0", {"FullCut()"}},
        {"partial cut", nullptr, [](KkmPluginDevice &p) { return p.CutCheck(false); }, "CutCheck", "0", {"PartialCut()"}},
        {"header", nullptr, [](KkmPluginDevice &p) { return p.PrintClishe(); }, "PrintClishe", "0", {"PrintHeader()"}},
        {"advertising is the header", nullptr, [](KkmPluginDevice &p) { return p.PrintReklama(); }, "PrintReklama", "0", {"PrintHeader()"}},
        // Model 27 draws no code itself: the driver prints it as a picture.
        {"QR code", nullptr, [](KkmPluginDevice &p) { return p.PrintQR(QStringLiteral("t=20190305T1407&s=75.49")); }, "PrintQR", "0",
         {"put_BarcodeType() 4", "put_BarcodePrintType() 2", "put_Barcode() t=20190305T1407&s=75.49", "put_Scale() 400.000000",
          "PrintBarcode()"}},
        {"bell", nullptr, [](KkmPluginDevice &p) { return p.Beep(); }, "Beep", "0", {"Beep()"}},
        {"drawer", nullptr, [](KkmPluginDevice &p) { return p.OpenCashBox(1); }, "OpenCashBox", "0", {"OpenDrawer()"}},
        {"copy of the last document", nullptr, [](KkmPluginDevice &p) { return p.RepeatDocument(); }, "RepeatDocument", "0",
         {"PrintLastCheckCopy()"}},
    });
}

} // namespace
