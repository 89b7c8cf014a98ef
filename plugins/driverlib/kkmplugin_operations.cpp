// The status query (receipts, reports and printing have files of their own).
#include "kkmplugin.h"

#include <QtDebug>
#include <vector>

#include "../common/qcontrolprotocol.h"
#include "iregn.h"

namespace {

// Register numbers of the status query.
constexpr int RegisterIdentity = 27;
constexpr int RegisterShiftDeadline = 18;
constexpr int SelectMode = 0;

// A text getter's value as a decimal number; 0 when it is none.
qint64 numberFrom(Nox::Regn::IRegn &driver, int (Nox::Regn::IRegn::*getter)(wchar_t *, int))
{
    // Zero-filled, so a getter that writes nothing leaves an empty text, the conversion below
    // fails and the result is 0.
    std::vector<wchar_t> buffer(KkmPluginDevice::DescriptionSize, L'\0');
    (driver.*getter)(buffer.data(), KkmPluginDevice::DescriptionSize);
    // fromWCharArray reads up to the terminator, so the last place is forced to zero in case the
    // getter filled the whole buffer.
    buffer.back() = L'\0';
    bool ok = false;
    const qint64 number = QString::fromWCharArray(buffer.data()).trimmed().toLongLong(&ok, 10);
    return ok ? number : 0;
}

// Takes whatever date and time the driver holds at the moment, so the command before it decides
// the meaning: the clock after GetStatus, the shift deadline after GetRegister.
QDateTime registerDateTime(Nox::Regn::IRegn &driver)
{
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    driver.get_Date(&day, &month, &year);
    driver.get_Time(&hour, &minute, &second);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

} // namespace

QDomDocument KkmPluginDevice::GetStatus()
{
    const QString element = QStringLiteral("getDeviceStatus");
    int code = 0;
    QString text;
    auto query = [&](Nox::Regn::IRegn &regn) {
        kkmState.isOnline = true;
        enterMode(regn, SelectMode);
        // The number must be set before GetRegister, and the getter then picks the value up. None
        // of these results is examined; the answer's code comes from GetStatus alone.
        regn.put_RegisterNumber(RegisterIdentity);
        regn.GetRegister();
        kkmState.inn = numberFrom(regn, &Nox::Regn::IRegn::get_INN);

        regn.GetStatus();
        // Must follow GetStatus directly: a driver call in between could put its own result in
        // place of the query's.
        readStatus(regn, code, text);
        kkmState.deviceErrorCode = code;
        // A register's refusal is a failure too, whatever the code's width.
        kkmState.isOnline = code == 0;
        // The status command is what fills the serial number.
        kkmState.serialNumber = numberFrom(regn, &Nox::Regn::IRegn::get_SerialNumber);

        int number = 0;
        regn.get_CheckNumber(&number);
        kkmState.currentDocNumber = number;
        const QDateTime clock = registerDateTime(regn);
        kkmState.dateFR = clock.date();
        kkmState.timeFR = clock.time();

        int value = 0;
        regn.get_CoverOpened(&value);
        kkmState.isCapOpen = value != 0;
        // Cleared before each getter, so one that leaves its argument untouched reads as "no" and
        // not as the previous answer.
        value = 0;
        regn.get_DrawerOpened(&value);
        kkmState.isMoneyBoxOpen = value != 0;

        value = 0;
        regn.get_SessionOpened(&value);
        kkmState.isSessionOpen = qint8(value & 0xFF);
        if (value == 0) {
            kkmState.modeFR = QKkmVaviza_State::ShiftClosed;
        } else {
            // The deadline comes through the same date and time getters as the clock, which
            // therefore had to be read before this GetRegister.
            regn.put_RegisterNumber(RegisterShiftDeadline);
            regn.GetRegister();
            const QDateTime deadline = registerDateTime(regn);
            // Expired from one full second past the deadline: with a deadline of 12:00:00, a clock
            // of 12:00:00 gives 0 and the shift is open, 12:00:01 gives 1 and it has expired.
            // secsTo gives 0 for an invalid date, which also counts as open.
            if (deadline.secsTo(clock) >= 1) {
                kkmState.modeFR = QKkmVaviza_State::ShiftExpired;
                qCritical() << "Обратите внимание: СМЕНА ИСТЕКЛА!";
            } else {
                kkmState.modeFR = QKkmVaviza_State::ShiftOpen;
            }
        }

        value = 0;
        regn.get_OutOfPaper(&value);
        kkmState.isRollCheckTapePresent = value == 0;
        kkmState.isOpticalSensorCheckTape = value == 0;
    };

    qCritical() << "Команда <ПОЛУЧИТЬ СТАТУС>";
    if (openPort() != 0) {
        kkmState.isOnline = false;
        // The state of the last query goes out with the no-link answer, only isOnline being
        // changed.
        return noLink(element, kkmState.getStatusAsMap());
    }
    try {
        query(*driver);
    } catch (const std::exception &e) {
        kkmState.isOnline = false;
        return exceptionAnswer(element, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        kkmState.isOnline = false;
        return exceptionAnswer(element, QString());
    }
    lastCommandTime = now();
    return QControlProtocol::compileAnswerByRequest(QString::number(code), text, element, kkmState.getStatusAsMap());
}
