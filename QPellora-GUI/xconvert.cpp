/*
 * Turns semicolon-separated task lines into XML control requests for the device server and
 * collects them, in line order, in records_. A file goes through convertFile, parse and closeFile,
 * while network lines enter through the other parse; both hand each line to parseCommand. That
 * splits the line into fields_, finds the keyword in a table and calls the matching generator
 * slot, which reads fields_ and then queues a request, a refusal or nothing. The generators share
 * fields_, work_ and receiptKind_, so lines must be handled one at a time and in order: the line
 * that opens a receipt decides how later sale lines are written.
 */
#include "xconvert.h"

#include "xslipprinter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>


namespace {

using Generator = void (XConvert::*)();

// The generator is a slot name that Qt looks up at run time, so it must name a slot of XConvert
// without arguments. A misspelt name still compiles and fails only when the keyword is used.
struct Keyword {
    const char *word;
    int minFields;
    const char *generator;
    // The answer text of a line that sends nothing to the device server: every
    // task gets an answer, so a waiting client hears at once.
    const char *doneText = nullptr;
};

// Keyword, minimum number of fields (keyword included), generator slot.
const Keyword vocabulary[] = {
    {"x", 1, "generateXReportRequest"},
    {"n", 1, "generateXReportRequest"},
    {"z", 1, "generateZReportRequest"},
    {"i", 2, "generateInOutRequest"},
    {"imde", 2, "generateInOutRequestMDE"},
    {"c", 1, "generateCopyRequest"},
    {"g", 1, "generateChancelCheckRequest"},
    {"b", 3, "generateOpenCheckRequest"},
    {"s", 5, "generateSaleRequest"},
    {"sale", 5, "generateSaleRequest"},
    {"smde", 6, "generateSaleRequestMDE"},
    {"salemde", 6, "generateSaleRequestMDE"},
    {"p", 2, "generatePrintTextRequest"},
    {"pm", 2, "generatePrintMultiTextRequest"},
    {"print_bold", 2, "generatePrintTextBoldRequest"},
    {"print_font", 3, "generatePrintTextFontRequest"},
    {"t", 3, "generatePayAndCloseCheckRequest"},
    {"tmde", 3, "generatePayAndCloseCheckRequestMDE"},
    {"e", 1, "generateClosesCheckRequest", "Чек завершён"},
    {"m", 2, "generateMoneyRegisterRequest"},
    {"a", 1, "generateGetNotClearedSumma"},
    {"d", 1, "generateGetStatus"},
    {"load_image", 2, "generateLoadImageToFR"},
    {"print_image", 2, "generatePrintImageToFR"},
    {"open_cash_box", 2, "generateOpenCashBox"},
    {"cut_check", 1, "generateCutCheck"},
    {"feed", 2, "generateFeedDocument"},
    {"rep_sections", 1, "generateSectionsReportRequest"},
    {"continue_print", 1, "generateContinuePrint"},
    {"open_session", 1, "generateOpenSession"},
    {"open_session_fn", 1, "generateOpenSessionFN"},
    {"set_tlv", 4, "generateSetTLV"},
    {"correction", 3, "generateCorrection"},
    {"get_fiscal_mark", 2, "generateGetFiskalMark"},
    {"get_num_sale_check", 1, "generateGetNumSaleCheck"},
    {"get_num_returnsale_check", 1, "generateGetNumReturnSaleCheck"},
    {"get_num_buy_check", 1, "generateGetNumBuyCheck"},
    {"get_num_returnbuy_check", 1, "generateGetNumReturnBuyCheck"},
    {"printSlip", 2, "generateSlip", "Слип-чек отправлен на принтер"},
    {"print_clishe", 1, "generatePrintClishe"},
    {"print_reklama", 1, "generatePrintReklama"},
    {"PrintQR", 2, "generatePrintQR"},
    {"Connect", 2, "generateRestartCore", "Перезапуск кассового сервера запрошен"},
};

// Element names of the receipt kinds 0 to 3.
const char *const receiptElements[] = {"Sale", "ReturnSale", "Buy", "ReturnBuy"};

// A kind outside 0 to 3 gives a null string, which an attribute shows as empty text, for example
// type="".
QString receiptElement(int kind)
{
    return kind >= 0 && kind <= 3 ? QLatin1String(receiptElements[kind]) : QString();
}

// Numbers become strings first because the arg() overload with several values takes strings and
// fills all placeholders in one pass. A "%2" inside a task text is then not taken for a
// placeholder.
QString num(qint64 value)
{
    return QString::number(value);
}

} // namespace

