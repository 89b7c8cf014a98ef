/*
 * Parses one line of a Unix-style directory listing into type, name and time; a line that does not
 * fit, or holds an impossible date, gives an object left at its defaults.
 */
#include "qurlinfo.h"

#include <QRegularExpression>

QUrlInfo QUrlInfo::fromListLine(const QString &line, const QDateTime &now)
{
    static const QRegularExpression re(QStringLiteral(
        "^([-dlcbps])[-rwxsStT]{9}\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\d+\\s+"
        "([A-Za-z]{3})\\s+(\\d{1,2})\\s+(\\d{1,2}:\\d{2}|\\d{4}) (.+)$"));
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};
    QUrlInfo info;
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return info;
    // indexOf() gives -1 for an unknown month, so 0 here means no match.
    const int month = months.indexOf(m.captured(2).toLower()) + 1;
    if (month == 0)
        return info;
    const int day = m.captured(3).toInt();
    const QString yearOrTime = m.captured(4);
    QDateTime when;
    if (yearOrTime.contains(':')) {
        const QTime time = QTime::fromString(yearOrTime.rightJustified(5, '0'), "hh:mm");
        // Without a year the entry lies within the last half year.
        when = QDateTime(QDate(now.date().year(), month, day), time, now.timeSpec());
        // On 10 January, "Dec 30 18:00" first becomes this year's 30 December, lies more than a
        // day ahead and goes back a year.
        if (when > now.addDays(1))
            when = when.addYears(-1);
    } else {
        when = QDateTime(QDate(yearOrTime.toInt(), month, day), QTime(0, 0), now.timeSpec());
    }
    if (!when.isValid())
        return info;
    QString name = m.captured(5);
    info.type_ = m.captured(1).at(0).toLatin1();
    if (info.type_ == 'l') {
        // A link is listed as "name -> target"; only the part before the arrow is kept.
        const int arrow = name.indexOf(QLatin1String(" -> "));
        if (arrow >= 0)
            name.truncate(arrow);
    }
    // A link line with nothing before its arrow names nothing.
    if (name.isEmpty())
        return QUrlInfo();
    info.name_ = name;
    info.lastModified_ = when;
    return info;
}
