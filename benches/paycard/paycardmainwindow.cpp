/*
 * Builds the window, switches its sections and gives the handlers one way to call the drivers. A
 * driver call first resolves its wrapper, the given one or the current one, then calls through a
 * member pointer; setters and commands pass the returned code to raiseError() of that same
 * wrapper. Handlers run their work inside guarded(), which turns an exception into text on the
 * error label. Construction and destruction follow a fixed order, because payment devices may hold
 * ports that belong to the registers.
 */
#include "paycardmainwindow.h"

#include "qt_exception.h"
#include "qt_utils.h"
#include "ui_paycardmainwindow.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <exception>

namespace {

const char Version[] = "9.12.3.6332";
const char StyleSheetResource[] = ":/qss/paycard_t.qss";
// The payment library answers texts of up to a slip's length at once.
const int SettingBufferSize = 1024;

// The values are the page indexes of stackedWidgetMain, so a change in the order of the pages has
// to be made here too.
enum Section { DevicesSection = 0, AuthorizationSection = 1, ReportsSection = 2 };

// Gives the helpers outside the class the translation context of the window, so their texts are
// looked up beside those of its own tr().
QString tr(const char *text)
{
    return QCoreApplication::translate("PayCardMainWindow", text);
}

// The fixed vocabularies of the selection lists, "key:label;" items.
QString ecrPortTypes()
{
    // The keys are filled in after translation: the list becomes "0:Пинпад;1:Модем;".
    return tr("%1:Пинпад;%2:Модем;").arg(0).arg(1);
}

QString authTypes()
{
    return tr("0:Ридером по подписи;1:Вручную по подписи;2:Ридером по PIN;3:Вручную по PIN;4:Чиповая карта;");
}

// The last item has a key of its own, so that every key selects one item; the
// payment library takes 10 as a card payment for a service.
QString operationTypes()
{
    return tr("0:Оплата;1:Возврат;2:Отмена оплаты;3:Отмена возврата;4:Активация БЕЗ суммы;5:Активация С суммой;"
              "6:Бонусы и скидка;7:Внесение предоплаты;8:Просмотр баланса;9:Оплата услуг;10:Оплата услуг картой;");
}

QString serviceOperationTypes()
{
    return tr("0:Обновление ключей авторизации;1:Загрузка настроек;2:Загрузка ПО;3:Загрузка настроек и ПО;"
              "4:Меню кассира;5:Меню администратора;");
}

QString reportTypes()
{
    return tr("0:Закрытие смены;1:Журнал операций;2:Итоги операций;3:Краткий отчет;4:Полный отчет;5:Запрос чека;");
}

QString reportOperationTypes()
{
    return tr("0:Оплата;1:Возврат;2:Отмена оплаты;3:Отмена возврата;4:Активация БЕЗ суммы;5:Активация С суммой;"
              "6:Бонусы и скидка;7:Внесение предоплаты;8:Просмотр баланса;9:Оплата услуг;");
}

// Both ways of having no device end in the same exception: current() throws when there is none,
// nox() when the wrapper is empty. A caller can therefore use the result without a null check.
template <class Wrapper>
Wrapper *resolve(Wrapper *given, const std::function<Wrapper *()> &current)
{
    Wrapper *wrapper = given ? given : current();
    wrapper->nox();  // throws DeviceNotFoundException without an object
    return wrapper;
}

// The driver answers the size a whole text needs; a longer text is read once
// more into a buffer that fits.
QString readText(int firstSize, const std::function<int(wchar_t *, int)> &read)
{
    int size = firstSize;
    QVector<wchar_t> buffer(size, L'\0');
    const int needed = read(buffer.data(), size);
    if (needed < 1)
        return QString();
    // With a first size of 1024 and an answer of 1500, the second read gets a buffer of 1501
    // characters. Its own answer is not looked at, so a text that grew in between is not read a
    // third time.
    if (needed > size) {
        size = needed + 1;
        buffer = QVector<wchar_t>(size, L'\0');
        read(buffer.data(), size);
    }
    // fromWCharArray() reads up to the first zero; this one keeps it inside the buffer even if the
    // driver wrote no terminator.
    buffer[size - 1] = L'\0';
    return QString::fromWCharArray(buffer.constData());
}

// The slip boxes ask for the form's family; where it is missing a fixed-pitch
// face stands in, so slip columns stay aligned.
void keepFixedPitch(QWidget *box)
{
    // font() hands out a copy, so the hint takes effect only once the font is set back.
    QFont font = box->font();
    font.setStyleHint(QFont::TypeWriter);
    box->setFont(font);
}

}  // namespace

