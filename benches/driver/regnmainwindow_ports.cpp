// The register's SD card and the byte ports it tunnels to the pin pad, the
// modem and the Wi-Fi module; file data and port data are the driver's hex
// texts, passed and shown unchanged.
#include "regnmainwindow.h"

#include "qt_utils.h"
#include "ui_regnmainwindow.h"

namespace {

// What the modem status shows for a figure the modem did not report.
const char UnknownFigure[] = "?";

// Keeps a label from standing with nothing after it: an empty operator name is shown as "?".
QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QString(UnknownFigure) : text;
}

}  // namespace

// --- SD card

void RegnMainWindow::on_pbtnOpenDirectory_clicked()
{
    guard([this] {
        // OpenDirectory takes its path from this property, so the property has to be set first.
        setBuff(&Regn::put_Directory, ui->leSDDirectory->text());
        execMethod(&Regn::OpenDirectory);
        resetError();
    });
}

void RegnMainWindow::on_pbtnReadDirectory_clicked()
{
    guard([this] {
        // One click makes one ReadDirectory call and shows the single name and size it leaves in
        // the driver.
        execMethod(&Regn::ReadDirectory);
        ui->spinSDFileSize->setValue(getInt(&Regn::get_FileSize));
        // The name goes into the field that the open and delete buttons read, so an entry found
        // here can be opened or removed without typing it.
        ui->leSDFileName->setText(getBuff(&Regn::get_FileName));
        resetError();
    });
}

void RegnMainWindow::on_pbtnCloseDirectory_clicked()
{
    guard([this] {
        execMethod(&Regn::CloseDirectory);
        resetError();
    });
}

void RegnMainWindow::on_pbtnOpenFile_clicked()
{
    guard([this] {
        // Type, mode and name are separate driver properties, and all of them must be in place
        // before OpenFile is called.
        setInt(&Regn::put_FileOpenType, cmbData(ui->cmbSDFileOpenType));
        setInt(&Regn::put_FileOpenMode, cmbData(ui->cmbSDFileOpenMode));
        setBuff(&Regn::put_FileName, ui->leSDFileName->text());
        execMethod(&Regn::OpenFile);
        // The size field is shared with directory reading and now shows the size the driver
        // reports for the opened file.
        ui->spinSDFileSize->setValue(getInt(&Regn::get_FileSize));
        resetError();
    });
}

// The offset takes the driver's file position, so that repeated reads and
// writes step through the file.
void RegnMainWindow::on_pbtnReadFile_clicked()
{
    guard([this] {
        setInt(&Regn::put_FileOffset, ui->spinSDFileOffset->value());
        setInt(&Regn::put_FileReadSize, ui->spinSDFileReadSize->value());
        execMethod(&Regn::ReadFile);
        ui->spinSDFileOffset->setValue(getInt(&Regn::get_FileOffset));
        // The driver's figure replaces the requested size and is also what the next click will ask
        // for, so the field may need setting again before another read.
        ui->spinSDFileReadSize->setValue(getInt(&Regn::get_FileReadSize));
        // The data lands in the same field that writing sends from, so a write straight after a
        // read passes the same text back, at the offset the read has left.
        ui->leSDFileData->setText(getBuff(&Regn::get_Caption));
        resetError();
    });
}

void RegnMainWindow::on_pbtnWriteFile_clicked()
{
    guard([this] {
        setInt(&Regn::put_FileOffset, ui->spinSDFileOffset->value());
        // Caption carries the file data in both directions, and the picture code uses the same
        // property for its dots, so it has to be set anew before each write.
        setBuff(&Regn::put_Caption, ui->leSDFileData->text());
        execMethod(&Regn::WriteFileToSD);
        ui->spinSDFileOffset->setValue(getInt(&Regn::get_FileOffset));
        resetError();
    });
}

