// The payment-card interface's slots: outside binaries call its operations
// by place, so each named operation must stay where callers expect it.
#include "ipaycard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using PayCard = Nox::PayCard::IPayCard;

// The Itanium ABI keeps a virtual member pointer as 1 + the slot's byte offset.
template <class F>
long slotOf(F member)
{
    // Mirrors the two words of a member function pointer. For a virtual function the first holds
    // the encoded slot; the second, the adjustment of this, is not read and is there to make the
    // sizes match.
    struct Raw {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } raw;
    // An ABI with member pointers of another size stops the build here, before memcpy could read
    // past the member or leave part of raw unset.
    static_assert(sizeof(member) == sizeof(raw), "member pointer layout");
    // The language has no cast from a member pointer to an integer, so the bytes are copied out.
    std::memcpy(&raw, &member, sizeof raw);
    // With 8-byte pointers, slot 25 lies at byte offset 200 and is stored as 201: (201 - 1) / 8 =
    // 25.
    return long((raw.pointer - 1) / sizeof(void *));
}

// Places count from 1 after the base's last operation.
template <class F>
long placeOf(F member)
{
    // With put_ErrorHandler at slot 25, RunServiceOperation at slot 28 gets place 28 - 25 = 3.
    return slotOf(member) - slotOf(&Nox::IUlvarBase::put_ErrorHandler);
}

TEST(PaycardInterface, NamedOperationsStandAtTheirPlaces)
{
    // The table lists a selection, yet an insertion or removal ahead of a listed row shows up: one
    // more operation before put_OperationType would make its place 14 instead of 13. Two unlisted
    // neighbours that trade places would not be noticed.
    const struct {
        long place, actual;
        const char *name;
    } places[] = {
        {3, placeOf(&PayCard::RunServiceOperation), "RunServiceOperation"},
        {4, placeOf(&PayCard::BeginAuthorization), "BeginAuthorization"},
        {5, placeOf(&PayCard::EndAuthorization), "EndAuthorization"},
        {6, placeOf(&PayCard::BeginReport), "BeginReport"},
        {7, placeOf(&PayCard::AddReportItem), "AddReportItem"},
        {8, placeOf(&PayCard::EndReport), "EndReport"},
        {9, placeOf(&PayCard::ResetReport), "ResetReport"},
        {13, placeOf(&PayCard::put_OperationType), "put_OperationType"},
        {15, placeOf(&PayCard::put_ServiceOperationType), "put_ServiceOperationType"},
        {17, placeOf(&PayCard::put_AuthorizationType), "put_AuthorizationType"},
        {19, placeOf(&PayCard::put_Summ), "put_Summ"},
        {23, placeOf(&PayCard::put_PhoneNumber), "put_PhoneNumber"},
        {24, placeOf(&PayCard::get_CardNumber), "get_CardNumber"},
        {26, placeOf(&PayCard::get_CardType), "get_CardType"},
        {27, placeOf(&PayCard::get_CardExpDate), "get_CardExpDate"},
        {34, placeOf(&PayCard::put_Track2), "put_Track2"},
        {35, placeOf(&PayCard::get_ReferenceNumber), "get_ReferenceNumber"},
        {36, placeOf(&PayCard::put_ReferenceNumber), "put_ReferenceNumber"},
        {37, placeOf(&PayCard::get_CharLineLength), "get_CharLineLength"},
        {38, placeOf(&PayCard::put_CharLineLength), "put_CharLineLength"},
        {42, placeOf(&PayCard::put_ECRReceiptNumber), "put_ECRReceiptNumber"},
        {44, placeOf(&PayCard::put_CurrencyCode), "put_CurrencyCode"},
        {45, placeOf(&PayCard::get_ResponseCode), "get_ResponseCode"},
        {47, placeOf(&PayCard::get_TransactionDate), "get_TransactionDate"},
        {48, placeOf(&PayCard::get_TransactionTime), "get_TransactionTime"},
        {49, placeOf(&PayCard::get_TransactionId), "get_TransactionId"},
        {50, placeOf(&PayCard::get_AuthorizationCode), "get_AuthorizationCode"},
        {52, placeOf(&PayCard::get_TerminalId), "get_TerminalId"},
        {58, placeOf(&PayCard::get_SlipNumber), "get_SlipNumber"},
        {59, placeOf(&PayCard::put_SlipNumber), "put_SlipNumber"},
        {60, placeOf(&PayCard::get_SlipText), "get_SlipText"},
        {66, placeOf(&PayCard::put_ReportOperationType), "put_ReportOperationType"},
        {70, placeOf(&PayCard::put_ReportSumm), "put_ReportSumm"},
        {84, placeOf(&PayCard::put_ReportTerminalId), "put_ReportTerminalId"},
        {90, placeOf(&PayCard::put_ReportType), "put_ReportType"},
        {96, placeOf(&PayCard::put_AccountNumber), "put_AccountNumber"},
        {98, placeOf(&PayCard::get_Commission), "get_Commission"},
        {104, placeOf(&PayCard::get_OperatorName), "get_OperatorName"},
        {118, placeOf(&PayCard::get_SummId), "get_SummId"},
        {119, placeOf(&PayCard::get_CommissionId), "get_CommissionId"},
        {120, placeOf(&PayCard::put_PinPadDevice), "put_PinPadDevice"},
        {121, placeOf(&PayCard::put_ModemDevice), "put_ModemDevice"},
    };
    // EXPECT lets the loop go on after a mismatch, so the first failing name in the output shows
    // where a shift begins.
    for (const auto &p : places)
        EXPECT_EQ(p.actual, p.place) << p.name;
    // The base: its destructor's two slots, then 24 operations.
    EXPECT_EQ(slotOf(&Nox::IUlvarBase::put_AndroidContext), 2);
    // Slots 2 to 25 make the 24 operations. Places are relative to this slot, so a longer base
    // would move the whole table without changing a place; these two absolute checks catch that.
    EXPECT_EQ(slotOf(&Nox::IUlvarBase::put_ErrorHandler), 25);
}

}  // namespace
