#ifndef CREGN_FUNCTIONS_H
#define CREGN_FUNCTIONS_H

/* The driver library's forwarding C functions by form, in the driver interface's
 * order; each X(name) forwards to the operation of the same name. R(name, op)
 * names the one function whose operation is named otherwise. Plain C: the
 * public header and the library both expand these lists. */

/* Commands: no further arguments. */
#define CREGN_COMMANDS(X, R) \
    X(ShowProperties) X(ApplySingleSettings) X(ResetSingleSettings) X(SetCaption) X(GetCaption) \
    X(SetValue) X(GetValue) X(Beep) X(Sound) X(OpenDrawer) X(AdvancedOpenDrawer) X(GetStatus) \
    X(SetTime) X(SetDate) X(SetMode) X(ResetMode) X(FullCut) X(PartialCut) X(NewDocument) \
    X(BeginDocument) X(EndDocument) X(ClearOutput) X(PrintHeader) X(PrintString) X(PrintBarcode) \
    X(PrintFooter) X(Payment) X(GetSumm) X(OpenCheck) X(CloseCheck) X(CancelCheck) \
    X(GetRegister) X(OpenSession) X(Registration) X(Annulate) X(Return) X(Storno) X(Buy) \
    X(BuyReturn) X(BuyAnnulate) X(CashIncome) X(CashOutcome) X(Report) X(FlushBuffer) \
    X(PrintPicture) X(Feed) X(SummTax) X(StornoTax) X(Fiscalization) X(Discount) X(Charge) \
    X(SetSerialNumber) X(ResetSummary) X(TechZero) X(SetTableField) X(GetTableField) \
    X(RunCommand) X(ResetChargeDiscount) X(InitTables) X(EKLZActivate) X(EKLZCloseArchive) \
    X(EKLZGetStatus) X(GetRange) X(BeginReport) X(GetRecord) X(EndReport) X(AddPictureFromFile) \
    X(PrintPictureByNumber) X(GetPictureArrayStatus) X(GetPictureStatus) X(DeleteLastPicture) \
    X(ClearPictureArray) X(BeginAdd) X(SetRecord) X(EndAdd) X(GetPicture) X(AddPicture) \
    X(AddTextField) X(PrintFormattedText) X(StornoPayment) X(PrintBarcodeByNumber) \
    X(ClearBarcodeArray) X(DeleteLastBarcode) X(GetBarcode) X(TestConnector) X(DemoPrint) \
    X(PowerOff) X(WriteData) X(OpenDirectory) X(ReadDirectory) X(CloseDirectory) X(OpenFile) \
    X(CloseFile) X(DeleteFileFromSD) X(WriteFileToSD) R(ReadFile_, ReadFile) \
    X(PrintLastCheckCopy) X(WritePinPad) X(ReadPinPad) X(PowerOnPinPad) X(PowerOffPinPad) \
    X(WriteModem) X(ReadModem) X(PowerOnModem) X(PowerOffModem) X(OpenPinPad) X(ClosePinPad) \
    X(OpenModem) X(CloseModem) X(GetModemStatus) X(GetPinPadStatus) X(GetDeviceMetrics) \
    X(GetCurrentMode) X(GetCurrentStatus) X(GetLastSummary) X(EKLZGetKPK) X(WriteFiscalProperty) \
    X(ReadFiscalProperty) X(RunFNCommand) X(AddBarcode) X(GetBarcodeArrayStatus) X(Correction) \
    X(ReturnCorrection) X(BuyCorrection) X(BuyReturnCorrection) X(GetUnitVersion) \
    X(AddFiscalProperty) X(ResetFiscalProperties) X(WriteWiFi) X(ReadWiFi) X(PowerOnWiFi) \
    X(PowerOffWiFi) X(GetWiFiStatus) X(OpenWiFi) X(CloseWiFi) X(BeginFormFiscalProperty) \
    X(EndFormFiscalProperty) X(SetLogLvl) X(ResetLogLvl) X(WriteLog) X(ContinuePrint) \
    X(SetDateTime) X(AddTextAttribute) X(AddFormattedTextAttribute) X(ExecSystemOperation) \
    X(GetJournalStatus)

