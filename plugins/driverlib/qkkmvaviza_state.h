#pragma once
// The plug-in's picture of the register as the status query read it: the
// answer attributes of getDeviceStatus and the HTML of the status window.

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTime>

class QKkmVaviza_State : public QObject
{
    Q_OBJECT
public:
    // Shift states of modeFR.
    enum ShiftMode { ShiftOpen = 2, ShiftExpired = 3, ShiftClosed = 4 };

    explicit QKkmVaviza_State(QObject *parent = nullptr);

    // Only "isOnline" while the register is not reached.
    QMap<QString, QString> getStatusAsMap() const;
    QString getStatusMessageHTML() const;

    bool isOnline = false;
    // The driver's result code whole: a register's own code below -128 must
    // not wrap round into a success.
    int deviceErrorCode = 0;
    qint8 modeFR = 0;
    qint8 isSessionOpen = 0;
    qint32 currentDocNumber = 0;
    qint64 serialNumber = 0;
    qint64 inn = 0;
    QDate dateFR;
    QTime timeFR;
    bool isRollCheckTapePresent = false;
    bool isOpticalSensorCheckTape = false;
    bool isCapOpen = false;
    bool isMoneyBoxOpen = false;

    // Day and month names of the status page.
    QLocale locale = QLocale::system();
};
