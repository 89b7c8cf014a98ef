/*
 * Turns the register's answer frames into error codes, numbers and status fields, and renders the
 * status as a text map and an HTML table. The parsers take the code through readCode and numbers
 * through readLE; a frame too short for its number gives 0, so a 0 has to be judged together with
 * the code. parseFullState fills the fields that getStatusAsMap and getStatusMessageHTML later
 * read, so a full state must be parsed before those two have anything current to show. The
 * flagFields table ties the bits of the flag word to members and map keys, and serves both the
 * parsing and the map.
 */
#include "qkkmvaviza_state.h"

#include <QDebug>
#include <QHash>

namespace {

// Offsets count from STX. A value is read only when it ends before the check
// byte, so a short frame never lends its check byte to a number.
quint64 readLE(const QByteArray &frame, int offset, int width)
{
    // The extra 1 is the check byte. A two-byte value at offset 5 needs 8 bytes: the value in 5
    // and 6, the check byte in 7. With 7 bytes the result is 0.
    if (frame.size() < offset + width + 1)
        return 0;
    quint64 value = 0;
    // The low byte comes first on the line, so the loop starts from the last one: 0x34 0x12 gives
    // 0x12, then 0x1234, which is 4660. Without the quint8 cast a byte from 0x80 up could be
    // sign-extended and spoil the higher bits.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(frame.at(offset + i));
    return value;
}

// The bytes are day, month and year since 2000, so 5, 12, 16 is 5 December 2016. The length is not
// checked here; the caller must have made sure that offset + 2 lies inside the frame. Impossible
// values give an invalid QDate, which prints as an empty string.
QDate readDate(const QByteArray &frame, int offset)
{
    return QDate(2000 + quint8(frame.at(offset + 2)), quint8(frame.at(offset + 1)),
                 quint8(frame.at(offset)));
}

// The two bytes are characters, not numbers: '1' and '2' give "1.2". As in readDate, the caller
// answers for the length.
QString readVersion(const QByteArray &frame, int offset)
{
    return QString(QLatin1Char(frame.at(offset))) + QLatin1Char('.') + QLatin1Char(frame.at(offset + 1));
}

// Error code of a frame whose code stands at `offset`; a frame without it
// (only the check byte follows the command) reads as 0xC7.
void readCode(const QByteArray &frame, int offset, int &code, QString &text)
{
    // The code needs itself and the check byte behind it, so at offset 3 the shortest frame with a
    // code has 5 bytes. 0xC7 is also a code with its own text in the table, so the caller cannot
    // tell a missing code from a reported 0xC7.
    code = frame.size() >= offset + 2 ? quint8(frame.at(offset)) : 0xC7;
    text = QKkmVaviza_State::getErrorText(quint8(code));
}

// A plain answer has a one-byte command at 2 and its code at 3; an extended one has a further
// command byte, which moves the code to 4.
constexpr int PlainCodeOffset = 3;
constexpr int ExtendedCodeOffset = 4;
// In plain answers byte 4 lies between the code and the value; the full state reads it as the
// operator number. In extended answers the value follows the code directly.
constexpr int ValueOffset = 5;

const char *const FlagOn = "1";
const char *const FlagOff = "0";

} // namespace

