#pragma once
// The driver object behind the library's public interface: the property table,
// the device settings, the register driver built from them and the result of
// the last operation.

#include "fiscalproperty.h"
#include "iregn.h"
#include "noxerror.h"
#include "propertyid.h"
#include "regnaccessorlists.h"
#include "regnintgetters.h"
#include "regnpassthrough.h"
#include "regnports.h"
#include "regnreceiptlist.h"
#include "regnsetters_int.h"
#include "reports.h"
#include "settings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Nox {
class FormdeckLib;
namespace Regn {

class AbstractRegnDriver;
class AbstractRegnPort;

class Regn : public IRegn
{
public:
    static constexpr const wchar_t *kVersion = L"9.12.3.6332";
    static constexpr const wchar_t *kDriverName = L"Овра: Драйвер ККТ";
    // The settings text version this library writes; older ones are migrated.
    static constexpr int kSettingsVersion = 5;
    // The default register address: private, and never enabled by a test.
    static constexpr const wchar_t *kDefaultIPAddress = L"192.168.137.111";

    Regn();
    ~Regn() override;
    Regn(const Regn &) = delete;
    Regn &operator=(const Regn &) = delete;

    // Base interface.
    int put_AndroidContext(void *context) override;
    int get_Version(wchar_t *buffer, int size) override;
    int get_DriverName(wchar_t *buffer, int size) override;
    int get_DeviceEnabled(int *enabled) override;
    int put_DeviceEnabled(int enabled) override;
    int get_ResultCode(int *code) override;
    int get_ResultDescription(wchar_t *buffer, int size) override;
    int get_BadParam(int *param) override;
    int get_BadParamDescription(wchar_t *buffer, int size) override;
    int get_ApplicationHandle(void **handle) override;
    int put_ApplicationHandle(void *handle) override;
    int get_DeviceSettings(wchar_t *buffer, int size) override;
    int put_DeviceSettings(const wchar_t *settings) override;
    int get_DeviceSingleSetting(const wchar_t *name, wchar_t *buffer, int size) override;
    int put_DeviceSingleSetting(const wchar_t *name, const wchar_t *value) override;
    int get_DeviceSingleSetting(const wchar_t *name, int *value) override;
    int put_DeviceSingleSetting(const wchar_t *name, int value) override;
    int get_DeviceSingleSetting(const wchar_t *name, double *value) override;
    int put_DeviceSingleSetting(const wchar_t *name, double value) override;
    int get_DeviceSingleSettingMapping(const wchar_t *name, wchar_t *buffer, int size) override;
    int ApplySingleSettings() override;
    int ResetSingleSettings() override;
    int put_ErrorHandler(AbstractErrorHandler *handler) override;

    const void *get_ReleaseFunction() override;

    // Device commands.
    int Beep() override;
    int Sound() override;
    int OpenDrawer() override;
    int AdvancedOpenDrawer() override;
    int PartialCut() override;
    int FullCut() override;
    int SetMode() override;
    int ResetMode() override;
    int PrintLastCheckCopy() override;
    int GetDeviceMetrics() override;
    int GetCurrentMode() override;
    int GetCurrentStatus() override;
    int GetStatus() override;
    int GetLastSummary() override;
    int GetUnitVersion() override;
    int ContinuePrint() override;
    int Feed() override;
    int FlushBuffer() override;
    int ClearOutput() override;
    int BeginAdd() override;
    int SetRecord() override;
    int EndAdd() override;
    int get_InfoLine(wchar_t *buffer, int size) override;

    // Log controls.
    int put_LogLvl(int level) override;
    int get_LogLvl(int *level) override;
    int SetLogLvl() override;
    int ResetLogLvl() override;
    int put_LogMessage(const wchar_t *text) override;
    int WriteLog() override;

    // Receipts, discounts, taxes, payments, cash and registers.
#define REGN_DECLARE_REGISTRATION(name, kind) int name() override;
    REGN_REGISTRATION_COMMANDS(REGN_DECLARE_REGISTRATION)
#undef REGN_DECLARE_REGISTRATION
#define REGN_DECLARE_RECEIPT(name) int name() override;
    REGN_RECEIPT_COMMANDS(REGN_DECLARE_RECEIPT)
#undef REGN_DECLARE_RECEIPT

