#pragma once
// The plug-in's picture of the register: answer parsers, device error texts,
// and the status as answer attributes and as HTML for the status window.

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTime>

class QKkmVaviza_State : public QObject
{
    Q_OBJECT
public:
    // Three numbers of the session-opening and correction answers.
    struct FiscalTriple {
        quint32 first = 0; // session number or receipt number (16 bits on the wire)
        quint32 fiscalDocNumber = 0;
        quint32 fiscalSign = 0;
    };

    static constexpr int FullStateSize = 51;

    explicit QKkmVaviza_State(QObject *parent = nullptr);

    static QString getErrorText(quint8 code);

    // Each parser writes the device error code and its text; a frame too short
    // for the value gives 0. Nothing is read beyond the frame's last data byte.
    void parseSimpleAnswer(const QByteArray &answer, int &code, QString &text) const;
    quint16 parseCashInOut(const QByteArray &answer, int &code, QString &text) const;
    quint16 parseOperRegAnswer(const QByteArray &answer, int &code, QString &text) const;
    quint64 parseMoneyRegAnswer(const QByteArray &answer, int &code, QString &text) const;
    quint64 parseGetNotClearedSummaAnswer(const QByteArray &answer, int &code, QString &text) const;
    quint64 parseSubTotalAnswer(const QByteArray &answer, int &code, QString &text) const;
    FiscalTriple parseOpenSessionFN(const QByteArray &answer, int &code, QString &text) const;
    FiscalTriple parseCorrectionCheck(const QByteArray &answer, int &code, QString &text) const;
    quint32 parseFN_GetDocIdFromStatusFN(const QByteArray &answer, int &code, QString &text);
    quint32 parseFN_GetFiskalMarkFromGetDocById(const QByteArray &answer, int &code,
                                                QString &text) const;
    void parseFullState(const QByteArray &answer, int &code, QString &text);

    void parseFlagsFR(quint16 flags);
    void parseModeFR(quint8 mode);

    QMap<QString, QString> getStatusAsMap() const;
    QString getStatusMessageHTML() const;

    bool isOnline = false;
    quint8 deviceErrorCode = 0;
    quint8 operatorNumber = 0;
    quint8 numberFR = 0;
    quint8 modeFR = 0;
    quint8 subModeFR = 0;
    quint8 portFR = 0;
    quint8 flagsFiscalMemory = 0;
    quint8 countRefiscalizations = 0;
    quint8 countLeftRefiscalizations = 0;
    quint8 modeState = 0;
    quint8 modeNumber = 0;
    quint16 buildSoftFR = 0;
    quint16 flagsFR = 0;
    quint16 currentDocNumber = 0;
    quint16 buildSoftFiscalMemory = 0;
    quint16 numberLastClousedSession = 0;
    quint16 countFreeRecordsInFiscalMemory = 0;
    quint32 serialNumber = 0;
    quint32 lastFiscalDocNumber = 0;
    quint64 inn = 0;
    QString versionSoftFR;
    QString versionSoftFiscalMemory;
    QDate dateSoftFR;
    QDate dateSoftFiscalMemory;
    QDate dateFR;
    QTime timeFR;

    bool isRollOperationJournalPresent = false;
    bool isRollCheckTapePresent = false;
    bool isUpperSensorPresent = false;
    bool isLowerSensorPresent = false;
    bool isDecimalPointPosition = false;
    bool isEklzPresent = false;
    bool isOpticalSensorOperationJournal = false;
    bool isOpticalSensorCheckTape = false;
    bool isLeverThermalHeadControlTape = false;
    bool isLeverThermalHeadCheckTape = false;
    bool isCapOpen = false;
    bool isMoneyBoxOpen = false;
    bool isErrorRightSensor = false;
    bool isErrorLeftSensor = false;
    bool isEklzFull = false;
    bool isBufferNotEmpty = false;

private:
    // Flag fields in bit order, with their map keys.
    struct FlagField {
        const char *key;
        bool QKkmVaviza_State::*field;
    };
    static const FlagField flagFields[16];
};
