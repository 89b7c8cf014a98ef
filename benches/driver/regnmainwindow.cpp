/*
 * Builds the bench's main window, fills its form and turns the user's actions into driver calls.
 * The call helpers go through resolve, which takes the given wrapper or the current device and
 * throws when there is no driver object; setters and commands pass the driver's result to
 * raiseError. Slots catch what is thrown and show its text in the status bar. A command started
 * with execMethodAsync runs on a worker thread while waitForCommand keeps events flowing, and
 * closing the window waits for it. A ScopedLocker disables the window and shows a busy bar for as
 * long as it lives.
 */
#include "regnmainwindow.h"

#include "benchsettings.h"
#include "extendedlineedit.h"
#include "qt_utils.h"
#include "regnvocabulary.h"
#include "textmarkers.h"
#include "ui_regnmainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QHash>
#include <QStatusBar>
#include <QtConcurrent>

#include <vector>

namespace {

// The driver family's version the bench was made for, shown in the title.
const char BenchVersion[] = "9.12.3.6332";
const char StyleSheetResource[] = ":/qss/regn_t.qss";
// The busy bar takes this share of the status bar's height.
const double BusyBarHeightShare = 0.75;
const int BusyBarWidth = 100;

// These three control characters stand in the driver's texts where the form shows a visible
// marker; driverText and ecrText translate between the two.
const QChar DriverDoubleWidth(9);
const QChar DriverPictureNum(10);
const QChar DriverBarcodeNum(11);

}  // namespace

// --- construction

RegnMainWindow::RegnMainWindow(QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui_RegnMainWindow)
{
    ui->setupUi(this);
    setWindowTitle(QString("%1 (%2)").arg(windowTitle(), BenchVersion));

    const QList<QPushButton *> sections = {
        ui->pbtnSectionDevices, ui->pbtnSectionOperations, ui->pbtnSectionPrint, ui->pbtnSectionFP,
        ui->pbtnSectionFN, ui->pbtnSectionProgramming, ui->pbtnSectionRegisters, ui->pbtnSectionQueries,
        ui->pbtnSectionDataReports, ui->pbtnSectionLowLevel, ui->pbtnSectionService, ui->pbtnSectionControl,
        ui->pbtnSectionSD, ui->pbtnSectionExternalDevices};
    for (QPushButton *button : sections)
        connect(button, &QPushButton::clicked, this, &RegnMainWindow::updateSectionButtons);

    errorLabel_ = new QLabel;
    errorLabel_->setObjectName("errorLabel");
    statusBar()->addWidget(errorLabel_, 0);

    loadStyleSheet();
    // Must precede setDefaultContent, which can only select items that are already in the boxes.
    fillComboBoxes();

    // setChecked emits no clicked signal, so the start page and its button are set separately.
    ui->stackedWidgetMain->setCurrentIndex(SectionOperations);
    ui->pbtnSectionOperations->setChecked(true);
    for (QTabWidget *tabs : {ui->twOperations, ui->twPrint, ui->twProgramming, ui->twFiscalEKLZ, ui->twExternalDevices})
        tabs->setCurrentIndex(0);
    ui->stackedWidgetBarcodes->setCurrentIndex(0);

    for (ExtendedLineEdit *edit : {ui->leCommodityName, ui->leText, ui->leFieldText, ui->leSessionCaption})
        edit->setExtendedChars(DoubleWidthMarker);
    ui->leSessionCaption->hideToolButton();
    for (ExtendedLineEdit *edit : {ui->leCaption, ui->leFieldValue}) {
        edit->hideToolButton();
        edit->setExtendedChars(DoubleWidthMarker | PictureMarker | BarcodeMarker);
    }

    setDefaultContent();

    ui->centralwidget->setFocusPolicy(Qt::TabFocus);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ui->scrollArea, ui->scrollAreaWidgetContents, ui->spinRemainder, ui->spinChange, ui->teEKLZStatus,
             ui->lePictureMemState, ui->leFreeMemory, ui->spinPictureMemHeight, ui->spinPictureMemWidth,
             ui->leAnswerBuffer, ui->teQueryResult, ui->teDataReportResult})
        widget->setFocusPolicy(Qt::NoFocus);

    // create needs a loaded library, so the libraries come before the saved devices, and a default
    // device is made only when the saved list turns out empty.
    loadLibraries();
    loadSettings(deviceFilePath());
    if (deviceList_->count() == 0)
        createDefaultDevice();
    // Without a device the device controls start disabled.
    if (ui->cmbDeviceList->count() == 0)
        on_cmbDeviceList_currentIndexChanged(-1);

    connect(&scanner_, &ScannerEventHandler::scannerDataEvent, this, &RegnMainWindow::onScannerDataEvent);
    adjustSize();
}

