/*
 * Checks what the register does with commands: money, counters, modes, printed lines and the
 * layout of the answers. RegisterTest opens a session, sends commands through the host and
 * compares the answers with the copy of the state that emu->state() returns; emu->update() sets up
 * states directly where commands would be a detour. Commands in a test build on one another, so
 * the expected counters depend on their order. The last test drives Register without a link. The
 * helpers at the top build the data fields.
 */
#include "emulatorfixture.h"

#include <QTextCodec>

using namespace vavizaemu;
using Bytes = VavizaClient::Bytes;

namespace {

// Pads with spaces up to width but does not cut longer text. With the default width of 0 the text
// keeps its own length.
Bytes cp1251(const QString &text, size_t width = 0)
{
    const QByteArray b = QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
    Bytes out(b.begin(), b.end());
    if (out.size() < width)
        out.resize(width, ' ');
    return out;
}

// Joins the fields in the order given, so that a call reads like the layout of the command's data.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Item of the extended operation; quantity in millionths.
Bytes item(uint8_t op, uint64_t quantity, uint64_t price, const QString &name = "Item")
{
    // The price is in hundredths: item(1, 1500000, 12345) is 1.5 pieces at 123.45. The name comes
    // last and without padding, so the length of the data varies with it.
    return cat({{op}, le(quantity, 6), le(price, 5), Bytes(10, 0xFF), {1, 2, 4, 4}, cp1251(name)});
}

// Four sums of five bytes, cash first, then the discount in hundredths of a percent. A negative
// discount is a surcharge; the cast keeps its two's complement, so -500 goes out as 0xFE0C, low
// byte first.
Bytes closeData(uint64_t cash, uint64_t other = 0, int16_t discount = 0, const QString &text = "")
{
    return cat({le(cash, 5), le(other, 5), le(0, 5), le(0, 5), le(uint16_t(discount), 2), {0, 0, 0, 0},
                cp1251(text, 40)});
}

Bytes printData(uint8_t flags, const QString &text, size_t width) { return cat({{flags}, cp1251(text, width)}); }

} // namespace

class RegisterTest : public EmulatorTest
{
protected:
    void SetUp() override { startOpenSession(); }
    int error(uint16_t code, const Bytes &data = {}) { return cmd(code, data).error(); }
};