// The order matters: setupUi() creates the widgets that everything after it touches, the error
// label exists before any step that could report to it, and the lists and defaults are filled
// before createDevices() runs.
PayCardMainWindow::PayCardMainWindow(QWidget *parent) : QMainWindow(parent), ui_(new Ui_PayCardMainWindow)
{
    ui_->setupUi(this);
    setWindowTitle(windowTitle() + QString(" (%1)").arg(Version));
    // These connections come on top of the on_..._clicked slots, which setupUi() connects by name.
    // One click therefore both changes the page and updates the checked buttons.
    for (QPushButton *button : {ui_->pbtnSectionDevices, ui_->pbtnSectionAuthorization, ui_->pbtnSectionReports})
        connect(button, &QPushButton::clicked, this, &PayCardMainWindow::updateSectionButtons);

    errorLabel_ = new QLabel;
    errorLabel_->setObjectName("errorLabel");
    ui_->statusbar->addWidget(errorLabel_, 0);

    loadStyleSheet();
    fillComboBoxes();
    keepFixedPitch(ui_->teAuthSlip);
    keepFixedPitch(ui_->teReportSlip);

    ui_->stackedWidgetMain->setCurrentIndex(AuthorizationSection);
    ui_->pbtnSectionAuthorization->setChecked(true);
    ui_->twAuthorization->setCurrentIndex(0);
    ui_->twReports->setCurrentIndex(0);

    setDefaultContent();

    ui_->centralwidget->setFocusPolicy(Qt::TabFocus);
    ui_->scrollArea->setFocusPolicy(Qt::NoFocus);
    ui_->scrollAreaWidgetContents->setFocusPolicy(Qt::NoFocus);

    // The payment devices and their file first: the registers are matched
    // to them.
    createDevices();

    // Last, so that the size takes in the style sheet and the filled lists.
    adjustSize();
}

PayCardMainWindow::~PayCardMainWindow()
{
    // The devices must still exist while they are saved, so this precedes both resets.
    saveDevices();
    // Payment devices first: they may hold the registers' ports.
    paycards_.reset();
    registers_.reset();
    // Frees only the structure of pointers; the widgets are children of the window and go with the
    // base class destructor.
    delete ui_;
}

// --- errors

void PayCardMainWindow::setError(const QString &text)
{
    // The pointer is null until the constructor has made the label; a text set before that is
    // dropped.
    if (errorLabel_)
        errorLabel_->setText(text);
}

void PayCardMainWindow::setError(const char *utf8Text)
{
    setError(QString::fromUtf8(utf8Text));
}

void PayCardMainWindow::resetError()
{
    setError(QString());
}

// Expects what() in UTF-8, which is how the text is decoded. The call to report happens inside the
// handler, outside the try block, so an exception thrown by report itself would reach the caller.
bool PayCardMainWindow::runReporting(const std::function<void()> &work,
                                     const std::function<void(const QString &)> &report)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(tr("Неизвестная ошибка"));
    }
    return false;
}

bool PayCardMainWindow::guarded(const std::function<void()> &work)
{
    // Success leaves the label alone: an earlier error stays visible until resetError() or a new
    // text replaces it.
    return runReporting(work, [this](const QString &text) { setError(text); });
}

// --- devices and wrappers

int PayCardMainWindow::getInt(PayCardIntGetter getter, QNoxPaycard *device) const
{
    return resolve<QNoxPaycard>(device, [this] { return this->device(); })->getInt(getter);
}

int PayCardMainWindow::getInt(RegnIntGetter getter, QNoxRegn *device) const
{
    return resolve<QNoxRegn>(device, [this] { return ecrDevice(); })->getInt(getter);
}

double PayCardMainWindow::getDouble(int (PayCard::*getter)(double *), QNoxPaycard *device) const
{
    // The getter's return code is dropped, so the starting value is what the caller sees when the
    // driver writes nothing.
    double value = 0.0;
    (resolve<QNoxPaycard>(device, [this] { return this->device(); })->nox()->*getter)(&value);
    return value;
}

