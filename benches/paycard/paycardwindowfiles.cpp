// The two device lists at start and at exit, and their files in the user's
// settings folder: the k-th object of each file becomes device k, so the
// pairing of payment device and register is kept by position.
#include "paycardmainwindow.h"

#include "devicelistfile.h"
#include "qt_exception.h"
#include "qt_nohelpbuttonmessagebox.h"
#include "qt_utils.h"
#include "ui_paycardmainwindow.h"

namespace {

using PayCard = Nox::PayCard::IPayCard;
using Regn = Nox::Regn::IRegn;

const char PaycardConfigName[] = "paycard.cfg";
const char ECRConfigName[] = "paycard_regn.cfg";
// Every device is written, also one whose settings text is empty, so that
// positions, and with them the pairing, survive.
const DeviceFileFormat FileFormat{QStringLiteral("2.0"), false, true};

// "[code] description" read directly from the object that failed.
template <class Driver>
QString driverError(const QNoxInterface<Driver> *wrapper, const std::exception &e)
{
    // This exception comes from a missing device and not from a driver call, so the object's
    // result code would say nothing about it.
    if (dynamic_cast<const DeviceNotFoundException *>(&e))
        return QString::fromUtf8(e.what());
    // A result code of -5 with the description Timeout gives "[-5] Timeout". The number is filled
    // in first, so a percent sign with a digit inside the description is not taken for a
    // placeholder.
    return PayCardMainWindow::tr("[%1] %2")
        .arg(wrapper->getInt(&Driver::get_ResultCode))
        .arg(wrapper->getBuff(&Driver::get_ResultDescription));
}

void warnLoadFailed(QWidget *parent, const QString &why)
{
    NoHelpButtonMessageBox::warning(
        parent, PayCardMainWindow::tr("Ошибка"),
        PayCardMainWindow::tr("Ошибка загрузки настроек:\n%1\n\nЗагружены настройки по умолчанию").arg(why));
}

void warnSaveFailed(QWidget *parent)
{
    NoHelpButtonMessageBox::warning(parent, PayCardMainWindow::tr("Ошибка"),
                                    PayCardMainWindow::tr("Сохранить настройки не удалось"));
}

}  // namespace

// --- start and exit

void PayCardMainWindow::createDevices()
{
    // The payment devices come first, because their final number decides how many registers are
    // needed.
    loadPaycardLibrary();
    loadSettings(configDir() + PaycardConfigName);
    // The list is empty when the file held no device or when loadSettings dropped everything after
    // a failure. A default device then takes its place.
    if (paycards_->count() == 0) {
        try {
            createDefaultDevice();
        } catch (const std::exception &e) {
            NoHelpButtonMessageBox::critical(this, tr("Ошибка"), QString::fromUtf8(e.what()));
        }
    }
    loadEcrLibrary();
    if (!isWorkingWithECR())
        return;
    try {
        loadECRSettings(configDir() + ECRConfigName);
    } catch (const std::exception &) {
        // The reader has warned already; the count check below repairs the list.
    }
    // Pairs are matched by position, so with three payment devices and two registers nobody can
    // tell which partner is absent. The whole register list is then rebuilt with default settings.
    if (registers_->count() != paycards_->count())
        matchRegisters();
    try {
        // Called directly because index 0 was already selected while the payment devices were
        // loading, so setting it again would send no signal. Only now are the registers there to
        // be shown and to lend their ports.
        selectDevice(0);
    } catch (const std::exception &) {
        // Start goes on; the user sees the device's state on the Devices page.
    }
}

void PayCardMainWindow::createDefaultDevice()
{
    QNoxPaycard *card = paycards_->create();
    if (!card)
        throw Exception(tr("Не удалось создать устройство по умолчанию"));
    try {
        initDevice(card);
    } catch (...) {
        // The card is not in the list yet, so it has to be released here before the error goes on
        // to createDevices.
        paycards_->release(&card);
        throw;
    }
    const int id = paycards_->addDevice(card);
    paycards_->setCurrentDevice(id);
    ui_->cmbDevices->addItem(defaultPaycardDeviceName(card), id);
    ui_->cmbDevices->setCurrentIndex(ui_->cmbDevices->count() - 1);
}

void PayCardMainWindow::matchRegisters()
{
    // Starts from a new list, so that registers already loaded do not stay in front of the new
    // ones and shift the pairing.
    loadEcrLibrary();
    if (!isWorkingWithECR())
        return;
    // One register is added per payment device in the same order, which gives both lists equal
    // ids.
    for (int k = 0; k < paycards_->count(); ++k) {
        try {
            QNoxRegn *ecr = registers_->create(RegnFactory::ECR);
            if (!ecr)
                throw Exception(tr("Не удалось создать устройство"));
            try {
                initECRDevice(ecr);
            } catch (...) {
                registers_->release(RegnFactory::ECR, &ecr);
                throw;
            }
            registers_->setCurrentDevice(registers_->addDevice(RegnFactory::ECR, ecr));
            ui_->lbCurrentEcrName->setText(defaultDeviceName(ecr->nox()));
        } catch (const std::exception &e) {
            // The first failure ends the loop, since a later register would otherwise take the
            // place of the failed one and be paired with the wrong device.
            setError(QString::fromUtf8(e.what()));
            return;
        }
    }
}