RegnMainWindow::~RegnMainWindow()
{
    // A worker still holds a copy of a device's wrapper until it ends.
    future_.waitForFinished();
    // Runs while the device list still exists; the reset below destroys it.
    saveSettings(deviceFilePath());
    // Every driver object goes before the scanner handler it may hold.
    deviceList_.reset();
    delete ui;
}

void RegnMainWindow::loadStyleSheet()
{
    QFile file(StyleSheetResource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray text = file.readAll();
    // Text from the first zero byte on is dropped before the sheet is decoded.
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    setStyleSheet(QString::fromUtf8(text));
}

void RegnMainWindow::fillComboBoxes()
{
    // Pairs each vocabulary with the boxes that offer its items. A vocabulary shared by several
    // boxes, such as textWraps with its three, is listed once, so a new box only has to be added
    // to the row of its vocabulary.
    const std::vector<std::pair<const QString *, std::vector<QComboBox *>>> lists = {
        {&modes, {ui->cmbMode}},
        {&chequeTypes, {ui->cmbChequeType, ui->cmbRegisterChequeType}},
        {&paymentTypes, {ui->cmbPaymentType, ui->cmbRegisterPaymentType}},
        {&discountTypes, {ui->cmbDiscountType}},
        {&textWraps, {ui->cmbTextWrap, ui->cmbCommodityNameWrap, ui->cmbFmtTextWrap}},
        {&alignments, {ui->cmbTextAlignment, ui->cmbBarcodeAlignment, ui->cmbPictureAlignment, ui->cmbFmtTextAlignment}},
        {&destinations, {ui->cmbDestination}},
        {&registrationReports, {ui->cmbRegistrationReportType}},
        {&fiscalEklzReports, {ui->cmbFiscalReportType}},
        {&barcodeQRCorrections, {ui->cmbBarcodeQRCorrection}},
        {&barcodeQREncodings, {ui->cmbBarcodeQREncoding}},
        {&barcodeQREncodingModes, {ui->cmbBarcodeQREncodingMode}},
        {&barcodePDFPackingMode, {ui->cmbBarcodePDFPackingMode}},
        {&barcodeTypes, {ui->cmbBarcodeType}},
        {&fontHeights, {ui->cmbCRFontHeight, ui->cmbCQFontHeight}},
        {&dataReports, {ui->cmbDataReportType}},
        {&unitTypes, {ui->cmbECRUnitType}},
        {&fieldFormat, {ui->cmbFieldType}},
        {&values, {ui->cmbValuePurpose}},
        {&captions, {ui->cmbCaptionPurpose}},
        {&printPurpose, {ui->cmbPrintPurpose, ui->cmbBarcodePrintPurpose, ui->cmbDemoPrintPurpose}},
        {&registers, {ui->cmbRegisterNumber}},
        {&operationTypes, {ui->cmbOperationType}},
        {&connectorTypes, {ui->cmbConnectorType}},
        {&fileOpenModes, {ui->cmbSDFileOpenMode}},
        {&fileOpenTypes, {ui->cmbSDFileOpenType}},
        {&powerSupplyTypes, {ui->cmbPowerSupplyType}},
        {&counterTypes, {ui->cmbCounterType}},
        {&stepCounterTypes, {ui->cmbStepCounterType}},
        {&externalPortModes, {ui->cmbPinPadMode, ui->cmbModemMode, ui->cmbWiFiMode}},
        {&modemConnectionTypes, {ui->cmbModemConnectionType, ui->cmbWiFiConnectionType}},
        {&fiscalPropertyTypes, {ui->cmbFiscalPropertyType, ui->cmbPosFiscalPropertyType}},
        {&counterDimensions, {ui->cmbCounterDimension}},
        {&fnReportTypes, {ui->cmbFNReportType}},
        {&taxModes, {ui->cmbTaxMode}},
        {&taxNumbersFull, {ui->cmbTaxNumber}},
        {&taxNumbers, {ui->cmbReceiptTaxNumber}},
    };
    // The last argument shows the value too, so an item "1:abc" reads "1 - abc"; the value also
    // becomes the item data that QComboSelect searches.
    for (const auto &list : lists)
        for (QComboBox *box : list.second)
            strToComboBox(box, *list.first, true);
}

void RegnMainWindow::setDefaultContent()
{
    const BenchPasswords passwords = readBenchPasswords();
    ui->lePassword->setText(passwords.mode);
    ui->leCommodityName->setText(tr("Чипсы с беконом ХРУСТОВ"));
    ui->spinQuantity->setValue(2.345);
    ui->spinPrice->setValue(5.5);
    ui->spinDiscountValue->setValue(3.0);
    ui->spinCashSumm->setValue(100.0);
    ui->leText->setText(tr("Строка для печати"));
    ui->leFieldText->setText(tr("Строка для печати"));
    // Selects the item whose value is "2", wherever it stands in the list; if the vocabulary has
    // no such item, the box is left without a selection.
    QComboSelect(ui->cmbPrintPurpose, 2);
    ui->leBarcode->setText("1234567");
    ui->spinBarcodeSimpleHeight->setValue(32);
    ui->spinBarcodeQRVersion->setValue(0);
    ui->spinBarcodeScale->setValue(100.0);
    ui->cbBarcodeCheckCRC->setChecked(false);
    ui->cbBarcodePrintText->setChecked(true);
    QComboSelect(ui->cmbBarcodeQREncoding, 1);
    QComboSelect(ui->cmbBarcodeQREncodingMode, 1);
    ui->spinPrintPictureNumber->setValue(1);
    ui->spinPictureScale->setValue(100.0);
    ui->spinPictureMemNumber->setValue(1);
    ui->dateEdit->setDate(QDate::currentDate());
    ui->timeEdit->setTime(QTime::currentTime());
    ui->spinPointPosition->setValue(2);
    ui->spinDiscountTypeNumber->setValue(1);
    ui->spinTaxTypeNumber->setValue(1);
    ui->spinBarcodePDFColumns->setValue(3);
    ui->spinBarcodePDFRows->setValue(1);
    ui->spinBarcodePDFPixelProportions->setValue(300);
    ui->spinBarcodePDFProportions->setValue(50);
    ui->cbBarcodePDFUseProprotions->setChecked(true);
    ui->spinBarcodeNumber->setValue(1);
    ui->spinDrawerOnTimeout->setValue(100);
    ui->spinDrawerOffTimeout->setValue(100);
    ui->spinDrawerOnQuantity->setValue(10);
    ui->spinDuration->setValue(100);
    ui->spinFrequency->setValue(1000);
    ui->spinPortNumber->setValue(1);
    ui->leModemIpAddress->setText("127.0.0.1");
    ui->spinModemIpPort->setValue(5555);
    ui->spinReadModemSize->setValue(1);
    ui->spinReadPinPadSize->setValue(1);
    ui->rbBarcodeAuto->setChecked(true);
    ui->dateTo->setDate(QDate::currentDate());
    ui->spinSessionFrom->setValue(1);
    ui->spinSessionTo->setValue(1);
    ui->spinReportSessionFrom->setValue(1);
    ui->spinReportSessionTo->setValue(2);
    ui->spinTimeoutACK->setValue(500);
    ui->spinTimeoutENQ->setValue(5000);
    ui->leTaxPassword->setText(passwords.taxInspector);
    ui->cbPrintCheck->setChecked(true);
    ui->spinPositionType->setValue(1);
    ui->spinPositionPaymentType->setValue(1);
    QComboSelect(ui->cmbTaxNumber, 1);
    ui->leWiFiIpAddress->setText("127.0.0.1");
    ui->spinWiFiIpPort->setValue(5555);
}

// --- sections

void RegnMainWindow::setSection(SectionIndex section)
{
    // The enumerator is used as the page index, so SectionIndex and the pages of the stacked
    // widget must keep the same order.
    ui->stackedWidgetMain->setCurrentIndex(section);
}

// The section buttons act as one exclusive group: the one pressed last stays
// checked, also when it was checked before.
void RegnMainWindow::updateSectionButtons()
{
    auto *pressed = qobject_cast<QPushButton *>(sender());
    if (!pressed)
        return;
    // Only buttons inside the scroll area's contents belong to the group. setChecked emits no
    // clicked signal, so this slot is not entered again.
    for (QPushButton *button : ui->scrollAreaWidgetContents->findChildren<QPushButton *>())
        if (button->isChecked() && button->objectName() != pressed->objectName())
            button->setChecked(false);
    pressed->setChecked(true);
}

// Qt connects these slots in setupUi by their names, made of the object and the signal, so
// renaming a button without its slot breaks the link with no compile error. Each click also
// reaches updateSectionButtons through the constructor's connect.
void RegnMainWindow::on_pbtnSectionDevices_clicked() { setSection(SectionDevices); }
void RegnMainWindow::on_pbtnSectionOperations_clicked() { setSection(SectionOperations); }
void RegnMainWindow::on_pbtnSectionPrint_clicked() { setSection(SectionPrint); }
void RegnMainWindow::on_pbtnSectionFP_clicked() { setSection(SectionFP); }
void RegnMainWindow::on_pbtnSectionFN_clicked() { setSection(SectionFN); }
void RegnMainWindow::on_pbtnSectionProgramming_clicked() { setSection(SectionProgramming); }
void RegnMainWindow::on_pbtnSectionRegisters_clicked() { setSection(SectionRegisters); }
void RegnMainWindow::on_pbtnSectionQueries_clicked() { setSection(SectionQueries); }
void RegnMainWindow::on_pbtnSectionDataReports_clicked() { setSection(SectionDataReports); }
void RegnMainWindow::on_pbtnSectionLowLevel_clicked() { setSection(SectionLowLevel); }
void RegnMainWindow::on_pbtnSectionService_clicked() { setSection(SectionService); }
void RegnMainWindow::on_pbtnSectionControl_clicked() { setSection(SectionControl); }
void RegnMainWindow::on_pbtnSectionSD_clicked() { setSection(SectionSD); }
void RegnMainWindow::on_pbtnSectionExternalDevices_clicked() { setSection(SectionExternalDevices); }

// --- driver calls

QNoxRegn *RegnMainWindow::device() const
{
    // A missing list, as after the destructor's reset, is reported like an unknown device.
    if (!deviceList_)
        throw DeviceNotFoundException();
    return deviceList_->device();
}

// The wrapper to call, with its driver object checked before anything runs.
QNoxRegn *RegnMainWindow::resolve(QNoxRegn *dev) const
{
    QNoxRegn *wrapper = dev ? dev : device();
    // nox() throws when the wrapper has no driver object, so callers fail here, before they
    // convert an argument or call the driver; the returned pointer is not needed.
    wrapper->nox();
    return wrapper;
}

int RegnMainWindow::getInt(IntGetter getter, QNoxRegn *dev) const
{
    return resolve(dev)->getInt(getter);
}

double RegnMainWindow::getDouble(DoubleGetter getter, QNoxRegn *dev) const
{
    double value = 0.0;
    (resolve(dev)->nox()->*getter)(&value);
    return value;
}

QString RegnMainWindow::getBuff(TextGetter getter, QNoxRegn *dev) const
{
    return resolve(dev)->getBuff(getter);
}

QString RegnMainWindow::getSetting(const QString &name, QNoxRegn *dev) const
{
    QNoxRegn *wrapper = resolve(dev);
    Regn *driver = wrapper->nox();
    const std::wstring key = name.toStdWString();
    int size = wrapper->defaultBufferSize();
    std::vector<wchar_t> buffer(size, L'\0');
    const int needed = driver->get_DeviceSingleSetting(key.c_str(), buffer.data(), size);
    if (needed < 1)
        return QString();
    // The return value is the size needed. With a default size of 1024 and a text needing 3000,
    // the second buffer has 3001 characters, one more for the terminator.
    if (needed > size) {
        size = needed + 1;
        buffer.assign(size, L'\0');
        driver->get_DeviceSingleSetting(key.c_str(), buffer.data(), size);
    }
    buffer[size - 1] = L'\0';
    return QString::fromWCharArray(buffer.data());
}

QDate RegnMainWindow::getDate(QNoxRegn::DateGetter getter, QNoxRegn *dev) const
{
    return resolve(dev)->getDate(getter);
}

QTime RegnMainWindow::getTime(QNoxRegn::DateGetter getter, QNoxRegn *dev) const
{
    return resolve(dev)->getTime(getter);
}

// The call and the check of its result use the same wrapper, so an error is reported for the
// device that caused it.
int RegnMainWindow::setInt(IntSetter setter, int value, QNoxRegn *dev)
{
    QNoxRegn *wrapper = resolve(dev);
    return wrapper->raiseError((wrapper->nox()->*setter)(value));
}

int RegnMainWindow::setDouble(DoubleSetter setter, double value, QNoxRegn *dev)
{
    QNoxRegn *wrapper = resolve(dev);
    return wrapper->raiseError((wrapper->nox()->*setter)(value));
}

int RegnMainWindow::setBuff(TextSetter setter, const QString &text, QNoxRegn *dev)
{
    QNoxRegn *wrapper = resolve(dev);
    // Needs a name of its own: c_str() points into it and must stay valid until the driver call
    // returns.
    const std::wstring wide = text.toStdWString();
    return wrapper->raiseError((wrapper->nox()->*setter)(wide.c_str()));
}

int RegnMainWindow::setSetting(const QString &name, const QString &value, QNoxRegn *dev)
{
    QNoxRegn *wrapper = resolve(dev);
    const std::wstring key = name.toStdWString();
    const std::wstring wide = value.toStdWString();
    return wrapper->raiseError(wrapper->nox()->put_DeviceSingleSetting(key.c_str(), wide.c_str()));
}

int RegnMainWindow::setDate(QNoxRegn::DateSetter setter, const QDate &date, QNoxRegn *dev)
{
    return resolve(dev)->setDate(setter, date);
}

int RegnMainWindow::setTime(QNoxRegn::DateSetter setter, const QTime &time, QNoxRegn *dev)
{
    return resolve(dev)->setTime(setter, time);
}

// Runs the command on the calling thread, so the window does not react until the driver returns;
// execMethodAsync is the way to run a long command.
int RegnMainWindow::execMethod(Command command, QNoxRegn *dev)
{
    QNoxRegn *wrapper = resolve(dev);
    return wrapper->raiseError((wrapper->nox()->*command)());
}

// Worker side of execMethodAsync. It uses only the wrapper passed in and touches neither the
// device list nor a widget, because those belong to the GUI thread.
int RegnMainWindow::doExecMethod(Command command, QNoxRegn &dev) const
{
    // A plain exception would leave QtConcurrent as QUnhandledException and lose its type, so a
    // failure travels back as -1 and execMethodAsync hands that to raiseError.
    try {
        return dev.raiseError((dev.nox()->*command)());
    } catch (const std::exception &) {
        return -1;
    }
}

// Starts the command on a worker, serves events until it ends, then checks the result on the
// calling thread. The original wrapper is used again after the wait, so its device must stay in
// the list meanwhile.
int RegnMainWindow::execMethodAsync(Command command, QNoxRegn *dev)
{
    QNoxRegn *wrapper = resolve(dev);
    // The task gets its own copy of the wrapper (the same driver object), so
    // the worker never touches the device list.
    QNoxRegn copy = *wrapper;
    // Kept in a member so that closeEvent and the destructor can wait for it too. The lambda is
    // mutable because doExecMethod takes the copy by non-const reference.
    future_ = QtConcurrent::run([this, command, copy]() mutable { return doExecMethod(command, copy); });
    // Events are handled during the wait, so slots can run in the middle of this method; a
    // ScopedLocker around the call keeps the user from starting another command.
    waitForCommand();
    return wrapper->raiseError(future_.result());
}

void RegnMainWindow::waitForCommand()
{
    // A default-constructed future counts as finished, so this returns at once when no command has
    // been run.
    if (!future_.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<int> watcher;
        // Connected before setFuture, so that a command ending right away is not missed.
        connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future_);
        if (!future_.isFinished())
            loop.exec();
    }
    // The loop also ends when the application quits; the command has not.
    future_.waitForFinished();
}

