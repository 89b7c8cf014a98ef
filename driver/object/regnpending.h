#pragma once
// The operations of the public interface that are not built yet. Each answers
// the shared "not yet built" result (Regn::notYetBuilt). When one is built,
// remove its line here and declare and define it with the object.

// X(name, (argument types))
#define REGN_PENDING_OPERATIONS(X) \
    X(ShowProperties, ()) \
    X(SetCaption, ()) \
    X(GetCaption, ()) \
    X(SetValue, ()) \
    X(GetValue, ()) \
    X(SetTime, ()) \
    X(SetDate, ()) \
    X(put_Time, (int, int, int)) \
    X(put_Date, (int, int, int)) \
    X(PrintHeader, ()) \
    X(PrintString, ()) \
    X(PrintBarcode, ()) \
    X(PrintFooter, ()) \
    X(Report, ()) \
    X(PrintPicture, ()) \
    X(get_ClsPtr, (void **)) \
    X(Fiscalization, ()) \
    X(SetSerialNumber, ()) \
    X(ResetSummary, ()) \
    X(TechZero, ()) \
    X(SetTableField, ()) \
    X(GetTableField, ()) \
    X(RunCommand, ()) \
    X(InitTables, ()) \
    X(EKLZActivate, ()) \
    X(EKLZCloseArchive, ()) \
    X(EKLZGetStatus, ()) \
    X(put_DateEnd, (int, int, int)) \
    X(GetRange, ()) \
    X(BeginReport, ()) \
    X(GetRecord, ()) \
    X(EndReport, ()) \
    X(AddPictureFromFile, ()) \
    X(PrintPictureByNumber, ()) \
    X(GetPictureArrayStatus, ()) \
    X(GetPictureStatus, ()) \
    X(DeleteLastPicture, ()) \
    X(ClearPictureArray, ()) \
    X(GetPicture, ()) \
    X(AddPicture, ()) \
    X(AddTextField, ()) \
    X(PrintFormattedText, ()) \
    X(PrintBarcodeByNumber, ()) \
    X(ClearBarcodeArray, ()) \
    X(DeleteLastBarcode, ()) \
    X(GetBarcode, ()) \
    X(TestConnector, ()) \
    X(DemoPrint, ()) \
    X(PowerOff, ()) \
    X(WriteData, ()) \
    X(OpenDirectory, ()) \
    X(ReadDirectory, ()) \
    X(CloseDirectory, ()) \
    X(OpenFile, ()) \
    X(CloseFile, ()) \
    X(DeleteFileFromSD, ()) \
    X(WriteFileToSD, ()) \
    X(ReadFile, ()) \
    X(get_ScannerPortHandler, (void **)) \
    X(WritePinPad, ()) \
    X(ReadPinPad, ()) \
    X(PowerOnPinPad, ()) \
    X(PowerOffPinPad, ()) \
    X(WriteModem, ()) \
    X(ReadModem, ()) \
    X(PowerOnModem, ()) \
    X(PowerOffModem, ()) \
    X(OpenPinPad, ()) \
    X(ClosePinPad, ()) \
    X(OpenModem, ()) \
    X(CloseModem, ()) \
    X(GetModemStatus, ()) \
    X(GetPinPadStatus, ()) \
    X(EKLZGetKPK, ()) \
    X(WriteFiscalProperty, ()) \
    X(ReadFiscalProperty, ()) \
    X(RunFNCommand, ()) \
    X(AddBarcode, ()) \
    X(GetBarcodeArrayStatus, ()) \
    X(AddFiscalProperty, ()) \
    X(ResetFiscalProperties, ()) \
    X(WriteWiFi, ()) \
    X(ReadWiFi, ()) \
    X(PowerOnWiFi, ()) \
    X(PowerOffWiFi, ()) \
    X(GetWiFiStatus, ()) \
    X(OpenWiFi, ()) \
    X(CloseWiFi, ()) \
    X(BeginFormFiscalProperty, ()) \
    X(EndFormFiscalProperty, ()) \
    X(SetDateTime, ()) \
    X(AddTextAttribute, ()) \
    X(AddFormattedTextAttribute, ()) \
    X(put_TimeEnd, (int, int, int)) \
    X(ExecSystemOperation, ()) \
    X(GetJournalStatus, ())
