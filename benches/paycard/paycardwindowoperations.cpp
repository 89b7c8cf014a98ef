// The Authorization and Reports sections: an authorization and its result
// laid out by protocol, the service operation, the report steps and the
// sample values of both sections.
#include "paycardmainwindow.h"

#include "qt_exception.h"
#include "qt_utils.h"
#include "ui_paycardmainwindow.h"

#include <QDate>
#include <QLabel>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using PayCard = Nox::PayCard::IPayCard;

const char PointCodeKey[] = "PointCode";

// The protocol whose sample authorization pays for a service.
const int ServicePaymentProtocol = 2;
// The upper bound, itself excluded, for the random sample receipt number: a remainder by it lies
// between 0 and 9999.
const int ReceiptNumbers = 10000;

// After these the driver holds no answer of the terminal: the request was not
// taken, was cancelled, or its answer was lost. 10053 is kept for libraries
// that report it positive.
const int NoResultCodes[] = {-10050, -10051, -10052, -10053, -10054, 10053};

// The order of the values has no meaning; the tables in layouts decide what is shown and where. A
// new value also needs a case in showResult, whose switch has no default and would print nothing
// for it.
enum class ResultLine {
    AuthorizationCode,
    TransactionId,
    TransactionDate,
    TransactionTime,
    TerminalId,
    ReferenceNumber,
    CardNumber,
    CardType,
    CardExpiry,
    PointCode,
    Commission,
    OperatorName,
    SlipNumber,
    SummId,
    CommissionId,
};

// One set of result lines in display order, shared by all protocols listed with it.
struct Layout {
    std::vector<int> protocols;
    std::vector<ResultLine> lines;
};

// The lines after the response code, by protocol.
const std::vector<Layout> &layouts()
{
    using L = ResultLine;
    // Built on the first call and kept until the program ends, so the pointers given out by
    // layoutOf stay valid. A protocol belongs in one row only, because the search stops at the
    // first match.
    static const std::vector<Layout> table = {
        {{0, 8, 12},
         {L::AuthorizationCode, L::TransactionId, L::TransactionDate, L::TransactionTime, L::TerminalId,
          L::ReferenceNumber, L::CardNumber, L::CardType}},
        {{2},
         {L::AuthorizationCode, L::TransactionId, L::TransactionDate, L::TransactionTime, L::PointCode, L::Commission,
          L::OperatorName, L::SlipNumber, L::ReferenceNumber, L::SummId, L::CommissionId}},
        {{4, 10, 11},
         {L::AuthorizationCode, L::TransactionId, L::TransactionDate, L::TransactionTime, L::CardNumber, L::CardType,
          L::ReferenceNumber}},
        {{6, 9, 13},
         {L::AuthorizationCode, L::TerminalId, L::TransactionDate, L::TransactionTime, L::ReferenceNumber,
          L::CardNumber, L::CardType, L::CardExpiry}},
        {{7},
         {L::AuthorizationCode, L::TerminalId, L::TransactionDate, L::TransactionTime, L::SlipNumber,
          L::ReferenceNumber, L::CardNumber, L::CardType, L::CardExpiry}},
    };
    return table;
}

const Layout *layoutOf(int protocol)
{
    // Protocol 10 is found in the third row and gives seven lines. Protocol 3 is in no row, so the
    // result is null and showResult throws.
    for (const Layout &layout : layouts())
        if (std::find(layout.protocols.begin(), layout.protocols.end(), protocol) != layout.protocols.end())
            return &layout;
    return nullptr;
}

bool leavesNoResult(int code)
{
    // Compares exact values: 10053 is found, while 10050 without its minus sign is not.
    return std::find(std::begin(NoResultCodes), std::end(NoResultCodes), code) != std::end(NoResultCodes);
}

}  // namespace

// --- results

