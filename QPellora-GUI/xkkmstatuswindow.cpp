/*
 * Takes the status text out of a status answer document and shows it in a window of its own.
 */
#include "xkkmstatuswindow.h"

#include <QDomDocument>

#include "ui_xkkmstatuswindow.h"

XKkmStatusWindow::XKkmStatusWindow(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_XKkmStatusWindow>())
{
    ui->setupUi(this);
    // Closing the window deletes it, so a pointer returned by showStatus must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
}

XKkmStatusWindow::~XKkmStatusWindow() = default;

QString XKkmStatusWindow::statusText(const QString &statusAnswer)
{
    QDomDocument doc;
    if (!doc.setContent(statusAnswer))
        return QString();
    // A missing element or attribute needs no check: both calls then yield empty values, and the
    // result is an empty text.
    const QString encoded =
        doc.documentElement().firstChildElement(QStringLiteral("getDeviceStatus")).attribute(QStringLiteral("statusMessageHTML"));
    // Lenient: characters outside the Base64 alphabet are skipped.
    QByteArray bytes = QByteArray::fromBase64(encoded.toUtf8());
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

XKkmStatusWindow *XKkmStatusWindow::showStatus(QWidget *parent, const QString &statusAnswer)
{
    auto *window = new XKkmStatusWindow(parent);
    window->slotUpdateStatus(statusText(statusAnswer));
    window->show();
    return window;
}

void XKkmStatusWindow::slotUpdateStatus(QString text)
{
    ui->leStatus->setText(text);
}