XConvert::XConvert(QObject *parent)
    : QObject(parent)
{
}

// Digits are collected into one integer without using floating point. With 2 decimals "1.995"
// collects 199, the third decimal 5 asks for rounding, and the result is 200. On failure the
// result is 0 and *ok is false, so callers must test *ok to tell it from a real zero.
qint64 XConvert::parseFixedPoint(const QString &text, int decimals, bool *ok)
{
    // 15 integer digits plus up to 3 decimals stay well inside 64 bits.
    const int maxIntegerDigits = 15;
    *ok = false;
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    int integerDigits = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the limit to ASCII.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        // Leading zeros count towards the limit too.
        if (++integerDigits > maxIntegerDigits)
            return 0;
        value = value * 10 + (t[i].unicode() - '0');
    }
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        // Excess decimals are still read, so that junk behind them is noticed, but just the first
        // one decides the rounding.
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++fractionDigits) {
            const int digit = t[i].unicode() - '0';
            if (fractionDigits < decimals)
                value = value * 10 + digit;
            else if (fractionDigits == decimals)
                roundUp = digit >= 5;
        }
    }
    // Anything left over, such as the comma in "1,5", fails, and so does text without a digit,
    // such as "", "-" or ".". Both "5." and ".5" pass.
    if (i != t.size() || integerDigits + fractionDigits == 0)
        return 0;
    // Missing decimals are filled up: "0.5" with 2 decimals has collected 5 and becomes 50.
    for (int d = fractionDigits; d < decimals; ++d)
        value *= 10;
    // Rounding happens on the magnitude, before the sign is applied, so "-0.5" with 0 decimals
    // gives -1.
    if (roundUp)
        ++value;
    *ok = true;
    return negative ? -value : value;
}

// The file name is kept in a member because the parse slot takes no argument. A file that cannot
// be opened gives an empty list.
QList<XConvert::strQueueData> XConvert::convertFile(const QString &fileName)
{
    records_.clear();
    fileName_ = fileName;
    parse();
    return records_;
}

// The file is opened twice: first in binary mode, so the hash covers the exact bytes, then in text
// mode, so that "\r\n" line ends arrive as "\n". fileHash_ must be set here before stuckKey is
// used for this file.
bool XConvert::openFile(const QString &fileName)
{
    file_.setFileName(fileName);
    if (!file_.open(QIODevice::ReadOnly)) {
        emit sigError(QStringLiteral("Ошибка открытия файла с заданием для печати чека"));
        return false;
    }
    fileHash_ = QCryptographicHash::hash(file_.readAll(), QCryptographicHash::Md5).toHex();
    file_.close();
    return file_.open(QIODevice::ReadOnly | QIODevice::Text);
}

// Gets the executed task file out of the way so that it does not run again: three attempts to
// delete it, then a rename, and as the last resort an entry in stuckFiles_. It relies on fileHash_
// still belonging to this file.
void XConvert::closeFile()
{
    file_.close();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (removeTaskFile(file_))
            return;
        qWarning().noquote() << QStringLiteral("[попытка %1] Не могу удалить файл-задание ").arg(attempt)
                                    + file_.fileName() + QStringLiteral(" error:") + file_.errorString();
    }
    // "_bad" matches no scan pattern, so the file is never executed again.
    const QString name = file_.fileName();
    if (!renameTaskFile(file_, name + QStringLiteral("_bad"))) {
        qCritical().noquote() << QStringLiteral("Не могу переименовать файл-задание ") + name
                                     + QStringLiteral(", он больше не будет исполнен");
        stuckFiles_.insert(stuckKey(name));
    }
}

// The hash is part of the key so that a new task written under the same name, with other content,
// is still executed.
QString XConvert::stuckKey(const QString &fileName) const
{
    return QFileInfo(fileName).absoluteFilePath() + QLatin1Char('\n') + QString::fromLatin1(fileHash_);
}

