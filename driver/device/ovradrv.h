/*
 * Drives a cash register over an owned protocol object. An operation builds command bytes and
 * sends them through `query`, which waits out a busy register, checks the answer's first byte and
 * hands other errors to the recoveries. These may finish an interrupted report or storage
 * operation, restore the mode and repeat the command, with stage bits in the flags to bound the
 * repeats. Exchanges inside a recovery share the `recovering_` flag, which keeps them from
 * starting another. Mode changes share one stored password, and the busy and end-of-report waits
 * share one replaceable clock.
 */
#pragma once

#include "abstractregndriver.h"
#include "cmdbuf.h"
#include "modeltypes.h"
#include "settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Nox {
namespace Regn {

class DriverClock;

namespace Ovra {

// Declared only, which is enough for the `unique_ptr` members below. The constructor and
// destructor therefore have to stay in the source file, where these types are complete.
class OvraProtocol;
class OvraRegnPinPadPort;
class OvraRegnModemPort;
class OvraRegnWiFiPort;

// The register driver of the family: each operation becomes the family's
// command bytes, goes through the one exchange `query` and is decoded into the
// property table.
class OvraDrv : public AbstractRegnDriver
{
public:
    // Query flags; bits 7 and 8 mark the recovery stages already run.
    enum QueryFlag {
        // Also switches on the check of the answer's first byte in `query`; without it the answer
        // is returned unread.
        RaiseError = 1,
        // Turns that check off even when RaiseError is set.
        ListenOnly = 2,
        // `query` does not look at this bit itself; it hands all the flags to the protocol.
        ResultExpected = 4,
        // Set when the command is repeated after the print was continued. Callers leave it clear,
        // or the first recovery stage would be skipped.
        FirstRecoveryDone = 0x80,
        // Set when the command is repeated after the fix; one more failure of the same kind then
        // raises the recovery's stop code.
        SecondRecoveryDone = 0x100,
    };
    // The value is 1 + 4 = 5, with both recovery bits clear.
    static constexpr int kDefaultFlags = RaiseError | ResultExpected;
    // Passed to the protocol as it is, with no wait computed here. `getReg` gives its own times
    // instead, 5000 or 45000 ms.
    static constexpr int kDefaultTimeout = -1;

    // Waits of the driver, all on its clock.
    static constexpr int kBusyPauseMs = 1000;    // after "previous operation not finished"
    // Counted from the start of `query`, not from the first refusal. A command repeated by a
    // recovery is a new call and gets a new limit.
    static constexpr int kBusyLimitMs = 60000;   // then that code is given up with
    // The pause between two state reads; it also follows a failed read, so a silent register is
    // not asked in a tight loop.
    static constexpr int kEndOfReportPollMs = 500;

    // Takes ownership of the protocol; the model's tables are not owned.
    OvraDrv(Model model, int flags, const Tables *tables, OvraProtocol *protocol);
    ~OvraDrv() override;
    // A copy could not share the owned protocol, and the ports hold a pointer to the driver they
    // were created with.
    OvraDrv(const OvraDrv &) = delete;
    OvraDrv &operator=(const OvraDrv &) = delete;

