// The amounts and task texts of a sale, apart from the window.

#include <gtest/gtest.h>

#include <QLocale>

#include "xsaletask.h"

namespace {

using namespace XSaleTask;

// The sum is price × quantity / 1000, where a remainder of exactly 500 is dropped and a larger one
// rounds up. The tax is the part already inside the sum, sum × rate / (100 + rate), cut to whole
// kopecks: 9100 × 20 / 120 = 1516,67 gives 1516.
TEST(SaleAmounts, SumsRoundHalfAKopeckDownAndTaxIsTheContainedPart)
{
    struct Case {
        qint64 price, quantity; // kopecks, thousandths
        int rate;
        qint64 sum, tax;
    };
    const Case cases[] = {
        {1, 500, 20, 0, 0},    // 0,01 × 0,500: half a kopeck is dropped
        {3, 500, 20, 1, 0},    // 0,03 × 0,500 = 1,5 kopecks: remainder 500 is dropped
        {1, 501, 20, 1, 0},    // 0,01 × 0,501: remainder 501 rounds up
        {4550, 2000, 20, 9100, 1516},
        {7990, 1000, 20, 7990, 1331},
        {1100, 1000, 10, 1100, 100},
        {1200, 1000, 20, 1200, 200},
        {100, 1000, 20, 100, 16},
        {1200, 1000, 0, 1200, 0},
        {1200, 1000, 18, 1200, 0}, // only 10 and 20 carry tax
        // Beyond 32 bits: 2 000 000,00 × 100 000,000 is 200 000 000 000,00.
        {200000000, 100000000, 20, 20000000000000, 3333333333333},
    };
    // includedTax() gets the sum from the table, not from positionSum(), so an error in one does
    // not fail the check of the other.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " x " << c.quantity << " at " << c.rate);
        EXPECT_EQ(positionSum(c.price, c.quantity), c.sum);
        EXPECT_EQ(includedTax(c.sum, c.rate), c.tax);
    }
}

// The row sums 9100 and 7990 make the total of 17090 that the tests below expect. Each row carries
// its finished sum as its last number, so a test that replaces the rows has to give matching ones.
Sale workedSale()
{
    Sale s;
    s.cashier = QStringLiteral("Кассир");
    s.rows = {{"Хлеб", 4550, 2000, 9100}, {"Молоко", 7990, 1000, 7990}};
    s.taxIndex = 1;
    s.taxText = QStringLiteral("НДС 20%");
    s.department = 1;
    s.payType = 4;
    s.payItem = 1;
    s.paymentForm = 0;
    s.paymentFormText = QStringLiteral("Наличными");
    s.taxSystem = 1;
    return s;
}