void PayCardMainWindow::showResult()
{
    // The protocol is checked before anything is read. The text is then collected whole, so a
    // getter that throws on the way leaves both the box and the current tab as they were.
    const Layout *layout = layoutOf(protocol());
    if (!layout)
        throw Exception(tr("Протокол не поддерживается"));
    QString text = tr("Код ответа: %1\n").arg(getInt(&PayCard::get_ResponseCode));
    for (ResultLine line : layout->lines) {
        switch (line) {
        case ResultLine::AuthorizationCode:
            text += tr("Код авторизации: %1\n").arg(getBuff(&PayCard::get_AuthorizationCode));
            break;
        case ResultLine::TransactionId:
            text += tr("Идентификатор транзакции: %1\n").arg(getBuff(&PayCard::get_TransactionId));
            break;
        case ResultLine::TransactionDate:
            text += tr("Дата транзакции: %1\n").arg(getBuff(&PayCard::get_TransactionDate));
            break;
        case ResultLine::TransactionTime:
            text += tr("Время транзакции: %1\n").arg(getBuff(&PayCard::get_TransactionTime));
            break;
        case ResultLine::TerminalId:
            text += tr("Идентификатор терминала: %1\n").arg(getBuff(&PayCard::get_TerminalId));
            break;
        case ResultLine::ReferenceNumber:
            text += tr("Ссылочный номер: %1\n").arg(getBuff(&PayCard::get_ReferenceNumber));
            break;
        case ResultLine::CardNumber:
            text += tr("Номер карты: %1\n").arg(getBuff(&PayCard::get_CardNumber));
            break;
        case ResultLine::CardType:
            text += tr("Тип карты: %1\n").arg(getBuff(&PayCard::get_CardType));
            break;
        case ResultLine::CardExpiry:
            text += tr("Срок действия карты: %1\n").arg(getBuff(&PayCard::get_CardExpDate));
            break;
        case ResultLine::PointCode:
            // The point code comes from the device settings and not from the terminal's answer.
            text += tr("Код точки: %1\n").arg(getSetting(PointCodeKey));
            break;
        case ResultLine::Commission:
            // Fixed notation with two decimals and no minimum width: 12.5 is shown as 12.50.
            text += tr("Комиссия: %1\n").arg(getDouble(&PayCard::get_Commission), 0, 'f', 2);
            break;
        case ResultLine::OperatorName:
            text += tr("Имя оператора: %1\n").arg(getBuff(&PayCard::get_OperatorName));
            break;
        case ResultLine::SlipNumber:
            text += tr("Номер слипа: %1\n").arg(getInt(&PayCard::get_SlipNumber));
            break;
        case ResultLine::SummId:
            text += tr("Идентификатор суммы: %1\n").arg(getBuff(&PayCard::get_SummId));
            break;
        case ResultLine::CommissionId:
            text += tr("Идентификатор комиссии: %1\n").arg(getBuff(&PayCard::get_CommissionId));
            break;
        }
    }
    // Plain text: a driver's "<" shows as it came.
    ui_->teAuthResult->setPlainText(text);
    ui_->twAuthorization->setCurrentWidget(ui_->tabAuthResult);
}

void PayCardMainWindow::showExecuteResult()
{
    // A service operation is shown with its response code alone, so this works for protocols
    // without a layout too.
    ui_->teAuthResult->setPlainText(tr("Код ответа: %1\n").arg(getInt(&PayCard::get_ResponseCode)));
    ui_->twAuthorization->setCurrentWidget(ui_->tabAuthResult);
}

void PayCardMainWindow::followUp(const std::function<void()> &work)
{
    // For work that comes after the main operation. Its errors are added to the message already
    // shown, because the first one names the actual cause and must not be overwritten.
    runReporting(work, [this](const QString &text) { addError(text); });
}

void PayCardMainWindow::addError(const QString &text)
{
    // Without a label the shown text counts as empty, and the new one goes straight to setError.
    // With A shown, B gives "A; B", and a second A changes nothing because the text already
    // contains it.
    const QString shown = errorLabel_ ? errorLabel_->text() : QString();
    if (shown.isEmpty())
        setError(text);
    else if (!shown.contains(text))
        setError(shown + "; " + text);
}

void PayCardMainWindow::showSlip(QTextEdit *box)
{
    // A slip that cannot be read adds its error and leaves the content of the box unchanged, so
    // the authorization and service handlers clear the box beforehand.
    followUp([this, box] { box->setPlainText(slip()); });
}

// --- authorization and service operation

void PayCardMainWindow::on_pbtnAuthorization_clicked()
{
    // The old result and slip go first, so that after a failure they cannot be mistaken for those
    // of the new authorization.
    ui_->teAuthResult->clear();
    ui_->teAuthSlip->clear();
    const bool done = guarded([this] {
        // All input must reach the driver before BeginAuthorization. A value it refuses throws,
        // which skips the remaining steps, so no authorization starts with part of the fields.
        setInt(&PayCard::put_AuthorizationType, cmbData(ui_->cmbAuthType));
        setInt(&PayCard::put_OperationType, cmbData(ui_->cmbOperationType));
        setDouble(&PayCard::put_Summ, ui_->spinSum->value());
        setBuff(&PayCard::put_CurrencyCode, ui_->leCurrencyNumber->text());
        setBuff(&PayCard::put_ReferenceNumber, ui_->leReferenceNumber->text());
        setInt(&PayCard::put_CharLineLength, ui_->spinCharLineLength->value());
        setBuff(&PayCard::put_AccountNumber, ui_->leAccountNumber->text());
        setBuff(&PayCard::put_PhoneNumber, ui_->lePhoneNumber->text());
        setBuff(&PayCard::put_Track2, ui_->leTrack2->text());
        setInt(&PayCard::put_ECRReceiptNumber, ui_->spinECRReceiptNumber->value());
        execMethod(&PayCard::BeginAuthorization);
        // Reached only when the beginning went through.
        execMethod(&PayCard::EndAuthorization);
        showResult();
        // Comes last in the block, so an older error disappears only once the operation and the
        // display of its result have both succeeded.
        resetError();
    });
    // The block also counts as failed when the authorization went through and just showResult
    // threw, for instance on a protocol without a layout. The second attempt then fails with the
    // same text, which addError does not repeat.
    if (!done) {
        // Only what the driver left is read: the authorization never runs twice.
        followUp([this] {
            if (!leavesNoResult(getInt(PayCardIntGetter(&PayCard::get_ResultCode))))
                showResult();
        });
    }
    // Runs after success and failure alike, as the driver may hold a slip for a declined operation
    // too.
    showSlip(ui_->teAuthSlip);
}

