#pragma once
// The operations of the public interface that are not built yet. Each answers
// the shared "not yet built" result (Regn::notYetBuilt). When one is built,
// remove its line here and declare and define it with the object.

// X(name, (argument types))
#define REGN_PENDING_OPERATIONS(X) \
    X(ShowProperties, ()) \
    X(SetTime, ()) \
    X(SetDate, ()) \
    X(put_Time, (int, int, int)) \
    X(put_Date, (int, int, int)) \
    X(NewDocument, ()) \
    X(BeginDocument, ()) \
    X(EndDocument, ()) \
    X(PrintHeader, ()) \
    X(PrintString, ()) \
    X(PrintBarcode, ()) \
    X(PrintFooter, ()) \
    X(Payment, ()) \
    X(GetSumm, ()) \
    X(OpenCheck, ()) \
    X(CloseCheck, ()) \
    X(CancelCheck, ()) \
    X(GetRegister, ()) \
    X(OpenSession, ()) \
    X(Registration, ()) \
    X(Annulate, ()) \
    X(Return, ()) \
    X(Storno, ()) \
    X(Buy, ()) \
    X(BuyReturn, ()) \
    X(BuyAnnulate, ()) \
    X(CashIncome, ()) \
    X(CashOutcome, ()) \
    X(PrintPicture, ()) \
    X(SummTax, ()) \
    X(StornoTax, ()) \
    X(Fiscalization, ()) \
    X(Discount, ()) \
    X(Charge, ()) \
    X(SetSerialNumber, ()) \
    X(ResetSummary, ()) \
    X(TechZero, ()) \
    X(ResetChargeDiscount, ()) \
    X(InitTables, ()) \
    X(EKLZActivate, ()) \
    X(EKLZCloseArchive, ()) \
    X(EKLZGetStatus, ()) \
    X(put_DateEnd, (int, int, int)) \
    X(GetRange, ()) \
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
    X(SetPointPosition, ()) \
    X(StornoPayment, ()) \
    X(PrintBarcodeByNumber, ()) \
    X(ClearBarcodeArray, ()) \
    X(DeleteLastBarcode, ()) \
    X(GetBarcode, ()) \
    X(TestConnector, ()) \
    X(DemoPrint, ()) \
    X(PowerOff, ()) \
    X(EKLZGetKPK, ()) \
    X(AddBarcode, ()) \
    X(GetBarcodeArrayStatus, ()) \
    X(Correction, ()) \
    X(ReturnCorrection, ()) \
    X(BuyCorrection, ()) \
    X(BuyReturnCorrection, ()) \
    X(SetDateTime, ()) \
    X(AddTextAttribute, ()) \
    X(AddFormattedTextAttribute, ()) \
    X(put_TimeEnd, (int, int, int)) \
    X(ExecSystemOperation, ()) \
    X(GetJournalStatus, ())
