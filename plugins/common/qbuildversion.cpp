#include "qbuildversion.h"

#include <QDate>
#include <QLocale>

QString QBuildVersion::fromBuildDate(const QString &dateText, const QString &suffix)
{
    // __DATE__ pads a one-digit day with a second blank, which simplified() removes; the C locale
    // keeps month names English on any system.
    const QDate date = QLocale::c().toDate(dateText.simplified(), QStringLiteral("MMM d yyyy"));
    return QStringLiteral("%1.%2.%3.%4")
               .arg(5)
               .arg(date.year() - 2000)
               .arg(date.month())
               .arg(date.day())
        + suffix;
}