    // Text, picture, barcode and service commands that pass straight to the
    // register driver.
#define REGN_DECLARE_PASS_THROUGH(command, operation) int command() override;
    REGN_PASS_THROUGH_COMMANDS(REGN_DECLARE_PASS_THROUGH)
#undef REGN_DECLARE_PASS_THROUGH

    // Text printing.
    int PrintString() override;
    int PrintFormattedText() override;
    int AddTextField() override;

    // Pictures and barcodes, and the register's memories of them.
    int PrintBarcode() override;
    int AddBarcode() override;
    int GetBarcode() override;
    int PrintBarcodeByNumber() override;
    int GetBarcodeArrayStatus() override;
    int PrintPicture() override;
    int AddPicture() override;
    int AddPictureFromFile() override;
    int GetPicture() override;
    int PrintPictureByNumber() override;
    int GetPictureArrayStatus() override;
    int GetPictureStatus() override;

    // Service, clock and fiscal-memory commands; the checked date and time
    // setters work without a device.
    int SetDate() override;
    int SetTime() override;
    int SetDateTime() override;
    int SetSerialNumber() override;
    int EKLZGetStatus() override;
    int TestConnector() override;
    int put_Date(int day, int month, int year) override;
    int put_DateEnd(int day, int month, int year) override;
    int put_Time(int hour, int minute, int second) override;
    int put_TimeEnd(int hour, int minute, int second) override;

    // Text, amount and status accessors: the members of the lists in
    // regnaccessorlists.h, then those that differ from their list's form.
#define REGN_DECLARE_TEXT_GETTER(name, ...) int name(wchar_t *buffer, int size) override;
#define REGN_DECLARE_TEXT_SETTER(name, ...) int name(const wchar_t *text) override;
#define REGN_DECLARE_DOUBLE_GETTER(name, ...) int name(double *value) override;
#define REGN_DECLARE_DOUBLE_SETTER(name, ...) int name(double value) override;
#define REGN_DECLARE_INT_GETTER(name, ...) int name(int *value) override;
#define REGN_DECLARE_INT_SETTER(name, ...) int name(int value) override;
    REGN_TEXT_GETTERS(REGN_DECLARE_TEXT_GETTER)
    REGN_TEXT_SETTERS(REGN_DECLARE_TEXT_SETTER)
    REGN_AMOUNT_GETTERS(REGN_DECLARE_DOUBLE_GETTER)
    REGN_FINITE_AMOUNT_SETTERS(REGN_DECLARE_DOUBLE_SETTER)
    REGN_BOUNDED_AMOUNT_SETTERS(REGN_DECLARE_DOUBLE_SETTER)
    REGN_BIT_GETTERS(REGN_DECLARE_INT_GETTER)
    REGN_PAPER_GETTERS(REGN_DECLARE_INT_GETTER)
    REGN_MODE_BIT_SETTERS(REGN_DECLARE_INT_SETTER)
    REGN_STATUS_FLAG_GETTERS(REGN_DECLARE_INT_GETTER)
    REGN_WIFI_GETTERS(REGN_DECLARE_INT_GETTER)
#undef REGN_DECLARE_TEXT_GETTER
#undef REGN_DECLARE_TEXT_SETTER
#undef REGN_DECLARE_DOUBLE_GETTER
#undef REGN_DECLARE_DOUBLE_SETTER
#undef REGN_DECLARE_INT_GETTER
#undef REGN_DECLARE_INT_SETTER
    int put_Caption(const wchar_t *text) override;
    int put_TaxPassword(const wchar_t *text) override;
    int get_FontDblHeight(int *value) override;
    int put_FiscalPropertyPrint(int value) override;

private:
    // Building blocks of the text, amount and status accessors.
    enum class DecimalPlaces { Two, OfAmounts, OfQuantities };
    // Refuses with -6 and the bad parameter a value that is not a finite number.
    int setFiniteAmount(const char *name, PropertyId::Id id, double value, int badParam);
    // Refuses with the code a value outside what ten digits with the decimal
    // places hold (from 0 up, or from minus the bound with two fixed places).
    int setBoundedAmount(const char *name, PropertyId::Id id, double value, DecimalPlaces places, int code);
    int getBit(const char *name, PropertyId::Id id, int bit, bool whenClear, int *out);
    int getPaperSensor(const char *name, int bit, int *out);
    int setModeBit(const char *name, int bit, bool setWhenZero, int value);

public:

