/*
 * Builds task file names from a stamp that rises with every call, and cleans text for task lines.
 * One process-wide state holds the clock and the last stamp; its mutex guards both, so concurrent
 * callers get different stamps.
 */
#include "xtaskfiles.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include "xfiles.h"

namespace {

struct StampState {
    QMutex mutex;
    std::function<QDateTime()> clock;
    qint64 lastMs = 0;
};

StampState &state()
{
    static StampState s;
    return s;
}

} // namespace

const char *const XTaskFiles::stampFormat = "yyyy-MM-dd_hh_mm_ss_zzz";

QDateTime XTaskFiles::nextStamp()
{
    StampState &s = state();
    QMutexLocker lock(&s.mutex);
    // The clock runs under the lock, so it must not call nextStamp or setClock itself.
    const QDateTime now = s.clock ? s.clock() : QDateTime::currentDateTime();
    qint64 ms = now.toMSecsSinceEpoch();
    // With 1000 handed out last, a clock reading of 1000 gives 1001, and a later reading of 400
    // gives 1002.
    if (ms <= s.lastMs)
        ms = s.lastMs + 1;
    s.lastMs = ms;
    return QDateTime::fromMSecsSinceEpoch(ms);
}

XTaskFiles::TaskFile XTaskFiles::write(const QString &folder, const QString &name, const QString &suffix,
                                       const QByteArray &data)
{
    const QString stem = QDir(folder).filePath(name + QLatin1Char('-') + nextStamp().toString(QLatin1String(stampFormat)));
    TaskFile file;
    file.path = XFiles::writeNew(stem, suffix, data);
    file.written = !file.path.isEmpty();
    if (!file.written)
        file.path = stem + suffix;
    return file;
}

QString XTaskFiles::fieldText(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

void XTaskFiles::setClock(std::function<QDateTime()> clock)
{
    StampState &s = state();
    QMutexLocker lock(&s.mutex);
    // The last stamp is kept, so stamps go on rising under a clock set to an earlier time.
    s.clock = std::move(clock);
}
