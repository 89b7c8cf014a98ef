// Reports, cash in and out, the session opening and the register's counters.
#include "kkmplugin.h"

#include <QThread>
#include <QtDebug>

#include "iregn.h"
#include "regntypes.h"

namespace {

using Nox::Regn::IRegn;
using Values = QMap<QString, QString>;

// The register prints the report after its command returned.
constexpr unsigned long XReportWaitMs = 3000;
constexpr unsigned long ZReportWaitMs = 5000;
constexpr unsigned long NoWait = 0;
// Report types.
constexpr int ZReportType = 1;
constexpr int XReportType = 2;
constexpr int SectionsReportType = 7;
// Registers read.
constexpr int NonResettableSumRegister = 14;
constexpr int ShiftTotalRegister = 12;
constexpr int LastDocumentRegister = 51;
constexpr int SessionCountersRegister = 53;
constexpr int IncomeOperation = 0;

// Holds everything that differs between the reports, so one runner serves them all. The title is
// decoded as UTF-8 because it is Cyrillic, while the element is plain ASCII and goes through
// QLatin1String. A further report needs a constant of this type and a one-line method.
struct Report {
    const char *title;
    const char *element;
    int mode;
    int type;
    unsigned long waitMs;
};

const Report xReport{"X-ОТЧЕТ", "XReport", Nox::Regn::ModeXReport, XReportType, XReportWaitMs};
const Report zReport{"Z-ОТЧЕТ", "ZReport", Nox::Regn::ModeZReport, ZReportType, ZReportWaitMs};
// Enters the same mode as the X report; the report type, 7 instead of 2, is what makes the driver
// print sections. NoWait turns the later msleep() into a pause of 0 ms.
const Report sectionsReport{"ОТЧЕТ ПО СЕКЦИЯМ", "SectionsReport", Nox::Regn::ModeXReport, SectionsReportType, NoWait};

// Passes the report to runOperation() as a callback that enters the mode, puts the type and starts
// the print, in that order. A refused type skips both the print and the pause, so the driver is
// never told to print a type left from an earlier report.
QDomDocument printReport(KkmPluginDevice &plugin, const Report &report)
{
    return plugin.runOperation(QString::fromUtf8(report.title), QLatin1String(report.element), [&](IRegn &regn, Values &) {
        plugin.enterMode(regn, report.mode);
        // Only a report under way is waited for.
        if (KkmPluginDevice::ok(regn.put_ReportType(report.type)) && KkmPluginDevice::ok(regn.Report()))
            QThread::msleep(report.waitMs);
    });
}

} // namespace

QDomDocument KkmPluginDevice::XReport() { return printReport(*this, xReport); }
QDomDocument KkmPluginDevice::ZReport() { return printReport(*this, zReport); }
QDomDocument KkmPluginDevice::SectionReport() { return printReport(*this, sectionsReport); }

QDomDocument KkmPluginDevice::CashIn(qint64 sum)
{
    return runOperation(QStringLiteral("ВНЕСЕНИЕ ДЕНЕЖНЫХ СРЕДСТВ В КАССУ"), QStringLiteral("CashIn"), [&](IRegn &regn, Values &) {
        enterMode(regn, Nox::Regn::ModeRegistration);
        // The && is used as a sequence that stops early, and its value is dropped. If the amount
        // is refused, CashIncome() is not called and cannot book whatever amount the driver held
        // before.
        ok(regn.put_Summ(toUnits(sum))) && ok(regn.CashIncome());
    });
}

QDomDocument KkmPluginDevice::CashOut(qint64 sum)
{
    return runOperation(QStringLiteral("ИЗЪЯТИЕ ДЕНЕЖНЫХ СРЕДСТВ ИЗ КАССЫ"), QStringLiteral("CashOut"), [&](IRegn &regn, Values &) {
        enterMode(regn, Nox::Regn::ModeRegistration);
        // Same sequence as in CashIn(): the withdrawal runs only once its own amount has been
        // accepted.
        ok(regn.put_Summ(toUnits(sum))) && ok(regn.CashOutcome());
    });
}

