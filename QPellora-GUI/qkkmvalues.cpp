/*
 * Keeps the last known register state and mirrors it into files under workDir. slotParseAnswer()
 * is the entry: it takes money registers and the not-cleared sum from accepted answers, and the
 * device status from any answer that has one. Each change is exported through
 * slotExportToFileINI(). A status can also trigger follow-up work, written as small task files: a
 * request for the not-cleared sum, a Z report or the opening of a session.
 */
#include "qkkmvalues.h"

#include <QDebug>
#include <QDir>
#include <QSettings>

#include "osettings.h"
#include "qstablexml.h"
#include "xfiles.h"

namespace {

// The Vaviza-M modes "Открытая смена, 24 часа кончились." and "Закрытая смена.".
const int modeShiftExpired = 3;
const int modeShiftClosed = 4;

qint64 number(const QDomElement &element, const char *attribute)
{
    // A missing, empty or non-numeric attribute counts as 0; surrounding blanks are ignored, so "
    // 42 " gives 42.
    return element.attribute(QLatin1String(attribute), QStringLiteral("0")).trimmed().toLongLong();
}

QString money(qint64 kopecks)
{
    // %g drops trailing zeros: 12350 kopecks give "123.5" and 10000 give "100".
    return QString::asprintf("%g", double(kopecks) / 100.0);
}

} // namespace

QKkmValues::QKkmValues(QString workDir, QObject *parent)
    : QObject(parent)
    , workDir(workDir)
{
}

qint64 QKkmValues::getKkmValue() const
{
    // Sales of all four kinds less their returns, in kopecks: sale 1000, credit 500 and saleReturn
    // 200 give 1300.
    return sale + credit + card + tara - saleReturn - creditReturn - cardReturn - taraReturn;
}

void QKkmValues::setDefaultValues()
{
    // The texts and flags from the last status (kkmStatus, isOnline, isSessionClosed) are left as
    // they are.
    sale = saleReturn = credit = creditReturn = card = cardReturn = tara = taraReturn = 0;
    currentDocNumber = 0;
    notClearedSumma = -1;
    lastClosedSession = -1;
}

QString QKkmValues::registrySummary() const
{
    // Each figure is net of returns. Their sum is the same amount as getKkmValue(), shown in
    // roubles.
    const qint64 cash = sale - saleReturn;
    const qint64 onCredit = credit - creditReturn;
    const qint64 inTara = tara - taraReturn;
    const qint64 byCard = card - cardReturn;
    return QStringLiteral("В кассе НАЛИЧНЫМИ %1, КРЕДИТОМ %2, ТАРОЙ %3, КАРТАМИ %4. ВСЕГО = %5")
        .arg(money(cash), money(onCredit), money(inTara), money(byCard),
             money(cash + onCredit + inTara + byCard));
}

void QKkmValues::slotParseAnswer(QDomDocument answer)
{
    qDebug() << "void QKkmValues::slotParseAnswer(QDomDocument)";
    if (answer.toString().isEmpty()) {
        // An empty answer means the device is offline. The registers and the last status are kept,
        // but the file is rewritten so that is_online changes there.
        isOnline = false;
        slotExportToFileINI();
        return;
    }
    const QDomElement root = answer.documentElement();
    const QDomElement error = root.firstChildElement(QStringLiteral("error"));
    bool idOk = false;
    // toInt() also returns 0 for a missing or unreadable id; idOk keeps such an answer from
    // passing as accepted.
    const int errorId = error.attribute(QStringLiteral("id")).trimmed().toInt(&idOk);
    // A refused command says nothing about the registers: the last known values stay.
    const bool accepted = !error.isNull() && idOk && errorId == 0;

    if (accepted) {
        const QDomElement reg = root.firstChildElement(QStringLiteral("getMoneyReg"));
        if (!reg.isNull()) {
            const qint64 value = number(reg, "Value");
            // One answer carries one register, chosen by idReg: 193 with Value 5000 sets sale to
            // 5000 and leaves the rest. An unknown id changes nothing, yet the summary is still
            // emitted and exported.
            switch (number(reg, "idReg")) {
            case 193: sale = value; break;
            case 195: saleReturn = value; break;
            case 197: credit = value; break;
            case 199: creditReturn = value; break;
            case 201: tara = value; break;
            case 203: taraReturn = value; break;
            case 205: card = value; break;
            case 207: cardReturn = value; break;
            default: break;
            }
            emit sigRegistryUpdated(registrySummary());
            slotExportToFileINI();
        }
        const QDomElement notCleared = root.firstChildElement(QStringLiteral("GetNotClearedSumma"));
        if (!notCleared.isNull()) {
            notClearedSumma = number(notCleared, "Value");
            slotExportToFileINI();
        }
    }

    // Read whether or not the command was accepted, since it does not depend on the error id.
    const QDomElement status = root.firstChildElement(QStringLiteral("getDeviceStatus"));
    if (status.isNull())
        return;
    // The text of the whole answer is kept, not just the status element.
    kkmStatus = QStableXml::toString(answer, 1);
    lastClosedSession = number(status, "numberLastClousedSession");
    const qint64 docNumber = number(status, "currentDocNumber");
    // A new document number means that money may have moved. Starting from 0, a status with 17
    // emits the signal, and a second one with 17 does not. The signal goes out before the new
    // number is stored.
    if (docNumber != currentDocNumber)
        emit sigNeedUpdateRegisters();
    currentDocNumber = docNumber;
    isOnline = number(status, "isOnline") != 0;
    const qint64 mode = number(status, "modeFR");
    isSessionClosed = mode == modeShiftClosed;
    // The other plug-in reports the shift itself.
    if (status.hasAttribute(QStringLiteral("isSessionOpen")))
        isSessionClosed = number(status, "isSessionOpen") == 0;

    const OSettings settings;
    if (isOnline && isSessionClosed && !settings.isOldFR)
        slotSendReqNotClearedSumma();
    slotExportToFileINI();
    // Both automatic steps go by modeFR, not by isSessionClosed. An expired shift is first closed
    // by the Z report and then opened again; a closed one needs just the opening.
    if (mode == modeShiftExpired && settings.isAutoZReport) {
        slotSendZReport();
        slotSendOpenSession();
    }
    if (mode == modeShiftClosed && settings.isAutoZReport)
        slotSendOpenSession();
}

