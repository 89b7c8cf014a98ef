// The Devices section: payment devices paired by id with registers, their
// settings dialogs, enabling, and the register ports lent to the payment
// driver.
#include "paycardmainwindow.h"

#include "qt_exception.h"
#include "qt_nohelpbuttonfiledialog.h"
#include "qt_nohelpbuttoninputdialog.h"
#include "qt_nohelpbuttonmessagebox.h"
#include "qt_utils.h"
#include "ui_paycardmainwindow.h"

#include <QSignalBlocker>

#include <algorithm>
#include <initializer_list>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using Regn = Nox::Regn::IRegn;

const wchar_t ProtocolKey[] = L"Protocol";
// isNeedEcr answers true for exactly these protocols. With protocol 9 and a ready register
// library, applyEnabled switches the register together with the payment device and
// updateDeviceInfo opens the port controls; with protocol 2 neither happens.
const int EcrProtocols[] = {8, 9, 10};

// These values must match the item data of cmbEcrPortType, which portAction passes on as the kind.
// A kind outside them matches no branch in setPortMode or powerPort, so no port is touched.
enum PortKind { PinPadPort = 0, ModemPort = 1 };
// The numbers go to the register driver as they are and come back from its mode getters, so they
// cannot be renumbered here alone.
enum PortMode { SyncMode = 1, AsyncMode = 2 };
// ShowProperties answers 1 when the user accepted the dialog.
const int DialogAccepted = 1;

// Any number other than 1 and 2 reads as switched off, 0 included.
QString modeText(int mode)
{
    switch (mode) {
    case SyncMode: return PayCardMainWindow::tr("синхронно");
    case AsyncMode: return PayCardMainWindow::tr("асинхронно");
    default: return PayCardMainWindow::tr("выключено");
    }
}

QString modemStateWord(int state)
{
    // State 6 and numbers outside 0 to 8 give an empty text; portStatus then prints the word for
    // the modem with nothing after it.
    switch (state) {
    case 0: return PayCardMainWindow::tr("выключен");
    case 1: return PayCardMainWindow::tr("инициализируется");
    case 2: return PayCardMainWindow::tr("инициализирован");
    case 3: return PayCardMainWindow::tr("соединяется");
    case 4: return PayCardMainWindow::tr("подключен");
    case 5: return PayCardMainWindow::tr("отключается");
    case 7: return PayCardMainWindow::tr("инициализирован (GPRS-соединение)");
    case 8: return PayCardMainWindow::tr("отключается от хоста");
    default: return QString();
    }
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

}  // namespace

// --- devices

QNoxPaycard *PayCardMainWindow::device() const
{
    // Callers get an exception instead of a null pointer while no list has been created, so they
    // can use the result without a check.
    if (!paycards_)
        throw DeviceNotFoundException();
    return paycards_->device();
}

QNoxRegn *PayCardMainWindow::ecrDevice() const
{
    // Never the register current before: that one belongs to another device.
    if (!registers_ || !paycards_ || paycards_->currentId() == PaycardDeviceList::CurrentDevice)
        throw DeviceNotFoundException();
    // A payment device and its register share one id, so the payment list's current id finds the
    // partner even when the register list has another device current.
    return registers_->device(paycards_->currentId());
}

bool PayCardMainWindow::isWorkingWithECR() const
{
    // True means that the register library is ready. It does not tell whether a register has been
    // created, connected or enabled.
    return registers_ && registers_->isReady(RegnFactory::ECR);
}

int PayCardMainWindow::protocol() const
{
    // A setting that is not a number counts as protocol 0, because toInt gives 0 when it cannot
    // convert.
    return getSetting(QString::fromWCharArray(ProtocolKey)).toInt();
}

bool PayCardMainWindow::isNeedEcr() const
{
    const int current = protocol();
    return std::find(std::begin(EcrProtocols), std::end(EcrProtocols), current) != std::end(EcrProtocols);
}

QString PayCardMainWindow::defaultPaycardDeviceName(QNoxPaycard *device) const
{
    return readDescriptionOfCurrentSetting(device->nox(), ProtocolKey);
}

