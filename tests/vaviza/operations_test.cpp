/*
 * Runs the device's public operations against the emulated register and checks the frames they
 * send and the XML answers they return. The Operations suite puts each listed call through three
 * passes on one test bed: normal, last frame refused, and register silent. The Receipt tests
 * follow whole scenarios instead, where earlier calls set up the session, receipt or cash that
 * later ones depend on. Both read the emulator's journal and state to see what really reached the
 * register, and clear the journal after initialisation so that start-up commands are not counted.
 */
#include <gtest/gtest.h>

#include <functional>

#include "plugintestbed.h"
#include "testframes.h"

using vavizaemu::Fault;
using vavizaemu::FaultKind;

namespace {

using Codes = std::vector<uint16_t>;
using Call = std::function<QDomDocument(KkmPluginDevice &)>;

const char *const ExchangeFailed = "Ошибка исполнения команды";

// One operation with all it needs for the three passes of FramesAndAnswers. The defaults describe
// the usual behaviour, so a row gives the last three fields only when it departs from them.
struct OperationCase {
    const char *name;
    Call call;
    // The last entry has a second role: it is the command the refusal pass makes the register
    // reject. An empty list means that nothing may be sent at all.
    Codes frames;            // in order, as the register records them
    // Not always the method's name: GetStatus answers as getDeviceStatus and SectionReport as
    // SectionsReport.
    const char *element;
    // Callers may read these without looking at the result first, so they have to be present after
    // a refusal too. The silent pass does not check them.
    QStringList attributes;  // present in success and refusal answers
    int refusedId = -1;      // when the last frame is refused with 0x4F; -1: 0x4F
    int noLinkId = 255;
    const char *noLinkText = ExchangeFailed;
};

// Must be in the same namespace as OperationCase for googletest to find it; failures then show the
// row's name.
void PrintTo(const OperationCase &c, std::ostream *os)
{
    *os << c.name;
}

class Operations : public ::testing::TestWithParam<OperationCase>
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no row runs without a link.
        ASSERT_TRUE(bed.initOnPty()) << bed.emu.error();
        // A session is open, so that reports and documents can run.
        bed.emu.update([](vavizaemu::RegisterState &s) {
            s.sessionOpen = true;
            s.sessionNumber = 1;
        });
        // Removes the commands of initialisation, leaving the journal to hold just the frames of
        // the call under test.
        bed.emu.clearJournal();
    }
    PluginTestBed bed;
};

// The three passes share one bed, so the second and third begin with whatever the first left in
// the register. A call that opens something, for example, meets it already open the next time.
TEST_P(Operations, FramesAndAnswers)
{
    const OperationCase &c = GetParam();

    // Success (or the register's own verdict): the answer carries the code
    // the register gave the last frame.
    Answered a = answered(c.call(bed.device));
    EXPECT_EQ(bed.codes(), c.frames);
    EXPECT_EQ(a.element, c.element);
    if (!c.frames.empty()) {
        // Some rows cannot succeed in this state, such as SubTotal with no receipt open. The
        // expected code is therefore taken from the journal instead of being assumed to be 0, and
        // the test checks that it is passed on unchanged.
        const uint8_t code = bed.emu.commands().back().error;
        EXPECT_EQ(a.id, code) << bed.emu.commands().back().answer.size();
        EXPECT_EQ(a.text, QKkmVaviza_State::getErrorText(code));
    }
    for (const QString &key : c.attributes)
        EXPECT_TRUE(a.values.contains(key)) << key.toStdString();

    // Refusal of the last frame.
    bed.emu.clearJournal();
    if (!c.frames.empty()) {
        Fault refusal;
        refusal.kind = FaultKind::DeviceError;
        // Aiming at the last command lets the preparatory ones succeed. For XReport the status
        // read 0x11 goes through and 0x40 is refused, so the answer must come from the second.
        refusal.command = c.frames.back();
        refusal.code = 0x4F;
        bed.emu.addFault(refusal);
    }
    a = answered(c.call(bed.device));
    // -1 cannot be a register code, so it is free to mean the usual outcome, where the refusal
    // code comes back as it is.
    const int refusedId = c.refusedId < 0 ? 0x4F : c.refusedId;
    EXPECT_EQ(a.id, refusedId);
    // The text belongs to 0x4F. Rows with another id, such as GetStatus with 255, are checked for
    // the id alone.
    if (refusedId == 0x4F) {
        EXPECT_EQ(a.text, "Неверный пароль");
    }
    EXPECT_EQ(a.element, c.element);
    for (const QString &key : c.attributes)
        EXPECT_TRUE(a.values.contains(key)) << key.toStdString();
    // Takes away a refusal that was not used, as in a row whose call sends nothing.
    bed.emu.clearFaults();

    // No link.
    bed.emu.setSilent(true);
    bed.emu.clearJournal();
    a = answered(c.call(bed.device));
    EXPECT_EQ(a.id, c.noLinkId);
    EXPECT_EQ(a.text, c.noLinkText);
    EXPECT_EQ(a.element, c.element);
    // The enquiry before the first frame gets no reply, so no command may follow it.
    EXPECT_TRUE(bed.emu.commands().empty());
}