// The position in the table is the bit number in the flag word, so reordering the rows changes
// which member a bit sets. Bit 10, for example, is isCapOpen: a flag word of 0x0400 turns on that
// member alone. The string is the key under which getStatusAsMap publishes the flag.
const QKkmVaviza_State::FlagField QKkmVaviza_State::flagFields[16] = {
    {"isRollOperationJournalPresent", &QKkmVaviza_State::isRollOperationJournalPresent},
    {"isRollCheckTapePresent", &QKkmVaviza_State::isRollCheckTapePresent},
    {"isUpperSensorPresent", &QKkmVaviza_State::isUpperSensorPresent},
    {"isLowerSensorPresent", &QKkmVaviza_State::isLowerSensorPresent},
    {"isDecimalPointPosition", &QKkmVaviza_State::isDecimalPointPosition},
    {"isEklzPresent", &QKkmVaviza_State::isEklzPresent},
    {"isOpticalSensorOperationJournal", &QKkmVaviza_State::isOpticalSensorOperationJournal},
    {"isOpticalSensorCheckTape", &QKkmVaviza_State::isOpticalSensorCheckTape},
    {"isLeverThermalHeadControlTape", &QKkmVaviza_State::isLeverThermalHeadControlTape},
    {"isLeverThermalHeadCheckTape", &QKkmVaviza_State::isLeverThermalHeadCheckTape},
    {"isCapOpen", &QKkmVaviza_State::isCapOpen},
    {"isMoneyBoxOpen", &QKkmVaviza_State::isMoneyBoxOpen},
    {"isErrorRightSensor", &QKkmVaviza_State::isErrorRightSensor},
    {"isErrorLeftSensor", &QKkmVaviza_State::isErrorLeftSensor},
    {"isEklzFull", &QKkmVaviza_State::isEklzFull},
    {"isBufferNotEmpty", &QKkmVaviza_State::isBufferNotEmpty},
};

QKkmVaviza_State::QKkmVaviza_State(QObject *parent) : QObject(parent) {}

