// Receipts: opening, items, discounts, the running total, payment and
// closing, cancelling and the receipt's fiscal properties.
#include "kkmplugin.h"

#include <QtDebug>
#include <cstdlib>
#include <string>

#include "iregn.h"
#include "regntypes.h"

namespace {

using Nox::Regn::IRegn;
using Values = QMap<QString, QString>;
constexpr bool (*ok)(int) = &KkmPluginDevice::ok;
constexpr double (*toUnits)(qint64) = &KkmPluginDevice::toUnits;

// Quantities arrive in thousandths: 1500 is handed to the driver as 1.5.
constexpr double ThousandthsPerUnit = 1000.0;
// The caption that holds the cashier's name.
constexpr int CashierCaption = 118;
constexpr int ReceiptSumRegister = 20;
constexpr int TaxSystemTag = 1055;
constexpr int OneByteProperty = 1;
// Payment types: cash, then the further kinds in the order of the request.
constexpr int CashPayment = 0;

// Returns a temporary: callers keep it in a named variable, since a pointer from c_str() would
// otherwise dangle after the statement.
std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

// Quantity × price to a whole kopeck, half away from zero, without overflow.
double itemSum(qint64 quantity, qint64 price)
{
    // A 128-bit integer holds the product of any two qint64 values. The keyword keeps pedantic
    // builds from warning about the non-standard type.
    __extension__ using Wide = __int128;
    const Wide thousandths = Wide(quantity) * price;
    // Integer division cuts towards zero, so the half takes the product's sign. Quantity 1500 at
    // 333 kopecks gives 499500; plus 500 and divided by 1000 that is 500 kopecks, returned as 5.0.
    // The same product negative gives -5.0.
    const Wide half = thousandths < 0 ? -500 : 500;
    const Wide kopecks = (thousandths + half) / 1000;
    return double(kopecks) / 100.0;
}

// A discount (a surcharge when negative) of the whole receipt.
bool discount(IRegn &regn, qint64 value, int kind)
{
    // The amount goes in without its sign, which only chooses between Charge and Discount. The
    // division by 100 applies to both kinds: 1050 becomes a sum of 10.5, and 500 with the percent
    // kind becomes 5.0.
    return ok(regn.put_Summ(toUnits(std::llabs(value))))
        && ok(regn.put_DiscountType(kind)) && ok(regn.put_Destination(Nox::Regn::DestinationCheque))
        && ok(value < 0 ? regn.Charge() : regn.Discount());
}

// Each amount that is not 0 as a payment of its type, in order.
bool pay(IRegn &regn, std::initializer_list<qint64> amounts)
{
    int type = CashPayment;
    for (const qint64 amount : amounts) {
        if (amount != 0
            && !(ok(regn.put_Summ(toUnits(amount))) && ok(regn.put_TypeClose(type))
                 && ok(regn.Payment())))
            return false;
        // Advances for zero amounts too, because the position in the list is the payment type: {0,
        // 5000, 0, 1200} makes a payment of 50.0 with type 1 and one of 12.0 with type 3.
        ++type;
    }
    // Also reached when all amounts are zero; the caller then goes on to close the receipt without
    // any payment call.
    return true;
}

bool writeProperty(IRegn &regn, int tag, int type, const QString &value)
{
    const std::wstring text = wide(value);
    // WriteFiscalProperty takes no arguments: it works on the number, type and value set just
    // before, so all three must be accepted first.
    return ok(regn.put_FiscalPropertyNumber(tag)) && ok(regn.put_FiscalPropertyType(type))
        && ok(regn.put_FiscalPropertyValue(text.c_str()))
        && ok(regn.WriteFiscalProperty());
}

// The driver's receipt type of a receipt kind of the request; 0 for none.
int chequeType(QKkmDefines::DocTypeCheck kind)
{
    // Switching on the integer lets values outside these four fall to the default, whose 0 makes
    // OpenCheck refuse the request.
    switch (int(kind)) {
    case 4: return Nox::Regn::ChequeSale;
    case 5: return Nox::Regn::ChequeReturn;
    case 6: return Nox::Regn::ChequeBuy;
    case 7: return Nox::Regn::ChequeBuyReturn;
    default: return 0;
    }
}

// Reads the result of the driver's latest call, so it has to stand directly after the call it
// reports on.
void logResult(IRegn &regn)
{
    int code = 0;
    std::wstring description(KkmPluginDevice::DescriptionSize, L'\0');
    regn.get_ResultCode(&code);
    regn.get_ResultDescription(&description[0], KkmPluginDevice::DescriptionSize);
    description.back() = L'\0';
    qCritical().noquote() << "Ошибка:" << code << " Описание:" << QString::fromWCharArray(description.c_str());
}

} // namespace