    // Integer accessors.
#define REGN_DECLARE_INT_GETTER(name) int get_##name(int *value) override;
    REGN_INT_GETTERS(REGN_DECLARE_INT_GETTER)
    REGN_RESULT_GETTERS(REGN_DECLARE_INT_GETTER)
#undef REGN_DECLARE_INT_GETTER
    int get_Date(int *day, int *month, int *year) override;
    int get_Time(int *hour, int *minute, int *second) override;
    int get_DateEnd(int *day, int *month, int *year) override;
    int get_TimeEnd(int *hour, int *minute, int *second) override;
    int get_ValueIsSupported(int *value) override;
    int get_CaptionIsSupported(int *value) override;
    int put_PrintCheck(int value) override;
    int put_UserPassword(const wchar_t *value) override;

    // The driver's state, handles and descriptive texts.
    int get_CaptionName(wchar_t *buffer, int size) override;
    int get_ValueName(wchar_t *buffer, int size) override;
    int get_ValueMapping(wchar_t *buffer, int size) override;
    int get_BufferedPrint(int *value) override;
    int put_BufferedPrint(int value) override;
    int put_ScannerEventHandler(Nox::AbstractScannerEventHandler *handler) override;
    int get_PinPadDevice(void **out) override;
    int get_ModemDevice(void **out) override;
    int get_HasNotSendedDocs(int *value) override;
    int get_WiFiDevice(void **out) override;
    int get_WiFiAddress(wchar_t *buffer, int size) override;

    // The settings dialog of the outside library, on a disabled device.
    int ShowProperties() override;

    // Fiscal properties, reports, tables, values and captions, raw commands
    // and memory-card files.
    int AddFiscalProperty() override;
    int BeginFormFiscalProperty() override;
    int EndFormFiscalProperty() override;
    int WriteFiscalProperty() override;
    int ReadFiscalProperty() override;
    int ResetFiscalProperties() override;
    int RunFNCommand() override;
    int Report() override;
    int BeginReport() override;
    int GetRecord() override;
    int EndReport() override;
    int GetTableField() override;
    int SetTableField() override;
    int GetValue() override;
    int SetValue() override;
    int GetCaption() override;
    int SetCaption() override;
    int RunCommand() override;
    int WriteData() override;
    int OpenDirectory() override;
    int ReadDirectory() override;
    int CloseDirectory() override;
    int OpenFile() override;
    int ReadFile() override;
    int WriteFileToSD() override;
    int CloseFile() override;
    int DeleteFileFromSD() override;

    // The pin pad, modem and Wi-Fi commands.
    int PowerOnPinPad() override;
    int PowerOffPinPad() override;
    int OpenPinPad() override;
    int ClosePinPad() override;
    int WritePinPad() override;
    int ReadPinPad() override;
    int GetPinPadStatus() override;
    int PowerOnModem() override;
    int PowerOffModem() override;
    int OpenModem() override;
    int CloseModem() override;
    int WriteModem() override;
    int ReadModem() override;
    int GetModemStatus() override;
    int PowerOnWiFi() override;
    int PowerOffWiFi() override;
    int OpenWiFi() override;
    int CloseWiFi() override;
    int WriteWiFi() override;
    int ReadWiFi() override;
    int GetWiFiStatus() override;

private:
    using TunnelPower = int (AbstractRegnDriver::*)(bool, Properties &);
    using TunnelWrite = int (AbstractRegnDriver::*)(const std::wstring &, Properties &);
    using TunnelRead = std::wstring (AbstractRegnDriver::*)(int, Properties &);
    using TunnelOpen = int (AbstractRegnDriver::*)(const std::wstring &, int, Properties &);
    // The command frame, except that a command that needs the register driver
    // gives -1 without one, before the enabled test and with no failure stored.
    int tunnelCommand(const char *name, bool needsDriver, const std::function<void()> &body);
    int tunnelPower(const char *name, TunnelPower operation, bool on);
    // Bytes from CommandBuffer; none: nothing sent.
    int tunnelWrite(const char *name, TunnelWrite operation, bool needsDriver);
    // At most ReadSize bytes of those received, into AnswerBuffer and their count into ReadSize.
    int tunnelRead(const char *name, TunnelRead operation, bool needsDriver);
    int tunnelOpen(const char *name, TunnelOpen operation, PropertyId::Id address, PropertyId::Id port);

public:
    // The display and input ports over this object.
    int get_ClsPtr(void **out) override;
    int get_ScannerPortHandler(void **out) override;

private:
    DisplayPort displayPort_{this};
    InputPort inputPort_{this};

private:
    // A command given as spaced hexadecimal text in CommandBuffer, its answer
    // left in AnswerBuffer; a register error in the answer fails the command
    // after the answer is stored.
    using PassThrough = int (AbstractRegnDriver::*)(const std::wstring &, std::wstring &, Properties &);
    int passThrough(const char *name, PassThrough operation);

