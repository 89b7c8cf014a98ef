#pragma once
// The task texts of a sale composed in the cashier window: the amounts of a
// position and the fiscal and the plain text receipt as task file lines.
// Money is in kopecks and quantities in thousandths, 64-bit throughout.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace XSaleTask {

enum ReceiptKind { kindSale = 0, kindReturnSale = 1, kindPurchase = 2, kindReturnPurchase = 3 };

struct Row {
    QString name;
    qint64 price = 0;    // kopecks
    qint64 quantity = 0; // thousandths
    qint64 sum = 0;      // kopecks, as positionSum() gives it
};

struct Sale {
    ReceiptKind kind = kindSale;
    QString cashier;
    bool print = true;
    QString buyerAddress; // phone number or e-mail for the fiscal receipt
    QList<Row> rows;
    int taxIndex = 0;      // index in the tax list: the register's tax number
    QString taxText;       // its caption, for the text receipt
    int department = 1;
    int payType = 0;       // method of settlement
    int payItem = 0;       // subject of settlement
    int paymentForm = 0;   // 0 cash ... 4 counter provision
    QString paymentFormText;
    int taxSystem = 0;
};

// price × quantity in kopecks; half a kopeck and less is dropped.
qint64 positionSum(qint64 price, qint64 quantity);
// The tax contained in a sum at a rate in per cent (only 10 and 20 carry tax).
qint64 includedTax(qint64 sum, int ratePercent);
qint64 total(const QList<Row> &rows);

QByteArray fiscalReceipt(const Sale &sale);
QByteArray textReceipt(const Sale &sale, const QDateTime &now);

} // namespace XSaleTask