QDomDocument KkmPluginDevice::OpenCheck(const QString &cashier, QKkmDefines::DocTypeCheck kind, bool print)
{
    const QString element = QStringLiteral("OpenCheck");
    // Checked before openPort, so an unknown kind is refused without touching the register.
    const int type = chequeType(kind);
    if (type == 0)
        return invalidValue(element);
    // runOnLink expects the port to be open already, unlike runOnPort.
    if (openPort() != 0)
        return noLink(element);
    return runOnLink(element, [&](IRegn &regn, Values &) {
        if (!cashier.trimmed().isEmpty()) {
            // Only logged: a register that refuses the name still opens the receipt.
            qCritical() << "Команда <УСТАНОВИТЬ ИМЯ КАССИРА>";
            // The cashier's name is written in programming mode. A blank name skips the whole
            // step, and whatever caption the register holds stays.
            enterMode(regn, Nox::Regn::ModeProgramming);
            const std::wstring name = wide(cashier);
            regn.put_Caption(name.c_str());
            regn.put_CaptionPurpose(CashierCaption);
            regn.SetCaption();
            logResult(regn);
        }
        qCritical() << "Команда <ОТКРЫТЬ ЧЕК>";
        // Needed after the name step, which leaves the register in programming mode, and equally
        // when that step was skipped.
        enterMode(regn, Nox::Regn::ModeRegistration);
        ok(regn.put_CheckType(type)) && ok(regn.put_PrintCheck(print ? 1 : 0)) && ok(regn.OpenCheck());
    }, {});
}

QDomDocument KkmPluginDevice::FiskalOperation(OperationType type, const QString &text, qint64 quantity, qint64 price,
                                              qint8 department, qint8 tax, qint8 positionType, qint8 paymentType)
{
    qWarning() << "Команда <ПРОДАЖА>";
    // Indexed by kind - 1, so the order must follow the operation numbers: 1 is "Sale", 4 is
    // "ReturnBuy".
    static const char *const elements[] = {"Sale", "ReturnSale", "Buy", "ReturnBuy"};
    const int kind = int(type);
    // Guards the index into the table above, and returns before the remembered tax number changes.
    if (kind < 1 || kind > 4)
        return invalidValue(QStringLiteral("FiskalOperation"));
    // Remembered for CloseCheckV2, whose request has no tax number; with several items the last
    // one's counts.
    lastTaxNumber = tax;
    return runOnPort(QLatin1String(elements[kind - 1]), [&](IRegn &regn, Values &) {
        const std::wstring name = wide(text);
        // Everything the item needs is set before the registering call. Quantity 1500 at 333
        // kopecks goes in as 1.5, 3.33 and a position sum of 5.0, which is worked out in integers
        // and not from the two doubles.
        const bool set = ok(regn.put_EnableCheckSumm(0)) && ok(regn.put_Name(name.c_str()))
            && ok(regn.put_TextWrap(1)) && ok(regn.put_Quantity(double(quantity) / ThousandthsPerUnit))
            && ok(regn.put_Price(toUnits(price))) && ok(regn.put_PositionSum(itemSum(quantity, price)))
            && ok(regn.put_Department(department)) && ok(regn.put_TaxNumber(tax))
            // The request's settlement method is the driver's payment type, its subject the position type.
            && ok(regn.put_PositionType(paymentType)) && ok(regn.put_PositionPaymentType(positionType));
        // A refused setting leaves the item unregistered, and the result read after the run is
        // that setting's.
        if (!set)
            return;
        // The range check above leaves only 4 for the default branch.
        switch (kind) {
        case 1: regn.Registration(); break;
        case 2: regn.Return(); break;
        case 3: regn.Buy(); break;
        default: regn.BuyReturn(); break;
        }
    });
}

// Only the sum is used; the text and the four taxes are ignored. A negative sum becomes a
// surcharge.
QDomDocument KkmPluginDevice::DiscountCheck(qint64 sum, const QString &, qint8, qint8, qint8, qint8)
{
    return runOperation(QStringLiteral("СКИДКА ПО ЧЕКУ"), QStringLiteral("DiscountCheck"), [&](IRegn &regn, Values &) {
        enterMode(regn, Nox::Regn::ModeRegistration);
        discount(regn, sum, Nox::Regn::DiscountSumm);
    });
}