using namespace QKkmDefines;

// Exactly one full picture row of 40 bytes, so no padding is needed.
const QByteArray row(40, '\x18');

// Builds a row with the default refusal and no-link results. Rows that differ are wrapped in
// with().
OperationCase op(const char *name, Call call, Codes frames, const char *element,
                 QStringList attributes = {})
{
    OperationCase c;
    c.name = name;
    c.call = std::move(call);
    c.frames = std::move(frames);
    c.element = element;
    c.attributes = std::move(attributes);
    return c;
}

// Takes the row by value and returns the changed copy, so it can wrap op() inside the table.
// Passing -1 as refusedId keeps the usual 0x4F.
OperationCase with(OperationCase c, int refusedId, int noLinkId, const char *noLinkText)
{
    c.refusedId = refusedId;
    c.noLinkId = noLinkId;
    c.noLinkText = noLinkText;
    return c;
}

const char *const Interface = "Ошибка интерфейса";

// Frame lists show the hidden steps. XReport, ZReport and OpenSession read the status (0x11)
// first, and OpenCheck writes the cashier's name (0x1E) before opening (0x8D).
// GetFiskalMarkById(0) must first ask for the last number, while 57 goes straight to 0xFF0A. The
// long text "a#kkm_br##kkm_br#b" splits into "a", an empty line and "b", hence three 0x17 frames.
// PrintQR sends nothing and answers 0x37 in the refusal and silent passes alike.
INSTANTIATE_TEST_SUITE_P(
    Vaviza, Operations,
    ::testing::Values(
        with(op("GetStatus", [](auto &d) { return d.GetStatus(); }, {0x11}, "getDeviceStatus",
                {"isOnline", "modeFR", "statusMessageHTML"}),
             255, 255, Interface),
        op("Beep", [](auto &d) { return d.Beep(); }, {0x13}, "Beep"),
        op("getMoneyReg", [](auto &d) { return d.getMoneyReg(241); }, {0x1A}, "getMoneyReg", {"Value", "idReg"}),
        op("getOperReg", [](auto &d) { return d.getOperReg(148); }, {0x1B}, "getOperReg", {"Value", "idReg"}),
        op("CutCheck", [](auto &d) { return d.CutCheck(true); }, {0x25}, "CutCheck"),
        op("FeedDocument", [](auto &d) { return d.FeedDocument(2, docCheck); }, {0x29}, "FeedDocument"),
        op("XReport", [](auto &d) { return d.XReport(); }, {0x11, 0x40}, "XReport"),
        op("ZReport", [](auto &d) { return d.ZReport(); }, {0x11, 0x41}, "ZReport"),
        op("SectionReport", [](auto &d) { return d.SectionReport(); }, {0x42}, "SectionsReport"),
        op("CashIn", [](auto &d) { return d.CashIn(10000); }, {0x50}, "CashIn", {"DocNum"}),
        op("CashOut", [](auto &d) { return d.CashOut(1); }, {0x51}, "CashOut", {"DocNum"}),
        op("GetNotClearedSumma", [](auto &d) { return d.GetNotClearedSumma(); }, {0x62}, "GetNotClearedSumma", {"Value"}),
        op("CloseCheck", [](auto &d) { return d.CloseCheck(100, "", 0, 0, 0, 0, 0, 0, 0, 0); }, {0x85}, "CloseCheck", {"Money"}),
        op("CloseCheckV2", [](auto &d) { return d.CloseCheckV2("", 1, 0, 100, 0, 0, 0, 0); }, {0xFF45}, "CloseCheckV2"),
        op("DiscountCheck", [](auto &d) { return d.DiscountCheck(1, "", 0, 0, 0, 0); }, {0x86}, "DiscountCheck"),
        op("ChancelCheck", [](auto &d) { return d.ChancelCheck(); }, {0x88}, "ChancelCheck"),
        op("SubTotal", [](auto &d) { return d.SubTotal(); }, {0x89}, "SubTotal", {"Money"}),
        op("RepeatDocument", [](auto &d) { return d.RepeatDocument(); }, {0x8C}, "RepeatDocument"),
        op("ContinuePrint", [](auto &d) { return d.ContinuePrint(); }, {0xB0}, "ContinuePrint"),
        op("PrintTextLineBold", [](auto &d) { return d.PrintTextLineBold("Итог", docCheck); }, {0x12}, "PrintTextLineBold"),
        op("PrintTextLine", [](auto &d) { return d.PrintTextLine("Спасибо", docControl); }, {0x17}, "PrintTextLine"),
        with(op("PrintTextLineLong", [](auto &d) { return d.PrintTextLineLong("a#kkm_br##kkm_br#b", docCheck); },
                {0x11, 0x17, 0x17, 0x17}, "PrintTextLineLong"),
             -1, 255, "Нет связи с устройством"),
        op("OpenCashBox", [](auto &d) { return d.OpenCashBox(0); }, {0x28}, "OpenCashBox"),
        op("PrintTextLineFont", [](auto &d) { return d.PrintTextLineFont("x", docCheck, 2); }, {0x13, 0x2F}, "PrintTextLineFont"),
        op("LoadImageLine", [](auto &d) { return d.LoadImageLine(3, row); }, {0xC0}, "LoadImageLine"),
        op("PrintImage", [](auto &d) { return d.PrintImage(0, 3); }, {0xC1}, "PrintImage"),
        op("OpenSession", [](auto &d) { return d.OpenSession(); }, {0x11, 0xE0}, "OpenSession"),
        op("OpenSessionFN", [](auto &d) { return d.OpenSessionFN(); }, {0xFF0B}, "OpenSessionFN",
           {"newSessionFNId", "numberFD", "fiskalMark"}),
        op("SetTLV", [](auto &d) { return d.SetTLV(1008, 5, "a@b.ru"); }, {0xFF0C}, "SetTLV"),
        op("StartDoCorrectionCheck", [](auto &d) { return d.StartDoCorrectionCheck(); }, {0xFF35}, "StartDoCorrectionCheck"),
        op("CorrectionCheck", [](auto &d) { return d.CorrectionCheck(500, docIn); }, {0xFF36}, "CorrectionCheck",
           {"checkNumber", "numberFD", "fiskalMark"}),
        op("OpenCheck", [](auto &d) { return d.OpenCheck("Иванова", docSale, true); }, {0x1E, 0x8D}, "OpenCheck"),
        op("GetLastFiscalDocID", [](auto &d) { return d.GetLastFiscalDocID(); }, {0x11, 0xFF01}, "GetLastFdId", {"id"}),
        op("GetFiskalMarkById last", [](auto &d) { return d.GetFiskalMarkById(0); }, {0x11, 0xFF01, 0xFF0A},
           "GetFiskalMarkById", {"fiskalMark", "fiskalDocId"}),
        op("GetFiskalMarkById 57", [](auto &d) { return d.GetFiskalMarkById(57); }, {0xFF0A}, "GetFiskalMarkById",
           {"fiskalMark", "fiskalDocId"}),
        op("Get_num_sale_check", [](auto &d) { return d.Get_num_sale_check(); }, {0x1B}, "GetNumSaleCheck", {"value", "session"}),
        op("Get_num_returnsale_check", [](auto &d) { return d.Get_num_returnsale_check(); }, {0x1B}, "GetNumReturnSaleCheck",
           {"value", "session"}),
        op("Get_num_buy_check", [](auto &d) { return d.Get_num_buy_check(); }, {0x1B}, "GetNumBuyCheck", {"value", "session"}),
        op("Get_num_returnbuy_check", [](auto &d) { return d.Get_num_returnbuy_check(); }, {0x1B}, "GetNumReturnBuyCheck",
           {"value", "session"}),
        op("PrintClishe", [](auto &d) { return d.PrintClishe(); }, {0x52}, "PrintClishe"),
        op("PrintReklama", [](auto &d) { return d.PrintReklama(); }, {0x54}, "PrintReklama"),
        with(op("PrintQR", [](auto &d) { return d.PrintQR("https://example.org/q"); }, {}, "PrintQR"),
             0x37, 0x37, "Команда не поддерживается"),
        op("FiskalOperation sale", [](auto &d) { return d.FiskalOperation(KkmPlugin::opSale, "Чай", 1000, 100, 1, 1, 1, 4); },
           {0xFF46}, "Sale"),
        op("FiskalOperation return", [](auto &d) { return d.FiskalOperation(KkmPlugin::opReturnSale, "Чай", 1000, 100, 1, 1, 1, 4); },
           {0xFF46}, "ReturnSale"),
        op("FiskalOperation buy", [](auto &d) { return d.FiskalOperation(KkmPlugin::opBuy, "Чай", 1000, 100, 1, 1, 1, 4); },
           {0xFF46}, "Buy"),
        op("FiskalOperation return of buy",
           [](auto &d) { return d.FiskalOperation(KkmPlugin::opReturnBuy, "Чай", 1000, 100, 1, 1, 1, 4); }, {0xFF46}, "ReturnBuy")),
    [](const ::testing::TestParamInfo<OperationCase> &info) { return caseName(info.param.name); });

} // namespace