void XConvert::parse()
{
    if (!openFile(fileName_)) {
        qWarning().noquote() << QStringLiteral("Не могу открыть файл-задание для разбора ") + fileName_;
        return;
    }
    // This check has to follow openFile, which computes the hash the key is made of.
    if (stuckFiles_.contains(stuckKey(fileName_))) {
        qWarning().noquote() << QStringLiteral("Файл-задание уже исполнялся, пропускаю ") + fileName_;
        // Closing the file here also tries again to delete or rename it.
        closeFile();
        return;
    }
    // readLine keeps the newline, which ends up in the last field. "x;\n" splits into "x" and a
    // blank field that parseCommand drops. Keywords are not trimmed, so it is the closing
    // semicolon that keeps the newline off a lone keyword.
    while (!file_.atEnd()) {
        QByteArray bytes = file_.readLine();
        // Whatever follows a zero byte in the line is dropped, the newline included.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        QString line = QString::fromUtf8(bytes);
        // Double quotes become two apostrophes in file lines. Network lines skip this step and
        // rely on the escaping in xmlField.
        line.replace(QLatin1Char('"'), QStringLiteral("''"));
        parseCommand(line);
        emit sigStoreTask(fileName_, line);
    }
    closeFile();
}

// Works on lines already in memory: no file is opened or removed, and new records are added behind
// those already in records_. Unlike the file variant, it announces each line before executing it.
void XConvert::parse(QStringList lines)
{
    for (const QString &line : lines) {
        emit sigStoreTask(QStringLiteral("network-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss.zzz")),
                          line);
        parseCommand(line);
    }
    emit sigWorkFinished();
}

// Executes one line. commandWord is put into work_ first, because requests, refusals and plain
// answers all copy it from there into their record.
void XConvert::parseCommand(QString line)
{
    fields_ = line.split(QLatin1Char(';'));
    if (fields_.isEmpty())
        return;
    work_.commandWord = fields_.first();
    // One blank field at the end is dropped, as it comes from the closing semicolon. The field
    // count selects the layout in several generators, so it must not be counted. "p;" thus has one
    // field and is too short, while "p;;" keeps an empty text and prints an empty line.
    if (fields_.size() >= 2 && fields_.last().trimmed().isEmpty())
        fields_.removeLast();

    for (const Keyword &keyword : vocabulary) {
        if (fields_.first().compare(QLatin1String(keyword.word), Qt::CaseInsensitive) != 0)
            continue;
        if (fields_.size() < keyword.minFields)
            break;
        // Comparing the count before and after the call shows whether the generator left a record.
        // A refusal is a record too, so a refused line gets no success text on top.
        const int queued = records_.size();
        // The direct connection runs the slot before invokeMethod returns. A queued call would
        // come after the count is compared, and after fields_ may have changed.
        QMetaObject::invokeMethod(this, keyword.generator, Qt::DirectConnection);
        if (records_.size() == queued && keyword.doneText)
            answerWithoutRequest(QString::fromUtf8(keyword.doneText));
        break;
    }
    // addCommandToQueue resets work_ itself, but a line that was refused or sent nothing leaves
    // its keyword behind.
    work_.commandWord.clear();
}

// A missing field and a field that is not a number both read as 0, without a refusal.
int XConvert::intField(int index) const
{
    return field(index).trimmed().toInt();
}

// On failure the refusal is already recorded when this returns false, so a caller just returns and
// must not queue anything more for the line.
bool XConvert::amountField(int index, int decimals, const char *name, qint64 *value)
{
    bool ok = false;
    *value = parseFixedPoint(field(index), decimals, &ok);
    if (!ok)
        refuseLine(QStringLiteral("Неверное число в поле %1: %2")
                       .arg(QLatin1String(name), field(index).trimmed()));
    return ok;
}

// Puts the answer into records_ in place of a request, as error id and text, for example "2;"
// followed by the reason. It reads work_.commandWord, so it must run before addCommandToQueue,
// which clears it.
void XConvert::refuseLine(const QString &text)
{
    qWarning().noquote() << "Задание отклонено:" << work_.commandWord << text;
    strQueueData record;
    record.commandWord = work_.commandWord;
    record.answerCode = QStringLiteral("%1;%2").arg(rejectedLineErrorId).arg(text);
    records_.append(record);
}