QDomDocument KkmPluginDevice::SubTotal()
{
    return runOperation(QStringLiteral("ПОЛУЧИТЬ НАКОПЛЕНИЕ ПО ЧЕКУ"), QStringLiteral("SubTotal"), [](IRegn &regn, Values &values) {
        double sum = 0.0;
        // The value is added only when all three calls succeed; a sum of 12.34 is answered as
        // "1234".
        if (ok(regn.put_RegisterNumber(ReceiptSumRegister)) && ok(regn.GetRegister()) && ok(regn.get_Summ(&sum)))
            values.insert(QStringLiteral("Money"), toKopecks(sum));
    });
}

QDomDocument KkmPluginDevice::CloseCheck(qint64 cash, const QString &, qint16 discountValue, qint64 sum2, qint64 sum3,
                                         qint64 sum4, qint8 tax1, qint8, qint8, qint8)
{
    return runOperation(QStringLiteral("ЗАКРЫТЬ ЧЕК"), QStringLiteral("CloseCheck"), [&](IRegn &regn, Values &) {
        enterMode(regn, Nox::Regn::ModeRegistration);
        // The order is tax number, discount, payments, closing, and a refusal at any step keeps
        // CloseCheck from being called. A discount of 0 is skipped, and of the four taxes only the
        // first is used.
        ok(regn.put_TaxNumber(tax1)) && (discountValue == 0 || discount(regn, discountValue, Nox::Regn::DiscountPercent))
            && pay(regn, {cash, sum2, sum3, sum4}) && ok(regn.CloseCheck());
    });
}

QDomDocument KkmPluginDevice::CloseCheckV2(const QString &, quint8 taxSystem, quint8, qint64 cash, qint64 electronic,
                                           qint64 prepayment, qint64 postpayment, qint64 counterProvision)
{
    qWarning() << "Команда <РАСШИРЕННОЕ ЗАКРЫТИЕ ЧЕКА в.2>";
    return runOnPort(QStringLiteral("CloseCheckV2"), [&](IRegn &regn, Values &) {
        enterMode(regn, Nox::Regn::ModeRegistration);
        // No taxation system named: the register's own stands.
        if (taxSystem != 0 && !writeProperty(regn, TaxSystemTag, OneByteProperty, QString::number(taxSystem)))
            return;
        const int tax = lastTaxNumber;
        // Cleared as soon as it is taken, so that the number does not carry over to a later
        // receipt. The return above comes earlier and leaves it in place.
        lastTaxNumber = 0;
        ok(regn.put_TaxNumber(tax)) && pay(regn, {cash, electronic, prepayment, postpayment, counterProvision})
            && ok(regn.CloseCheck());
    });
}

QDomDocument KkmPluginDevice::ChancelCheck()
{
    // Goes straight to the cancelling call, without the registration mode step the closing
    // operations make.
    return runOperation(QStringLiteral("ОТМЕНА ЧЕКА"), QStringLiteral("ChancelCheck"),
                        [](IRegn &regn, Values &) { regn.CancelCheck(); });
}

QDomDocument KkmPluginDevice::SetTLV(quint16 tag, quint16 type, const QByteArray &data)
{
    const QString element = QStringLiteral("SetTLV");
    if (openPort() != 0)
        return noLink(element);
    // The value ends at its first zero byte: "AB", a zero and "CD" give "AB". Without a zero byte
    // the whole array is used.
    const int end = data.indexOf('\0');
    const QByteArray bytes = end < 0 ? data : data.left(end);
    qCritical() << "Команда <Передать произвольную TLV структуру>";
    // The value may be a buyer's phone or e-mail address: only its length is logged.
    qCritical().noquote() << QStringLiteral("tag=%1 type=%2 length=%3").arg(tag).arg(type).arg(bytes.size());
    // The port was opened above, ahead of the log lines, so only the calls themselves are left to
    // run.
    return runOnLink(element, [&](IRegn &regn, Values &) {
        writeProperty(regn, tag, type, QString::fromUtf8(bytes));
    }, {});
}

// Correction receipts are not offered by the driver.
QDomDocument KkmPluginDevice::CorrectionCheck(qint64, QKkmDefines::DocTypeCheck)
{
    return unsupported(QStringLiteral("CorrectionCheck"), QStringLiteral("Чек коррекции"));
}

QDomDocument KkmPluginDevice::StartDoCorrectionCheck()
{
    return unsupported(QStringLiteral("StartDoCorrectionCheck"));
}
