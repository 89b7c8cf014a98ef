/*
 * Names the int values that report an outcome and, separately, the property that caused a failure.
 * The two sets overlap, so a bare number does not tell which one it belongs to: -6 is
 * Result::BadValue but also Param::Name. Every value is written out, so reordering the lines
 * changes nothing, while changing a number changes what callers see.
 */
#pragma once
// Result codes of the driver library. Negative: a failure; the texts are in
// errortexts.cpp. Codes from -3800 down are the register family's own.

namespace Nox {
namespace Result {

// A plain enum with int underneath: codes convert to int without a cast, and the enclosing
// namespace keeps the short names from spreading.
enum Code : int {
    // The one value that is not negative, so a test for less than zero finds each failure listed
    // here.
    Ok = 0,
    NoLink = -1,
    PortUnavailable = -3,
    UserAbort = -5,
    BadValue = -6,
    BadSequence = -10,
    NotEnabled = -11,
    NotSupported = -12,
    LibraryMissing = -13,
    PortBusy = -14,
    BadDeviceData = -15,
    NotInThisMode = -16,
    NoMoreItems = -17,
    NoAnswer = -20,
    LinkLost = -21,
    OutOfMemory = -22,
    InitFailed = -23,
    BadSettings = -24,
    FileError = -25,
    Unknown = -199,

    BadPrice = -3803,
    NoPaper = -3807,
    BadPaymentType = -3816,
    ReturnChequeOpen = -3821,
    WrongPassword = -3825,
    FiscalMemoryLocked = -3842,
    NoSuchDocument = -3855,
    BadRange = -3869,
    NoPrinterLink = -3873,
    ReportInterrupted = -3883,
    ZReportInterrupted = -3894,
    BadRegister = -3901,
    PrinterFailure = -3909,
    StorageFatal = -3913,
    PreviousNotFinished = -3926,
    PictureTooBig = -3931,
    PrintHeadOverheat = -3942,
    CutterFailure = -3943,
    DocPrinterBufferEmpty = -3944,
    DocPrinterBufferFull = -3945,
    TooManyRegistrations = -4020,
    BadTaxSystem = -4021,
    BadTaxRate = -4022,
    BadGoodsCodeType = -4023,
    ExciseNotAllowed = -4024,
    FiscalPropertyFailed = -4025,
    DiscountNotAllowed = -4026,
    RegistrationReportInterrupted = -4027,
    StorageCloseInterrupted = -4028,
    ShiftOpenInterrupted = -4029,
    StateReportInterrupted = -4030,
    ChequeCloseInterrupted = -4031,
    DocumentReadInterrupted = -4032,
    JournalFailed = -4033,
    BadFfdVersion = -4034,
};

}  // namespace Result

// Bad-parameter numbers: the property whose value a failure rejected.
namespace Param {

// Kept apart from the result codes; None, at 0, stands for no property.
enum Number : int {
    None = 0,
    Caption = -3,
    Price = -5,
    Name = -6,
    Quantity = -7,
    Department = -8,
    Summ = -9,
    Password = -19,
    SerialNumber = -32,
    Destination = -34,
    TaxNumber = -40,
    Barcode = -41,
    FieldType = -45,
    PrintPurpose = -65,
    ReceiptBrightness = -76,
    ReceiptFontHeight = -77,
    ReceiptLinespacing = -79,
    JournalBrightness = -86,
    JournalFontHeight = -89,
    JournalLinespacing = -90,
    BarcodeType = -96,
    Scale = -100,
    DiscountType = -111,
    DiscountNumber = -113,
    SystemOperationData = -208,
};

}  // namespace Param
}  // namespace Nox