// Several codes share one text, such as 0x67 and 0x80 to 0x83, so a text cannot be turned back
// into its code. Logic has to compare codes.
QString QKkmVaviza_State::getErrorText(quint8 code)
{
    // The table is built once, on the first call, and shared by later ones. Keys must stay unique,
    // since a hash holds one text per code.
    static const QHash<int, QString> texts = {
        {0x00, "Ошибок нет"},
        {0x01, "Неисправен накопитель ФП 1, ФП 2 или часы"},
        {0x02, "Отсутствует ФП 1"},
        {0x03, "Отсутствует ФП 2"},
        {0x04, "Некорректные параметры в команде обращения к ФП"},
        {0x05, "Нет запрошенных данных"},
        {0x06, "ФП в режиме вывода данных"},
        {0x07, "Некорректные параметры в команде для данной реализации ФП"},
        {0x08, "Команда не поддерживается в данной реализации ФП"},
        {0x09, "Некорректная длина команды"},
        {0x0A, "Формат данных не BCD"},
        {0x0B, "Неисправна ячейка памяти ФП при записи итога"},
        {0x11, "Не введена лицензия"},
        {0x12, "Заводской номер уже введен"},
        {0x13, "Текущая дата меньше даты последней записи в ФП"},
        {0x14, "Область сменных итогов ФП переполнена"},
        {0x15, "Смена уже открыта"},
        {0x16, "Смена не открыта"},
        {0x17, "Номер первой смены больше номера последней смены"},
        {0x18, "Дата первой смены больше даты последней смены"},
        {0x19, "Нет данных в ФП"},
        {0x1A, "Область перерегистраций в ФП переполнена"},
        {0x1B, "Заводской номер не введен"},
        {0x1C, "В заданном диапазоне есть поврежденная запись"},
        {0x1D, "Повреждена последняя запись сменных итогов"},
        {0x1F, "Отсутствует память регистров"},
        {0x20, "Переполнение денежного регистра при добавлении"},
        {0x21, "Вычитаемая сумма больше содержимого денежного регистра"},
        {0x22, "Неверная дата"},
        {0x23, "Нет записи активизации"},
        {0x24, "Область активизаций переполнена"},
        {0x25, "Нет активизации с запрашиваемым номером"},
        {0x33, "Некорректные параметры в команде"},
        {0x35, "Некорректный параметр при данных настройках"},
        {0x36, "Некорректные параметры в команде для данной реализации ФР"},
        {0x37, "Команда не поддерживается в данной реализации ФР"},
        {0x38, "Ошибка в ПЗУ"},
        {0x39, "Внутренняя ошибка ПО ФР"},
        {0x3A, "Переполнение накопления по надбавкам в смене"},
        {0x3C, "ЭКЛЗ: неверный регистрационный номер"},
        {0x3E, "Переполнение накопления по секциям в смене"},
        {0x3F, "Переполнение накопления по скидкам в смене"},
        {0x40, "Переполнение диапазона скидок"},
        {0x41, "Переполнение диапазона оплаты наличными"},
        {0x42, "Переполнение диапазона оплаты типом 2"},
        {0x43, "Переполнение диапазона оплаты типом 3"},
        {0x44, "Переполнение диапазона оплаты типом 4"},
        {0x45, "Cумма всех типов оплаты меньше итога чека"},
        {0x46, "Не хватает наличности в кассе"},
        {0x47, "Переполнение накопления по налогам в смене"},
        {0x48, "Переполнение итога чека"},
        {0x4A, "Открыт чек - операция невозможна"},
        {0x4B, "Буфер чека переполнен"},
        {0x4C, "Переполнение накопления по обороту налогов в смене"},
        {0x4D, "Вносимая безналичной оплатой сумма больше суммы чека"},
        {0x4E, "Смена превысила 24 часа"},
        {0x4F, "Неверный пароль"},
        {0x50, "Идет печать предыдущей команды"},
        {0x51, "Переполнение накоплений наличными в смене"},
        {0x52, "Переполнение накоплений по типу оплаты 2 в смене"},
        {0x53, "Переполнение накоплений по типу оплаты 3 в смене"},
        {0x54, "Переполнение накоплений по типу оплаты 4 в смене"},
        {0x56, "Нет документа для повтора"},
        {0x57, "ЭКЛЗ: количество закрытых смен не совпадает с ФП"},
        {0x58, "Ожидание команды продолжения печати"},
        {0x59, "Документ открыт другим оператором"},
        {0x5B, "Переполнение диапазона надбавок"},
        {0x5C, "Понижено напряжение 24В"},
        {0x5D, "Таблица не определена"},
        {0x5E, "Некорректная операция"},
        {0x5F, "Отрицательный итог чека"},
        {0x60, "Переполнение при умножении"},
        {0x61, "Переполнение диапазона цены"},
        {0x62, "Переполнение диапазона количества"},
        {0x63, "Переполнение диапазона отдела"},
        {0x64, "ФП отсутствует"},
        {0x65, "Не хватает денег в секции"},
        {0x66, "Переполнение денег в секции"},
        {0x67, "Ошибка связи с ФП"},
        {0x68, "Не хватает денег по обороту налогов"},
        {0x69, "Переполнение денег по обороту налогов"},
        {0x6A, "Ошибка питания в момент ответа по I2C"},
        {0x6B, "Нет чековой ленты"},
        {0x6C, "Нет контрольной ленты"},
        {0x6D, "Не хватает денег по налогу"},
        {0x6E, "Переполнение денег по налогу"},
        {0x6F, "Переполнение по выплате в смене"},
        {0x70, "Переполнение ФП"},
        {0x71, "Ошибка отрезчика"},
        {0x72, "Команда не поддерживается в данном подрежиме"},
        {0x73, "Команда не поддерживается в данном режиме"},
        {0x74, "Ошибка ОЗУ"},
        {0x75, "Ошибка питания"},
        {0x76, "Ошибка принтера: нет импульсов с тахогенератора"},
        {0x77, "Ошибка принтера: нет сигнала с датчиков"},
        {0x78, "Замена ПО"},
        {0x79, "Замена ФП"},
        {0x7A, "Поле не редактируется"},
        {0x7B, "Ошибка оборудования"},
        {0x7C, "Не совпадает дата"},
        {0x7D, "Неверный формат даты"},
        {0x7E, "Неверное значение в поле длины"},
        {0x7F, "Переполнение диапазона итога чека"},
        {0x80, "Ошибка связи с ФП"},
        {0x81, "Ошибка связи с ФП"},
        {0x82, "Ошибка связи с ФП"},
        {0x83, "Ошибка связи с ФП"},
        {0x84, "Переполнение наличности"},
        {0x85, "Переполнение по продажам в смене"},
        {0x86, "Переполнение по покупкам в смене"},
        {0x87, "Переполнение по возвратам продаж в смене"},
        {0x88, "Переполнение по возвратам покупок в смене"},
        {0x89, "Переполнение по внесению в смене"},
        {0x8A, "Переполнение по надбавкам в чеке"},
        {0x8B, "Переполнение по скидкам в чеке"},
        {0x8C, "Отрицательный итог надбавки в чеке"},
        {0x8D, "Отрицательный итог скидки в чеке"},
        {0x8E, "Нулевой итог чека"},
        {0x8F, "Касса не фискализирована"},
        {0x90, "Поле превышает размер, установленный в настройках"},
        {0x91, "Выход за границу поля печати при данных настройках шрифта"},
        {0x92, "Наложение полей"},
        {0x93, "Восстановление ОЗУ прошло успешно"},
        {0x94, "Исчерпан лимит операций в чеке"},
        {0xA0, "Ошибка связи с ЭКЛЗ"},
        {0xA1, "ЭКЛЗ отсутствует"},
        {0xA2, "ЭКЛЗ: Некорректный формат или параметр команды"},
        {0xA3, "Некорректное состояние ЭКЛЗ"},
        {0xA4, "Авария ЭКЛЗ"},
        {0xA5, "Авария КС в составе ЭКЛЗ"},
        {0xA6, "Исчерпан временной ресурс ЭКЛЗ"},
        {0xA7, "ЭКЛЗ переполнена"},
        {0xA8, "ЗКЛЗ: Неверные дата и время"},
        {0xA9, "ЭКЛЗ: Нет запрошенных данных"},
        {0xAA, "Переполнение ЭКЛЗ (отрицательный итог документа)"},
        {0xB0, "ЭКЛЗ: Переполнение в параметре количество"},
        {0xB1, "ЭКЛЗ: Переполнение в параметре сумма"},
        {0xB2, "ЭКЛЗ: Уже активизирована"},
        {0xC0, "Контроль даты и времени (подтвердите дату и время)"},
        {0xC1, "ЭКЛЗ: суточный отчёт с гашением прервать нельзя"},
        {0xC2, "Превышение напряжения в блоке питания"},
        {0xC3, "Несовпадение итогов чека и ЭКЛЗ"},
        {0xC4, "Несовпадение номеров смен"},
        {0xC5, "Буфер подкладного документа пуст"},
        {0xC6, "Подкладной документ отсутствует"},
        {0xC7, "Поле не редактируется в данном режиме"},
        {0xFF, "Ошибка интерфейса"},
    };
    // Codes with no entry, such as 0x0C or 0x34, get the general text instead of an empty string.
    return texts.value(code, QStringLiteral("Неопознанная ошибка"));
}

