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
    X(put_CaptionPurpose, (int)) \
    X(SetValue, ()) \
    X(GetValue, ()) \
    X(get_Value, (double *)) \
    X(put_Value, (double)) \
    X(put_ValuePurpose, (int)) \
    X(put_Frequency, (int)) \
    X(put_Duration, (int)) \
    X(put_DrawerOnTimeout, (int)) \
    X(put_DrawerOffTimeout, (int)) \
    X(put_DrawerOnQuantity, (int)) \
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
    X(put_Mode, (int)) \
    X(get_EnableCheckSumm, (int *)) \
    X(put_EnableCheckSumm, (int)) \
    X(PrintHeader, ()) \
    X(PrintString, ()) \
    X(PrintBarcode, ()) \
    X(PrintFooter, ()) \
    X(put_Alignment, (int)) \
    X(put_TextWrap, (int)) \
    X(get_Barcode, (wchar_t *, int)) \
    X(put_Barcode, (const wchar_t *)) \
    X(put_BarcodeType, (int)) \
    X(put_PrintBarcodeText, (int)) \
    X(put_SlipDocOrientation, (int)) \
    X(get_Scale, (double *)) \
    X(put_Scale, (double)) \
    X(put_Height, (int)) \
    X(put_TypeClose, (int)) \
    X(get_Summ, (double *)) \
    X(put_Summ, (double)) \
    X(put_CheckType, (int)) \
    X(put_CheckNumber, (int)) \
    X(put_RegisterNumber, (int)) \
    X(put_DocNumber, (int)) \
    X(get_SessionOpened, (int *)) \
    X(put_Session, (int)) \
    X(get_CheckPaperPresent, (int *)) \
    X(get_ControlPaperPresent, (int *)) \
    X(put_PLUNumber, (int)) \
    X(get_Name, (wchar_t *, int)) \
    X(put_Name, (const wchar_t *)) \
    X(get_Price, (double *)) \
    X(put_Price, (double)) \
    X(get_Quantity, (double *)) \
    X(put_Quantity, (double)) \
    X(put_Department, (int)) \
    X(put_DiscountType, (int)) \
    X(Report, ()) \
    X(put_ReportType, (int)) \
    X(put_ClearFlag, (int)) \
    X(get_FileName, (wchar_t *, int)) \
    X(put_FileName, (const wchar_t *)) \
    X(PrintPicture, ()) \
    X(get_ClsPtr, (void **)) \
    X(put_TaxNumber, (int)) \
    X(Fiscalization, ()) \
    X(put_INN, (const wchar_t *)) \
    X(get_INN, (wchar_t *, int)) \
    X(put_MachineNumber, (const wchar_t *)) \
    X(get_MachineNumber, (wchar_t *, int)) \
    X(SetSerialNumber, ()) \
    X(ResetSummary, ()) \
    X(TechZero, ()) \
    X(put_Table, (int)) \
    X(put_Row, (int)) \
    X(put_Field, (int)) \
    X(put_FieldType, (int)) \
    X(SetTableField, ()) \
    X(GetTableField, ()) \
    X(put_CommandBuffer, (const wchar_t *)) \
    X(get_CommandBuffer, (wchar_t *, int)) \
    X(get_AnswerBuffer, (wchar_t *, int)) \
    X(RunCommand, ()) \
    X(InitTables, ()) \
    X(put_EKLZKPKNumber, (int)) \
    X(EKLZActivate, ()) \
    X(EKLZCloseArchive, ()) \
    X(EKLZGetStatus, ()) \
    X(put_DateEnd, (int, int, int)) \
    X(put_SessionEnd, (int)) \
    X(GetRange, ()) \
    X(BeginReport, ()) \
    X(GetRecord, ()) \
    X(EndReport, ()) \
    X(put_UnitType, (int)) \
    X(put_PictureNumber, (int)) \
    X(put_LeftMargin, (int)) \
    X(AddPictureFromFile, ()) \
    X(PrintPictureByNumber, ()) \
    X(put_Width, (int)) \
    X(GetPictureArrayStatus, ()) \
    X(GetPictureStatus, ()) \
    X(DeleteLastPicture, ()) \
    X(ClearPictureArray, ()) \
    X(GetPicture, ()) \
    X(AddPicture, ()) \
    X(AddTextField, ()) \
    X(put_FontBold, (int)) \
    X(put_FontItalic, (int)) \
    X(put_FontNegative, (int)) \
    X(put_FontUnderline, (int)) \
    X(put_FontDblHeight, (int)) \
    X(get_FontDblHeight, (int *)) \
    X(put_FontDblWidth, (int)) \
    X(PrintFormattedText, ()) \
    X(put_PrintPurpose, (int)) \
    X(put_ReceiptFont, (int)) \
    X(put_ReceiptFontHeight, (int)) \
    X(put_ReceiptBrightness, (int)) \
    X(put_ReceiptLinespacing, (int)) \
    X(put_JournalFont, (int)) \
    X(put_JournalFontHeight, (int)) \
    X(put_JournalBrightness, (int)) \
    X(put_JournalLinespacing, (int)) \
    X(put_SummPointPosition, (int)) \
    X(put_BarcodePrintType, (int)) \
    X(put_BarcodeControlCode, (int)) \
    X(put_BarcodeCorrection, (int)) \
    X(put_BarcodeEncoding, (int)) \
    X(put_BarcodeEncodingMode, (int)) \
    X(put_FeedValue, (int)) \
    X(put_Count, (int)) \
    X(put_Operator, (int)) \
    X(put_SlotNumber, (int)) \
    X(get_DrawerOpened, (int *)) \
    X(get_CoverOpened, (int *)) \
    X(get_BatteryLow, (int *)) \
    X(get_VerHi, (wchar_t *, int)) \
    X(get_VerLo, (wchar_t *, int)) \
    X(get_Build, (wchar_t *, int)) \
    X(get_Remainder, (double *)) \
    X(get_Change, (double *)) \
    X(put_OperationType, (int)) \
    X(put_DiscountNumber, (int)) \
    X(put_CounterType, (int)) \
    X(get_PowerSupplyValue, (double *)) \
    X(put_PowerSupplyType, (int)) \
    X(put_StepCounterType, (int)) \
    X(put_Destination, (int)) \
    X(put_BarcodePixelProportions, (int)) \
    X(put_BarcodeProportions, (int)) \
    X(put_BarcodeColumns, (int)) \
    X(put_BarcodeRows, (int)) \
    X(put_BarcodePackingMode, (int)) \
    X(put_BarcodeUseProportions, (int)) \
    X(put_BarcodeUseRows, (int)) \
    X(put_BarcodeUseColumns, (int)) \
    X(put_BarcodeUseCorrection, (int)) \
    X(put_BarcodeUseCodeWords, (int)) \
    X(put_BarcodeInvert, (int)) \
    X(put_BarcodeNumber, (int)) \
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
    X(put_FileSize, (int)) \
    X(ReadDirectory, ()) \
    X(CloseDirectory, ()) \
    X(put_FileOpenType, (int)) \
    X(put_FileOpenMode, (int)) \
    X(OpenFile, ()) \
    X(CloseFile, ()) \
    X(DeleteFileFromSD, ()) \
    X(WriteFileToSD, ()) \
    X(ReadFile, ()) \
    X(put_FileOffset, (int)) \
    X(put_FileReadSize, (int)) \
    X(put_BarcodeDeferredPrint, (int)) \
    X(get_ScannerPortHandler, (void **)) \
    X(put_ScannerMode, (int)) \
    X(put_PinPadMode, (int)) \
    X(WritePinPad, ()) \
    X(ReadPinPad, ()) \
    X(PowerOnPinPad, ()) \
    X(PowerOffPinPad, ()) \
    X(put_ModemMode, (int)) \
    X(WriteModem, ()) \
    X(ReadModem, ()) \
    X(PowerOnModem, ()) \
    X(PowerOffModem, ()) \
    X(put_ReadSize, (int)) \
    X(put_LogicalNumber, (int)) \
    X(put_NeedResultFlag, (int)) \
    X(OpenPinPad, ()) \
    X(ClosePinPad, ()) \
    X(OpenModem, ()) \
    X(CloseModem, ()) \
    X(put_ModemConnectionType, (int)) \
    X(put_ModemAddress, (const wchar_t *)) \
    X(get_ModemAddress, (wchar_t *, int)) \
    X(put_ModemPort, (int)) \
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
    X(put_BottomMargin, (int)) \
    X(EKLZGetKPK, ()) \
    X(put_BarcodeVersion, (int)) \
    X(put_TaxPassword, (const wchar_t *)) \
    X(get_TaxPassword, (wchar_t *, int)) \
    X(put_Classifier, (const wchar_t *)) \
    X(get_Classifier, (wchar_t *, int)) \
    X(put_FiscalPropertyNumber, (int)) \
    X(put_FiscalPropertyValue, (const wchar_t *)) \
    X(get_FiscalPropertyValue, (wchar_t *, int)) \
    X(put_FiscalPropertyType, (int)) \
    X(put_FiscalPropertyPrint, (int)) \
    X(get_FiscalPropertyPrint, (int *)) \
    X(WriteFiscalProperty, ()) \
    X(ReadFiscalProperty, ()) \
    X(RunFNCommand, ()) \
    X(put_CounterDimension, (int)) \
    X(get_DiscountInSession, (double *)) \
    X(get_ChargeInSession, (double *)) \
    X(put_TimeoutACK, (int)) \
    X(put_TimeoutENQ, (int)) \
    X(AddBarcode, ()) \
    X(GetBarcodeArrayStatus, ()) \
    X(get_PrintCheck, (int *)) \
    X(get_TaxSum, (double *)) \
    X(put_TaxSum, (double)) \
    X(put_TaxMode, (int)) \
    X(put_PositionType, (int)) \
    X(put_PositionPaymentType, (int)) \
    X(AddFiscalProperty, ()) \
    X(ResetFiscalProperties, ()) \
    X(get_ErrorData, (wchar_t *, int)) \
    X(put_PositionSum, (double)) \
    X(get_PositionSum, (double *)) \
    X(put_FiscalPropertyUser, (int)) \
    X(get_FiscalPropertyUser, (int *)) \
    X(put_WiFiMode, (int)) \
    X(get_WiFiMode, (int *)) \
    X(WriteWiFi, ()) \
    X(ReadWiFi, ()) \
    X(PowerOnWiFi, ()) \
    X(PowerOffWiFi, ()) \
    X(put_WiFiConnectionType, (int)) \
    X(get_WiFiConnectionType, (int *)) \
    X(put_WiFiAddress, (const wchar_t *)) \
    X(put_WiFiPort, (int)) \
    X(get_WiFiPort, (int *)) \
    X(GetWiFiStatus, ()) \
    X(OpenWiFi, ()) \
    X(CloseWiFi, ()) \
    X(BeginFormFiscalProperty, ()) \
    X(EndFormFiscalProperty, ()) \
    X(put_DocNumberEnd, (int)) \
    X(put_BarcodeOverlay, (int)) \
    X(put_PositionQuantityType, (int)) \
    X(SetDateTime, ()) \
    X(put_UseOnlyTaxNumber, (int)) \
    X(AddTextAttribute, ()) \
    X(AddFormattedTextAttribute, ()) \
    X(put_CheckAttributeNumber, (int)) \
    X(put_TimeEnd, (int, int, int)) \
    X(put_SystemOperationType, (int)) \
    X(put_SystemOperationData, (const wchar_t *)) \
    X(get_SystemOperationResult, (wchar_t *, int)) \
    X(ExecSystemOperation, ()) \
    X(put_JournalDataType, (int)) \
    X(put_JournalAttributesType, (int)) \
    X(GetJournalStatus, ())
