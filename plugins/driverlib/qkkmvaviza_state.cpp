/*
 * Turns the last known state of a register into text for its clients: a map of attributes and an
 * HTML table for people. getStatusAsMap() stops after the online flag if the register is not
 * reached; otherwise it also calls getStatusMessageHTML() and carries that page inside the map.
 * Both methods only read the object's public fields, so whoever queries the register must fill
 * them first. The small helpers above the class's methods build the flags, coloured texts and
 * table rows.
 */
#include "qkkmvaviza_state.h"

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString font(const char *colour, const QString &text)
{
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // inside the text is not taken for another place marker. The text is inserted as it is,
    // without HTML escaping.
    return QStringLiteral("<font color='%1'>%2</font>").arg(QLatin1String(colour), text);
}

QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(label, value);
}

} // namespace

QKkmVaviza_State::QKkmVaviza_State(QObject *parent) : QObject(parent) {}

QMap<QString, QString> QKkmVaviza_State::getStatusAsMap() const
{
    QMap<QString, QString> map;
    map.insert(QStringLiteral("isOnline"), flag(isOnline));
    if (!isOnline)
        return map;
    map.insert(QStringLiteral("deviceErrorCode"), QString::number(deviceErrorCode));
    map.insert(QStringLiteral("serialNumber"), QString::number(serialNumber));
    map.insert(QStringLiteral("inn"), QString::number(inn));
    map.insert(QStringLiteral("currentDocNumber"), QString::number(currentDocNumber));
    map.insert(QStringLiteral("dateFR"), dateFR.isValid() ? dateFR.toString(QStringLiteral("yyyy.MM.dd")) : QString());
    map.insert(QStringLiteral("timeFR"), timeFR.toString(Qt::TextDate));
    map.insert(QStringLiteral("isCapOpen"), flag(isCapOpen));
    map.insert(QStringLiteral("isMoneyBoxOpen"), flag(isMoneyBoxOpen));
    // Written as a number, not through flag(), because the field is a qint8 and may hold more than
    // 0 and 1. It is promoted to int, so the digits are written and not a character.
    map.insert(QStringLiteral("isSessionOpen"), QString::number(isSessionOpen));
    map.insert(QStringLiteral("isRollCheckTapePresent"), flag(isRollCheckTapePresent));
    map.insert(QStringLiteral("isOpticalSensorCheckTape"), flag(isOpticalSensorCheckTape));
    map.insert(QStringLiteral("modeFR"), QString::number(modeFR));
    // The page contains quotes, angle brackets and Cyrillic. Encoding its UTF-8 bytes as Base64
    // leaves plain ASCII that fits into an attribute; a reader must decode in the reverse order.
    map.insert(QStringLiteral("statusMessageHTML"),
               QString::fromLatin1(getStatusMessageHTML().toUtf8().toBase64()));
    return map;
}

// Only the rows with a condition follow the fields. The others, such as the journal roll, the slip
// sensors and the head levers, are fixed text.
QString QKkmVaviza_State::getStatusMessageHTML() const
{
    const QString no = QStringLiteral("Нет");
    QString shift;
    switch (modeFR) {
    case ShiftOpen:
        shift = font("green", QStringLiteral("Открытая смена, 24 часа не кончились."));
        break;
    case ShiftExpired:
        shift = font("red", QStringLiteral("Открытая смена, 24 часа кончились."));
        break;
    // Covers ShiftClosed and each other mode, including the initial 0 of a state not filled yet.
    default:
        shift = font("blue", QStringLiteral("Закрытая смена."));
        break;
    }
    const QString when = QStringLiteral("%1 %2").arg(locale.toString(dateFR, QStringLiteral("ddd d MMMM yyyy")),
                                                     timeFR.toString(QStringLiteral("hh:mm:ss")));
    QString page = QStringLiteral("<table width='100%'>");
    // Chained arg() calls work here because the first one inserts digits only and cannot bring in
    // a new place marker.
    page += QStringLiteral("<tr><td colspan='2'>Заводской номер <b>%1</b>, ИНН <b>%2</b>   </td></tr>")
                .arg(serialNumber)
                .arg(inn);
    page += QStringLiteral("<tr><td colspan='2'><b>%1</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>%2</b></td></tr>")
                .arg(shift, when);
    page += row(QStringLiteral("Состояние ЭКЛЗ"), font("red", QStringLiteral("ЭКЛЗ отсутствует")));
    page += row(QStringLiteral("Рулон операционного журнала"), font("red", no));
    page += row(QStringLiteral("Рулон чековой ленты"),
                isRollCheckTapePresent ? font("green", QStringLiteral("Есть")) : font("red", no));
    page += row(QStringLiteral("Верхний датчик подкладного документа"), font("green", no));
    page += row(QStringLiteral("Нижний датчик подкладного документа"), font("green", no));
    page += row(QStringLiteral("Контрольная лента"), font("red", QStringLiteral("Бумаги нет")));
    page += row(QStringLiteral("Чековая лента"), isOpticalSensorCheckTape
                                                      ? font("green", QStringLiteral("Бумага есть"))
                                                      : font("red", QStringLiteral("Бумаги нет")));
    page += row(QStringLiteral("Рычаг термоголовки контрольной ленты"), font("red", QStringLiteral("Поднят")));
    page += row(QStringLiteral("Рычаг термоголовки чековой ленты"), font("red", QStringLiteral("Поднят")));
    page += row(QStringLiteral("Крышка корпуса ФР"),
                isCapOpen ? font("blue", QStringLiteral("Поднята")) : font("green", QStringLiteral("Опущена")));
    page += row(QStringLiteral("Денежный ящик"),
                isMoneyBoxOpen ? font("blue", QStringLiteral("Открыт")) : font("green", QStringLiteral("Закрыт")));
    page += row(QStringLiteral("Отказ датчика А принтера"), font("green", no));
    page += row(QStringLiteral("Отказ датчика Б принтера"), font("green", no));
    page += row(QStringLiteral("Увеличенная точность количества"), font("blue", QStringLiteral("Нормальная точность")));
    page += QStringLiteral("</table>");
    return page;
}
