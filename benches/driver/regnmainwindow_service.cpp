// The register's service commands, date and time, fiscalization, the
// protected journal and the fiscal storage, raw commands and the printer's
// peripherals.
#include "regnmainwindow.h"

#include "qt_nohelpbuttonmessagebox.h"
#include "qt_utils.h"
#include "ui_regnmainwindow.h"

#include <QRegularExpression>

namespace {

// The register asks to confirm a date it finds doubtful.
const int DateConfirmationNeeded = -3893;
// Connector faults the register found start here and go down.
const int HighestConnectorFault = -3800;

// Fills %1 … %99 of `mask` in one pass, so that a value holding a percent
// sign and digits stays as it is.
QString fill(const QString &mask, const QStringList &values)
{
    // The match is greedy, so %14 is read as number 14 and not as number 1 followed by a 4.
    static const QRegularExpression placeholder("%(\\d{1,2})");
    QString text;
    int from = 0;
    auto match = placeholder.globalMatch(mask);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        const int number = found.captured(1).toInt();
        // A number without a value stays in the text as it stands: `from` does not move, so the
        // next copy takes the placeholder along. The mask "%1 of %9" with the single value "5%2"
        // gives "5%2 of %9"; chained arg() calls could have filled the %2 that came in with the
        // value.
        if (number < 1 || number > values.size())
            continue;
        text += mask.mid(from, found.capturedStart() - from) + values.at(number - 1);
        from = found.capturedEnd();
    }
    // The tail after the last filled placeholder, or the whole mask when none was filled.
    return text + mask.mid(from);
}

// Bits count from 0: with flags 0x08, bit 3 gives `set` and bit 2 gives `clear`.
QString bitText(int flags, int bit, const QString &set, const QString &clear)
{
    return (flags & (1 << bit)) ? set : clear;
}

}  // namespace

// --- date, time and decimal point