void PayCardMainWindow::initDevice(QNoxPaycard *device)
{
    // The device is passed explicitly to every call: the callers run this before adding it to the
    // list, so it is not yet the current one. The folder must be set before ApplySingleSettings,
    // which puts single settings into effect.
    device->nox()->put_ApplicationHandle(this);
    setSetting("SearchDir", appDir(), device);
    execMethod(PayCardCommand(&PayCard::ApplySingleSettings), device);
}

void PayCardMainWindow::initECRDevice(QNoxRegn *device)
{
    Regn *regn = device->nox();
    regn->put_ApplicationHandle(this);
    // The vector owns the wide copy of the path and has to outlive the put call, which gets only a
    // pointer into it.
    QVector<wchar_t> folder;
    QStringToWChar(appDir(), folder);
    device->raiseError(regn->put_DeviceSingleSetting(L"SearchDir", folder.constData()));
    execMethod(RegnCommand(&Regn::ApplySingleSettings), device);
}

void PayCardMainWindow::loadPaycardLibrary()
{
    withdrawPorts();
    paycards_.reset(new PaycardDeviceList);
}

void PayCardMainWindow::loadEcrLibrary()
{
    // The ports lent to the payment devices belong to the registers of the old list. They are
    // taken back before reset destroys that list, or the payment devices would keep pointers to
    // objects that are gone.
    withdrawPorts();
    registers_.reset(new RegnDeviceList);
}

void PayCardMainWindow::updateDeviceInfo()
{
    // Without a payment device there is nothing to read, and the controls stay as they were.
    if (!paycards_ || paycards_->count() == 0)
        return;
    const bool working = isWorkingWithECR();
    if (working) {
        ui_->lbEcrModemMode->setText(tr("Модем: ") + modeText(getInt(RegnIntGetter(&Regn::get_ModemMode))));
        ui_->lbEcrPinpadMode->setText(tr("Пинпад: ") + modeText(getInt(RegnIntGetter(&Regn::get_PinPadMode))));
    }
    {
        // Only a user's toggle drives a device.
        const QSignalBlocker blocker(ui_->cbPaycardEnable);
        // The box takes its state from the driver and not from the last click, so after a refused
        // enabling it shows what the device really is.
        ui_->cbPaycardEnable->setChecked(getInt(PayCardIntGetter(&PayCard::get_DeviceEnabled)) != 0);
    }
    const bool ports = working && isNeedEcr();
    ui_->gbEcrPortMode->setEnabled(ports);
    ui_->cmbEcrPortType->setEnabled(ports);
}

void PayCardMainWindow::updatePortsInterfaces()
{
    // The getters and setters below work on the current device of each list, so both lists must
    // hold one and both must already point at the same pair.
    if (!isWorkingWithECR() || registers_->count() == 0 || !paycards_ || paycards_->count() == 0)
        return;
    // The pointers are fetched anew on each call and not stored, since the register may have
    // replaced its port objects in the meantime.
    void *pinPad = getPtr(&Regn::get_PinPadDevice);
    setPtr(&PayCard::put_PinPadDevice, pinPad);
    void *modem = getPtr(&Regn::get_ModemDevice);
    setPtr(&PayCard::put_ModemDevice, modem);
}

void PayCardMainWindow::withdrawPorts()
{
    if (!paycards_)
        return;
    // Goes through all payment devices, not just the current one, because each device that was
    // selected earlier may still hold ports of its own register.
    for (auto it = paycards_->constBegin(); it != paycards_->constEnd(); ++it) {
        PayCard *card = it.value()->nox();
        // The driver is called directly and its answers are not looked at, so a refusal by one
        // device does not keep the loop from the others.
        card->put_PinPadDevice(nullptr);
        card->put_ModemDevice(nullptr);
    }
}

