#pragma once
// Enumerations of the driver's public interface. They travel as ints through
// the property table; this header depends on nothing so any caller can take it.
// Fixed to int: the values come from callers as plain ints, outside the
// listed ones too, and are judged where they are used.

namespace Nox {
namespace Regn {

// The factory operator password of the register family (two decimal digits);
// the default of the device setting UserPassword.
constexpr int kFactoryUserPassword = 30;

enum DestinationType : int { DestinationCheque = 0, DestinationPosition = 1 };

enum DiscountType : int { DiscountSumm = 0, DiscountPercent = 1 };

enum Mode : int {
    ModeSelect = 0,
    ModeRegistration = 1,
    ModeXReport = 2,
    ModeZReport = 3,
    ModeProgramming = 4,
    ModeFiscalMemory = 5,
    ModeFiscalStorage = 6,
    ModeAdditional = 7
};

// Receipt kinds follow the registration kinds 1 to 10.
enum ChequeType : int {
    ChequeSale = 1,
    ChequeReturn = 2,
    ChequeAnnulate = 3,
    ChequeBuy = 4,
    ChequeBuyReturn = 5,
    ChequeBuyAnnulate = 6,
    ChequeCorrection = 7,
    ChequeReturnCorrection = 8,
    ChequeBuyCorrection = 9,
    ChequeBuyReturnCorrection = 10
};

enum CashMoveDirection : int { CashIn = 0, CashOut = 1 };

enum BarcodeType : int {
    BarcodeEan8 = 0,
    BarcodeEan13 = 1,
    BarcodeUpcA = 2,
    BarcodeCode39 = 3,
    BarcodeQr = 4,
    BarcodePdf417 = 5,
    BarcodeItf14 = 6,
    BarcodeInterleaved2of5 = 7,
    BarcodeUpcE = 8,
    BarcodeCodabar = 9,
    BarcodeCode93 = 10,
    BarcodeCode128 = 11
};

enum FieldType : int {
    FieldBcd = 0,
    FieldText = 1,
    FieldRaw = 2,
    FieldBinary = 3,
    FieldText866 = 4
};

// The register's own state number of a stored picture, passed through as is.
enum PictureState : int { PictureStateNone = 0 };

enum ScannerMode : int { ScannerOff = 0, ScannerOn = 1 };

enum PinPadMode : int { PinPadOff = 0, PinPadSync = 1, PinPadAsync = 2 };
enum ModemMode : int { ModemOff = 0, ModemSync = 1, ModemAsync = 2 };
enum WiFiMode : int { WiFiOff = 0, WiFiSync = 1, WiFiAsync = 2 };

// Any value but these aligns left.
enum Alignment : int { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

// Where a line goes: 0 the receipt tape, 1 the control tape, 2 both.
enum PrintPurpose : int { PrintReceipt = 0, PrintJournal = 1, PrintBoth = 2 };

enum RegistrationType : int {
    RegStorno = 0,
    RegSale = 1,
    RegReturn = 2,
    RegAnnulate = 3,
    RegBuy = 4,
    RegBuyReturn = 5,
    RegBuyAnnulate = 6,
    RegCorrection = 7,
    RegReturnCorrection = 8,
    RegBuyCorrection = 9,
    RegBuyReturnCorrection = 10
};

enum TaxNumber : int {
    TaxByDepartment = 0,
    TaxVat0 = 1,
    TaxVat10 = 2,
    TaxVat18 = 3,
    TaxNone = 4,
    TaxVat10of110 = 5,
    TaxVat18of118 = 6
};

// The report type number; the register driver names the values it accepts.
typedef int ReportType;

// 6 and above are invalid.
enum FiscalPropertyType : int {
    FiscalHex = 0,
    FiscalByte = 1,
    FiscalWord = 2,
    FiscalDword = 3,
    FiscalUnixTime = 4,
    FiscalString = 5
};

}  // namespace Regn
}  // namespace Nox
