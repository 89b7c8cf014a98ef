#pragma once
// The one interface through which the device server drives a register.
// Plug-ins derive from QObject first and KkmPlugin second and declare the
// interface with Q_INTERFACES(KkmPlugin); the server casts to it by
// KkmPlugin_iid only, so a plug-in built against another contract is refused.

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QtPlugin>

#include "qkkmdefines.h"

#define KkmPlugin_iid "zelmarsoft.example-kkmplugin/0.1"

class KkmPlugin
{
public:
    // Kind of a receipt item for FiskalOperation.
    enum OperationType {
        opSale = 1,
        opReturnSale = 2,
        opBuy = 3,
        opReturnBuy = 4,
    };

    // Every command answers with the control envelope of QControlProtocol.
    virtual bool init(QDomDocument &configuration) = 0;
    virtual QDomDocument GetStatus() = 0;
    virtual QDomDocument Beep() = 0;
    virtual QDomDocument getMoneyReg(qint64 reg) = 0;
    virtual QDomDocument getOperReg(qint64 reg) = 0;
    virtual QDomDocument CutCheck(bool fullCut) = 0;
    virtual QDomDocument FeedDocument(qint8 lines, QKkmDefines::DocumentType doc) = 0;
    virtual QDomDocument XReport() = 0;
    virtual QDomDocument ZReport() = 0;
    virtual QDomDocument SectionReport() = 0;
    virtual QDomDocument CashIn(qint64 sum) = 0;
    virtual QDomDocument CashOut(qint64 sum) = 0;
    virtual QDomDocument GetNotClearedSumma() = 0;
    virtual QDomDocument CloseCheck(qint64 cash, const QString &text, qint16 discount,
                                    qint64 sum2, qint64 sum3, qint64 sum4,
                                    qint8 tax1, qint8 tax2, qint8 tax3, qint8 tax4) = 0;
    // `reserved` is always 0 from the device server.
    virtual QDomDocument CloseCheckV2(const QString &text, quint8 taxSystem, quint8 reserved,
                                      qint64 cash, qint64 electronic, qint64 prepayment,
                                      qint64 postpayment, qint64 counterProvision) = 0;
    virtual QDomDocument DiscountCheck(qint64 sum, const QString &text,
                                       qint8 tax1, qint8 tax2, qint8 tax3, qint8 tax4) = 0;
    virtual QDomDocument ChancelCheck() = 0;
    virtual QDomDocument SubTotal() = 0;
    virtual QDomDocument RepeatDocument() = 0;
    virtual QDomDocument ContinuePrint() = 0;
    virtual QDomDocument PrintTextLineBold(const QString &text, QKkmDefines::DocumentType doc) = 0;
    virtual QDomDocument PrintTextLine(const QString &text, QKkmDefines::DocumentType doc) = 0;
    // Line breaks inside `text` are marked "#kkm_br#".
    virtual QDomDocument PrintTextLineLong(const QString &text, QKkmDefines::DocumentType doc) = 0;
    virtual QDomDocument OpenCashBox(quint8 box) = 0;
    virtual QDomDocument PrintTextLineFont(const QString &text, QKkmDefines::DocumentType doc,
                                           quint8 font) = 0;
    virtual QDomDocument LoadImageLine(quint8 line, const QByteArray &dots) = 0;
    virtual QDomDocument PrintImage(quint8 firstLine, quint8 lastLine) = 0;
    virtual QDomDocument OpenSession() = 0;
    virtual QDomDocument OpenSessionFN() = 0;
    virtual QDomDocument SetTLV(quint16 tag, quint16 type, const QByteArray &value) = 0;
    virtual QDomDocument StartDoCorrectionCheck() = 0;
    virtual QDomDocument CorrectionCheck(qint64 sum, QKkmDefines::DocTypeCheck type) = 0;
    virtual QDomDocument OpenCheck(const QString &cashier, QKkmDefines::DocTypeCheck type,
                                   bool print) = 0;
    virtual QDomDocument GetLastFiscalDocID() = 0;
    virtual QDomDocument GetFiskalMarkById(quint32 docNumber) = 0;
    virtual QDomDocument Get_num_sale_check() = 0;
    virtual QDomDocument Get_num_returnsale_check() = 0;
    virtual QDomDocument Get_num_buy_check() = 0;
    virtual QDomDocument Get_num_returnbuy_check() = 0;
    virtual QDomDocument PrintClishe() = 0;
    virtual QDomDocument PrintReklama() = 0;
    virtual QDomDocument PrintQR(const QString &data) = 0;
    // Prices in kopecks; the quantity as the request carried it.
    virtual QDomDocument FiskalOperation(OperationType type, const QString &text, qint64 quantity,
                                         qint64 price, qint8 department, qint8 tax,
                                         qint8 positionType, qint8 paymentType) = 0;
    virtual void setUserPassword(quint32 password) = 0;
    virtual QString getPluginInfo() = 0;
    virtual QString getPluginType() = 0;
    virtual void setPluginMode(const QString &mode) = 0;
    virtual QString getPluginMode() = 0;
    virtual void checkPortState() = 0;

protected:
    // Plug-ins live until the process ends; nobody deletes through the interface.
    ~KkmPlugin() = default;
};

Q_DECLARE_INTERFACE(KkmPlugin, KkmPlugin_iid)
