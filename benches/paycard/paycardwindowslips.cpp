// The payment driver's slips: laid out for the slip tabs, and printed from a
// slip tab on the register paired with the current payment device.
#include "paycardmainwindow.h"
#include "paycardslip.h"

#include "ui_paycardmainwindow.h"

#include <QDebug>
#include <QStringList>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using Regn = Nox::Regn::IRegn;

enum { NoWrap = 0, Centred = 1 };
// The register's mode of reports without clearing, in which it prints the footer.
const int FooterMode = 2;

}  // namespace

QString layOutSlip(const QString &text, int width)
{
    const qint64 lineLength = qAbs(qint64(width));
    if (lineLength < 1)
        return text;
    QString laidOut;
    laidOut.reserve(text.size() + int(text.size() / lineLength));
    for (int position = 0; position < text.size(); ++position) {
        if (position % lineLength == 0 && !laidOut.isEmpty())
            laidOut += QLatin1Char('\n');
        laidOut += text.at(position);
    }
    return laidOut;
}

QString PayCardMainWindow::slip() const
{
    const QString text = getBuff(&PayCard::get_SlipText);
    if (text.isEmpty())
        return QString();
    return layOutSlip(text, getInt(&PayCard::get_CharLineLength));
}

void PayCardMainWindow::printSlip(const QTextEdit *box)
{
    guarded([this, box] {
        // Only a payment device on the register's ports has it enabled with
        // itself; for any other the print enables it and disables it again.
        const bool wasEnabled = getInt(RegnIntGetter(&Regn::get_DeviceEnabled)) != 0;
        if (!wasEnabled)
            setInt(RegnIntSetter(&Regn::put_DeviceEnabled), 1);
        try {
            printSlipLines(box->toPlainText());
        } catch (...) {
            if (!wasEnabled) {
                try {
                    setInt(RegnIntSetter(&Regn::put_DeviceEnabled), 0);
                } catch (const std::exception &e) {
                    // The print's error is the one shown.
                    qWarning().noquote() << e.what();
                }
            }
            throw;
        }
        if (!wasEnabled)
            setInt(RegnIntSetter(&Regn::put_DeviceEnabled), 0);
    });
}

void PayCardMainWindow::printSlipLines(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Written before every line: printing a line may change them.
        setInt(&Regn::put_TextWrap, NoWrap);
        setInt(&Regn::put_Alignment, Centred);
        setBuff(&Regn::put_Caption, line);
        execMethod(&Regn::PrintString);
    }
    setInt(&Regn::put_Mode, FooterMode);
    execMethod(RegnCommand(&Regn::SetMode));
    // The register is never left in the reports mode: it is left even
    // when the footer failed, and the footer's error is the one shown.
    try {
        execMethod(RegnCommand(&Regn::PrintFooter));
    } catch (...) {
        try {
            execMethod(RegnCommand(&Regn::ResetMode));
        } catch (const std::exception &e) {
            qWarning().noquote() << e.what();
        }
        throw;
    }
    execMethod(RegnCommand(&Regn::ResetMode));
}

void PayCardMainWindow::on_pbtnAuthPrintSlip_clicked()
{
    printSlip(ui_->teAuthSlip);
}

void PayCardMainWindow::on_pbtnReportPrintSlip_clicked()
{
    printSlip(ui_->teReportSlip);
}