/* Int getters: a pointer to the int that receives the value. */
#define CREGN_INT_GETTERS(X) \
    X(get_DeviceEnabled) X(get_ResultCode) X(get_BadParam) X(get_CaptionPurpose) \
    X(get_CaptionIsSupported) X(get_ValuePurpose) X(get_ValueIsSupported) X(get_Frequency) \
    X(get_Duration) X(get_DrawerOnTimeout) X(get_DrawerOffTimeout) X(get_DrawerOnQuantity) \
    X(get_CharLineLength) X(get_Fiscal) X(get_TestMode) X(get_Mode) X(get_EnableCheckSumm) \
    X(get_Alignment) X(get_TextWrap) X(get_BarcodeType) X(get_PrintBarcodeText) \
    X(get_SlipDocOrientation) X(get_Height) X(get_TypeClose) X(get_CheckType) X(get_CheckState) \
    X(get_CheckNumber) X(get_RegisterNumber) X(get_DocNumber) X(get_SessionOpened) \
    X(get_Session) X(get_CheckPaperPresent) X(get_ControlPaperPresent) X(get_PLUNumber) \
    X(get_Department) X(get_DiscountType) X(get_ReportType) X(get_BufferedPrint) X(get_Model) \
    X(get_ClearFlag) X(get_TaxNumber) X(get_Table) X(get_Row) X(get_Field) X(get_FieldType) \
    X(get_EKLZFlags) X(get_EKLZKPKNumber) X(get_SessionEnd) X(get_UnitType) X(get_PictureNumber) \
    X(get_LeftMargin) X(get_Memory) X(get_PictureState) X(get_Width) X(get_Operator) \
    X(get_FontBold) X(get_FontItalic) X(get_FontNegative) X(get_FontUnderline) \
    X(get_FontDblHeight) X(get_FontDblWidth) X(get_PrintPurpose) X(get_ReceiptFont) \
    X(get_ReceiptFontHeight) X(get_ReceiptBrightness) X(get_ReceiptLinespacing) \
    X(get_JournalFont) X(get_JournalFontHeight) X(get_JournalBrightness) \
    X(get_JournalLinespacing) X(get_SummPointPosition) X(get_BarcodePrintType) \
    X(get_BarcodeControlCode) X(get_BarcodeCorrection) X(get_BarcodeEncoding) \
    X(get_BarcodeEncodingMode) X(get_FeedValue) X(get_PixelLineLength) X(get_RcpPixelLineLength) \
    X(get_JrnPixelLineLength) X(get_SlipPixelLineLength) X(get_RcpCharLineLength) \
    X(get_JrnCharLineLength) X(get_SlipCharLineLength) X(get_Count) X(get_SlotNumber) \
    X(get_DrawerOpened) X(get_CoverOpened) X(get_BatteryLow) X(get_Codepage) \
    X(get_LogicalNumber) X(get_OperationType) X(get_DiscountNumber) X(get_CounterType) \
    X(get_PowerSupplyState) X(get_PowerSupplyType) X(get_StepCounterType) X(get_Destination) \
    X(get_BarcodePixelProportions) X(get_BarcodeProportions) X(get_BarcodeColumns) \
    X(get_BarcodeRows) X(get_BarcodePackingMode) X(get_BarcodeUseProportions) \
    X(get_BarcodeUseRows) X(get_BarcodeUseColumns) X(get_BarcodeUseCorrection) \
    X(get_BarcodeUseCodeWords) X(get_BarcodeInvert) X(get_BarcodeNumber) X(get_FileSize) \
    X(get_FileOpenType) X(get_FileOpenMode) X(get_FileOffset) X(get_FileReadSize) \
    X(get_BarcodeDeferredPrint) X(get_ScannerMode) X(get_PinPadMode) X(get_ModemMode) \
    X(get_ReadSize) X(get_NeedResultFlag) X(get_ModemConnectionType) X(get_ModemPort) \
    X(get_WriteSize) X(get_ModemStatus) X(get_ModemSignal) X(get_OutOfPaper) \
    X(get_PrinterConnectionFailed) X(get_PrinterMechanismError) X(get_PrinterCutMechanismError) \
    X(get_PrinterOverheatError) X(get_AdvancedMode) X(get_BottomMargin) X(get_EKLZKPK) \
    X(get_BarcodeVersion) X(get_FiscalPropertyNumber) X(get_FiscalPropertyType) \
    X(get_FiscalPropertyPrint) X(get_HasNotSendedDocs) X(get_CounterDimension) \
    X(get_NetworkError) X(get_OFDError) X(get_FNError) X(get_TimeoutACK) X(get_TimeoutENQ) \
    X(get_PrintCheck) X(get_FNState) X(get_TaxMode) X(get_PositionType) \
    X(get_PositionPaymentType) X(get_FfdVersion) X(get_DeviceFfdVersion) X(get_FNFfdVersion) \
    X(get_CommandCode) X(get_ErrorCode) X(get_FiscalPropertyUser) X(get_WiFiMode) \
    X(get_WiFiConnectionType) X(get_WiFiPort) X(get_WiFiStatus) X(get_FNFiscal) X(get_ENVDMode) \
    X(get_LogLvl) X(get_ENVDEnabled) X(get_TaxNumeration) X(get_DocNumberEnd) \
    X(get_BarcodeOverlay) X(get_PositionQuantityType) X(get_BatteryCharge) \
    X(get_UseOnlyTaxNumber) X(get_CheckAttributeNumber) X(get_JournalDataType) \
    X(get_JournalAttributesType) X(get_JournalDocumentType)

