/*
 * Draws table cells as rich text, turning stored XML requests and answers into short readable
 * Russian lines, and formats date cells. For a request or an answer the document is parsed, the
 * element name is looked up in a table, and the format text found there is filled with escaped
 * attribute values. The colour shows the outcome: green for a readable request or an answer with
 * error id 0, red for the rest. Painting and size calculation build the same HTML from the cell
 * text.
 */
#include "xdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QPainter>
#include <QTextDocument>

namespace {

// How an attribute of a stored document is written into the cell.
enum class Value {
    text,        // as it stands
    thousandths, // a quantity: integer / 1000
    kopecks,     // money: integer / 100
    integer,     // a decimal integer
};

// Names one attribute and how to show it; its position in the list of a Reading is its placeholder
// number.
struct Field {
    const char *attribute;
    Value kind;
};

// The text is UTF-8 and may contain markup, since only the inserted values are escaped. "%1"
// stands for the first entry of fields, and a number without an entry is shown literally.
struct Reading {
    const char *element;
    const char *text;
    QList<Field> fields;
};

// Readable texts of the requests the engine sends.
const QList<Reading> &requestReadings()
{
    // Built on the first call and kept, so the returned reference stays valid. Element names must
    // match exactly, including case.
    static const QList<Reading> readings = {
        {"PrintTextLine", "Печать текста:   %1", {{"Text", Value::text}}},
        {"Sale", "Продажа:          %1<br>количество %2 х цена %3 ",
         {{"Text", Value::text}, {"Amount", Value::thousandths}, {"Price", Value::kopecks}}},
        {"CloseCheck", "Закрыть чек:       %1   нал=%2 бн=%3 карта=%4 тарой=%5",
         {{"Text", Value::text}, {"SummaCash", Value::kopecks}, {"Summa2", Value::kopecks},
          {"Summa3", Value::kopecks}, {"Summa4", Value::kopecks}}},
        {"XReport", "Отчет без гашения", {}},
        {"ZReport", "Отчет с гашением", {}},
        {"CashIn", "Внесение денег в кассу  <br>%1", {{"Summa", Value::kopecks}}},
        {"CashOut", "Изъятие денег из кассы (инкассация)  <br>%1", {{"Summa", Value::kopecks}}},
        {"getMoneyReg", "Денежный регистр № %1", {{"idReg", Value::integer}}},
        {"GetNotClearedSumma", "Необнуляемая сумма на начало смены", {}},
        {"getDeviceStatus", "Запрос состояния ККМ", {}},
        {"ContinuePrint", "Продолжение печати", {}},
        {"OpenSession", "Открыть смену", {}},
        {"OpenSessionFN", "Открыть смену ФН", {}},
        {"SetTLV", "Передать TLV структуру", {}},
        {"GetFiskalMarkById", "Запрос фиск. признака (ФП)", {}},
    };
    return readings;
}

// Details of an answer, by the first child element found.
const QList<Reading> &answerReadings()
{
    // The order matters if an answer holds several of these elements: the first match in this
    // table wins, not the first in the document.
    static const QList<Reading> readings = {
        {"GetFiskalMarkById", "ФД № %1, ФП # %2", {{"fiskalDocId", Value::text}, {"fiskalMark", Value::text}}},
        {"GetNumSaleCheck", "Чек продажи: смена: %1 чек: %2 ", {{"session", Value::text}, {"value", Value::text}}},
        {"GetNumReturnSaleCheck", "Чек возврата продажи: смена: %1 чек:%2 ",
         {{"session", Value::text}, {"value", Value::text}}},
        {"GetNumBuyCheck", "Чек покупки: смена: %1 чек:%2 ", {{"session", Value::text}, {"value", Value::text}}},
        {"GetNumReturnBuyCheck", "Чек возврата покупки: смена: %1 чек:%2 ",
         {{"session", Value::text}, {"value", Value::text}}},
    };
    return readings;
}

const char *const noDetails = "--";

// Six significant digits in the general format: 1.5, 123.45, 1e+06.
QString general(double value)
{
    return QString::number(value, 'g', 6);
}

// Every value is escaped: task texts come from outside and must not turn into
// markup (a faked green success, an image loaded from a local file).
QString written(const QDomElement &element, const Field &field)
{
    // A missing attribute reads as an empty string, which the numeric kinds show as 0.
    const QString raw = element.attribute(QLatin1String(field.attribute));
    switch (field.kind) {
    case Value::thousandths:
        // An amount of 1500 is shown as 1.5.
        return general(double(raw.toLongLong()) / 1000);
    case Value::kopecks:
        // A price of 1250 is shown as 12.5.
        return general(double(raw.toLongLong()) / 100);
    case Value::integer:
        return QString::number(raw.toLongLong());
    case Value::text:
        break;
    }
    // Only text needs escaping, as the other kinds are rebuilt from a parsed number and cannot
    // carry markup.
    return raw.toHtmlEscaped();
}

// All placeholders in one pass: a "%2" inside a value stays as it is.
QString filled(const Reading &reading, const QDomElement &element)
{
    const QString format = QString::fromUtf8(reading.text);
    QString text;
    for (int i = 0; i < format.size(); ++i) {
        // One digit is read after the percent sign, so placeholders go up to %9. At the last
        // character there is no next one, and -1 fails the test below.
        const int n = i + 1 < format.size() ? format.at(i + 1).digitValue() : -1;
        if (format.at(i) == QLatin1Char('%') && n >= 1 && n <= reading.fields.size()) {
            text += written(element, reading.fields.at(n - 1));
            // Steps over the digit; the loop itself steps over the percent sign.
            ++i;
        } else {
            text += format.at(i);
        }
    }
    return text;
}

// The text goes in as markup, so callers must escape whatever comes from a document.
QString coloured(const char *colour, const QString &text)
{
    return QStringLiteral("<b><font color=\"%1\">%2</font></b>").arg(QLatin1String(colour), text);
}

// Simplifying trims the text and reduces each run of whitespace to one space before parsing. If
// parsing fails, *ok is false and the element is not to be used. The returned element may outlive
// doc because QDom nodes are reference counted.
QDomElement parsedRoot(const QString &stored, bool simplified, bool *ok)
{
    QDomDocument doc;
    *ok = doc.setContent(simplified ? stored.simplified() : stored);
    return doc.documentElement();
}

} // namespace