// Serves both answer forms: 0xFF in byte 2 marks an extended command, and the code is then read
// from byte 4 instead of 3. The cast to quint8 matters, because where char is signed the byte
// would read as -1 and not match 0xFF. A frame of two bytes or fewer counts as plain and gives
// 0xC7.
void QKkmVaviza_State::parseSimpleAnswer(const QByteArray &answer, int &code, QString &text) const
{
    const bool extended = answer.size() > 2 && quint8(answer.at(2)) == 0xFF;
    readCode(answer, extended ? ExtendedCodeOffset : PlainCodeOffset, code, text);
}

quint16 QKkmVaviza_State::parseCashInOut(const QByteArray &answer, int &code, QString &text) const
{
    readCode(answer, PlainCodeOffset, code, text);
    // The frame carries 5 bytes after the document number; without them the answer is incomplete.
    return answer.size() >= 10 ? quint16(readLE(answer, ValueOffset, 2)) : 0;
}

// The register is 16 bits wide and needs a frame of at least 8 bytes. An error answer that ends
// after its code therefore gives 0, which is also a valid content; the code tells the two apart.
quint16 QKkmVaviza_State::parseOperRegAnswer(const QByteArray &answer, int &code, QString &text) const
{
    readCode(answer, PlainCodeOffset, code, text);
    return quint16(readLE(answer, ValueOffset, 2));
}