    std::wstring enabledProtocols() const override;
    void setErrorHandler(AbstractErrorHandler *) override;
    // True when at least one of the given bits is set, so a mask of several bits asks for any of
    // them, not for all.
    bool isFlag(int bits) const override;
    bool isModel(int model) const override;
    bool canPrintTextDblWidth() const override;
    // False after a positive argument does not mean the link is closed: it may have been open
    // before the call. `isEnable` gives the state.
    bool enable(int how) override;
    bool isEnable() const override;
    // Returns the state word itself, not a result code: the mode byte plus 256 times the printer
    // byte.
    int state(Properties &) override;
    int info(Properties &) override;
    // Applies the settings to the protocol on each call, even when they are the same as before.
    int setSettings(const Settings &) override;
    int beep(Properties &) override;
    int sound(int frequency, int duration, Properties &) override;
    int openDrawer(Properties &) override;
    int advancedOpenDrawer(Properties &) override;
    int cut(int type, Properties &) override;
    int testConnector(int connector, Properties &) override;
    // Sends only the reset and leaves the stored password alone, so a later recovery can still
    // enter a mode.
    int resetMode(Properties &) override;
    // Takes the password from the UserPassword property and keeps it even if the register then
    // refuses the mode.
    int setMode(Mode mode, Properties &) override;
    int setDate(int day, int month, int year, Properties &) override;
    int setTime(int hour, int minute, int second, Properties &) override;
    int setSerialNumber(const std::wstring &, Properties &) override;
    int summ(long long &, Properties &) override;
    int moveCash(CashMoveDirection, int flags, long long amount, Properties &) override;
    int payment(int flags, int type, long long sum, long long &remainder, long long &change, Properties &) override;
    int stornoPayment(int flags, int type, long long sum, long long &remainder, long long &change, Properties &) override;
    int beginDocument(Properties &) override;
    int openSession(int flags, const std::wstring &text, Properties &) override;
    int getRegister(Properties &, int number, int parameter1, int parameter2) override;
    int registration(RegistrationType, long long price, long long quantity, Properties &) override;
    int registrationTest(RegistrationType, long long price, long long quantity, Properties &) override;
    int cancelCheque(Properties &) override;
    int report(ReportType, Properties &) override;
    int openCheque(int flags, ChequeType, Properties &) override;
    int closeCheque(int flags, int paymentType, Properties &) override;
    int discount(int flags, DiscountType, int sign, long long sum, Properties &) override;
    int printHeader(Properties &) override;
    int printFooter(Properties &) override;
    int printText(const std::wstring &, Properties &) override;
    int printPicture(Nox::Graphic::Picture &, int, Properties &) override;
    int printBarcode(const std::wstring &, BarcodeType, Properties &) override;
    int printSoftBarcode(Nox::Graphic::Picture &, Properties &) override;
    int setValue(double value, int number, Properties &) override;
    int value(double &, int number, Properties &) override;
    // Answers from the model's tables without asking the register, so it works with the link
    // closed. A model without tables supports nothing.
    bool isValueSupported(int number, Properties &) const override;
    int valueMapping(std::wstring &, int number, Properties &) override;
    int setCaption(const std::wstring &, int number, Properties &) override;
    int caption(std::wstring &, int number, Properties &) override;
    bool isCaptionSupported(int number, Properties &) const override;
    int setPointPosition(int, Properties &) override;
    int summTax(long long sum, DestinationType, int taxNumber, Properties &) override;
    int stornoTax(long long sum, int taxNumber, Properties &) override;
    int fiscalization(Properties &) override;
    int techZero(Properties &) override;
    int resetSummary(Properties &) override;
    int setTableField(int table, int row, int field, FieldType, const std::wstring &, Properties &) override;
    int tableField(int table, int row, int field, FieldType, std::wstring &, Properties &) override;
    int runCommand(const std::wstring &command, std::wstring &answer, Properties &) override;
    int resetLastDiscount(Properties &) override;
    int initTables(Properties &) override;
    int eklzStatus(long long &, Properties &) override;
    int eklzActivate(Properties &) override;
    int eklzCloseArchive(Properties &) override;
    int fiscalRange(Properties &) override;
    Nox::Regn::Reports::AbstractReport *beginReport(ReportType, Properties &, bool) override;
    int uploadPicture(Nox::Graphic::Picture &, int &, Properties &) override;
    int downloadPicture(Nox::Graphic::Picture &, int, Properties &) override;
    int printPictureFromMemory(int, int, Properties &) override;
    int printBarcodeFromMemory(int, Properties &) override;
    int pictureArrayStatus(int &, PictureState &, int &, Properties &) override;
    int pictureStatus(int, PictureState &, int &, int &, Properties &) override;
    int deleteLastPicture(Properties &) override;
    int clearPictureArray(Properties &) override;
    int clearBarcodeArray(Properties &) override;
    int deleteLastBarcode(Properties &) override;
    int downloadBarcode(std::wstring &, int, Properties &) override;
    int addTextField(const std::wstring &, Properties &) override;
    int printFormattedText(const std::wstring &, Properties &) override;
    int writeRawData(const unsigned char *, int count, Properties &) override;
    int updateChequeLineWidth(Properties &) override;
    int updateChequeState(Properties &) override;
    int updatePointPosition(Properties &) override;
    int lastError(Properties &) override;
    int demoPrint(Properties &) override;
    int poweroff(Properties &) override;
    int openDirectory(const std::wstring &, Properties &) override;
    int readDirectory(std::wstring &, int &, Properties &) override;
    int closeDirectory(Properties &) override;
    int openFile(const std::wstring &, Properties &) override;
    int closeFile(Properties &) override;
    int deleteFile(const std::wstring &, Properties &) override;
    int writeFile(int &, const std::wstring &, Properties &) override;
    int readFile(int &, std::wstring &, int &, Properties &) override;
    int printLastChequeCopy(Properties &) override;
    void setScannerMode(int) override;
    void setPinPadMode(int) override;
    void setModemMode(int) override;
    // The driver keeps the pointer and passes it to the protocol without taking ownership.
    void setScannerEventHandler(AbstractScannerEventHandler *) override;
    // The port still belongs to the driver; the pointer must not be deleted or used after the
    // driver is gone.
    AbstractRegnPort *pinPadDevice() override;
    AbstractRegnPort *modemDevice() override;
    int powerPinPad(bool, Properties &) override;
    int powerModem(bool, Properties &) override;
    int writeToPinPad(const std::wstring &, Properties &) override;
    int writeToModem(const std::wstring &, Properties &) override;
    std::wstring readFromPinPad(int size, Properties &) override;
    std::wstring readFromModem(int size, Properties &) override;
    int openModem(const std::wstring &address, int port, Properties &) override;
    int closeModem(Properties &) override;
    int openPinPad(Properties &) override;
    int closePinPad(Properties &) override;
    int modemStatus(Properties &) override;
    int pinPadStatus(Properties &) override;
    int deviceMetrics(Properties &) override;
    int currentStatus(Properties &) override;
    int currentMode(Properties &) override;
    long long lastSummary() override;
    int eklzKpk(Properties &) override;
    int writeFiscalProperty(Properties &) override;
    int readFiscalProperty(Properties &) override;
    int runFNCommand(const std::wstring &, std::wstring &, Properties &) override;
    int uploadBarcode(const std::wstring &, BarcodeType, Properties &) override;
    int barcodeArrayStatus(int &, int &, Properties &) override;
    std::wstring newSpeed() const override;
    int getUnitVersion(int unit, Properties &) override;
    int addFiscalProperty(Properties &) override;
    int resetFiscalProperties(Properties &) override;
    void setWiFiMode(int) override;
    AbstractRegnPort *wiFiDevice() override;
    int writeToWiFi(const std::wstring &, Properties &) override;
    std::wstring readFromWiFi(int size, Properties &) override;
    int wiFiStatus(Properties &) override;
    int openWiFi(const std::wstring &address, int port, Properties &) override;
    int closeWiFi(Properties &) override;
    int powerWiFi(bool, Properties &) override;
    int setDateTime(int day, int month, int year, int hour, int minute, int second, Properties &) override;
    // The public form of `doContinuePrint`: besides sending the command it waits up to 60 seconds
    // for the print to end.
    int continuePrint(Properties &) override;
    int addTextAttribute(Properties &) override;
    int addFormattedTextAttribute(Properties &) override;
    int systemOperation(Properties &) override;
    int getJournalStatus(Properties &) override;

