#include "xfiles.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <unistd.h>

namespace {

// Names tried after the first one before giving up.
const int maxNameAttempts = 1000;

} // namespace

bool XFiles::writeWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString XFiles::writeNew(const QString &stem, const QString &suffix, const QByteArray &data)
{
    // The temporary name ends in random letters: no scan pattern matches it.
    QTemporaryFile temp(stem + QStringLiteral(".XXXXXX"));
    if (!temp.open() || temp.write(data) != data.size() || !temp.flush())
        return QString();
    // Outside programs read what we write, as with any ordinary file.
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    for (int n = 0; n <= maxNameAttempts; ++n) {
        const QString path = n == 0 ? stem + suffix : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        // link() fails when the name exists: taking a name and filling it is one step.
        if (::link(tempName.constData(), QFile::encodeName(path).constData()) == 0)
            return path;
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}
