#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vavizaframe.h"

// The register behind the link: its state and what each command does to it.
namespace vavizaemu {

// Device error codes the register answers with (texts as the plug-in shows them).
namespace err {
constexpr uint8_t None = 0x00;
constexpr uint8_t NoData = 0x05;                 // "Нет запрошенных данных"
constexpr uint8_t SessionAlreadyOpen = 0x15;     // "Смена уже открыта"
constexpr uint8_t SessionNotOpen = 0x16;         // "Смена не открыта"
constexpr uint8_t BadParameters = 0x33;          // "Некорректные параметры в команде"
constexpr uint8_t UnknownCommand = 0x37;         // "Команда не поддерживается в данной реализации ФР"
constexpr uint8_t DiscountRange = 0x40;          // "Переполнение диапазона скидок"
constexpr uint8_t PaymentsBelowTotal = 0x45;     // "Cумма всех типов оплаты меньше итога чека"
constexpr uint8_t NotEnoughCash = 0x46;          // "Не хватает наличности в кассе"
constexpr uint8_t ReceiptTotalOverflow = 0x48;   // "Переполнение итога чека"
constexpr uint8_t ReceiptOpen = 0x4A;            // "Открыт чек - операция невозможна"
constexpr uint8_t NonCashAboveTotal = 0x4D;      // "Вносимая безналичной оплатой сумма больше суммы чека"
constexpr uint8_t SessionOver24h = 0x4E;         // "Смена превысила 24 часа"
constexpr uint8_t WrongPassword = 0x4F;          // "Неверный пароль"
constexpr uint8_t NoDocumentToRepeat = 0x56;     // "Нет документа для повтора"
constexpr uint8_t WaitingContinuePrint = 0x58;   // "Ожидание команды продолжения печати"
constexpr uint8_t BadOperation = 0x5E;           // "Некорректная операция"
constexpr uint8_t NoReceiptTape = 0x6B;          // "Нет чековой ленты"
constexpr uint8_t WrongSubmode = 0x72;           // "Команда не поддерживается в данном подрежиме"
constexpr uint8_t WrongMode = 0x73;              // "Команда не поддерживается в данном режиме"
constexpr uint8_t ZeroReceiptTotal = 0x8E;       // "Нулевой итог чека"
constexpr uint8_t ReceiptOperationLimit = 0x94;  // "Исчерпан лимит операций в чеке"
} // namespace err

// Mode numbers of the status (low 4 bits of the mode byte).
namespace mode {
constexpr uint8_t SessionOpen = 2;
constexpr uint8_t SessionOver24h = 3;
constexpr uint8_t SessionClosed = 4;
constexpr uint8_t Receipt = 8;
} // namespace mode

// Receipt kinds as the open-receipt command and the mode state number them.
enum ReceiptType : uint8_t { Sale = 0, Buy = 1, ReturnSale = 2, ReturnBuy = 3 };

// Register numbers (money: 0x1A, operation: 0x1B). Per-session ones are
// cleared by the Z report.
namespace reg {
// Payments of the session by payment type (1 cash, 2 credit, 3 tara, 4
// card) and receipt kind: 193 cash sales, 195 cash returns of sales, 205
// card sales, up to 208. Cash counts what stayed in the drawer (change deducted).
constexpr uint8_t moneyPayments(int paymentType, uint8_t receiptType)
{
    return uint8_t(193 + 4 * (paymentType - 1) + receiptType);
}
constexpr uint8_t MoneyCash = 241;          // cash in the drawer
constexpr uint8_t MoneyCashIn = 242;        // deposits of the session
constexpr uint8_t MoneyCashOut = 243;       // payouts of the session
constexpr uint8_t OperReceiptsBase = 144;   // + ReceiptType: receipts of the session
constexpr uint8_t OperCancelled = 148;      // cancelled receipts of the session
constexpr uint8_t OperCashIn = 153;         // deposit documents of the session
constexpr uint8_t OperCashOut = 154;        // payout documents of the session
} // namespace reg

constexpr size_t kPictureRows = 200;
constexpr size_t kPictureRowBytes = 40;
constexpr size_t kMaxReceiptItems = 200;
// What the state keeps of what hosts send: the oldest printed lines,
// closed receipts and fiscal documents go beyond these; new table cells and
// TLV records are refused.
constexpr size_t kMaxPrintedLines = 10000;
constexpr size_t kMaxKeptDocuments = 100000;
constexpr size_t kMaxTableCells = 10000;
constexpr size_t kMaxTlvs = 1000;

struct PrintedLine {
    enum Kind { Text, Bold, Font, Document };
    Kind kind = Text;
    uint8_t flags = 0;   // print-flags byte: 1 control tape, 2 receipt tape, 4 slip
    uint8_t font = 0;
    std::string text;    // UTF-8, trailing blanks removed
};

struct Item {
    uint8_t operation = 0;  // 1 sale, 2 return of sale, 3 buy, 4 return of buy
    uint64_t quantity = 0;  // millionths of a unit
    uint64_t price = 0;     // kopecks
    int64_t sum = 0;        // price x quantity, rounded to the kopeck
    uint8_t tax = 0, department = 0, positionType = 0, paymentType = 0;
    std::string name;       // UTF-8
};

struct Tlv {
    uint16_t tag = 0;
    Bytes value;
};

struct Receipt {
    bool open = false;
    uint8_t type = Sale;
    std::vector<Item> items;
    int64_t discounts = 0;  // kopecks given by the discount command
    std::vector<Tlv> tlvs;
    int64_t itemsTotal() const;
    int64_t subtotal() const { return itemsTotal() - discounts; }
};

struct ClosedReceipt {
    uint8_t type = Sale;
    int64_t total = 0;
    int64_t cash = 0, nonCash = 0, change = 0;
    size_t items = 0;
    uint32_t fiscalDocument = 0;
};

struct FiscalDocument {
    enum Kind { SessionOpening = 2, Receipt = 3, Correction = 31, SessionClosing = 5 };
    uint32_t number = 0;
    uint32_t sign = 0;
    Kind kind = Receipt;
};

struct RegisterState {
    // Access codes; both are settings of the emulator.
    uint32_t operatorPassword = 30;
    uint32_t adminPassword = 30;
    uint8_t operatorNumber = 30;

