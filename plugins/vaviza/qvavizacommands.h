#pragma once
// Request frames of the register protocol:
//   STX, LEN, code (1 byte, or 0xFF and a second byte), password (4 bytes LE),
//   data, XOR check byte over LEN..last data byte.
// Texts lose their control bytes, so no text can change the frame's
// structure; a text is padded to its field's width and a longer one is sent
// whole (the frame grows). A body the length byte cannot hold yields an
// empty frame, which the runners refuse.

#include <QByteArray>
#include <QObject>

#include "qkkmdefines.h"

class QVavizaCommands : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxBodySize = 255;
    static constexpr int ExtendedNameWidth = 128;

    explicit QVavizaCommands(QObject *parent = nullptr);

    void setUserPassword(quint32 password) { m_password = password; }
    void setAdminPassword(quint32 password) { m_adminPassword = password; }

    // Wraps the body in place; an over-long body becomes an empty array.
    static void compileCommand(QByteArray &body);
    static char calcCRC(const QByteArray &bytes);
    // Frame in hexadecimal with the 4 password bytes masked, for the log.
    static QByteArray maskedHex(const QByteArray &frame);
    // Device text: control bytes dropped, padded with blanks to `width`,
    // never cut.
    static QByteArray textField(const QByteArray &text, int width);
    // The fields that take only the first `width` bytes of a text (the
    // cashier's name, the sale's name), padded when `pad` is set.
    static QByteArray textPrefix(const QByteArray &text, int width, bool pad);
    static QByteArray deviceText(const QByteArray &text);
    static char printFlags(int documentType);

    QByteArray getPswd() const;
    QByteArray getAdminPswd() const;

    QByteArray GetStatus() const;
    QByteArray PrintTextLineBold(const QByteArray &text, int documentType) const;
    QByteArray Beep() const;
    QByteArray PrintTextLine(const QByteArray &text, int documentType) const;
    QByteArray getMoneyReg(qint64 reg) const;
    QByteArray getOperReg(qint64 reg) const;
    QByteArray setParam(quint8 table, quint16 row, quint8 field, const QByteArray &value) const;
    QByteArray CutCheck(bool fullCut) const;
    QByteArray OpenCashBox(quint8 box) const;
    QByteArray FeedDocument(qint8 lines, int documentType) const;
    QByteArray PrintTextLineFont(const QByteArray &text, int documentType, quint8 font) const;
    QByteArray XReport() const;
    QByteArray ZReport() const;
    QByteArray SectionReport() const;
    QByteArray CashIn(qint64 sum) const;
    QByteArray CashOut(qint64 sum) const;
    QByteArray PrintClishe() const;
    QByteArray PrintReklama() const;
    QByteArray GetNotClearedSumma() const;
    QByteArray CloseCheck(const QByteArray &text, qint16 discount, qint64 sum1, qint64 sum2,
                          qint64 sum3, qint64 sum4, qint8 tax1, qint8 tax2, qint8 tax3,
                          qint8 tax4) const;
    QByteArray DiscountCheck(qint64 sum, const QByteArray &text, qint8 tax1, qint8 tax2,
                             qint8 tax3, qint8 tax4) const;
    QByteArray ChancelCheck() const;
    QByteArray SubTotal() const;
    QByteArray RepeatDocument() const;
    QByteArray OpenCheck(int receiptKind) const;
    QByteArray ContinuePrint() const;
    QByteArray LoadImageLine(quint8 line, const QByteArray &dots) const;
    QByteArray PrintImage(quint8 firstLine, quint8 lastLine) const;
    QByteArray OpenSession() const;
    QByteArray LastFdId() const;
    QByteArray FindInfoByID(quint32 docNumber) const;
    QByteArray OpenSessionFN() const;
    QByteArray SetTLV(quint16 tag, quint16 type, const QByteArray &data) const;
    QByteArray StartDoCorrectionCheck() const;
    QByteArray CorrectionCheck(qint64 sum, int correctionKind) const;
    QByteArray CloseCheckV2(const QByteArray &text, quint8 taxSystem, quint8 reserved, qint64 cash,
                            qint64 electronic, qint64 prepayment, qint64 postpayment,
                            qint64 counterProvision) const;
    QByteArray OperationFNv2(int operationType, qint64 quantity, qint64 price, qint8 department,
                             qint8 tax, qint8 positionType, qint8 paymentType,
                             const QByteArray &name) const;

private:
    enum class Pswd { Operator, Admin };
    QByteArray start(quint8 code, Pswd pswd = Pswd::Operator) const;
    QByteArray startExtended(quint8 code, Pswd pswd) const;
    static QByteArray frame(QByteArray body);

    quint32 m_password = 0;
    quint32 m_adminPassword = 0;
};
