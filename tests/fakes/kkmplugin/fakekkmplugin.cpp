/*
 * Serves a set of device operations by writing each call to a text log and returning a ready
 * success document. An operation turns its arguments into strings and hands them to answer() with
 * two names: the element the reply is built for and the operation name that goes to the log.
 * answer() logs through record() first and builds the document second. The methods that return no
 * document, and init, call record() themselves or leave no trace. Nothing is remembered between
 * calls except the mode text, so operations may come in any order, with or without init.
 */
#include "fakekkmplugin.h"

#include <QFile>

#include "qcontrolprotocol.h"

namespace {

// Opens, appends and closes the file within one call, so the line can be read as soon as the
// operation returns. With the variable unset or empty nothing is logged, and a file that can't be
// opened is passed over without a sign to the caller.
void record(const QString &line)
{
    // Read anew at each call, so a changed path takes effect with the next operation.
    const QString path = qEnvironmentVariable("FAKE_KKMPLUGIN_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    // Append creates a missing file and keeps the lines already there. UTF-8 keeps non-Latin text
    // arguments intact.
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

// Widening to qint64 makes small integers print as numbers rather than characters, a bool as 0 or
// 1 and an enum as its numeric value.
QString n(qint64 value) { return QString::number(value); }

} // namespace

// Arguments are joined by single spaces without quoting: CashIn(500) logs "CashIn 500". A text
// with spaces therefore spreads over several words, and an empty text leaves two spaces in a row.
QDomDocument KkmPluginDevice::answer(const QString &element, const QString &operation,
                                     const QStringList &args)
{
    record((QStringList{operation} + args).join(QLatin1Char(' ')));
    // The code "0" and the Russian text for "no errors" are the same for all operations and
    // arguments.
    return QControlProtocol::compileAnswerByRequest(QStringLiteral("0"),
                                                    QStringLiteral("Ошибок нет"), element);
}

// The line's place in the log shows whether the object was destroyed before or after other calls.
KkmPluginDevice::~KkmPluginDevice()
{
    record(QStringLiteral("released"));
}

// Logs just the root element's tag: a root named Settings gives "init Settings", an empty document
// "init " with nothing after the space.
bool KkmPluginDevice::init(QDomDocument &configuration)
{
    record(QStringLiteral("init ") + configuration.documentElement().tagName());
    // Just the exact text "0" gives false; unset, empty or "false" gives true. A false result
    // doesn't stop later operations from answering with success.
    return qEnvironmentVariable("FAKE_KKMPLUGIN_INIT") != QLatin1String("0");
}

// The reply element and the logged name differ here, so a test must look for each under its own
// name.
QDomDocument KkmPluginDevice::GetStatus() { return answer("getDeviceStatus", "GetStatus"); }
QDomDocument KkmPluginDevice::Beep() { return answer("Beep", "Beep"); }
QDomDocument KkmPluginDevice::getMoneyReg(qint64 reg) { return answer("getMoneyReg", "getMoneyReg", {n(reg)}); }
QDomDocument KkmPluginDevice::getOperReg(qint64 reg) { return answer("getOperReg", "getOperReg", {n(reg)}); }
// The flag is logged as a number: CutCheck(true) gives "CutCheck 1".
QDomDocument KkmPluginDevice::CutCheck(bool fullCut) { return answer("CutCheck", "CutCheck", {n(fullCut)}); }
QDomDocument KkmPluginDevice::FeedDocument(qint8 lines, QKkmDefines::DocumentType doc)
{
    return answer("FeedDocument", "FeedDocument", {n(lines), n(doc)});
}
QDomDocument KkmPluginDevice::XReport() { return answer("XReport", "XReport"); }
QDomDocument KkmPluginDevice::ZReport() { return answer("ZReport", "ZReport"); }
// The element has the plural "SectionsReport", the log the singular method name.
QDomDocument KkmPluginDevice::SectionReport() { return answer("SectionsReport", "SectionReport"); }
QDomDocument KkmPluginDevice::CashIn(qint64 sum) { return answer("CashIn", "CashIn", {n(sum)}); }
QDomDocument KkmPluginDevice::CashOut(qint64 sum) { return answer("CashOut", "CashOut", {n(sum)}); }
QDomDocument KkmPluginDevice::GetNotClearedSumma() { return answer("GetNotClearedSumma", "GetNotClearedSumma"); }
// Values are logged in parameter order, with the text second: CloseCheck(1000, "Thanks", 0, 0, 0,
// 0, 1, 0, 0, 0) gives "CloseCheck 1000 Thanks 0 0 0 0 1 0 0 0". The sums are not checked against
// each other.
QDomDocument KkmPluginDevice::CloseCheck(qint64 cash, const QString &text, qint16 discount,
                                         qint64 sum2, qint64 sum3, qint64 sum4, qint8 tax1,
                                         qint8 tax2, qint8 tax3, qint8 tax4)
{
    return answer("CloseCheck", "CloseCheck",
                  {n(cash), text, n(discount), n(sum2), n(sum3), n(sum4), n(tax1), n(tax2),
                   n(tax3), n(tax4)});
}
// Unlike CloseCheck, the text comes first, so the seven numbers are the last seven words of the
// line even when the text has spaces.
QDomDocument KkmPluginDevice::CloseCheckV2(const QString &text, quint8 taxSystem, quint8 reserved,
                                           qint64 cash, qint64 electronic, qint64 prepayment,
                                           qint64 postpayment, qint64 counterProvision)
{
    return answer("CloseCheckV2", "CloseCheckV2",
                  {text, n(taxSystem), n(reserved), n(cash), n(electronic), n(prepayment),
                   n(postpayment), n(counterProvision)});
}
QDomDocument KkmPluginDevice::DiscountCheck(qint64 sum, const QString &text, qint8 tax1,
                                            qint8 tax2, qint8 tax3, qint8 tax4)
{
    return answer("DiscountCheck", "DiscountCheck", {n(sum), text, n(tax1), n(tax2), n(tax3), n(tax4)});
}
// The spelling is the same in the method, the element and the log; changing one alone would break
// matching.
QDomDocument KkmPluginDevice::ChancelCheck() { return answer("ChancelCheck", "ChancelCheck"); }
QDomDocument KkmPluginDevice::SubTotal() { return answer("SubTotal", "SubTotal"); }
QDomDocument KkmPluginDevice::RepeatDocument() { return answer("RepeatDocument", "RepeatDocument"); }
QDomDocument KkmPluginDevice::ContinuePrint() { return answer("ContinuePrint", "ContinuePrint"); }
// With the document type last, "a b" and type 1 log as "PrintTextLineBold a b 1", and the type is
// still the last word.
QDomDocument KkmPluginDevice::PrintTextLineBold(const QString &text, QKkmDefines::DocumentType doc)
{
    return answer("PrintTextLineBold", "PrintTextLineBold", {text, n(doc)});
}
QDomDocument KkmPluginDevice::PrintTextLine(const QString &text, QKkmDefines::DocumentType doc)
{
    return answer("PrintTextLine", "PrintTextLine", {text, n(doc)});
}
QDomDocument KkmPluginDevice::PrintTextLineLong(const QString &text, QKkmDefines::DocumentType doc)
{
    return answer("PrintTextLineLong", "PrintTextLineLong", {text, n(doc)});
}
QDomDocument KkmPluginDevice::OpenCashBox(quint8 box) { return answer("OpenCashBox", "OpenCashBox", {n(box)}); }
QDomDocument KkmPluginDevice::PrintTextLineFont(const QString &text, QKkmDefines::DocumentType doc,
                                                quint8 font)
{
    return answer("PrintTextLineFont", "PrintTextLineFont", {text, n(doc), n(font)});
}
QDomDocument KkmPluginDevice::LoadImageLine(quint8 line, const QByteArray &dots)
{
    return answer("LoadImageLine", "LoadImageLine", {n(line), QString::fromLatin1(dots.toHex())});
}
QDomDocument KkmPluginDevice::PrintImage(quint8 firstLine, quint8 lastLine)
{
    return answer("PrintImage", "PrintImage", {n(firstLine), n(lastLine)});
}
QDomDocument KkmPluginDevice::OpenSession() { return answer("OpenSession", "OpenSession"); }
QDomDocument KkmPluginDevice::OpenSessionFN() { return answer("OpenSessionFN", "OpenSessionFN"); }
// The value is logged as lower-case hex after the decimal tag and type; an empty value leaves the
// line ending in a space.
QDomDocument KkmPluginDevice::SetTLV(quint16 tag, quint16 type, const QByteArray &value)
{
    return answer("SetTLV", "SetTLV", {n(tag), n(type), QString::fromLatin1(value.toHex())});
}
QDomDocument KkmPluginDevice::StartDoCorrectionCheck() { return answer("StartDoCorrectionCheck", "StartDoCorrectionCheck"); }
QDomDocument KkmPluginDevice::CorrectionCheck(qint64 sum, QKkmDefines::DocTypeCheck type)
{
    return answer("CorrectionCheck", "CorrectionCheck", {n(sum), n(type)});
}
QDomDocument KkmPluginDevice::OpenCheck(const QString &cashier, QKkmDefines::DocTypeCheck type,
                                        bool print)
{
    return answer("OpenCheck", "OpenCheck", {cashier, n(type), n(print)});
}
// The reply element is "GetLastFdId", while the log keeps the method name.
QDomDocument KkmPluginDevice::GetLastFiscalDocID() { return answer("GetLastFdId", "GetLastFiscalDocID"); }
QDomDocument KkmPluginDevice::GetFiskalMarkById(quint32 docNumber)
{
    return answer("GetFiskalMarkById", "GetFiskalMarkById", {n(docNumber)});
}
// These four counters log the underscore method name but answer under an element written without
// underscores.
QDomDocument KkmPluginDevice::Get_num_sale_check() { return answer("GetNumSaleCheck", "Get_num_sale_check"); }
QDomDocument KkmPluginDevice::Get_num_returnsale_check() { return answer("GetNumReturnSaleCheck", "Get_num_returnsale_check"); }
QDomDocument KkmPluginDevice::Get_num_buy_check() { return answer("GetNumBuyCheck", "Get_num_buy_check"); }
QDomDocument KkmPluginDevice::Get_num_returnbuy_check() { return answer("GetNumReturnBuyCheck", "Get_num_returnbuy_check"); }
QDomDocument KkmPluginDevice::PrintClishe() { return answer("PrintClishe", "PrintClishe"); }
QDomDocument KkmPluginDevice::PrintReklama() { return answer("PrintReklama", "PrintReklama"); }
QDomDocument KkmPluginDevice::PrintQR(const QString &data) { return answer("PrintQR", "PrintQR", {data}); }
QDomDocument KkmPluginDevice::FiskalOperation(OperationType type, const QString &text,
                                              qint64 quantity, qint64 price, qint8 department,
                                              qint8 tax, qint8 positionType, qint8 paymentType)
{
    // Indexed by the operation type itself, with an unused entry at 0, so it relies on opSale
    // being 1 and opReturnBuy being 4, in this order.
    static const char *const elements[] = {"", "Sale", "ReturnSale", "Buy", "ReturnBuy"};
    // The range check guards the array index. A type outside it answers as "Sale", but the log
    // still holds the type number that was passed.
    const QString element = type >= opSale && type <= opReturnBuy ? elements[type] : "Sale";
    return answer(element, "FiskalOperation",
                  {n(type), text, n(quantity), n(price), n(department), n(tax), n(positionType),
                   n(paymentType)});
}
// No document to return, so the line goes straight to record(), with the password in plain
// decimal.
void KkmPluginDevice::setUserPassword(quint32 password) { record("setUserPassword " + n(password)); }
QString KkmPluginDevice::getPluginInfo() { return QStringLiteral("0.0.0.0-fake"); }
QString KkmPluginDevice::getPluginType() { return QStringLiteral("QPellora.Fake"); }
// Mode calls leave no line in the log; a test sees the change through getPluginMode().
void KkmPluginDevice::setPluginMode(const QString &mode) { mode_ = mode; }
QString KkmPluginDevice::getPluginMode() { return mode_; }
void KkmPluginDevice::checkPortState() { record(QStringLiteral("checkPortState")); }