QDomDocument KkmPluginDevice::OpenSession()
{
    return runOperation(QStringLiteral("ОТКРЫТЬ СМЕНУ"), QStringLiteral("OpenSession"), [](IRegn &regn, Values &) {
        // The session opening prints the caption: no line left by an earlier operation.
        ok(regn.put_Caption(L"")) && ok(regn.OpenSession());
    });
}

// Answers the non-resettable total without the current shift, as the difference of two registers.
// With a total of 1500.00 and a shift of 200.00, toKopecks() receives 1300.00. If one step of the
// chain fails, "Money" is left out altogether, so no half-computed sum is answered.
QDomDocument KkmPluginDevice::GetNotClearedSumma()
{
    return runOperation(QStringLiteral("ЗАПРОС НЕОБНУЛЯЕМОЙ СУММЫ"), QStringLiteral("GetNotClearedSumma"), [](IRegn &regn, Values &values) {
        double total = 0.0, shift = 0.0;
        // Both reads go through the same register number and Summ properties, so the total must be
        // copied out before the second GetRegister(). The operation type is put once and serves
        // both reads.
        if (ok(regn.put_RegisterNumber(NonResettableSumRegister)) && ok(regn.put_OperationType(IncomeOperation))
            && ok(regn.GetRegister()) && ok(regn.get_Summ(&total)) && ok(regn.put_RegisterNumber(ShiftTotalRegister))
            && ok(regn.GetRegister()) && ok(regn.get_Summ(&shift)))
            values.insert(QStringLiteral("Money"), toKopecks(total - shift));
    });
}

