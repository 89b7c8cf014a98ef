/*
 * Builds the request frames for the register. A builder starts its body with start() or
 * startExtended(), which write the code and the operator or administrator password, then appends
 * its fields in wire order and passes the body to frame(). There compileCommand() adds the length,
 * the check byte and STX, or empties a body that is too long, so an empty result means the request
 * could not be built. Integers written by appendLE() go out low byte first, while the hex values
 * of SetTLV() keep their written order. The builders only read the two passwords, which go out as
 * 0 until they are set.
 */
#include "qvavizacommands.h"

#include <QDebug>

namespace {

constexpr char STX = 0x02;
// Marks a two-byte code; maskedHex() also relies on it to find the password.
constexpr quint8 Extended = 0xFF;
// Five bytes hold sums up to 1 099 511 627 775.
constexpr int SumWidth = 5;
constexpr int QuantityWidth = 6;

// Writes the lowest `width` bytes, low byte first: 12345 (0x3039) in five bytes becomes 39 30 00
// 00 00.
void appendLE(QByteArray &to, quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        to.append(char((value >> (8 * i)) & 0xFF));
}

void appendSum(QByteArray &to, qint64 sum)
{
    appendLE(to, quint64(sum), SumWidth);
}

// Hex digits of the data, at most `chars` of them, as bytes in written order,
// left-padded with zero bytes to `width`.
QByteArray hexValue(const QByteArray &data, int chars, int width)
{
    // Two digits make one byte and the callers pass `chars` as twice the width, so the padding
    // length cannot go negative. "1F" with 8 chars and width 4 gives 00 00 00 1F.
    const QByteArray value = QByteArray::fromHex(data.left(chars));
    return QByteArray(width - value.size(), '\0') + value;
}

} // namespace

QVavizaCommands::QVavizaCommands(QObject *parent) : QObject(parent) {}

// XORs all bytes into one. The input has to include the length byte: for 05 11 01 00 00 00 the
// result is 05 ^ 11 ^ 01 = 15 (hex).
char QVavizaCommands::calcCRC(const QByteArray &bytes)
{
    char crc = 0;
    for (char b : bytes)
        crc ^= b;
    return crc;
}

void QVavizaCommands::compileCommand(QByteArray &body)
{
    // The length byte counts code, password and data, but not STX, itself or the check byte, so
    // the limit is tested before anything is added. The emptied body is the only error signal to
    // the caller.
    if (body.size() > MaxBodySize) {
        qWarning().noquote() << "Frame body of" << body.size() << "bytes does not fit the length byte; not sent";
        body.clear();
        return;
    }
    // The order matters: the check byte covers the length, so the length goes in first, and STX
    // stays outside the check, so it goes in last. GetStatus() with password 1 becomes 02 05 11 01
    // 00 00 00 15.
    body.prepend(char(body.size()));
    body.append(calcCRC(body));
    body.prepend(STX);
    qDebug().noquote() << "CMD=" << maskedHex(body);
}

// Works on a copy, so the frame to be sent keeps its password. The frame 02 05 11 01 00 00 00 15
// is logged as 020511********15.
QByteArray QVavizaCommands::maskedHex(const QByteArray &frame)
{
    QByteArray masked = frame;
    // The password follows STX, length and code: it starts at byte 3 after a one-byte code and at
    // byte 4 when 0xFF announces a second code byte.
    const int at = (masked.size() > 2 && quint8(masked.at(2)) == Extended) ? 4 : 3;
    // The bound leaves out the last byte, which is the check byte, and keeps a short frame from
    // being written past its end.
    for (int i = at; i < at + 4 && i < masked.size() - 1; ++i)
        masked[i] = '\0';
    QByteArray hex = masked.toHex();
    // One byte takes two hex digits, so byte i sits at 2 * i and 2 * i + 1.
    for (int i = at; i < at + 4 && i < masked.size() - 1; ++i)
        hex[2 * i] = hex[2 * i + 1] = '*';
    return hex;
}

// Pads after cleaning, so blanks make up for dropped control bytes and the field keeps its minimum
// width: "A", a line feed and "B" at width 4 become "AB" and two blanks.
QByteArray QVavizaCommands::textField(const QByteArray &text, int width)
{
    QByteArray field = deviceText(text);
    if (field.size() < width)
        field.append(QByteArray(width - field.size(), ' '));
    return field;
}

