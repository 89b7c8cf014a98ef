/*
 * Looks up a request's element in one table and turns it into a command record, and builds the
 * server's own error documents. The table ties an element name to a command type and to the
 * attributes read for it with their default texts; parseCommand searches it by name, defaultValue
 * by type. Values stay text here: nothing is checked for being a number or for its range, so
 * whoever runs the command has to do that. Supporting another request element starts with a new
 * row in the table.
 */
#include "qkkmcontrolprotocol.h"

#include <QDebug>

namespace {

// The fallback is read as Latin-1, so a default text cannot hold characters outside that set.
struct Attribute {
    const char *name;
    const char *fallback;
};

// One row of the vocabulary. Names must be unique, because the first match wins; types may repeat,
// as they do for two spellings of one command.
struct Element {
    const char *name;
    int type;
    QVector<Attribute> attributes;
};

using C = QControlProtocol;

// Shared by Sale, Buy, ReturnSale and ReturnBuy, so a changed default affects all four. Tax1
// defaults to "1" here but to "0" in CloseCheck and DiscountCheck.
const QVector<Attribute> saleAttributes = {
    {"Text", ""}, {"Amount", "0"}, {"Price", "0"}, {"Group", "1"}, {"Tax1", "1"},
    {"PositionType", "0"}, {"PositionPaymentType", "0"}, {"Tax4", "0"},
};

const QVector<Attribute> textAttributes = {{"Text", ""}, {"DocumentType", "docCheck"}};

// The request vocabulary: element name, command type, attributes read with their defaults.
const QVector<Element> &vocabulary()
{
    // Built on the first call, when the two shared lists above have been constructed; a call from
    // another file's static initialisation could come too early for them. ChancelCheck and
    // CancelCheck carry the same type, so both run the same command.
    static const QVector<Element> table = {
        {"getDeviceStatus", C::cmdGetDeviceStatus, {}},
        {"Beep", C::cmdBeep, {}},
        {"getMoneyReg", C::cmdGetMoneyReg, {{"idReg", "0"}}},
        {"getOperReg", C::cmdGetOperReg, {{"idReg", "0"}}},
        {"CutCheck", C::cmdCutCheck, {{"isFullCut", "1"}}},
        {"FeedDocument", C::cmdFeedDocument, {{"Positions", "1"}, {"DocumentType", "docCheck"}}},
        {"XReport", C::cmdXReport, {}},
        {"ZReport", C::cmdZReport, {}},
        {"SectionsReport", C::cmdSectionsReport, {}},
        {"GetNotClearedSumma", C::cmdGetNotClearedSumma, {}},
        {"Sale", C::cmdSale, saleAttributes},
        {"Buy", C::cmdBuy, saleAttributes},
        {"ReturnSale", C::cmdReturnSale, saleAttributes},
        {"ReturnBuy", C::cmdReturnBuy, saleAttributes},
        {"CashIn", C::cmdCashIn, {{"Summa", "0"}}},
        {"CashOut", C::cmdCashOut, {{"Summa", "0"}}},
        {"ChancelCheck", C::cmdChancelCheck, {}},
        {"CancelCheck", C::cmdChancelCheck, {}},
        {"CloseCheck", C::cmdCloseCheck,
         {{"Text", ""}, {"Discount", "0"}, {"SummaCash", "0"}, {"Summa2", "0"}, {"Summa3", "0"},
          {"Summa4", "0"}, {"Tax1", "0"}, {"Tax2", "0"}, {"Tax3", "0"}, {"Tax4", "0"}}},
        {"SubTotal", C::cmdSubTotal, {}},
        {"ContinuePrint", C::cmdContinuePrint, {}},
        {"PrintTextLine", C::cmdPrintTextLine, textAttributes},
        {"PrintTextLineLong", C::cmdPrintTextLineLong, textAttributes},
        {"RepeatDocument", C::cmdRepeatDocument, {}},
        {"DiscountCheck", C::cmdDiscountCheck,
         {{"Summa", "0"}, {"Text", ""}, {"Tax1", "0"}, {"Tax2", "0"}, {"Tax3", "0"}, {"Tax4", "0"}}},
        {"LoadImage", C::cmdLoadImage, {{"Image", ""}}},
        {"PrintImage", C::cmdPrintImage, {{"StartLine", "1"}, {"EndLine", "2"}}},
        {"OpenCashBox", C::cmdOpenCashBox, {{"BoxId", "0"}}},
        {"PrintTextLineFont", C::cmdPrintTextLineFont,
         {{"Text", ""}, {"DocumentType", "docCheck"}, {"FontId", "0"}}},
        {"PrintTextLineBold", C::cmdPrintTextLineBold, textAttributes},
        {"OpenSession", C::cmdOpenSession, {}},
        {"OpenSessionFN", C::cmdOpenSessionFN, {}},
        {"SetTLV", C::cmdSetTLV, {{"tag", "0"}, {"type", ""}, {"data", ""}}},
        {"StartDoCorrectionCheck", C::cmdStartDoCorrectionCheck, {}},
        {"CorrectionCheck", C::cmdCorrectionCheck, {{"type", "docIn"}, {"summa", "0"}}},
        {"OpenCheck", C::cmdOpenCheck, {{"type", "Sale"}, {"operator", ""}, {"isprint", "1"}}},
        {"GetLastFdId", C::cmdGetLastFdId, {}},
        {"GetFiskalMarkById", C::cmdGetFiskalMarkById, {{"doc_id", "0"}}},
        {"GetNumSaleCheck", C::cmdGetNumSaleCheck, {}},
        {"GetNumReturnSaleCheck", C::cmdGetNumReturnSaleCheck, {}},
        {"GetNumBuyCheck", C::cmdGetNumBuyCheck, {}},
        {"GetNumReturnBuyCheck", C::cmdGetNumReturnBuyCheck, {}},
        {"PrintClishe", C::cmdPrintClishe, {}},
        {"PrintReklama", C::cmdPrintReklama, {}},
        {"SetPrinterEnable", C::cmdSetPrinterEnable, {{"value", "1"}}},
        {"PrintQR", C::cmdPrintQR, {{"data", ""}}},
        {"CloseCheckV2", C::cmdCloseCheckV2,
         {{"Text", ""}, {"SNO", "0"}, {"SummaCash", "0"}, {"SummaElectro", "0"},
          {"SummaPresale", "0"}, {"SummaPostsale", "0"}, {"SummaVstr", "0"}}},
    };
    return table;
}

} // namespace

