/*
 * Holds the register state in public fields that slotParseAnswer() or the setters fill and the
 * export slots write out. The setters just store a value: they emit no signal and write no file,
 * so a caller that wants the files updated must call an export slot afterwards.
 */
#pragma once
// What the device server's answers tell about the register: money registers,
// the not-cleared sum, the device status. Exported into the work folder, and
// turned into the task files that follow from the status.

#include <QDomDocument>
#include <QObject>
#include <QString>

class QKkmValues : public QObject
{
    Q_OBJECT
public:
    explicit QKkmValues(QString workDir, QObject *parent = nullptr);

    qint64 getKkmValue() const;
    void setDefaultValues();
    QString registrySummary() const;

    // Used without a trailing slash; the methods append "/" and the file name.
    QString workDir;
    // This and the next seven amounts are in kopecks; returns are stored as positive numbers and
    // subtracted when totals are formed.
    qint64 sale = 0;
    qint64 saleReturn = 0;
    qint64 credit = 0;
    qint64 creditReturn = 0;
    qint64 card = 0;
    qint64 cardReturn = 0;
    qint64 tara = 0;
    qint64 taraReturn = 0;
    // -1 stands for not yet reported, as with lastClosedSession, which keeps it apart from a real
    // 0.
    qint64 notClearedSumma = -1;
    qint64 lastClosedSession = -1;
    qint64 currentDocNumber = 0;
    QString kkmStatus;
    bool isOnline = false;
    bool isSessionClosed = false;

signals:
    void sigRegistryUpdated(QString);
    // Emitted when a status brings a document number other than the stored one.
    void sigNeedUpdateRegisters();

public slots:
    void slotParseAnswer(QDomDocument answer);

    void setRegMoneySale(quint64 value) { sale = qint64(value); }
    void setRegMoneySaleReturn(quint64 value) { saleReturn = qint64(value); }
    void setRegMoneyCredit(quint64 value) { credit = qint64(value); }
    void setRegMoneyCreditReturn(quint64 value) { creditReturn = qint64(value); }
    void setRegMoneyCard(quint64 value) { card = qint64(value); }
    void setRegMoneyCardReturn(quint64 value) { cardReturn = qint64(value); }
    void setRegMoneyTara(quint64 value) { tara = qint64(value); }
    void setRegMoneyTaraReturn(quint64 value) { taraReturn = qint64(value); }
    void setNotClearedsumma(quint64 value) { notClearedSumma = qint64(value); }
    void setKkmStatus(QString text) { kkmStatus = text; }

    void slotExportToFileINI();
    void slotExportToFile();
    void slotExportToFileStatus();
    void slotSendReqNotClearedSumma();

private slots:
    void slotSendZReport();
    void slotSendOpenSession();
};