    // Identity reported by the full status.
    uint32_t serialNumber = 70010023;
    uint64_t inn = 770123456789ULL;
    uint8_t numberInHall = 1;
    uint8_t fiscalMemoryFlags = 0x01;
    uint16_t firmwareBuild = 3263;
    uint16_t freeFiscalRecords = 1800;
    uint16_t registerFlags = 0x02C3;  // rolls present, paper at sensors, levers down

    bool sessionOpen = false;
    bool sessionOver24h = false;   // mode 3 while the session is open
    uint16_t sessionNumber = 0;    // the open session, or the last one
    uint16_t lastClosedSession = 0;
    uint8_t submode = 0;

    Receipt receipt;
    std::vector<ClosedReceipt> closedReceipts;
    uint16_t receiptNumber = 0;   // receipts of the session
    uint16_t documentNumber = 0;  // every printed document
    bool hasDocument = false;     // something to repeat

    int64_t cash = 0;             // mirrors money register 241
    uint64_t notClearedSum = 0;   // sale totals since fiscalisation
    std::map<uint8_t, uint64_t> moneyRegisters;
    std::map<uint8_t, uint16_t> operationRegisters;

    uint32_t lastFiscalDocument = 0;
    std::vector<FiscalDocument> fiscalDocuments;
    bool correctionStarted = false;

    std::map<uint8_t, Bytes> pictureRows;
    std::vector<PrintedLine> printed;
    std::string cashierName;  // table 2 row 30 field 2, UTF-8, trailing blanks removed
    std::map<std::string, Bytes> tables;  // "table.row.field" -> value bytes
    std::vector<Tlv> tlvs;                // TLV records sent outside a receipt

    unsigned beeps = 0, cuts = 0, drawerOpenings = 0, fedLines = 0;
    unsigned clicheRuns = 0, advertisementRuns = 0, repeatedDocuments = 0;

    // Starting states for tests: an open session (numbered after the last
    // closed one), or a receipt of the given kind left open in it.
    void startSession();
    void startReceipt(uint8_t type = Sale);

    // Register values; numbers never written read 0 (241 is `cash`).
    uint64_t money(uint8_t r) const;
    uint16_t operations(uint8_t r) const;
    uint8_t modeByte() const;
    uint8_t modeNumber() const { return modeByte() & 0x0F; }
};

struct Answer {
    uint8_t error = 0;
    Bytes data;  // after the error code; empty for a refusal
};

// Carries out one command on the state. Pure: no I/O, no clock but the
// date and time of the full status.
class Register
{
public:
    RegisterState &state() { return s_; }
    const RegisterState &state() const { return s_; }

    Answer execute(uint16_t code, uint32_t password, const Bytes &data);

    // Paper put back: passive paper-out clears, active paper-out waits for
    // the continue-print command.
    void loadPaper();

private:
    Answer ok(Bytes data = {}) const;
    Answer withOperator(Bytes data = {}) const;
    uint8_t documentAllowed() const;
    uint8_t printAllowed() const;
    uint32_t nextFiscalDocument(FiscalDocument::Kind kind);
    void printed(PrintedLine::Kind kind, uint8_t flags, uint8_t font, const std::string &text);
    void closeDocument();
    void clearSessionCounters();
    void addMoney(uint8_t r, int64_t delta);
    void addOperation(uint8_t r);

    Answer fullStatus() const;
    Answer openSession(bool fiscalAnswer);
    Answer report(bool closing, const char *title);
    Answer cashInOut(bool in, const Bytes &d);
    Answer openReceipt(const Bytes &d);
    Answer operation(const Bytes &d);
    Answer discount(const Bytes &d);
    Answer closeReceipt(const Bytes &d, bool extended);
    Answer cancelReceipt();
    Answer correction(const Bytes &d);
    Answer fiscalStorageStatus() const;
    Answer findDocument(const Bytes &d) const;
    Answer setTable(const Bytes &d);
    Answer tlv(const Bytes &d);

    RegisterState s_;
};

// The state as "key=value" lines, for shell-driven tests (see README).
std::string describeState(const RegisterState &s);

// Windows-1251 bytes as UTF-8, with trailing blanks and zero bytes removed.
std::string fromDeviceText(const uint8_t *data, size_t size);
// Whether a command must carry the administrator password.
bool needsAdminPassword(uint16_t code);

} // namespace vavizaemu
