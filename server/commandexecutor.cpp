/*
 * Turns one parsed control command into a plug-in call and returns the plug-in's answer document.
 * doCommand() picks the operation by command type, and Arguments converts the attribute texts and
 * collects those that do not fit. Operations whose arguments can fail go through the `run` lambda,
 * which calls the plug-in only if nothing was collected; the others are called directly. Invalid
 * or unknown commands, bad arguments and unusable images all get the same refusal document. An
 * image is the one case that leads to several plug-in calls, one for each row of dots.
 */
#include "commandexecutor.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <limits>

namespace {

using C = QControlProtocol;

// Pairs an attribute text with the kind it selects.
struct Kind {
    const char *text;
    QKkmDefines::DocTypeCheck kind;
};

// The first row of such a table is also what kind() returns after a failure, so a table must not
// be empty.
const QVector<Kind> correctionKinds = {
    {"docIn", QKkmDefines::docIn},
    {"docRetIn", QKkmDefines::docRetIn},
    {"docOut", QKkmDefines::docOut},
    {"docRetOut", QKkmDefines::docRetOut},
};

const QVector<Kind> receiptKinds = {
    {"Sale", QKkmDefines::docSale},
    {"ReturnSale", QKkmDefines::docReturnSale},
    {"Buy", QKkmDefines::docBuy},
    {"ReturnBuy", QKkmDefines::docReturnBuy},
};

// Reads the request's attribute texts as operation arguments. A number must
// be a decimal integer inside its argument's range: a value that would be
// cut or read as 0 is recorded as a failure instead, and the request refused.
// Only what a client sent is held to that: a default of the vocabulary that
// is no number (SetTLV's empty type) reads as 0.
class Arguments
{
public:
    // Keeps a reference to the command's attributes, so the command has to outlive this object.
    explicit Arguments(const QControlProtocol::kkmCommand &command)
        : params_(command.params)
        , type_(command.type)
    {
    }

    QString text(const char *name) const { return params_.value(QLatin1String(name)); }

    qint64 amount(const char *name)
    {
        return integer(name, std::numeric_limits<qint64>::min(),
                       std::numeric_limits<qint64>::max());
    }
    // The range given to integer() matches the target type, so the cast loses nothing: "200" is
    // recorded as a failure and does not turn into -56.
    qint8 int8(const char *name) { return qint8(integer(name, -128, 127)); }
    quint8 uint8(const char *name) { return quint8(integer(name, 0, 255)); }
    qint16 int16(const char *name) { return qint16(integer(name, -32768, 32767)); }
    quint16 uint16(const char *name) { return quint16(integer(name, 0, 65535)); }
    quint32 uint32(const char *name) { return quint32(integer(name, 0, 4294967295LL)); }

    // True unless the text is exactly "0".
    bool flagText(const char *name) const { return text(name) != QLatin1String("0"); }
    // True unless the number is 0.
    bool flagNumber(const char *name)
    {
        return integer(name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()) != 0;
    }

    // Any text other than the three names is the receipt tape.
    QKkmDefines::DocumentType documentType(const char *name) const
    {
        const QString value = text(name);
        if (value == QLatin1String("docControl"))
            return QKkmDefines::docControl;
        if (value == QLatin1String("docList"))
            return QKkmDefines::docList;
        return QKkmDefines::docCheck;
    }

    // Compares without regard to case, so "sale" selects docSale. An unknown text is recorded as a
    // failure, and the kind returned then only fills the argument, because `run` refuses the
    // request.
    QKkmDefines::DocTypeCheck kind(const char *name, const QVector<Kind> &kinds)
    {
        const QString value = text(name);
        for (const Kind &k : kinds) {
            if (value.compare(QLatin1String(k.text), Qt::CaseInsensitive) == 0)
                return k.kind;
        }
        fail(name, value);
        return kinds.first().kind;
    }

    bool ok() const { return failures_.isEmpty(); }
    QString failures() const { return failures_.join(QStringLiteral(", ")); }

private:
    qint64 integer(const char *name, qint64 min, qint64 max)
    {
        const QString value = text(name);
        bool parsed = false;
        const qint64 number = value.toLongLong(&parsed);
        // This exception covers only text that is no number; a default that parses still has to
        // pass the range test below.
        if (!parsed && value == QKkmControlProtocol::defaultValue(type_, QLatin1String(name)))
            return 0;
        // For an argument of 0 to 255, "12.5" fails because it does not parse and "300" because it
        // is above the maximum. The 0 returned after a failure never reaches the plug-in, since
        // ok() is false from then on.
        if (!parsed || number < min || number > max) {
            fail(name, value);
            return 0;
        }
        return number;
    }

    void fail(const char *name, const QString &value)
    {
        // Both texts are put in by one arg() call, so a "%1" or "%2" inside the client's value
        // stays as it is. An entry reads like Price="12.5".
        failures_ << QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), value);
    }

    const QMap<QString, QString> &params_;
    const int type_;
    QStringList failures_;
};

} // namespace