void *PayCardMainWindow::getPtr(int (Regn::*getter)(void **), QNoxRegn *device) const
{
    // Null is the answer when the driver stores no pointer; as with the other getters, the return
    // code raises nothing.
    void *value = nullptr;
    (resolve<QNoxRegn>(device, [this] { return ecrDevice(); })->nox()->*getter)(&value);
    return value;
}

QString PayCardMainWindow::getBuff(PayCardTextGetter getter, QNoxPaycard *device) const
{
    return resolve<QNoxPaycard>(device, [this] { return this->device(); })->getBuff(getter);
}

QString PayCardMainWindow::getBuff(RegnTextGetter getter, QNoxRegn *device) const
{
    return resolve<QNoxRegn>(device, [this] { return ecrDevice(); })->getBuff(getter);
}

QString PayCardMainWindow::getSetting(const QString &name, QNoxPaycard *device) const
{
    PayCard *card = resolve<QNoxPaycard>(device, [this] { return this->device(); })->nox();
    // The key lives outside the lambda because readText() may call it twice, the second time for a
    // text longer than SettingBufferSize.
    QVector<wchar_t> key;
    QStringToWChar(name, key);
    return readText(SettingBufferSize, [&](wchar_t *buffer, int size) {
        return card->get_DeviceSingleSetting(key.constData(), buffer, size);
    });
}

int PayCardMainWindow::setInt(PayCardIntSetter setter, int value, QNoxPaycard *device) const
{
    // The wrapper is resolved once and kept, so the code goes to raiseError() of the very device
    // that returned it, and the current device is not looked up twice.
    QNoxPaycard *wrapper = resolve<QNoxPaycard>(device, [this] { return this->device(); });
    return wrapper->raiseError((wrapper->nox()->*setter)(value));
}

int PayCardMainWindow::setInt(RegnIntSetter setter, int value, QNoxRegn *device) const
{
    QNoxRegn *wrapper = resolve<QNoxRegn>(device, [this] { return ecrDevice(); });
    return wrapper->raiseError((wrapper->nox()->*setter)(value));
}

int PayCardMainWindow::setDouble(int (PayCard::*setter)(double), double value, QNoxPaycard *device) const
{
    QNoxPaycard *wrapper = resolve<QNoxPaycard>(device, [this] { return this->device(); });
    return wrapper->raiseError((wrapper->nox()->*setter)(value));
}

int PayCardMainWindow::setPtr(int (PayCard::*setter)(void *), void *value, QNoxPaycard *device) const
{
    QNoxPaycard *wrapper = resolve<QNoxPaycard>(device, [this] { return this->device(); });
    return wrapper->raiseError((wrapper->nox()->*setter)(value));
}

void PayCardMainWindow::setBuff(PayCardTextSetter setter, const QString &value, QNoxPaycard *device) const
{
    QNoxPaycard *wrapper = resolve<QNoxPaycard>(device, [this] { return this->device(); });
    // The vector owns the converted characters and has to outlive the driver call, which gets only
    // a pointer into it.
    QVector<wchar_t> text;
    QStringToWChar(value, text);
    wrapper->raiseError((wrapper->nox()->*setter)(text.constData()));
}

void PayCardMainWindow::setBuff(RegnTextSetter setter, const QString &value, QNoxRegn *device) const
{
    QNoxRegn *wrapper = resolve<QNoxRegn>(device, [this] { return ecrDevice(); });
    QVector<wchar_t> text;
    QStringToWChar(value, text);
    wrapper->raiseError((wrapper->nox()->*setter)(text.constData()));
}

void PayCardMainWindow::setSetting(const QString &name, const QString &value, QNoxPaycard *device) const
{
    QNoxPaycard *wrapper = resolve<QNoxPaycard>(device, [this] { return this->device(); });
    // Name and value need separate buffers, since both pointers are in use during the one call.
    QVector<wchar_t> key, text;
    QStringToWChar(name, key);
    QStringToWChar(value, text);
    wrapper->raiseError(wrapper->nox()->put_DeviceSingleSetting(key.constData(), text.constData()));
}