// Switches the pair on or off in a fixed order and stops at the first call that throws, which can
// leave it half switched; on_cbPaycardEnable_toggled handles that by calling this again with
// false. withPortModes also restores the modes remembered by setPortMode, which is needed after
// the register's own dialog.
void PayCardMainWindow::applyEnabled(bool on, bool withPortModes)
{
    const bool withRegister = isWorkingWithECR() && isNeedEcr();
    if (on) {
        // The register's ports exist only once it is connected.
        if (withRegister) {
            setInt(RegnIntSetter(&Regn::put_DeviceEnabled), 1);
            if (withPortModes) {
                setInt(&Regn::put_PinPadMode, pinPadMode_);
                setInt(&Regn::put_ModemMode, modemMode_);
            }
        }
        // The payment device must have its ports before it is enabled, as it reaches its pin pad
        // and modem through them.
        updatePortsInterfaces();
        setInt(PayCardIntSetter(&PayCard::put_DeviceEnabled), 1);
        return;
    }
    // The reverse of the order above: the payment device stops first, while the register whose
    // ports it may be using is still connected.
    setInt(PayCardIntSetter(&PayCard::put_DeviceEnabled), 0);
    updatePortsInterfaces();
    if (withRegister) {
        setInt(RegnIntSetter(&Regn::put_DeviceEnabled), 0);
        if (withPortModes) {
            setInt(&Regn::put_PinPadMode, pinPadMode_);
            setInt(&Regn::put_ModemMode, modemMode_);
        }
    }
}

// --- add, remove, rename, select

void PayCardMainWindow::on_pbtnAdd_clicked()
{
    try {
        addDevice();
    } catch (const std::exception &e) {
        NoHelpButtonMessageBox::critical(this, tr("Ошибка"), QString::fromUtf8(e.what()));
    }
}

void PayCardMainWindow::searchPaycardLibrary()
{
    // Repeats until a library loads or the user agrees to stop. A file that fails to load opens
    // the file dialog again at once; the question comes only when the dialog was cancelled, and
    // its Cancel button returns to the search.
    for (;;) {
        const QString path = NoHelpButtonFileDialog::getOpenFileName(
            this, tr("Укажите расположение библиотеки дПС"), QString(),
            tr("Динамические библиотеки (*.so);;Все файлы (*.*)"));
        if (!path.isEmpty()) {
            if (paycards_->load(path))
                return;
            continue;
        }
        if (NoHelpButtonMessageBox::question(this, tr("Библиотека не указана"),
                                             tr("Без библиотеки дПС невозможно работать с ПС.\nЗавершить поиск?"),
                                             QMessageBox::Ok | QMessageBox::Cancel,
                                             QMessageBox::Ok)
            == QMessageBox::Ok)
            return;
    }
}

void PayCardMainWindow::addDevice()
{
    // A successful search makes the library ready but creates no device; that takes another press
    // of the button.
    if (!paycards_->isReady()) {
        searchPaycardLibrary();
        return;
    }
    QNoxPaycard *card = paycards_->create();
    if (!card)
        throw Exception(tr("Не удалось создать устройство"));
    const bool working = isWorkingWithECR();
    QNoxRegn *ecr = nullptr;
    // Until addDevice takes them, the two objects belong to this method. The lambda captures by
    // reference, so it sees the register created later, and skips it while ecr is still null.
    auto releaseBoth = [&] {
        paycards_->release(&card);
        if (ecr)
            registers_->release(RegnFactory::ECR, &ecr);
    };
    try {
        initDevice(card);
        if (working) {
            ecr = registers_->create(RegnFactory::ECR);
            if (!ecr)
                throw Exception(tr("Не удалось создать устройство"));
            initECRDevice(ecr);
        }
        // Any answer other than 1 drops both new objects before they reach a list, so a cancelled
        // dialog leaves no trace.
        if (execMethod(PayCardCommand(&PayCard::ShowProperties), card) != DialogAccepted) {
            releaseBoth();
            return;
        }
    } catch (...) {
        releaseBoth();
        // on_pbtnAdd_clicked turns the exception into a message box.
        throw;
    }
    const QString name = defaultPaycardDeviceName(card);
    // From here on the list owns the card, so releaseBoth must not be called any more. The
    // register is added right after it to keep both lists in step and give the pair the same id.
    const int id = paycards_->addDevice(card);
    paycards_->setCurrentDevice(id);
    if (working)
        registers_->setCurrentDevice(registers_->addDevice(RegnFactory::ECR, ecr));
    // The item carries the id as its data, which is how an index is turned back into a device.
    // Both lists must be complete by now: adding the first item to an empty combo box already
    // selects it and so triggers selectDevice.
    ui_->cmbDevices->addItem(name, id);
    ui_->cmbDevices->setCurrentIndex(ui_->cmbDevices->count() - 1);
}

