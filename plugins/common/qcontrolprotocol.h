#pragma once
// The control envelope: one small XML document per request and per answer.
//   request: <ControlProtocol messageType="request"><Cmd attr="..."/></ControlProtocol>
//   answer:  <ControlProtocol messageType="answer"><error id="0" text="..."/><Cmd .../></ControlProtocol>

#include <QDomDocument>
#include <QMap>
#include <QObject>
#include <QString>

class QControlProtocol : public QObject
{
    Q_OBJECT
public:
    // Command numbers of the request elements; 24 has no element.
    enum kkmCommandType {
        cmdGetDeviceStatus = 0,
        cmdBeep = 1,
        cmdGetMoneyReg = 2,
        cmdGetOperReg = 3,
        cmdCutCheck = 4,
        cmdFeedDocument = 5,
        cmdXReport = 6,
        cmdZReport = 7,
        cmdSectionsReport = 8,
        cmdGetNotClearedSumma = 9,
        cmdSale = 10,
        cmdBuy = 11,
        cmdReturnSale = 12,
        cmdReturnBuy = 13,
        cmdCashIn = 14,
        cmdCashOut = 15,
        cmdChancelCheck = 16,
        cmdCloseCheck = 17,
        cmdSubTotal = 18,
        cmdContinuePrint = 19,
        cmdPrintTextLine = 20,
        cmdPrintTextLineLong = 21,
        cmdRepeatDocument = 22,
        cmdDiscountCheck = 23,
        cmdNoElement = 24,
        cmdLoadImage = 25,
        cmdPrintImage = 26,
        cmdOpenCashBox = 27,
        cmdPrintTextLineFont = 28,
        cmdPrintTextLineBold = 29,
        cmdOpenSession = 30,
        cmdOpenSessionFN = 31,
        cmdSetTLV = 32,
        cmdStartDoCorrectionCheck = 33,
        cmdCorrectionCheck = 34,
        cmdOpenCheck = 35,
        cmdGetLastFdId = 36,
        cmdGetFiskalMarkById = 37,
        cmdGetNumSaleCheck = 38,
        cmdGetNumReturnSaleCheck = 39,
        cmdGetNumBuyCheck = 40,
        cmdGetNumReturnBuyCheck = 41,
        cmdPrintClishe = 42,
        cmdPrintReklama = 43,
        cmdSetPrinterEnable = 44,
        cmdPrintQR = 45,
        cmdCloseCheckV2 = 46,
        cmdUnknown = -1, // no element matched, or the envelope was refused
    };
    Q_ENUM(kkmCommandType)

    // One parsed request.
    struct kkmCommand {
        int type = cmdUnknown;
        QMap<QString, QString> params;
        bool isValid = true;
    };

    // One parsed answer. The id is kept whole: a register or server code
    // above 255 must never wrap round to 0, which reads as success.
    struct answerByCommand {
        QString command;
        int errorId = 0;
        QString errorText;
        QMap<QString, QString> values;
    };

    QControlProtocol();

    static QDomDocument compileRequest(const QString &command, const QMap<QString, QString> &params);
    static QDomDocument compileRequest(const QString &command);
    static QDomDocument compileAnswerByRequest(const QString &id, const QString &text,
                                               const QString &command,
                                               const QMap<QString, QString> &values);
    static QDomDocument compileAnswerByRequest(const QString &id, const QString &text,
                                               const QString &command);
    static answerByCommand parseAnswer(const QDomDocument &answer);
};