int RegnMainWindow::raiseError(int result, QNoxRegn *dev) const
{
    return resolve(dev)->raiseError(result);
}

// --- errors

void RegnMainWindow::setError(const QString &text)
{
    if (errorLabel_)
        errorLabel_->setText(text);
}

void RegnMainWindow::setError(const char *utf8Text)
{
    setError(QString::fromUtf8(utf8Text));
}

void RegnMainWindow::resetError()
{
    setError(QString());
}

// Runs the body of a slot and turns exceptions into the status text, since none may travel through
// Qt's event loop. cleanUp is optional and is skipped when no device was found. It is called
// outside the try block, so anything it throws leaves guard.
void RegnMainWindow::guard(const std::function<void()> &body, const std::function<void()> &cleanUp)
{
    try {
        body();
    } catch (const DeviceNotFoundException &e) {
        setError(e.what());
    } catch (const std::exception &e) {
        // Comes before setError, so that a slot started by the cleaning up cannot clear the
        // message.
        if (cleanUp)
            cleanUp();
        setError(e.what());
    }
}

// --- state texts

QString RegnMainWindow::mode(int mode)
{
    // Filled on the first call, in the language then installed; a translator added later has no
    // effect on it. Codes with the same mode in front of the slash leave the same remainder when
    // divided by 16: 3, 19, 35 and 51 are all Z-reports and all leave 3.
    static const QHash<int, QString> texts = {
        {0, tr("Выбор")},
        {1, tr("Регистрация / Ожидание команды")},
        {2, tr("Х-отчеты / Ожидание команды")},
        {3, tr("Z-отчеты / Ожидание команды")},
        {4, tr("Программирование / Ожидание команды")},
        {5, tr("Доступ к ФП/Ввод ЗН / Ожидание команды")},
        {6, tr("Доступ к ЭКЛЗ/ФН / Ожидание команды")},
        {17, tr("Регистрация / Ввод пароля")},
        {18, tr("Х-отчеты / Ввод пароля")},
        {19, tr("Z-отчеты / Ввод пароля")},
        {20, tr("Программирование / Ввод пароля")},
        {21, tr("Доступ к ФП/Ввод ЗН / Ввод пароля")},
        {23, tr("Идет обнуление таблиц и гашение операционных регистров")},
        {33, tr("Регистрация / Ожидание ввода секции")},
        {34, tr("Х-отчеты / Идет печать Х-отчета")},
        {35, tr("Z-отчеты / Идет печать Z-отчета или контрольной ленты")},
        {37, tr("Доступ к ФП/Ввод ЗН / Печать отчета")},
        {38, tr("Доступ к ЭКЛЗ/ФН / Идет печать отчета")},
        {39, tr("Выполняется тестовый прогон")},
        {49, tr("Регистрация / Ожидание сторно по штрих-коду")},
        {51, tr("Z-отчеты / Подтверждение гашения")},
        {53, tr("Доступ к ФП/Ввод ЗН / Ввод данных")},
        {55, tr("Режим ввода времени с клавиатуры")},
        {65, tr("Регистрация / Прием платежей")},
        {67, tr("Z-отчеты / Ввод даты с клавиатуры")},
        {69, tr("Доступ к ФП/Ввод ЗН / Подтверждение входа в режим")},
        {71, tr("Режим тестов (для технологической ККТ)")},
        {83, tr("Z-отчеты / Ожидание подтверждения общего гашения")},
        {87, tr("Ввод даты после замены ядра")},
        {99, tr("Z-отчеты / Идет общее гашение")},
        {103, tr("Ввод времени после замены ядра")},
        {115, tr("Z-отчеты / Процесс ввода положения точки")},
        {119, tr("Начальная инициализация ККТ")},
        {135, tr("Ожидание подтверждения обнуления таблиц")},
        {151, tr("Разные накопители памяти")},
        {167, tr("ККТ не инициализирована")},
        {183, tr("ККТ заблокирована при вводе даты, меньшей даты последней записи ФП")},
        {199, tr("Подтверждение ввода даты")},
        {215, tr("Оповещение о переводе часов на летнее / зимнее время")},
        {231, tr("Блокировка при ошибке ЭКЛЗ/ФН")},
    };
    // A code without an entry, such as 22, gives a null text.
    return texts.value(mode);
}