TEST_F(RegisterTest, SaleReceiptAccumulatesAndClosesWithChange)
{
    // The deposit makes the drawer differ from the takings, so that the checks below can tell the
    // two apart.
    ASSERT_EQ(error(0x50, le(10000, 5)), 0);  // 100.00 into the drawer
    ASSERT_EQ(error(0x8D, {0x00}), 0);
    // 8 marks an open receipt and the type is added in the upper four bits; a sale has type 0.
    EXPECT_EQ(emu->state().modeByte(), 0x08);
    // 123.45 x 1.5 = 185.175 -> 185.18; 10.00 x 2
    ASSERT_EQ(error(0xFF46, item(1, 1500000, 12345, QString::fromUtf8("Хлеб"))), 0);
    ASSERT_EQ(error(0xFF46, item(1, 2000000, 1000)), 0);
    // Takes 5.18 off as a sum of money, unlike the percentage that closeData() can carry.
    ASSERT_EQ(error(0x86, cat({le(518, 5), {0, 0, 0, 0}, cp1251("", 40)})), 0);

    const auto sub = cmd(0x89);
    ASSERT_EQ(sub.answer.size(), 11u);
    // The first data byte is the operator number, so the value starts at offset 1.
    EXPECT_EQ(fromLe(sub.data(), 1, 5), 20000u) << "185.18 + 20.00 - 5.18";

    const auto close = cmd(0x85, closeData(30000, 0, 0, QString::fromUtf8("Спасибо")));
    ASSERT_EQ(close.error(), 0);
    EXPECT_EQ(fromLe(close.data(), 1, 5), 10000u) << "change of 300.00 for 200.00";

    const RegisterState s = emu->state();
    EXPECT_FALSE(s.receipt.open);
    EXPECT_EQ(s.modeByte(), mode::SessionOpen);
    // The drawer gains the total of 200.00 and not the 300.00 handed over, as the change goes back
    // out.
    EXPECT_EQ(s.cash, 10000 + 20000);
    EXPECT_EQ(s.money(reg::moneyPayments(1, Sale)), 20000u);
    EXPECT_EQ(s.operations(reg::OperReceiptsBase + Sale), 1u);
    EXPECT_EQ(s.notClearedSum, 20000u);
    EXPECT_EQ(s.receiptNumber, 1u);
    EXPECT_EQ(s.documentNumber, 2u) << "the deposit and the receipt";
    // The deposit takes a document number but is no fiscal document, so the two counters part
    // here.
    EXPECT_EQ(s.lastFiscalDocument, 1u);
    ASSERT_EQ(s.closedReceipts.size(), 1u);
    EXPECT_EQ(s.closedReceipts[0].items, 2u);
    EXPECT_EQ(s.closedReceipts[0].change, 10000);
    ASSERT_FALSE(s.printed.empty());
    EXPECT_EQ(s.printed.front().text, "CASH IN 100.00");
    EXPECT_EQ(s.printed[1].text, "Хлеб = 185.18");
    // The closing text is the last line but one: the register prints one more line of its own
    // after it.
    EXPECT_EQ(s.printed[s.printed.size() - 2].text, "Спасибо");

    // The register's own readings agree with the state.
    EXPECT_EQ(fromLe(cmd(0x1A, {241}).data(), 1, 6), 30000u);
    EXPECT_EQ(fromLe(cmd(0x1B, {144}).data(), 1, 2), 1u);
    EXPECT_EQ(fromLe(cmd(0x62, {0}).data(), 1, 8), 20000u);
}

TEST_F(RegisterTest, ReceiptDiscountPercentAndPaymentKinds)
{
    struct Case {
        uint8_t type;         // receipt type byte
        // Numbered differently from the receipt type: a buy is type 1 but item operation 3.
        uint8_t op;           // item operation
        int16_t percent;      // hundredths of a percent
        uint64_t cash, other;
        int64_t total, change, drawerDelta;
    };
    // Each receipt has one item of 100.00. In the first row 1000 hundredths of a percent take off
    // 10.00, so 100.00 in cash leaves 10.00 change and the drawer gains 90.00. In the second, -500
    // adds 5.00, and the card payment leaves the drawer alone.
    const Case cases[] = {
        {Sale, 1, 1000, 10000, 0, 9000, 1000, 9000},     // 10 % off 100.00
        {Sale, 1, -500, 0, 10500, 10500, 0, 0},          // 5 % surcharge, paid by card
        {Sale, 1, 0, 5000, 5000, 10000, 0, 5000},        // mixed
        {ReturnSale, 2, 0, 10000, 0, 10000, 0, -10000},  // cash goes out
        {Buy, 3, 0, 10000, 0, 10000, 0, -10000},
        {ReturnBuy, 4, 0, 10000, 0, 10000, 0, 10000},
    };
    // Returns of sales and buys pay money out, and an empty drawer would refuse them.
    emu->update([](RegisterState &s) { s.cash = 100000; });
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type) * 100 + c.percent);
        const int64_t before = emu->state().cash;
        ASSERT_EQ(error(0x8D, {c.type}), 0);
        // The shift binds tighter than the OR, so this is 8 | (type << 4).
        EXPECT_EQ(emu->state().modeByte(), uint8_t(8 | c.type << 4));
        ASSERT_EQ(error(0xFF46, item(c.op, 1000000, 10000)), 0);
        const auto close = cmd(0x85, closeData(c.cash, c.other, c.percent));
        ASSERT_EQ(close.error(), 0);
        EXPECT_EQ(int64_t(fromLe(close.data(), 1, 5)), c.change);
        const RegisterState s = emu->state();
        EXPECT_EQ(s.closedReceipts.back().total, c.total);
        EXPECT_EQ(s.cash - before, c.drawerDelta);
    }
    const RegisterState s = emu->state();
    EXPECT_EQ(s.operations(reg::OperReceiptsBase + Sale), 3u);
    EXPECT_EQ(s.operations(reg::OperReceiptsBase + ReturnSale), 1u);
    EXPECT_EQ(s.money(reg::moneyPayments(1, Buy)), 10000u);
    // 90.00 from the first sale, after its change, and the cash half of the mixed one.
    EXPECT_EQ(s.money(reg::moneyPayments(1, Sale)), 9000u + 5000u) << "cash kept from the sales";
    // The card sale of 105.00 and the other half of the mixed one.
    EXPECT_EQ(s.money(197), 10500u + 5000u) << "credit sales";
    EXPECT_EQ(s.money(195), 10000u) << "cash returns of sales";
}