CommandExecutor::CommandExecutor(KkmPlugin *plugin, const QKkmControlProtocol &protocol)
    : plugin_(plugin)
    , protocol_(protocol)
{
}

QDomDocument CommandExecutor::refused() const
{
    return protocol_.getErrorsByCode(QKkmControlProtocol::errIncorrectMessage);
}

QDomDocument CommandExecutor::doCommand(const QControlProtocol::kkmCommand &command)
{
    if (!command.isValid)
        return refused();

    Arguments a(command);
    KkmPlugin *p = plugin_;
    // The arguments are all read before the body runs, so a bad number
    // stops the request before it reaches the plug-in.
    auto run = [&](auto operation, auto &&...args) -> QDomDocument {
        // By now every argument has been converted, so the log line names all bad attributes of
        // the request and not just the first.
        if (!a.ok()) {
            qWarning().noquote() << "Неверное значение атрибута в команде:" << a.failures();
            return refused();
        }
        return (p->*operation)(args...);
    };
    // The four sale and purchase commands take the same attributes and differ only in the
    // operation type.
    auto sale = [&](KkmPlugin::OperationType type) {
        return run(&KkmPlugin::FiskalOperation, type, a.text("Text"), a.amount("Amount"),
                   a.amount("Price"), a.int8("Group"), a.int8("Tax1"), a.int8("PositionType"),
                   a.int8("PositionPaymentType"));
    };

    // Commands called directly on `p` either take no arguments or read them with text(),
    // flagText() or documentType(), which cannot fail. A new command that reads a number or a kind
    // has to go through `run`, or its failures would go unnoticed.
    switch (command.type) {
    case C::cmdGetDeviceStatus: return p->GetStatus();
    case C::cmdBeep: return p->Beep();
    case C::cmdGetMoneyReg: return run(&KkmPlugin::getMoneyReg, a.amount("idReg"));
    case C::cmdGetOperReg: return run(&KkmPlugin::getOperReg, a.amount("idReg"));
    // Any text but "0", even an empty one, asks for a full cut.
    case C::cmdCutCheck: return p->CutCheck(a.flagText("isFullCut"));
    case C::cmdFeedDocument:
        return run(&KkmPlugin::FeedDocument, a.int8("Positions"), a.documentType("DocumentType"));
    case C::cmdXReport: return p->XReport();
    case C::cmdZReport: return p->ZReport();
    case C::cmdSectionsReport: return p->SectionReport();
    case C::cmdGetNotClearedSumma: return p->GetNotClearedSumma();
    case C::cmdSale: return sale(KkmPlugin::opSale);
    case C::cmdBuy: return sale(KkmPlugin::opBuy);
    case C::cmdReturnSale: return sale(KkmPlugin::opReturnSale);
    case C::cmdReturnBuy: return sale(KkmPlugin::opReturnBuy);
    case C::cmdCashIn: return run(&KkmPlugin::CashIn, a.amount("Summa"));
    case C::cmdCashOut: return run(&KkmPlugin::CashOut, a.amount("Summa"));
    case C::cmdChancelCheck: return p->ChancelCheck();
    case C::cmdCloseCheck:
        // The text is cut to 38 characters here, before the plug-in sees it.
        return run(&KkmPlugin::CloseCheck, a.amount("SummaCash"), a.text("Text").left(38),
                   a.int16("Discount"), a.amount("Summa2"), a.amount("Summa3"),
                   a.amount("Summa4"), a.int8("Tax1"), a.int8("Tax2"), a.int8("Tax3"),
                   a.int8("Tax4"));
    case C::cmdSubTotal: return p->SubTotal();
    case C::cmdContinuePrint: return p->ContinuePrint();
    case C::cmdPrintTextLine:
        return p->PrintTextLine(a.text("Text"), a.documentType("DocumentType"));
    case C::cmdPrintTextLineLong:
        return p->PrintTextLineLong(a.text("Text"), a.documentType("DocumentType"));
    case C::cmdRepeatDocument: return p->RepeatDocument();
    case C::cmdDiscountCheck:
        // Pads the text to 40 characters; a longer one is passed on whole.
        return run(&KkmPlugin::DiscountCheck, a.amount("Summa"),
                   a.text("Text").leftJustified(40, QLatin1Char(' ')), a.int8("Tax1"),
                   a.int8("Tax2"), a.int8("Tax3"), a.int8("Tax4"));
    case C::cmdLoadImage: return loadImage(a.text("Image"));
    case C::cmdPrintImage:
        return run(&KkmPlugin::PrintImage, a.uint8("StartLine"), a.uint8("EndLine"));
    case C::cmdOpenCashBox: return run(&KkmPlugin::OpenCashBox, a.uint8("BoxId"));
    case C::cmdPrintTextLineFont:
        return run(&KkmPlugin::PrintTextLineFont, a.text("Text"), a.documentType("DocumentType"),
                   a.uint8("FontId"));
    case C::cmdPrintTextLineBold:
        return p->PrintTextLineBold(a.text("Text"), a.documentType("DocumentType"));
    case C::cmdOpenSession: return p->OpenSession();
    case C::cmdSetTLV:
        return run(&KkmPlugin::SetTLV, a.uint16("tag"), a.uint16("type"), a.text("data").toUtf8());
    case C::cmdStartDoCorrectionCheck: return p->StartDoCorrectionCheck();
    case C::cmdCorrectionCheck:
        return run(&KkmPlugin::CorrectionCheck, a.amount("summa"), a.kind("type", correctionKinds));
    case C::cmdOpenCheck:
        return run(&KkmPlugin::OpenCheck, a.text("operator"), a.kind("type", receiptKinds),
                   a.flagNumber("isprint"));
    case C::cmdGetLastFdId: return p->GetLastFiscalDocID();
    case C::cmdGetFiskalMarkById: return run(&KkmPlugin::GetFiskalMarkById, a.uint32("doc_id"));
    case C::cmdGetNumSaleCheck: return p->Get_num_sale_check();
    case C::cmdGetNumReturnSaleCheck: return p->Get_num_returnsale_check();
    case C::cmdGetNumBuyCheck: return p->Get_num_buy_check();
    case C::cmdGetNumReturnBuyCheck: return p->Get_num_returnbuy_check();
    case C::cmdPrintClishe: return p->PrintClishe();
    case C::cmdPrintReklama: return p->PrintReklama();
    case C::cmdPrintQR: {
        const QString data = a.text("data");
        // Keeps the text up to the first zero character. Without one, indexOf() gives -1 and
        // left(-1) returns the whole text.
        return p->PrintQR(data.left(data.indexOf(QChar(0))));
    }
    case C::cmdCloseCheckV2:
        // The third argument is fixed at 0 and cannot be set by the client.
        return run(&KkmPlugin::CloseCheckV2, a.text("Text"), a.uint8("SNO"), quint8(0),
                   a.amount("SummaCash"), a.amount("SummaElectro"), a.amount("SummaPresale"),
                   a.amount("SummaPostsale"), a.amount("SummaVstr"));
    default:
        // No element, 24, and the refused OpenSessionFN (31) and SetPrinterEnable (44).
        return refused();
    }
}

