#pragma once

#include "regncodes.h"
#include "responder.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace regnemu {

// The register's clock: two-digit year, month, day, hour, minute, second.
struct RegisterClock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// A receipt the register closed: its positions' sums as booked, its total
// after discounts, what was paid and the change given, in kopecks. On a
// register with a fiscal storage also its receipt type, the fiscal
// document's number and fiscal sign and when it was closed; 0 elsewhere.
struct ClosedReceipt {
    std::vector<long long> items;
    long long total = 0;
    long long paid = 0;
    long long change = 0;
    int type = 0;
    uint32_t fiscalDocument = 0;
    unsigned long long fiscalSign = 0;
    RegisterClock at;
};

// A register behind either emulator: it keeps its mode, receipt and printer
// state and answers each command as the register would. Its decoding is its
// own, apart from the driver's. Each command group lives in a file of its own
// and registers its handlers in commandgroups.cpp.
class RegisterModel
{
public:
    // Runs with the model's lock held.
    using Handler = std::function<Reply(RegisterModel &, const Bytes &command)>;

    // The register's own error codes the tests use.
    enum DeviceError {
        ZReportInterrupted = 26,
        Busy = 118,             // previous operation not finished
        BadFormat = 19,
        NoMoreItems = 24,
        BadRegister = 108,
        UnknownCommand = 122,
        ReturnChequeOpen = 135,
        WrongPassword = 140,
        FiscalMemoryLocked = 157,
        StorageError = 0xEE,
        DateNeedsConfirmation = 22,  // a date the register finds doubtful, until it is sent again
        NoLinkToDevice = 201,        // what the connector test reports for a fault
    };

    RegisterModel();
    RegisterModel(const RegisterModel &) = delete;
    RegisterModel &operator=(const RegisterModel &) = delete;

    // Serves the emulator: one call per command.
    Responder responder();
    // Registers a command group's handler.
    void on(uint8_t command, Handler handler);
    // The handler a command has, null when none: for a test that wraps it.
    Handler handler(uint8_t command) const;

    // Faults: the next `times` commands with this code fail with the register's error.
    void failNext(uint8_t command, int deviceError, int times = 1);
    // The next `times` commands (any but the short status) answer "busy".
    void busy(int times);
    // The next `polls` short status reads report this mode byte (a report run).
    void holdModeByte(int modeByte, int polls);
    // Fixed content of a register read (after the answer code and error byte).
    void setRegister(int number, const Bytes &data);

    // State, read and set by tests (under the lock).
    int mode() const;
    void setMode(int mode);
    int password() const;
    void setPassword(int password);
    int printerFlags() const;
    void setPrinterFlags(int flags);
    int chequeState() const;
    void setChequeState(int state);
    void setLineWidths(int receiptChars, int journalChars, int slipChars);
    void setCashSumm(long long summ);
    // Lines the register printed: one per text command, and the stored
    // header's or receipt end's lines for theirs.
    std::vector<std::string> printed() const;
    // The receipts closed so far, in order.
    std::vector<ClosedReceipt> closedReceipts() const;
    // A settings field and its width.
    void setField(int table, int row, int field, const Bytes &bytes);
    Bytes field(int table, int row, int field) const;
    // The answers a data stream gives, in order (after the answer code and error byte).
    void setStream(int stream, const std::vector<Bytes> &answers);
    void setFirmware(const Bytes &firmware);
    void clearHeldModeBytes();
    // Runs f with the lock held (setting up the state the handlers read).
    struct State;
    void withState(const std::function<void(State &)> &f);