QString RegnMainWindow::chequeState(int state)
{
    static const QHash<int, QString> texts = {
        {0, tr("закрыт")},
        {1, tr("продажи / прихода")},
        {2, tr("возврата продажи / прихода")},
        {3, tr("аннулирования продажи")},
        {4, tr("покупки / расхода")},
        {5, tr("возврата покупки / расхода")},
        {6, tr("аннулирования покупки")},
        {7, tr("коррекции прихода")},
        {8, tr("коррекции возврата прихода")},
        {9, tr("коррекции расхода")},
        {10, tr("коррекции возврата расхода")},
    };
    return texts.value(state);
}

QString RegnMainWindow::modemState(int state)
{
    static const QHash<int, QString> texts = {
        {0, tr("выключен")},
        {1, tr("инициализируется")},
        {2, tr("инициализирован")},
        {3, tr("соединяется")},
        {4, tr("подключен")},
        {5, tr("отключается")},
        {6, tr("занят")},
        {7, tr("инициализирован (GPRS-соединение)")},
        {8, tr("отключается от хоста")},
    };
    return texts.value(state);
}

QString RegnMainWindow::wiFiState(int state)
{
    // The codes differ from the modem's: 2 is "подключен к точке доступа" here but
    // "инициализирован" there, so the two tables cannot be exchanged.
    static const QHash<int, QString> texts = {
        {0, tr("выключен")},
        {1, tr("подключается к точке доступа")},
        {2, tr("подключен к точке доступа")},
        {3, tr("соединяется")},
        {4, tr("подключен")},
        {5, tr("отключается")},
    };
    return texts.value(state);
}