XDateTimeDelegate::XDateTimeDelegate(QString format, QObject *parent)
    : QStyledItemDelegate(parent)
    , format_(std::move(format))
{
}

// An invalid date gives an empty cell. The format is fixed by the constructor, and the view's
// locale is not consulted.
QString XDateTimeDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return value.toDateTime().toString(format_);
}

// Paints in two layers: the style draws the cell with its background and selection, then the
// document is drawn over it.
void XRichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    painter->save();
    QTextDocument doc;
    doc.setHtml(richText(item.text));
    // The text has been handed to the document by now; left in place, the style would draw the raw
    // string beneath the rich text.
    item.text.clear();
    // An option without a widget falls back to the style of the application.
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    // The document draws from its own origin, so the painter is moved to the corner of the cell;
    // restore() undoes this for the next cell.
    painter->translate(item.rect.topLeft());
    doc.drawContents(painter, QRectF(0, 0, item.rect.width(), item.rect.height()));
    painter->restore();
}

QSize XRichTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument doc;
    doc.setHtml(richText(item.text));
    // The width must be set before the size is read, because line wrapping decides the height.
    doc.setTextWidth(item.rect.width());
    return QSize(int(doc.idealWidth()), int(doc.size().height()));
}

QString XRequestDelegate::getCommand(const QString &request) const
{
    bool ok = false;
    const QDomElement root = parsedRoot(request, false, &ok);
    if (!ok)
        return coloured("red", QStringLiteral("Нет ответа от сервера"));
    // The root is the envelope and its first child is the command. An empty envelope gives a null
    // element, so both name and details come out empty.
    const QDomElement command = root.firstChildElement();
    return coloured("green", command.tagName().toHtmlEscaped()) + QStringLiteral("<br>") + convertXML2Human(command);
}

// A command without an entry in the table gives an empty string, and the cell shows just its
// element name.
QString XRequestDelegate::convertXML2Human(QDomElement command) const
{
    for (const Reading &reading : requestReadings())
        if (command.tagName() == QLatin1String(reading.element))
            return filled(reading, command);
    return QString();
}

// The heading has the form "(id) -- text", taken from the error element, which successful answers
// use too.
QString XAnswerDelegate::getAnswer(const QString &answer) const
{
    bool ok = false;
    const QDomElement root = parsedRoot(answer, true, &ok);
    if (!ok)
        return coloured("red", QStringLiteral("Нет связи с сервером"));
    const QDomElement error = root.firstChildElement(QStringLiteral("error"));
    const QString id = error.attribute(QStringLiteral("id"));
    const QString head = QStringLiteral("(%1) -- %2").arg(id.toHtmlEscaped(),
                                                          error.attribute(QStringLiteral("text")).toHtmlEscaped());
    // An error ends here without details. An id that is absent or not a number reads as 0 and goes
    // on to the green branch.
    if (id.toInt() != 0)
        return coloured("red", head);
    return coloured("green", head) + QStringLiteral("<br />") + convertXML2Human(root);
}

// Looks at direct children of the root alone. An answer without a known detail element is normal
// for many commands and shows "--".
QString XAnswerDelegate::convertXML2Human(QDomElement root) const
{
    for (const Reading &reading : answerReadings()) {
        const QDomElement detail = root.firstChildElement(QLatin1String(reading.element));
        if (!detail.isNull())
            return filled(reading, detail);
    }
    return QString::fromLatin1(noDetails);
}