// The amount takes 6 bytes, more than 32 bits can hold, so the result must stay quint64 on its way
// through the callers. The shortest frame with an amount has 12 bytes.
quint64 QKkmVaviza_State::parseMoneyRegAnswer(const QByteArray &answer, int &code, QString &text) const
{
    readCode(answer, PlainCodeOffset, code, text);
    return readLE(answer, ValueOffset, 6);
}

// The sum takes 8 bytes and fills quint64 completely, which is the widest value readLE can return.
// It needs a frame of 14 bytes.
quint64 QKkmVaviza_State::parseGetNotClearedSummaAnswer(const QByteArray &answer, int &code,
                                                        QString &text) const
{
    readCode(answer, PlainCodeOffset, code, text);
    return readLE(answer, ValueOffset, 8);
}

// The subtotal takes 5 bytes, so values above 32 bits are possible and the frame must have at
// least 11 bytes.
quint64 QKkmVaviza_State::parseSubTotalAnswer(const QByteArray &answer, int &code, QString &text) const
{
    readCode(answer, PlainCodeOffset, code, text);
    return readLE(answer, ValueOffset, 5);
}

// The answer has the same layout as that of a correction check, so a change to the offsets there
// applies here as well.
QKkmVaviza_State::FiscalTriple QKkmVaviza_State::parseOpenSessionFN(const QByteArray &answer,
                                                                    int &code, QString &text) const
{
    return parseCorrectionCheck(answer, code, text);
}

QKkmVaviza_State::FiscalTriple QKkmVaviza_State::parseCorrectionCheck(const QByteArray &answer,
                                                                      int &code, QString &text) const
{
    readCode(answer, ExtendedCodeOffset, code, text);
    FiscalTriple triple;
    // 16 bytes are the last value, at 11 to 14, plus the check byte at 15. The test covers the
    // three values together, so a shorter frame leaves the whole triple as it was constructed and
    // does not fill it in part.
    if (answer.size() >= 16) {
        triple.first = quint32(readLE(answer, 5, 2));
        triple.fiscalDocNumber = quint32(readLE(answer, 7, 4));
        triple.fiscalSign = quint32(readLE(answer, 11, 4));
    }
    return triple;
}

// Besides returning the number, this stores it in lastFiscalDocNumber, which is why the method is
// not const. The number stands at 31 to 34 and needs 36 bytes; a shorter frame, such as an error
// answer, replaces the stored number with 0.
quint32 QKkmVaviza_State::parseFN_GetDocIdFromStatusFN(const QByteArray &answer, int &code,
                                                       QString &text)
{
    readCode(answer, ExtendedCodeOffset, code, text);
    lastFiscalDocNumber = quint32(readLE(answer, 31, 4));
    if (answer.size() > 35)
        qDebug().noquote() << "Len correct";
    qDebug().noquote() << "fDocID=" << lastFiscalDocNumber;
    return lastFiscalDocNumber;
}

// Reads the four bytes at 16 to 19, so the frame needs 21 bytes; a shorter one gives 0. Unlike
// parseFN_GetDocIdFromStatusFN it keeps nothing in the object.
quint32 QKkmVaviza_State::parseFN_GetFiskalMarkFromGetDocById(const QByteArray &answer, int &code,
                                                              QString &text) const
{
    readCode(answer, ExtendedCodeOffset, code, text);
    return quint32(readLE(answer, 16, 4));
}

