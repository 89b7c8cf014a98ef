/*
 * Calculates position amounts in whole kopecks and turns a finished sale into semicolon-separated
 * task lines. The caller fills each row's sum beforehand, because total() adds the stored sums and
 * both receipts take their totals from it. The fiscal text carries the integers as they are, while
 * the plain text receipt converts them to roubles and units just for display.
 */
#include "xsaletask.h"

#include <QStringList>

#include "xtaskfiles.h"

namespace XSaleTask {

namespace {

using XTaskFiles::fieldText;

const char *const lineBreak = "#kkm_br#";
const int receiptWidth = 38;
const int amountWidth = 37;  // the amount piece behind the department number
const int totalWidth = 11;
const int paymentWidth = 28; // payment caption and amount together

QString amountText(double value)
{
    return QStringLiteral("%1").arg(value); // a point, no grouping, six digits
}

// Unlike amountText(), this follows the default locale's decimal sign and digit grouping.
QString localAmountText(double value)
{
    return QStringLiteral("%L1").arg(value);
}

QString heading(ReceiptKind kind)
{
    switch (kind) {
    case kindReturnSale:
        return QStringLiteral("ЧЕК ВОЗВРАТА ПРОДАЖИ");
    case kindPurchase:
        return QStringLiteral("ЧЕК ПОКУПКИ");
    case kindReturnPurchase:
        return QStringLiteral("ЧЕК ВОЗВРАТА ПОКУПКИ");
    case kindSale:
        break;
    }
    return QStringLiteral("ЧЕК ПРОДАЖИ");
}

} // namespace

qint64 positionSum(qint64 price, qint64 quantity)
{
    // The remainder decides the rounding: 999 × 333 = 332667 gives 332 and remainder 667, so 333;
    // 333 × 1500 = 499500 leaves exactly 500 and stays 499.
    const qint64 product = price * quantity;
    return product / 1000 + (product % 1000 > 500 ? 1 : 0);
}

qint64 includedTax(qint64 sum, int ratePercent)
{
    if (ratePercent != 10 && ratePercent != 20)
        return 0;
    // Multiplying before dividing keeps the precision; the last fraction is dropped. 12000 at 20
    // per cent gives 240000 / 120 = 2000, and 100 gives 16.
    return sum * ratePercent / (100 + ratePercent);
}

qint64 total(const QList<Row> &rows)
{
    qint64 t = 0;
    for (const Row &r : rows)
        t += r.sum;
    return t;
}

// The lines go out in a fixed order: the opening line, the buyer's address if there is one, one
// line per row, the payments, then the request for the fiscal mark. A row's own sum is not on its
// line; it counts only in the payments.
QByteArray fiscalReceipt(const Sale &sale)
{
    // Fields are joined, not filled in one after the other: a "%2" in a name stays text.
    QString text = QStringList{"b", QString::number(sale.kind), fieldText(sale.cashier), sale.print ? "1" : "0"}
                       .join(QLatin1Char(';'))
                   + QLatin1Char('\n');
    const QString address = fieldText(sale.buyerAddress).trimmed();
    if (!address.isEmpty())
        text += QStringLiteral("set_tlv;1008;5;") + address + QLatin1Char('\n');
    for (const Row &r : sale.rows)
        text += QStringList{"smde",
                            fieldText(r.name),
                            QString::number(r.price),
                            QString::number(r.quantity),
                            QString::number(sale.taxIndex),
                            QString::number(sale.department),
                            QString::number(sale.payType),
                            QString::number(sale.payItem)}
                    .join(QLatin1Char(';'))
                + QLatin1Char('\n');
    // One slot per payment form, and the whole total goes into a single one: form 1 with 1500
    // kopecks gives "0;1500;0;0;0".
    QStringList payments{"0", "0", "0", "0", "0"};
    if (sale.paymentForm >= 0 && sale.paymentForm < payments.size())
        payments[sale.paymentForm] = QString::number(total(sale.rows));
    text += QStringLiteral("tmde;") + payments.join(QLatin1Char(';')) + QLatin1Char(';') + QString::number(sale.taxSystem)
            + QLatin1Char('\n');
    text += QStringLiteral("get_fiscal_mark;0\n");
    return text.toUtf8();
}

QByteArray textReceipt(const Sale &sale, const QDateTime &now)
{
    const QString br = QLatin1String(lineBreak);
    const QString cashier = sale.cashier.isEmpty() ? QStringLiteral("СИСТ.АДМИН") : fieldText(sale.cashier);
    // Opens one long "pm" field that gathers the greeting, heading and rows, with the line-break
    // mark in place of real line ends. It is closed by the ";\n" after the loop.
    QString text = QStringLiteral("pm;ТОРГОВЫЙ ОБЪЕКТ 1#kkm_br##kkm_br#ДОБРО ПОЖАЛОВАТЬ!#kkm_br# #kkm_br#");
    text += now.toString(QStringLiteral("dd.MM.yy hh:mm")).leftJustified(receiptWidth) + br;
    text += heading(sale.kind) + br + QStringLiteral("КАССИР: ") + cashier + br;
    for (const Row &r : sale.rows) {
        const double quantity = r.quantity / 1000.0;
        const double price = r.price / 100.0;
        text += fieldText(r.name) + br;
        // The break mark is appended before padding, so its 8 characters count in the width: 38
        // leaves 30 visible. The amount line below gets 29 plus a one-digit department number,
        // which ends in the same column.
        text += (localAmountText(quantity) + QStringLiteral(" x ") + localAmountText(price) + br).rightJustified(receiptWidth);
        text += QString::number(sale.department)
                + (QLatin1Char('=') + localAmountText(price * quantity) + br).rightJustified(amountWidth);
    }
    text += QStringLiteral(";\n");

    const double sum = total(sale.rows) / 100.0;
    text += QStringLiteral("print_bold;ИТОГ") + amountText(sum).rightJustified(totalWidth) + QStringLiteral(";\n");

    // Used twice below, as the payment and as the amount received. A caption longer than the width
    // just loses the padding; nothing is cut.
    const QString payment = QStringLiteral(" %1:%2").arg(
        sale.paymentFormText, localAmountText(sum).rightJustified(paymentWidth - sale.paymentFormText.length())) + br;
    text += QStringLiteral("pm;") + payment + QStringLiteral("ПОЛУЧЕНО:") + br + payment;
    text += QLatin1Char(' ') + (sale.taxIndex == 0 ? QStringLiteral("Без НДС") : sale.taxText) + br;
    text += QStringLiteral("#kkm_br##kkm_br##kkm_br#Все товары и услуги получены#kkm_br#в полном объеме и количестве."
                           "#kkm_br#Претензий не имею#kkm_br##kkm_br#____________________________#kkm_br# #kkm_br# "
                           "#kkm_br# #kkm_br#;\n");
    text += QStringLiteral("cut_check;\n");
    return text.toUtf8();
}

} // namespace XSaleTask