// Reads the register's last document and answers its number, time and sign under the caller's key
// names. The asked number does not select a document; it is only compared with the one read. A
// negative value means that no particular document is asked for.
QDomDocument KkmPluginDevice::fiscalDocument(const QString &title, const QString &element, const QString &numberKey,
                                             const QString &signKey, qint64 asked)
{
    qCritical() << QStringLiteral("Команда <%1 >").arg(title);
    // Set inside the callback and read after runOnPort() has returned. It stays false when the
    // register read fails, so that the answer describing the failure is passed on instead of being
    // replaced by invalidValue().
    bool otherDocument = false;
    QDomDocument answer = runOnPort(element, [&](IRegn &regn, Values &values) {
        enterMode(regn, Nox::Regn::ModeRegistration);
        if (!ok(regn.put_RegisterNumber(LastDocumentRegister)) || !ok(regn.GetRegister()))
            return;
        // The getters below are not tested one by one, so the zeros matter: year, month and day 0
        // make an invalid QDate, and "date_time" is then answered as an empty string.
        int number = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
        double sign = 0.0;
        regn.get_DocNumber(&number);
        regn.get_Date(&day, &month, &year);
        regn.get_Time(&hour, &minute, &second);
        regn.get_Value(&sign);
        // Asking for 120 while the register's last document is 125 sets the flag; asking for 125,
        // or passing -1, does not.
        otherDocument = asked >= 0 && asked != number;
        const QDateTime when(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
        values.insert(numberKey, QString::number(number));
        values.insert(QStringLiteral("date_time"), when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
        // Ten digits: beyond a signed 32-bit number, written whole.
        values.insert(signKey, QString::number(quint64(qRound64(sign))));
    });
    // Never another document's sign.
    return otherDocument ? invalidValue(element) : answer;
}

QDomDocument KkmPluginDevice::GetLastFiscalDocID()
{
    return fiscalDocument(QStringLiteral("ПОЛУЧИТЬ ФИСКАЛЬНЫЙ НОМЕР ПОСЛЕДНЕГО ЧЕКА"), QStringLiteral("GetLastFdId"),
                          QStringLiteral("id"), QStringLiteral("fmark"), -1);
}

QDomDocument KkmPluginDevice::GetFiskalMarkById(quint32 docNumber)
{
    // Widening quint32 to qint64 keeps each possible number non-negative, so none can be mistaken
    // for the -1 that GetLastFiscalDocID() passes. Zero counts here as a real number to compare,
    // not as "the last one".
    return fiscalDocument(QStringLiteral("ПОЛУЧИТЬ ФИСКАЛЬНЫЙ ПРИЗНАК ПОСЛЕДНЕГО ЧЕКА"), QStringLiteral("GetFiskalMarkById"),
                          QStringLiteral("fiskalDocId"), QStringLiteral("fiskalMark"), qint64(docNumber));
}

// Looks up the answer element and the logged word for the receipt type, then reads the session
// number and that type's receipt number in one register query.
QDomDocument KkmPluginDevice::Get_num_doc(int chequeType)
{
    struct Kind {
        int type;
        const char *element;
        const char *word;
    };
    static const Kind kinds[] = {{Nox::Regn::ChequeSale, "GetNumSaleCheck", "ПРОДАЖИ"},
                                 {Nox::Regn::ChequeReturn, "GetNumReturnSaleCheck", "ВОЗВРАТА ПРОДАЖИ"},
                                 {Nox::Regn::ChequeBuy, "GetNumBuyCheck", "ПОКУПКИ"},
                                 {Nox::Regn::ChequeBuyReturn, "GetNumReturnBuyCheck", "ВОЗВРАТА ПОКУПКИ"}};
    const Kind *kind = nullptr;
    for (const Kind &k : kinds)
        if (k.type == chequeType)
            kind = &k;
    // An unknown type has no row and therefore no element name, so it is answered with an empty
    // one before the port is touched.
    if (!kind)
        return invalidValue(QString());
    qCritical() << QStringLiteral("Команда <_ПОЛУЧИТЬ НОМЕР ЧЕКА %1>").arg(QString::fromUtf8(kind->word));
    return runOnPort(QLatin1String(kind->element), [&](IRegn &regn, Values &values) {
        enterMode(regn, Nox::Regn::ModeRegistration);
        int session = 0, number = 0;
        // The receipt type must be put before GetRegister(), since it selects whose counter is
        // read. Both values come from that one read and are inserted together or not at all.
        if (ok(regn.put_RegisterNumber(SessionCountersRegister)) && ok(regn.put_CheckType(chequeType))
            && ok(regn.GetRegister()) && ok(regn.get_Session(&session)) && ok(regn.get_CheckNumber(&number))) {
            values.insert(QStringLiteral("session"), QString::number(session));
            values.insert(QStringLiteral("value"), QString::number(number));
        }
    });
}

QDomDocument KkmPluginDevice::Get_num_sale_check() { return Get_num_doc(Nox::Regn::ChequeSale); }
QDomDocument KkmPluginDevice::Get_num_returnsale_check() { return Get_num_doc(Nox::Regn::ChequeReturn); }
QDomDocument KkmPluginDevice::Get_num_buy_check() { return Get_num_doc(Nox::Regn::ChequeBuy); }
QDomDocument KkmPluginDevice::Get_num_returnbuy_check() { return Get_num_doc(Nox::Regn::ChequeBuyReturn); }

// Offered by neither the driver nor the register.
QDomDocument KkmPluginDevice::getMoneyReg(qint64)
{
    return unsupported(QStringLiteral("getMoneyReg"), QStringLiteral("ЗАПРОС ДЕНЕЖНОГО РЕГИСТРА"));
}

QDomDocument KkmPluginDevice::getOperReg(qint64)
{
    return unsupported(QStringLiteral("getOperReg"), QStringLiteral("ЗАПРОС ОПЕРАЦИОННОГО РЕГИСТРА"));
}

QDomDocument KkmPluginDevice::OpenSessionFN() { return unsupported(QStringLiteral("OpenSessionFN")); }
