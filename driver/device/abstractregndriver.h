/*
 * Defines a purely abstract contract for driving a receipt register together with its pin pad,
 * modem, WiFi and scanner channels. Nothing is stored or implemented here: a concrete driver
 * supplies the operations, and callers reach them through a base pointer or reference. A device
 * command typically takes the caller's property table and returns an int, while further results
 * come back through non-const reference parameters. The table is handed over with the call, so the
 * interface itself ties no driver to one table.
 */
#pragma once

#include "regntypes.h"
#include "settings.h"

#include <string>

namespace Nox {

// Forward declarations are enough because this header uses these types only through pointers and
// references. Code that calls into such an object or deletes it needs the full definition.
class AbstractErrorHandler;
class AbstractScannerEventHandler;

namespace Graphic {
class Picture;
}

namespace Regn {

class AbstractRegnPort;

namespace Reports {
class AbstractReport;
}

// The register driver interface: one operation per command of the driver
// object, each reading its inputs from and writing its results into the
// driver object's property table. The order of the operations is the order of
// the virtual table, which the slot-order test checks.
class AbstractRegnDriver
{
public:
    // Virtual so that deleting a driver through this base type runs the destructor of the
    // implementation.
    virtual ~AbstractRegnDriver() {}

    virtual std::wstring enabledProtocols() const = 0;
    // The raw pointer says nothing about ownership; settle who deletes the handler from the
    // implementation before changing its lifetime.
    virtual void setErrorHandler(AbstractErrorHandler *) = 0;
    virtual bool isFlag(int bits) const = 0;
    virtual bool isModel(int model) const = 0;
    virtual bool canPrintTextDblWidth() const = 0;
    // Returns a bool where the device commands return an int, so the two kinds of result cannot be
    // tested in the same way.
    virtual bool enable(int how) = 0;
    virtual bool isEnable() const = 0;
    virtual int state(Properties &) = 0;
    virtual int info(Properties &) = 0;
    // Takes no property table, so the int is the only thing handed back; the settings arrive as a
    // const reference.
    virtual int setSettings(const Settings &) = 0;
    virtual int beep(Properties &) = 0;
    virtual int sound(int frequency, int duration, Properties &) = 0;
    virtual int openDrawer(Properties &) = 0;
    virtual int advancedOpenDrawer(Properties &) = 0;
    virtual int cut(int type, Properties &) = 0;
    virtual int testConnector(int connector, Properties &) = 0;
    virtual int resetMode(Properties &) = 0;
    virtual int setMode(Mode mode, Properties &) = 0;
    // Day comes first and year last. All three are plain ints, so a call in year-month-day order
    // compiles and passes the year as the day.
    virtual int setDate(int day, int month, int year, Properties &) = 0;
    virtual int setTime(int hour, int minute, int second, Properties &) = 0;
    virtual int setSerialNumber(const std::wstring &, Properties &) = 0;
    // The total comes back through the reference; the returned int is a separate result and must
    // not be read as the amount.
    virtual int summ(long long &, Properties &) = 0;
    // The flags precede the amount. Swapping them still compiles, and the amount would then be
    // narrowed to an int.
    virtual int moveCash(CashMoveDirection, int flags, long long amount, Properties &) = 0;
    // The sum is passed by value, while remainder and change are two neighbouring references of
    // one type: swapping them compiles and exchanges the results. Both need long long variables,
    // since an int cannot bind to them.
    virtual int payment(int flags, int type, long long sum, long long &remainder, long long &change, Properties &) = 0;
    virtual int stornoPayment(int flags, int type, long long sum, long long &remainder, long long &change, Properties &) = 0;
    virtual int beginDocument(Properties &) = 0;
    virtual int openSession(int flags, const std::wstring &text, Properties &) = 0;
    // The table comes first here, unlike in the other commands with arguments, and the three
    // numbers after it are interchangeable to the compiler.
    virtual int getRegister(Properties &, int number, int parameter1, int parameter2) = 0;
    // Price and quantity are integers, so fractions must be scaled before the call: a double of
    // 1.5 would arrive as 1.
    virtual int registration(RegistrationType, long long price, long long quantity, Properties &) = 0;
    // Has the same parameter list as registration, so a caller can switch between the two without
    // touching its arguments.
    virtual int registrationTest(RegistrationType, long long price, long long quantity, Properties &) = 0;
    virtual int cancelCheque(Properties &) = 0;
    virtual int report(ReportType, Properties &) = 0;
    virtual int openCheque(int flags, ChequeType, Properties &) = 0;
    virtual int closeCheque(int flags, int paymentType, Properties &) = 0;
    virtual int discount(int flags, DiscountType, int sign, long long sum, Properties &) = 0;
    virtual int printHeader(Properties &) = 0;
    virtual int printFooter(Properties &) = 0;
    virtual int printText(const std::wstring &, Properties &) = 0;
    virtual int printPicture(Nox::Graphic::Picture &, int, Properties &) = 0;
    virtual int printBarcode(const std::wstring &, BarcodeType, Properties &) = 0;
    virtual int printSoftBarcode(Nox::Graphic::Picture &, Properties &) = 0;
    // Values travel as double here, whereas the money parameters are long long; do not route
    // amounts through this type by habit.
    virtual int setValue(double value, int number, Properties &) = 0;
    virtual int value(double &, int number, Properties &) = 0;
    // The const covers the driver object only. The table is still a non-const reference, so a
    // query may write to it.
    virtual bool isValueSupported(int number, Properties &) const = 0;
    virtual int valueMapping(std::wstring &, int number, Properties &) = 0;
    virtual int setCaption(const std::wstring &, int number, Properties &) = 0;
    virtual int caption(std::wstring &, int number, Properties &) = 0;
    virtual bool isCaptionSupported(int number, Properties &) const = 0;
    virtual int setPointPosition(int, Properties &) = 0;
    virtual int summTax(long long sum, DestinationType, int taxNumber, Properties &) = 0;
    virtual int stornoTax(long long sum, int taxNumber, Properties &) = 0;
    virtual int fiscalization(Properties &) = 0;
    virtual int techZero(Properties &) = 0;
    virtual int resetSummary(Properties &) = 0;
    virtual int setTableField(int table, int row, int field, FieldType, const std::wstring &, Properties &) = 0;
    // Mirrors setTableField: the field travels as text in both directions, with FieldType passed
    // beside it, but here the string is the output.
    virtual int tableField(int table, int row, int field, FieldType, std::wstring &, Properties &) = 0;
    virtual int runCommand(const std::wstring &command, std::wstring &answer, Properties &) = 0;
    virtual int resetLastDiscount(Properties &) = 0;
    virtual int initTables(Properties &) = 0;
    virtual int eklzStatus(long long &, Properties &) = 0;
    virtual int eklzActivate(Properties &) = 0;
    virtual int eklzCloseArchive(Properties &) = 0;
    virtual int fiscalRange(Properties &) = 0;
    // Hands back an object instead of an int, so a result code cannot come through the return
    // value. The pointer type does not show who deletes the report.
    virtual Reports::AbstractReport *beginReport(ReportType, Properties &, bool) = 0;
    // The int is a reference here, so the callee can hand a number back; downloadPicture takes its
    // int by value.
    virtual int uploadPicture(Nox::Graphic::Picture &, int &, Properties &) = 0;
    virtual int downloadPicture(Nox::Graphic::Picture &, int, Properties &) = 0;
    virtual int printPictureFromMemory(int, int, Properties &) = 0;
    virtual int printBarcodeFromMemory(int, Properties &) = 0;
    virtual int pictureArrayStatus(int &, PictureState &, int &, Properties &) = 0;
    virtual int pictureStatus(int, PictureState &, int &, int &, Properties &) = 0;
    virtual int deleteLastPicture(Properties &) = 0;
    virtual int clearPictureArray(Properties &) = 0;
    virtual int clearBarcodeArray(Properties &) = 0;
    virtual int deleteLastBarcode(Properties &) = 0;
    virtual int downloadBarcode(std::wstring &, int, Properties &) = 0;
    virtual int addTextField(const std::wstring &, Properties &) = 0;
    virtual int printFormattedText(const std::wstring &, Properties &) = 0;
    // The pointer carries no length of its own, so count must not exceed the bytes readable behind
    // it.
    virtual int writeRawData(const unsigned char *, int count, Properties &) = 0;
    virtual int updateChequeLineWidth(Properties &) = 0;
    virtual int updateChequeState(Properties &) = 0;
    virtual int updatePointPosition(Properties &) = 0;
    virtual int lastError(Properties &) = 0;
    virtual int demoPrint(Properties &) = 0;
    virtual int poweroff(Properties &) = 0;
    virtual int openDirectory(const std::wstring &, Properties &) = 0;
    virtual int readDirectory(std::wstring &, int &, Properties &) = 0;
    virtual int closeDirectory(Properties &) = 0;
    virtual int openFile(const std::wstring &, Properties &) = 0;
    virtual int closeFile(Properties &) = 0;
    virtual int deleteFile(const std::wstring &, Properties &) = 0;
    virtual int writeFile(int &, const std::wstring &, Properties &) = 0;
    // Two int references surround the text. They have the same type, so a swapped call compiles
    // and mixes up the results.
    virtual int readFile(int &, std::wstring &, int &, Properties &) = 0;
    virtual int printLastChequeCopy(Properties &) = 0;
    virtual void setScannerMode(int) = 0;
    virtual void setPinPadMode(int) = 0;
    virtual void setModemMode(int) = 0;
    virtual void setScannerEventHandler(AbstractScannerEventHandler *) = 0;
    virtual AbstractRegnPort *pinPadDevice() = 0;
    virtual AbstractRegnPort *modemDevice() = 0;
    virtual int powerPinPad(bool, Properties &) = 0;
    virtual int powerModem(bool, Properties &) = 0;
    virtual int writeToPinPad(const std::wstring &, Properties &) = 0;
    virtual int writeToModem(const std::wstring &, Properties &) = 0;
    // The text takes the place of the usual int, so a failure cannot be told by a code in the
    // return value.
    virtual std::wstring readFromPinPad(int size, Properties &) = 0;
    virtual std::wstring readFromModem(int size, Properties &) = 0;
    virtual int openModem(const std::wstring &address, int port, Properties &) = 0;
    virtual int closeModem(Properties &) = 0;
    virtual int openPinPad(Properties &) = 0;
    virtual int closePinPad(Properties &) = 0;
    virtual int modemStatus(Properties &) = 0;
    virtual int pinPadStatus(Properties &) = 0;
    virtual int deviceMetrics(Properties &) = 0;
    virtual int currentStatus(Properties &) = 0;
    virtual int currentMode(Properties &) = 0;
    // Takes no table, so the number itself is the whole result.
    virtual long long lastSummary() = 0;
    virtual int eklzKpk(Properties &) = 0;
    virtual int writeFiscalProperty(Properties &) = 0;
    virtual int readFiscalProperty(Properties &) = 0;
    virtual int runFNCommand(const std::wstring &, std::wstring &, Properties &) = 0;
    virtual int uploadBarcode(const std::wstring &, BarcodeType, Properties &) = 0;
    virtual int barcodeArrayStatus(int &, int &, Properties &) = 0;
    virtual std::wstring newSpeed() const = 0;
    virtual int getUnitVersion(int unit, Properties &) = 0;
    virtual int addFiscalProperty(Properties &) = 0;
    virtual int resetFiscalProperties(Properties &) = 0;
    // The WiFi operations stand apart from their pin pad and modem counterparts. Moving them up
    // beside those would renumber the slots in between.
    virtual void setWiFiMode(int) = 0;
    virtual AbstractRegnPort *wiFiDevice() = 0;
    virtual int writeToWiFi(const std::wstring &, Properties &) = 0;
    virtual std::wstring readFromWiFi(int size, Properties &) = 0;
    virtual int wiFiStatus(Properties &) = 0;
    virtual int openWiFi(const std::wstring &address, int port, Properties &) = 0;
    virtual int closeWiFi(Properties &) = 0;
    virtual int powerWiFi(bool, Properties &) = 0;
    // Six neighbouring ints, day first and second last; the compiler catches no mix-up among them.
    virtual int setDateTime(int day, int month, int year, int hour, int minute, int second, Properties &) = 0;
    virtual int continuePrint(Properties &) = 0;
    virtual int addTextAttribute(Properties &) = 0;
    virtual int addFormattedTextAttribute(Properties &) = 0;
    virtual int systemOperation(Properties &) = 0;
    // The last slot. A new operation goes after it: one inserted higher up shifts the later slots,
    // and a separately built caller would then reach the wrong operation.
    virtual int getJournalStatus(Properties &) = 0;
};

}  // namespace Regn
}  // namespace Nox