// The payment form picks which of the five amounts in the "tmde" line takes the total: form 2 puts
// 17090 in the third place. The kind gives the number after "b".
TEST(SaleTask, FiscalReceiptLinesByKindPaymentFormAndBuyerAddress)
{
    struct Case {
        ReceiptKind kind;
        int paymentForm;
        const char *address;
        const char *first, *payment, *tlv;
    };
    // An empty address adds no line, marked by a null `tlv`. Any other is trimmed and its
    // separators become spaces, so "+7;900\n1" turns into "+7 900 1".
    const Case cases[] = {
        {kindSale, 0, "", "b;0;Кассир;1\n", "tmde;17090;0;0;0;0;1\n", nullptr},
        {kindReturnSale, 1, "  a@b.ru ", "b;1;Кассир;1\n", "tmde;0;17090;0;0;0;1\n", "set_tlv;1008;5;a@b.ru\n"},
        {kindPurchase, 2, "+7;900\n1", "b;2;Кассир;1\n", "tmde;0;0;17090;0;0;1\n", "set_tlv;1008;5;+7 900 1\n"},
        {kindReturnPurchase, 3, "", "b;3;Кассир;1\n", "tmde;0;0;0;17090;0;1\n", nullptr},
        {kindSale, 4, "", "b;0;Кассир;1\n", "tmde;0;0;0;0;17090;1\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        Sale s = workedSale();
        s.kind = c.kind;
        s.paymentForm = c.paymentForm;
        s.buyerAddress = QString::fromUtf8(c.address);
        const QByteArray expected = QByteArray(c.first) + (c.tlv ? c.tlv : "") + "smde;Хлеб;4550;2000;1;1;4;1\n"
                                    + "smde;Молоко;7990;1000;1;1;4;1\n" + c.payment + "get_fiscal_mark;0\n";
        EXPECT_EQ(fiscalReceipt(s), expected);
    }
}

// A semicolon ends a field and a line feed ends a task, so each semicolon, carriage return and
// line feed inside a text becomes one space; "\r\n" therefore leaves two. The %1, %2 and %3 must
// come out unchanged, which would fail if the text were used as a pattern for QString::arg.
TEST(SaleTask, TextValuesNeverSplitAFieldOrStartALine)
{
    Sale s = workedSale();
    s.cashier = QStringLiteral("Ив;анов\r\n%2");
    s.rows = {{"Хлеб;\nz;\r", 100, 1000, 100}, {"%1 %3", 200, 1000, 200}};
    s.print = false;
    EXPECT_EQ(fiscalReceipt(s), QByteArray("b;0;Ив анов  %2;0\n"
                                           "smde;Хлеб  z  ;100;1000;1;1;4;1\n"
                                           "smde;%1 %3;200;1000;1;1;4;1\n"
                                           "tmde;300;0;0;0;0;1\n"
                                           "get_fiscal_mark;0\n"));
    // Line breaks on the paper are written as #kkm_br#, so a real line feed only closes a task.
    // The current time will do, as none of these checks reads the date.
    const QList<QByteArray> lines = textReceipt(s, QDateTime::currentDateTime()).split('\n');
    EXPECT_EQ(lines.size(), 5); // four task lines and the empty rest after the last line feed
    EXPECT_TRUE(lines[0].contains("КАССИР: Ив анов  %2#kkm_br#"));
    EXPECT_TRUE(lines[0].contains("#kkm_br#Хлеб  z  #kkm_br#"));
}

TEST(SaleTask, EmptySaleStillOpensPaysAndReadsTheMark)
{
    Sale s = workedSale();
    s.rows.clear();
    EXPECT_EQ(fiscalReceipt(s), QByteArray("b;0;Кассир;1\ntmde;0;0;0;0;0;1\nget_fiscal_mark;0\n"));
    // The fixed moment shows that a one-digit hour is padded to two digits.
    const QByteArray text = textReceipt(s, QDateTime(QDate(2026, 12, 19), QTime(9, 5)));
    EXPECT_TRUE(text.startsWith("pm;ТОРГОВЫЙ ОБЪЕКТ 1#kkm_br##kkm_br#ДОБРО ПОЖАЛОВАТЬ!#kkm_br# #kkm_br#19.12.26 09:05"));
    EXPECT_TRUE(text.contains("КАССИР: Кассир#kkm_br#;\nprint_bold;ИТОГ          0;\n"));
    EXPECT_TRUE(text.endsWith("#kkm_br# #kkm_br#;\ncut_check;\n"));
}

// The plain text receipt of the worked sale, piece by piece, under both kinds
// of decimal separator.
TEST(SaleTask, TextReceiptPadsItsColumns)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale previous;
    for (const char *name : {"ru_RU", "C"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const QString comma = QLocale().decimalPoint();
        Sale s = workedSale();
        // An empty cashier prints as СИСТ.АДМИН, and tax index 0 prints "Без НДС" whatever
        // `taxText` holds.
        s.cashier.clear();
        s.taxIndex = 0;
        const QDateTime at(QDate(2026, 12, 19), QTime(14, 7));
        // The widths count the eight characters of #kkm_br#, so 38 leaves 30 printed columns. "
        // Наличными:" takes 11 of them and leaves 19 for the amount. The decimal sign follows the
        // locale except in the bold total, which keeps the point.
        const QString expected =
            QStringLiteral("pm;ТОРГОВЫЙ ОБЪЕКТ 1#kkm_br##kkm_br#ДОБРО ПОЖАЛОВАТЬ!#kkm_br# #kkm_br#")
            + QStringLiteral("19.12.26 14:07").leftJustified(38) + "#kkm_br#"
            + "ЧЕК ПРОДАЖИ#kkm_br#КАССИР: СИСТ.АДМИН#kkm_br#"
            + "Хлеб#kkm_br#" + QStringLiteral("2 x 45%1#kkm_br#").arg(comma + "5").rightJustified(38)
            + "1" + QStringLiteral("=91#kkm_br#").rightJustified(37)
            + "Молоко#kkm_br#" + QStringLiteral("1 x 79%1#kkm_br#").arg(comma + "9").rightJustified(38)
            + "1" + QStringLiteral("=79%1#kkm_br#").arg(comma + "9").rightJustified(37) + ";\n"
            + "print_bold;ИТОГ      170.9;\n"
            + "pm; Наличными:" + QStringLiteral("170%1").arg(comma + "9").rightJustified(28 - 9) + "#kkm_br#"
            + "ПОЛУЧЕНО:#kkm_br# Наличными:" + QStringLiteral("170%1").arg(comma + "9").rightJustified(19) + "#kkm_br#"
            + " Без НДС#kkm_br#"
            + "#kkm_br##kkm_br##kkm_br#Все товары и услуги получены#kkm_br#в полном объеме и количестве.#kkm_br#"
              "Претензий не имею#kkm_br##kkm_br#____________________________#kkm_br# #kkm_br# #kkm_br# #kkm_br#;\n"
            + "cut_check;\n";
        EXPECT_EQ(QString::fromUtf8(textReceipt(s, at)), expected);

        s.taxIndex = 1; // any other tax prints its own caption
        EXPECT_TRUE(QString::fromUtf8(textReceipt(s, at)).contains("#kkm_br# НДС 20%#kkm_br#"));
    }
    QLocale::setDefault(previous);
}

TEST(SaleTask, TextReceiptHeadingsFollowTheKind)
{
    const QPair<ReceiptKind, const char *> cases[] = {
        {kindSale, "ЧЕК ПРОДАЖИ#kkm_br#"},
        {kindReturnSale, "ЧЕК ВОЗВРАТА ПРОДАЖИ#kkm_br#"},
        {kindPurchase, "ЧЕК ПОКУПКИ#kkm_br#"},
        {kindReturnPurchase, "ЧЕК ВОЗВРАТА ПОКУПКИ#kkm_br#"},
    };
    // Joining the heading to the cashier line also checks that nothing is printed between the two.
    for (const auto &c : cases) {
        Sale s = workedSale();
        s.kind = c.first;
        EXPECT_TRUE(textReceipt(s, QDateTime::currentDateTime()).contains(QByteArray(c.second) + "КАССИР: Кассир#kkm_br#"))
            << c.second;
    }
}

} // namespace