void PayCardMainWindow::on_pbtnRemove_clicked()
{
    guarded([this] {
        const int index = ui_->cmbDevices->currentIndex();
        if (index < 0)
            return;
        const int id = ui_->cmbDevices->itemData(index).toInt();
        // The payment device goes first: it may hold the register's ports.
        paycards_->removeDevice(id);
        if (isWorkingWithECR())
            registers_->removeDevice(id);
        // Removed last, because this can change the selection and run selectDevice, which must
        // find the lists without the old device. When no item is left the index becomes -1 and the
        // controls are disabled.
        ui_->cmbDevices->removeItem(index);
    });
}

void PayCardMainWindow::on_pbtnRename_clicked()
{
    guarded([this] {
        const int index = ui_->cmbDevices->currentIndex();
        if (index < 0)
            return;
        bool ok = false;
        const QString name = NoHelpButtonInputDialog::getText(this, tr("Переименование"), tr("Новое имя устройства:"),
                                                              QLineEdit::Normal, defaultPaycardDeviceName(device()),
                                                              &ok);
        // The new name lives only in the combo box item, and saveSettings writes it to the file
        // from there. A cancelled or empty input keeps the old one.
        if (ok && !name.isEmpty())
            ui_->cmbDevices->setItemText(index, name);
        // Changing an item's text does not change the index, so no signal comes and the name label
        // has to be refreshed here.
        selectDevice(index);
    });
}

void PayCardMainWindow::on_cmbDevices_currentIndexChanged(int index)
{
    guarded([this, index] { selectDevice(index); });
}

void PayCardMainWindow::selectDevice(int index)
{
    if (index < 0) {
        // The list type is spelled out because the widgets are of different classes, from which
        // the compiler could not deduce a common one.
        for (QWidget *control : std::initializer_list<QWidget *>{ui_->pbtnRemove, ui_->pbtnRename,
                                                                 ui_->pbtnShowPaycardProperties,
                                                                 ui_->pbtnShowEcrProperties, ui_->cbPaycardEnable})
            control->setEnabled(false);
        ui_->lbCurrentPayCardName->setText(QString());
        ui_->lbCurrentEcrName->setText(QString());
        return;
    }
    // The register's properties button is left out here, since it depends on the register library
    // and is set below.
    for (QWidget *control : std::initializer_list<QWidget *>{ui_->pbtnRemove, ui_->pbtnRename,
                                                             ui_->pbtnShowPaycardProperties, ui_->cbPaycardEnable})
        control->setEnabled(true);
    const int id = ui_->cmbDevices->itemData(index).toInt();
    paycards_->setCurrentDevice(id);
    ui_->lbCurrentPayCardName->setText(ui_->cmbDevices->itemText(index));
    if (isWorkingWithECR()) {
        // Must precede ecrDevice and the two updates at the end, which read from the current
        // register.
        registers_->setCurrentDevice(id);
        ui_->lbCurrentEcrName->setText(defaultDeviceName(ecrDevice()->nox()));
        ui_->pbtnShowEcrProperties->setEnabled(true);
    } else {
        ui_->lbCurrentEcrName->setText(QString());
        ui_->pbtnShowEcrProperties->setEnabled(false);
    }
    updateDeviceInfo();
    updatePortsInterfaces();
}

// --- enabling and the settings dialogs

void PayCardMainWindow::on_cbPaycardEnable_toggled(bool on)
{
    try {
        applyEnabled(on, false);
        if (on)
            updateDeviceInfo();
        resetError();
    } catch (const std::exception &e) {
        QString text = QString::fromUtf8(e.what());
        try {
            // Enabling may have stopped halfway, say with the register on and the payment device
            // refused, so both are switched off again.
            applyEnabled(false, false);
            updateDeviceInfo();
        } catch (const std::exception &rollback) {
            // If the way back fails too, its message replaces the first one, as it describes the
            // state the devices were left in.
            text = QString::fromUtf8(rollback.what());
        }
        setError(text);
    }
}

void PayCardMainWindow::on_pbtnShowPaycardProperties_clicked()
{
    guarded([this] {
        execMethod(PayCardCommand(&PayCard::ShowProperties));
        // The dialog may have changed the connection settings or the enabled state, so the state
        // asked for by the box is applied again.
        applyEnabled(ui_->cbPaycardEnable->isChecked(), false);
        resetError();
    });
    // A separate guard, so that the box is brought back to the driver's state even when the block
    // above failed.
    guarded([this] { updateDeviceInfo(); });
}