// Cleans before cutting, so control bytes do not use up the width. With `pad` set, textField()
// cleans a second time, which changes nothing by then.
QByteArray QVavizaCommands::textPrefix(const QByteArray &text, int width, bool pad)
{
    QByteArray field = deviceText(text).left(width);
    return pad ? textField(field, width) : field;
}

QByteArray QVavizaCommands::deviceText(const QByteArray &text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (char c : text) {
        // The cast matters where char is signed: bytes from 0x80 up, such as Cyrillic letters in
        // an eight-bit code page, would compare as negative and be dropped.
        if (quint8(c) >= 0x20)
            kept.append(c);
    }
    return kept;
}

// Each value sets one bit of its own; docControl and unknown types share 0x01.
char QVavizaCommands::printFlags(int documentType)
{
    switch (documentType) {
    case QKkmDefines::docCheck:
        return 0x02;
    case QKkmDefines::docList:
        return 0x04;
    default:
        return 0x01;
    }
}

// Low byte first: password 30 becomes 1E 00 00 00.
QByteArray QVavizaCommands::getPswd() const
{
    QByteArray bytes;
    appendLE(bytes, m_password, 4);
    return bytes;
}

QByteArray QVavizaCommands::getAdminPswd() const
{
    QByteArray bytes;
    appendLE(bytes, m_adminPassword, 4);
    return bytes;
}

// The password directly follows the code, where maskedHex() looks for it. A field placed between
// the two would leave part of the password readable in the log.
QByteArray QVavizaCommands::start(quint8 code, Pswd pswd) const
{
    QByteArray body(1, char(code));
    body += pswd == Pswd::Admin ? getAdminPswd() : getPswd();
    return body;
}

// As start(), but with 0xFF before the code. The password kind has no default here, so each
// builder names the one it sends.
QByteArray QVavizaCommands::startExtended(quint8 code, Pswd pswd) const
{
    QByteArray body(1, char(Extended));
    body.append(char(code));
    body += pswd == Pswd::Admin ? getAdminPswd() : getPswd();
    return body;
}

// Takes the body by value, so compileCommand() can rework it in place and the result can be
// returned directly.
QByteArray QVavizaCommands::frame(QByteArray body)
{
    compileCommand(body);
    return body;
}

QByteArray QVavizaCommands::GetStatus() const { return frame(start(0x11)); }

QByteArray QVavizaCommands::PrintTextLineBold(const QByteArray &text, int documentType) const
{
    QByteArray body = start(0x12);
    body.append(printFlags(documentType));
    // The bold line's field is 20 bytes wide, against 40 in PrintTextLine().
    body += textField(text, 20);
    return frame(body);
}

QByteArray QVavizaCommands::Beep() const { return frame(start(0x13)); }

QByteArray QVavizaCommands::PrintTextLine(const QByteArray &text, int documentType) const
{
    QByteArray body = start(0x17);
    body.append(printFlags(documentType));
    body += textField(text, 40);
    return frame(body);
}

QByteArray QVavizaCommands::getMoneyReg(qint64 reg) const
{
    QByteArray body = start(0x1A);
    // The register number travels in one byte, so 0 to 255 arrive unchanged.
    body.append(char(reg & 0xFF));
    return frame(body);
}

QByteArray QVavizaCommands::getOperReg(qint64 reg) const
{
    QByteArray body = start(0x1B);
    body.append(char(reg & 0xFF));
    return frame(body);
}

QByteArray QVavizaCommands::setParam(quint8 table, quint16 row, quint8 field,
                                     const QByteArray &value) const
{
    QByteArray body = start(0x1E, Pswd::Admin);
    body.append(char(table));
    appendLE(body, row, 2);
    body.append(char(field));
    // The value is appended as it is, without length or padding, so its width and byte order are
    // the caller's to settle.
    body += value;
    return frame(body);
}

QByteArray QVavizaCommands::CutCheck(bool fullCut) const
{
    QByteArray body = start(0x25);
    body.append(fullCut ? '\x01' : '\x00');
    return frame(body);
}

QByteArray QVavizaCommands::OpenCashBox(quint8 box) const
{
    QByteArray body = start(0x28);
    body.append(char(box));
    return frame(body);
}