// The refusals are tried one after another on the same receipt, so each of them also shows that
// the one before left it usable. Several amounts miss the limit by a single hundredth: for a total
// of 100.00, a discount of 100.01, cash of 99.99 and a card payment of 100.01.
TEST_F(RegisterTest, ClosingRefusalsKeepTheReceiptOpen)
{
    ASSERT_EQ(error(0x85, closeData(100)), err::WrongMode) << "no receipt";
    ASSERT_EQ(error(0x8D, {Sale}), 0);
    EXPECT_EQ(error(0x85, closeData(100)), err::ZeroReceiptTotal) << "no items";
    ASSERT_EQ(error(0xFF46, item(1, 1000000, 10000)), 0);
    EXPECT_EQ(error(0xFF46, item(3, 1000000, 10000)), err::BadOperation) << "a buy in a sale receipt";
    EXPECT_EQ(error(0x86, cat({le(10001, 5), {0, 0, 0, 0}, cp1251("", 40)})), err::DiscountRange);
    EXPECT_EQ(error(0x85, closeData(9999)), err::PaymentsBelowTotal);
    EXPECT_EQ(error(0x85, closeData(0, 10001)), err::NonCashAboveTotal);
    // 10000 hundredths of a percent.
    EXPECT_EQ(error(0x85, closeData(10000, 0, 10000)), err::BadParameters) << "100 % is out of range";
    EXPECT_TRUE(emu->state().receipt.open);
    // Neither the refused buy nor the refused discount has left a trace in the sum.
    EXPECT_EQ(emu->state().receipt.subtotal(), 10000);

    ASSERT_EQ(error(0x88), 0);
    const RegisterState s = emu->state();
    EXPECT_FALSE(s.receipt.open);
    EXPECT_EQ(s.operations(reg::OperCancelled), 1u);
    // A cancelled receipt is counted as cancelled but takes no receipt number.
    EXPECT_EQ(s.receiptNumber, 0u);
    EXPECT_EQ(s.cash, 0);

    ASSERT_EQ(error(0x8D, {ReturnSale}), 0);
    ASSERT_EQ(error(0xFF46, item(2, 1000000, 10000)), 0);
    // The drawer is empty because the only sale was cancelled.
    EXPECT_EQ(error(0x85, closeData(10000)), err::NotEnoughCash) << "an empty drawer pays no return";
}

TEST_F(RegisterTest, ItemOutsideAReceiptOpensOneOfItsKind)
{
    // 0.25 pieces at 4.00 make 1.00, and operation 4 opens a receipt for the return of a buy.
    ASSERT_EQ(error(0xFF46, item(4, 250000, 400)), 0);
    const RegisterState s = emu->state();
    ASSERT_TRUE(s.receipt.open);
    EXPECT_EQ(s.receipt.type, ReturnBuy);
    EXPECT_EQ(s.receipt.items[0].sum, 100);
    EXPECT_EQ(s.receipt.items[0].quantity, 250000u);
}