QString RegnMainWindow::yesNo(int value)
{
    return value ? tr("да") : tr("нет");
}

QString RegnMainWindow::valueFromMapping(const QString &vocabulary, int key)
{
    QString label;
    return GetValueFromMappingKey(vocabulary, key, label) ? label : QString();
}

// Replaces the driver's control characters by the markers the form can show and edit. An ordinary
// tab, character 9, in the text also turns into the double-width marker.
QString RegnMainWindow::driverText(const QString &text)
{
    QString shown = text;
    shown.replace(DriverDoubleWidth, DoubleWidthChar);
    shown.replace(DriverPictureNum, PictureNumChar);
    shown.replace(DriverBarcodeNum, BarcodeNumChar);
    return shown;
}

// The reverse of driverText, so a character pair added to one has to be added to the other as
// well.
QString RegnMainWindow::ecrText(const QString &text)
{
    QString sent = text;
    sent.replace(DoubleWidthChar, DriverDoubleWidth);
    sent.replace(PictureNumChar, DriverPictureNum);
    sent.replace(BarcodeNumChar, DriverBarcodeNum);
    return sent;
}

// --- switches

void RegnMainWindow::on_cbEnable_toggled(bool checked)
{
    try {
        setInt(&Regn::put_DeviceEnabled, checked ? 1 : 0);
        if (checked) {
            // If enabling or GetStatus throws, the refresh below is skipped and the last handler
            // does it instead.
            execMethod(&Regn::GetStatus);
            updateDeviceInfo();
        }
        resetError();
    } catch (const DeviceNotFoundException &e) {
        setError(e.what());
    } catch (const std::exception &e) {
        // The switch follows the driver's real state; when that differs, the
        // switch runs again and clears the label, so the text is set after.
        try {
            updateDeviceInfo();
            setError(e.what());
        } catch (const std::exception &refresh) {
            // When the refresh fails too, its message replaces the first one; nothing may leave
            // the slot.
            setError(refresh.what());
        }
    }
}