    virtual int modemMode() const;
    virtual int pinPadMode() const;
    virtual int getOFDExchangeStatus(Properties &);
    virtual int discount(int flags, int sign, long long sum, DestinationType destination, DiscountType type,
                         Properties &);
    virtual int discountByType(int flags, long long sum, int number, DestinationType destination, Properties &);

    // The single exchange with the register, with the retries and recoveries.
    CmdBuf query(const CmdBuf &command, int flags = kDefaultFlags, int timeout = kDefaultTimeout);
    // Command 0x91: reads one register.
    CmdBuf getReg(int number, int parameter1, int parameter2);
    // Asks the register each time; nothing is cached. In the result the mode is `word & 0xFF` and
    // the printer flags are `word >> 8`.
    int getState();
    // Gives the mode number without the running state in the high half of the byte, so it cannot
    // tell whether a report is still printing.
    int doGetCurrentMode();
    // Resets the mode even if the register is already in the one asked for; callers that want to
    // avoid this compare with `doGetCurrentMode` first. If the entry is refused after the reset,
    // the earlier mode is not restored here.
    void doSetMode(int mode);
    // Waits for a report or print run to end; the expected mode bytes (empty:
    // any) decide whether it ended well.
    int waitEOR(int reportType, int timeoutMs, const std::vector<int> &expected);
    // One expected byte, or -1 for any; 0 is a real value to compare with, not a wildcard.
    int waitEOR(int reportType, int timeoutMs, int expected);
    // Needs no exchange: it compares a byte already read with the running byte of the report type.
    // Type 1 accepts two, 0x23 and 0x17.
    static bool isReportInProgress(int reportType, int modeByte);
    // Throws ReportInterrupted when the register does not come back to the mode it had before the
    // command. The recoveries use it as their first step.
    int doContinuePrint();
    // Also the second-stage fix for an interrupted Z report. `fixRecovery` has already entered the
    // mode and set `recovering_`, so errors inside it are not recovered again.
    void doPrintZReport();
    // The storage recovery calls it with an empty text and flags 0 to finish a shift opening that
    // was cut off.
    void doOpenShift(const std::wstring &text, int flags);
    // Serves as the fix for an interrupted registration report, state 1 of storage code 0x0301.
    void doEKLZActivate();
    // Serves as the fix for an interrupted storage closing, state 5 of the same code.
    void doEKLZCloseArchive();
    // Serves as the fix for an interrupted accounting state report, state 6, run in the X report
    // mode.
    void doPrintReportAccountingState();
    void executeRegCommand(RegistrationType type, int flags, long long price, long long quantity, int department);
    void doPrintFormattedText(const std::wstring &text, int flags, bool doubleWidth, int printPurpose,
                              int receiptFont, int journalFont, int receiptFontHeight, int journalFontHeight,
                              int receiptLinespacing, int journalLinespacing, int receiptBrightness,
                              int journalBrightness, bool negative, bool underline, bool bold);
    static std::wstring textDoubleWidth(const std::wstring &text);
    void doPrintLine(const CmdBuf &line, int repeat, int offset, bool last);
    void doLoadLine(const CmdBuf &line, int index);
    void doPrintBuffer(int first, int last, int alignment);