void PayCardMainWindow::on_pbtnShowEcrProperties_clicked()
{
    guarded([this] {
        // The dialog may rebuild the register's port objects.
        withdrawPorts();
        try {
            execMethod(RegnCommand(&Regn::ShowProperties));
        } catch (...) {
            // The ports were taken away before the dialog; when it fails they are handed back
            // here. On success applyEnabled does that in both its branches.
            updatePortsInterfaces();
            throw;
        }
        ui_->lbCurrentEcrName->setText(defaultDeviceName(ecrDevice()->nox()));
        applyEnabled(ui_->cbPaycardEnable->isChecked(), true);
        resetError();
    });
    // Also after a failure: the null ports may have disabled the payment device.
    guarded([this] { updateDeviceInfo(); });
}

// --- the register's ports

void PayCardMainWindow::portAction(const std::function<void(int)> &action)
{
    // Without a register library the port buttons do nothing and report no error.
    if (!isWorkingWithECR())
        return;
    const int kind = cmbData(ui_->cmbEcrPortType);
    guarded([&] { action(kind); });
}

void PayCardMainWindow::setPortMode(int mode)
{
    portAction([this, mode](int kind) {
        if (kind == PinPadPort) {
            setInt(&Regn::put_PinPadMode, mode);
            // Remembered only after the driver has accepted the mode, because setInt throws on a
            // refusal. applyEnabled later restores this value.
            pinPadMode_ = mode;
        } else if (kind == ModemPort) {
            setInt(&Regn::put_ModemMode, mode);
            modemMode_ = mode;
        }
        updateDeviceInfo();
    });
}

void PayCardMainWindow::powerPort(bool on)
{
    portAction([this, on](int kind) {
        if (kind == PinPadPort)
            execMethod(on ? RegnCommand(&Regn::PowerOnPinPad) : RegnCommand(&Regn::PowerOffPinPad));
        else if (kind == ModemPort)
            execMethod(on ? RegnCommand(&Regn::PowerOnModem) : RegnCommand(&Regn::PowerOffModem));
        updateDeviceInfo();
    });
}

QString PayCardMainWindow::portStatus(int kind)
{
    QString text;
    if (kind == ModemPort) {
        // A signal of 0 means that no level is known and is shown as a question mark, while -71
        // would appear as it is.
        const int signal = getInt(&Regn::get_ModemSignal);
        text += tr("Модем %1\n").arg(modemStateWord(getInt(&Regn::get_ModemStatus)));
        text += tr("Мощность сигнала %1 dBm\n").arg(signal == 0 ? QStringLiteral("?") : QString::number(signal));
        text += tr("Оператор - %1\n").arg(orUnknown(getBuff(&Regn::get_ModemOperator)));
        text += tr("Последняя ошибка - \n%1\n").arg(orUnknown(getBuff(&Regn::get_ModemError)));
    }
    text += tr("Входной буффер - %1 б\n").arg(getInt(&Regn::get_ReadSize));
    text += tr("Выходной буффер - %1 б").arg(getInt(&Regn::get_WriteSize));
    return text;
}

void PayCardMainWindow::on_pbtnEcrPortModeSync_clicked()
{
    setPortMode(SyncMode);
}

void PayCardMainWindow::on_pbtnEcrPortModeAsync_clicked()
{
    setPortMode(AsyncMode);
}

void PayCardMainWindow::on_pbtnEcrPortOn_clicked()
{
    powerPort(true);
}

void PayCardMainWindow::on_pbtnEcrPortOff_clicked()
{
    powerPort(false);
}

void PayCardMainWindow::on_pbtnEcrPortGetStatus_clicked()
{
    portAction([this](int kind) {
        if (kind == PinPadPort || kind == ModemPort) {
            // The status command has to come first: portStatus then reads the values it left in
            // the driver.
            execMethod(kind == PinPadPort ? RegnCommand(&Regn::GetPinPadStatus) : RegnCommand(&Regn::GetModemStatus));
            ui_->teStatus->setPlainText(portStatus(kind));
        }
        resetError();
    });
}