/* Double getters: a pointer to the double that receives the value. */
#define CREGN_DOUBLE_GETTERS(X) \
    X(get_Value) X(get_Scale) X(get_Summ) X(get_Price) X(get_Quantity) X(get_Remainder) \
    X(get_Change) X(get_PowerSupplyValue) X(get_DiscountInSession) X(get_ChargeInSession) \
    X(get_TaxSum) X(get_PositionSum)

/* Text getters: a buffer of wide characters and its size; the result is the size the
 * whole text needs, terminator included. */
#define CREGN_TEXT_GETTERS(X) \
    X(get_Version) X(get_DriverName) X(get_ResultDescription) X(get_BadParamDescription) \
    X(get_DeviceSettings) X(get_Caption) X(get_CaptionName) X(get_ValueName) X(get_ValueMapping) \
    X(get_SerialNumber) X(get_UserPassword) X(get_Barcode) X(get_Name) X(get_InfoLine) \
    X(get_FileName) X(get_INN) X(get_MachineNumber) X(get_CommandBuffer) X(get_AnswerBuffer) \
    X(get_VerHi) X(get_VerLo) X(get_Build) X(get_Directory) X(get_ModemAddress) \
    X(get_ModemOperator) X(get_ModemError) X(get_DeviceDescription) X(get_TaxPassword) \
    X(get_Classifier) X(get_FiscalPropertyValue) X(get_ErrorData) X(get_WiFiAddress) \
    X(get_SystemOperationResult)

/* Pointer getters: a pointer to the pointer that receives the value. */
#define CREGN_POINTER_GETTERS(X) \
    X(get_ApplicationHandle) X(get_ClsPtr) X(get_ScannerPortHandler) X(get_PinPadDevice) \
    X(get_ModemDevice) X(get_WiFiDevice)

/* Date and time getters: three int pointers, day, month, year or hour, minute, second. */
#define CREGN_DATETIME_GETTERS(X) \
    X(get_Time) X(get_Date) X(get_DateEnd) X(get_TimeEnd)

