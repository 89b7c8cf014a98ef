/*
 * Connects the settings form to one OSettings object owned by the window. fillFields() copies the
 * object into the controls, and the small slots copy each edit straight back, so settings_ holds
 * the pending state until the button box stores it or rereads the file. Choosing a printer stores
 * that same object at once, and pending edits from the other pages go with it.
 */
#include "xsettings.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpressionValidator>

#include "accesspassword.h"
#include "ui_xsettings.h"

namespace {

// Zero-based position of the page shown first; it has to follow any change in the order of the
// form's tabs.
constexpr int ftpTabIndex = 4;
constexpr quint32 defaultServerPort = 20000;
const char defaultServerHost[] = "127.0.0.1";

// The cloud task source's remembered task and its unsent answer.
const char cloudTaskFile[] = "web-task.id";
const char cloudAnswerFile[] = "current.answer";

// Slip receipts: a roll 58 mm wide, the page as long as the text needs.
const QSizeF slipPageMm(58, 1);

QRegularExpression ipv4Pattern()
{
    // The alternatives cover 0 to 199 (leading zeros allowed), 200 to 249 and 250 to 255, so "256"
    // matches none of them.
    const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    // The one arg() call replaces all four "%1" marks with the same octet pattern.
    return QRegularExpression(QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octet));
}

} // namespace

XSettings::XSettings(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::XSettings)
{
    ui->setupUi(this);
    // Must exist before fillFields(): setting some of the spin boxes already runs slots that write
    // into settings_.
    settings_ = std::make_unique<OSettings>();
    ui->leIPAddress->setValidator(new QRegularExpressionValidator(ipv4Pattern(), this));
    fillFields();
    // Called just once, since it appends to the combo boxes without clearing them; fillFields()
    // may run again at any time.
    fillKkmConfigPage();
    ui->twConfig->setCurrentIndex(ftpTabIndex);
}

XSettings::~XSettings() = default;

void XSettings::closeEvent(QCloseEvent *event)
{
    // Only Save and Close of the button box take the window away.
    event->ignore();
}

// Runs at start, after Close has reread the settings and after the defaults are restored.
// setChecked() and setText() do not emit clicked or editingFinished, so most slots stay quiet
// here. The valueChanged slots do run and write the number they were just given back into
// settings_.
void XSettings::fillFields()
{
    OSettings &s = *settings_;
    ui->cbIsUseKkm->setChecked(s.isUseKkm);
    ui->leHost->setText(s.host);
    ui->sbPort->setValue(int(s.port));
    ui->sbSections->setValue(s.sections);
    ui->cbIsOldFR->setChecked(s.isOldFR);
    ui->cbAutoZReport->setChecked(s.isAutoZReport);
    ui->lePswd->clear(); // the stored password is never shown, not even protected
    // Without this the clearing could count as an edit, and the next loss of focus would replace
    // the stored password with an empty one.
    ui->lePswd->setModified(false);
    ui->leDefSaleName->setText(s.defSaleName);
    ui->cbNoTrayIcon->setChecked(s.isNoTrayIcon);
    ui->cbIsSingleApp->setChecked(s.isSingleApp);
    ui->cbIsUsePrinter->setChecked(s.isUsePrinter);
    ui->cbIsDebugOn->setChecked(s.isDebugOn);

    ui->lePath->setText(s.path);
    ui->cbIsControlFileNames->setChecked(s.isControlFileName);
    ui->sbTimeOutScan->setValue(s.timeOutScan);

    ui->cbUseWebAPI->setChecked(s.isUseWebAPI);
    ui->leHostTask->setText(s.scriptTask);
    ui->cbResHandShake->setChecked(s.isExtHandShake);
    ui->leHostAnswer->setText(s.scriptAnswer);
    ui->leHostLogin->setText(s.loginScript);
    ui->leTokenUser->setText(s.userToken);
    ui->leTokenPswd->setText(s.pswdToken);
    ui->leHostPriceList->setText(s.scriptPriceList);
    ui->leFRId->setText(s.frId);
    ui->cbTimeOut->setValue(int(s.timeOut));
    ui->cbRequestInterval->setValue(int(s.requestInterval));

    ui->cbUseFtp->setChecked(s.isUseFtp);
    ui->leFtpUser->setText(s.ftpUser);
    ui->leFtpPswd->setText(s.ftpPswd);
    ui->leService->setText(s.ftpService);
    ui->cbIsUseMobile->setChecked(s.isUseMobile);
    ui->lblPosGUID->setText(s.guid);
    enableFtpControls();

    ui->cbEnableAjaxApi->setChecked(s.isAjaxApiEnabled);
    ui->sbAjaxPort->setValue(int(s.vAjaxPort));
    ui->cbDoWebApiRequestAfterAjaxRequest->setChecked(s.isWebAPIRqAfterAjaxRq);

    // The controls are only ever disabled here, not enabled again, so the lock lasts as long as
    // the window. The user name and its password stay editable, because the register's id is then
    // derived from the user name.
    if (s.isLockURLs) {
        // The cloud addresses are fixed by whoever set up the shop.
        const QWidgetList locked = {ui->leHostLogin, ui->leHostTask, ui->leHostAnswer, ui->leHostPriceList,
                                    ui->cbResHandShake, ui->leFRId, ui->cbTimeOut, ui->cbRequestInterval};
        for (QWidget *control : locked)
            control->setEnabled(false);
    }
}