void RegnMainWindow::on_pbtnSetDate_clicked()
{
    guard([this] {
        setDate(&Regn::put_Date, ui->dateEdit->date());
        setTime(&Regn::put_Time, ui->timeEdit->time());
        try {
            execMethod(&Regn::SetDateTime);
        } catch (const DeviceNotFoundException &) {
            // Catch clauses are tried in order, so this one stays above the general one: a missing
            // device must not lead to the confirmation question.
            throw;
        } catch (const Exception &) {
            // Read before the box opens, while the code still belongs to the refused SetDateTime.
            // The bare throw here and after the question passes on the original exception, so a
            // declined confirmation is reported as the register's refusal.
            if (getInt(&Regn::get_ResultCode) != DateConfirmationNeeded)
                throw;
            // Asked once per press: a second refusal is shown as it comes.
            if (NoHelpButtonMessageBox::question(this, tr("Ввод даты"), tr("Требуется подтверждение ввода даты"),
                                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                != QMessageBox::Ok)
                throw;
            // The date and time set above are still in the driver, so only the command is
            // repeated. An exception from this call is not caught by the clauses of the same try
            // block and goes straight to guard.
            execMethod(&Regn::SetDateTime);
        }
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetSystemDateTime_clicked()
{
    // Fills the two editors only; the register gets nothing until on_pbtnSetDate_clicked reads
    // them.
    ui->dateEdit->setDate(QDate::currentDate());
    ui->timeEdit->setTime(QTime::currentTime());
}

void RegnMainWindow::on_pbtnSetPointPosition_clicked()
{
    guard([this] {
        setInt(&Regn::put_SummPointPosition, ui->spinPointPosition->value());
        execMethod(&Regn::SetPointPosition);
        resetError();
    });
}

// --- service commands

void RegnMainWindow::on_pbtnInitTables_clicked()
{
    // These three commands take no properties, so runLocked covers them whole; DemoPrint below
    // needs its purpose set first and has a body of its own.
    runLocked(&Regn::InitTables, false);
}

void RegnMainWindow::on_pbtnResetSummary_clicked()
{
    runLocked(&Regn::ResetSummary, false);
}

void RegnMainWindow::on_pbtnTechZero_clicked()
{
    runLocked(&Regn::TechZero, false);
}

void RegnMainWindow::on_pbtnDemoPrint_clicked()
{
    guard([this] {
        ScopedLocker locker(this, true);
        setInt(&Regn::put_PrintPurpose, cmbData(ui->cmbDemoPrintPurpose));
        execMethodAsync(&Regn::DemoPrint);
        resetError();
    });
}

void RegnMainWindow::on_pbtnTestConnector_clicked()
{
    static const QString title = tr("Проверка разъемов");
    guard([this] {
        // Carries the register's finding out of the locked block; it stays empty when the test
        // passes.
        QString fault;
        {
            // The boxes come after the window is unlocked again.
            ScopedLocker locker(this);
            try {
                setInt(&Regn::put_SlotNumber, cmbData(ui->cmbConnectorType));
                execMethodAsync(&Regn::TestConnector);
            } catch (const DeviceNotFoundException &) {
                throw;
            } catch (const Exception &e) {
                // Codes from -3800 downwards are a result of the test and not a failure to run it:
                // -3805 is shown in a box, while -3799 or -1 is thrown on to guard.
                if (getInt(&Regn::get_ResultCode) > HighestConnectorFault)
                    throw;
                fault = e.whatQString();
            }
        }
        if (!fault.isEmpty()) {
            NoHelpButtonMessageBox::critical(this, title, fault);
            // Leaves before resetError, so a connector fault does not end like a successful
            // command.
            return;
        }
        NoHelpButtonMessageBox::warning(this, title, tr("Ошибок нет"), QMessageBox::Ok, QMessageBox::Ok);
        resetError();
    });
}

// --- serial number, fiscalization, protected journal and fiscal storage

void RegnMainWindow::on_pbtnSetSerialNumber_clicked()
{
    guard([this] {
        setBuff(&Regn::put_SerialNumber, ui->leSerialNumber->text());
        execMethod(&Regn::SetSerialNumber);
        resetError();
    });
}

void RegnMainWindow::on_pbtnFiscalization_clicked()
{
    guard([this] {
        // All three properties must be in the driver before Fiscalization, which takes no
        // arguments.
        setBuff(&Regn::put_MachineNumber, ui->leMachineNumber->text());
        setBuff(&Regn::put_INN, ui->leINN->text());
        setBuff(&Regn::put_TaxPassword, ui->leTaxPassword->text());
        execMethod(&Regn::Fiscalization);
        resetError();
    });
}

void RegnMainWindow::on_pbtnEKLZActivation_clicked()
{
    runCommand(&Regn::EKLZActivate);
}

void RegnMainWindow::on_pbtnEKLZClose_clicked()
{
    runCommand(&Regn::EKLZCloseArchive);
}

// The fiscal storage is activated and closed by the same commands.
void RegnMainWindow::on_pbtnFNActivation_clicked()
{
    runCommand(&Regn::EKLZActivate);
}

void RegnMainWindow::on_pbtnFNClose_clicked()
{
    runCommand(&Regn::EKLZCloseArchive);
}

// Call it right after EKLZGetStatus: it reads driver properties that other handlers write for
// their own commands, among them Date, Time, Session, SerialNumber and EKLZKPKNumber.
QString RegnMainWindow::eklzStatusText() const
{
    // The numbers refer to positions in the value list below, fourteen in all, so a line added in
    // the middle means renumbering both. The mask is translated once, on the first call.
    static const QString mask =
        tr("Номер текущей/новой смены: %1\nИтог текущего документа: %2\nДата последней операции: %3\n"
           "Время последней операции: %4\nНомер КПК последней операции: %5\nЗаводской номер ЭКЛЗ/ФН: %6\n\n"
           "Флаги (%7h):\n- %8\n- %9\n- %10\n- %11\n- %12\n- %13\n- %14");
    static const QStringList operations = {tr("продажа"), tr("покупка"), tr("возврат продажи"),
                                           tr("возврат покупки")};
    const double summ = getDouble(&Regn::get_Summ);
    const int session = getInt(&Regn::get_Session);
    const QString serialNumber = getBuff(&Regn::get_SerialNumber);
    const int kpkNumber = getInt(&Regn::get_EKLZKPKNumber);
    const int flags = getInt(&Regn::get_EKLZFlags);
    const QDate date = getDate(&Regn::get_Date);
    const QTime time = getTime(&Regn::get_Time);
    // Flags 0x4D are shown as 4d. The low two bits, 01, pick the second operation; bits 2, 3 and 6
    // are set: archive open, storage activated, shift open; bits 4, 5 and 7 are clear: no report,
    // document closed, no error. The mask 0x03 keeps the index within the four operations, and the
    // fill character turns 5 into 05.
    return fill(mask, {QString::number(session), QString::number(summ, 'g', 6), date.toString("dd.MM.yyyy"),
                       time.toString("hh:mm:ss"), QString::number(kpkNumber), serialNumber,
                       QString("%1").arg(flags, 2, 16, QChar('0')), operations.at(flags & 0x03),
                       bitText(flags, 2, tr("архив открыт"), tr("архив закрыт")),
                       bitText(flags, 3, tr("ЭКЛЗ/ФН активирована"), tr("ЭКЛЗ/ФН не активирована")),
                       bitText(flags, 4, tr("снимается отчет"), tr("нет отчета")),
                       bitText(flags, 5, tr("документ открыт"), tr("документ закрыт")),
                       bitText(flags, 6, tr("смена открыта"), tr("смена закрыта")),
                       bitText(flags, 7, tr("есть ошибка"), tr("нет ошибки"))});
}

void RegnMainWindow::on_pbtnEKLZStatus_clicked()
{
    guard([this] {
        execMethod(&Regn::EKLZGetStatus);
        ui->teEKLZStatus->setPlainText(eklzStatusText());
        resetError();
    });
}

void RegnMainWindow::on_pbtnEKLZGetKPK_clicked()
{
    guard([this] {
        setInt(&Regn::put_EKLZKPKNumber, ui->spinEKLZKPKNumber->value());
        execMethod(&Regn::EKLZGetKPK);
        // The number is read back from the driver, so the text names the KPK the driver reports
        // and not the one typed. Both values are integers, which cannot bring in a placeholder, so
        // chained arg() calls are enough here.
        const int number = getInt(&Regn::get_EKLZKPKNumber);
        const int kpk = getInt(&Regn::get_EKLZKPK);
        ui->teEKLZStatus->setPlainText(tr("Значение КПК #%1:\n%2").arg(number).arg(kpk));
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetUnitVersion_clicked()
{
    guard([this] {
        setInt(&Regn::put_UnitType, ui->spinUnitType->value());
        execMethod(&Regn::GetUnitVersion);
        const QString build = getBuff(&Regn::get_Build);
        const QString low = getBuff(&Regn::get_VerLo);
        const QString high = getBuff(&Regn::get_VerHi);
        // The parts are shown from high to low, unlike the order they are read in: high 3, low 0
        // and build 1234 give 3.0.1234. The three-argument arg() fills them in one pass.
        ui->teQueryResult->setPlainText(tr("Версия ПО модуля: %1.%2.%3\n").arg(high, low, build));
        resetError();
    });
}

// --- raw commands

void RegnMainWindow::on_pbtnRunCommand_clicked()
{
    guard([this] {
        ScopedLocker locker(this);
        // The flag and both timeouts are sent on each press, so a raw command does not run with
        // those of an earlier one.
        setInt(&Regn::put_NeedResultFlag, ui->cbLowLevelNeedResultFlag->isChecked() ? 1 : 0);
        setInt(&Regn::put_TimeoutACK, ui->spinTimeoutACK->value());
        setInt(&Regn::put_TimeoutENQ, ui->spinTimeoutENQ->value());
        setBuff(&Regn::put_CommandBuffer, ui->leCommandBuffer->text());
        try {
            execMethodAsync(&Regn::RunCommand);
        } catch (const DeviceNotFoundException &) {
            // Without a device there is no answer to read, so the answer field is left alone.
            throw;
        } catch (const Exception &) {
            // The register's answer tells why it refused.
            ui->leAnswerBuffer->setText(getBuff(&Regn::get_AnswerBuffer));
            throw;
        }
        ui->leAnswerBuffer->setText(getBuff(&Regn::get_AnswerBuffer));
        resetError();
    });
}

void RegnMainWindow::on_pbtnWriteData_clicked()
{
    guard([this] {
        // SlotNumber is also what on_pbtnTestConnector_clicked sets, and the command buffer field
        // is shared with on_pbtnRunCommand_clicked; both properties are therefore written again
        // before WriteData.
        setInt(&Regn::put_SlotNumber, ui->spinPortNumber->value());
        setBuff(&Regn::put_CommandBuffer, ui->leCommandBuffer->text());
        execMethod(&Regn::WriteData);
        resetError();
    });
}

void RegnMainWindow::on_pbtnRunFNCommand_clicked()
{
    guard([this] {
        ScopedLocker locker(this);
        setBuff(&Regn::put_CommandBuffer, ui->leFNCommandBuffer->text());
        execMethodAsync(&Regn::RunFNCommand);
        // The answer is read while the locker is still held and before another command can replace
        // AnswerBuffer.
        ui->leFNAnswerBuffer->setText(getBuff(&Regn::get_AnswerBuffer));
        resetError();
    });
}

// --- printer peripherals

void RegnMainWindow::on_pbtnBeep_clicked()
{
    runCommand(&Regn::Beep);
}

void RegnMainWindow::on_pbtnSound_clicked()
{
    guard([this] {
        ScopedLocker locker(this);
        setInt(&Regn::put_Frequency, ui->spinFrequency->value());
        setInt(&Regn::put_Duration, ui->spinDuration->value());
        execMethodAsync(&Regn::Sound);
        resetError();
    });
}

void RegnMainWindow::on_pbtnOpedDrawer_clicked()
{
    runCommand(&Regn::OpenDrawer);
}

void RegnMainWindow::on_pbtnAdvancedOpenDrawer_clicked()
{
    guard([this] {
        // runLocked has no place for properties, so the locker is taken here and the timings are
        // set under it, ahead of the command.
        ScopedLocker locker(this);
        setInt(&Regn::put_DrawerOnTimeout, ui->spinDrawerOnTimeout->value());
        setInt(&Regn::put_DrawerOffTimeout, ui->spinDrawerOffTimeout->value());
        setInt(&Regn::put_DrawerOnQuantity, ui->spinDrawerOnQuantity->value());
        execMethodAsync(&Regn::AdvancedOpenDrawer);
        resetError();
    });
}

void RegnMainWindow::on_pbtnFullCut_clicked()
{
    runCommand(&Regn::FullCut);
}

void RegnMainWindow::on_pbtnPartialCut_clicked()
{
    runCommand(&Regn::PartialCut);
}

void RegnMainWindow::on_pbtnPowerOff_clicked()
{
    // Goes the plain way of runCommand: no locker and no properties, as for the beep, the simple
    // drawer opening and the two cuts.
    runCommand(&Regn::PowerOff);
}
