// The window's devices: the two libraries, the list box of configured
// devices, the device panel and the device list file.
#include "regnmainwindow.h"

#include "devicelistfile.h"
#include "qt_nohelpbuttonfiledialog.h"
#include "qt_nohelpbuttoninputdialog.h"
#include "qt_nohelpbuttonmessagebox.h"
#include "qt_utils.h"
#include "regnvocabulary.h"
#include "ui_regnmainwindow.h"

#include <QHash>

namespace {

// regn.cfg: the version the driver bench reads and writes; a device without
// settings is left out.
const DeviceFileFormat RegnDeviceFile{"1.0", true, false};

// What ShowProperties answers when the user confirmed the settings dialog.
const int SettingsConfirmed = 1;

// The receipt states as the narrow device panel shows them.
QString panelChequeState(int state, bool *known)
{
    // The table is built on the first call and kept, so its texts are translated once, in the
    // language in force at that moment.
    static const QHash<int, QString> texts = {
        {0, RegnMainWindow::tr("закрыт")},
        {1, RegnMainWindow::tr("продажи / прихода")},
        {2, RegnMainWindow::tr("возврата\nпродажи / прихода")},
        {3, RegnMainWindow::tr("аннулир. прод.")},
        {4, RegnMainWindow::tr("покупки / расхода")},
        {5, RegnMainWindow::tr("возврата\nпокупки / расхода")},
        {6, RegnMainWindow::tr("аннулир. покупки")},
        {7, RegnMainWindow::tr("коррекции прихода")},
        {8, RegnMainWindow::tr("коррекции\nвозврата прихода")},
        {9, RegnMainWindow::tr("коррекции расхода")},
        {10, RegnMainWindow::tr("коррекции\nвозврата расхода")},
    };
    *known = texts.contains(state);
    // A state outside the table gives an empty string, and the flag lets the caller tell it apart:
    // state 11 sets known to false, and updateDeviceInfo then leaves the receipt label as it was.
    return texts.value(state);
}

// Both texts are kept untranslated; locateLibrary passes them through tr() when it shows them. The
// second one is a question whose Ok answer ends the search.
struct LibraryTexts
{
    const char *dialogTitle;
    const char *giveUpText;
};

// Any kind other than Printer gets the second pair of texts.
LibraryTexts libraryTexts(RegnFactory::PrinterDevice kind)
{
    if (kind == RegnFactory::Printer)
        return {"Укажите расположение библиотеки дПЧ", "Без библиотеки дПЧ невозможно работать с ПЧ.\nЗавершить поиск?"};
    return {"Укажите расположение библиотеки дККТ", "Без библиотеки дККТ невозможно работать с ККТ.\nЗавершить поиск?"};
}

}  // namespace

QString RegnMainWindow::deviceFilePath() const
{
    // The two parts are joined as they are, so the separator between directory and file name has
    // to come with one of them.
    return configDir() + RegnConfigName;
}

void RegnMainWindow::loadLibraries()
{
    // Every other method here that uses the list, saveSettings excepted, does so without checking
    // that it exists, so this has to run before them. A second call destroys the old list, while
    // the ids stored in the combo box still refer to it.
    deviceList_.reset(new RegnDeviceList);
}

// Prepares a driver object before it enters the list. Each caller runs this inside a try block and
// releases the object if a step throws, so nothing half prepared stays behind.
void RegnMainWindow::initDevice(QNoxRegn *dev)
{
    Regn *driver = dev->nox();
    dev->raiseError(driver->put_ApplicationHandle(this));
    // The wide string is a named local so that the pointer from c_str() stays valid during the
    // driver call.
    const std::wstring folder = appDir().toStdWString();
    dev->raiseError(driver->put_DeviceSingleSetting(L"SearchDir", folder.c_str()));
    dev->raiseError(driver->ApplySingleSettings());
}

// Ties a driver object to a row of the box: the list hands out an id and the row carries it as
// item data. The other methods get from a row to its device by that id, never by the row number,
// so ids need not follow the order of the rows.
void RegnMainWindow::appendDevice(RegnFactory::PrinterDevice kind, QNoxRegn *dev, const QString &name,
                                  bool select)
{
    const int id = deviceList_->addDevice(kind, dev);
    // The list's current device is set before the box changes, because adding or selecting a row
    // can run on_cmbDeviceList_currentIndexChanged, which reads values from the device. Qt itself
    // makes the first row added to an empty box current, even when select is false.
    if (select)
        deviceList_->setCurrentDevice(id);
    ui->cmbDeviceList->addItem(name.isEmpty() ? defaultDeviceName(dev->nox()) : name, id);
    // The new row is the last one: with three devices already present the count becomes 4 and
    // index 3 is selected.
    if (select)
        ui->cmbDeviceList->setCurrentIndex(ui->cmbDeviceList->count() - 1);
}