int PayCardMainWindow::execMethod(PayCardCommand command, QNoxPaycard *device) const
{
    // A command takes no arguments: whatever it works on must have been set on the same device
    // beforehand through the setters.
    QNoxPaycard *wrapper = resolve<QNoxPaycard>(device, [this] { return this->device(); });
    return wrapper->raiseError((wrapper->nox()->*command)());
}

int PayCardMainWindow::execMethod(RegnCommand command, QNoxRegn *device) const
{
    QNoxRegn *wrapper = resolve<QNoxRegn>(device, [this] { return ecrDevice(); });
    return wrapper->raiseError((wrapper->nox()->*command)());
}

int PayCardMainWindow::cmbData(const QComboBox *box) const
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::cmbData(box);
}

// --- form content

void PayCardMainWindow::loadStyleSheet()
{
    QFile file(StyleSheetResource);
    QByteArray sheet;
    if (file.open(QIODevice::ReadOnly))
        sheet = file.readAll();
    // The sheet ends at its first zero byte, if it has one: for "abc", a zero and "def" only "abc"
    // is applied. A resource that cannot be opened leaves the array empty, and the window then
    // gets an empty style sheet.
    const int end = sheet.indexOf('\0');
    setStyleSheet(QString::fromUtf8(end < 0 ? sheet : sheet.left(end)));
}

void PayCardMainWindow::fillComboBoxes()
{
    strToComboBox(ui_->cmbAuthType, authTypes(), true);
    strToComboBox(ui_->cmbOperationType, operationTypes(), true);
    strToComboBox(ui_->cmbServiceOperationType, serviceOperationTypes(), true);
    strToComboBox(ui_->cmbReportType, reportTypes(), true);
    strToComboBox(ui_->cmbReportOperationType, reportOperationTypes(), true);
    strToComboBox(ui_->cmbEcrPortType, ecrPortTypes(), false);
}

void PayCardMainWindow::setDefaultContent()
{
    // Read once, so that the three date fields agree even when midnight passes between the calls.
    const QDate today = QDate::currentDate();
    ui_->spinCharLineLength->setValue(35);
    ui_->spinTermNumber->setValue(1);
    ui_->leAdditionParam->setText("0");
    ui_->leCurrencyNumber->setText("643");
    ui_->dateCardExpDate->setDate(today);
    ui_->spinReportLineLength->setValue(35);
    ui_->spinReportChequeNumber->setValue(1);
    ui_->dateReportCardExpDate->setDate(today);
    ui_->dateReportTransactionDate->setDate(today);
}

// --- sections and clear buttons

void PayCardMainWindow::updateSectionButtons()
{
    guarded([this] {
        // sender() is null when the slot is called directly rather than by a signal; nothing
        // changes then.
        auto *clicked = qobject_cast<QPushButton *>(sender());
        if (!clicked)
            return;
        // Only buttons inside the scroll area are searched, and the clicked one is told apart by
        // its object name, so these names have to stay distinct.
        for (QPushButton *button : ui_->scrollAreaWidgetContents->findChildren<QPushButton *>())
            if (button->isChecked() && button->objectName() != clicked->objectName())
                button->setChecked(false);
        // A click on a checkable button that was already checked unchecks it; setting it again
        // keeps the open section marked.
        clicked->setChecked(true);
    });
}

void PayCardMainWindow::showSection(int index)
{
    // Changes the page only. The checked state of the buttons is left to updateSectionButtons(),
    // except at start, where the constructor sets both.
    guarded([this, index] { ui_->stackedWidgetMain->setCurrentIndex(index); });
}

void PayCardMainWindow::on_pbtnSectionDevices_clicked()
{
    showSection(DevicesSection);
}

void PayCardMainWindow::on_pbtnSectionAuthorization_clicked()
{
    showSection(AuthorizationSection);
}

void PayCardMainWindow::on_pbtnSectionReports_clicked()
{
    showSection(ReportsSection);
}

void PayCardMainWindow::on_pbtnClearAuthResult_clicked()
{
    // Empties the box on the form alone; no driver is called, so the device keeps its last result.
    guarded([this] { ui_->teAuthResult->clear(); });
}

void PayCardMainWindow::on_pbtnClearAuthSlip_clicked()
{
    guarded([this] { ui_->teAuthSlip->clear(); });
}

void PayCardMainWindow::on_pbtnClearReportSlip_clicked()
{
    guarded([this] { ui_->teReportSlip->clear(); });
}