    // Between BeginFormFiscalProperty and a successful EndFormFiscalProperty.
    bool formingFiscalProperty_ = false;
    std::vector<FiscalProperty> formedFiscalProperties_;
    // The open device data report.
    std::unique_ptr<Reports::AbstractReport> report_;

public:

    // Integer setters of print layout, barcodes, device channels, receipts and reports.
#define REGN_DECLARE_INT_SETTER(member, id, form) int put_##member(int value) override;
    REGN_INT_SETTERS(REGN_DECLARE_INT_SETTER)
#undef REGN_DECLARE_INT_SETTER

    // Tests only: the property table, for inputs whose setters are not built
    // and outputs whose getters are not.
    Properties &testProperties() { return properties_; }
    AbstractRegnDriver *testDriver() const { return driver_.get(); }

protected:
    // The accessor frame, one helper per form; every accessor is one call.
    // Each writes the entry line with the operation's name (as declared);
    // setters clear the result record first, getters never do; the property
    // access runs guarded (driver failures and lack of memory give -1).
    // Protected so that tests can reach each form directly.

    // get_X(int *): the property read as an integer; a null out gives 0.
    int getInt(const char *name, PropertyId::Id id, int *out);
    // get_X(int *): the property read as a flag, 1 or 0.
    int getFlag(const char *name, PropertyId::Id id, int *out);
    // get_X(double *): the property read as floating-point.
    int getDouble(const char *name, PropertyId::Id id, double *out);
    // get_X(wchar_t *, int): the property's text up to its first NUL; gives the size it needs.
    int getText(const char *name, PropertyId::Id id, wchar_t *buffer, int size);
    // put_X(int): stores the integer.
    int setInt(const char *name, PropertyId::Id id, int value);
    // put_X(int): stores value != 0 as "1" or "0".
    int setFlag(const char *name, PropertyId::Id id, int value);
    // put_X(double): stores the number ("%lf").
    int setDouble(const char *name, PropertyId::Id id, double value);
    // put_X(const wchar_t *): stores a copy; null is the empty text; the entry
    // line shows it with control characters escaped.
    int setText(const char *name, PropertyId::Id id, const wchar_t *text);
    // get_X(int *, int *, int *): each out that is not null takes its
    // property as an integer, in order.
    int getInts(const char *name, const PropertyId::Id (&ids)[3], int *first, int *second, int *third);
    // get_X(void **): one of the register driver's tunnelled ports; without
    // a register driver nothing is written.
    int getPort(const char *name, void **out, AbstractRegnPort *(AbstractRegnDriver::*port)());

    // Building blocks for members that differ from the forms (several
    // out-pointers, a range check, a value that comes from elsewhere).
    // Entry line, then read() guarded; its result goes to *out only after
    // it succeeded. A null out gives 0 and reads nothing.
    template <class T, class Read>
    int getValue(const char *name, T *out, Read &&read);
    // Entry line, then the text that read() gives copied guarded into the
    // buffer; the size the whole text needs.
    template <class Read>
    int getTextOf(const char *name, wchar_t *buffer, int size, Read &&read);
    // Entry line, then work() guarded; for getters with their own tests of
    // the out-pointers. work() returns the result.
    template <class Work>
    int getter(const char *name, Work &&work);
    // Entry line (the value as given: int, double or text; nothing for a
    // password), record cleared, then store() guarded; 0 on success.
    template <class Store>
    int setter(const char *name, Store &&store);
    template <class Store>
    int setter(const char *name, int value, Store &&store);
    template <class Store>
    int setter(const char *name, double value, Store &&store);
    template <class Store>
    int setter(const char *name, const wchar_t *text, Store &&store);
    // The entry of the property table (grows the table past its end).
    Value &entry(PropertyId::Id id) { return properties_(id); }
    bool hasDriver() const { return driver_ != nullptr; }