void RegnMainWindow::on_pbtnRemoveFile_clicked()
{
    guard([this] {
        // The file to delete is chosen by the name in the field, with no regard to which file was
        // opened last.
        setBuff(&Regn::put_FileName, ui->leSDFileName->text());
        execMethod(&Regn::DeleteFileFromSD);
        resetError();
    });
}

void RegnMainWindow::on_pbtnCloseFile_clicked()
{
    guard([this] {
        execMethod(&Regn::CloseFile);
        resetError();
    });
}

// --- scanner

void RegnMainWindow::on_pbtnClearScanData_clicked()
{
    // Empties only the list on screen; the driver is not called.
    ui->lwScannerData->clear();
}

// --- pin pad

void RegnMainWindow::on_pbtnOpenPinPad_clicked()
{
    guard([this] {
        // The mode has to be set before the port is opened, since OpenPinPad itself is given no
        // arguments.
        setInt(&Regn::put_PinPadMode, cmbData(ui->cmbPinPadMode));
        execMethod(&Regn::OpenPinPad);
        resetError();
    });
}

void RegnMainWindow::on_pbtnClosePinPad_clicked()
{
    guard([this] {
        execMethod(&Regn::ClosePinPad);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPowerOnPinPad_clicked()
{
    guard([this] {
        execMethod(&Regn::PowerOnPinPad);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPowerOffPinPad_clicked()
{
    guard([this] {
        execMethod(&Regn::PowerOffPinPad);
        resetError();
    });
}

void RegnMainWindow::on_pbtnWritePinPad_clicked()
{
    guard([this] {
        // CommandBuffer is one property shared by the pin pad, the modem and the Wi-Fi module.
        // Each write button fills it from its own field first, or it would send what another port
        // left there.
        setBuff(&Regn::put_CommandBuffer, ui->lePinPadData->text());
        execMethod(&Regn::WritePinPad);
        resetError();
    });
}

void RegnMainWindow::on_pbtnReadPinPad_clicked()
{
    guard([this] {
        // ReadSize and AnswerBuffer are shared between the three ports in the same way, so the
        // size is set before each read and the answer fetched right after it.
        setInt(&Regn::put_ReadSize, ui->spinReadPinPadSize->value());
        execMethod(&Regn::ReadPinPad);
        ui->lePinPadAnswer->setText(getBuff(&Regn::get_AnswerBuffer));
        resetError();
    });
}

// --- modem

void RegnMainWindow::on_pbtnOpenModem_clicked()
{
    guard([this] {
        // Opening runs asynchronously, and the lock is held from the first property to the end of
        // the call, so the address, port, mode and connection type belong together when OpenModem
        // uses them.
        ScopedLocker locker(this);
        setBuff(&Regn::put_ModemAddress, ui->leModemIpAddress->text());
        setInt(&Regn::put_ModemPort, ui->spinModemIpPort->value());
        setInt(&Regn::put_ModemMode, cmbData(ui->cmbModemMode));
        setInt(&Regn::put_ModemConnectionType, cmbData(ui->cmbModemConnectionType));
        execMethodAsync(&Regn::OpenModem);
        resetError();
    });
}

void RegnMainWindow::on_pbtnCloseModem_clicked()
{
    guard([this] {
        // Closing also takes the lock but runs as an ordinary call, unlike opening.
        ScopedLocker locker(this);
        execMethod(&Regn::CloseModem);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPowerOnModem_clicked()
{
    guard([this] {
        execMethod(&Regn::PowerOnModem);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPowerOffModem_clicked()
{
    guard([this] {
        execMethod(&Regn::PowerOffModem);
        resetError();
    });
}

void RegnMainWindow::on_pbtnWriteModem_clicked()
{
    guard([this] {
        setBuff(&Regn::put_CommandBuffer, ui->leModemData->text());
        execMethod(&Regn::WriteModem);
        resetError();
    });
}

void RegnMainWindow::on_pbtnReadModem_clicked()
{
    guard([this] {
        // The modem has its own size field, although the value goes into the property that all
        // three ports use.
        setInt(&Regn::put_ReadSize, ui->spinReadModemSize->value());
        execMethod(&Regn::ReadModem);
        ui->leModemAnswer->setText(getBuff(&Regn::get_AnswerBuffer));
        resetError();
    });
}

QString RegnMainWindow::modemStatusText()
{
    // Works only from properties the driver already holds, so GetModemStatus has to run first, as
    // its button handler does.
    QString text = tr("Модем %1\n").arg(modemState(getInt(&Regn::get_ModemStatus)));
    const int signal = getInt(&Regn::get_ModemSignal);
    // A signal of 0 is taken as not reported: -71 is shown as "-71 dBm", while 0 is shown as "?
    // dBm".
    text += tr("Мощность сигнала %1 dBm\n").arg(signal ? QString::number(signal) : QString(UnknownFigure));
    // Operator and error text may be empty and go through orUnknown; the state in the first line
    // is put into words by modemState.
    text += tr("Оператор - %1\n").arg(orUnknown(getBuff(&Regn::get_ModemOperator)));
    text += tr("Последняя ошибка - \n%1\n").arg(orUnknown(getBuff(&Regn::get_ModemError)));
    return text;
}

void RegnMainWindow::on_pbtnGetModemStatus_clicked()
{
    guard([this] {
        execMethod(&Regn::GetModemStatus);
        ui->teModemStatus->setPlainText(modemStatusText());
        resetError();
    });
}

// --- Wi-Fi

void RegnMainWindow::on_pbtnOpenWiFi_clicked()
{
    guard([this] {
        // The same order as for the modem: take the lock, set the four connection properties, then
        // open asynchronously.
        ScopedLocker locker(this);
        setBuff(&Regn::put_WiFiAddress, ui->leWiFiIpAddress->text());
        setInt(&Regn::put_WiFiPort, ui->spinWiFiIpPort->value());
        setInt(&Regn::put_WiFiMode, cmbData(ui->cmbWiFiMode));
        setInt(&Regn::put_WiFiConnectionType, cmbData(ui->cmbWiFiConnectionType));
        execMethodAsync(&Regn::OpenWiFi);
        resetError();
    });
}

void RegnMainWindow::on_pbtnCloseWiFi_clicked()
{
    guard([this] {
        ScopedLocker locker(this);
        execMethod(&Regn::CloseWiFi);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPowerOnWiFi_clicked()
{
    guard([this] {
        execMethod(&Regn::PowerOnWiFi);
        resetError();
    });
}

void RegnMainWindow::on_pbtnPowerOffWiFi_clicked()
{
    guard([this] {
        execMethod(&Regn::PowerOffWiFi);
        resetError();
    });
}

void RegnMainWindow::on_pbtnWriteWiFi_clicked()
{
    guard([this] {
        // Fills the shared command buffer from the Wi-Fi field just before the write, so that text
        // from the pin pad or modem is not sent instead.
        setBuff(&Regn::put_CommandBuffer, ui->leWiFiData->text());
        execMethod(&Regn::WriteWiFi);
        resetError();
    });
}

void RegnMainWindow::on_pbtnReadWiFi_clicked()
{
    guard([this] {
        setInt(&Regn::put_ReadSize, ui->spinReadWiFiSize->value());
        execMethod(&Regn::ReadWiFi);
        // The answer must be fetched before another port is read, as that read uses the same
        // buffer property.
        ui->leWiFiAnswer->setText(getBuff(&Regn::get_AnswerBuffer));
        resetError();
    });
}

void RegnMainWindow::on_pbtnGetWiFiStatus_clicked()
{
    guard([this] {
        execMethod(&Regn::GetWiFiStatus);
        // The status is read after GetWiFiStatus has refreshed it, and the new text replaces the
        // whole of the old.
        ui->teWiFiStatus->setPlainText(tr("Wi-Fi %1\n").arg(wiFiState(getInt(&Regn::get_WiFiStatus))));
        resetError();
    });
}