void PayCardMainWindow::saveDevices()
{
    // Runs in the destructor: nothing may leave it.
    try {
        saveSettings(configDir() + PaycardConfigName);
    } catch (const std::exception &) {
        warnSaveFailed(this);
    }
    // A block of its own, so that a failure with the first file does not keep the registers from
    // being saved.
    try {
        saveECRSettings(configDir() + ECRConfigName);
    } catch (const std::exception &) {
        warnSaveFailed(this);
    }
}

// --- the files

void PayCardMainWindow::loadSettings(const QString &path)
{
    // The lambda answers with an empty text when the entry became a device and with the reason
    // when it did not. A reason comes back as the result of readDeviceFile.
    const QString failure = readDeviceFile(path, FileFormat, [this](const DeviceFileEntry &entry) {
        QNoxPaycard *card = nullptr;
        try {
            // The factory can fail by throwing or by returning null; both end in the same message
            // below.
            card = paycards_->create();
        } catch (const std::exception &) {
            card = nullptr;
        }
        if (!card)
            return tr("Не удалось создать объект драйвера");
        try {
            // An empty text keeps the device's place with default settings.
            if (!entry.settings.isEmpty())
                setBuff(PayCardTextSetter(&PayCard::put_DeviceSettings), entry.settings, card);
            // Runs after the stored settings were put, so the search folder of this installation
            // replaces one that they may contain.
            initDevice(card);
            const QString name = entry.name.isEmpty() ? defaultDeviceName(card->nox()) : entry.name;
            const int id = paycards_->addDevice(card);
            ui_->cmbDevices->addItem(name, id);
        } catch (const std::exception &e) {
            // The text must be read before release, because driverError asks the failed object
            // itself for its code and description.
            const QString text = driverError(card, e);
            paycards_->release(&card);
            return text;
        }
        return QString();
    });
    if (!failure.isEmpty()) {
        warnLoadFailed(this, failure);
        withdrawPorts();
        // A partly loaded list would shift positions against the register file, so the devices
        // loaded so far are dropped as well. The combo box is cleared with them, as its items hold
        // their ids.
        paycards_->clear();
        ui_->cmbDevices->clear();
        return;
    }
    if (ui_->cmbDevices->count() > 0)
        ui_->cmbDevices->setCurrentIndex(0);
}

void PayCardMainWindow::loadECRSettings(const QString &path)
{
    const QString failure = readDeviceFile(path, FileFormat, [this](const DeviceFileEntry &entry) {
        QNoxRegn *ecr = nullptr;
        try {
            ecr = registers_->create(RegnFactory::ECR);
        } catch (const std::exception &) {
            ecr = nullptr;
        }
        if (!ecr)
            return tr("Не удалось создать объект драйвера");
        try {
            if (!entry.settings.isEmpty())
                setBuff(RegnTextSetter(&Regn::put_DeviceSettings), entry.settings, ecr);
            initECRDevice(ecr);
            // The order of these calls gives the registers their ids, so entry k meets payment
            // device k. The name in the entry is not used.
            registers_->addDevice(RegnFactory::ECR, ecr);
        } catch (const std::exception &e) {
            const QString text = driverError(ecr, e);
            registers_->release(RegnFactory::ECR, &ecr);
            return text;
        }
        return QString();
    });
    if (!failure.isEmpty()) {
        warnLoadFailed(this, failure);
        withdrawPorts();
        // The ports were withdrawn just before, as clearing destroys the registers that own them.
        // The empty list then makes createDevices call matchRegisters.
        registers_->clear();
        ui_->lbCurrentEcrName->setText(QString());
        return;
    }
    if (ui_->cmbDevices->count() > 0)
        ui_->cmbDevices->setCurrentIndex(0);
}

void PayCardMainWindow::saveSettings(const QString &path)
{
    // Without the library this run holds no devices: the stored ones stay.
    if (!paycards_ || !paycards_->isReady())
        return;
    QVector<DeviceFileEntry> entries;
    // Entries are written in the order of the combo box, and that order becomes the device order
    // at the next start.
    for (int index = 0; index < ui_->cmbDevices->count(); ++index) {
        DeviceFileEntry entry;
        entry.name = ui_->cmbDevices->itemText(index);
        entry.settings = getBuff(PayCardTextGetter(&PayCard::get_DeviceSettings),
                                 paycards_->device(ui_->cmbDevices->itemData(index).toInt()));
        entries.append(entry);
    }
    // A write that fails without an exception is reported here, one that throws is reported by
    // saveDevices.
    if (!writeDeviceFile(path, FileFormat, entries))
        warnSaveFailed(this);
}

void PayCardMainWindow::saveECRSettings(const QString &path)
{
    // Without the library there are no registers to write, and the stored file is left as it is.
    if (!isWorkingWithECR())
        return;
    QVector<DeviceFileEntry> entries;
    // This order must agree with that of the combo box in saveSettings, or the pairs would be
    // mixed up at the next start.
    for (auto it = registers_->constBegin(); it != registers_->constEnd(); ++it) {
        DeviceFileEntry entry;
        entry.name = defaultDeviceName(it.value().device->nox());
        entry.settings = getBuff(RegnTextGetter(&Regn::get_DeviceSettings), it.value().device);
        entries.append(entry);
    }
    if (!writeDeviceFile(path, FileFormat, entries))
        warnSaveFailed(this);
}