// Three outcomes: an empty answer means offline, an answer of the wrong size means online with
// code 0xFF, and a full frame fills the fields. In the first two cases the other fields keep the
// values of the last full frame. waitReadyDevice relies on the difference, counting silence and
// refusals apart.
void QKkmVaviza_State::parseFullState(const QByteArray &answer, int &code, QString &text)
{
    if (answer.isEmpty()) {
        isOnline = false;
        code = 0xFF;
        text = getErrorText(0xFF);
        return;
    }
    isOnline = true;
    // This test is what protects the direct at() reads below and those in readDate and
    // readVersion, which do not check the length themselves. The last field ends at byte 49, so
    // with the check byte 51 bytes are needed.
    if (answer.size() != FullStateSize) {
        code = 0xFF;
        text = getErrorText(0xFF);
        return;
    }
    // The fields below are filled even when this code reports an error, so the caller has to look
    // at the code as well.
    readCode(answer, PlainCodeOffset, code, text);
    operatorNumber = quint8(answer.at(4));
    versionSoftFR = readVersion(answer, 5);
    buildSoftFR = quint16(readLE(answer, 7, 2));
    dateSoftFR = readDate(answer, 9);
    numberFR = quint8(answer.at(12));
    currentDocNumber = quint16(readLE(answer, 13, 2));
    flagsFR = quint16(readLE(answer, 15, 2));
    parseFlagsFR(flagsFR);
    parseModeFR(quint8(answer.at(17)));
    subModeFR = quint8(answer.at(18));
    portFR = quint8(answer.at(19));
    versionSoftFiscalMemory = readVersion(answer, 20);
    buildSoftFiscalMemory = quint16(readLE(answer, 22, 2));
    dateSoftFiscalMemory = readDate(answer, 24);
    dateFR = readDate(answer, 27);
    // Hour, minute and second are plain binary bytes; a value out of range, such as hour 25, gives
    // an invalid QTime that prints as an empty string.
    timeFR = QTime(quint8(answer.at(30)), quint8(answer.at(31)), quint8(answer.at(32)));
    flagsFiscalMemory = quint8(answer.at(33));
    serialNumber = quint32(readLE(answer, 34, 4));
    numberLastClousedSession = quint16(readLE(answer, 38, 2));
    countFreeRecordsInFiscalMemory = quint16(readLE(answer, 40, 2));
    countRefiscalizations = quint8(answer.at(42));
    countLeftRefiscalizations = quint8(answer.at(43));
    inn = readLE(answer, 44, 6);
}

void QKkmVaviza_State::parseFlagsFR(quint16 flags)
{
    flagsFR = flags;
    // Bits that are 0 clear their members too, so no flag survives from an earlier status. With
    // 0x0401 bits 0 and 10 set isRollOperationJournalPresent and isCapOpen, and the other 14
    // become false.
    for (int bit = 0; bit < 16; ++bit)
        this->*flagFields[bit].field = (flags >> bit) & 1;
}

// The byte is kept whole and in halves: 0x24 gives modeFR 36, modeState 2 and modeNumber 4.
// waitReadyDevice and the HTML text use the whole byte, so a mode with a non-zero upper half does
// not match a plain mode number there.
void QKkmVaviza_State::parseModeFR(quint8 mode)
{
    modeFR = mode;
    modeState = mode >> 4;
    modeNumber = mode & 0x0F;
}

