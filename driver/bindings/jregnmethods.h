/*
 * Holds only lists of names; the macro passed as X decides what each name turns into, so a method
 * is added or dropped by editing one entry. The family fixes the Java type: FontBold is a flag
 * here although its C getter in cregnfunctions.h fills an int. Reading and writing are listed
 * apart, so ResultCode can be read only and SystemOperationType written only. The lists are not a
 * copy of the C ones: SetPointPosition is a command only here, AddTextAttribute only there. A line
 * comment inside a list would swallow the remaining entries, because the backslashes join the
 * lines first.
 */
#pragma once

// The Java native methods by family, in the driver interface's order. Each X(P)
// of an accessor family stands for get_P or put_P, whose Java method drops the
// underscore; a command keeps its name. cregn_jni.cpp expands every list.

// Commands: no arguments, the result as it is.
#define JREGN_COMMANDS(X) \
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
    X(AddTextField) X(PrintFormattedText) X(SetPointPosition) X(StornoPayment) \
    X(PrintBarcodeByNumber) X(ClearBarcodeArray) X(DeleteLastBarcode) X(GetBarcode) \
    X(TestConnector) X(DemoPrint) X(PowerOff) X(WriteData) X(OpenDirectory) X(ReadDirectory) \
    X(CloseDirectory) X(OpenFile) X(CloseFile) X(DeleteFileFromSD) X(WriteFileToSD) X(ReadFile) \
    X(PrintLastCheckCopy) X(WritePinPad) X(ReadPinPad) X(PowerOnPinPad) X(PowerOffPinPad) \
    X(WriteModem) X(ReadModem) X(PowerOnModem) X(PowerOffModem) X(OpenPinPad) X(ClosePinPad) \
    X(OpenModem) X(CloseModem) X(GetModemStatus) X(GetPinPadStatus) X(GetDeviceMetrics) \
    X(GetCurrentMode) X(GetCurrentStatus) X(GetLastSummary) X(EKLZGetKPK) X(WriteFiscalProperty) \
    X(ReadFiscalProperty) X(RunFNCommand) X(AddBarcode) X(GetBarcodeArrayStatus) X(Correction) \
    X(ReturnCorrection) X(BuyCorrection) X(BuyReturnCorrection) X(GetUnitVersion) \
    X(AddFiscalProperty) X(ResetFiscalProperties) X(WriteWiFi) X(ReadWiFi) X(PowerOnWiFi) \
    X(PowerOffWiFi) X(GetWiFiStatus) X(OpenWiFi) X(CloseWiFi) X(BeginFormFiscalProperty) \
    X(EndFormFiscalProperty) X(SetLogLvl) X(ResetLogLvl) X(WriteLog) X(ContinuePrint) \
    X(SetDateTime) X(ExecSystemOperation) X(GetJournalStatus)

// Int getters: the int read.
#define JREGN_INT_GETTERS(X) \
    X(ResultCode) X(BadParam) X(CaptionPurpose) X(ValuePurpose) X(Frequency) X(Duration) \
    X(DrawerOnTimeout) X(DrawerOffTimeout) X(DrawerOnQuantity) X(CharLineLength) X(Mode) \
    X(Alignment) X(TextWrap) X(BarcodeType) X(SlipDocOrientation) X(Height) X(TypeClose) \
    X(CheckType) X(CheckState) X(CheckNumber) X(RegisterNumber) X(DocNumber) X(Session) \
    X(PLUNumber) X(Department) X(DiscountType) X(ReportType) X(Model) X(TaxNumber) X(Table) \
    X(Row) X(Field) X(FieldType) X(EKLZFlags) X(EKLZKPKNumber) X(SessionEnd) X(UnitType) \
    X(PictureNumber) X(LeftMargin) X(Memory) X(PictureState) X(Width) X(Operator) \
    X(PrintPurpose) X(ReceiptFont) X(ReceiptFontHeight) X(ReceiptBrightness) \
    X(ReceiptLinespacing) X(JournalFont) X(JournalFontHeight) X(JournalBrightness) \
    X(JournalLinespacing) X(SummPointPosition) X(BarcodePrintType) X(BarcodeCorrection) \
    X(BarcodeEncoding) X(BarcodeEncodingMode) X(FeedValue) X(PixelLineLength) \
    X(RcpPixelLineLength) X(JrnPixelLineLength) X(SlipPixelLineLength) X(RcpCharLineLength) \
    X(JrnCharLineLength) X(SlipCharLineLength) X(Count) X(SlotNumber) X(Codepage) \
    X(LogicalNumber) X(OperationType) X(DiscountNumber) X(CounterType) X(PowerSupplyState) \
    X(PowerSupplyType) X(StepCounterType) X(Destination) X(BarcodePixelProportions) \
    X(BarcodeProportions) X(BarcodeColumns) X(BarcodeRows) X(BarcodePackingMode) \
    X(BarcodeNumber) X(FileSize) X(FileOpenType) X(FileOpenMode) X(FileOffset) X(FileReadSize) \
    X(ScannerMode) X(PinPadMode) X(ModemMode) X(ReadSize) X(ModemConnectionType) X(ModemPort) \
    X(WriteSize) X(ModemStatus) X(ModemSignal) X(AdvancedMode) X(BottomMargin) X(EKLZKPK) \
    X(BarcodeVersion) X(FiscalPropertyNumber) X(FiscalPropertyType) X(CounterDimension) \
    X(NetworkError) X(OFDError) X(FNError) X(TimeoutACK) X(TimeoutENQ) X(FNState) X(TaxMode) \
    X(PositionType) X(PositionPaymentType) X(FfdVersion) X(DeviceFfdVersion) X(FNFfdVersion) \
    X(CommandCode) X(ErrorCode) X(WiFiMode) X(WiFiConnectionType) X(WiFiPort) X(WiFiStatus) \
    X(LogLvl) X(TaxNumeration) X(DocNumberEnd) X(PositionQuantityType) X(BatteryCharge) \
    X(JournalDataType) X(JournalAttributesType) X(JournalDocumentType)

