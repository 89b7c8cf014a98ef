/*
 * Stubs out the operations that IPayCard adds to its base, so a test double needs code just for
 * the calls its test is about. IdleBaseOperations is instantiated on IPayCard, which puts its
 * overrides and the ones here in a single inheritance chain over one interface. No body here reads
 * an argument, writes through a pointer or keeps state, so calls can come in any order and a value
 * that was put cannot be read back. A caller sees 0 returned while its output variables keep their
 * earlier contents.
 */
#pragma once

#include "idleulvarbase.h"
#include "ipaycard.h"

// A payment-card object that does nothing: every operation returns 0. Tests
// derive from it and override the operations they script.
class IdlePayCard : public IdleBaseOperations<Nox::PayCard::IPayCard>
{
public:
    // The output variable stays as it was: with int n = 7, get_TerminalNumber(&n) returns 0 and n
    // is still 7. An override that scripts a value has to store it through the pointer as well as
    // return a result.
    int get_TerminalNumber(int *) override { return 0; }
    // The value is dropped. A test that needs put and get to agree overrides both and keeps the
    // value in a field of its own.
    int put_TerminalNumber(int) override { return 0; }
    // The overrides stand in the order of the interface's places, this one being the third, but
    // moving a line here moves no slot, because the interface's own declarations fix those. If a
    // signature changes there, the override keyword stops the build instead of leaving a new,
    // unrelated function here.
    int RunServiceOperation() override { return 0; }
    // Begin and End share no flag, so an End without a Begin gets the same 0 as a matched pair. A
    // test about the sequence must record the calls in its derived class.
    int BeginAuthorization() override { return 0; }
    int EndAuthorization() override { return 0; }
    int BeginReport() override { return 0; }
    // Items are not counted or stored: after three calls, get_ReportItemCount still leaves the
    // caller's variable alone.
    int AddReportItem() override { return 0; }
    int EndReport() override { return 0; }
    int ResetReport() override { return 0; }
    // The buffer gets no text and no terminator, and the int beside it goes unread. A caller that
    // treats the result as a string needs a terminated buffer beforehand, for instance one
    // starting with L'\0'.
    int get_AdditionParam(wchar_t *, int) override { return 0; }
    // The pointer is not kept, so the caller's string may end its life right after the call. An
    // override that records the text has to copy it.
    int put_AdditionParam(const wchar_t *) override { return 0; }
    int get_OperationType(int *) override { return 0; }
    int put_OperationType(int) override { return 0; }
    int get_ServiceOperationType(int *) override { return 0; }
    int put_ServiceOperationType(int) override { return 0; }
    int get_AuthorizationType(int *) override { return 0; }
    int put_AuthorizationType(int) override { return 0; }
    int get_Summ(double *) override { return 0; }
    // Nothing checks or rounds the sum, so a negative or zero one gets the same answer as an
    // ordinary one.
    int put_Summ(double) override { return 0; }
    int get_Session(int *) override { return 0; }
    int put_Session(int) override { return 0; }
    int get_PhoneNumber(wchar_t *, int) override { return 0; }
    int put_PhoneNumber(const wchar_t *) override { return 0; }
    int get_CardNumber(wchar_t *, int) override { return 0; }
    int put_CardNumber(const wchar_t *) override { return 0; }
    // This property has no put counterpart in the class, so a test supplies a card type by
    // overriding the getter.
    int get_CardType(wchar_t *, int) override { return 0; }
    int get_CardExpDate(wchar_t *, int) override { return 0; }
    int put_CardExpDate(const wchar_t *) override { return 0; }
    int get_CardHolder(wchar_t *, int) override { return 0; }
    int put_CardHolder(const wchar_t *) override { return 0; }
    int get_Track1(wchar_t *, int) override { return 0; }
    int put_Track1(const wchar_t *) override { return 0; }
    int get_Track2(wchar_t *, int) override { return 0; }
    int put_Track2(const wchar_t *) override { return 0; }
    int get_ReferenceNumber(wchar_t *, int) override { return 0; }
    int put_ReferenceNumber(const wchar_t *) override { return 0; }
    int get_CharLineLength(int *) override { return 0; }
    int put_CharLineLength(int) override { return 0; }
    int get_ChequeNumber(int *) override { return 0; }
    int put_ChequeNumber(int) override { return 0; }
    int get_ECRReceiptNumber(int *) override { return 0; }
    int put_ECRReceiptNumber(int) override { return 0; }
    int get_CurrencyCode(wchar_t *, int) override { return 0; }
    int put_CurrencyCode(const wchar_t *) override { return 0; }
    // The returned 0 is the result of the call, not the response code, which would arrive through
    // the pointer. A test that scripts a refusal therefore writes *pointer and chooses the return
    // value separately.
    int get_ResponseCode(int *) override { return 0; }
    int get_ResponseText(wchar_t *, int) override { return 0; }
    int get_TransactionDate(wchar_t *, int) override { return 0; }
    int get_TransactionTime(wchar_t *, int) override { return 0; }
    int get_TransactionId(wchar_t *, int) override { return 0; }
    int get_AuthorizationCode(wchar_t *, int) override { return 0; }
    int get_MerchantId(wchar_t *, int) override { return 0; }
    int get_TerminalId(wchar_t *, int) override { return 0; }
    int get_CashierName(wchar_t *, int) override { return 0; }
    int put_CashierName(const wchar_t *) override { return 0; }
    int get_Barcode(wchar_t *, int) override { return 0; }
    int put_Barcode(const wchar_t *) override { return 0; }
    int get_TransactionType(int *) override { return 0; }
    int get_SlipNumber(int *) override { return 0; }
    int put_SlipNumber(int) override { return 0; }
    // A caller that prints the slip after this call prints whatever its buffer held before.
    int get_SlipText(wchar_t *, int) override { return 0; }
    // The Report properties from here on are separate virtual functions from their namesakes
    // above, so overriding get_TerminalNumber leaves this one idle.
    int get_ReportTerminalNumber(int *) override { return 0; }
    int put_ReportTerminalNumber(int) override { return 0; }
    int get_ReportReferenceNumber(wchar_t *, int) override { return 0; }
    int put_ReportReferenceNumber(const wchar_t *) override { return 0; }
    int get_ReportOperationType(int *) override { return 0; }
    int put_ReportOperationType(int) override { return 0; }
    int get_ReportTransType(int *) override { return 0; }
    int put_ReportTransType(int) override { return 0; }
    int get_ReportSumm(double *) override { return 0; }
    int put_ReportSumm(double) override { return 0; }
    int get_ReportTransactionDate(wchar_t *, int) override { return 0; }
    int put_ReportTransactionDate(const wchar_t *) override { return 0; }
    int get_ReportTransactionTime(wchar_t *, int) override { return 0; }
    int put_ReportTransactionTime(const wchar_t *) override { return 0; }
    int get_ReportDeviceId(wchar_t *, int) override { return 0; }
    int put_ReportDeviceId(const wchar_t *) override { return 0; }
    int get_ReportChequeNumber(int *) override { return 0; }
    int put_ReportChequeNumber(int) override { return 0; }
    int get_ReportAuthCode(wchar_t *, int) override { return 0; }
    int put_ReportAuthCode(const wchar_t *) override { return 0; }
    int get_ReportCardExpDate(wchar_t *, int) override { return 0; }
    int put_ReportCardExpDate(const wchar_t *) override { return 0; }
    int get_ReportTerminalId(wchar_t *, int) override { return 0; }
    int put_ReportTerminalId(const wchar_t *) override { return 0; }
    int get_ReportCardNumber(wchar_t *, int) override { return 0; }
    int put_ReportCardNumber(const wchar_t *) override { return 0; }
    int get_ReportMessageNumber(int *) override { return 0; }
    int put_ReportMessageNumber(int) override { return 0; }
    int get_ReportType(int *) override { return 0; }
    int put_ReportType(int) override { return 0; }
    int get_ReportItemCount(int *) override { return 0; }
    // The total is not derived from put_ReportSumm or from the items, and the caller's double
    // keeps its earlier value.
    int get_ReportTotal(double *) override { return 0; }
    int get_OperatorIndex(int *) override { return 0; }
    int put_OperatorIndex(int) override { return 0; }
    int get_AccountNumber(wchar_t *, int) override { return 0; }
    int put_AccountNumber(const wchar_t *) override { return 0; }
    int get_Balance(double *) override { return 0; }
    int get_Commission(double *) override { return 0; }
    int get_BonusAmount(double *) override { return 0; }
    int get_DiscountAmount(double *) override { return 0; }
    int get_IssuerName(wchar_t *, int) override { return 0; }
    int get_ApplicationId(wchar_t *, int) override { return 0; }
    int get_CardEntryMode(int *) override { return 0; }
    int get_OperatorName(wchar_t *, int) override { return 0; }
    int get_ProcessingDate(wchar_t *, int) override { return 0; }
    int get_ProcessingTime(wchar_t *, int) override { return 0; }
    int get_BatchNumber(int *) override { return 0; }
    int get_InvoiceNumber(int *) override { return 0; }
    int get_ServiceCode(wchar_t *, int) override { return 0; }
    int put_ServiceCode(const wchar_t *) override { return 0; }
    int get_ProviderCode(wchar_t *, int) override { return 0; }
    int put_ProviderCode(const wchar_t *) override { return 0; }
    int get_PaymentPurpose(wchar_t *, int) override { return 0; }
    int put_PaymentPurpose(const wchar_t *) override { return 0; }
    int get_OriginalTransactionId(wchar_t *, int) override { return 0; }
    int put_OriginalTransactionId(const wchar_t *) override { return 0; }
    int get_CurrencyRate(double *) override { return 0; }
    int get_SummId(wchar_t *, int) override { return 0; }
    int get_CommissionId(wchar_t *, int) override { return 0; }
    // The device arrives as an untyped pointer that is neither stored nor released here, so its
    // ownership stays with the caller.
    int put_PinPadDevice(void *) override { return 0; }
    int put_ModemDevice(void *) override { return 0; }
};
