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
    OldPosition = 0xE6,
    OldStorno = 0xE7,
    ReadFiscalProperty = 0xE9,
    BeginPosition = 0xEA,
    Position = 0xEB,
    ContinuePrint = 0xEE,
    // Settings tables, pictures, barcodes and memory-card files.
    ReadField = 0x46,
    WriteField = 0x50,
    ReadBarcode = 0x79,
    ReadBarcodeText = 0x7A,
    DeleteBarcodes = 0x7B,
    PrintBarcodeFromMemory = 0x7C,
    MemoryStatus = 0x7D,  // then 0x01 barcodes, 0x02 pictures
    PictureLine = 0x86,
    DeletePictures = 0x8A,
    LoadPictureLine = 0x8B,
    PictureMemoryStatus = 0x8C,
    PrintPictureFromMemory = 0x8D,
    PictureInfo = 0x90,
    ClosePicture = 0x9E,
    StartPictureDownload = 0x9F,
    Barcode = 0xC1,
    BarcodeMore = 0xC2,
    OpenFile = 0xC6,
    ReadFile = 0xC7,
    WriteFile = 0xC8,
    CloseFile = 0xC9,
    DeleteFile = 0xCA,
    OpenDirectory = 0xCB,
    ReadDirectory = 0xCC,
    CloseDirectory = 0xCD,
    // State, settings, reports, service and device data.
    TestConnector = 0x01,
    Beep = 0x47,
    CashIn = 0x49,
    CashOut = 0x4F,
    ClearTape = 0x54,
    LastSummary = 0x58,
    SetSerialNumber = 0x61,
    Fiscalization = 0x62,
    FiscalRange = 0x63,
    FiscalMemoryByDates = 0x65,
    FiscalMemoryByShifts = 0x66,
    TechZero = 0x6B,
    InitTables = 0x71,
    Cut = 0x75,
    ResetSummary = 0x77,
    OpenDrawer = 0x80,
    ServicePrint = 0x82,
    FirmwareSize = 0x83,
    FirmwareData = 0x84,
    PulseDrawer = 0x85,
    Sound = 0x88,
    UnitFirmwareSize = 0x9C,
    UnitVersion = 0x9D,
    DeviceMetrics = 0xA5,
    EklzActivationTotals = 0xA8,
    EklzShiftTotals = 0xA9,
    EklzShiftTape = 0xAA,
    EklzDocument = 0xAB,
    EklzByDates = 0xAC,
    EklzByShifts = 0xAD,
    EklzStatus = 0xAE,
    EklzKpk = 0xAF,
    PrintDocument = 0xB6,
    ControlTape = 0xB7,
    CardReport = 0xC0,
    JournalLine = 0xC3,
    PowerOff = 0xCE,
    SetDateTime = 0xED,
    ElectronicJournal = 0xEF,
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
    CashInTotal = 4,
    CashOutTotal = 5,
    Shift = 18,
    SerialNumber = 22,
    FfdVersions = 54,
    // The fiscal-storage models' own.
    StorageSerial = 47,
    LastDocument = 52,
    LastShift = 53,
    TaxNumbering = 59,
};
}

// Errors of the register that start a recovery.
namespace DeviceError {
enum : int { ZReportInterrupted = 26, StorageError = 0xEE };
}

// Captions that hold passwords: their text never reaches a log or a dump.
bool isPasswordCaption(int number);

}  // namespace Ovra
}  // namespace Regn
}  // namespace Nox