TEST_F(RegisterTest, CommandsOutOfPlaceGetTheRegistersCode)
{
    struct Case {
        const char *what;
        // A plain function pointer, so the lambdas below have to stay without captures.
        void (*prepare)(RegisterState &);
        uint16_t code;
        Bytes data;
        uint8_t expected;
    };
    const auto closed = [](RegisterState &s) { s.sessionOpen = false; };
    const auto receipt = [](RegisterState &s) { s.startReceipt(); };
    const auto over24h = [](RegisterState &s) { s.sessionOver24h = true; };
    const auto waiting = [](RegisterState &s) { s.submode = 3; };
    const auto paperOut = [](RegisterState &s) { s.submode = 2; };
    const auto nothing = [](RegisterState &) {};
    // Some rows go one step past a limit: 19 characters for a field of 20, receipt type 4,
    // operation 5, a TLV that announces three bytes and brings two. The negative deposit is -100
    // in five bytes, 9C FF FF FF FF, low byte first.
    const Case cases[] = {
        {"receipt with the session closed", closed, 0x8D, {0}, err::SessionNotOpen},
        {"item with the session closed", closed, 0xFF46, item(1, 1000000, 100), err::SessionNotOpen},
        {"X report with the session closed", closed, 0x40, {}, err::SessionNotOpen},
        {"Z report with the session closed", closed, 0x41, {}, err::SessionNotOpen},
        {"deposit with the session closed", closed, 0x50, le(100, 5), err::SessionNotOpen},
        {"second receipt", receipt, 0x8D, {0}, err::ReceiptOpen},
        {"Z report in a receipt", receipt, 0x41, {}, err::ReceiptOpen},
        {"session opening in a receipt", receipt, 0xE0, {}, err::ReceiptOpen},
        {"payout in a receipt", receipt, 0x51, le(1, 5), err::ReceiptOpen},
        {"repeat in a receipt", receipt, 0x8C, {}, err::ReceiptOpen},
        {"session opened twice", nothing, 0xE0, {}, err::SessionAlreadyOpen},
        {"fiscal session opened twice", nothing, 0xFF0B, {}, err::SessionAlreadyOpen},
        {"receipt after 24 hours", over24h, 0x8D, {0}, err::SessionOver24h},
        {"payout beyond the drawer", nothing, 0x51, le(1, 5), err::NotEnoughCash},
        {"subtotal outside a receipt", nothing, 0x89, {}, err::WrongMode},
        {"discount outside a receipt", nothing, 0x86, cat({le(1, 5), {0, 0, 0, 0}, cp1251("", 40)}), err::WrongMode},
        {"cancel outside a receipt", nothing, 0x88, {}, err::WrongMode},
        {"nothing to repeat", nothing, 0x8C, {}, err::NoDocumentToRepeat},
        {"printing while waiting to continue", waiting, 0x17, printData(2, "x", 40), err::WaitingContinuePrint},
        {"X report while waiting to continue", waiting, 0x40, {}, err::WaitingContinuePrint},
        {"feeding without paper", paperOut, 0x29, {2, 1}, err::NoReceiptTape},
        {"continue without paper", paperOut, 0xB0, {}, err::NoReceiptTape},
        {"continue with nothing to continue", nothing, 0xB0, {}, err::WrongSubmode},
        {"correction not started", nothing, 0xFF36, cat({le(100, 5), {1}}), err::BadOperation},
        {"unknown fiscal document", nothing, 0xFF0A, le(99, 4), err::NoData},
        {"unknown command", nothing, 0x77, {}, err::UnknownCommand},
        {"text shorter than its field", nothing, 0x12, printData(2, "x", 19), err::BadParameters},
        {"receipt type out of range", nothing, 0x8D, {4}, err::BadParameters},
        {"zero quantity", nothing, 0xFF46, item(1, 0, 100), err::BadParameters},
        {"operation type out of range", nothing, 0xFF46, item(5, 1000000, 100), err::BadParameters},
        {"negative deposit", nothing, 0x50, le(uint64_t(-100), 5), err::BadParameters},
        {"picture row out of range", nothing, 0xC0, cat({{200}, Bytes(40, 0)}), err::BadParameters},
        {"picture rows reversed", nothing, 0xC1, {5, 4}, err::BadParameters},
        {"no feed", nothing, 0x29, {2, 0}, err::BadParameters},
        {"TLV length not matching", nothing, 0xFF0C, cat({le(1008, 2), le(3, 2), {1, 2}}), err::BadParameters},
    };
    const RegisterState fresh = emu->state();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same snapshot, so the rows do not depend on their order and
        // nothing carries over from one to the next.
        emu->update([&](RegisterState &s) {
            s = fresh;
            c.prepare(s);
        });
        // Taken after prepare(), so that the comparison below sees only what the refused command
        // did: the mode, the document number and the paper have to stay as they were.
        const RegisterState before = emu->state();
        EXPECT_EQ(error(c.code, c.data), c.expected);
        const RegisterState after = emu->state();
        EXPECT_EQ(after.modeByte(), before.modeByte());
        EXPECT_EQ(after.documentNumber, before.documentNumber);
        EXPECT_EQ(after.printed.size(), before.printed.size());
    }
}