void RegnMainWindow::on_cbScannerEnabled_toggled(bool checked)
{
    try {
        QNoxRegn *dev = resolve(nullptr);
        // The handler is set before the mode is switched on, so the first scan already has a
        // receiver. The driver gets a pointer to a member of this window and must not use it after
        // the window is gone.
        dev->nox()->put_ScannerEventHandler(checked ? &scanner_ : nullptr);
        setInt(&Regn::put_ScannerMode, checked ? 1 : 0, dev);
        resetError();
    } catch (const DeviceNotFoundException &e) {
        setError(e.what());
    } catch (const std::exception &e) {
        // Unchecking runs the switch-off, which takes the handler back.
        ui->cbScannerEnabled->setChecked(false);
        // Set after the unchecking, because the nested switch-off clears the label when it
        // succeeds. If the box was already unchecked, nothing nested runs.
        setError(e.what());
    }
}

void RegnMainWindow::onScannerDataEvent(const QString &data)
{
    auto *item = new QListWidgetItem(data);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    ui->lwScannerData->addItem(item);
    ui->lwScannerData->scrollToBottom();
}

void RegnMainWindow::on_pbtnProperties_clicked()
{
    guard([this] {
        execMethod(&Regn::ShowProperties);
        updateDeviceInfo();
        resetError();
    });
}