void QKkmValues::slotExportToFileINI()
{
    // Pairs each key with a member pointer, so a new number needs one more row. Card is section 3
    // and tara is section 4, unlike the order in registrySummary().
    static const struct {
        const char *key;
        qint64 QKkmValues::*value;
    } numbers[] = {
        {"kkm_registers/section_1_sale", &QKkmValues::sale},
        {"kkm_registers/section_1_sale_return", &QKkmValues::saleReturn},
        {"kkm_registers/section_2_sale", &QKkmValues::credit},
        {"kkm_registers/section_2_sale_return", &QKkmValues::creditReturn},
        {"kkm_registers/section_3_sale", &QKkmValues::card},
        {"kkm_registers/section_3_sale_return", &QKkmValues::cardReturn},
        {"kkm_registers/section_4_sale", &QKkmValues::tara},
        {"kkm_registers/section_4_sale_return", &QKkmValues::taraReturn},
        {"kkm_info/not_cleared_summa", &QKkmValues::notClearedSumma},
        {"kkm_info/last_closed_sid", &QKkmValues::lastClosedSession},
        {"kkm_info/last_doc_number", &QKkmValues::currentDocNumber},
    };
    QDir().mkpath(workDir);
    QSettings ini(workDir + QStringLiteral("/kkmInfo.ini"), QSettings::IniFormat);
    for (const auto &number : numbers)
        ini.setValue(QLatin1String(number.key), this->*number.value);
    ini.setValue(QStringLiteral("kkm_info/is_online"), isOnline);
    ini.setValue(QStringLiteral("kkm_info/is_session_closed"), isSessionClosed);
    ini.setValue(QStringLiteral("kkm_info/status_xml"), kkmStatus);
    ini.sync();
}

void QKkmValues::slotExportToFile()
{
    const QString answers = workDir + QStringLiteral("/Answers");
    QDir().mkpath(answers);
    // Nine values in fixed order, separated by semicolons. Despite its name the file has no INI
    // keys, and it lies in Answers, apart from the one slotExportToFileINI() writes.
    const QString line = QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8;%9")
                             .arg(QString::number(sale), QString::number(saleReturn), QString::number(credit),
                                  QString::number(creditReturn), QString::number(card),
                                  QString::number(cardReturn), QString::number(tara),
                                  QString::number(taraReturn), QString::number(notClearedSumma));
    XFiles::writeWhole(answers + QStringLiteral("/kkmInfo.ini"), line.toLocal8Bit());
}

void QKkmValues::slotExportToFileStatus()
{
    XFiles::writeWhole(workDir + QStringLiteral("/Answers/kkmStatus.txt"), kkmStatus.toUtf8());
}

void QKkmValues::slotSendReqNotClearedSumma()
{
    // A task file directly in workDir; the file of the same name in Answers holds the status text.
    XFiles::writeWhole(workDir + QStringLiteral("/kkmStatus.txt"), QByteArrayLiteral("a;"));
}

void QKkmValues::slotSendZReport()
{
    XFiles::writeWhole(workDir + QStringLiteral("/autoZReport.txt"), QByteArrayLiteral("z;"));
}

void QKkmValues::slotSendOpenSession()
{
    const OSettings settings;
    // The model decides both file name and command format: 0 and 1 take the first branch, 2 and
    // above the second.
    if (settings.kkmModelId <= 1)
        XFiles::writeWhole(workDir + QStringLiteral("/autoSessionOpen.txt"), QByteArrayLiteral("open_session;"));
    else
        XFiles::writeWhole(workDir + QStringLiteral("/autoSessionOpen2.txt"),
                           QStringLiteral("b;0;Контроль открытия смены;\ng;\n").toUtf8());
}