TEST_F(RegisterTest, PasswordsGuardTheirCommands)
{
    emu->update([](RegisterState &s) {
        s.operatorPassword = 7;
        s.adminPassword = 4242;
    });
    // The name fills a field of 64 bytes. The register drops the padding, as the last check
    // compares with the bare name.
    const Bytes name = cat({{2}, le(30, 2), {2}, cp1251("Ivanova", 64)});
    EXPECT_EQ(host.command(0x13, 7).error(), 0);
    EXPECT_EQ(host.command(0x13, 4242).error(), 0) << "the administrator may do what an operator does";
    EXPECT_EQ(host.command(0x13, 8).error(), err::WrongPassword);
    EXPECT_EQ(host.command(0x1E, 7, name).error(), err::WrongPassword);
    EXPECT_EQ(host.command(0xFF01, 7).error(), err::WrongPassword);
    EXPECT_EQ(host.command(0x10, 8).error(), err::UnknownCommand) << "unknown before the password";
    // The two accepted passwords; a refused command does not beep.
    EXPECT_EQ(emu->state().beeps, 2u);
    EXPECT_EQ(host.command(0x1E, 4242, name).error(), 0);
    EXPECT_EQ(emu->state().cashierName, "Ivanova");
}

TEST_F(RegisterTest, XReportKeepsTheSessionZReportClosesIt)
{
    ASSERT_EQ(error(0x50, le(5000, 5)), 0);
    ASSERT_EQ(error(0x8D, {Sale}), 0);
    ASSERT_EQ(error(0xFF46, item(1, 1000000, 2500)), 0);
    ASSERT_EQ(error(0x85, closeData(2500)), 0);

    ASSERT_EQ(error(0x40), 0);
    // The X report reads the counters without clearing them, so they can still be checked here and
    // the Z report after it finds the same values.
    RegisterState s = emu->state();
    EXPECT_TRUE(s.sessionOpen);
    EXPECT_EQ(s.operations(reg::OperReceiptsBase + Sale), 1u);

    ASSERT_EQ(error(0x41), 0);
    s = emu->state();
    EXPECT_FALSE(s.sessionOpen);
    EXPECT_EQ(s.modeByte(), mode::SessionClosed);
    EXPECT_EQ(s.lastClosedSession, 1u);
    // These are the counters of one session. The drawer and the sum that is not cleared, checked
    // below, outlive it.
    for (uint8_t r : {reg::moneyPayments(1, Sale), reg::MoneyCashIn})
        EXPECT_EQ(s.money(r), 0u) << int(r);
    EXPECT_EQ(s.operations(reg::OperReceiptsBase + Sale), 0u);
    EXPECT_EQ(s.operations(reg::OperCashIn), 0u);
    EXPECT_EQ(s.receiptNumber, 0u);
    // The deposit of 50.00 and the sale of 25.00.
    EXPECT_EQ(s.cash, 7500) << "the drawer is not a session counter";
    EXPECT_EQ(s.notClearedSum, 2500u);
    // Deposit, receipt, X report and Z report; only the receipt and the closing count as fiscal
    // documents.
    EXPECT_EQ(s.documentNumber, 4u);
    EXPECT_EQ(s.lastFiscalDocument, 2u) << "the receipt and the session closing";

    // The next session is numbered after the closed one.
    const auto open = cmd(0xFF0B);
    ASSERT_EQ(open.error(), 0);
    ASSERT_EQ(open.answer.size(), 16u);
    // Extended answers have no operator byte, so the data starts at offset 0: two bytes of session
    // number, four of document number, four of fiscal sign.
    EXPECT_EQ(fromLe(open.data(), 0, 2), 2u);
    EXPECT_EQ(fromLe(open.data(), 2, 4), 3u);
    // Its fiscal sign is what the register finds under that number.
    const auto found = host.command(0xFF0A, 30, le(3, 4));
    ASSERT_EQ(found.answer.size(), 21u);
    EXPECT_EQ(fromLe(found.data(), 11, 4), fromLe(open.data(), 6, 4));
}