void RegnMainWindow::createDefaultDevice()
{
    QNoxRegn *dev = nullptr;
    try {
        dev = deviceList_->create(RegnFactory::ECR);
        if (!dev)
            throw Exception(tr("Не удалось создать устройство по умолчанию [%1]")
                                .arg(deviceList_->lastError(RegnFactory::ECR)));
        initDevice(dev);
        // The object passes to the list here. Clearing dev first means that an exception from
        // appendDevice cannot make the handler below release an object the list may already hold.
        QNoxRegn *added = dev;
        dev = nullptr;
        appendDevice(RegnFactory::ECR, added, QString(), true);
    } catch (const std::exception &e) {
        if (dev)
            deviceList_->release(RegnFactory::ECR, &dev);
        NoHelpButtonMessageBox::critical(this, tr("Ошибка"), QString::fromUtf8(e.what()));
    }
}

// Returns true with no dialog when the library is already loaded. Otherwise it keeps asking until
// a library loads or the user agrees to stop, so a caller that gets true can go on to create a
// device.
bool RegnMainWindow::locateLibrary(RegnFactory::PrinterDevice kind)
{
    const LibraryTexts texts = libraryTexts(kind);
    while (!deviceList_->isReady(kind)) {
        const QString path = NoHelpButtonFileDialog::getOpenFileName(
            this, tr(texts.dialogTitle), QString(), tr("Динамические библиотеки (*.so);;Все файлы (*.*)"));
        // An empty path means the file dialog was cancelled. Ok in the question gives up and
        // returns false; Cancel goes round the loop to the file dialog again.
        if (path.isEmpty()) {
            if (NoHelpButtonMessageBox::question(this, tr("Библиотека не указана"), tr(texts.giveUpText),
                                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                == QMessageBox::Ok)
                return false;
            continue;
        }
        // After a failed load the message is shown and the loop condition is tested again, which
        // brings the file dialog back.
        if (!deviceList_->load(kind, path))
            NoHelpButtonMessageBox::critical(this, tr("Ошибка"), deviceList_->lastError(kind));
    }
    return true;
}

// Runs the whole path for a new device: find the library, create the object, prepare it, let the
// user set it up, and only then put it in the list. Leaving at any earlier step adds no row to the
// box.
void RegnMainWindow::addDevice(RegnFactory::PrinterDevice kind)
{
    QNoxRegn *dev = nullptr;
    try {
        if (!locateLibrary(kind))
            return;
        dev = deviceList_->create(kind);
        if (!dev)
            throw Exception(tr("Не удалось создать устройство"));
        initDevice(dev);
        // Any answer but SettingsConfirmed counts as a refusal: the object goes back to its
        // library and no message appears.
        if (dev->raiseError(dev->nox()->ShowProperties()) != SettingsConfirmed) {
            deviceList_->release(kind, &dev);
            return;
        }
        // As in createDefaultDevice, dev is cleared before the hand-over so that the handler
        // releases only what the list has not been given.
        QNoxRegn *added = dev;
        dev = nullptr;
        appendDevice(kind, added, QString(), true);
    } catch (const std::exception &e) {
        // A driver object not taken into the list goes back to its library.
        if (dev)
            deviceList_->release(kind, &dev);
        NoHelpButtonMessageBox::critical(this, tr("Ошибка"), QString::fromUtf8(e.what()));
    }
}

void RegnMainWindow::on_pbtnAddECR_clicked()
{
    addDevice(RegnFactory::ECR);
}

void RegnMainWindow::on_pbtnAddPrinter_clicked()
{
    addDevice(RegnFactory::Printer);
}

void RegnMainWindow::on_pbtnRemoveDevice_clicked()
{
    const int index = ui->cmbDeviceList->currentIndex();
    // The box reports -1 when no row is current.
    if (index < 0)
        return;
    guard([this, index] {
        // The id is read from the row, so the device has to go before the row does. If
        // removeDevice throws, the row stays and still names its device.
        deviceList_->removeDevice(ui->cmbDeviceList->itemData(index).toInt());
        ui->cmbDeviceList->removeItem(index);
    });
}

void RegnMainWindow::on_pbtnRenameDevice_clicked()
{
    const int index = ui->cmbDeviceList->currentIndex();
    if (index < 0)
        return;
    guard([this, index] {
        // The dialog proposes the default name built from the driver, not the name the row shows
        // now.
        const QString proposed = defaultDeviceName(device()->nox());
        const QString name = NoHelpButtonInputDialog::getText(this, tr("Переименование"), tr("Новое имя устройства:"),
                                                              QLineEdit::Normal, proposed);
        // A cancelled dialog and an empty entry both give an empty string and keep the old name.
        // The new name lives only in the row's text, which is where saveSettings takes it from.
        if (!name.isEmpty())
            ui->cmbDeviceList->setItemText(index, name);
        // Changing a row's text does not change the current index, so the slot is called by hand
        // to bring the name label up to date.
        on_cmbDeviceList_currentIndexChanged(ui->cmbDeviceList->currentIndex());
    });
}

void RegnMainWindow::on_cmbDeviceList_currentIndexChanged(int index)
{
    // Index -1 means that nothing is selected, for instance after the last row is removed; the
    // controls that need a device are then switched off and the name is cleared.
    const bool selected = index >= 0;
    for (QWidget *control : std::initializer_list<QWidget *>{ui->pbtnRemoveDevice, ui->pbtnRenameDevice,
                                                              ui->pbtnProperties, ui->cbEnable, ui->cbScannerEnabled})
        control->setEnabled(selected);
    if (!selected) {
        ui->lbCurrentDeviceName->clear();
        return;
    }
    ui->lbCurrentDeviceName->setText(ui->cmbDeviceList->currentText());
    // The current device is switched before the refresh so that updateDeviceInfo reads the newly
    // chosen one.
    deviceList_->setCurrentDevice(ui->cmbDeviceList->itemData(index).toInt());
    guard([this] { updateDeviceInfo(); });
}

void RegnMainWindow::updateDeviceInfo()
{
    static const QString sessionPrefix = tr("Смена ");
    static const QString chequePrefix = tr("Чек ");
    static const QString linePrefix = tr("Чековая лента: ");

    // All five values are read before any widget is touched, so a read that throws leaves the
    // panel showing one consistent earlier state.
    const int session = getInt(&Regn::get_SessionOpened);
    const int cheque = getInt(&Regn::get_CheckState);
    const int lineLength = getInt(&Regn::get_CharLineLength);
    const int enabled = getInt(&Regn::get_DeviceEnabled);
    const int currentMode = getInt(&Regn::get_Mode);

    QComboSelect(ui->cmbMode, currentMode);
    ui->cbEnable->setChecked(enabled != 0);
    ui->lbSessionState->setText(sessionPrefix + (session == 1 ? tr("открыта") : tr("закрыта")));
    bool known = false;
    const QString chequeText = panelChequeState(cheque, &known);
    if (known)
        ui->lbChequeState->setText(chequePrefix + chequeText);
    ui->lbCharLineLength->setText(linePrefix + QString::number(lineLength));
}

void RegnMainWindow::saveSettings(const QString &path)
{
    // There is nothing to save before loadLibraries has made the list.
    if (!deviceList_)
        return;
    QVector<DeviceFileEntry> entries;
    for (int i = 0; i < ui->cmbDeviceList->count(); ++i) {
        const int id = ui->cmbDeviceList->itemData(i).toInt();
        // The try block is inside the loop so that one device whose settings cannot be read is
        // logged and skipped while the rest are still written. Entries follow the order of the
        // rows.
        try {
            QNoxRegn *dev = deviceList_->device(id);
            entries.append({ui->cmbDeviceList->itemText(i), deviceList_->deviceType(id),
                            dev->getBuff(&Regn::get_DeviceSettings)});
        } catch (const std::exception &e) {
            qWarning().noquote() << e.what();
        }
    }
    if (!writeDeviceFile(path, RegnDeviceFile, entries))
        NoHelpButtonMessageBox::warning(this, tr("Ошибка"), tr("Сохранить настройки не удалось"), QMessageBox::Ok);
}

void RegnMainWindow::loadSettings(const QString &path)
{
    // The callback runs for an entry of the file and answers with an empty string when the device
    // was taken, or with the reason for refusing it.
    const QString error = readDeviceFile(path, RegnDeviceFile, [this](const DeviceFileEntry &entry) {
        const auto kind = static_cast<RegnFactory::PrinterDevice>(entry.type);
        QNoxRegn *dev = deviceList_->create(kind);
        if (!dev)
            return tr("Не удалось создать объект драйвера");
        try {
            const std::wstring settings = entry.settings.toStdWString();
            // The stored settings go in first and initDevice follows, so the program's own window
            // handle and search directory are the last ones set.
            dev->raiseError(dev->nox()->put_DeviceSettings(settings.c_str()));
            initDevice(dev);
        } catch (const std::exception &) {
            // The code and description are read from the driver object itself, so this has to
            // happen before the object is released on the next line.
            const QString refused = tr("[%1] %2").arg(dev->getInt(&Regn::get_ResultCode))
                                        .arg(dev->getBuff(&Regn::get_ResultDescription));
            deviceList_->release(kind, &dev);
            return refused;
        }
        appendDevice(kind, dev, entry.name, false);
        return QString();
    });
    if (!error.isEmpty()) {
        NoHelpButtonMessageBox::warning(
            this, tr("Ошибка"),
            tr("Ошибка загрузки настроек:\n%1\n\nЗагружены настройки по умолчанию").arg(error), QMessageBox::Ok);
        // Devices taken before the error are dropped as well. List and box are cleared together
        // because the rows hold ids that mean nothing without the list.
        deviceList_->clear();
        ui->cmbDeviceList->clear();
        return;
    }
    if (ui->cmbDeviceList->count() > 0)
        ui->cmbDeviceList->setCurrentIndex(0);
}
