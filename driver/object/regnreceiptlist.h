#pragma once
// The receipt, discount, tax, payment, cash and register commands of the
// driver object.

// X(command, registration kind): the registrations, each booking one kind.
#define REGN_REGISTRATION_COMMANDS(X) \
    X(Storno, RegStorno) \
    X(Registration, RegSale) \
    X(Return, RegReturn) \
    X(Annulate, RegAnnulate) \
    X(Buy, RegBuy) \
    X(BuyReturn, RegBuyReturn) \
    X(BuyAnnulate, RegBuyAnnulate) \
    X(Correction, RegCorrection) \
    X(ReturnCorrection, RegReturnCorrection) \
    X(BuyCorrection, RegBuyCorrection) \
    X(BuyReturnCorrection, RegBuyReturnCorrection)

// X(command): the others.
#define REGN_RECEIPT_COMMANDS(X) \
    X(OpenSession) \
    X(OpenCheck) \
    X(CloseCheck) \
    X(CancelCheck) \
    X(NewDocument) \
    X(BeginDocument) \
    X(EndDocument) \
    X(Discount) \
    X(Charge) \
    X(ResetChargeDiscount) \
    X(SummTax) \
    X(StornoTax) \
    X(Payment) \
    X(StornoPayment) \
    X(GetSumm) \
    X(CashIncome) \
    X(CashOutcome) \
    X(SetPointPosition) \
    X(GetRegister)
