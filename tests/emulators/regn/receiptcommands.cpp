// Receipts, positions, payments, text lines and the stored header and receipt end.
#include "registermodel.h"

namespace regnemu {

namespace {

// Type 2 is what a return position sets when it starts the receipt itself; 5 can come from an open
// command or a test, which store the type as given.
bool isReturn(int chequeState)
{
    return chequeState == 2 || chequeState == 5;
}

// The receipt type is taken from the third byte without a range check, so whatever the host sends
// becomes the state that position and closeCheque test. A command shorter than three bytes leaves
// the state as it was.
Reply openCheque(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 3)
        return Reply::error(0x01);
    RegisterModel::State &s = m.state();
    s.chequeState = c[2];
    s.chequeTotal = s.paid = 0;
    s.chequeItems.clear();
    return Reply::ok();
}

// 0x52 and 0x57: flags, price (5), quantity (5) and, for a sale, the department.
Reply position(RegisterModel &m, const Bytes &c)
{
    // Twelve bytes are the code, the flags and two five-byte BCD fields at offsets 2 and 7.
    // Checking the size first matters because fromBcd stops quietly at the end of short data.
    if (c.size() < 12)
        return Reply::error(0x01);
    RegisterModel::State &s = m.state();
    // This comes before the check-only test, so a trial sale in a return receipt is refused as
    // well.
    if (c[0] == Cmd::Sale && isReturn(s.chequeState))
        return Reply::error(RegisterModel::ReturnChequeOpen);
    // With bit 0 set the position gets the same answers but books nothing and opens no receipt.
    const bool checkOnly = c[1] & 1;
    if (!checkOnly) {
        if (s.chequeState == 0) {
            s.chequeState = c[0] == Cmd::Return ? 2 : 1;
            s.chequeItems.clear();
        }
        s.chequeItems.push_back(positionSum(fromBcd(c, 2, 5), fromBcd(c, 7, 5)));
        s.chequeTotal += s.chequeItems.back();
    }
    return Reply::ok();
}

Reply closeCheque(RegisterModel &m, const Bytes &)
{
    RegisterModel::State &s = m.state();
    // With no receipt open, closing still answers success but records nothing.
    if (s.chequeState != 0) {
        const long long change = s.paid > s.chequeTotal ? s.paid - s.chequeTotal : 0;
        ClosedReceipt receipt;
        receipt.items = s.chequeItems;
        receipt.total = s.chequeTotal;
        receipt.paid = s.paid;
        receipt.change = change;
        receipt.type = s.chequeState;
        // fiscaliseReceipt takes the receipt by reference and push_back stores a copy, so it has
        // to run first for its changes to reach closedReceipts.
        fiscaliseReceipt(s, receipt);
        s.closedReceipts.push_back(receipt);
    }
    s.chequeState = 0;
    return Reply::ok();
}

Reply cancelCheque(RegisterModel &m, const Bytes &)
{
    m.state().chequeState = 0;
    return Reply::ok();
}

// Adds the amount at bytes 3 to 7 to what was paid so far, then answers two five-byte BCD sums,
// the remainder due and the change. With a total of 1000 and 1500 paid they are 0 and 500; at most
// one of them is non-zero.
Reply payment(RegisterModel &m, const Bytes &c)
{
    if (c.size() < 8)
        return Reply::error(0x01);
    RegisterModel::State &s = m.state();
    s.paid += fromBcd(c, 3, 5);
    const long long remainder = s.paid < s.chequeTotal ? s.chequeTotal - s.paid : 0;
    const long long change = s.paid > s.chequeTotal ? s.paid - s.chequeTotal : 0;
    Bytes d = toBcd(remainder, 5);
    const Bytes c2 = toBcd(change, 5);
    d.insert(d.end(), c2.begin(), c2.end());
    return Reply::ok(d);
}

Reply cashSumm(RegisterModel &m, const Bytes &)
{
    Reply r;
    // The reply is put together by hand: the letter, then fourteen BCD digits, eight bytes in all.
    r.bytes = {'M'};
    const Bytes d = toBcd(m.state().cashSumm, 7);
    r.bytes.insert(r.bytes.end(), d.begin(), d.end());
    return r;
}

// Text lines as the register prints them: its bytes, one per character.
Reply printLine(RegisterModel &m, const Bytes &c)
{
    // Skipping the code byte needs a non-empty command, which RegisterModel::answer ensures. A
    // command of the code alone prints an empty line.
    m.state().printed.emplace_back(c.begin() + 1, c.end());
    return Reply::ok();
}

Reply formattedText(RegisterModel &m, const Bytes &c)
{
    // Counted from the command code, so the text starts at the thirteenth byte; a command of
    // exactly twelve bytes prints an empty line.
    enum { FieldHeader = 12 };
    if (c.size() < FieldHeader)
        return Reply::error(0x01);
    m.state().printed.emplace_back(c.begin() + FieldHeader, c.end());
    return Reply::ok();
}

// The lines must not be the printed list itself, since a vector cannot insert a range of its own
// elements.
Reply printStoredLines(RegisterModel &m, const std::vector<std::string> &lines)
{
    std::vector<std::string> &printed = m.state().printed;
    printed.insert(printed.end(), lines.begin(), lines.end());
    return Reply::ok();
}

Reply printHeader(RegisterModel &m, const Bytes &)
{
    return printStoredLines(m, m.state().headerLines);
}

Reply printFooter(RegisterModel &m, const Bytes &)
{
    return printStoredLines(m, m.state().footerLines);
}

}  // namespace

// Each on() call takes the model's lock, so this cannot run from inside a handler. Sale and return
// share position, which tells them apart by the code byte.
void addReceiptCommands(RegisterModel &model)
{
    model.on(Cmd::OpenCheque, openCheque);
    model.on(Cmd::Sale, position);
    model.on(Cmd::Return, position);
    model.on(Cmd::CloseCheque, closeCheque);
    model.on(Cmd::CancelCheque, cancelCheque);
    model.on(Cmd::Payment, payment);
    model.on(Cmd::StornoPayment, payment);
    model.on(Cmd::CashSumm, cashSumm);
    model.on(Cmd::PrintLine, printLine);
    model.on(Cmd::FormattedText, formattedText);
    model.on(Cmd::PrintHeader, printHeader);
    model.on(Cmd::PrintFooter, printFooter);
}

}  // namespace regnemu
