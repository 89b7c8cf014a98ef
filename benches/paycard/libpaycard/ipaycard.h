#pragma once

// The payment-card driver library's public interface: what a bench or any
// other caller needs, nothing of the library's inside.

#include "ulvarbase.h"

namespace Nox {
namespace PayCard {

// The interface version the library hands out objects for.
constexpr int InterfaceVersion = 3;

// One payment terminal as callers see it. Outside binaries call these
// operations by their slot, which follows the base operations: never reorder
// them, never insert one.
//
// A caller sets a command's inputs with put_ operations, runs the command
// (CamelCase, no arguments) and reads its outputs with get_ operations; every
// operation returns 0 or more, a failure below 0 is described by the base's
// result operations. Text getters return the size the whole text needs,
// terminator included, and cut the copy to the caller's buffer. Amounts are
// in the currency's main unit (roubles), two decimal places.
class IPayCard : public IUlvarBase
{
public:
    virtual int get_TerminalNumber(int *value) = 0;
    virtual int put_TerminalNumber(int value) = 0;
    virtual int RunServiceOperation() = 0;
    virtual int BeginAuthorization() = 0;
    virtual int EndAuthorization() = 0;
    virtual int BeginReport() = 0;
    virtual int AddReportItem() = 0;
    virtual int EndReport() = 0;
    virtual int ResetReport() = 0;
    virtual int get_AdditionParam(wchar_t *buffer, int size) = 0;
    virtual int put_AdditionParam(const wchar_t *value) = 0;
    virtual int get_OperationType(int *value) = 0;
    virtual int put_OperationType(int value) = 0;
    virtual int get_ServiceOperationType(int *value) = 0;
    virtual int put_ServiceOperationType(int value) = 0;
    virtual int get_AuthorizationType(int *value) = 0;
    virtual int put_AuthorizationType(int value) = 0;
    virtual int get_Summ(double *value) = 0;
    virtual int put_Summ(double value) = 0;
    virtual int get_Session(int *value) = 0;
    virtual int put_Session(int value) = 0;
    virtual int get_PhoneNumber(wchar_t *buffer, int size) = 0;
    virtual int put_PhoneNumber(const wchar_t *value) = 0;
    virtual int get_CardNumber(wchar_t *buffer, int size) = 0;
    virtual int put_CardNumber(const wchar_t *value) = 0;
    virtual int get_CardType(wchar_t *buffer, int size) = 0;
    virtual int get_CardExpDate(wchar_t *buffer, int size) = 0;
    virtual int put_CardExpDate(const wchar_t *value) = 0;
    virtual int get_CardHolder(wchar_t *buffer, int size) = 0;
    virtual int put_CardHolder(const wchar_t *value) = 0;
    virtual int get_Track1(wchar_t *buffer, int size) = 0;
    virtual int put_Track1(const wchar_t *value) = 0;
    virtual int get_Track2(wchar_t *buffer, int size) = 0;
    virtual int put_Track2(const wchar_t *value) = 0;
    virtual int get_ReferenceNumber(wchar_t *buffer, int size) = 0;
    virtual int put_ReferenceNumber(const wchar_t *value) = 0;
    virtual int get_CharLineLength(int *value) = 0;
    virtual int put_CharLineLength(int value) = 0;
    virtual int get_ChequeNumber(int *value) = 0;
    virtual int put_ChequeNumber(int value) = 0;
    virtual int get_ECRReceiptNumber(int *value) = 0;
    virtual int put_ECRReceiptNumber(int value) = 0;
    virtual int get_CurrencyCode(wchar_t *buffer, int size) = 0;
    virtual int put_CurrencyCode(const wchar_t *value) = 0;
    virtual int get_ResponseCode(int *value) = 0;
    virtual int get_ResponseText(wchar_t *buffer, int size) = 0;
    virtual int get_TransactionDate(wchar_t *buffer, int size) = 0;
    virtual int get_TransactionTime(wchar_t *buffer, int size) = 0;
    virtual int get_TransactionId(wchar_t *buffer, int size) = 0;
    virtual int get_AuthorizationCode(wchar_t *buffer, int size) = 0;
    virtual int get_MerchantId(wchar_t *buffer, int size) = 0;
    virtual int get_TerminalId(wchar_t *buffer, int size) = 0;
    virtual int get_CashierName(wchar_t *buffer, int size) = 0;
    virtual int put_CashierName(const wchar_t *value) = 0;
    virtual int get_Barcode(wchar_t *buffer, int size) = 0;
    virtual int put_Barcode(const wchar_t *value) = 0;
    virtual int get_TransactionType(int *value) = 0;
    virtual int get_SlipNumber(int *value) = 0;
    virtual int put_SlipNumber(int value) = 0;
    virtual int get_SlipText(wchar_t *buffer, int size) = 0;
    virtual int get_ReportTerminalNumber(int *value) = 0;
    virtual int put_ReportTerminalNumber(int value) = 0;
    virtual int get_ReportReferenceNumber(wchar_t *buffer, int size) = 0;
    virtual int put_ReportReferenceNumber(const wchar_t *value) = 0;
    virtual int get_ReportOperationType(int *value) = 0;
    virtual int put_ReportOperationType(int value) = 0;
    virtual int get_ReportTransType(int *value) = 0;
    virtual int put_ReportTransType(int value) = 0;
    virtual int get_ReportSumm(double *value) = 0;
    virtual int put_ReportSumm(double value) = 0;
    virtual int get_ReportTransactionDate(wchar_t *buffer, int size) = 0;
    virtual int put_ReportTransactionDate(const wchar_t *value) = 0;
    virtual int get_ReportTransactionTime(wchar_t *buffer, int size) = 0;
    virtual int put_ReportTransactionTime(const wchar_t *value) = 0;
    virtual int get_ReportDeviceId(wchar_t *buffer, int size) = 0;
    virtual int put_ReportDeviceId(const wchar_t *value) = 0;
    virtual int get_ReportChequeNumber(int *value) = 0;
    virtual int put_ReportChequeNumber(int value) = 0;
    virtual int get_ReportAuthCode(wchar_t *buffer, int size) = 0;
    virtual int put_ReportAuthCode(const wchar_t *value) = 0;
    virtual int get_ReportCardExpDate(wchar_t *buffer, int size) = 0;
    virtual int put_ReportCardExpDate(const wchar_t *value) = 0;
    virtual int get_ReportTerminalId(wchar_t *buffer, int size) = 0;
    virtual int put_ReportTerminalId(const wchar_t *value) = 0;
    virtual int get_ReportCardNumber(wchar_t *buffer, int size) = 0;
    virtual int put_ReportCardNumber(const wchar_t *value) = 0;
    virtual int get_ReportMessageNumber(int *value) = 0;
    virtual int put_ReportMessageNumber(int value) = 0;
    virtual int get_ReportType(int *value) = 0;
    virtual int put_ReportType(int value) = 0;
    virtual int get_ReportItemCount(int *value) = 0;
    virtual int get_ReportTotal(double *value) = 0;
    virtual int get_OperatorIndex(int *value) = 0;
    virtual int put_OperatorIndex(int value) = 0;
    virtual int get_AccountNumber(wchar_t *buffer, int size) = 0;
    virtual int put_AccountNumber(const wchar_t *value) = 0;
    virtual int get_Balance(double *value) = 0;
    virtual int get_Commission(double *value) = 0;
    virtual int get_BonusAmount(double *value) = 0;
    virtual int get_DiscountAmount(double *value) = 0;
    virtual int get_IssuerName(wchar_t *buffer, int size) = 0;
    virtual int get_ApplicationId(wchar_t *buffer, int size) = 0;
    virtual int get_CardEntryMode(int *value) = 0;
    virtual int get_OperatorName(wchar_t *buffer, int size) = 0;
    virtual int get_ProcessingDate(wchar_t *buffer, int size) = 0;
    virtual int get_ProcessingTime(wchar_t *buffer, int size) = 0;
    virtual int get_BatchNumber(int *value) = 0;
    virtual int get_InvoiceNumber(int *value) = 0;
    virtual int get_ServiceCode(wchar_t *buffer, int size) = 0;
    virtual int put_ServiceCode(const wchar_t *value) = 0;
    virtual int get_ProviderCode(wchar_t *buffer, int size) = 0;
    virtual int put_ProviderCode(const wchar_t *value) = 0;
    virtual int get_PaymentPurpose(wchar_t *buffer, int size) = 0;
    virtual int put_PaymentPurpose(const wchar_t *value) = 0;
    virtual int get_OriginalTransactionId(wchar_t *buffer, int size) = 0;
    virtual int put_OriginalTransactionId(const wchar_t *value) = 0;
    virtual int get_CurrencyRate(double *value) = 0;
    virtual int get_SummId(wchar_t *buffer, int size) = 0;
    virtual int get_CommissionId(wchar_t *buffer, int size) = 0;
    // The register driver's tunnelled pin pad and modem ports, or null; the
    // register driver keeps owning them.
    virtual int put_PinPadDevice(void *port) = 0;
    virtual int put_ModemDevice(void *port) = 0;
};

}  // namespace PayCard
}  // namespace Nox

// Entry points of libpaycard.so. Create answers null for any version but
// InterfaceVersion; Release frees the object and clears the caller's pointer.
extern "C" __attribute__((visibility("default"))) Nox::PayCard::IPayCard *CreatePayCardInterface(int version);
extern "C" __attribute__((visibility("default"))) void ReleasePayCardInterface(Nox::PayCard::IPayCard **object);
