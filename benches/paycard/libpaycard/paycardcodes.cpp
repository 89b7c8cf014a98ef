/*
 * Turns the payment layer's result codes into constant Russian texts that callers must not free;
 * ReportSequence has no case here and, like an unknown code, gives null.
 */
#include "paycardcodes.h"

namespace Nox {
namespace PayCard {
namespace Code {

const wchar_t *text(int code)
{
    switch (code) {
    case Cancelled:
        return L"Операция отменена";
    case Busy:
        return L"Терминал занят";
    case NoTerminal:
        return L"Нет связи с терминалом";
    case ResultUnknown:
        return L"Результат операции неизвестен";
    case TerminalFailure:
        return L"Ошибка терминала";
    case Declined:
        return L"Операция отклонена";
    }
    return nullptr;
}

}  // namespace Code
}  // namespace PayCard
}  // namespace Nox