// --- closing

void RegnMainWindow::closeEvent(QCloseEvent *event)
{
    // A close that arrives inside the event loop of a running command starts a second loop here;
    // the outer one ends after this handler returns.
    waitForCommand();
    event->accept();
}

// --- busy indication

ScopedLocker::ScopedLocker(RegnMainWindow *window, bool printing)
    : window_(window)
{
    window_->resetError();
    // Blocks the user's input while events are still handled, so no second action can begin from
    // the form during a command.
    window_->setEnabled(false);
    // A range of 0 to 0 makes QProgressBar show a busy animation instead of a percentage.
    progress_.setMaximum(0);
    progress_.setValue(0);
    progress_.setMaximumWidth(BusyBarWidth);
    progress_.setMaximumHeight(static_cast<int>(window_->statusBar()->height() * BusyBarHeightShare));
    window_->statusBar()->insertWidget(0, &progress_, 0);
    label_.setText(printing ? tr("Идет печать...") : tr("Подождите..."));
    window_->statusBar()->addPermanentWidget(&label_);
    // Lets the disabled window and the busy bar be painted before a blocking call starts; without
    // it they might not show until the call is over.
    QCoreApplication::processEvents();
}

// Also runs when an exception ends the scope, so a failed command does not leave the window
// disabled.
ScopedLocker::~ScopedLocker()
{
    // removeWidget only hides the widget and does not delete it; both widgets are members and are
    // destroyed with the locker.
    window_->statusBar()->removeWidget(&progress_);
    window_->statusBar()->removeWidget(&label_);
    window_->setEnabled(true);
}