    // `kind` is 1 for captions and 3 for values. The row belongs to the model's tables, so the
    // caller must not free it.
    const Trfk *getTrfk(int kind, int number) const;
    // Lends the pointer; the driver stays the owner. Commands sent through it directly bypass the
    // busy retries and the recoveries of `query`.
    OvraProtocol *protocol() const { return protocol_.get(); }
    Model model() const { return model_; }
    bool isFZ54() const;
    // Fixed at 0 and handed to the text conversion in `toOvra`.
    int language() const { return 0; }
    // Returns a copy: changing it has no effect until it goes back through `setSettings`.
    Settings settings() const { return settings_; }
    bool isConnectionLost();
    void splitData(const CmdBuf &data, std::vector<CmdBuf> &pieces);
    // Register text, one byte per character.
    CmdBuf toOvra(const std::wstring &text) const;
    int receiptLineWidth() const { return lineWidth_; }

    // The register's two-digit years: below 90 this century, else the last.
    static int fullYear(int year);
    void processEcrDateToProps(int day, int month, int year, Properties &);
    void processEcrDateEndToProps(int day, int month, int year, Properties &);
    void processEcrTimeToProps(int hour, int minute, int second, Properties &);
    void processEcrTimeEndToProps(int hour, int minute, int second, Properties &);
    // Reads a value; `raw` receives the register's answer.
    int getValue(CmdBuf &raw, double &value, int number, Properties &);
    // Register 18: whether a shift is open.
    bool isSessionOpened();
    // A register sum in money units, by SummPointPosition.
    double money(long long value, Properties &) const;

    // Tests shorten the long waits with a clock of their own; not owned.
    void setClock(DriverClock *clock);