QByteArray QVavizaCommands::FeedDocument(qint8 lines, int documentType) const
{
    QByteArray body = start(0x29);
    body.append(printFlags(documentType));
    // Zero and negative counts feed one line.
    body.append(char(lines > 0 ? lines : 1));
    return frame(body);
}

QByteArray QVavizaCommands::PrintTextLineFont(const QByteArray &text, int documentType,
                                              quint8 font) const
{
    QByteArray body = start(0x2F);
    body.append(printFlags(documentType));
    body.append(char(font));
    body += textField(text, 40);
    return frame(body);
}

QByteArray QVavizaCommands::XReport() const { return frame(start(0x40)); }
QByteArray QVavizaCommands::ZReport() const { return frame(start(0x41)); }
QByteArray QVavizaCommands::SectionReport() const { return frame(start(0x42)); }

QByteArray QVavizaCommands::CashIn(qint64 sum) const
{
    QByteArray body = start(0x50);
    appendSum(body, sum);
    return frame(body);
}

QByteArray QVavizaCommands::CashOut(qint64 sum) const
{
    QByteArray body = start(0x51);
    appendSum(body, sum);
    return frame(body);
}

QByteArray QVavizaCommands::PrintClishe() const { return frame(start(0x52)); }
QByteArray QVavizaCommands::PrintReklama() const { return frame(start(0x54)); }

QByteArray QVavizaCommands::GetNotClearedSumma() const
{
    QByteArray body = start(0x62);
    // The char overload adds the zero byte; an empty string literal would add nothing.
    body.append('\x00');
    return frame(body);
}

QByteArray QVavizaCommands::CloseCheck(const QByteArray &text, qint16 discount, qint64 sum1,
                                       qint64 sum2, qint64 sum3, qint64 sum4, qint8 tax1,
                                       qint8 tax2, qint8 tax3, qint8 tax4) const
{
    QByteArray body = start(0x85);
    for (qint64 sum : {sum1, sum2, sum3, sum4})
        appendSum(body, sum);
    // The discount keeps its sign as a 16-bit two's complement number: -100 (0xFF9C) goes out as
    // 9C FF.
    appendLE(body, quint16(discount), 2);
    for (qint8 tax : {tax1, tax2, tax3, tax4})
        body.append(char(tax));
    body += textField(text, 40);
    return frame(body);
}

QByteArray QVavizaCommands::DiscountCheck(qint64 sum, const QByteArray &text, qint8 tax1,
                                          qint8 tax2, qint8 tax3, qint8 tax4) const
{
    QByteArray body = start(0x86);
    appendSum(body, sum);
    for (qint8 tax : {tax1, tax2, tax3, tax4})
        body.append(char(tax));
    body += textField(text, 40);
    return frame(body);
}

QByteArray QVavizaCommands::ChancelCheck() const { return frame(start(0x88)); }
QByteArray QVavizaCommands::SubTotal() const { return frame(start(0x89)); }
QByteArray QVavizaCommands::RepeatDocument() const { return frame(start(0x8C)); }

QByteArray QVavizaCommands::OpenCheck(int receiptKind) const
{
    // docSale and any kind not listed below go out as 0x00.
    char type = 0x00;
    switch (receiptKind) {
    case QKkmDefines::docReturnSale:
        type = 0x02;
        break;
    case QKkmDefines::docBuy:
        type = 0x01;
        break;
    case QKkmDefines::docReturnBuy:
        type = 0x03;
        break;
    default:
        break;
    }
    QByteArray body = start(0x8D);
    body.append(type);
    return frame(body);
}

QByteArray QVavizaCommands::ContinuePrint() const { return frame(start(0xB0)); }

QByteArray QVavizaCommands::LoadImageLine(quint8 line, const QByteArray &dots) const
{
    QByteArray body = start(0xC0);
    body.append(char(line));
    body += dots;
    // A row takes at least 40 bytes, that is 320 dots; missing bytes go out as zeros.
    if (dots.size() < 40)
        body.append(QByteArray(40 - dots.size(), '\0'));
    return frame(body);
}

QByteArray QVavizaCommands::PrintImage(quint8 firstLine, quint8 lastLine) const
{
    QByteArray body = start(0xC1);
    body.append(char(firstLine));
    body.append(char(lastLine));
    return frame(body);
}

QByteArray QVavizaCommands::OpenSession() const { return frame(start(0xE0)); }

