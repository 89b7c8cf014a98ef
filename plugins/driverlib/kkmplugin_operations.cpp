// The status query and the operations of KkmPlugin, each one run of driver
// calls through runOperation.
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
    std::vector<wchar_t> buffer(KkmPluginDevice::DescriptionSize, L'\0');
    (driver.*getter)(buffer.data(), KkmPluginDevice::DescriptionSize);
    buffer.back() = L'\0';
    bool ok = false;
    const qint64 number = QString::fromWCharArray(buffer.data()).trimmed().toLongLong(&ok, 10);
    return ok ? number : 0;
}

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
        regn.put_RegisterNumber(RegisterIdentity);
        regn.GetRegister();
        kkmState.inn = numberFrom(regn, &Nox::Regn::IRegn::get_INN);

        regn.GetStatus();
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
        value = 0;
        regn.get_DrawerOpened(&value);
        kkmState.isMoneyBoxOpen = value != 0;

        value = 0;
        regn.get_SessionOpened(&value);
        kkmState.isSessionOpen = qint8(value & 0xFF);
        if (value == 0) {
            kkmState.modeFR = QKkmVaviza_State::ShiftClosed;
        } else {
            regn.put_RegisterNumber(RegisterShiftDeadline);
            regn.GetRegister();
            const QDateTime deadline = registerDateTime(regn);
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

QDomDocument KkmPluginDevice::Beep()
{
    return runOperation(QStringLiteral("ГУДОК"), QStringLiteral("Beep"),
                        [](Nox::Regn::IRegn &regn, QMap<QString, QString> &) { regn.Beep(); });
}

// Offered by neither the driver nor the register.
QDomDocument KkmPluginDevice::getMoneyReg(qint64) { return unsupported(QStringLiteral("getMoneyReg")); }
QDomDocument KkmPluginDevice::getOperReg(qint64) { return unsupported(QStringLiteral("getOperReg")); }
QDomDocument KkmPluginDevice::CorrectionCheck(qint64, QKkmDefines::DocTypeCheck) { return unsupported(QStringLiteral("CorrectionCheck")); }
QDomDocument KkmPluginDevice::StartDoCorrectionCheck() { return unsupported(QStringLiteral("StartDoCorrectionCheck")); }
QDomDocument KkmPluginDevice::OpenSessionFN() { return unsupported(QStringLiteral("OpenSessionFN")); }
QDomDocument KkmPluginDevice::ContinuePrint() { return unsupported(QStringLiteral("ContinuePrint")); }
QDomDocument KkmPluginDevice::LoadImageLine(quint8, const QByteArray &) { return unsupported(QStringLiteral("LoadImage")); }
QDomDocument KkmPluginDevice::PrintImage(quint8, quint8) { return unsupported(QStringLiteral("PrintImage")); }

// Receipts, reports, cash, counters and printing are not offered yet: each
// refuses, so no client takes a skipped operation for one done.
QDomDocument KkmPluginDevice::CutCheck(bool) { return unsupported(QStringLiteral("CutCheck")); }
QDomDocument KkmPluginDevice::FeedDocument(qint8, QKkmDefines::DocumentType) { return unsupported(QStringLiteral("FeedDocument")); }
QDomDocument KkmPluginDevice::XReport() { return unsupported(QStringLiteral("XReport")); }
QDomDocument KkmPluginDevice::ZReport() { return unsupported(QStringLiteral("ZReport")); }
QDomDocument KkmPluginDevice::SectionReport() { return unsupported(QStringLiteral("SectionsReport")); }
QDomDocument KkmPluginDevice::CashIn(qint64) { return unsupported(QStringLiteral("CashIn")); }
QDomDocument KkmPluginDevice::CashOut(qint64) { return unsupported(QStringLiteral("CashOut")); }
QDomDocument KkmPluginDevice::GetNotClearedSumma() { return unsupported(QStringLiteral("GetNotClearedSumma")); }
QDomDocument KkmPluginDevice::CloseCheck(qint64, const QString &, qint16, qint64, qint64, qint64, qint8, qint8, qint8, qint8) { return unsupported(QStringLiteral("CloseCheck")); }
QDomDocument KkmPluginDevice::CloseCheckV2(const QString &, quint8, quint8, qint64, qint64, qint64, qint64, qint64) { return unsupported(QStringLiteral("CloseCheckV2")); }
QDomDocument KkmPluginDevice::DiscountCheck(qint64, const QString &, qint8, qint8, qint8, qint8) { return unsupported(QStringLiteral("DiscountCheck")); }
QDomDocument KkmPluginDevice::ChancelCheck() { return unsupported(QStringLiteral("ChancelCheck")); }
QDomDocument KkmPluginDevice::SubTotal() { return unsupported(QStringLiteral("SubTotal")); }
QDomDocument KkmPluginDevice::RepeatDocument() { return unsupported(QStringLiteral("RepeatDocument")); }
QDomDocument KkmPluginDevice::PrintTextLine(const QString &, QKkmDefines::DocumentType) { return unsupported(QStringLiteral("PrintTextLine")); }
QDomDocument KkmPluginDevice::PrintTextLineLong(const QString &, QKkmDefines::DocumentType) { return unsupported(QStringLiteral("PrintTextLineLong")); }
QDomDocument KkmPluginDevice::OpenCashBox(quint8) { return unsupported(QStringLiteral("OpenCashBox")); }
QDomDocument KkmPluginDevice::PrintTextLineFont(const QString &, QKkmDefines::DocumentType, quint8) { return unsupported(QStringLiteral("PrintTextLineFont")); }
QDomDocument KkmPluginDevice::PrintTextLineBold(const QString &, QKkmDefines::DocumentType) { return unsupported(QStringLiteral("PrintTextLineBold")); }
QDomDocument KkmPluginDevice::OpenSession() { return unsupported(QStringLiteral("OpenSession")); }
QDomDocument KkmPluginDevice::SetTLV(quint16, quint16, const QByteArray &) { return unsupported(QStringLiteral("SetTLV")); }
QDomDocument KkmPluginDevice::OpenCheck(const QString &, QKkmDefines::DocTypeCheck, bool) { return unsupported(QStringLiteral("OpenCheck")); }
QDomDocument KkmPluginDevice::GetLastFiscalDocID() { return unsupported(QStringLiteral("GetLastFdId")); }
QDomDocument KkmPluginDevice::GetFiskalMarkById(quint32) { return unsupported(QStringLiteral("GetFiskalMarkById")); }
QDomDocument KkmPluginDevice::Get_num_sale_check() { return unsupported(QStringLiteral("GetNumSaleCheck")); }
QDomDocument KkmPluginDevice::Get_num_returnsale_check() { return unsupported(QStringLiteral("GetNumReturnSaleCheck")); }
QDomDocument KkmPluginDevice::Get_num_buy_check() { return unsupported(QStringLiteral("GetNumBuyCheck")); }
QDomDocument KkmPluginDevice::Get_num_returnbuy_check() { return unsupported(QStringLiteral("GetNumReturnBuyCheck")); }
QDomDocument KkmPluginDevice::PrintClishe() { return unsupported(QStringLiteral("PrintClishe")); }
QDomDocument KkmPluginDevice::PrintReklama() { return unsupported(QStringLiteral("PrintReklama")); }
QDomDocument KkmPluginDevice::PrintQR(const QString &) { return unsupported(QStringLiteral("PrintQR")); }
QDomDocument KkmPluginDevice::FiskalOperation(OperationType, const QString &, qint64, qint64, qint8, qint8, qint8, qint8) { return unsupported(QStringLiteral("FiskalOperation")); }
