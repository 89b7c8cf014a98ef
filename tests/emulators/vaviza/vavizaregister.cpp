/*
 * Models the cash register behind the link: it keeps the register's whole state in memory and
 * carries out commands against it. Register::execute is the way in; it checks a command's data
 * length, then its password, then dispatches to a handler. Handlers test receipt, session and
 * paper state, decode little-endian fields from the data, change the shared state s_ and build an
 * Answer of an error code and reply bytes. A session must be open before receipts, cash documents
 * and corrections, and closing it with the Z report clears its counters. Money is held as whole
 * kopecks throughout, and the histories of printed lines and documents are trimmed to their newest
 * entries.
 */
#include "vavizaregister.h"

#include <QString>
#include <QTextCodec>

#include <cstdio>
#include <ctime>

namespace vavizaemu {

namespace {

// The largest value five bytes can hold. It bounds totals, while a single sum read from the host
// must also have bit 39 clear.
constexpr uint64_t kSumMask = (uint64_t(1) << 40) - 1;
constexpr uint64_t kSumSignBit = uint64_t(1) << 39;
constexpr int kMaxDiscountHundredths = 9999;  // 99.99 %
constexpr uint64_t kQuantityScale = 1000000;  // millionths of a unit
// fullStatus() clears both bits together while the paper is out, so the flags agree with the
// submode.
constexpr uint16_t kReceiptPaperFlags = 0x0002 | 0x0080;  // roll present, paper at the sensor

// A 5-byte sum field; negative two's complement values are refused by callers.
bool readSum(const Bytes &d, size_t at, int64_t *out)
{
    const uint64_t v = getLE(d, at, 5);
    // Bit 39 is the sign of a 5-byte number, so FF FF FF FF FF means -1 and is refused. The
    // largest sum accepted is 549755813887 kopecks; on refusal *out is left as it was.
    if (v & kSumSignBit)
        return false;
    *out = int64_t(v);
    return true;
}

std::string money(int64_t kopecks)
{
    char buf[32];
    // The sign is printed apart from the digits because -7 / 100 is 0 and would lose it: -7 gives
    // "-0.07", 12345 gives "123.45".
    const char *sign = kopecks < 0 ? "-" : "";
    const uint64_t a = uint64_t(kopecks < 0 ? -kopecks : kopecks);
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", sign, (unsigned long long)(a / 100),
                  (unsigned long long)(a % 100));
    return buf;
}

const char *receiptTitle(uint8_t type)
{
    switch (type) {
    case Buy: return "BUY RECEIPT";
    case ReturnSale: return "RETURN OF SALE RECEIPT";
    case ReturnBuy: return "RETURN OF BUY RECEIPT";
    default: return "SALE RECEIPT";
    }
}

// Operation type of an item (1 sale, 2 return of sale, 3 buy, 4 return of
// buy) and the receipt it belongs to.
int receiptTypeOfOperation(uint8_t op)
{
    switch (op) {
    case 1: return Sale;
    case 2: return ReturnSale;
    case 3: return Buy;
    case 4: return ReturnBuy;
    // -1 can't equal a receipt type, and operation() refuses it as a bad parameter before it
    // touches the receipt.
    default: return -1;
    }
}

// Drops from the front, so the newest entries stay: five entries with a max of 3 lose the first
// two. Code that reads back() right after an append relies on this order.
template <typename C>
void keepLatest(C &c, size_t max)
{
    if (c.size() > max)
        c.erase(c.begin(), c.begin() + long(c.size() - max));
}

// Payment type (1 cash, 2 credit, 3 tara, 4 card) of the extended close's
// payments: cash, electronic, and the rest.
int extendedPaymentType(int index)
{
    switch (index) {
    case 0: return 1;
    case 1: return 4;
    case 15: return 3;  // counter-provision
    // Indexes 2 to 14 share one type, so their amounts add up in one money register: 100 at index
    // 2 and 200 at index 5 count as 300 of type 2.
    default: return 2;
    }
}

// A sale and a return of a buy put cash into the drawer. The other two pay it out, so
// closeReceipt() must first see that the drawer holds enough.
bool cashComesIn(uint8_t receiptType) { return receiptType == Sale || receiptType == ReturnBuy; }

// Both markers are negative so that they can't be mistaken for a length; execute() applies its
// length check only when the value is 0 or more.
constexpr int kVariableLength = -1;
constexpr int kUnknownCommand = -2;

// Exact data length after the password, kVariableLength for the commands
// that check it themselves, kUnknownCommand for the rest.
int dataLength(uint16_t code)
{
    switch (code) {
    case 0x11: case 0x13: case 0x40: case 0x41: case 0x42: case 0x52: case 0x54:
    case 0x88: case 0x89: case 0x8C: case 0xB0: case 0xE0:
    case 0xFF01: case 0xFF0B: case 0xFF35:
        return 0;
    case 0x1A: case 0x1B: case 0x25: case 0x28: case 0x62: case 0x8D:
        return 1;
    case 0x29: case 0xC1: return 2;
    case 0x12: return 1 + 20;
    case 0x17: return 1 + 40;
    case 0x2F: return 2 + 40;
    case 0x50: case 0x51: return 5;
    case 0x85: return 4 * 5 + 2 + 4 + 40;
    case 0x86: return 5 + 4 + 40;
    case 0xC0: return 1 + int(kPictureRowBytes);
    case 0xFF0A: return 4;
    case 0xFF36: return 6;
    case 0xFF45: return 16 * 5 + 1 + 30 + 1 + 64;
    // setTable(), tlv() and operation() check the size themselves, before they index into the
    // data.
    case 0x1E: case 0xFF0C: case 0xFF46: return kVariableLength;
    default: return kUnknownCommand;
    }
}

// Commands whose last field is a text (or the picture's dots): a longer one
// comes whole and the frame grows with it.
bool endsInLongerField(uint16_t code)
{
    switch (code) {
    case 0x12: case 0x17: case 0x2F: case 0x85: case 0x86: case 0xC0: case 0xFF45:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string fromDeviceText(const uint8_t *data, size_t size)
{
    // Fixed-width text fields come padded with spaces or zero bytes. Only the tail is trimmed, so
    // leading spaces stay, and a field of nothing but padding becomes an empty string.
    while (size > 0 && (data[size - 1] == ' ' || data[size - 1] == 0))
        --size;
    // The codec is looked up on the first call and kept for later ones. The result is UTF-8, as
    // toStdString() gives it.
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1251");
    return codec->toUnicode(reinterpret_cast<const char *>(data), int(size)).toStdString();
}

// Writes one key=value line per fact, with sums in kopecks and numbers in decimal. Anything that
// parses this text depends on the key names.
std::string describeState(const RegisterState &s)
{
    std::string out;
    const auto line = [&](const std::string &key, const std::string &value) { out += key + "=" + value + "\n"; };
    line("mode", std::to_string(s.modeByte()));
    line("submode", std::to_string(s.submode));
    line("session_open", s.sessionOpen ? "1" : "0");
    line("session", std::to_string(s.sessionNumber));
    line("last_closed_session", std::to_string(s.lastClosedSession));
    line("receipt_open", s.receipt.open ? "1" : "0");
    line("receipt_type", std::to_string(s.receipt.type));
    line("receipt_items", std::to_string(s.receipt.items.size()));
    line("receipt_subtotal", std::to_string(s.receipt.subtotal()));
    // This counts the receipts still kept, so it stops growing once closeReceipt() starts trimming
    // the list. printed_lines below behaves the same way.
    line("receipts_closed", std::to_string(s.closedReceipts.size()));
    // back() on an empty list is undefined, so the last_receipt keys are missing until a receipt
    // has been closed.
    if (!s.closedReceipts.empty()) {
        const ClosedReceipt &r = s.closedReceipts.back();
        line("last_receipt_type", std::to_string(r.type));
        line("last_receipt_total", std::to_string(r.total));
        line("last_receipt_change", std::to_string(r.change));
    }
    line("receipt_number", std::to_string(s.receiptNumber));
    line("document_number", std::to_string(s.documentNumber));
    line("cash", std::to_string(s.cash));
    line("not_cleared_sum", std::to_string(s.notClearedSum));
    line("last_fiscal_document", std::to_string(s.lastFiscalDocument));
    line("cashier", s.cashierName);
    line("printed_lines", std::to_string(s.printed.size()));
    line("picture_rows", std::to_string(s.pictureRows.size()));
    for (const auto &r : s.moneyRegisters)
        line("money." + std::to_string(r.first), std::to_string(r.second));
    for (const auto &r : s.operationRegisters)
        line("operation." + std::to_string(r.first), std::to_string(r.second));
    return out;
}

// For these codes the operator's password is refused; every other command accepts either password.
bool needsAdminPassword(uint16_t code)
{
    return code == 0x1E || code == 0xFF01 || code == 0xFF0A || code == 0xFF35 || code == 0xFF36;
}

// Adds up the rounded item sums without taking off discounts. operation() uses it to keep the
// whole receipt within five bytes.
int64_t Receipt::itemsTotal() const
{
    int64_t t = 0;
    for (const Item &i : items)
        t += i.sum;
    return t;
}

// An open session keeps its number; otherwise the next one follows the last closed, so 7 gives 8.
// The cast wraps 65535 to 0.
void RegisterState::startSession()
{
    if (!sessionOpen)
        sessionNumber = uint16_t(lastClosedSession + 1);
    sessionOpen = true;
}

// Starts from a fresh Receipt, so items, discounts and TLVs of an earlier one can't leak in.
// Register calls this only after documentAllowed() has passed, when the session is already open.
void RegisterState::startReceipt(uint8_t type)
{
    startSession();
    receipt = Receipt{};
    receipt.open = true;
    receipt.type = type;
}

// A register that was not written yet, or was erased by the Z report, reads as 0. find() is used
// because operator[] would insert an entry and can't be called on a const map.
uint64_t RegisterState::money(uint8_t r) const
{
    const auto it = moneyRegisters.find(r);
    return it == moneyRegisters.end() ? 0 : it->second;
}

uint16_t RegisterState::operations(uint8_t r) const
{
    const auto it = operationRegisters.find(r);
    return it == operationRegisters.end() ? 0 : it->second;
}

uint8_t RegisterState::modeByte() const
{
    // An open receipt outranks the session state. Its type goes into the high four bits, so type 2
    // adds 0x20 to the receipt mode.
    if (receipt.open)
        return uint8_t(mode::Receipt | (receipt.type << 4));
    if (sessionOpen)
        return sessionOver24h ? mode::SessionOver24h : mode::SessionOpen;
    return mode::SessionClosed;
}

// Submode 1 returns straight to normal, but submode 2 moves to 3, where printing stays blocked
// until the host sends command 0xB0.
void Register::loadPaper()
{
    if (s_.submode == 1)
        s_.submode = 0;
    else if (s_.submode == 2)
        s_.submode = 3;
}

Answer Register::ok(Bytes data) const { return Answer{err::None, std::move(data)}; }

// Puts the operator number in front of the data, as many of the answers need. Handlers whose
// answer has no such byte, or which add it themselves, use ok() instead.
Answer Register::withOperator(Bytes data) const
{
    data.insert(data.begin(), s_.operatorNumber);
    return ok(std::move(data));
}

// A new document (receipt, cash document, report) needs an open session
// within its 24 hours and no receipt in progress.
uint8_t Register::documentAllowed() const
{
    // The order decides which error the host sees when several apply: the receipt first, then the
    // session, and paper last.
    if (s_.receipt.open)
        return err::ReceiptOpen;
    if (!s_.sessionOpen)
        return err::SessionNotOpen;
    if (s_.sessionOver24h)
        return err::SessionOver24h;
    return printAllowed();
}

uint8_t Register::printAllowed() const
{
    // Submodes 1 and 2 mean there is no paper, and 3 means paper is back but the host has not yet
    // told the register to go on. Other submodes let printing through.
    if (s_.submode == 1 || s_.submode == 2)
        return err::NoReceiptTape;
    if (s_.submode == 3)
        return err::WaitingContinuePrint;
    return err::None;
}

// Numbers run on across sessions. The sign is computed from the number alone, so runs are
// repeatable: document 1 gets 0xC420BA58. Callers read it back through fiscalDocuments.back(), so
// nothing may be appended in between.
uint32_t Register::nextFiscalDocument(FiscalDocument::Kind kind)
{
    FiscalDocument fd;
    fd.number = ++s_.lastFiscalDocument;
    fd.sign = (fd.number * 2654435761u) ^ 0x5A17C3E9u;
    fd.kind = kind;
    s_.fiscalDocuments.push_back(fd);
    keepLatest(s_.fiscalDocuments, kMaxKeptDocuments);
    return fd.number;
}

void Register::printed(PrintedLine::Kind kind, uint8_t flags, uint8_t font, const std::string &text)
{
    s_.printed.push_back(PrintedLine{kind, flags, font, text});
    keepLatest(s_.printed, kMaxPrintedLines);
}

// Counts a finished document of any kind and makes the repeat command 0x8C possible. Answers that
// carry the document number must be built after this call.
void Register::closeDocument()
{
    ++s_.documentNumber;
    s_.hasDocument = true;
}

// The first use of a register creates it at 0. The sum is done in signed arithmetic because the
// register is unsigned and delta is not.
void Register::addMoney(uint8_t r, int64_t delta)
{
    s_.moneyRegisters[r] = uint64_t(int64_t(s_.moneyRegisters[r]) + delta);
}

void Register::addOperation(uint8_t r) { ++s_.operationRegisters[r]; }

// Erases the counters of a session, which then read as 0: 16 payment registers (4 payment types by
// 4 receipt types), the receipt counts, cash in and out, and cancellations. The drawer's cash and
// the not-cleared sum carry over to the next session.
void Register::clearSessionCounters()
{
    for (uint8_t t = 0; t < 4; ++t) {
        for (int payment = 1; payment <= 4; ++payment)
            s_.moneyRegisters.erase(reg::moneyPayments(payment, t));
        s_.operationRegisters.erase(uint8_t(reg::OperReceiptsBase + t));
    }
    for (uint8_t r : {reg::MoneyCashIn, reg::MoneyCashOut})
        s_.moneyRegisters.erase(r);
    for (uint8_t r : {reg::OperCancelled, reg::OperCashIn, reg::OperCashOut})
        s_.operationRegisters.erase(r);
    // The first receipt of the next session gets number 1, since the number is raised before it is
    // used.
    s_.receiptNumber = 0;
}

// Checks run in a fixed order: known code, data length, password, then the handler's own tests. A
// command with both a bad length and a wrong password therefore gets the length error.
Answer Register::execute(uint16_t code, uint32_t password, const Bytes &d)
{
    const int need = dataLength(code);
    if (need == kUnknownCommand)
        return Answer{err::UnknownCommand, {}};
    // For codes ending in a text or picture row the length is a minimum, for the others it must be
    // exact. The fixed offsets the handlers read below depend on this check.
    if (need >= 0 && (endsInLongerField(code) ? d.size() < size_t(need) : d.size() != size_t(need)))
        return Answer{err::BadParameters, {}};
    if (needsAdminPassword(code) ? password != s_.adminPassword
                                 : password != s_.operatorPassword && password != s_.adminPassword)
        return Answer{err::WrongPassword, {}};

    switch (code) {
    case 0x11:
        return fullStatus();
    case 0x12:
    case 0x17:
    case 0x2F: {
        if (const uint8_t e = printAllowed())
            return Answer{e, {}};
        // Text follows the flags byte, or flags and font for 0x2F. With 25 data bytes, 0x12 prints
        // from the last 24.
        const size_t textAt = code == 0x2F ? 2 : 1;
        const uint8_t font = code == 0x2F ? d[1] : 0;
        if (d[0] == 0 || (code == 0x2F && font == 0))
            return Answer{err::BadParameters, {}};
        printed(code == 0x12 ? PrintedLine::Bold : code == 0x17 ? PrintedLine::Text : PrintedLine::Font,
                d[0], font, fromDeviceText(d.data() + textAt, d.size() - textAt));
        return withOperator();
    }
    case 0x13:
        // Beeping, like opening the drawer, needs no paper, so printAllowed() isn't asked.
        ++s_.beeps;
        return withOperator();
    case 0x1A: {
        Bytes v;
        // The drawer's cash lives in its own field and not in the register map, so this one
        // register number has to be answered from there.
        putLE(v, d[0] == reg::MoneyCash ? uint64_t(s_.cash) : s_.money(d[0]), 6);
        return withOperator(v);
    }
    case 0x1B: {
        Bytes v;
        putLE(v, s_.operations(d[0]), 2);
        return withOperator(v);
    }
    case 0x1E:
        return setTable(d);
    case 0x25:
        if (const uint8_t e = printAllowed())
            return Answer{e, {}};
        ++s_.cuts;
        return withOperator();
    case 0x28:
        ++s_.drawerOpenings;
        return withOperator();
    case 0x29:
        if (const uint8_t e = printAllowed())
            return Answer{e, {}};
        if (d[0] == 0 || d[1] == 0)
            return Answer{err::BadParameters, {}};
        // The first byte holds the flags and the second the number of lines; zero in either is
        // refused above.
        s_.fedLines += d[1];
        return withOperator();
    case 0x40:
        return report(false, "X REPORT");
    case 0x41:
        return report(true, "Z REPORT");
    case 0x42:
        return report(false, "SECTION REPORT");
    case 0x50:
    case 0x51:
        return cashInOut(code == 0x50, d);
    case 0x52:
    case 0x54:
        if (const uint8_t e = printAllowed())
            return Answer{e, {}};
        ++(code == 0x52 ? s_.clicheRuns : s_.advertisementRuns);
        printed(PrintedLine::Document, 0x02, 0, code == 0x52 ? "CLICHE" : "ADVERTISEMENT");
        return withOperator();
    case 0x62: {
        Bytes v;
        putLE(v, s_.notClearedSum, 8);
        return withOperator(v);
    }
    case 0x85:
        return closeReceipt(d, false);
    case 0x86:
        return discount(d);
    case 0x88:
        return cancelReceipt();
    case 0x89: {
        if (!s_.receipt.open)
            return Answer{err::WrongMode, {}};
        Bytes v;
        putLE(v, uint64_t(s_.receipt.subtotal()), 5);
        return withOperator(v);
    }
    case 0x8C:
        if (s_.receipt.open)
            return Answer{err::ReceiptOpen, {}};
        if (const uint8_t e = printAllowed())
            return Answer{e, {}};
        // There is something to repeat only after closeDocument() has run once. The copy itself is
        // no new document, so the document number stays.
        if (!s_.hasDocument)
            return Answer{err::NoDocumentToRepeat, {}};
        ++s_.repeatedDocuments;
        printed(PrintedLine::Document, 0x02, 0, "COPY OF LAST DOCUMENT");
        return withOperator();
    case 0x8D:
        return openReceipt(d);
    case 0xB0:
        // Continuing makes sense only in submode 3. Without paper the host gets the paper error,
        // so the path out of submode 2 is loadPaper() first and then this command.
        if (s_.submode == 1 || s_.submode == 2)
            return Answer{err::NoReceiptTape, {}};
        if (s_.submode != 3)
            return Answer{err::WrongSubmode, {}};
        s_.submode = 0;
        return withOperator();
    case 0xC0:
        if (d[0] >= kPictureRows)
            return Answer{err::BadParameters, {}};
        // Sending the same row again replaces it. The bytes are kept as they came, even if the row
        // is longer than kPictureRowBytes.
        s_.pictureRows[d[0]] = Bytes(d.begin() + 1, d.end());
        return withOperator();
    case 0xC1: {
        // With the upper end below kPictureRows and the lower end not above it, both ends are in
        // range.
        if (d[0] > d[1] || d[1] >= kPictureRows)
            return Answer{err::BadParameters, {}};
        if (const uint8_t e = printAllowed())
            return Answer{e, {}};
        printed(PrintedLine::Document, 0x02, 0,
                "PICTURE " + std::to_string(d[0]) + ".." + std::to_string(d[1]));
        return withOperator();
    }
    case 0xE0:
        return openSession(false);
    case 0xFF01:
        return fiscalStorageStatus();
    case 0xFF0A:
        return findDocument(d);
    case 0xFF0B:
        return openSession(true);
    case 0xFF0C:
        return tlv(d);
    case 0xFF35:
        if (const uint8_t e = documentAllowed())
            return Answer{e, {}};
        // Arms the correction; command 0xFF36 is refused without it. The flag stays set until a
        // correction succeeds.
        s_.correctionStarted = true;
        return ok();
    case 0xFF36:
        return correction(d);
    case 0xFF45:
        return closeReceipt(d, true);
    case 0xFF46:
        return operation(d);
    default:  // dataLength() knows no other code
        return Answer{err::UnknownCommand, {}};
    }
}

// Builds a fixed layout of 46 bytes, so fields may not be added, dropped or reordered. The
// operator number is pushed here as the first byte, which is why the end uses ok() and not
// withOperator().
Answer Register::fullStatus() const
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    Bytes v;
    v.push_back(s_.operatorNumber);
    v.push_back('A');                 // firmware version "A.2"
    v.push_back('2');
    putLE(v, s_.firmwareBuild, 2);
    v.insert(v.end(), {14, 3, 21});   // firmware date
    v.push_back(s_.numberInHall);
    putLE(v, s_.documentNumber, 2);
    // Without paper the roll and the receipt tape's sensor read empty.
    const bool paperOut = s_.submode == 1 || s_.submode == 2;
    // With paper out, flags 0x0093 are sent as 0x0011. The stored flags don't change, so the bits
    // return once paper is loaded.
    putLE(v, paperOut ? s_.registerFlags & ~kReceiptPaperFlags : s_.registerFlags, 2);
    v.push_back(s_.modeByte());
    v.push_back(s_.submode);
    v.push_back(1);                   // port
    v.push_back('A');                 // fiscal memory version
    v.push_back('1');
    putLE(v, 212, 2);
    v.insert(v.end(), {3, 6, 19});
    v.push_back(uint8_t(t.tm_mday));
    v.push_back(uint8_t(t.tm_mon + 1));
    // tm_year counts from 1900 and the field holds years since 2000, so 124 becomes 24.
    v.push_back(uint8_t((t.tm_year + 1900 - 2000) & 0xFF));
    v.push_back(uint8_t(t.tm_hour));
    v.push_back(uint8_t(t.tm_min));
    v.push_back(uint8_t(t.tm_sec));
    v.push_back(s_.fiscalMemoryFlags);
    putLE(v, s_.serialNumber, 4);
    putLE(v, s_.lastClosedSession, 2);
    putLE(v, s_.freeFiscalRecords, 2);
    v.push_back(1);                   // re-registrations
    v.push_back(3);                   // re-registrations left
    putLE(v, s_.inn, 6);
    return ok(v);
}

// Two commands share this: 0xE0 wants the operator number back, 0xFF0B the session number with the
// fiscal document's number and sign.
Answer Register::openSession(bool fiscalAnswer)
{
    if (s_.receipt.open)
        return Answer{err::ReceiptOpen, {}};
    if (s_.sessionOpen)
        return Answer{err::SessionAlreadyOpen, {}};
    if (const uint8_t e = printAllowed())
        return Answer{e, {}};
    // Sets the session number, so it has to run before the printed line and the answer use it.
    s_.startSession();
    s_.sessionOver24h = false;
    const uint32_t fd = nextFiscalDocument(FiscalDocument::SessionOpening);
    closeDocument();
    printed(PrintedLine::Document, 0x02, 0, "SESSION " + std::to_string(s_.sessionNumber) + " OPENED");
    if (!fiscalAnswer)
        return withOperator();
    Bytes v;
    putLE(v, s_.sessionNumber, 2);
    putLE(v, fd, 4);
    putLE(v, s_.fiscalDocuments.back().sign, 4);
    return ok(v);
}

Answer Register::report(bool closing, const char *title)
{
    // Reports are allowed after the 24 hours: the Z report is the way out.
    if (s_.receipt.open)
        return Answer{err::ReceiptOpen, {}};
    if (!s_.sessionOpen)
        return Answer{err::SessionNotOpen, {}};
    if (const uint8_t e = printAllowed())
        return Answer{e, {}};
    printed(PrintedLine::Document, 0x03, 0, std::string(title) + " " + std::to_string(s_.sessionNumber));
    closeDocument();
    // Only the Z report gets here; the X and section reports count as documents but leave the
    // session and its counters alone. Storing the closed number is what lets startSession() give
    // the next session the number after it.
    if (closing) {
        nextFiscalDocument(FiscalDocument::SessionClosing);
        s_.lastClosedSession = s_.sessionNumber;
        s_.sessionOpen = false;
        s_.sessionOver24h = false;
        clearSessionCounters();
    }
    return withOperator();
}

Answer Register::cashInOut(bool in, const Bytes &d)
{
    if (const uint8_t e = documentAllowed())
        return Answer{e, {}};
    int64_t sum = 0;
    if (!readSum(d, 0, &sum))
        return Answer{err::BadParameters, {}};
    // Taking out exactly what the drawer holds is allowed and leaves 0; one kopeck more is
    // refused.
    if (!in && sum > s_.cash)
        return Answer{err::NotEnoughCash, {}};
    s_.cash += in ? sum : -sum;
    // The registers grow by the positive sum in both directions; only the drawer's cash goes down
    // on a withdrawal.
    addMoney(in ? reg::MoneyCashIn : reg::MoneyCashOut, sum);
    addOperation(in ? reg::OperCashIn : reg::OperCashOut);
    closeDocument();
    printed(PrintedLine::Document, 0x03, 0, std::string(in ? "CASH IN " : "CASH OUT ") + money(sum));
    Bytes v;
    putLE(v, s_.documentNumber, 2);
    // The operation number covers cash in and cash out together: two in and one out give 3. It
    // starts again after a Z report.
    putLE(v, uint64_t(s_.operations(reg::OperCashIn)) + s_.operations(reg::OperCashOut), 2);
    return withOperator(v);
}

Answer Register::openReceipt(const Bytes &d)
{
    // The byte is unsigned, so one upper bound is enough. It comes before the state check, so a
    // bad type is reported even when no document is allowed.
    if (d[0] > ReturnBuy)
        return Answer{err::BadParameters, {}};
    if (const uint8_t e = documentAllowed())
        return Answer{e, {}};
    s_.startReceipt(d[0]);
    return withOperator();
}

Answer Register::operation(const Bytes &d)
{
    // type 1, quantity 6, price 5, ten 0xFF, tax, department, position type,
    // payment type, then the name (up to 128 bytes).
    constexpr size_t kNameAt = 1 + 6 + 5 + 10 + 4;
    if (d.size() < kNameAt || d.size() > kNameAt + 128)
        return Answer{err::BadParameters, {}};
    const int type = receiptTypeOfOperation(d[0]);
    const uint64_t quantity = getLE(d, 1, 6);
    const uint64_t price = getLE(d, 7, 5);
    if (type < 0 || quantity == 0 || (price & kSumSignBit))
        return Answer{err::BadParameters, {}};
    if (!s_.receipt.open) {
        // An item outside a receipt opens one of its kind.
        if (const uint8_t e = documentAllowed())
            return Answer{e, {}};
        s_.startReceipt(uint8_t(type));
    } else if (s_.receipt.type != type) {
        // A receipt holds items of one kind only; a return can't be added to an open sale.
        return Answer{err::BadOperation, {}};
    }
    if (s_.receipt.items.size() >= kMaxReceiptItems)
        return Answer{err::ReceiptOperationLimit, {}};
    // A 48-bit quantity times a 39-bit price can need 87 bits, hence the 128-bit type. Adding half
    // the scale rounds half up: 1.5 units at 12345 kopecks make 18517.5, stored as 18518.
    const unsigned __int128 product = (unsigned __int128)price * quantity;
    const unsigned __int128 sum = (product + kQuantityScale / 2) / kQuantityScale;
    // The new sum and the items already there must fit in five bytes together. Discounts are left
    // out of this, so they make no extra room.
    if (sum + uint64_t(s_.receipt.itemsTotal()) > kSumMask)
        return Answer{err::ReceiptTotalOverflow, {}};
    Item it;
    it.operation = d[0];
    it.quantity = quantity;
    it.price = price;
    it.sum = int64_t(sum);
    it.tax = d[22];
    it.department = d[23];
    it.positionType = d[24];
    it.paymentType = d[25];
    it.name = fromDeviceText(d.data() + kNameAt, d.size() - kNameAt);
    s_.receipt.items.push_back(it);
    printed(PrintedLine::Document, 0x02, 0, it.name + " = " + money(it.sum));
    return ok();
}

Answer Register::discount(const Bytes &d)
{
    if (!s_.receipt.open)
        return Answer{err::WrongMode, {}};
    int64_t sum = 0;
    if (!readSum(d, 0, &sum))
        return Answer{err::BadParameters, {}};
    // A discount equal to the subtotal still passes. Repeated discounts add up in one field.
    if (sum > s_.receipt.subtotal())
        return Answer{err::DiscountRange, {}};
    s_.receipt.discounts += sum;
    // The text starts at byte 9: five bytes of sum, then four that aren't read here.
    const std::string text = fromDeviceText(d.data() + 9, d.size() - 9);
    printed(PrintedLine::Document, 0x02, 0, "DISCOUNT " + money(sum) + (text.empty() ? "" : " " + text));
    return withOperator();
}

// Every refusal comes before the first change to the state, so after an error the receipt is still
// open and the host can close it again with other payments or cancel it.
Answer Register::closeReceipt(const Bytes &d, bool extended)
{
    if (!s_.receipt.open)
        return Answer{err::WrongMode, {}};
    const int payments = extended ? 16 : 4;
    int64_t paid[16] = {};
    for (int i = 0; i < payments; ++i)
        if (!readSum(d, size_t(5 * i), &paid[i]))
            return Answer{err::BadParameters, {}};
    int64_t total = s_.receipt.subtotal();
    std::string text;
    if (extended) {
        text = fromDeviceText(d.data() + 112, d.size() - 112);
    } else {
        // Receipt discount in hundredths of a percent; negative is a surcharge.
        const int16_t pct = int16_t(getLE(d, 20, 2));
        if (pct > kMaxDiscountHundredths || pct < -kMaxDiscountHundredths)
            return Answer{err::BadParameters, {}};
        // Adding or taking 5000 rounds to the nearest kopeck in both directions, as integer
        // division cuts toward zero. For 12345 at 2.50 % (250) the discount is 309 and the total
        // 12036; at -250 it is 12654.
        total -= (total * pct + (pct >= 0 ? 5000 : -5000)) / 10000;
        text = fromDeviceText(d.data() + 26, d.size() - 26);
    }
    if (s_.receipt.items.empty() || total <= 0)
        return Answer{err::ZeroReceiptTotal, {}};
    if (total > int64_t(kSumMask))
        return Answer{err::ReceiptTotalOverflow, {}};
    int64_t nonCash = 0;
    for (int i = 1; i < payments; ++i)
        nonCash += paid[i];
    const int64_t cash = paid[0];
    if (cash + nonCash < total)
        return Answer{err::PaymentsBelowTotal, {}};
    // Change is paid in cash only, so the non-cash payments may not exceed the total. This also
    // keeps the change from being larger than the cash handed over.
    if (nonCash > total)
        return Answer{err::NonCashAboveTotal, {}};
    // With a total of 12036, 10000 in cash and 5000 by card, the change is 2964 and 7036 stays in
    // the drawer; 7036 and 5000 make the total again.
    const int64_t change = cash + nonCash - total;
    const int64_t cashKept = cash - change;
    const uint8_t type = s_.receipt.type;
    if (!cashComesIn(type) && cashKept > s_.cash)
        return Answer{err::NotEnoughCash, {}};

    s_.cash += cashComesIn(type) ? cashKept : -cashKept;
    // The cash register gets the cash kept, not the cash handed over, so that the payment
    // registers add up to the receipt totals. Payments of 0 create no entry.
    for (int i = 0; i < payments; ++i) {
        const int64_t amount = i == 0 ? cashKept : paid[i];
        if (amount != 0)
            addMoney(reg::moneyPayments(extended ? extendedPaymentType(i) : i + 1, type), amount);
    }
    addOperation(uint8_t(reg::OperReceiptsBase + type));
    // Only sales raise this sum, by the full total however it was paid.
    if (type == Sale)
        s_.notClearedSum += uint64_t(total);
    ++s_.receiptNumber;
    const uint32_t fd = nextFiscalDocument(FiscalDocument::Receipt);
    closeDocument();
    if (!text.empty())
        printed(PrintedLine::Document, 0x02, 0, text);
    printed(PrintedLine::Document, 0x02, 0,
            std::string(receiptTitle(type)) + " " + std::to_string(s_.receiptNumber) + " TOTAL " + money(total)
                + " CHANGE " + money(change));
    // The record takes the item count from the open receipt, so it must be made before the receipt
    // is reset below.
    s_.closedReceipts.push_back(ClosedReceipt{type, total, cash, nonCash, change, s_.receipt.items.size(), fd});
    keepLatest(s_.closedReceipts, kMaxKeptDocuments);
    s_.receipt = Receipt{};

    Bytes v;
    putLE(v, uint64_t(change), 5);
    if (!extended)
        return withOperator(v);
    putLE(v, fd, 4);
    putLE(v, s_.fiscalDocuments.back().sign, 4);
    return ok(v);
}

Answer Register::cancelReceipt()
{
    if (!s_.receipt.open)
        return Answer{err::WrongMode, {}};
    // Drops the items, discounts and TLVs. Nothing needs undoing, because cash and payment
    // registers are booked only on closing; the receipt number isn't used up either.
    s_.receipt = Receipt{};
    addOperation(reg::OperCancelled);
    closeDocument();
    printed(PrintedLine::Document, 0x02, 0, "RECEIPT CANCELLED");
    return withOperator();
}

Answer Register::correction(const Bytes &d)
{
    if (!s_.correctionStarted)
        return Answer{err::BadOperation, {}};
    if (const uint8_t e = documentAllowed())
        return Answer{e, {}};
    int64_t sum = 0;
    if (!readSum(d, 0, &sum) || d[5] < 1 || d[5] > 4)
        return Answer{err::BadParameters, {}};
    // Disarmed only after all the checks, so a correction refused for its parameters can be sent
    // again without a new 0xFF35.
    s_.correctionStarted = false;
    ++s_.receiptNumber;
    const uint32_t fd = nextFiscalDocument(FiscalDocument::Correction);
    closeDocument();
    printed(PrintedLine::Document, 0x02, 0, "CORRECTION " + std::to_string(d[5]) + " " + money(sum));
    Bytes v;
    putLE(v, s_.receiptNumber, 2);
    putLE(v, fd, 4);
    putLE(v, s_.fiscalDocuments.back().sign, 4);
    return ok(v);
}

Answer Register::fiscalStorageStatus() const
{
    Bytes v;
    v.push_back(3);                                // life phase: fiscal mode
    v.push_back(s_.receipt.open ? 1 : 0);          // document in progress
    v.push_back(0);                                // document data received
    v.push_back(s_.sessionOpen ? 1 : 0);
    v.push_back(0);                                // warnings
    v.insert(v.end(), {20, 1, 1, 12, 0});          // date and time of the last document
    const char number[] = "9999078900012345";
    // The array has 17 bytes with its terminating zero; the range stops at 16 to leave that out.
    v.insert(v.end(), number, number + 16);
    putLE(v, s_.lastFiscalDocument, 4);
    return ok(v);
}

// Looks through the documents still kept. One that nextFiscalDocument() has trimmed away gets the
// same answer as a number that was not issued.
Answer Register::findDocument(const Bytes &d) const
{
    const uint32_t number = uint32_t(getLE(d, 0, 4));
    for (const FiscalDocument &fd : s_.fiscalDocuments) {
        if (fd.number != number)
            continue;
        Bytes v;
        v.push_back(uint8_t(fd.kind));
        v.push_back(1);                            // acknowledged by the operator
        v.insert(v.end(), {20, 1, 1, 12, 0});
        putLE(v, fd.number, 4);
        putLE(v, fd.sign, 4);
        return ok(v);
    }
    return Answer{err::NoData, {}};
}

Answer Register::setTable(const Bytes &d)
{
    if (d.size() < 5)
        return Answer{err::BadParameters, {}};
    const unsigned table = d[0], row = unsigned(getLE(d, 1, 2)), field = d[3];
    const Bytes value(d.begin() + 4, d.end());
    // The dots keep cells apart: table 1, row 11 and table 11, row 1 would otherwise share a key.
    const std::string cell = std::to_string(table) + "." + std::to_string(row) + "." + std::to_string(field);
    // When the store is full only new cells are refused; a cell already there can still be
    // overwritten.
    if (s_.tables.size() >= kMaxTableCells && !s_.tables.count(cell))
        return Answer{err::BadParameters, {}};
    s_.tables[cell] = value;
    // This one cell is also decoded as the cashier's name, which describeState() reports.
    if (table == 2 && row == 30 && field == 2)
        s_.cashierName = fromDeviceText(value.data(), value.size());
    return withOperator();
}

Answer Register::tlv(const Bytes &d)
{
    // Two bytes of tag, two of length, then the value, which must fill the rest exactly: a length
    // of 3 needs 7 bytes. The size test comes first so that the length field is there to read.
    if (d.size() < 4 || d.size() != 4 + getLE(d, 2, 2))
        return Answer{err::BadParameters, {}};
    // During a receipt the TLV belongs to it and goes away when it is closed or cancelled;
    // otherwise it goes to the register's own list. The limit applies to each list separately.
    std::vector<Tlv> &kept = s_.receipt.open ? s_.receipt.tlvs : s_.tlvs;
    if (kept.size() >= kMaxTlvs)
        return Answer{err::ReceiptOperationLimit, {}};
    kept.push_back(Tlv{uint16_t(getLE(d, 0, 2)), Bytes(d.begin() + 4, d.end())});
    return ok();
}

} // namespace vavizaemu