// Reached when a generator left no record and its keyword has a doneText. The answer has the same
// form as a refusal but with id 0, such as "0;Чек завершён".
void XConvert::answerWithoutRequest(const QString &text)
{
    // A slip with the printer switched off was not printed: that is no success.
    if (work_.commandWord.compare(QLatin1String("printSlip"), Qt::CaseInsensitive) == 0 && !settings_.isUsePrinter) {
        refuseLine(QStringLiteral("Печать слип-чека отключена в настройках"));
        return;
    }
    strQueueData record;
    record.commandWord = work_.commandWord;
    record.answerCode = QStringLiteral("0;%1").arg(text);
    records_.append(record);
}

void XConvert::appendHeadTail(QString &element)
{
    element = QStringLiteral("<ControlProtocol messageType=\"request\">") + element
              + QStringLiteral("</ControlProtocol>");
}

// Completes the record begun in parseCommand. work_ is reset after being copied, so a second call
// for the same line would queue a record without a command word.
void XConvert::addCommandToQueue(QString element)
{
    appendHeadTail(element);
    work_.requestText = element;
    records_.append(work_);
    work_ = strQueueData();
    qDebug().noquote() << "CMD_Q=" + element;
}

// These requests carry no data: further fields on the line are accepted and ignored.
void XConvert::generateXReportRequest() { addCommandToQueue(QStringLiteral("<XReport />")); }
void XConvert::generateZReportRequest() { addCommandToQueue(QStringLiteral("<ZReport />")); }
void XConvert::generateCopyRequest() { addCommandToQueue(QStringLiteral("<RepeatDocument />")); }
void XConvert::generateChancelCheckRequest() { addCommandToQueue(QStringLiteral("<CancelCheck />")); }
void XConvert::generateGetNotClearedSumma() { addCommandToQueue(QStringLiteral("<GetNotClearedSumma />")); }
void XConvert::generateCutCheck() { addCommandToQueue(QStringLiteral("<CutCheck />")); }
void XConvert::generateSectionsReportRequest() { addCommandToQueue(QStringLiteral("<SectionsReport />")); }
void XConvert::generateContinuePrint() { addCommandToQueue(QStringLiteral("<ContinuePrint />")); }
void XConvert::generateOpenSession() { addCommandToQueue(QStringLiteral("<OpenSession />")); }
void XConvert::generateOpenSessionFN() { addCommandToQueue(QStringLiteral("<OpenSessionFN />")); }
void XConvert::generateGetNumSaleCheck() { addCommandToQueue(QStringLiteral("<GetNumSaleCheck  />")); }
void XConvert::generateGetNumReturnSaleCheck() { addCommandToQueue(QStringLiteral("<GetNumReturnSaleCheck  />")); }
void XConvert::generateGetNumBuyCheck() { addCommandToQueue(QStringLiteral("<GetNumBuyCheck  />")); }
void XConvert::generateGetNumReturnBuyCheck() { addCommandToQueue(QStringLiteral("<GetNumReturnBuyCheck  />")); }

void XConvert::generatePrintClishe()
{
    qDebug() << "Print Clishe";
    addCommandToQueue(QStringLiteral("<PrintClishe  />"));
}

void XConvert::generatePrintReklama()
{
    qDebug() << "Print Reklama";
    addCommandToQueue(QStringLiteral("<PrintReklama  />"));
}

void XConvert::generateGetStatus()
{
    qDebug() << ".Команда СТАТУС ККМ";
    addCommandToQueue(QStringLiteral("<getDeviceStatus />"));
}

// The sign selects the element and the amount is written without it: "i;-100.50" parses to -10050
// and gives CashOut with Summa="10050". Zero has no direction, so no request is built for it.
void XConvert::generateCashInOut(int decimals)
{
    qint64 summa = 0;
    if (!amountField(1, decimals, "Summa", &summa) || summa == 0)
        return;
    addCommandToQueue(QStringLiteral("<%1 Summa=\"%2\" />")
                          .arg(summa > 0 ? QStringLiteral("CashIn") : QStringLiteral("CashOut"),
                               num(qAbs(summa))));
}

// The same text means different sums: "i;5" sends 500, "imde;5" sends 5.
void XConvert::generateInOutRequest() { generateCashInOut(2); }
void XConvert::generateInOutRequestMDE() { generateCashInOut(0); }