    // For the handlers (lock held).
    struct State {
        int mode = 0;
        int submode = 0;
        int password = 30;
        int printerFlags = 0;
        int statusFlags = 0;    // the flags byte of the status answer
        static constexpr int SessionOpenFlag = 0x02;  // its bit of an open shift
        int chequeState = 0;
        long long chequeTotal = 0;
        std::vector<long long> chequeItems;  // the open receipt's positions
        std::vector<ClosedReceipt> closedReceipts;
        long long paid = 0;
        long long taxTotal = 0;  // the taxes booked, less their storno
        long long cashSumm = 0;
        int receiptChars = 42, journalChars = 42, slipChars = 0;
        int pointPosition = 2;
        // The clock the status answer gives; all zero until a test sets it,
        // or the host's local time when `hostClock` is set.
        using Clock = RegisterClock;
        Clock clock;
        bool hostClock = false;
        // The model byte of the status answer.
        int model = 0;
        // The fiscal storage of a fiscal-storage model: the number the next
        // fiscal document takes, the session and the receipts closed in it,
        // the session's sales and the non-resettable sum from before it (in
        // kopecks). Without it the registers it answers read zeros.
        struct FiscalStorage {
            bool present = false;
            uint32_t nextDocument = 1;
            int session = 1;
            int receipts = 0;
            long long sessionSales = 0;
            long long priorSales = 0;
        } storage;
        // When the open shift began, in seconds of the model's time (`modelTime`);
        // -1 when no shift was opened here (a test set the flag itself).
        long long shiftOpenedAt = -1;
        std::vector<std::string> printed;
        // The stored receipt header and receipt end, printed line by line by
        // their commands.
        std::vector<std::string> headerLines, footerLines;
        // Picture lines printed one by one: each line's dot bytes, its repeat
        // count and its left offset in dots.
        struct PictureLine {
            Bytes dots;
            int repeat = 0;
            int offset = 0;
        };
        std::vector<PictureLine> pictureLines;
        std::map<int, Bytes> registers;
        std::deque<int> heldModeBytes;
        // Memory card: files by path, the open file and the directory listing.
        std::map<std::string, Bytes> cardFiles;
        std::string openCardFile;
        int cardOpenMode = 0;
        std::vector<std::string> cardListing;
        size_t cardListed = 0;
        // Picture memory: stored pictures row by row, the upload under way,
        // the free bytes (0x7D 02 answered only with the large memory).
        std::vector<std::vector<Bytes>> pictures;
        std::vector<Bytes> pictureUpload;
        bool pictureUploadOpen = false;
        long long pictureFree = 60000;
        bool largePictureMemory = true;
        size_t pictureDownload = 0, pictureDownloadRow = 0;
        // The buffered lines (0x7E, 0x7F): loaded lines by index, and the line
        // count of every print of them.
        std::map<int, Bytes> loadedLines;
        std::vector<int> bufferPrints;
        // Barcode memory: each barcode as its parameter bytes (those of 0xC1
        // after the code, the kind alone in the first) and its text; the
        // barcodes printed; the command under way while continuations follow.
        struct Barcode {
            Bytes params;
            Bytes text;
        };
        std::vector<Barcode> barcodes;
        std::vector<Barcode> printedBarcodes;
        long long barcodeFree = 30000;
        Barcode barcodeUnderWay;
        bool barcodeStore = false, barcodeOpen = false;
        // The last command's outcome (register 55): its code, answer code and error.
        int lastCommand = 0, lastAnswerCode = 0, lastError = 0;
        // Settings tables: the field's bytes by table, row and field; the size is its width.
        std::map<std::tuple<int, int, int>, Bytes> fields;
        // When set, called (lock held) with the speed in baud when a write of
        // the first port's speed field names one: the test hands it to the
        // link (`Link::changeLineSpeed`).
        std::function<void(int baud)> portSpeed;
        // Data the register hands out piece by piece, by stream; an empty stream
        // answers "no more items".
        std::map<int, std::deque<Bytes>> streams;
        Bytes firmware;
        size_t firmwareRead = 0;
        int documentType = 0;
        // Reads of the protection module's search before it finds the document.
        int kpkSearchReads = 0;
        long long kpk = 0;
        // Fiscal storage: whole records by tag, their flags, the record being written.
        std::map<int, Bytes> fiscalProperties;
        std::map<int, int> propertyFlags;
        Bytes propertyBlocks;
        // The three tunnels (pin pad, modem, Wi-Fi): scripted answers, each
        // sequence's last entry staying once reached.
        struct Tunnel {
            bool powered = false;
            std::deque<int> states{2};         // connection state, item 0
            std::deque<int> outputCounts{0};   // bytes not yet sent on, item 4
            int inputCount = 0;
            int signal = 20;
            Bytes operatorName, lastError;
            std::deque<Bytes> polled;          // handed out by 0xE2
            // When set, what the connection state runs through once the next
            // connect or disconnect is asked for.
            std::deque<int> onConnect, onDisconnect;
            Bytes written;                     // every byte of the 0xE1 commands
            // When set, the device behind the tunnel: it gets the bytes of
            // each 0xE1 command (lock held) and answers into `polled`.
            std::function<void(const Bytes &)> peer;
            // When set, called (lock held) on a connect that names a host, with
            // its address (first octet in the high byte) and port, and on a
            // disconnect: the register's connection to that host.
            std::function<void(Tunnel &, uint32_t address, int port)> connectHost;
            std::function<void(Tunnel &)> disconnectHost;
        } tunnels[3];
        // The fiscal storage's documents for the fiscal data operator, and the
        // register's side of the relay that carries them through the host
        // (0xDA): one document a session, on channel 0, delivered only once
        // the operator's whole acknowledgement of it came back.
        struct Relay {
            struct Document {
                uint32_t number = 0;
                Bytes body;
                bool delivered = false;
                int sessions = 0;  // connections asked for to send it
            };
            std::vector<Document> documents;
            std::string host = "127.0.0.1";
            int port = 0;
            bool agreed = false;  // the host asked for the version
            int current = -1;     // the document under way
            Bytes answer;         // the operator's answer to it so far
            // Sends one pushed message (0xDA and a unit) to the host; set by
            // whoever runs the emulator.
            std::function<void(const Bytes &)> push;
        } relay;
    };
    // Data streams besides the fixed answers kept by command code.
    enum Stream { JournalLines = 0x1C3, DocumentLines = 0x3C3, DocumentRecords = 0x2EF, JournalRange = 0x0EF };
    State &state() { return state_; }
    // Changes the state from a test, under the lock.
    template <class F>
    void edit(F &&change)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        change(state_);
    }
    int modeByte();

    // The relay: a document stored for the operator; a delivery begun now
    // (the register's own retry), ending any session under way undelivered.
    void storeDocument(uint32_t number, const Bytes &body);
    void retryDelivery();
    std::vector<State::Relay::Document> operatorDocuments() const;