    // Entry lines of level 3.
    void logEntry(const char *name);
    void logEntry(const char *name, int value);
    void logEntry(const char *name, double value);
    void logEntry(const char *name, const wchar_t *text);
    void logEntry(const char *name, const void *pointer);

private:
    // One caller thread at a time. A call that meets another thread's call
    // still running is refused before it touches anything: it gives -1 (a
    // text getter leaves an empty text) and that thread reads -14 as its
    // result until its next call that clears or stores a result. The running
    // thread's own nested calls (a handler called back during its exchange)
    // pass. Refusing, not waiting: a wait could deadlock with a handler the
    // poll thread runs while the caller stops that thread.
    class Admission;
    int refuse(const char *name);
    int refuse(const wchar_t *name);
    int refuseText(const char *name, wchar_t *buffer, int size);
    // The result record cleared, and this thread's refusal mark with it.
    void resetResult();
    void forgetRefusal();
    // This thread's last call here was refused and nothing cleared that yet.
    bool refusedHere() const;
    // The result this thread reads: -14 after its refused call, else the record.
    const RegnError &result() const;
    std::atomic<std::thread::id> caller_{};
    int callDepth_ = 0;
    // Marks refusals; an address could be reused by a later object.
    static unsigned long long newSerial();
    const unsigned long long serial_ = newSerial();

    // The command frame: entry line, error reset, enabled test, then the body
    // under the failure handling.
    template <class Body>
    int command(const char *name, Body &&body);
    // The failure handling alone: driver failures and lack of memory are
    // stored and give -1; anything else is logged and passed on.
    template <class Body>
    int guarded(Body &&body);
    void storeFailure(const Exception &e);
    void storeOutOfMemory();
    // The dialog library, loaded through the SearchDir folders.
    FormdeckLib &gui();

    // Text, pictures and service: a frame without the enabled test, for the
    // commands whose line-width refresh makes that test.
    template <class Body>
    int refreshedCommand(const char *name, Body &&body);
    // Re-reads the receipt line widths; -11 when a driver exists and the
    // device is not enabled, nothing without a driver.
    void refreshLineWidth();
    // A date or time group: its three members checked, then stored together.
    struct ClockGroup;
    int putClockGroup(const ClockGroup &group, int first, int second, int third);

    bool isEnable() const;
    bool enable(int state);
    void info();
    int checkMode(int force);
    int deviceCommand(const char *name, int (AbstractRegnDriver::*operation)(Properties &));

    // Receipts and payments: the frame of the commands that make their own
    // enabled test, the registrations' common body, the refreshes of what
    // the register holds and the amounts read from the property table.
    int selfTestedCommand(const char *name, const std::function<void()> &body);
    void registration(RegistrationType kind);
    void updateChequeState();
    void updatePointPosition();
    int testFlag();
    void discount(bool charge);
    void payment(bool storno);
    void moveCash(CashMoveDirection direction);

    // Settings.
    void setSettingDefaults();
    void applySettingsAndResetSingle();
    void checkSettings(const Settings &candidate) const;
    std::wstring mapping(const std::wstring &name, bool &known) const;
    static std::wstring maskedText(const Settings &settings);

    void *applicationHandle_ = nullptr;
    Settings settings_;
    Settings singleSettings_;
    Properties properties_;
    std::unique_ptr<AbstractRegnDriver> driver_;
    RegnError error_;
    AbstractErrorHandler *errorHandler_ = nullptr;
    AbstractScannerEventHandler *scannerHandler_ = nullptr;
    bool configured_ = false;
    // Whether the register's decimal places were set for this driver.
    bool pointPositionSet_ = false;
};

}  // namespace Regn
}  // namespace Nox
