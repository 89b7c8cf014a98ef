// The driver object's commands: enabling, authorization, service operations
// and reports, each one request to the terminal and its answer.
#include "paycard.h"

#include "callbacks.h"
#include "encodings.h"
#include "noxlog.h"
#include "paycardcodes.h"
#include "strutils.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <iterator>

namespace Nox {
namespace PayCard {

namespace {

// Protocols spoken through the register's tunnels; every other one over TCP.
bool usesPinPad(int protocol)
{
    // makeTransport picks the port by this test and put_PinPadDevice uses it to decide whether the
    // open link depends on the replaced port, so both must keep agreeing on the protocol numbers.
    return protocol == 8 || protocol == 10;
}

bool usesModem(int protocol)
{
    return protocol == 9;
}

// AnswerTimeout is set in seconds while the link counts in milliseconds.
const int MillisecondsPerSecond = 1000;
// A terminal answers PING at once: enabling does not wait a whole operation's time.
const int PingTimeoutMs = 10000;

// Decimal text with two places, rounded once: no binary noise reaches the terminal.
std::string amountText(double value)
{
    // The value is rounded to whole cents before any text is made: 7.05 becomes 705 even if the
    // product is slightly off, then "7." and the digits 0 and 5 give "7.05".
    const long long cents = std::llround(value * 100);
    std::string text = std::to_string(cents / 100) + '.';
    const int rest = int(cents % 100);
    text += char('0' + rest / 10);
    text += char('0' + rest % 10);
    return text;
}

// What a RESULT may set; its other fields are ignored.
const std::wstring resultProperties[] = {
    L"ResponseCode", L"ResponseText", L"TransactionDate", L"TransactionTime", L"TransactionId",
    L"AuthorizationCode", L"MerchantId", L"TerminalId", L"TransactionType", L"SlipNumber", L"CardNumber",
    L"CardType", L"CardExpDate", L"ReferenceNumber", L"Commission", L"OperatorName", L"SummId",
    L"CommissionId", L"Balance", L"BonusAmount", L"DiscountAmount", L"IssuerName", L"ApplicationId",
    L"CardEntryMode", L"ProcessingDate", L"ProcessingTime", L"BatchNumber", L"InvoiceNumber", L"CurrencyRate",
    L"ReportItemCount", L"ReportTotal",
};

// The terminal's lines cut and padded to the width, then joined: every line
// but the last has exactly `width` characters.
std::wstring slipText(const std::vector<std::string> &lines, int width)
{
    // With width 4, the lines "ABCDEF" and "GH" give "ABCD", "EF" padded by two spaces, then "GH"
    // unpadded: "ABCDEF  GH". The reader can therefore split the text by width alone, with no line
    // separators.
    std::wstring out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::wstring line = Utils::Encodings::utf8_to_wstr(lines[i]);
        // Replaced one for one, so that a tab or a carriage return cannot break the fixed column
        // count.
        for (wchar_t &c : line)
            if (unsigned(c) < 0x20)
                c = L' ';
        // The body runs at least once, so an empty line in the middle still yields a full row of
        // spaces instead of vanishing from the slip.
        do {
            std::wstring piece = line.substr(0, size_t(width));
            line.erase(0, piece.size());
            if (i + 1 < lines.size() || !line.empty())
                piece.resize(size_t(width), L' ');
            out += piece;
        } while (!line.empty());
    }
    return out;
}

// A terminal's text for the user, without control characters.
std::wstring terminalText(const std::string &text)
{
    std::wstring out = Utils::Encodings::utf8_to_wstr(text);
    for (wchar_t &c : out)
        if (unsigned(c) < 0x20)
            c = L' ';
    return out;
}

}  // namespace

// Builds a fresh, still unopened transport from the current settings: the pinpad port, the modem
// port or TCP. The register's ports are passed on as set by put_PinPadDevice and put_ModemDevice,
// so a protocol that needs one fails with PortUnavailable until it has been given.
std::unique_ptr<Transport> PayCard::makeTransport() const
{
    const int protocol = settings_.value(L"Protocol").toInt(0);
    if (usesPinPad(protocol)) {
        if (!pinPad_)
            raiseError(Result::PortUnavailable, Param::None, L"Порт пинпада ККТ не передан");
        return std::unique_ptr<Transport>(new PortTransport(pinPad_, L""));
    }
    if (usesModem(protocol)) {
        if (!modem_)
            raiseError(Result::PortUnavailable, Param::None, L"Порт модема ККТ не передан");
        // The register's modem dials the terminal host: its address goes as the
        // number whose lowest byte is the first octet, as the register takes it.
        in_addr parsed{};
        ::inet_pton(AF_INET, Utils::Encodings::wstr_to_utf8(settings_.value(L"IPAddress").toWString()).c_str(), &parsed);
        const unsigned char *octet = reinterpret_cast<const unsigned char *>(&parsed.s_addr);
        const unsigned long long address = unsigned(octet[0]) | unsigned(octet[1]) << 8 | unsigned(octet[2]) << 16 |
                                           unsigned(octet[3]) << 24;
        const std::wstring portSettings = L"IPAddress:" + Utils::String::toWString<long long>((long long)address) +
                                          L";IPPort:" + settings_.value(L"IPPort").toWString() + L";";
        return std::unique_ptr<Transport>(new PortTransport(modem_, portSettings));
    }
    return std::unique_ptr<Transport>(
        new TcpTransport(settings_.value(L"IPAddress").toWString(), settings_.value(L"IPPort").toInt(0)));
}

// Turning on opens a link and proves it with a PING; the device stays enabled only if a PONG comes
// back. Asking for the state it already has does nothing, so a repeated enable sends no second
// PING.
void PayCard::enable(bool on)
{
    if (on == isEnable())
        return;
    // Both sequences are forgotten on either change of state: an authorization or a report begun
    // over the old link cannot be continued over a new one.
    authorizationOpen_ = false;
    reportOpen_ = false;
    if (!on) {
        link_->close();
        link_.reset();
        return;
    }
    // The new link stays local until it is open, so a failure in makeTransport or open leaves
    // link_ empty.
    std::unique_ptr<TerminalLink> link(new TerminalLink(makeTransport()));
    if (!link->open())
        raiseError(Code::NoTerminal, Param::None, Code::text(Code::NoTerminal));
    // Stored before the PING because request works through link_ and requires an enabled device.
    link_ = std::move(link);
    try {
        const Message answer = request(Message("PING"), false);
        if (answer.name != "PONG")
            raiseError(Result::BadDeviceData, Param::None, L"");
    } catch (...) {
        // Any failure of the PING, including an ERROR answer, undoes the enabling before the error
        // goes on to the caller.
        link_->close();
        link_.reset();
        throw;
    }
}

// Sends one message and returns its answer, turning each other outcome of the exchange into an
// error. changesMoney decides how a lost answer is reported: ResultUnknown when the terminal may
// already have carried out the operation, a plain link or data error when nothing is at stake.
// Only the PING of enable passes false.
Message PayCard::request(const Message &message, bool changesMoney)
{
    requireEnabled();
    int timeoutMs = settings_.value(L"AnswerTimeout").toInt(1) * MillisecondsPerSecond;
    // The shorter limit wins: an AnswerTimeout of 60 gives a PING 10000 ms, while 5 keeps its 5000
    // ms.
    if (message.name == "PING")
        timeoutMs = std::min(timeoutMs, PingTimeoutMs);
    Message answer;
    switch (link_->exchange(message, timeoutMs, answer)) {
    case TerminalLink::Answered:
        break;
    // Nothing reached the terminal in this case, so NoTerminal is correct even for a money
    // operation.
    case TerminalLink::NotSent:
        raiseError(Code::NoTerminal, Param::None, Code::text(Code::NoTerminal));
        break;
    case TerminalLink::NoAck:
        raiseError(Result::NoAnswer, Param::None, L"");
        break;
    case TerminalLink::Refused:
        raiseError(Result::LinkLost, Param::None, L"");
        break;
    // The request went out at least in part, so for a money operation nobody here can tell whether
    // it was done.
    case TerminalLink::Lost:
        if (changesMoney)
            raiseError(Code::ResultUnknown, Param::None, Code::text(Code::ResultUnknown));
        raiseError(Result::LinkLost, Param::None, L"");
        break;
    }
    // The terminal's refusal is a definite answer, so it never becomes ResultUnknown. CANCELLED
    // and BUSY have codes of their own; whatever else it sends becomes TerminalFailure with the
    // terminal's text appended.
    if (answer.name == "ERROR") {
        const std::string code = answer.value("Code");
        if (code == "CANCELLED")
            raiseError(Code::Cancelled, Param::None, Code::text(Code::Cancelled));
        if (code == "BUSY")
            raiseError(Code::Busy, Param::None, Code::text(Code::Busy));
        raiseError(Code::TerminalFailure, Param::None,
                   std::wstring(Code::text(Code::TerminalFailure)) + L": " + terminalText(answer.value("Text")));
    }
    // An answer of another kind tells nothing about what the terminal did.
    if (message.name != "PING" && answer.name != "RESULT") {
        // The name of a PING's answer is left to enable, which expects PONG.
        if (changesMoney)
            raiseError(Code::ResultUnknown, Param::None, Code::text(Code::ResultUnknown));
        raiseError(Result::BadDeviceData, Param::None, L"");
    }
    return answer;
}

// Copies a RESULT into the properties and the slip. Without merge the earlier results are cleared
// first; with merge, as in EndAuthorization, the fields the answer omits keep the values of the
// first step.
void PayCard::takeResult(const Message &answer, bool merge)
{
    if (!merge)
        clearResults();
    for (const auto &field : answer.fields) {
        // These two have their own handling below: the outcome decides the error, and the slip's
        // repeated lines are joined into one text.
        if (field.first == "Outcome" || field.first == "SlipLine")
            continue;
        const std::wstring name = Utils::Encodings::utf8_to_wstr(field.first);
        // Only the terminal's own result properties: it sets no input.
        if (std::find(std::begin(resultProperties), std::end(resultProperties), name) == std::end(resultProperties))
            continue;
        // A terminal that sends a whole card number still never has it shown.
        const std::string value = field.first == "CardNumber" ? maskedCardNumber(field.second) : field.second;
        properties_.set(name, terminalText(value));
    }
    // A merged answer without slip lines keeps the slip of the step before; without merge, an
    // answer with no lines empties it.
    const std::vector<std::string> lines = answer.values("SlipLine");
    if (!lines.empty() || !merge)
        slip_ = slipText(lines, properties_.value(L"CharLineLength").toInt(1));
    // Checked last, so the response code, text and slip of a declined operation are already stored
    // when the error is raised.
    if (answer.value("Outcome") == "DECLINED")
        raiseError(Code::Declined, Param::None, Code::text(Code::Declined));
}

int PayCard::get_SlipText(wchar_t *buffer, int size)
{
    return Utils::String::wstringToBuff(slip_, buffer, size);
}

int PayCard::put_PinPadDevice(void *port)
{
    logEntry("put_PinPadDevice");
    // The port is only borrowed: the pointer is kept and used by later transports, so it must stay
    // valid until another one is put here.
    auto *next = static_cast<Regn::AbstractRegnPort *>(port);
    // A link over a port the register may have freed is dropped untouched.
    if (next != pinPad_ && isEnable() && usesPinPad(settings_.value(L"Protocol").toInt(0))) {
        log().write_log(2, L"Порт пинпада заменен: устройство выключено");
        link_.reset();
    }
    pinPad_ = next;
    return 0;
}

int PayCard::put_ModemDevice(void *port)
{
    logEntry("put_ModemDevice");
    auto *next = static_cast<Regn::AbstractRegnPort *>(port);
    // Only a link that runs over the modem is dropped; with another protocol, or the same pointer
    // given again, the device stays enabled.
    if (next != modem_ && isEnable() && usesModem(settings_.value(L"Protocol").toInt(0))) {
        log().write_log(2, L"Порт модема заменен: устройство выключено");
        link_.reset();
    }
    modem_ = next;
    return 0;
}

// First of two steps: EndAuthorization confirms what is authorized here.
int PayCard::BeginAuthorization()
{
    logEntry("BeginAuthorization");
    error_.reset();
    return guarded([&] {
        requireEnabled();
        clearResults();
        // Lowered before the request and raised only after takeResult returns, so a declined,
        // failed or unknown authorization leaves nothing for EndAuthorization to confirm.
        authorizationOpen_ = false;
        Message auth("AUTH");
        auth.add("AuthorizationType", property("AuthorizationType"))
            .add("OperationType", property("OperationType"))
            .add("Summ", amountText(properties_.value(L"Summ").toDouble(0)))
            .add("CurrencyCode", property("CurrencyCode"))
            .add("ReferenceNumber", property("ReferenceNumber"))
            .add("CharLineLength", property("CharLineLength"))
            .add("AccountNumber", property("AccountNumber"))
            .add("PhoneNumber", property("PhoneNumber"))
            .add("Track2", property("Track2"))
            .add("ECRReceiptNumber", property("ECRReceiptNumber"))
            .add("PointCode", Utils::Encodings::wstr_to_utf8(settings_.value(L"PointCode").toWString()));
        // Passed as changing money: a lost answer is reported as ResultUnknown and the request is
        // not sent again from here.
        takeResult(request(auth, true), false);
        authorizationOpen_ = true;
        return 0;
    });
}

// Second step: confirms the transaction by the TransactionId property, which the answer to AUTH
// may have set. Without a successful BeginAuthorization it fails with BadSequence and sends
// nothing.
int PayCard::EndAuthorization()
{
    logEntry("EndAuthorization");
    error_.reset();
    return guarded([&] {
        requireEnabled();
        if (!authorizationOpen_)
            raiseError(Result::BadSequence, Param::None, L"");
        // Cleared before sending, so one authorization gets at most one CONFIRM: after a failure a
        // second call stops at the check above.
        authorizationOpen_ = false;
        Message confirm("CONFIRM");
        confirm.add("TransactionId", property("TransactionId"));
        // Merged, so that the card, the codes and the slip from the first step survive a short
        // answer.
        takeResult(request(confirm, true), true);
        return 0;
    });
}

// A single request outside both sequences: it leaves an open authorization or report as it was,
// though its answer replaces their results and slip.
int PayCard::RunServiceOperation()
{
    logEntry("RunServiceOperation");
    error_.reset();
    return guarded([&] {
        requireEnabled();
        clearResults();
        Message service("SERVICE");
        service.add("ServiceOperationType", property("ServiceOperationType"))
            .add("CharLineLength", property("CharLineLength"));
        takeResult(request(service, true), false);
        return 0;
    });
}

// Opens the report sequence: BeginReport, then AddReportItem for each total, then EndReport;
// ResetReport abandons it.
int PayCard::BeginReport()
{
    logEntry("BeginReport");
    error_.reset();
    return guarded([&] {
        requireEnabled();
        clearResults();
        Message begin("REPORT-BEGIN");
        begin.add("ReportType", property("ReportType"))
            .add("CharLineLength", property("CharLineLength"))
            .add("ReportTerminalId", property("ReportTerminalId"))
            .add("SlipNumber", property("SlipNumber"));
        // A new beginning drops the report that was open, and the flag returns only if the
        // terminal accepts this one.
        reportOpen_ = false;
        takeResult(request(begin, true), false);
        reportOpen_ = true;
        return 0;
    });
}

// Sends one total of the open report. A failure leaves the report open, so the caller can go on,
// end it or reset it.
int PayCard::AddReportItem()
{
    logEntry("AddReportItem");
    error_.reset();
    return guarded([&] {
        requireEnabled();
        if (!reportOpen_)
            raiseError(Code::ReportSequence, Param::None, L"");
        Message item("REPORT-ITEM");
        item.add("ReportSumm", amountText(properties_.value(L"ReportSumm").toDouble(0)))
            .add("ReportOperationType", property("ReportOperationType"));
        takeResult(request(item, true), false);
        return 0;
    });
}

int PayCard::EndReport()
{
    logEntry("EndReport");
    error_.reset();
    return guarded([&] {
        requireEnabled();
        if (!reportOpen_)
            raiseError(Code::ReportSequence, Param::None, L"");
        // Lowered before the request, as in EndAuthorization: even when the ending fails, further
        // items need a new BeginReport.
        reportOpen_ = false;
        takeResult(request(Message("REPORT-END"), true), false);
        return 0;
    });
}

// Unlike EndReport it asks for no open report here, so it can also clear one that only the
// terminal still remembers.
int PayCard::ResetReport()
{
    logEntry("ResetReport");
    error_.reset();
    return guarded([&] {
        requireEnabled();
        reportOpen_ = false;
        takeResult(request(Message("REPORT-RESET"), true), false);
        return 0;
    });
}

}  // namespace PayCard
}  // namespace Nox
