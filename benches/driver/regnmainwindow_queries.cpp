// The register's state and counters as text: the date and time refresh, the
// status report and the register query.
#include "regnmainwindow.h"

#include "qt_utils.h"
#include "ui_regnmainwindow.h"

#include <cmath>
#include <limits>

namespace {

// Power-supply state bits.
const int OnBattery = 0x01;
// This bit is looked at only after OnBattery has been found set; see powerSupply.
const int PrintingImpossible = 0x04;

// Numbers as the texts show them, with a point whatever the locale.
QString integer(int value)
{
    // QString::arg with several arguments accepts strings only, so numbers that share a call with
    // driver texts pass through here first.
    return QString::number(value);
}

QString money(double value)
{
    // Two decimals are kept even for round sums: 1234.5 gives "1234.50" and 7 gives "7.00".
    return QString::number(value, 'f', 2);
}

QString general(double value)
{
    // Unlike money, this adds no trailing zeros: 12.5 stays "12.5". It serves values that have no
    // fixed number of decimals.
    return QString("%1").arg(value);
}

// Truncated toward zero; a value beyond the integers keeps its digits.
QString whole(double value)
{
    // Truncation drops the fraction without rounding: 3.9 gives 3 and -3.9 gives -3.
    const double truncated = std::trunc(value);
    // The largest qint64 has no exact double and rounds up to 2 to the power 63, so the comparison
    // must be strict: a value equal to that bound would not fit the cast, which is undefined for
    // values out of range. A NaN fails the comparison too and takes the path below.
    if (std::fabs(truncated) < static_cast<double>(std::numeric_limits<qint64>::max()))
        return QString::number(static_cast<qint64>(truncated));
    // Format 'f' with no decimals writes the digits out instead of an exponent: 1e19 gives
    // "10000000000000000000".
    return QString::number(truncated, 'f', 0);
}

QString hex2(int value)
{
    // Two is a minimum width, not a limit: 10 gives "0a", 255 gives "ff" and 256 gives "100".
    return QString("%1").arg(value, 2, 16, QChar('0'));
}

QString dateText(const QDate &date)
{
    // Qt returns an empty string for an invalid date, so the label is then shown with nothing
    // after it. The two time helpers behave alike.
    return date.toString("dd.MM.yyyy");
}

QString longTime(const QTime &time)
{
    // With no AM/PM mark in the pattern, hh runs from 00 to 23, the same hours as HH in shortTime;
    // the two helpers differ just in the seconds.
    return time.toString("hh:mm:ss");
}

QString shortTime(const QTime &time)
{
    return time.toString("HH:mm");
}

}  // namespace

// Mains wins over the printing bit. State 0 and state 4 both read as mains with nothing said of
// printing, 1 reads as battery with printing possible, and 5 (1 + 4) as battery with printing
// impossible.
QString RegnMainWindow::powerSupply(int state)
{
    // The trailing space separates this piece from the one appended to it, so a translation has to
    // keep it.
    QString text = tr("работает ");
    if (!(state & OnBattery))
        return text + tr("от сети");
    return text + tr("от аккумуляторов") + ", " +
           ((state & PrintingImpossible) ? tr("печать невозможна") : tr("печать возможна"));
}

void RegnMainWindow::on_pbtnGetStatus_clicked()
{
    guard([this] {
        // GetStatus comes first because the getters below, and the report in the next slot, read
        // the properties after it has run. Putting a getter ahead of it would show the values of
        // an earlier command.
        execMethod(&Regn::GetStatus);
        ui->dateEdit->setDate(getDate(&Regn::get_Date));
        ui->timeEdit->setTime(getTime(&Regn::get_Time));
        updateDeviceInfo();
        resetError();
    });
}

void RegnMainWindow::on_pbtnQueryGetStatus_clicked()
{
    guard(
        [this] {
            execMethod(&Regn::GetStatus);
            updateDeviceInfo();
            // statusReport sends no command of its own; it turns the driver's current properties
            // into text. Whoever calls it has to run GetStatus beforehand.
            ui->teQueryResult->setPlainText(statusReport());
            resetError();
        },
        [this] { ui->teQueryResult->clear(); });
}