void PayCardMainWindow::on_pbtnFillAuthorizationFields_clicked()
{
    // Changes the input widgets and sends nothing to the driver. The guard is for reading the
    // protocol setting, which can throw.
    guarded([this] {
        const bool service = protocol() == ServicePaymentProtocol;
        // Protocol 2 selects authorization type 1 with operation 9, the others type 2 with
        // operation 0.
        QComboSelect(ui_->cmbAuthType, service ? 1 : 2);
        QComboSelect(ui_->cmbOperationType, service ? 9 : 0);
        ui_->leAdditionParam->setText(tr("0"));
        ui_->spinTermNumber->setValue(1);
        ui_->spinSum->setValue(1.00);
        ui_->leCardNumber->setText("9999999999999995");
        ui_->spinSession->setValue(1);
        ui_->spinChequeNumber->setValue(1);
        ui_->leReferenceNumber->clear();
        ui_->leCurrencyNumber->setText("643");
        ui_->lePhoneNumber->clear();
        ui_->leCashierName->clear();
        ui_->leBarcode->setText("0012345678");
        // The remainder keeps the number within four digits: a random 123456 becomes 3456.
        ui_->spinECRReceiptNumber->setValue(std::rand() % ReceiptNumbers);
    });
}

void PayCardMainWindow::on_pbtnExecute_clicked()
{
    // Both boxes are shared with the authorization, whose texts must not remain beside the outcome
    // of a service operation.
    ui_->teAuthResult->clear();
    ui_->teAuthSlip->clear();
    const bool done = guarded([this] {
        // The operation type has to be set before the run, which takes it from the driver's
        // property.
        setInt(&PayCard::put_ServiceOperationType, cmbData(ui_->cmbServiceOperationType));
        execMethod(&PayCard::RunServiceOperation);
        showExecuteResult();
        resetError();
    });
    // The response code beside the error; no code is exempt here.
    if (!done)
        followUp([this] { showExecuteResult(); });
    showSlip(ui_->teAuthSlip);
}

// --- reports

void PayCardMainWindow::reportStep(const std::function<void()> &calls)
{
    // Shared by the four report buttons. An earlier error is cleared only if all calls of the step
    // succeeded, and this happens before the slip is read, so that an error in reading it remains
    // visible.
    guarded([&] {
        calls();
        resetError();
    });
    // Read after a failed step as well, so the box follows what the driver holds at that moment.
    showSlip(ui_->teReportSlip);
}

void PayCardMainWindow::on_pbtnReportBegin_clicked()
{
    reportStep([this] {
        // These values describe the report as a whole and must be set before BeginReport; the
        // items follow one by one through the Add button.
        setInt(&PayCard::put_ReportType, cmbData(ui_->cmbReportType));
        setInt(&PayCard::put_CharLineLength, ui_->spinReportLineLength->value());
        setBuff(&PayCard::put_ReportTerminalId, ui_->leReportTerminalId->text());
        setInt(&PayCard::put_SlipNumber, ui_->spinReportSlipNumber->value());
        execMethod(&PayCard::BeginReport);
    });
}

void PayCardMainWindow::on_pbtnReportAdd_clicked()
{
    reportStep([this] {
        // One press sends one item. The sum and the operation type are set again each time, so
        // items can differ.
        setDouble(&PayCard::put_ReportSumm, ui_->spinReportSumm->value());
        setInt(&PayCard::put_ReportOperationType, cmbData(ui_->cmbReportOperationType));
        execMethod(&PayCard::AddReportItem);
    });
}

void PayCardMainWindow::on_pbtnReportEnd_clicked()
{
    reportStep([this] {
        execMethod(&PayCard::EndReport);
        // Read only after EndReport has succeeded; after a failure the field keeps its old number
        // and the tab does not change.
        ui_->spinReportResponseCode->setValue(getInt(&PayCard::get_ResponseCode));
        // The slip tab is brought forward here, and reportStep fills its box right after this
        // lambda returns.
        ui_->twReports->setCurrentWidget(ui_->tabReportSlip);
    });
}

void PayCardMainWindow::on_pbtnReportReset_clicked()
{
    // The slip is read again afterwards, so the box shows what the driver holds once the report
    // has been reset.
    reportStep([this] { execMethod(&PayCard::ResetReport); });
}

void PayCardMainWindow::on_pbtnReportFillFields_clicked()
{
    guarded([this] {
        ui_->dateReportTransactionDate->setDate(QDate(2008, 1, 1));
        ui_->timeReportTransactionTime->setTime(QTime(0, 0, 0, 0));
        // The sample sum reaches the driver with the next press of the Add button, not here.
        ui_->spinReportSumm->setValue(34.56);
        ui_->leReportCardNumber->setText("9999999999999995");
        ui_->dateReportCardExpDate->setDate(QDate(2009, 12, 31));
    });
}