TEST_F(RegisterTest, FullStatusShowsTheState)
{
    // The numbers are made of bytes that differ from one another, so that a field shifted or
    // written in the wrong order cannot match by chance.
    emu->update([](RegisterState &s) {
        s.startReceipt(Buy);
        s.submode = 3;
        s.documentNumber = 0x1234;
        s.lastClosedSession = 0x0102;
        s.serialNumber = 0x0A0B0C0D;
        s.inn = 0x0000112233445566ULL;
    });
    const Bytes a = cmd(0x11).answer;
    ASSERT_EQ(a.size(), 51u);
    EXPECT_EQ(a[4], 30) << "operator number";
    EXPECT_EQ(fromLe(a, 13, 2), 0x1234u);
    EXPECT_EQ(a[17], 0x18) << "receipt of the buy kind";
    EXPECT_EQ(a[18], 3);
    EXPECT_EQ(fromLe(a, 34, 4), 0x0A0B0C0Du);
    EXPECT_EQ(fromLe(a, 38, 2), 0x0102u);
    EXPECT_EQ(fromLe(a, 44, 6), 0x112233445566u);
    // The date is not part of the state set up above, so only its range can be checked.
    EXPECT_GE(a[28], 1);
    EXPECT_LE(a[28], 12) << "month of the date";
}

