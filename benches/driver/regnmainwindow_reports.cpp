// The register's reports, the device data reports read record by record,
// the tables, captions and values, the modes and the document parts.
#include "regnmainwindow.h"

#include "extendedlineedit.h"
#include "qt_utils.h"
#include "ui_regnmainwindow.h"

namespace {

// Report kinds that do not come from the report list.
const int InformationReport = 43;
const int DeviceTestReport = 44;

// The driver's result code after the last item of a report.
const int NoMoreItems = -17;
// A driver that never ends its report must not hold the window for ever.
const int MaxReportRecords = 100000;
// Raises the driver's own result code, whatever its sign.
const int Failed = -1;

}  // namespace

// For commands that need no properties set first. A command that throws skips resetError, so the
// exception goes to guard with the error still standing.
void RegnMainWindow::runCommand(Command command)
{
    guard([this, command] {
        execMethod(command);
        resetError();
    });
}

// Like runCommand, but through execMethodAsync and with a ScopedLocker that lives until the lambda
// is left, by return or by exception. `printing` is passed on to the locker: true for the copy of
// the last cheque, false for InitTables, ResetSummary and TechZero.
void RegnMainWindow::runLocked(Command command, bool printing)
{
    guard([this, command, printing] {
        ScopedLocker locker(this, printing);
        execMethodAsync(command);
        resetError();
    });
}

// --- reports

void RegnMainWindow::on_pbtnRegistrationReport_clicked()
{
    guard([this] {
        ScopedLocker locker(this, true);
        // Report takes no arguments and works from the driver's properties, so they all have to be
        // set before it runs.
        setInt(&Regn::put_DocNumber, ui->spinDocumentNumberFrom->value());
        setInt(&Regn::put_DocNumberEnd, ui->spinDocumentNumberTo->value());
        setInt(&Regn::put_ClearFlag, ui->cbClearFlag->isChecked() ? 1 : 0);
        setInt(&Regn::put_ReportType, cmbData(ui->cmbRegistrationReportType));
        setInt(&Regn::put_Session, ui->spinReportSessionFrom->value());
        setInt(&Regn::put_SessionEnd, ui->spinReportSessionTo->value());
        execMethodAsync(&Regn::Report);
        // The status is asked for after the report and before updateDeviceInfo; a report that
        // throws skips both.
        execMethod(&Regn::GetStatus);
        updateDeviceInfo();
        resetError();
    });
}