// Texts from the driver are filled in one pass (QString::arg with several
// arguments), so a "%1" inside one of them stays as it came.
QString RegnMainWindow::statusReport() const
{
    // A getter is passed by pointer and its integer read as a switch: 0 picks the second text,
    // anything else the first. Mind the order of the texts, since for the drawer, the session and
    // the cover "on" means open.
    const auto flag = [this](IntGetter getter, const QString &on, const QString &off) {
        return getInt(getter) ? on : off;
    };
    // The two mode numbers are read once and used both separately and combined. The combined code
    // is the mode plus 16 times the advanced mode: mode 3 with advanced mode 2 gives 35 for mode()
    // and "(3.2)" in the text. As long as the mode stays below 16, different pairs give different
    // codes.
    const int currentMode = getInt(&Regn::get_Mode);
    const int advancedMode = getInt(&Regn::get_AdvancedMode);
    const int cheque = getInt(&Regn::get_CheckState);
    const QString paperPresent = tr("бумага есть");
    const QString noPaper = tr("бумаги нет");

    // Each line brings its own newline, so lines can be added, dropped or moved without touching
    // their neighbours.
    QString text;
    text += tr("Кассир: %1\n").arg(getInt(&Regn::get_Operator));
    text += tr("Номер ККТ в зале: %1\n").arg(getInt(&Regn::get_LogicalNumber));
    text += tr("Касса %1\n").arg(flag(&Regn::get_Fiscal, tr("фискализирована"), tr("не фискализирована")));
    text += tr("ФН %1\n").arg(flag(&Regn::get_FNFiscal, tr("фискализирован"), tr("не фискализирован")));
    text += tr("Время: %1\n").arg(longTime(getTime(&Regn::get_Time)));
    text += tr("Дата: %1\n").arg(dateText(getDate(&Regn::get_Date)));
    text += tr("Название ККТ: %1\n").arg(getBuff(&Regn::get_DeviceDescription));
    text += tr("Версия ПО ККТ: %1.%2.%3\n")
                .arg(getBuff(&Regn::get_VerHi), getBuff(&Regn::get_VerLo), getBuff(&Regn::get_Build));
    text += tr("Заводской номер: %1\n").arg(getBuff(&Regn::get_SerialNumber));
    // The name returned by mode() and both numbers go in with one arg call, hence the integer()
    // wrappers.
    text += tr("Текущий режим: %1 (%2.%3)\n")
                .arg(mode(currentMode + 16 * advancedMode), integer(currentMode), integer(advancedMode));
    text += tr("Соединение с ПК по порту %1\n").arg(getInt(&Regn::get_SlotNumber));
    text += tr("Ящик %1\n").arg(flag(&Regn::get_DrawerOpened, tr("открыт"), tr("закрыт")));
    text += tr("Смена %1\n").arg(flag(&Regn::get_SessionOpened, tr("открыта"), tr("закрыта")));
    text += tr("Датчик ЧЛ: %1\n").arg(flag(&Regn::get_CheckPaperPresent, paperPresent, noPaper));
    text += tr("Датчик КЛ: %1\n").arg(flag(&Regn::get_ControlPaperPresent, paperPresent, noPaper));
    text += tr("Крышка принтера %1\n").arg(flag(&Regn::get_CoverOpened, tr("открыта"), tr("закрыта")));
    text += tr("Модель: %1\n").arg(getInt(&Regn::get_Model));
    text += tr("Номер чека: %1\n").arg(getInt(&Regn::get_CheckNumber));
    text += tr("Номер последней закрытой смены: %1\n").arg(getInt(&Regn::get_Session));
    text += tr("Положение десятичной точки: %1\n").arg(getInt(&Regn::get_SummPointPosition));
    // The raw state stands in brackets after its wording, so a code that chequeState words poorly
    // can still be read.
    text += tr("Чек %1 (%2)\n").arg(chequeState(cheque), integer(cheque));
    // This sum goes through general, so 150.5 appears as "150.5", while the register texts with
    // summ() show "150.50".
    text += tr("Текущая сумма чека: %1\n").arg(general(getDouble(&Regn::get_Summ)));
    return text;
}