// An offline register yields a map with the single key isOnline, so a reader must test it before
// looking up others. The values are text, with flags as "1" or "0". QMap sorts by key, so the
// order of the insertions has no effect.
QMap<QString, QString> QKkmVaviza_State::getStatusAsMap() const
{
    QMap<QString, QString> map;
    map.insert("isOnline", isOnline ? FlagOn : FlagOff);
    if (!isOnline)
        return map;
    const auto num = [](quint64 v) { return QString::number(v); };
    map.insert("deviceErrorCode", num(deviceErrorCode));
    map.insert("operatorNumber", num(operatorNumber));
    map.insert("numberFR", num(numberFR));
    map.insert("modeFR", num(modeFR));
    map.insert("subModeFR", num(subModeFR));
    map.insert("portFR", num(portFR));
    map.insert("flagsFiscalMemory", num(flagsFiscalMemory));
    map.insert("countRefiscalizations", num(countRefiscalizations));
    map.insert("countLeftRefiscalizations", num(countLeftRefiscalizations));
    map.insert("buildSoftFR", num(buildSoftFR));
    map.insert("flagsFR", num(flagsFR));
    map.insert("currentDocNumber", num(currentDocNumber));
    map.insert("buildSoftFiscalMemory", num(buildSoftFiscalMemory));
    map.insert("numberLastClousedSession", num(numberLastClousedSession));
    map.insert("countFreeRecordsInFiscalMemory", num(countFreeRecordsInFiscalMemory));
    map.insert("serialNumber", num(serialNumber));
    map.insert("inn", num(inn));
    map.insert("versionSoftFR", versionSoftFR);
    map.insert("versionSoftFiscalMemory", versionSoftFiscalMemory);
    // Dates and times are null until a full frame has been parsed, and then these entries are
    // empty strings although isOnline may already be "1".
    map.insert("dateSoftFR", dateSoftFR.toString(Qt::TextDate));
    map.insert("dateSoftFiscalMemory", dateSoftFiscalMemory.toString(Qt::TextDate));
    map.insert("dateFR", dateFR.toString("yyyy.MM.dd"));
    map.insert("timeFR", timeFR.toString(Qt::TextDate));
    // A flag reaches the map through its row in flagFields, so the keys and members need no second
    // list here.
    for (const FlagField &flag : flagFields)
        map.insert(flag.key, this->*flag.field ? FlagOn : FlagOff);
    // The HTML holds Cyrillic text and markup, so it travels as base64 of its UTF-8 bytes. Base64
    // is pure ASCII, which makes the Latin-1 conversion lossless; a reader has to decode base64
    // first and UTF-8 second.
    map.insert("statusMessageHTML", QString::fromLatin1(getStatusMessageHTML().toUtf8().toBase64()));
    return map;
}

