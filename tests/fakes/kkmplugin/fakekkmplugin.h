/*
 * Declares a Qt plug-in object that a host can load and cast to KkmPlugin, then drive as if it
 * were a device driver. The operations that return a document share one private helper, which logs
 * the call and builds the reply. The object's own state is a single mode text; the rest of its
 * behaviour comes from environment variables read at the time of a call.
 */
#pragma once
// A device plug-in without a device: every operation is recorded as one line
// "Operation arg1 arg2 ..." appended to the file named by FAKE_KKMPLUGIN_LOG,
// and answered with success under the request's element name.
// FAKE_KKMPLUGIN_INIT=0 makes init report that no device answered. Its end
// is recorded as "released".

#include <QObject>
#include <QStringList>

#include "kkmplugin.h"

// QObject must stay the first base, as moc requires. The interface is listed in Q_INTERFACES as
// well, since without it qobject_cast to KkmPlugin would give null even though the class inherits
// it.
class KkmPluginDevice : public QObject, public KkmPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "example.zelmarsoft.qt5.kkm.fake")
    Q_INTERFACES(KkmPlugin)
public:
    ~KkmPluginDevice() override;
    // The result depends on the environment alone, not on the content of the configuration, which
    // is left unchanged.
    bool init(QDomDocument &configuration) override;
    QDomDocument GetStatus() override;
    QDomDocument Beep() override;
    QDomDocument getMoneyReg(qint64 reg) override;
    QDomDocument getOperReg(qint64 reg) override;
    QDomDocument CutCheck(bool fullCut) override;
    QDomDocument FeedDocument(qint8 lines, QKkmDefines::DocumentType doc) override;
    QDomDocument XReport() override;
    QDomDocument ZReport() override;
    QDomDocument SectionReport() override;
    QDomDocument CashIn(qint64 sum) override;
    QDomDocument CashOut(qint64 sum) override;
    QDomDocument GetNotClearedSumma() override;
    // Sums, discount and taxes are logged as given, with no range or total check.
    QDomDocument CloseCheck(qint64 cash, const QString &text, qint16 discount, qint64 sum2,
                            qint64 sum3, qint64 sum4, qint8 tax1, qint8 tax2, qint8 tax3,
                            qint8 tax4) override;
    QDomDocument CloseCheckV2(const QString &text, quint8 taxSystem, quint8 reserved, qint64 cash,
                              qint64 electronic, qint64 prepayment, qint64 postpayment,
                              qint64 counterProvision) override;
    QDomDocument DiscountCheck(qint64 sum, const QString &text, qint8 tax1, qint8 tax2,
                               qint8 tax3, qint8 tax4) override;
    QDomDocument ChancelCheck() override;
    QDomDocument SubTotal() override;
    QDomDocument RepeatDocument() override;
    QDomDocument ContinuePrint() override;
    QDomDocument PrintTextLineBold(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument PrintTextLine(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument PrintTextLineLong(const QString &text, QKkmDefines::DocumentType doc) override;
    QDomDocument OpenCashBox(quint8 box) override;
    QDomDocument PrintTextLineFont(const QString &text, QKkmDefines::DocumentType doc,
                                   quint8 font) override;
    // The dots reach the log as hex digits, two per byte.
    QDomDocument LoadImageLine(quint8 line, const QByteArray &dots) override;
    QDomDocument PrintImage(quint8 firstLine, quint8 lastLine) override;
    QDomDocument OpenSession() override;
    QDomDocument OpenSessionFN() override;
    QDomDocument SetTLV(quint16 tag, quint16 type, const QByteArray &value) override;
    QDomDocument StartDoCorrectionCheck() override;
    QDomDocument CorrectionCheck(qint64 sum, QKkmDefines::DocTypeCheck type) override;
    QDomDocument OpenCheck(const QString &cashier, QKkmDefines::DocTypeCheck type,
                           bool print) override;
    QDomDocument GetLastFiscalDocID() override;
    QDomDocument GetFiskalMarkById(quint32 docNumber) override;
    QDomDocument Get_num_sale_check() override;
    QDomDocument Get_num_returnsale_check() override;
    QDomDocument Get_num_buy_check() override;
    QDomDocument Get_num_returnbuy_check() override;
    QDomDocument PrintClishe() override;
    QDomDocument PrintReklama() override;
    QDomDocument PrintQR(const QString &data) override;
    // The one operation whose reply element depends on an argument: the type selects it.
    QDomDocument FiskalOperation(OperationType type, const QString &text, qint64 quantity,
                                 qint64 price, qint8 department, qint8 tax, qint8 positionType,
                                 qint8 paymentType) override;
    void setUserPassword(quint32 password) override;
    QString getPluginInfo() override;
    QString getPluginType() override;
    // Any text is accepted and kept for this object alone.
    void setPluginMode(const QString &mode) override;
    QString getPluginMode() override;
    void checkPortState() override;

private:
    // Takes the reply's element and the logged operation apart because they are not the same for
    // all methods. Without args the log line is the operation name alone.
    QDomDocument answer(const QString &element, const QString &operation,
                        const QStringList &args = {});

    // What getPluginMode() returns until the first setPluginMode(); init doesn't touch it.
    QString mode_ = QStringLiteral("Native.Mode");
};