private:
    Reply answer(const Bytes &command);

    mutable std::mutex mutex_;
    State state_;
    std::map<uint8_t, Handler> handlers_;
    std::map<uint8_t, std::deque<int>> failures_;
    int busy_ = 0;
};

// Packed BCD, most significant byte first.
long long fromBcd(const Bytes &bytes, size_t pos, size_t count);
Bytes toBcd(long long value, size_t count);

// A position's sum: price (kopecks) × quantity (thousandths), to the kopeck,
// half away from zero.
long long positionSum(long long price, long long quantity);

// The model's time in seconds: its clock when a test set one, else the host's.
long long modelTime(const RegisterModel::State &s);

// The content length of a register the tests left unset.
size_t registerLength(int number);

// The clock as the register reads it now (the host's, when it follows it).
RegisterClock clockNow(RegisterModel::State &state);

// The fiscal storage's side of the registers, receipts and reports
// (storagecommands.cpp): a register it answers (false for the others), a
// closed receipt made a fiscal document, the session closed by a Z report.
bool storageRegister(const RegisterModel::State &state, const Bytes &command, Bytes *content);
void fiscaliseReceipt(RegisterModel::State &state, ClosedReceipt &receipt);
void closeStorageSession(RegisterModel::State &state);
// A fiscal document's sign: ten digits, fixed by its number and total.
unsigned long long fiscalSign(uint32_t document, long long total);
// The fiscal storage's commands, answered "unknown command" by a register without one.
void removeStorageCommands(RegisterModel &model);

// The command groups (one file each).
void addCommandGroups(RegisterModel &model);
void addModeCommands(RegisterModel &model);
void addReceiptCommands(RegisterModel &model);
void addCardCommands(RegisterModel &model);
void addPictureCommands(RegisterModel &model);
void addBarcodeCommands(RegisterModel &model);
void addTableCommands(RegisterModel &model);
void addReportCommands(RegisterModel &model);
void addDataCommands(RegisterModel &model);
void addStorageCommands(RegisterModel &model);
void addTunnelCommands(RegisterModel &model);
void addRelayCommands(RegisterModel &model);
void addAdjustmentCommands(RegisterModel &model);
void addGraphicLineCommands(RegisterModel &model);

}  // namespace regnemu
