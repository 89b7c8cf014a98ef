#pragma once
// The operations of the public interface that are not built yet. Each answers
// the shared "not yet built" result (Regn::notYetBuilt). When one is built,
// remove its line here and declare and define it with the object.

// X(name, (argument types))
#define REGN_PENDING_OPERATIONS(X) \
    X(ShowProperties, ()) \
    X(SetCaption, ()) \
    X(GetCaption, ()) \
    X(get_Caption, (wchar_t *, int)) \
    X(put_Caption, (const wchar_t *)) \
    X(SetValue, ()) \
    X(GetValue, ()) \
    X(get_Value, (double *)) \
    X(put_Value, (double)) \
    X(get_SerialNumber, (wchar_t *, int)) \
    X(put_SerialNumber, (const wchar_t *)) \
    X(get_Fiscal, (int *)) \
    X(SetTime, ()) \
    X(SetDate, ()) \
    X(put_Time, (int, int, int)) \
    X(put_Date, (int, int, int)) \
    X(get_TestMode, (int *)) \
    X(put_TestMode, (int)) \
    X(get_UserPassword, (wchar_t *, int)) \
    X(get_EnableCheckSumm, (int *)) \
    X(put_EnableCheckSumm, (int)) \
    X(PrintHeader, ()) \
    X(PrintString, ()) \
    X(PrintBarcode, ()) \
    X(PrintFooter, ()) \
    X(get_Barcode, (wchar_t *, int)) \
    X(put_Barcode, (const wchar_t *)) \
    X(get_Scale, (double *)) \
    X(put_Scale, (double)) \
    X(get_Summ, (double *)) \
    X(put_Summ, (double)) \
    X(get_SessionOpened, (int *)) \
    X(get_CheckPaperPresent, (int *)) \
    X(get_ControlPaperPresent, (int *)) \
    X(get_Name, (wchar_t *, int)) \
    X(put_Name, (const wchar_t *)) \
    X(get_Price, (double *)) \
    X(put_Price, (double)) \
    X(get_Quantity, (double *)) \
    X(put_Quantity, (double)) \
    X(Report, ()) \
    X(get_FileName, (wchar_t *, int)) \
    X(put_FileName, (const wchar_t *)) \
    X(PrintPicture, ()) \
    X(get_ClsPtr, (void **)) \
    X(Fiscalization, ()) \
    X(put_INN, (const wchar_t *)) \
    X(get_INN, (wchar_t *, int)) \
    X(put_MachineNumber, (const wchar_t *)) \
    X(get_MachineNumber, (wchar_t *, int)) \
    X(SetSerialNumber, ()) \
    X(ResetSummary, ()) \
    X(TechZero, ()) \
    X(SetTableField, ()) \
    X(GetTableField, ()) \
    X(put_CommandBuffer, (const wchar_t *)) \
    X(get_CommandBuffer, (wchar_t *, int)) \
    X(get_AnswerBuffer, (wchar_t *, int)) \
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
    X(get_FontDblHeight, (int *)) \
    X(PrintFormattedText, ()) \
    X(get_DrawerOpened, (int *)) \
    X(get_CoverOpened, (int *)) \
    X(get_BatteryLow, (int *)) \
    X(get_VerHi, (wchar_t *, int)) \
    X(get_VerLo, (wchar_t *, int)) \
    X(get_Build, (wchar_t *, int)) \
    X(get_Remainder, (double *)) \
    X(get_Change, (double *)) \
    X(get_PowerSupplyValue, (double *)) \
    X(PrintBarcodeByNumber, ()) \
    X(ClearBarcodeArray, ()) \
    X(DeleteLastBarcode, ()) \
    X(GetBarcode, ()) \
    X(TestConnector, ()) \
    X(DemoPrint, ()) \
    X(PowerOff, ()) \
    X(WriteData, ()) \
    X(OpenDirectory, ()) \
    X(put_Directory, (const wchar_t *)) \
    X(get_Directory, (wchar_t *, int)) \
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
    X(put_ModemAddress, (const wchar_t *)) \
    X(get_ModemAddress, (wchar_t *, int)) \
    X(GetModemStatus, ()) \
    X(GetPinPadStatus, ()) \
    X(get_ModemOperator, (wchar_t *, int)) \
    X(get_ModemError, (wchar_t *, int)) \
    X(get_DeviceDescription, (wchar_t *, int)) \
    X(get_OutOfPaper, (int *)) \
    X(get_PrinterConnectionFailed, (int *)) \
    X(get_PrinterMechanismError, (int *)) \
    X(get_PrinterCutMechanismError, (int *)) \
    X(get_PrinterOverheatError, (int *)) \
    X(EKLZGetKPK, ()) \
    X(put_TaxPassword, (const wchar_t *)) \
    X(get_TaxPassword, (wchar_t *, int)) \
    X(put_Classifier, (const wchar_t *)) \
    X(get_Classifier, (wchar_t *, int)) \
    X(put_FiscalPropertyValue, (const wchar_t *)) \
    X(get_FiscalPropertyValue, (wchar_t *, int)) \
    X(put_FiscalPropertyPrint, (int)) \
    X(get_FiscalPropertyPrint, (int *)) \
    X(WriteFiscalProperty, ()) \
    X(ReadFiscalProperty, ()) \
    X(RunFNCommand, ()) \
    X(get_DiscountInSession, (double *)) \
    X(get_ChargeInSession, (double *)) \
    X(AddBarcode, ()) \
    X(GetBarcodeArrayStatus, ()) \
    X(get_PrintCheck, (int *)) \
    X(get_TaxSum, (double *)) \
    X(put_TaxSum, (double)) \
    X(AddFiscalProperty, ()) \
    X(ResetFiscalProperties, ()) \
    X(get_ErrorData, (wchar_t *, int)) \
    X(put_PositionSum, (double)) \
    X(get_PositionSum, (double *)) \
    X(get_FiscalPropertyUser, (int *)) \
    X(get_WiFiMode, (int *)) \
    X(WriteWiFi, ()) \
    X(ReadWiFi, ()) \
    X(PowerOnWiFi, ()) \
    X(PowerOffWiFi, ()) \
    X(get_WiFiConnectionType, (int *)) \
    X(put_WiFiAddress, (const wchar_t *)) \
    X(get_WiFiPort, (int *)) \
    X(GetWiFiStatus, ()) \
    X(OpenWiFi, ()) \
    X(CloseWiFi, ()) \
    X(BeginFormFiscalProperty, ()) \
    X(EndFormFiscalProperty, ()) \
    X(SetDateTime, ()) \
    X(AddTextAttribute, ()) \
    X(AddFormattedTextAttribute, ()) \
    X(put_TimeEnd, (int, int, int)) \
    X(put_SystemOperationData, (const wchar_t *)) \
    X(get_SystemOperationResult, (wchar_t *, int)) \
    X(ExecSystemOperation, ()) \
    X(GetJournalStatus, ())
