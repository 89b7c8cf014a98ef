#pragma once
// The register family's command codes, register numbers and the register's own
// error codes that the driver acts on; each named once.

namespace Nox {
namespace Regn {
namespace Ovra {

// The first byte of every command.
namespace Command {
enum : unsigned char {
    Status = 0x3F,
    Annulate = 0x41,
    Discount = 0x43,
    ShortStatus = 0x45,
    ResetMode = 0x48,
    CloseCheque = 0x4A,
    SetTime = 0x4B,
    PrintLine = 0x4C,
    CashSumm = 0x4D,
    Storno = 0x4E,
    Sale = 0x52,
    EnterMode = 0x56,
    Return = 0x57,
    CancelCheque = 0x59,
    PrintZReport = 0x5A,
    SetDate = 0x64,
    PrintStateReport = 0x67,
    SetPointPosition = 0x69,
    PrintHeader = 0x6C,
    PrintFooter = 0x73,
    ResetDiscount = 0x78,
    LoadLine = 0x7E,
    PrintBuffer = 0x7F,
    FormattedText = 0x87,
    PrintGraphicLine = 0x8E,
    RawData = 0x8F,
    ReadRegister = 0x91,
    OpenCheque = 0x92,
    ChequeCopy = 0x95,
    Payment = 0x99,
    OpenShift = 0x9A,
    StornoPayment = 0x9B,
    StorageRegistrationReport = 0xA6,
    StorageCloseReport = 0xA7,
    BeginDocument = 0xB0,
    SummTax = 0xB8,
    StornoTax = 0xB9,
    DiscountByNumber = 0xBA,
    WriteFiscalProperty = 0xE8,
    // The fiscal-storage models' own.
    StorageCommand = 0xA4,
    SetSerialNumber = 0x61,
    OldPosition = 0xE6,
    OldStorno = 0xE7,
    ReadFiscalProperty = 0xE9,
    BeginPosition = 0xEA,
    Position = 0xEB,
    ContinuePrint = 0xEE,
};
}

// Registers read with ReadRegister.
namespace Register {
enum : int {
    ChequeState = 19,
    LineWidths = 24,
    DiagnosticParts = 50,
    LastCommand = 55,  // also the fiscal storage's state after StorageError
    DiagnosticState = 64,
    // The fiscal-storage models' own.
    ShiftState = 18,
    StorageSerial = 47,
    FfdVersion = 54,
    TaxNumbering = 59,
};
}

// Errors of the register that start a recovery.
namespace DeviceError {
enum : int { ZReportInterrupted = 26, StorageError = 0xEE };
}

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
