/*
 * Forms the suite's system paths from the maker's folder, the installation's subfolder and a fixed
 * tail. The path functions pass through rooted(), directly or through another path function, so
 * one environment variable moves the whole set. Nothing here touches the disk: the folders may not
 * exist.
 */
#include "qfixedpaths.h"

#include <QStringList>

const char *const QFixedPaths::rootVariable = "PELLORA_ROOT";

QString QFixedPaths::makerFolder()
{
    return QStringLiteral("ZelmarSoft");
}

QString QFixedPaths::systemRoot()
{
    // The variable is read on each call, so a change takes effect at once. Trailing slashes go
    // because the appended path brings its own: "/tmp/r//" gives "/tmp/r", and "/" gives an empty
    // prefix.
    QString root = qEnvironmentVariable(rootVariable);
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString QFixedPaths::rooted(const QString &absolutePath)
{
    // No separator is added, so absolutePath must begin with "/".
    return systemRoot() + absolutePath;
}

// "/usr/lib/ZelmarSoft/shop2/QPellora" gives "shop2/", and "/usr/lib/ZelmarSoft/QPellora" gives an
// empty string. Pass the folder without a trailing slash: otherwise the empty last part is removed
// and the program's own folder is taken for its parent.
QString QFixedPaths::installSubfolder(const QString &programDir)
{
    QStringList parts = programDir.split(QLatin1Char('/'));
    parts.removeLast();
    const QString parent = parts.isEmpty() ? QString() : parts.last();
    if (parent.compare(makerFolder(), Qt::CaseInsensitive) == 0)
        return QString();
    return parent + QLatin1Char('/');
}

QString QFixedPaths::serverConfigPath(const QString &programDir, const QString &configSuffix)
{
    // One arg() call fills all markers in a single pass, so a "%1" inside a folder name is not
    // replaced. Subfolder "shop2/" and suffix "-2" give /etc/ZelmarSoft/shop2/qpellora-2.cfg.xml.
    return rooted(QStringLiteral("/etc/%1/%2%3%4.cfg.xml")
                      .arg(makerFolder(), installSubfolder(programDir),
                           QStringLiteral("qpellora"), configSuffix));
}

QString QFixedPaths::standardServerConfigPath()
{
    return rooted(QStringLiteral("/etc/%1/qpellora.cfg.xml").arg(makerFolder()));
}

QString QFixedPaths::operatorSettingsPath(const QString &programDir)
{
    return rooted(QStringLiteral("/etc/%1/%2supervisor.ini")
                      .arg(makerFolder(), installSubfolder(programDir)));
}

QString QFixedPaths::defaultWorkFolder(const QString &programDir)
{
    return rooted(QStringLiteral("/var/cache/%1/%2Exchange")
                      .arg(makerFolder(), installSubfolder(programDir)));
}

QString QFixedPaths::defaultLogFolder(const QString &programDir, const QString &module)
{
    return rooted(QStringLiteral("/var/log/") + makerFolder() + QLatin1Char('/')
                  + installSubfolder(programDir) + module + QLatin1Char('/'));
}

QString QFixedPaths::deviceServerProgram(const QString &programDir)
{
    return rooted(QStringLiteral("/usr/lib/%1/%2QPellora/QPellora")
                      .arg(makerFolder(), installSubfolder(programDir)));
}

QString QFixedPaths::priceListFolder()
{
    // Takes no program folder, so installations on one system share this path.
    return rooted(QStringLiteral("/var/cache/Marbelo2/Dozeriduzu"));
}

QString QFixedPaths::operatorCacheFolder(const QString &programDir)
{
    return rooted(QStringLiteral("/var/cache/%1/%2DozerIduzu/")
                      .arg(makerFolder(), installSubfolder(programDir)));
}

QString QFixedPaths::updateFolder(const QString &programDir)
{
    // The cache folder is already rooted and ends with "/"; passing the result through rooted()
    // again would add the prefix twice.
    return operatorCacheFolder(programDir) + QStringLiteral("update");
}

QString QFixedPaths::updateKeyFile(const QString &programDir)
{
    return rooted(QStringLiteral("/usr/lib/%1/%2DozerIduzu/update-key.pem")
                      .arg(makerFolder(), installSubfolder(programDir)));
}