// Goes by the flag in settings_, not by the check box, so callers have to update the flag first.
void XSettings::enableFtpControls()
{
    const QWidgetList dependent = {ui->leFtpUser, ui->leFtpPswd, ui->leService, ui->cbIsUseMobile};
    for (QWidget *w : dependent)
        w->setEnabled(settings_->isUseFtp);
}

void XSettings::hideAndFree()
{
    hide();
    // The call comes from a signal of a button inside this window, so deletion waits for the event
    // loop. The window must therefore live on the heap, and its pointer must not be used after
    // Save or Close.
    deleteLater();
}

void XSettings::on_buttonBox_clicked(QAbstractButton *button)
{
    switch (ui->buttonBox->standardButton(button)) {
    case QDialogButtonBox::Save:
        settings_->writeSettings();
        hideAndFree();
        break;
    case QDialogButtonBox::Close:
        // Rereading drops every edit that was not stored.
        settings_->readSettings();
        fillFields();
        hideAndFree();
        break;
    case QDialogButtonBox::RestoreDefaults:
        restoreDefaults();
        break;
    default:
        break;
    }
}

// The access password is left as it is: the program has none built in.
void XSettings::restoreDefaults()
{
    // Just the port and the host go back to built-in values. Other pending edits are stored
    // together with them, and the window stays open with its fields refilled.
    settings_->port = defaultServerPort;
    settings_->host = QLatin1String(defaultServerHost);
    settings_->writeSettings();
    settings_->readSettings();
    fillFields();
}

// This slot and its neighbours are connected by setupUi() through their names,
// on_<control>_<signal>. Renaming a control or a slot on one side only still compiles but cuts the
// link.
void XSettings::on_cbIsUseKkm_clicked(bool checked) { settings_->isUseKkm = checked; }
void XSettings::on_leHost_editingFinished() { settings_->host = ui->leHost->text(); }
void XSettings::on_sbPort_editingFinished() { settings_->port = quint32(ui->sbPort->value()); }
// The cast keeps 8 bits, so the box's upper limit must not go beyond 255.
void XSettings::on_sbSections_editingFinished() { settings_->sections = quint8(ui->sbSections->value()); }
void XSettings::on_cbIsOldFR_clicked(bool checked) { settings_->isOldFR = checked; }
void XSettings::on_cbAutoZReport_clicked(bool checked) { settings_->isAutoZReport = checked; }

void XSettings::on_lePswd_editingFinished()
{
    // Editing finishes again when the field loses focus: act once per edit.
    if (!ui->lePswd->isModified())
        return;
    ui->lePswd->setModified(false);
    const QString entered = ui->lePswd->text();
    // An edit that ends with an empty field removes the password; otherwise only the result of
    // protect() is kept, not the typed text.
    settings_->pswd = entered.isEmpty() ? QString() : QPasswordDigestor::protect(entered);
}

void XSettings::on_leDefSaleName_editingFinished() { settings_->defSaleName = ui->leDefSaleName->text(); }
void XSettings::on_cbNoTrayIcon_clicked(bool checked) { settings_->isNoTrayIcon = checked; }
void XSettings::on_cbIsSingleApp_clicked(bool checked) { settings_->isSingleApp = checked; }
void XSettings::on_cbIsUsePrinter_clicked(bool checked) { settings_->isUsePrinter = checked; }
void XSettings::on_cbIsDebugOn_clicked(bool checked) { settings_->isDebugOn = checked; }
void XSettings::on_btnClearHistory_clicked() { emit sigClearHistory(); }