// Remembers the receipt kind for the sale lines that follow. A kind outside 0 to 3 leaves the
// remembered one alone, and the type attribute is then empty.
void XConvert::generateOpenCheckRequest()
{
    const int kind = intField(1);
    if (kind >= 0 && kind <= 3)
        receiptKind_ = kind;
    // Printing is on when the fourth field is absent. A field that reads as 0, which includes text
    // that is not a number, switches it off.
    const bool print = fields_.size() < 4 || intField(3) != 0;
    addCommandToQueue(QStringLiteral("<OpenCheck operator=\"%1\" type=\"%2\" isprint=\"%3\" />")
                          .arg(xmlField(2), receiptElement(kind), print ? QStringLiteral("1") : QStringLiteral("0")));
}

// Expects the price in hundredths and the amount in thousandths. The element name follows
// receiptKind_, so the same line gives Sale or ReturnSale depending on the last opening line.
void XConvert::generateSale(qint64 price, qint64 amount, int group, int tax1)
{
    addCommandToQueue(
        QStringLiteral("<%1 Text=\"%2\" Price=\"%3\" Amount=\"%4\" Group=\"%5\" Tax1=\"%6\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\" />")
            .arg(receiptElement(receiptKind_), xmlField(1), num(price), num(amount), num(group), num(tax1)));
}

void XConvert::generateSaleRequest()
{
    qint64 price = 0;
    qint64 amount = 0;
    // Price scales by 100 and amount by 1000: "s;Bread;12.50;2;1" gives 1250 and 2000. A bad price
    // stops the test before the amount is read, so a line is refused once at most.
    if (!amountField(2, 2, "Price", &price) || !amountField(3, 3, "Amount", &amount))
        return;
    // The group comes from the line if there are exactly six fields, keyword included; otherwise
    // it is 1.
    generateSale(price, amount, fields_.size() == 6 ? intField(5) : 1, intField(4));
}

// Price and amount arrive as scaled integers here, 1250 and 2000 instead of 12.50 and 2. A
// fraction is rounded, not refused: "12.5" becomes 13.
void XConvert::generateSaleRequestMDE()
{
    qint64 price = 0;
    qint64 amount = 0;
    if (!amountField(2, 0, "Price", &price) || !amountField(3, 0, "Amount", &amount))
        return;
    QString element = QStringLiteral("<%1 Text=\"%2\" Price=\"%3\" Amount=\"%4\" Group=\"%5\" Tax1=\"%6\"")
                          .arg(receiptElement(receiptKind_), xmlField(1), num(price), num(amount),
                               num(intField(5)), num(intField(4)));
    // Both position attributes need their field, so a line with seven fields is sent without
    // either.
    if (fields_.size() >= 8)
        element += QStringLiteral(" PositionType=\"%1\" PositionPaymentType=\"%2\" Tax4=\"0\"")
                       .arg(intField(6))
                       .arg(intField(7));
    addCommandToQueue(element + QStringLiteral(" />"));
}

// Takes field 1 alone, so a semicolon ends the text: "p;a;b" prints "a".
void XConvert::generateTextLine(const char *element)
{
    addCommandToQueue(QStringLiteral("<%1 Text=\"%2\" />").arg(QLatin1String(element), xmlField(1)));
}

void XConvert::generatePrintTextRequest() { generateTextLine("PrintTextLine"); }
void XConvert::generatePrintTextBoldRequest() { generateTextLine("PrintTextLineBold"); }

void XConvert::generatePrintMultiTextRequest()
{
    qDebug() << ".Команда ПЕЧАТЬ ТЕКСТА MULTI";
    generateTextLine("PrintTextLineLong");
}

void XConvert::generatePrintTextFontRequest()
{
    addCommandToQueue(QStringLiteral("<PrintTextLineFont FontId=\"%1\"  Text=\"%2\"  />").arg(xmlField(1), xmlField(2)));
}

// Reads four sums, so the array passed in must have at least that many. A tax missing from the
// list becomes an empty attribute.
void XConvert::emitCloseCheck(qint64 sums[4], const QStringList &taxes)
{
    addCommandToQueue(QStringLiteral("<CloseCheck Text=\"\" Discount=\"0\" SummaCash=\"%1\" Summa2=\"%2\" "
                                     "Summa3=\"%3\" Summa4=\"%4\" Tax1=\"%5\" Tax2=\"%6\" Tax3=\"%7\" Tax4=\"%8\" />")
                          .arg(num(sums[0]), num(sums[1]), num(sums[2]), num(sums[3]), taxes.value(0),
                               taxes.value(1), taxes.value(2), taxes.value(3)));
}