// Int putters: the value unchanged.
#define JREGN_INT_PUTTERS(X) \
    X(CaptionPurpose) X(ValuePurpose) X(Frequency) X(Duration) X(DrawerOnTimeout) \
    X(DrawerOffTimeout) X(DrawerOnQuantity) X(Mode) X(Alignment) X(TextWrap) X(BarcodeType) \
    X(SlipDocOrientation) X(Height) X(TypeClose) X(CheckType) X(CheckNumber) X(RegisterNumber) \
    X(DocNumber) X(Session) X(PLUNumber) X(Department) X(DiscountType) X(ReportType) \
    X(TaxNumber) X(Table) X(Row) X(Field) X(FieldType) X(EKLZKPKNumber) X(SessionEnd) \
    X(UnitType) X(PictureNumber) X(LeftMargin) X(Width) X(PrintPurpose) X(ReceiptFont) \
    X(ReceiptFontHeight) X(ReceiptBrightness) X(ReceiptLinespacing) X(JournalFont) \
    X(JournalFontHeight) X(JournalBrightness) X(JournalLinespacing) X(SummPointPosition) \
    X(BarcodePrintType) X(BarcodeCorrection) X(BarcodeEncoding) X(BarcodeEncodingMode) \
    X(FeedValue) X(Count) X(Operator) X(SlotNumber) X(OperationType) X(DiscountNumber) \
    X(CounterType) X(PowerSupplyType) X(StepCounterType) X(Destination) \
    X(BarcodePixelProportions) X(BarcodeProportions) X(BarcodeColumns) X(BarcodeRows) \
    X(BarcodePackingMode) X(BarcodeNumber) X(FileSize) X(FileOpenType) X(FileOpenMode) \
    X(FileOffset) X(FileReadSize) X(ScannerMode) X(PinPadMode) X(ModemMode) X(ReadSize) \
    X(LogicalNumber) X(ModemConnectionType) X(ModemPort) X(BottomMargin) X(BarcodeVersion) \
    X(FiscalPropertyNumber) X(FiscalPropertyType) X(CounterDimension) X(TimeoutACK) \
    X(TimeoutENQ) X(TaxMode) X(PositionType) X(PositionPaymentType) X(WiFiMode) \
    X(WiFiConnectionType) X(WiFiPort) X(LogLvl) X(DocNumberEnd) X(PositionQuantityType) \
    X(SystemOperationType) X(JournalDataType) X(JournalAttributesType)

// Flags read as an int: true when it is not 0.
#define JREGN_BOOLEAN_GETTERS(X) \
    X(DeviceEnabled) X(CaptionIsSupported) X(ValueIsSupported) X(Fiscal) X(TestMode) \
    X(EnableCheckSumm) X(PrintBarcodeText) X(SessionOpened) X(CheckPaperPresent) \
    X(ControlPaperPresent) X(BufferedPrint) X(ClearFlag) X(FontBold) X(FontItalic) \
    X(FontNegative) X(FontUnderline) X(FontDblHeight) X(FontDblWidth) X(BarcodeControlCode) \
    X(DrawerOpened) X(CoverOpened) X(BatteryLow) X(BarcodeUseProportions) X(BarcodeUseRows) \
    X(BarcodeUseColumns) X(BarcodeUseCorrection) X(BarcodeUseCodeWords) X(BarcodeInvert) \
    X(BarcodeDeferredPrint) X(NeedResultFlag) X(OutOfPaper) X(PrinterConnectionFailed) \
    X(PrinterMechanismError) X(PrinterCutMechanismError) X(PrinterOverheatError) \
    X(FiscalPropertyPrint) X(HasNotSendedDocs) X(PrintCheck) X(FiscalPropertyUser) X(FNFiscal) \
    X(ENVDMode) X(ENVDEnabled) X(BarcodeOverlay) X(UseOnlyTaxNumber)