// nonFiskalPrinterName has two meanings: a printer's name while outFormat is 0, and the path of
// the PDF file otherwise. The stored pair presets the dialog, and the accepted choice is read back
// into the same pair.
void XSettings::on_btnSelectNonFiskalPrinter_clicked()
{
    OSettings &s = *settings_;
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setPageSize(QPageSize(slipPageMm, QPageSize::Millimeter));
    printer.setFullPage(true);
    qDebug().noquote() << "void XSettings::on_btnSelectNonFiskalPrinter_clicked()" << s.nonFiskalPrinterName
                       << " format=" << s.outFormat;
    // With nothing chosen yet, the system's default printer is preselected. This already changes
    // settings_, even if the dialog is then cancelled.
    if (s.nonFiskalPrinterName.isEmpty()) {
        for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
            if (info.isDefault()) {
                s.nonFiskalPrinterName = info.printerName();
                s.outFormat = 0;
                break;
            }
        }
    }
    if (s.outFormat != 0) {
        qDebug() << "Detect PDF format";
        printer.setPrinterName(QString());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(s.nonFiskalPrinterName);
    } else {
        qDebug() << "Detect native format";
        printer.setOutputFormat(QPrinter::NativeFormat);
        // QPrinter prints to a file as long as a file name is set, so the name is emptied for a
        // real printer.
        printer.setOutputFileName(QString());
        printer.setPrinterName(s.nonFiskalPrinterName);
    }
    qDebug() << "IsValid" << (printer.isValid() ? "true" : "false");
    qDebug().noquote() << "Printer=" << printer.printerName();
    qDebug().noquote() << "File=" << printer.outputFileName();

    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog changes the printer object itself, so its format tells whether the file name or
    // the printer name is the one to keep.
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    s.outFormat = pdf ? 1 : 0;
    s.nonFiskalPrinterName = pdf ? printer.outputFileName() : printer.printerName();
    // Stored at once, so a later Close does not undo the choice.
    s.writeSettings();
}

void XSettings::on_lePath_editingFinished() { settings_->path = ui->lePath->text(); }
void XSettings::on_cbIsControlFileNames_clicked(bool checked) { settings_->isControlFileName = checked; }
void XSettings::on_sbTimeOutScan_valueChanged(int value) { settings_->timeOutScan = value; }

void XSettings::on_cbUseWebAPI_clicked(bool checked) { settings_->isUseWebAPI = checked; }
void XSettings::on_leHostTask_editingFinished() { settings_->scriptTask = ui->leHostTask->text(); }
void XSettings::on_cbResHandShake_clicked(bool checked) { settings_->isExtHandShake = checked; }
void XSettings::on_leHostAnswer_editingFinished() { settings_->scriptAnswer = ui->leHostAnswer->text(); }
void XSettings::on_leHostLogin_editingFinished() { settings_->loginScript = ui->leHostLogin->text(); }

void XSettings::on_leTokenUser_editingFinished()
{
    settings_->userToken = ui->leTokenUser->text();
    if (!settings_->isLockURLs)
        return;
    // With fixed addresses the register is known by the user's name.
    settings_->frId = settings_->userToken.section(QLatin1Char('@'), 0, 0);
    // setText() does not emit editingFinished, which is why settings_ was set directly above.
    ui->leFRId->setText(settings_->frId);
}

void XSettings::on_leTokenPswd_editingFinished() { settings_->pswdToken = ui->leTokenPswd->text(); }
void XSettings::on_leHostPriceList_editingFinished() { settings_->scriptPriceList = ui->leHostPriceList->text(); }
void XSettings::on_leFRId_editingFinished() { settings_->frId = ui->leFRId->text(); }
void XSettings::on_cbTimeOut_editingFinished() { settings_->timeOut = quint32(ui->cbTimeOut->value()); }
void XSettings::on_cbRequestInterval_valueChanged(int value) { settings_->requestInterval = quint32(value); }

void XSettings::on_btnClearNetWork_clicked()
{
    // Uses the folder as it stands in the field, even if it has not been saved yet. A file that
    // does not exist is simply passed over.
    const QString folder = ui->lePath->text();
    const QString task = QStringLiteral("%1/%2").arg(folder, QLatin1String(cloudTaskFile));
    const QString answer = QStringLiteral("%1/%2").arg(folder, QLatin1String(cloudAnswerFile));
    QFile::remove(task);
    QFile::remove(answer);
    qCritical().noquote() << answer;
}

void XSettings::on_cbUseFtp_clicked(bool checked)
{
    // The flag has to be set first, because enableFtpControls() reads it.
    settings_->isUseFtp = checked;
    enableFtpControls();
}

void XSettings::on_leFtpUser_editingFinished() { settings_->ftpUser = ui->leFtpUser->text(); }
void XSettings::on_leFtpPswd_editingFinished() { settings_->ftpPswd = ui->leFtpPswd->text(); }
void XSettings::on_leService_editingFinished() { settings_->ftpService = ui->leService->text(); }
void XSettings::on_cbIsUseMobile_clicked(bool checked) { settings_->isUseMobile = checked; }

void XSettings::on_cbEnableAjaxApi_clicked(bool checked) { settings_->isAjaxApiEnabled = checked; }
void XSettings::on_sbAjaxPort_valueChanged(int value) { settings_->vAjaxPort = quint64(value); }
void XSettings::on_cbDoWebApiRequestAfterAjaxRequest_clicked(bool checked) { settings_->isWebAPIRqAfterAjaxRq = checked; }