namespace {

// Fixture for the scenarios. Unlike Operations it leaves the session as initialisation left it, so
// a test that needs one open has to open it.
class Receipt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bed.initOnPty()) << bed.emu.error();
        bed.emu.clearJournal();
    }
    Answered run(const QDomDocument &answer) { return answered(answer); }
    PluginTestBed bed;
};

// Follows one sale from opening the session to the counters. The order is fixed: the discount
// comes before the subtotal that must show it, and payment closes the receipt.
TEST_F(Receipt, FullReceiptLeavesTheRightTotals)
{
    ASSERT_EQ(run(bed.device.OpenSession()).id, 0);
    ASSERT_EQ(run(bed.device.OpenCheck("Петрова", QKkmDefines::docSale, true)).id, 0);
    // Quantities in thousandths: 1.5, 0.251 and 2.
    EXPECT_EQ(run(bed.device.FiskalOperation(KkmPlugin::opSale, "Хлеб", 1500, 10000, 1, 1, 1, 4)).id, 0);
    EXPECT_EQ(run(bed.device.FiskalOperation(KkmPlugin::opSale, "Сыр", 251, 3990, 1, 1, 1, 4)).id, 0);
    EXPECT_EQ(run(bed.device.FiskalOperation(KkmPlugin::opSale, "Вода", 2000, 2500, 1, 1, 1, 4)).id, 0);
    // A copy taken while the receipt is open; the items are checked on it before closing.
    const vavizaemu::RegisterState open = bed.emu.state();
    ASSERT_EQ(open.receipt.items.size(), 3u);
    // The device multiplies by 1000: it is given thousandths and the register receives millionths,
    // so 1500 becomes 1500000.
    EXPECT_EQ(open.receipt.items[0].quantity, 1500000u);
    EXPECT_EQ(open.receipt.items[1].quantity, 251000u);
    // 0.251 x 3990 is 1001.49, which rounds to 1001.
    EXPECT_EQ(open.receipt.items[1].sum, 1001); // 0.251 x 39.90
    EXPECT_EQ(open.receipt.items[0].name, "Хлеб");
    EXPECT_EQ(open.cashierName, "Петрова");

    // The lines add up to 15000 + 1001 + 5000 = 21001, and this discount brings the total to a
    // round 20000.
    EXPECT_EQ(run(bed.device.DiscountCheck(1001, "Скидка", 0, 0, 0, 0)).id, 0);
    const Answered sub = run(bed.device.SubTotal());
    EXPECT_EQ(sub.id, 0);
    EXPECT_EQ(sub.values.value("Money"), "20000");
    // 15000 in cash and 5000 by another means match the 20000 due, so there is no change.
    const Answered closed = run(bed.device.CloseCheck(15000, "Спасибо", 0, 5000, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(closed.id, 0);

    const vavizaemu::RegisterState after = bed.emu.state();
    EXPECT_FALSE(after.receipt.open);
    ASSERT_EQ(after.closedReceipts.size(), 1u);
    EXPECT_EQ(after.closedReceipts[0].total, 20000);
    EXPECT_EQ(after.closedReceipts[0].cash, 15000);
    EXPECT_EQ(after.closedReceipts[0].nonCash, 5000);
    EXPECT_EQ(after.closedReceipts[0].change, 0);
    // Only the cash part reaches the drawer; the other 5000 must not be counted.
    EXPECT_EQ(after.cash, 15000);

    // The counters see the receipt once a status read shows the open session.
    bed.device.GetStatus();
    const Answered sales = run(bed.device.Get_num_sale_check());
    EXPECT_EQ(sales.values.value("value"), "1");
    EXPECT_EQ(sales.values.value("session"), "1");
}

TEST_F(Receipt, OpenCheckWritesTheCashierNameAndReportsTheOpening)
{
    // Longer than the 64 characters that are kept, and outside ASCII, so a cut made on UTF-8 bytes
    // would give a different name.
    const QString name70 = QString(70, QChar(0x0416));
    // The name is written before the opening is tried, so two commands are recorded although the
    // second is refused. The answer reports the opening, not the successful write.
    EXPECT_EQ(run(bed.device.OpenCheck(name70, QKkmDefines::docSale, false)).id, 0x16); // no session
    ASSERT_EQ(bed.emu.commands().size(), 2u);
    // Four bytes address the table cell (table, two-byte row, field) and the name follows them.
    // Each letter takes one byte on the wire.
    EXPECT_EQ(bed.emu.commands()[0].data.size(), 4u + 64u);
    EXPECT_EQ(bed.emu.state().cashierName, name70.left(64).toStdString());

    bed.emu.update([](vavizaemu::RegisterState &s) { s.sessionOpen = true; });
    bed.emu.clearJournal();
    const Answered a = run(bed.device.OpenCheck("  Ли  ", QKkmDefines::docOut, true));
    EXPECT_EQ(a.id, 0);
    const vavizaemu::Bytes value = bed.emu.commands()[0].data;
    // The value starts at offset 4. Outer spaces are kept: two blanks, two letters and two blanks
    // make six bytes.
    EXPECT_EQ(std::string(value.begin() + 4, value.begin() + 10), "  \xcb\xe8  ");
    EXPECT_EQ(bed.emu.commands()[1].data, vavizaemu::Bytes{0x00}); // a correction kind opens a sale
    // Already open: the register's refusal comes back.
    EXPECT_EQ(run(bed.device.OpenCheck("", QKkmDefines::docSale, true)).id, 0x4A);
    // Two commands came from the opening before and one from this call.
    EXPECT_EQ(bed.emu.commands().size(), 3u); // blank name: no table write
}

TEST_F(Receipt, RegistersAndCounters)
{
    const Answered money = run(bed.device.getMoneyReg(300));
    // The frame has one byte for the register number, so 300 goes out as 300 - 256 = 44. The
    // answer still repeats the number the caller gave.
    EXPECT_EQ(bed.emu.commands().back().data, vavizaemu::Bytes{44});
    EXPECT_EQ(money.values.value("idReg"), "300");

    bed.emu.update([](vavizaemu::RegisterState &s) {
        // Puts a count in the buy counter while the session is closed, to show that it is not
        // reported as belonging to the coming session.
        s.operationRegisters[145] = 7;
        s.lastClosedSession = 41;
    });
    // The counter calls rely on the mode found by the last status read, so a change made in the
    // emulator goes unnoticed without this.
    bed.device.GetStatus(); // closed session: mode 4
    Answered buys = run(bed.device.Get_num_buy_check());
    EXPECT_EQ(bed.emu.commands().back().data, vavizaemu::Bytes{145});
    EXPECT_EQ(buys.element, "GetNumBuyCheck");
    // Register 145 was read and holds 7, but with the session closed the reported count is 0.
    EXPECT_EQ(buys.values.value("value"), "0");
    // The session number is the one that would open next, 41 + 1.
    EXPECT_EQ(buys.values.value("session"), "42");

    bed.emu.update([](vavizaemu::RegisterState &s) { s.sessionOpen = true; });
    // Without a new status read the device would go on treating the session as closed and report
    // 0.
    bed.device.GetStatus();
    buys = run(bed.device.Get_num_buy_check());
    EXPECT_EQ(buys.id, 0);
    EXPECT_EQ(buys.values.value("value"), "7");
}

TEST_F(Receipt, CashInAndOutReportTheDocumentNumber)
{
    bed.emu.update([](vavizaemu::RegisterState &s) { s.sessionOpen = true; });
    const Answered in = run(bed.device.CashIn(50000));
    EXPECT_EQ(in.id, 0);
    EXPECT_EQ(in.values.value("DocNum").toUInt(), bed.emu.state().documentNumber);
    EXPECT_EQ(bed.emu.state().cash, 50000);
    // More than the 50000 just paid in, so the register refuses. DocNum is still present in the
    // answer, as 0.
    const Answered out = run(bed.device.CashOut(60000));
    EXPECT_EQ(out.id, 0x46);
    EXPECT_EQ(out.text, "Не хватает наличности в кассе");
    EXPECT_EQ(out.values.value("DocNum"), "0");
}

TEST_F(Receipt, FiscalDocumentNumbers)
{
    bed.emu.update([](vavizaemu::RegisterState &s) { s.sessionOpen = true; });
    bed.device.OpenCheck("", QKkmDefines::docSale, true);
    bed.device.FiskalOperation(KkmPlugin::opSale, "x", 1000, 100, 1, 1, 1, 1);
    bed.device.CloseCheck(100, "", 0, 0, 0, 0, 0, 0, 0, 0);
    // Read from the register itself, so the device's answers are compared with an independent
    // source.
    const uint32_t last = bed.emu.state().lastFiscalDocument;
    ASSERT_NE(last, 0u);

    EXPECT_EQ(run(bed.device.GetLastFiscalDocID()).values.value("id").toUInt(), last);
    // 0 asks for the latest document; the answer names the number that was found, not the 0 passed
    // in.
    const Answered byLast = run(bed.device.GetFiskalMarkById(0));
    EXPECT_EQ(byLast.values.value("fiskalDocId").toUInt(), last);
    EXPECT_NE(byLast.values.value("fiskalMark"), "0");
    const Answered by57 = run(bed.device.GetFiskalMarkById(57));
    // The number is sent as four bytes, low byte first.
    EXPECT_EQ(bed.emu.commands().back().data, (vavizaemu::Bytes{57, 0, 0, 0}));
    EXPECT_EQ(by57.values.value("fiskalDocId"), "57");
}

TEST_F(Receipt, LongTextPrintsEveryLineAndReportsTheFirstFailure)
{
    bed.emu.update([](vavizaemu::RegisterState &s) { s.sessionOpen = true; });
    // A separator at the end still starts a line, so this text prints three lines and the last is
    // empty.
    Answered a = run(bed.device.PrintTextLineLong("one#kkm_br#two#kkm_br#", QKkmDefines::docCheck));
    EXPECT_EQ(a.id, 0);
    const auto &printed = bed.emu.state().printed;
    ASSERT_GE(printed.size(), 3u);
    // Counted from the end, so anything printed earlier does not matter.
    EXPECT_EQ(printed[printed.size() - 3].text, "one");
    EXPECT_EQ(printed[printed.size() - 2].text, "two");
    EXPECT_EQ(printed.back().text, "");

    vavizaemu::Fault refusal;
    refusal.kind = vavizaemu::FaultKind::DeviceError;
    refusal.command = 0x17;
    refusal.code = 0x6B;
    bed.emu.addFault(refusal);
    bed.emu.clearJournal();
    a = run(bed.device.PrintTextLineLong("a#kkm_br#b", QKkmDefines::docCheck));
    // The refusal of "a" does not stop the printing: "b" is sent as well.
    EXPECT_EQ(bed.codes(), (std::vector<uint16_t>{0x11, 0x17, 0x17}));
    // The good result of the second line must not replace the failure of the first.
    EXPECT_EQ(a.id, 0x6B);
    EXPECT_EQ(a.text, "Нет чековой ленты");
}

} // namespace

namespace {

TEST_F(Receipt, TextsLongerThanTheirFieldArePrintedWhole)
{
    // 45 characters on a 40-character line. The last one differs from the rest, so a text cut
    // short cannot pass as whole.
    const QString line45 = QString(44, 'a') + "я";
    // 25 characters, against the 20 of a bold line.
    const QString bold25 = "Итого к оплате по чеку: 1";
    const struct {
        const char *name;
        std::function<QDomDocument()> call;
        QString printed;
    } cases[] = {
        {"line of 45 characters", [&] { return bed.device.PrintTextLine(line45, QKkmDefines::docCheck); }, line45},
        {"bold line of 25 characters", [&] { return bed.device.PrintTextLineBold(bold25, QKkmDefines::docCheck); }, bold25},
        {"font line of 60 characters",
         [&] { return bed.device.PrintTextLineFont(QString(60, 'f'), QKkmDefines::docCheck, 2); }, QString(60, 'f')},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.call()).id, 0) << c.name;
        // back() on an empty list is undefined, so the test stops here if nothing was printed.
        ASSERT_FALSE(bed.emu.state().printed.empty()) << c.name;
        EXPECT_EQ(QString::fromStdString(bed.emu.state().printed.back().text), c.printed) << c.name;
    }
}