// Flags written as 1 or 0.
#define JREGN_BOOLEAN_PUTTERS(X) \
    X(DeviceEnabled) X(TestMode) X(EnableCheckSumm) X(PrintBarcodeText) X(BufferedPrint) \
    X(ClearFlag) X(FontBold) X(FontItalic) X(FontNegative) X(FontUnderline) X(FontDblHeight) \
    X(FontDblWidth) X(BarcodeControlCode) X(BarcodeUseProportions) X(BarcodeUseRows) \
    X(BarcodeUseColumns) X(BarcodeUseCorrection) X(BarcodeUseCodeWords) X(BarcodeInvert) \
    X(BarcodeDeferredPrint) X(NeedResultFlag) X(FiscalPropertyPrint) X(PrintCheck) \
    X(FiscalPropertyUser) X(BarcodeOverlay) X(UseOnlyTaxNumber)

// Double getters: the double read.
#define JREGN_DOUBLE_GETTERS(X) \
    X(Value) X(Scale) X(Summ) X(Price) X(Quantity) X(Remainder) X(Change) X(PowerSupplyValue) \
    X(DiscountInSession) X(ChargeInSession) X(TaxSum) X(PositionSum)

// Double putters: the value unchanged.
#define JREGN_DOUBLE_PUTTERS(X) \
    X(Value) X(Scale) X(Summ) X(Price) X(Quantity) X(TaxSum) X(PositionSum)

// Pointer getters: the address as a long.
#define JREGN_ADDRESS_GETTERS(X) \
    X(ClsPtr) X(ScannerPortHandler) X(PinPadDevice) X(ModemDevice) X(WiFiDevice)

// Dates: day, month and year of a java.util.Date.
#define JREGN_DATE_PUTTERS(X) \
    X(Date) X(DateEnd)

// Times: hour, minute and second of a java.util.Date.
#define JREGN_TIME_PUTTERS(X) \
    X(Time) X(TimeEnd)

// The same names as the date putters, but the values travel the other way, so a date that should
// be both readable and writable needs an entry in each list. Mind the order of the parts: the C
// getters of these names fill day, month, year, while toDate in jniroutines.h takes year, month,
// day. The 5th of March 2024 is read as 5, 3, 2024 and has to be passed as 2024, 3, 5.
#define JREGN_DATE_GETTERS(X) \
    X(Date) X(DateEnd)

// Kept apart from the dates because the three ints mean hour, minute, second, in the same order as
// the last three parameters of toDate. These getters supply no calendar day, yet toDate requires a
// year, month and day as well, so code joining the two must provide them. In the other direction
// fromDate accepts null pointers for the date parts and skips them.
#define JREGN_TIME_GETTERS(X) \
    X(Time) X(TimeEnd)

// Text putters: a Java string as wide text.
#define JREGN_TEXT_PUTTERS(X) \
    X(DeviceSettings) X(Caption) X(SerialNumber) X(UserPassword) X(Barcode) X(Name) X(FileName) \
    X(INN) X(MachineNumber) X(CommandBuffer) X(Directory) X(ModemAddress) X(TaxPassword) \
    X(Classifier) X(FiscalPropertyValue) X(WiFiAddress) X(LogMessage) X(SystemOperationData)

// Text getters: two passes, the size and then the text.
#define JREGN_TEXT_GETTERS(X) \
    X(Version) X(DriverName) X(ResultDescription) X(BadParamDescription) X(DeviceSettings) \
    X(Caption) X(CaptionName) X(ValueName) X(ValueMapping) X(SerialNumber) X(Barcode) X(Name) \
    X(InfoLine) X(FileName) X(INN) X(MachineNumber) X(CommandBuffer) X(AnswerBuffer) X(VerHi) \
    X(VerLo) X(Build) X(Directory) X(ModemAddress) X(ModemOperator) X(ModemError) \
    X(DeviceDescription) X(TaxPassword) X(Classifier) X(FiscalPropertyValue) X(ErrorData) \
    X(WiFiAddress) X(SystemOperationResult)
