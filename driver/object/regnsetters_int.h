#pragma once
// The integer setters of print layout, barcodes, device channels, receipts and
// reports: one row each of member name (the setter is put_ and the name), the
// property it stores into and its form.
//   Plain         stores the value as decimal text
//   DoubleHeight  stores 1 for a non-zero value, 2 for zero
//   Forwarded     stores the value, then hands it to the register driver's
//                 set<member> when there is a register driver

// X(member, property id, form)
#define REGN_INT_SETTERS(X) \
    X(Alignment, Alignment, Plain) \
    X(TextWrap, TextWrap, Plain) \
    X(SlipDocOrientation, SlipDocOrientation, Plain) \
    X(Height, Height, Plain) \
    X(PictureNumber, PictureNumber, Plain) \
    X(LeftMargin, LeftMargin, Plain) \
    X(Width, Width, Plain) \
    X(FontBold, FontBold, Plain) \
    X(FontItalic, FontItalic, Plain) \
    X(FontNegative, FontNegative, Plain) \
    X(FontUnderline, FontUnderline, Plain) \
    X(FontDblHeight, ReceiptFontHeight, DoubleHeight) \
    X(FontDblWidth, FontDblWidth, Plain) \
    X(PrintPurpose, PrintPurpose, Plain) \
    X(ReceiptFont, ReceiptFont, Plain) \
    X(ReceiptFontHeight, ReceiptFontHeight, Plain) \
    X(ReceiptBrightness, ReceiptBrightness, Plain) \
    X(ReceiptLinespacing, ReceiptLinespacing, Plain) \
    X(JournalFont, JournalFont, Plain) \
    X(JournalFontHeight, JournalFontHeight, Plain) \
    X(JournalBrightness, JournalBrightness, Plain) \
    X(JournalLinespacing, JournalLinespacing, Plain) \
    X(FeedValue, FeedValue, Plain) \
    X(BottomMargin, BottomMargin, Plain) \
    X(BarcodeType, BarcodeType, Plain) \
    X(PrintBarcodeText, PrintBarcodeText, Plain) \
    X(BarcodePrintType, BarcodePrintType, Plain) \
    X(BarcodeControlCode, BarcodeControlCode, Plain) \
    X(BarcodeCorrection, BarcodeCorrection, Plain) \
    X(BarcodeEncoding, BarcodeEncoding, Plain) \
    X(BarcodeEncodingMode, BarcodeEncodingMode, Plain) \
    X(BarcodePixelProportions, BarcodePixelProportions, Plain) \
    X(BarcodeProportions, BarcodeProportions, Plain) \
    X(BarcodeColumns, BarcodeColumns, Plain) \
    X(BarcodeRows, BarcodeRows, Plain) \
    X(BarcodePackingMode, BarcodePackingMode, Plain) \
    X(BarcodeUseProportions, BarcodeUseProportions, Plain) \
    X(BarcodeUseRows, BarcodeUseRows, Plain) \
    X(BarcodeUseColumns, BarcodeUseColumns, Plain) \
    X(BarcodeUseCorrection, BarcodeUseCorrection, Plain) \
    X(BarcodeUseCodeWords, BarcodeUseCodeWords, Plain) \
    X(BarcodeInvert, BarcodeInvert, Plain) \
    X(BarcodeNumber, BarcodeNumber, Plain) \
    X(BarcodeDeferredPrint, BarcodeDeferredPrint, Plain) \
    X(BarcodeVersion, BarcodeVersion, Plain) \
    X(BarcodeOverlay, BarcodeOverlay, Plain) \
    X(CaptionPurpose, CaptionPurpose, Plain) \
    X(ValuePurpose, ValuePurpose, Plain) \
    X(Frequency, Frequency, Plain) \
    X(Duration, Duration, Plain) \
    X(DrawerOnTimeout, DrawerOnTimeout, Plain) \
    X(DrawerOffTimeout, DrawerOffTimeout, Plain) \
    X(DrawerOnQuantity, DrawerOnQuantity, Plain) \
    X(Mode, Mode, Plain) \
    X(Table, Table, Plain) \
    X(Row, Row, Plain) \
    X(Field, Field, Plain) \
    X(FieldType, FieldType, Plain) \
    X(EKLZKPKNumber, EKLZKPKNumber, Plain) \
    X(SlotNumber, SlotNumber, Plain) \
    X(PowerSupplyType, PowerSupplyType, Plain) \
    X(FileSize, FileSize, Plain) \
    X(FileOpenType, FileOpenType, Plain) \
    X(FileOpenMode, FileOpenMode, Plain) \
    X(FileOffset, FileOffset, Plain) \
    X(FileReadSize, FileReadSize, Plain) \
    X(ScannerMode, ScannerMode, Forwarded) \
    X(PinPadMode, PinPadMode, Forwarded) \
    X(ModemMode, ModemMode, Forwarded) \
    X(ReadSize, ReadSize, Plain) \
    X(LogicalNumber, LogicalNumber, Plain) \
    X(NeedResultFlag, NeedResultFlag, Plain) \
    X(ModemConnectionType, ModemConnectionType, Plain) \
    X(ModemPort, ModemPort, Plain) \
    X(TimeoutACK, TimeoutACK, Plain) \
    X(TimeoutENQ, TimeoutENQ, Plain) \
    X(WiFiMode, WiFiMode, Forwarded) \
    X(WiFiConnectionType, WiFiConnectionType, Plain) \
    X(WiFiPort, WiFiPort, Plain) \
    X(SystemOperationType, SystemOperationType, Plain) \
    X(JournalDataType, JournalDataType, Plain) \
    X(JournalAttributesType, JournalAttributesType, Plain) \
    X(TypeClose, TypeClose, Plain) \
    X(CheckType, CheckType, Plain) \
    X(PLUNumber, PLUNumber, Plain) \
    X(Department, Department, Plain) \
    X(DiscountType, DiscountType, Plain) \
    X(TaxNumber, TaxNumber, Plain) \
    X(UnitType, UnitType, Plain) \
    X(SummPointPosition, SummPointPosition, Plain) \
    X(DiscountNumber, DiscountNumber, Plain) \
    X(Destination, Destination, Plain) \
    X(FiscalPropertyNumber, FiscalPropertyNumber, Plain) \
    X(FiscalPropertyType, FiscalPropertyType, Plain) \
    X(TaxMode, TaxMode, Plain) \
    X(PositionType, PositionType, Plain) \
    X(PositionPaymentType, PositionPaymentType, Plain) \
    X(FiscalPropertyUser, FiscalPropertyUser, Plain) \
    X(PositionQuantityType, PositionQuantityType, Plain) \
    X(UseOnlyTaxNumber, UseOnlyTaxNumber, Plain) \
    X(CheckAttributeNumber, CheckAttributeNumber, Plain) \
    X(CheckNumber, CheckNumber, Plain) \
    X(RegisterNumber, RegisterNumber, Plain) \
    X(DocNumber, DocNumber, Plain) \
    X(Session, Session, Plain) \
    X(ReportType, ReportType, Plain) \
    X(ClearFlag, ClearFlag, Plain) \
    X(SessionEnd, SessionEnd, Plain) \
    X(Count, Count, Plain) \
    X(Operator, Operator, Plain) \
    X(OperationType, OperationType, Plain) \
    X(CounterType, CounterType, Plain) \
    X(StepCounterType, StepCounterType, Plain) \
    X(CounterDimension, CounterDimension, Plain) \
    X(DocNumberEnd, DocNumberEnd, Plain)
