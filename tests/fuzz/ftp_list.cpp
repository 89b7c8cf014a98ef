// FTP LIST lines as a server may send them: each line becomes an entry or an
// invalid entry, never more than the line holds.

#include <QStringList>

#include "fuzzqt.h"
#include "qurlinfo.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QDateTime now(QDate(2026, 12, 18), QTime(19, 52), Qt::UTC);
    const QStringList lines = QString::fromUtf8(fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QUrlInfo info = QUrlInfo::fromListLine(line, now);
        if (info.isValid() && (info.name().isEmpty() || !line.contains(info.name())))
            fuzz::broken(QStringLiteral("entry name not from its line: ") + line);
        if (info.isValid() && !info.lastModified().isValid())
            fuzz::broken(QStringLiteral("entry without a time: ") + line);
    }
    return 0;
}