void XConvert::generatePayAndCloseCheckRequest()
{
    qint64 summa = 0;
    if (!amountField(1, 2, "Summa", &summa))
        return;
    const int payment = intField(2);
    qint64 sums[4] = {0, 0, 0, 0};
    // Payment types 1 to 3 pick their own slot and all others count as cash: "t;100;2" puts 10000
    // into sums[2], sent as Summa3.
    sums[payment >= 1 && payment <= 3 ? payment : 0] = summa;
    emitCloseCheck(sums, {"0", "0", "0", "0"});
    // A sale line without a new opening line is written as Sale again. A refused sum returns
    // earlier and keeps the kind of the receipt.
    receiptKind_ = 0;
}

// The number of fields, keyword included, selects the layout: 3 is one sum with its payment type,
// 7 is five sums and the SNO value, 9 is four sums and four taxes. All sums are already whole
// units.
void XConvert::generatePayAndCloseCheckRequestMDE()
{
    qDebug() << "void XConvert::generatePayAndCloseCheckRequestMDE()"
             << "Len=" << fields_.size();
    const int count = fields_.size();
    qint64 sums[6] = {0, 0, 0, 0, 0, 0};
    if (count == 3) {
        if (!amountField(1, 0, "Summa", &sums[0]))
            return;
        const int payment = intField(2);
        // The sum was parsed into the cash slot and moves from there; an unknown payment type
        // leaves it as cash.
        if (payment >= 1 && payment <= 3)
            qSwap(sums[0], sums[payment]);
        emitCloseCheck(sums, {"0", "0", "0", "0"});
    } else if (count == 7) {
        const char *const names[] = {"SummaCash", "SummaElectro", "SummaPresale", "SummaPostsale", "SummaVstr"};
        for (int i = 0; i < 5; ++i)
            if (!amountField(i + 1, 0, names[i], &sums[i]))
                return;
        const QString element =
            QStringLiteral("<CloseCheckV2 Text=\"\" SummaCash=\"%1\" SummaElectro=\"%2\" SummaPresale=\"%3\" "
                           "SummaPostsale=\"%4\" SummaVstr=\"%5\" SNO=\"%6\" />")
                .arg(num(sums[0]), num(sums[1]), num(sums[2]), num(sums[3]), num(sums[4]), num(intField(6)));
        qDebug().noquote() << "CMD=" + element;
        addCommandToQueue(element);
    } else if (count == 9) {
        const char *const names[] = {"SummaCash", "Summa2", "Summa3", "Summa4"};
        for (int i = 0; i < 4; ++i)
            if (!amountField(i + 1, 0, names[i], &sums[i]))
                return;
        emitCloseCheck(sums, {num(intField(5)), num(intField(6)), num(intField(7)), num(intField(8))});
    } else {
        qDebug() << "CMD=";
        // Any other field count queues the envelope with nothing inside it.
        addCommandToQueue(QString());
    }
    receiptKind_ = 0;
}

// Sends nothing: it resets the receipt kind, and parseCommand then adds the answer from the
// keyword table.
void XConvert::generateClosesCheckRequest()
{
    receiptKind_ = 0;
}

void XConvert::generateMoneyRegisterRequest()
{
    addCommandToQueue(QStringLiteral("<getMoneyReg idReg=\"%1\" />").arg(xmlField(1)));
}

void XConvert::generateLoadImageToFR()
{
    addCommandToQueue(QStringLiteral("<LoadImage Image=\"%1\" />").arg(xmlField(1)));
}

void XConvert::generatePrintImageToFR()
{
    addCommandToQueue(QStringLiteral("<PrintImage StartLine=\"1\" EndLine=\"%1\"  />").arg(xmlField(1)));
}

void XConvert::generateOpenCashBox()
{
    addCommandToQueue(QStringLiteral("<OpenCashBox BoxId=\"%1\" />").arg(xmlField(1)));
}