/* Int putters: the value. */
#define CREGN_INT_PUTTERS(X) \
    X(put_DeviceEnabled) X(put_CaptionPurpose) X(put_ValuePurpose) X(put_Frequency) \
    X(put_Duration) X(put_DrawerOnTimeout) X(put_DrawerOffTimeout) X(put_DrawerOnQuantity) \
    X(put_TestMode) X(put_Mode) X(put_EnableCheckSumm) X(put_Alignment) X(put_TextWrap) \
    X(put_BarcodeType) X(put_PrintBarcodeText) X(put_SlipDocOrientation) X(put_Height) \
    X(put_TypeClose) X(put_CheckType) X(put_CheckNumber) X(put_RegisterNumber) X(put_DocNumber) \
    X(put_Session) X(put_PLUNumber) X(put_Department) X(put_DiscountType) X(put_ReportType) \
    X(put_BufferedPrint) X(put_ClearFlag) X(put_TaxNumber) X(put_Table) X(put_Row) X(put_Field) \
    X(put_FieldType) X(put_EKLZKPKNumber) X(put_SessionEnd) X(put_UnitType) X(put_PictureNumber) \
    X(put_LeftMargin) X(put_Width) X(put_FontBold) X(put_FontItalic) X(put_FontNegative) \
    X(put_FontUnderline) X(put_FontDblHeight) X(put_FontDblWidth) X(put_PrintPurpose) \
    X(put_ReceiptFont) X(put_ReceiptFontHeight) X(put_ReceiptBrightness) \
    X(put_ReceiptLinespacing) X(put_JournalFont) X(put_JournalFontHeight) \
    X(put_JournalBrightness) X(put_JournalLinespacing) X(put_SummPointPosition) \
    X(put_BarcodePrintType) X(put_BarcodeControlCode) X(put_BarcodeCorrection) \
    X(put_BarcodeEncoding) X(put_BarcodeEncodingMode) X(put_FeedValue) X(put_Count) \
    X(put_Operator) X(put_SlotNumber) X(put_OperationType) X(put_DiscountNumber) \
    X(put_CounterType) X(put_PowerSupplyType) X(put_StepCounterType) X(put_Destination) \
    X(put_BarcodePixelProportions) X(put_BarcodeProportions) X(put_BarcodeColumns) \
    X(put_BarcodeRows) X(put_BarcodePackingMode) X(put_BarcodeUseProportions) \
    X(put_BarcodeUseRows) X(put_BarcodeUseColumns) X(put_BarcodeUseCorrection) \
    X(put_BarcodeUseCodeWords) X(put_BarcodeInvert) X(put_BarcodeNumber) X(put_FileSize) \
    X(put_FileOpenType) X(put_FileOpenMode) X(put_FileOffset) X(put_FileReadSize) \
    X(put_BarcodeDeferredPrint) X(put_ScannerMode) X(put_PinPadMode) X(put_ModemMode) \
    X(put_ReadSize) X(put_LogicalNumber) X(put_NeedResultFlag) X(put_ModemConnectionType) \
    X(put_ModemPort) X(put_BottomMargin) X(put_BarcodeVersion) X(put_FiscalPropertyNumber) \
    X(put_FiscalPropertyType) X(put_FiscalPropertyPrint) X(put_CounterDimension) \
    X(put_TimeoutACK) X(put_TimeoutENQ) X(put_PrintCheck) X(put_TaxMode) X(put_PositionType) \
    X(put_PositionPaymentType) X(put_FiscalPropertyUser) X(put_WiFiMode) \
    X(put_WiFiConnectionType) X(put_WiFiPort) X(put_LogLvl) X(put_DocNumberEnd) \
    X(put_BarcodeOverlay) X(put_PositionQuantityType) X(put_UseOnlyTaxNumber) \
    X(put_CheckAttributeNumber) X(put_SystemOperationType) X(put_JournalDataType) \
    X(put_JournalAttributesType)

/* Double putters: the value. */
#define CREGN_DOUBLE_PUTTERS(X) \
    X(put_Value) X(put_Scale) X(put_Summ) X(put_Price) X(put_Quantity) X(put_TaxSum) \
    X(put_PositionSum)

/* Text putters: a zero-terminated wide text. */
#define CREGN_TEXT_PUTTERS(X) \
    X(put_DeviceSettings) X(put_Caption) X(put_SerialNumber) X(put_UserPassword) X(put_Barcode) \
    X(put_Name) X(put_FileName) X(put_INN) X(put_MachineNumber) X(put_CommandBuffer) \
    X(put_Directory) X(put_ModemAddress) X(put_TaxPassword) X(put_Classifier) \
    X(put_FiscalPropertyValue) X(put_WiFiAddress) X(put_LogMessage) X(put_SystemOperationData)

/* Pointer putters: the value. */
#define CREGN_POINTER_PUTTERS(X) \
    X(put_ApplicationHandle)

/* Date and time putters: three ints in the getters' order. */
#define CREGN_DATETIME_PUTTERS(X) \
    X(put_Time) X(put_Date) X(put_DateEnd) X(put_TimeEnd)

#endif