void RegnMainWindow::on_pbtnGetRegister_clicked()
{
    guard(
        [this] {
            // The number is read once and used both for the request and for choosing the text, so
            // the two cannot disagree.
            const int number = cmbData(ui->cmbRegisterNumber);
            setInt(&Regn::put_RegisterNumber, number);
            // The selectors are put for whatever register is asked for; nothing here works out
            // which of them it needs. Count serves both ways: it carries the counter box's number
            // to the driver, and registerText reads the same property for the answer.
            setInt(&Regn::put_Count, ui->spinRegisterCounter->value());
            setInt(&Regn::put_TypeClose, cmbData(ui->cmbRegisterPaymentType));
            setInt(&Regn::put_CheckType, cmbData(ui->cmbRegisterChequeType));
            setInt(&Regn::put_OperationType, cmbData(ui->cmbOperationType));
            setInt(&Regn::put_DiscountNumber, ui->spinDiscountTypeNumber->value());
            setInt(&Regn::put_TaxNumber, ui->spinTaxTypeNumber->value());
            setInt(&Regn::put_CounterType, cmbData(ui->cmbCounterType));
            setInt(&Regn::put_StepCounterType, cmbData(ui->cmbStepCounterType));
            setInt(&Regn::put_PowerSupplyType, cmbData(ui->cmbPowerSupplyType));
            setInt(&Regn::put_CounterDimension, cmbData(ui->cmbCounterDimension));
            setInt(&Regn::put_Department, ui->spinRegisterDepartment->value());
            execMethod(&Regn::GetRegister);
            // registerText reads properties that GetRegister has just filled, so it has to come
            // after the command and take the number that was put.
            ui->teRegisterData->setPlainText(registerText(number));
            resetError();
        },
        [this] { ui->teRegisterData->clear(); });
}