QString QKkmVaviza_State::getStatusMessageHTML() const
{
    // The index is the mode byte itself, so the order of the texts is fixed: entry 8 is the open
    // document that waitReadyDevice cancels.
    static const QString modeTexts[16] = {
        QStringLiteral("<font color='green'>Принтер в рабочем режиме.</font>"),
        QStringLiteral("<font color='green'>Выдача данных.</font>"),
        QStringLiteral("<font color='green'>Открытая смена, 24 часа не кончились.</font>"),
        QStringLiteral("<font color='red'>Открытая смена, 24 часа кончились.</font>"),
        QStringLiteral("<font color='blue'>Закрытая смена.</font>"),
        QStringLiteral("<font color='red'>Блокировка по неправильному паролю налогового инспектора.</red>"),
        QStringLiteral("<font color='blue'>Ожидание подтверждения ввода даты.</font>"),
        QStringLiteral("Разрешение изменения положения десятичной точки."),
        QStringLiteral("<font color='blue'>Открытый документ:</font>"),
        QStringLiteral("<font color='blue'>Режим разрешения технологического обнуления.</font>"),
        QStringLiteral("<font color='blue'>Тестовый прогон.</font>"),
        QStringLiteral("<font color='blue'>Печать полного фискального отчета.</font>"),
        QStringLiteral("<font color='blue'>Печать отчёта ЭКЛЗ.</font>"),
        QStringLiteral("<font color='blue'>Работа с фискальным подкладным документом:</font>"),
        QStringLiteral("<font color='blue'>Печать подкладного документа.</font>"),
        QStringLiteral("<font color='blue'>Фискальный подкладной документ сформирован.</font>"),
    };
    // Both arguments go into one arg call, which fills the places in a single pass, so a percent
    // sign in the text is not taken for a place. Nothing is escaped here or in row, because the
    // values passed to row are already markup.
    const auto font = [](const char *color, const QString &text) {
        return QStringLiteral("<font color='%1'>%2</font>").arg(QLatin1String(color), text);
    };
    const auto row = [](const QString &caption, const QString &value) {
        return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(caption, value);
    };
    const QString yesRed = font("red", "Да");
    const QString noGreen = font("green", "Нет");
    const QString paper = font("green", "Бумага есть");
    const QString noPaper = font("red", "Бумаги нет");
    const QString leverDown = font("green", "Опущен");
    const QString leverUp = font("red", "Поднят");

    QString eklz;
    // Presence is tested first, since the fullness flag is of interest just for a unit that is
    // there.
    if (!isEklzPresent)
        eklz = font("red", "ЭКЛЗ отсутствует");
    else if (!isEklzFull)
        eklz = font("red", "Норма");
    else
        eklz = font("red", "Близка к заполнению");

    // The byte can go up to 255 while the table has 16 entries. A mode such as 0x18, which is 24,
    // gets an empty text instead of a read past the end.
    const QString modeText = modeFR < 16 ? modeTexts[modeFR] : QString();
    QString html = "<table width='100%'>";
    // Chained arg calls are fine here because the first value is a number and cannot bring in a
    // new place mark.
    html += QStringLiteral("<tr><td colspan='2'>Заводской номер <b>%1</b>, ИНН <b>%2</b></td></tr>")
                .arg(serialNumber)
                .arg(inn);
    html += QStringLiteral("<tr><td colspan='2'><b>%1</b>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<b>%2 %3</b></td></tr>")
                .arg(modeText, dateFR.toString("ddd d MMMM yyyy"), timeFR.toString("hh:mm:ss"));
    html += row("Состояние ЭКЛЗ", eklz);
    html += row("Рулон операционного журнала",
                isRollOperationJournalPresent ? font("green", "Есть") : font("red", "Нет"));
    html += row("Рулон чековой ленты", isRollCheckTapePresent ? font("green", "Есть") : font("red", "Нет"));
    // The meaning of a set bit differs from row to row: for rolls, paper and levers it is the good
    // state shown in green, for these sensors and the two failure rows below it is shown in red. A
    // new row needs its colours chosen to match.
    html += row("Верхний датчик подкладного документа", isUpperSensorPresent ? yesRed : noGreen);
    html += row("Нижний датчик подкладного документа", isLowerSensorPresent ? yesRed : noGreen);
    html += row("Контрольная лента", isOpticalSensorOperationJournal ? paper : noPaper);
    html += row("Чековая лента", isOpticalSensorCheckTape ? paper : noPaper);
    html += row("Рычаг термоголовки контрольной ленты", isLeverThermalHeadControlTape ? leverDown : leverUp);
    html += row("Рычаг термоголовки чековой ленты", isLeverThermalHeadCheckTape ? leverDown : leverUp);
    html += row("Крышка корпуса ФР", isCapOpen ? font("blue", "Поднята") : font("green", "Опущена"));
    html += row("Денежный ящик", isMoneyBoxOpen ? font("blue", "Открыт") : font("green", "Закрыт"));
    html += row("Отказ датчика А принтера", isErrorRightSensor ? yesRed : noGreen);
    html += row("Отказ датчика Б принтера", isErrorLeftSensor ? yesRed : noGreen);
    // Bit 15 is shown as the precision of quantities, whatever the member's name suggests.
    html += row("Увеличенная точность количества",
                isBufferNotEmpty ? font("blue", "Увеличенная точность") : font("blue", "Нормальная точность"));
    html += "</table>";
    return html;
}