QKkmControlProtocol::QKkmControlProtocol()
    : QObject(nullptr)
{
    setErrorsCodes();
}

void QKkmControlProtocol::setErrorsCodes()
{
    errors_.insert(errNone, QStringLiteral("No errors."));
    errors_.insert(errTimeout, QStringLiteral("Data not getted. Time is out."));
    errors_.insert(errIncorrectMessage, QStringLiteral("Not correct message. Ignore."));
    errors_.insert(errBusy, QStringLiteral("Server is busy. Retry in next time."));
}

// A code without an entry in errors_ still gives a complete document, with an empty text. Code 2,
// for example, gives id="2" and text="Not correct message. Ignore."
QDomDocument QKkmControlProtocol::getErrorsByCode(int code) const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ControlProtocol"));
    doc.appendChild(root);
    QDomElement error = doc.createElement(QStringLiteral("error"));
    error.setAttribute(QStringLiteral("id"), code);
    error.setAttribute(QStringLiteral("text"), errors_.value(code));
    root.appendChild(error);
    return doc;
}

// Null and empty differ here: Text of Sale gives an empty string that is not null, while an
// attribute the command does not have gives null. The type cmdCutCheck with "isFullCut" gives "1".
QString QKkmControlProtocol::defaultValue(int type, const QString &attribute)
{
    for (const Element &entry : vocabulary()) {
        if (entry.type != type)
            continue;
        for (const Attribute &a : entry.attributes) {
            if (attribute == QLatin1String(a.name))
                return QString::fromLatin1(a.fallback);
        }
    }
    return QString();
}

// Has three outcomes: a wrong header clears isValid, a known element fills type and params, and an
// unknown element leaves the record as it was constructed. The caller has to tell the last two
// apart by the type.
QControlProtocol::kkmCommand QKkmControlProtocol::parseCommand(QDomDocument request) const
{
    QControlProtocol::kkmCommand command;
    const QDomElement root = request.documentElement();
    // An empty document also ends here, since its null root has an empty tag name.
    if (root.tagName() != QLatin1String("ControlProtocol")
        || root.attribute(QStringLiteral("messageType")) != QLatin1String("request")
        || !root.hasChildNodes()) {
        qCritical() << "Некорректный заголовок сообщения";
        command.isValid = false;
        return command;
    }

    // One command per request: only the first child counts, and a first child
    // that is no element (a comment, text) matches nothing.
    const QDomElement element = root.firstChild().toElement();
    const QString name = element.tagName();
    for (const Element &entry : vocabulary()) {
        if (name != QLatin1String(entry.name))
            continue;
        command.type = entry.type;
        for (const Attribute &attribute : entry.attributes) {
            const QString key = QLatin1String(attribute.name);
            // The default replaces only a missing attribute. Amount="" stays an empty text and
            // does not become "0".
            QString value = element.hasAttribute(key) ? element.attribute(key)
                                                      : QLatin1String(attribute.fallback);
            // The data ends at its first NUL character. Without one indexOf gives -1, and left(-1)
            // returns the whole string.
            if (entry.type == QControlProtocol::cmdSetTLV && key == QLatin1String("data"))
                value = value.left(value.indexOf(QChar(0)));
            // Each attribute listed in the row gets an entry, so the executor can count on finding
            // it; attributes the row does not list are dropped without a message.
            command.params.insert(key, value);
        }
        break;
    }
    return command;
}