// The answers carry the data where the plug-in's parsers look for it.
TEST_F(RegisterTest, AnswerSizesOfTheValueCommands)
{
    // Enough for the payout in the table below.
    emu->update([](RegisterState &s) { s.cash = 100000; });
    ASSERT_EQ(error(0x8D, {Sale}), 0);
    ASSERT_EQ(error(0xFF46, item(1, 1000000, 100)), 0);
    struct Case {
        uint16_t code;
        Bytes data;
        uint32_t password;
        size_t frameSize;
    };
    // The order of the rows matters. The subtotal needs the receipt opened above and the next row
    // closes it; the lookup of document 1 needs that closing; 0xFF35 has to start the correction
    // that 0xFF36 finishes. The sizes count the whole frame, so 0x1B gives 8: STX, LEN, code,
    // error, operator, two bytes of value, check byte.
    const Case cases[] = {
        {0x89, {}, 30, 11},
        {0x85, closeData(100), 30, 11},
        {0x1A, {241}, 30, 12},
        {0x1B, {144}, 30, 8},
        {0x62, {0}, 30, 14},
        {0x50, le(100, 5), 30, 10},
        {0x51, le(100, 5), 30, 10},
        {0xFF01, {}, 30, 36},
        {0xFF0A, le(1, 4), 30, 21},
        {0xFF35, {}, 30, 6},
        {0xFF36, cat({le(100, 5), {1}}), 30, 16},
        {0x13, {}, 30, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto e = host.command(c.code, c.password, c.data);
        EXPECT_EQ(e.error(), 0);
        EXPECT_EQ(e.answer.size(), c.frameSize);
    }
    const Bytes payout = cmd(0x51, le(100, 5)).data();
    // The state is read after the payout, so it already holds the number the payout was given.
    EXPECT_EQ(fromLe(payout, 1, 2), emu->state().documentNumber);
    const Bytes fs = host.command(0xFF01, 30).data();
    // The last four of the 30 data bytes.
    EXPECT_EQ(fromLe(fs, 26, 4), emu->state().lastFiscalDocument);
}

TEST_F(RegisterTest, SetUpRepairOfAnOpenReceiptAndInterruptedPrint)
{
    emu->update([](RegisterState &s) {
        s.startReceipt();
        s.submode = 3;
    });
    EXPECT_EQ(cmd(0x11).answer[17], 0x08);
    // Cancelling works although the register waits to continue printing, while the paper feed on
    // the next line is refused until 0xB0 has cleared the submode.
    EXPECT_EQ(error(0x88), 0);
    EXPECT_EQ(error(0x29, {2, 1}), err::WaitingContinuePrint);
    EXPECT_EQ(error(0xB0), 0);
    const auto a = cmd(0x11).answer;
    EXPECT_EQ(a[17], mode::SessionOpen);
    EXPECT_EQ(a[18], 0);
    EXPECT_EQ(error(0x29, {2, 1}), 0);

    emu->update([](RegisterState &s) { s.submode = 2; });
    // The status still answers without paper. Its flags are the two bytes at 15, and both bits of
    // the mask have to be clear.
    EXPECT_EQ(fromLe(cmd(0x11).answer, 15, 2) & 0x0082, 0u) << "no paper in the flags";
    // Moves the register from submode 2 to 3 and not straight to 0, so 0xB0 is still needed before
    // it prints again.
    emu->loadPaper();
    EXPECT_EQ(emu->state().submode, 3) << "paper back in: waits for continue";
}

TEST_F(RegisterTest, PrintingAndPictures)
{
    ASSERT_EQ(error(0x17, printData(1, QString::fromUtf8("Строка  "), 40)), 0);
    ASSERT_EQ(error(0x12, printData(2, "BOLD", 20)), 0);
    ASSERT_EQ(error(0x2F, cat({{4, 3}, cp1251("font", 40)})), 0);
    // Only stores the row; printing it is the work of 0xC1 on the next line.
    ASSERT_EQ(error(0xC0, cat({{7}, Bytes(40, 0xAA)})), 0);
    ASSERT_EQ(error(0xC1, {7, 7}), 0);
    ASSERT_EQ(error(0x29, {2, 3}), 0);
    ASSERT_EQ(error(0x25, {1}), 0);
    ASSERT_EQ(error(0x28, {0}), 0);
    ASSERT_EQ(error(0xFF0C, cat({le(1008, 2), le(2, 2), {0x01, 0x02}})), 0);

    const RegisterState s = emu->state();
    // The text, the bold line, the line with a font and the picture. Feeding, cutting, opening the
    // drawer, storing a picture row and the TLV print nothing and are counted elsewhere.
    ASSERT_EQ(s.printed.size(), 4u);
    // The spaces at the end of the text are dropped.
    EXPECT_EQ(s.printed[0].text, "Строка");
    EXPECT_EQ(s.printed[0].flags, 1);
    EXPECT_EQ(s.printed[1].kind, PrintedLine::Bold);
    EXPECT_EQ(s.printed[2].font, 3);
    EXPECT_EQ(s.printed[3].text, "PICTURE 7..7");
    EXPECT_EQ(s.pictureRows.at(7), Bytes(40, 0xAA));
    EXPECT_EQ(s.fedLines, 3u);
    EXPECT_EQ(s.cuts, 1u);
    EXPECT_EQ(s.drawerOpenings, 1u);
    ASSERT_EQ(s.tlvs.size(), 1u);
    EXPECT_EQ(s.tlvs[0].tag, 1008);
    EXPECT_EQ(s.tlvs[0].value, (Bytes{1, 2}));
}

TEST_F(RegisterTest, ExtendedCloseAndCorrectionReceipt)
{
    ASSERT_EQ(error(0x8D, {Sale}), 0);
    ASSERT_EQ(error(0xFF46, item(1, 3000000, 700)), 0);
    // 10.00 in cash and 15.00 electronic for a receipt of 3 x 7.00 = 21.00, so the change is 4.00
    // and the drawer keeps 6.00. The resize fills the payments that are not used with zeros up to
    // 80 bytes; without it the fields behind them would move forward.
    Bytes v2 = cat({le(1000, 5), le(1500, 5)});
    v2.resize(80, 0);
    v2 = cat({v2, {0}, Bytes(30, 0), {1}, cp1251("", 64)});
    const auto close = cmd(0xFF45, v2);
    ASSERT_EQ(close.error(), 0);
    // The change comes first here, with no operator byte before it.
    EXPECT_EQ(fromLe(close.data(), 0, 5), 400u);
    EXPECT_EQ(fromLe(close.data(), 5, 4), emu->state().lastFiscalDocument);
    EXPECT_EQ(emu->state().cash, 600);
    EXPECT_EQ(emu->state().money(193), 600u);
    EXPECT_EQ(emu->state().money(205), 1500u) << "electronic counts as card";

    // Starts the correction. One start serves one 0xFF36, so the second one below is refused.
    ASSERT_EQ(host.command(0xFF35, 30).error(), 0);
    const auto corr = host.command(0xFF36, 30, cat({le(12345, 5), {2}}));
    ASSERT_EQ(corr.error(), 0);
    EXPECT_EQ(fromLe(corr.data(), 0, 2), 2u) << "second receipt of the session";
    // The closed sale was fiscal document 1 and the correction takes the next number.
    EXPECT_EQ(fromLe(corr.data(), 2, 4), 2u);
    EXPECT_EQ(host.command(0xFF36, 30, cat({le(1, 5), {2}})).error(), err::BadOperation) << "one per start";
}

// What a host can make the register keep is bounded.
TEST(RegisterLimits, ReceiptItemsTlvsAndPrintedLines)
{
    // Called directly, since filling the limits needs many commands and the link plays no part in
    // them.
    Register r;
    r.state().startSession();
    // No receipt is opened first: the first item opens one, as shown above.
    for (size_t i = 0; i < kMaxReceiptItems; ++i)
        ASSERT_EQ(r.execute(0xFF46, 30, item(1, 1000000, 1)).error, 0);
    EXPECT_EQ(r.execute(0xFF46, 30, item(1, 1000000, 1)).error, err::ReceiptOperationLimit);
    const Bytes tlv = cat({le(1008, 2), le(1, 2), {7}});
    for (size_t i = 0; i < kMaxTlvs; ++i)
        ASSERT_EQ(r.execute(0xFF0C, 30, tlv).error, 0);
    EXPECT_EQ(r.execute(0xFF0C, 30, tlv).error, err::ReceiptOperationLimit);
    // The item over the limit was refused and not stored.
    EXPECT_EQ(r.state().receipt.items.size(), kMaxReceiptItems);

    // A fresh state has the session closed, which does not stop plain printing.
    r.state() = RegisterState();
    // One line more than the limit, numbered from 0. Nothing is refused here: line "0" drops out,
    // "1" becomes the oldest, and the last text is the limit itself.
    for (size_t i = 0; i <= kMaxPrintedLines; ++i)
        ASSERT_EQ(r.execute(0x17, 30, printData(2, QString::number(i), 40)).error, 0);
    ASSERT_EQ(r.state().printed.size(), kMaxPrintedLines);
    EXPECT_EQ(r.state().printed.front().text, "1") << "the oldest line went";
    EXPECT_EQ(r.state().printed.back().text, std::to_string(kMaxPrintedLines));
}