// Decodes the image, reduces it to black and white dots and sends it to the plug-in row by row.
// The answer returned is that of the last row sent.
QDomDocument CommandExecutor::loadImage(const QString &base64)
{
    QBuffer buffer;
    buffer.setData(QByteArray::fromBase64(base64.toUtf8()));
    buffer.open(QIODevice::ReadOnly);
    // The format is taken from the data itself, and only PNG and BMP get as far as the decoder.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    QImage image;
    if (format == "png" || format == "bmp") {
        // The reader has to start at the first byte, wherever format detection left the position.
        buffer.seek(0);
        QImageReader reader(&buffer, format);
        const QSize size = reader.size();
        // The size is checked before the pixels are decoded, so an oversized image costs no memory
        // for them. If the reader cannot tell the size, it gives -1 by -1, which passes here, and
        // read() decides.
        if (size.width() > maxImageSide || size.height() > maxImageSide)
            qWarning().noquote().nospace() << "Image too large: " << size.width() << "x"
                                           << size.height();
        else
            image = reader.read();
    }
    // One test catches every way to end up without an image: another format, too large a size or a
    // failed decode.
    if (image.isNull()) {
        qWarning() << "Can-t load image!";
        return refused();
    }
    qWarning().nospace() << "image width=" << image.width();
    // Only wider images are scaled, with the height following in proportion; narrower ones keep
    // their size and print from the left edge.
    if (image.width() > printerDots)
        image = image.scaledToWidth(printerDots, Qt::FastTransformation);
    // Each pixel becomes black or white by its own brightness, without dither patterns.
    image = image.convertToFormat(QImage::Format_Mono,
                                  Qt::MonoOnly | Qt::ThresholdDither | Qt::AvoidDither);
    qWarning().nospace() << "Bytes from line=" << image.bytesPerLine();

    QDomDocument answer;
    for (int y = 0; y < image.height(); ++y) {
        // Starts with all dots off, so the part to the right of a narrow image stays blank.
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < image.width(); ++x) {
            // pixel() looks the colour up in the image's table, so the test holds whichever bit
            // value stands for black. The leftmost dot of a byte is its lowest bit: x = 10 sets
            // bit 2 (0x04) of byte 1.
            if (image.pixel(x, y) == 0xFF000000u)
                row[x / 8] = char(row[x / 8] | (1 << (x % 8)));
        }
        qWarning().nospace() << "line=" << row.size();
        answer = plugin_->LoadImageLine(quint8(y), row);
        const QDomElement error = answer.documentElement().firstChildElement(QStringLiteral("error"));
        // A missing error element or id reads as 0 and counts as success. On a device error the
        // remaining rows are not sent, and the failing answer goes back to the client.
        if (error.attribute(QStringLiteral("id")).toInt() != 0)
            break;
    }
    return answer;
}