void XConvert::generateFeedDocument()
{
    addCommandToQueue(QStringLiteral("<FeedDocument Positions=\"%1\" />").arg(xmlField(1)));
}

// The type is read as a number, so text there becomes 0, while tag and data are passed on as
// written.
void XConvert::generateSetTLV()
{
    addCommandToQueue(QStringLiteral("<SetTLV  tag=\"%1\"  type=\"%2\"  data=\"%3\"  />")
                          .arg(xmlField(1), num(intField(2)), xmlField(3)));
}

// The task line has the sum first and the type second, the reverse of the attribute order. The sum
// is taken unscaled.
void XConvert::generateCorrection()
{
    qint64 summa = 0;
    if (!amountField(1, 0, "summa", &summa))
        return;
    addCommandToQueue(QStringLiteral("<CorrectionCheck  type=\"%1\"  summa=\"%2\"  />").arg(xmlField(2), num(summa)));
}

void XConvert::generateGetFiskalMark()
{
    addCommandToQueue(QStringLiteral("<GetFiskalMarkById  doc_id=\"%1\"  />").arg(intField(1)));
}

void XConvert::generatePrintQR()
{
    qDebug() << "Print QR Code";
    addCommandToQueue(QStringLiteral("<PrintQR data=\"%1\"  />").arg(xmlField(1)));
}

// Accepts ASCII digits or "--" and refuses everything else before the signal goes out. The thread
// then sleeps, 8000 ms by default, which holds back the following lines. A receiver with a queued
// connection in this same thread would run only after that sleep.
void XConvert::generateRestartCore()
{
    qDebug() << "Restart core QPellora";
    const QString id = field(1).trimmed();
    bool digits = !id.isEmpty();
    for (const QChar c : id)
        digits = digits && c.unicode() >= '0' && c.unicode() <= '9';
    if (!digits && id != QLatin1String("--")) {
        refuseLine(QStringLiteral("Неверный номер конфигурации: %1").arg(id));
        return;
    }
    emit sigRestartCore(id);
    QThread::msleep(restartPauseMs_);
}

// Leaves no record when the printer is off; answerWithoutRequest then turns that into a refusal.
void XConvert::generateSlip()
{
    qDebug() << "Print Slip detected";
    settings_.readSettings();
    if (!settings_.isUsePrinter) {
        // Nothing is produced, and the operator is not disturbed for it.
        qWarning() << "Задание на печать слип-чека не исполнилось, т.к. в настройках отключена поддержка чекового принтера";
        return;
    }
    printNonFiskalCheck();
}

// Prints the slip held in field 1 of the last parsed line. As a public slot it can be called
// without generateSlip, so it checks the settings itself.
void XConvert::printNonFiskalCheck()
{
    qDebug() << "void XConvert::printNonFiskalCheck()" << "Печать нефискального чека";
    settings_.readSettings();
    if (!settings_.isUsePrinter) {
        emit sigShowInfoMessage(QStringLiteral("Печать на принтере чеков отменена, т.к. в настройках указано использование ККМ"));
        return;
    }
    qDebug() << "void XConvert::printNonFiskalCheck()" << fields_.size();
    if (fields_.size() < 2)
        return;
    // Text layout needs the GUI application's fonts.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        refuseLine(QStringLiteral("Печать слип-чека недоступна без графической среды"));
        return;
    }

    // The URL form of Base64 uses "-" and "_" in place of "+" and "/". Trimming removes a newline
    // left over when the line has no closing semicolon.
    QByteArray html = QByteArray::fromBase64(field(1).trimmed().toUtf8(), QByteArray::Base64UrlEncoding);
    const int nul = html.indexOf('\0');
    if (nul >= 0)
        html.truncate(nul);
    const QString htmlText = QString::fromUtf8(html);
    qDebug().noquote() << "CMD=" + htmlText;

    const QString target = settings_.nonFiskalPrinterName;
    // An empty string means the slip was accepted; any other text is the reason, and it becomes
    // the answer of the line.
    const QString refusal = XSlipPrinter::print(htmlText, target, settings_.outFormat);
    if (!refusal.isEmpty()) {
        refuseLine(refusal);
        return;
    }
    emit sigShowInfoMessage(QStringLiteral("Слип-чек отправлен на принтер %1").arg(target));
    qDebug() << "Процесс печати завершен";
}