TEST_F(Receipt, InputThatCannotFitIsRefusedBeforeTheRegister)
{
    bed.emu.update([](vavizaemu::RegisterState &s) {
        // Session and receipt are both open, so a refusal can only come from the input and not
        // from the register's state.
        s.sessionOpen = true;
        s.receipt.open = true;
    });
    // Two kinds of refusal are told apart. A quantity out of range answers 0x62, while data too
    // long for the length byte leaves no frame to send and answers 255.
    const struct {
        const char *name;
        std::function<QDomDocument()> call;
        int id;
    } cases[] = {
        {"negative quantity", [&] { return bed.device.FiskalOperation(KkmPlugin::opSale, "x", -1, 1, 1, 1, 1, 1); }, 0x62},
        {"quantity beyond the field",
         [&] { return bed.device.FiskalOperation(KkmPlugin::opSale, "x", KkmPluginDevice::MaxQuantity + 1, 1, 1, 1, 1, 1); },
         0x62},
        {"picture row beyond the length byte", [&] { return bed.device.LoadImageLine(0, QByteArray(250, '\x01')); }, 255},
        {"TLV value beyond the length byte", [&] { return bed.device.SetTLV(1, 5, QByteArray(300, 'v')); }, 255},
        {"text beyond the length byte",
         [&] { return bed.device.PrintTextLine(QString(250, 'x'), QKkmDefines::docCheck); }, 255},
    };
    for (const auto &c : cases) {
        bed.emu.clearJournal();
        EXPECT_EQ(run(c.call()).id, c.id) << c.name;
        // Looks at raw bytes and not at commands, so even a lone enquiry would fail the row.
        EXPECT_TRUE(bed.emu.received().empty()) << c.name;
    }
    // The largest quantity that fits still goes through.
    bed.emu.clearJournal();
    bed.device.FiskalOperation(KkmPlugin::opSale, "x", KkmPluginDevice::MaxQuantity, 1, 1, 1, 1, 1);
    ASSERT_EQ(bed.emu.commands().size(), 1u);
    // The quantity follows the one-byte operation type and takes six bytes. It is sent multiplied
    // by 1000, so the limit has to leave room for that product.
    EXPECT_EQ(vavizaemu::getLE(bed.emu.commands()[0].data, 1, 6), uint64_t(KkmPluginDevice::MaxQuantity) * 1000);
}

} // namespace
