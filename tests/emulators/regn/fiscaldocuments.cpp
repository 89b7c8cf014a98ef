// The fiscal storage's documents and counters: each closed receipt becomes a
// fiscal document with its number and fiscal sign, and the registers that
// read them back (the session's and the non-resettable sums, the last
// document, the session's receipt count).
#include "registermodel.h"

namespace regnemu {

namespace {

enum Register {
    SessionSales = 12,
    NonResettableSales = 14,
    LastDocument = 51,
    SessionCounters = 53,
};
enum { IncomeOperation = 0, SaleReceipt = 1 };

void append(Bytes &to, const Bytes &bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Number, receipt type, total, date, hour and minute, fiscal sign.
Bytes lastDocument(const RegisterModel::State &s)
{
    ClosedReceipt last;
    for (const ClosedReceipt &r : s.closedReceipts)
        if (r.fiscalDocument != 0)
            last = r;
    Bytes d = toBcd(last.fiscalDocument, 5);
    append(d, toBcd(last.type, 1));
    append(d, toBcd(last.total, 7));
    for (int part : {last.at.day, last.at.month, last.at.year, last.at.hour, last.at.minute})
        append(d, toBcd(part, 1));
    append(d, toBcd((long long)last.fiscalSign, 5));
    return d;
}

}  // namespace

bool storageRegister(const RegisterModel::State &s, const Bytes &c, Bytes *content)
{
    if (!s.storage.present || c.size() < 3)
        return false;
    // Only the income is counted: any other operation type reads zero.
    const bool income = c[2] == IncomeOperation;
    switch (c[1]) {
    case SessionSales:
        *content = toBcd(income ? s.storage.sessionSales : 0, registerLength(c[1]));
        return true;
    case NonResettableSales:
        *content = toBcd(income ? s.storage.priorSales + s.storage.sessionSales : 0, registerLength(c[1]));
        return true;
    case LastDocument:
        *content = lastDocument(s);
        return true;
    case SessionCounters:
        // No selector: every receipt type reads the session's receipt count.
        *content = toBcd(s.storage.receipts, 3);
        append(*content, toBcd(s.storage.session, 3));
        return true;
    default:
        return false;
    }
}

unsigned long long fiscalSign(uint32_t document, long long total)
{
    const unsigned long long spread = document * 2654435761ULL + (unsigned long long)total * 40503ULL;
    return 1000000000ULL + spread % 9000000000ULL;
}

void fiscaliseReceipt(RegisterModel::State &s, ClosedReceipt &receipt)
{
    if (!s.storage.present)
        return;
    receipt.fiscalDocument = s.storage.nextDocument++;
    receipt.fiscalSign = fiscalSign(receipt.fiscalDocument, receipt.total);
    receipt.at = clockNow(s);
    ++s.storage.receipts;
    if (receipt.type == SaleReceipt)
        s.storage.sessionSales += receipt.total;
}

void closeStorageSession(RegisterModel::State &s)
{
    if (!s.storage.present)
        return;
    s.storage.priorSales += s.storage.sessionSales;
    s.storage.sessionSales = 0;
    s.storage.receipts = 0;
    ++s.storage.session;
}

void removeStorageCommands(RegisterModel &model)
{
    for (uint8_t code : {Cmd::WriteFiscalProperty, Cmd::ReadFiscalProperty, Cmd::BeginPosition, Cmd::Position,
                         Cmd::OldPosition, Cmd::OldStorno, Cmd::StorageCommand})
        model.on(code, [](RegisterModel &, const Bytes &) { return Reply::error(RegisterModel::UnknownCommand); });
}

}  // namespace regnemu