QByteArray QVavizaCommands::LastFdId() const { return frame(startExtended(0x01, Pswd::Admin)); }

QByteArray QVavizaCommands::FindInfoByID(quint32 docNumber) const
{
    QByteArray body = startExtended(0x0A, Pswd::Admin);
    appendLE(body, docNumber, 4);
    return frame(body);
}

QByteArray QVavizaCommands::OpenSessionFN() const
{
    return frame(startExtended(0x0B, Pswd::Operator));
}

QByteArray QVavizaCommands::SetTLV(quint16 tag, quint16 type, const QByteArray &data) const
{
    QByteArray value;
    // Type 0 is hex of any length, types 1, 2 and 3 are hex values of exactly 1, 2 and 4 bytes,
    // and type 5 takes the data unchanged. Any other type sends the tag with length 0 and no
    // value.
    switch (type) {
    case 0:
        value = QByteArray::fromHex(data);
        break;
    case 1:
        value = hexValue(data, 2, 1);
        break;
    case 2:
        value = hexValue(data, 4, 2);
        break;
    case 3:
        value = hexValue(data, 8, 4);
        break;
    case 5:
        value = data;
        break;
    default:
        break;
    }
    QByteArray body = startExtended(0x0C, Pswd::Operator);
    // Tag and length come before the value, both low byte first: tag 1008 with type 5 and "AB"
    // gives F0 03 02 00 41 42.
    appendLE(body, tag, 2);
    appendLE(body, quint64(value.size()), 2);
    body += value;
    return frame(body);
}

QByteArray QVavizaCommands::StartDoCorrectionCheck() const
{
    return frame(startExtended(0x35, Pswd::Admin));
}

QByteArray QVavizaCommands::CorrectionCheck(qint64 sum, int correctionKind) const
{
    // docIn and any kind not listed below go out as 0x01.
    char type = 0x01;
    switch (correctionKind) {
    case QKkmDefines::docRetIn:
        type = 0x02;
        break;
    case QKkmDefines::docOut:
        type = 0x03;
        break;
    case QKkmDefines::docRetOut:
        type = 0x04;
        break;
    default:
        break;
    }
    QByteArray body = startExtended(0x36, Pswd::Admin);
    appendSum(body, sum);
    body.append(type);
    return frame(body);
}

QByteArray QVavizaCommands::CloseCheckV2(const QByteArray &text, quint8 taxSystem, quint8 reserved,
                                         qint64 cash, qint64 electronic, qint64 prepayment,
                                         qint64 postpayment, qint64 counterProvision) const
{
    QByteArray body = startExtended(0x45, Pswd::Operator);
    appendSum(body, cash);
    appendSum(body, electronic);
    // The command has sixteen sums. Slots 3 to 13 are filled with zeros so that the last three
    // sums land in slots 14 to 16; leaving them out would shift every later field.
    for (int i = 3; i <= 13; ++i)
        appendSum(body, 0);
    appendSum(body, prepayment);
    appendSum(body, postpayment);
    appendSum(body, counterProvision);
    // The wire order differs from the parameter order: `reserved` comes before the 30 zero bytes
    // and `taxSystem` after them. All fields before the text take 118 bytes, so a text of up to
    // 137 bytes still fits the frame.
    body.append(char(reserved));
    body.append(QByteArray(30, '\0'));
    body.append(char(taxSystem));
    body += textField(text, 64);
    return frame(body);
}

QByteArray QVavizaCommands::OperationFNv2(int operationType, qint64 quantity, qint64 price,
                                          qint8 department, qint8 tax, qint8 positionType,
                                          qint8 paymentType, const QByteArray &name) const
{
    QByteArray body = startExtended(0x46, Pswd::Operator);
    body.append(char(operationType));
    appendLE(body, quint64(quantity), QuantityWidth);
    appendSum(body, price);
    body.append(QByteArray(10, char(0xFF)));
    // Tax goes before department on the wire, the reverse of the parameter order.
    body.append(char(tax));
    body.append(char(department));
    body.append(char(positionType));
    body.append(char(paymentType));
    // The name comes last and is cut but not padded, so the body length varies with it. With 32
    // bytes before it, the body reaches at most 160 bytes.
    body += textPrefix(name, ExtendedNameWidth, false);
    return frame(body);
}