// The register number decides which properties hold the answer and how they are worded. The method
// sends nothing to the driver, so it makes sense only straight after GetRegister for the same
// number. A new register needs a case here, otherwise its text is empty.
QString RegnMainWindow::registerText(int number) const
{
    // These are functions rather than values so that a getter runs only when the chosen case calls
    // it. Plain variables would read eight properties for each register, including ones that its
    // answer does not use.
    const auto count = [this] { return integer(getInt(&Regn::get_Count)); };
    const auto summ = [this] { return money(getDouble(&Regn::get_Summ)); };
    const auto date = [this] { return dateText(getDate(&Regn::get_Date)); };
    const auto time = [this] { return longTime(getTime(&Regn::get_Time)); };
    const auto hhmm = [this] { return shortTime(getTime(&Regn::get_Time)); };
    const auto docNumber = [this] { return integer(getInt(&Regn::get_DocNumber)); };
    const auto session = [this] { return integer(getInt(&Regn::get_Session)); };
    // Value is a double that carries whole numbers in several registers. Going through whole
    // prints 4294967295 in full digits, where an int would overflow.
    const auto value = [this] { return whole(getDouble(&Regn::get_Value)); };

    switch (number) {
    // Registers whose answer is a single sum share one text with two decimals. A number added to
    // this list needs no other change.
    case 1: case 2: case 3: case 4: case 5:
    case 10: case 11: case 12: case 13: case 14:
    case 30: case 31: case 32: case 40: case 46: case 60: case 61:
        return tr("Сумма: %1").arg(summ());
    case 6: case 7: case 8: case 9: case 15: case 16:
        return tr("Количество: %1").arg(count());
    // The count arrives as a signed int, so counts above 2147483647 come out negative. The cast to
    // quint32 restores them: -1 becomes 4294967295 and -2147483648 becomes 2147483648. Counts in
    // the group above are printed signed.
    case 33: case 34: case 35:
        return tr("Количество: %1").arg(QString::number(static_cast<quint32>(getInt(&Regn::get_Count))));
    case 17:
        return tr("Дата: %1\nВремя: %2").arg(date(), time());
    case 18:
        return tr("Смена %1\nДата: %2\nВремя: %3")
            .arg(getInt(&Regn::get_SessionOpened) ? tr("открыта") : tr("закрыта"), date(), time());
    // The braces give the two constants their own scope. Without them the later case labels would
    // jump past their initialisation, which C++ rejects.
    case 19: {
        const int currentMode = getInt(&Regn::get_Mode);
        const int advancedMode = getInt(&Regn::get_AdvancedMode);
        return tr("Режим %1 (%2.%3)\nНомер чека: %4\nЧек %5\nНомер документа: %6")
            .arg(mode(currentMode + 16 * advancedMode), integer(currentMode), integer(advancedMode),
                 integer(getInt(&Regn::get_CheckNumber)), chequeState(getInt(&Regn::get_CheckState)), docNumber());
    }
    case 20:
        return tr("Сумма: %1\nОстаток: %2\nСдача: %3")
            .arg(summ(), money(getDouble(&Regn::get_Remainder)), money(getDouble(&Regn::get_Change)));
    case 21:
        return tr("Смена: %1").arg(session());
    case 22:
        return tr("Заводской номер: %1").arg(getBuff(&Regn::get_SerialNumber));
    case 23:
        return tr("Модель: %1\nВерсия: %2.%3")
            .arg(integer(getInt(&Regn::get_Model)), getBuff(&Regn::get_VerHi), getBuff(&Regn::get_VerLo));
    case 24:
        // Each pair is the line width in characters, then in pixels, for one of three papers. The
        // arguments follow the order of the placeholders, so a new pair has to be added at the
        // same place in both.
        return tr("Ширина ЧЛ: %1 / %2\nШирина КЛ: %3 / %4\nШирина ПД: %5 / %6")
            .arg(integer(getInt(&Regn::get_RcpCharLineLength)), integer(getInt(&Regn::get_RcpPixelLineLength)),
                 integer(getInt(&Regn::get_JrnCharLineLength)), integer(getInt(&Regn::get_JrnPixelLineLength)),
                 integer(getInt(&Regn::get_SlipCharLineLength)), integer(getInt(&Regn::get_SlipPixelLineLength)));
    case 25:
        return tr("Длина входного буфера ККТ: %1").arg(count());
    case 26:
        return tr("Количество оставшихся активизаций ЭКЛЗ/ФН: %1\nНомер текущей активизации ЭКЛЗ/ФН: %2")
            .arg(count(), general(getDouble(&Regn::get_Value)));
    case 27:
        return tr("ИНН: %1\nРНМ: %2\nНомер смены: %3\nДата: %4")
            .arg(getBuff(&Regn::get_INN), getBuff(&Regn::get_MachineNumber), session(), date());
    case 28:
        return tr("Номер ЭКЛЗ/ФН: %1\nНомер смены: %2\nДата: %3")
            .arg(getBuff(&Regn::get_SerialNumber), session(), date());
    case 29:
        return tr("Фискальная станция: %1").arg(getInt(&Regn::get_PrintPurpose));
    case 36:
        return tr("Версия: %1.%2").arg(getBuff(&Regn::get_VerHi), getBuff(&Regn::get_VerLo));
    case 38:
        // The state number becomes words in powerSupply; the voltage keeps its own decimals and
        // the charge is a whole number.
        return tr("Состояние: %1\nНапряжение: %2\nЗаряд аккумулятора: %3")
            .arg(powerSupply(getInt(&Regn::get_PowerSupplyState)), general(getDouble(&Regn::get_PowerSupplyValue)),
                 integer(getInt(&Regn::get_BatteryCharge)));
    case 39:
        // The fraction is cut off, not rounded: 36.6 is shown as 36.
        return tr("Температура: %1").arg(value());
    case 41:
        return tr("Сменный оборот налога по секциям: %1\nСумма налогов по секциям: %2")
            .arg(money(getDouble(&Regn::get_Value)), summ());
    case 42:
        return tr("Сумма скидок за смену: %1\nСумма надбавок за смену: %2")
            .arg(money(getDouble(&Regn::get_DiscountInSession)), money(getDouble(&Regn::get_ChargeInSession)));
    case 43:
        // The three codes are shown in hexadecimal with at least two digits, so 0 reads "00" and
        // 17 reads "11".
        return tr("Ошибка сети: %1\nОшибка ОФД: %2\nОшибка ФН: %3")
            .arg(hex2(getInt(&Regn::get_NetworkError)), hex2(getInt(&Regn::get_OFDError)),
                 hex2(getInt(&Regn::get_FNError)));
    case 44:
        return tr("Количество не отправленных документов в ФН: %1").arg(count());
    case 45:
        return tr("Дата самого раннего не отправленного документа в ФН: %1 %2").arg(date(), hhmm());
    case 47:
        // The flags are written in binary, padded to eight digits so that a bit keeps its place: 5
        // gives "00000101". They are formatted first and then join the number in one arg call,
        // which leaves the driver's text untouched.
        return tr("Номер ФН: %1\nФлаги состояния ФН: %2")
            .arg(getBuff(&Regn::get_SerialNumber), QString("%1").arg(getInt(&Regn::get_FNState), 8, 2, QChar('0')));
    case 48:
        return tr("Дата время последней перерегистрации: %1 %2\n"
                  "Номер ФД последней регистрации/перерегистрации: %3")
            .arg(date(), hhmm(), docNumber());
    case 51:
        // The last number is read from Value through whole, so 3000000000 is printed in full and
        // not as an exponent. The sum goes through general and keeps just the decimals it has.
        return tr("Номер ФД последнего сформированного чека: %1\nЧек %2\nИтог: %3\n"
                  "Дата и время чека: %4 %5\nФискальный признак: %6")
            .arg(docNumber(), chequeState(getInt(&Regn::get_CheckType)), general(getDouble(&Regn::get_Summ)), date(),
                 hhmm(), value());
    case 52:
        return tr("Номер последнего ФД: %1\nДата и время последнего ФД: %2 %3\nФискальный признак: %4")
            .arg(docNumber(), date(), hhmm(), value());
    case 53:
        return tr("Номер чека за смену из ФН: %1\nНомер смены ФН: %2")
            .arg(integer(getInt(&Regn::get_CheckNumber)), session());
    case 54:
        return tr("Версия ФФД ККТ: %1\nВерсия ФФД ФН: %2\nВерсия ФФД: %3\nДата документа ФФД: %4")
            .arg(integer(getInt(&Regn::get_DeviceFfdVersion)), integer(getInt(&Regn::get_FNFfdVersion)),
                 integer(getInt(&Regn::get_FfdVersion)), date());
    case 55:
        return tr("Код команды: %1\nКод ошибки: %2\nДанные ошибки: %3")
            .arg(hex2(getInt(&Regn::get_CommandCode)), hex2(getInt(&Regn::get_ErrorCode)),
                 getBuff(&Regn::get_ErrorData));
    case 56:
        return tr("Необнуляемая сумма: %1").arg(summ());
    case 57:
        return tr("Дата и время отправки последнего документа в ОФД: %1 %2").arg(date(), hhmm());
    case 58:
        // The second count comes back in the DocNumber property, so docNumber() here yields a
        // quantity and not a document's number.
        return tr("Количество расчетных документов: %1\nКоличество ФД за смену: %2").arg(count(), docNumber());
    case 59:
        return tr("Режим ЕНВД %1\nРежим ЕНВД %2\nРежим работы с налоговыми ставками: %3")
            .arg(getInt(&Regn::get_ENVDMode) ? tr("включен") : tr("выключен"),
                 getInt(&Regn::get_ENVDEnabled) ? tr("разрешен") : tr("запрещен"),
                 integer(getInt(&Regn::get_TaxNumeration)));
    case 63:
        return tr("Количество отчетов об открытии и закрытии смены в буфере: %1").arg(count());
    case 65:
        // The two counts come from different properties: the closed ones from the integer Count,
        // the cancelled ones from the double Value with its fraction cut off.
        return tr("Количество закрытых чеков: %1\nКоличество отмененных чеков: %2").arg(count(), value());
    case 66:
        return tr("Количество байт, переданных в открытом чеке: %1").arg(count());
    case 67:
        return tr("Количество секунд с включения ККТ: %1").arg(value());
    case 70:
        // The opening is read from Date and Time, the closing from DateEnd and TimeEnd. The
        // helpers above cover the first pair, so the second is formatted in place, also with
        // seconds.
        return tr("Дата и время открытия предыдущей смены: %1 %2\nДата и время закрытия предыдущей смены: %3 %4")
            .arg(date(), time(), dateText(getDate(&Regn::get_DateEnd)), longTime(getTime(&Regn::get_TimeEnd)));
    default:
        // A number with no case, such as 37 or 49, gives an empty string, and the caller then
        // shows an empty pane even though the command went through.
        return QString();
    }
}
