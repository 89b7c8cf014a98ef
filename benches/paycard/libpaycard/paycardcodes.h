#pragma once

// The layer's own result codes, beside the runtime's common ones.
namespace Nox {
namespace PayCard {
namespace Code {

enum : int {
    // No answer exists after these four: the bench shows no result for them.
    Cancelled = -10050,
    Busy = -10051,
    NoTerminal = -10052,
    // The request left and its answer was lost: the operation may have been
    // done, so it is never repeated.
    ResultUnknown = -10054,
    TerminalFailure = -10055,
    Declined = -10060,
    ReportSequence = -11007,
};

// The text of one of the codes above; null for any other.
const wchar_t *text(int code);

}  // namespace Code
}  // namespace PayCard
}  // namespace Nox