    // Tunnels: the pin pad, the modem and the Wi-Fi module behind the register.
    enum TunnelStatusItem { ConnectionItem = 0, SignalItem = 1, OperatorItem = 2, LastErrorItem = 3, BuffersItem = 4 };
    static constexpr int kTunnelCommandTimeout = 5000;
    static constexpr int kTunnelDataTimeout = 10000;
    static constexpr int kConnectRetryMs = 20000;
    static constexpr int kModemConnectWaitMs = 60000;
    static constexpr int kWiFiConnectWaitMs = 10000;
    static constexpr int kDisconnectWaitMs = 10000;
    static constexpr int kTunnelStatePollMs = 100;
    int wiFiMode() const;
    DriverClock *clock() const { return clock_; }
    void enablePort(bool on, int tunnel);
    int writeToRegnPort(int tunnel, const unsigned char *data, int count, int blockFlags, bool answerAwaited);
    CmdBuf portStatus(int tunnel, int item);
    int getModemState();
    int getWiFiState();
    // The address as an integer whose least significant byte is the first octet.
    void doModemConnect(unsigned address, int port, int type);
    void doWiFiConnect(unsigned address, int port, int type);
    int openExternalSerialPort();
    void closeExternalSerialPort();
    int openModemConnection(unsigned address, int port, int type);
    int closeModemConnection();
    int openWiFiConnection(unsigned address, int port, int type);
    int closeWiFiConnection();

protected:
    // Runs the recovery that the register's error asks for, or throws the error.
    CmdBuf recover(const CmdBuf &command, int flags, int timeout, std::exception_ptr error, int code);
    // `fix` runs at most once for a command, in `fixMode`, and `stopCode` is what the caller sees
    // if the command fails in the same way after it. The mode found at the start is restored
    // before the repeat.
    CmdBuf fixRecovery(const CmdBuf &command, int flags, int timeout, int fixMode,
                       const std::function<void()> &fix, int stopCode);
    // Has no fix of its own: for unfinished operations that continuing the print should complete.
    CmdBuf printRecovery(const CmdBuf &command, int flags, int timeout);
    // Returns only with the answer of a repeated command; storage errors that cannot be recovered
    // leave as exceptions.
    CmdBuf storageRecovery(const CmdBuf &command, int flags, int timeout);
    // Catches the driver's own exceptions, so that the error which led here is the one rethrown.
    void diagnosticReads();
    void completionCheck(int command, std::exception_ptr waitFailure);
    void longOperation(const CmdBuf &command, int timeout,
                       const std::vector<std::function<void()>> &waits);
    int modeFlags(Properties &properties) const;
    int checkRegistration(RegistrationType type, long long price, long long quantity, Properties &properties);
    void decodeRegister(Properties &, int number, const CmdBuf &answer);
    void decodeErrorParts(Properties &, const CmdBuf &answer);
    // Writes the last fiscal document into the electronic journal; failures are logged only.
    void journalLastDocument(Properties &);
    virtual void writeLastFiscalDocumentToJournal(Properties &);

    // May be null; `getTrfk` then finds nothing. The tables must outlive the driver, which reads
    // them on each lookup.
    const Tables *tables_;
    Model model_;
    int flags_;
    // Stays 0 until the line width has been set, and `receiptLineWidth` returns it unchecked.
    int lineWidth_ = 0;
    AbstractScannerEventHandler *scanner_ = nullptr;
    // Keep the three ports above `protocol_`: the order of these lines is what decides the order
    // of destruction.
    std::unique_ptr<OvraRegnPinPadPort> pinPad_;
    std::unique_ptr<OvraRegnModemPort> modem_;
    std::unique_ptr<OvraRegnWiFiPort> wifi_;
    std::unique_ptr<OvraProtocol> protocol_;
    std::wstring newSpeed_;
    Settings settings_;
    // Starts as the factory password and changes with each `setMode`. It is sent as 4 BCD bytes,
    // so it can hold at most 8 digits; a longer one fails in `doSetMode` before the mode is reset.
    long long modePassword_;
    // Not owned. A clock given to `setClock` has to live as long as the driver uses it.
    DriverClock *clock_;
    // True while a recovery talks to the register. Set it through the `Recovering` guard, which
    // restores it on an exception too; left set, it would turn off recovery for all later
    // commands.
    bool recovering_ = false;
};

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