void RegnMainWindow::on_pbtnFPReport_clicked()
{
    guard([this] {
        ScopedLocker locker(this, true);
        // Both ranges and the number are sent whichever kind is picked, because fiscalEklzReports
        // mixes kinds by date (3), by shift (4) and by KPK number (25).
        setDate(&Regn::put_Date, ui->dateFrom->date());
        setDate(&Regn::put_DateEnd, ui->dateTo->date());
        setInt(&Regn::put_Session, ui->spinSessionFrom->value());
        setInt(&Regn::put_SessionEnd, ui->spinSessionTo->value());
        setInt(&Regn::put_ReportType, cmbData(ui->cmbFiscalReportType));
        setInt(&Regn::put_EKLZKPKNumber, ui->spinReportKPKNumber->value());
        execMethodAsync(&Regn::Report);
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetRange_clicked()
{
    guard([this] {
        execMethod(&Regn::GetRange);
        // The same four fields feed on_pbtnFPReport_clicked, so the range read here becomes the
        // range of the next fiscal report. If GetRange throws, the bounds already entered stay.
        ui->dateFrom->setDate(getDate(&Regn::get_Date));
        ui->dateTo->setDate(getDate(&Regn::get_DateEnd));
        ui->spinSessionFrom->setValue(getInt(&Regn::get_Session));
        ui->spinSessionTo->setValue(getInt(&Regn::get_SessionEnd));
        resetError();
    });
}

void RegnMainWindow::on_pbtnPrintFNReport_clicked()
{
    guard([this] {
        // The document number travels in EKLZKPKNumber, a property on_pbtnFPReport_clicked and
        // on_pbtnEKLZGetKPK_clicked write too, so it is set afresh before the report.
        setInt(&Regn::put_EKLZKPKNumber, ui->spinFNDocNumber->value());
        setInt(&Regn::put_ReportType, cmbData(ui->cmbFNReportType));
        execMethod(&Regn::Report);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPrintInfo_clicked()
{
    guard([this] {
        setInt(&Regn::put_ReportType, InformationReport);
        execMethod(&Regn::Report);
        resetError();
    });
}

void RegnMainWindow::on_pbtnTestDevice_clicked()
{
    guard([this] {
        setInt(&Regn::put_ReportType, DeviceTestReport);
        execMethod(&Regn::Report);
        resetError();
    });
}

// --- device data reports

void RegnMainWindow::on_pbtnBeginReport_clicked()
{
    // The second function is the failure path: records of an earlier report must not stay in the
    // box after a failed start. The locker belongs to the first function and is gone by then.
    guard(
        [this] {
            ScopedLocker locker(this);
            setInt(&Regn::put_ReportType, cmbData(ui->cmbDataReportType));
            setInt(&Regn::put_UnitType, cmbData(ui->cmbECRUnitType));
            execMethodAsync(&Regn::BeginReport);
            resetError();
        },
        [this] { ui->teDataReportResult->clear(); });
}

void RegnMainWindow::on_pbtnGetRecord_clicked()
{
    guard(
        [this] {
            ScopedLocker locker(this);
            execMethodAsync(&Regn::GetRecord);
            // A record arrives in Caption and must be read before another command reuses that
            // property. Here it replaces the previous record; on_pbtnGetAllRecords_clicked appends
            // instead.
            ui->teDataReportResult->setPlainText(getBuff(&Regn::get_Caption));
            resetError();
        },
        // After the last item the box keeps it.
        [this] {
            // Code -17 leaves the last record on show; a failure with another code, say -1,
            // empties the box.
            if (getInt(&Regn::get_ResultCode) != NoMoreItems)
                ui->teDataReportResult->clear();
        });
}

void RegnMainWindow::on_pbtnGetAllRecords_clicked()
{
    guard(
        [this] {
            ScopedLocker locker(this);
            QString text;
            for (int records = 0; records < MaxReportRecords;) {
                // A throw from GetRecord skips the append, so `text` holds only captions of
                // records that were read.
                try {
                    execMethodAsync(&Regn::GetRecord);
                    text += getBuff(&Regn::get_Caption) + '\n';
                    ++records;
                } catch (const DeviceNotFoundException &) {
                    throw;
                } catch (const Exception &) {
                    // The result code below tells the end of the report from a failure.
                }
                // Records A and B give code 0 twice, then the third call gives -17: the box gets A
                // and B on lines of their own and the error is reset, since running out of items
                // is the normal end. A report without records ends on the first pass with an empty
                // box.
                const int code = getInt(&Regn::get_ResultCode);
                if (code == NoMoreItems) {
                    ui->teDataReportResult->setPlainText(text);
                    resetError();
                    return;
                }
                // Raised outside the try block, so the catch above cannot swallow it. The text
                // gathered so far is dropped and the box cleared.
                if (code != 0)
                    raiseError(Failed);
            }
            // Reached when the limit is used up: the gathered text is still shown, with a message
            // set in place of resetError.
            ui->teDataReportResult->setPlainText(text);
            setError(tr("Отчёт прерван: больше %1 записей").arg(MaxReportRecords));
        },
        [this] { ui->teDataReportResult->clear(); });
}

void RegnMainWindow::on_pbtnEndReport_clicked()
{
    // After a successful end the box keeps what was read; only a failure clears it.
    guard(
        [this] {
            ScopedLocker locker(this);
            execMethodAsync(&Regn::EndReport);
            resetError();
        },
        [this] { ui->teDataReportResult->clear(); });
}

// --- tables, captions and values

void RegnMainWindow::putTableField()
{
    // Shared by reading and writing, so that both address a field in the same way. It must run
    // before GetTableField or SetTableField.
    setInt(&Regn::put_Table, ui->spinTableNumber->value());
    setInt(&Regn::put_Row, ui->spinRowNumber->value());
    setInt(&Regn::put_Field, ui->spinFieldNumber->value());
    setInt(&Regn::put_FieldType, cmbData(ui->cmbFieldType));
}

void RegnMainWindow::on_pbtnGetField_clicked()
{
    guard(
        [this] {
            putTableField();
            execMethod(&Regn::GetTableField);
            // Text goes through driverText on its way to the screen and through ecrText on its way
            // back in on_pbtnSetField_clicked; keep the two paired. A failed read empties the
            // field, so the value of another cell is not left beside the new coordinates.
            ui->leFieldValue->setText(driverText(getBuff(&Regn::get_Caption)));
            resetError();
        },
        [this] { ui->leFieldValue->setText(QString()); });
}

void RegnMainWindow::on_pbtnSetField_clicked()
{
    guard([this] {
        putTableField();
        setBuff(&Regn::put_Caption, ecrText(ui->leFieldValue->text()));
        execMethod(&Regn::SetTableField);
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetCaption_clicked()
{
    guard(
        [this] {
            setInt(&Regn::put_CaptionPurpose, cmbData(ui->cmbCaptionPurpose));
            execMethod(&Regn::GetCaption);
            ui->leCaption->setText(driverText(getBuff(&Regn::get_Caption)));
            resetError();
        },
        [this] { ui->leCaption->setText(QString()); });
}

void RegnMainWindow::on_pbtnSetCaption_clicked()
{
    guard([this] {
        setInt(&Regn::put_CaptionPurpose, cmbData(ui->cmbCaptionPurpose));
        // Table fields, captions and report records share the Caption property, so it is written
        // right before the command that uses it.
        setBuff(&Regn::put_Caption, ecrText(ui->leCaption->text()));
        execMethod(&Regn::SetCaption);
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetValue_clicked()
{
    guard(
        [this] {
            setInt(&Regn::put_ValuePurpose, cmbData(ui->cmbValuePurpose));
            execMethod(&Regn::GetValue);
            ui->spinValue->setValue(getDouble(&Regn::get_Value));
            resetError();
        },
        [this] { ui->spinValue->setValue(0); });
}

void RegnMainWindow::on_pbtnSetValue_clicked()
{
    guard([this] {
        setInt(&Regn::put_ValuePurpose, cmbData(ui->cmbValuePurpose));
        setDouble(&Regn::put_Value, ui->spinValue->value());
        execMethod(&Regn::SetValue);
        resetError();
    });
}

// --- modes

void RegnMainWindow::on_pbtnSetMode_clicked()
{
    guard([this] {
        setInt(&Regn::put_Mode, cmbData(ui->cmbMode));
        // An empty field keeps the password the driver was given last.
        if (!ui->lePassword->text().isEmpty())
            setBuff(&Regn::put_UserPassword, ui->lePassword->text());
        execMethod(&Regn::SetMode);
        updateDeviceInfo();
        resetError();
    });
}

void RegnMainWindow::on_pbtnResetMode_clicked()
{
    guard([this] {
        execMethod(&Regn::ResetMode);
        updateDeviceInfo();
        resetError();
    });
}

// --- document parts and copies

void RegnMainWindow::on_pbtnPrintHeader_clicked()
{
    runCommand(&Regn::PrintHeader);
}

void RegnMainWindow::on_pbtnPrintFooter_clicked()
{
    // runCommand would not do here: the device information is updated as well, once the footer has
    // gone through.
    guard([this] {
        execMethod(&Regn::PrintFooter);
        updateDeviceInfo();
        resetError();
    });
}

void RegnMainWindow::on_pbtnContinuePrint_clicked()
{
    guard([this] {
        ScopedLocker locker(this);
        execMethod(&Regn::ContinuePrint);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPrintLastCheckCopy_clicked()
{
    runLocked(&Regn::PrintLastCheckCopy, true);
}
