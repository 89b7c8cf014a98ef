/*
 * Composes the device server's XML configuration from the connection settings and handles the file
 * that holds it. The model number alone decides the plugin and the protocol, while address, port
 * name and speed decide which optional attributes appear. Composing only returns text; writing it
 * to disk is a separate call. The listen address can be read from an existing file beforehand and
 * passed back in, so that a rewrite keeps it.
 */
#include "pelloraconfigwriter.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

namespace {

const char vavizaPlugin[] = "libplugin_vaviza_qpellora.so";
const char driverLibraryPlugin[] = "libplugin_ovra54_qpellora.so";

// Models that run on version 3 unless the driver's model table keeps them on 2.
constexpr int firstVersion3Model = 57;
const int version2ModelsAbove[] = {71, 73};

QString escaped(const QString &value)
{
    return value.toHtmlEscaped();
}

QString line(const char *attribute, const QString &value, const char *tail = " \n")
{
    return QStringLiteral("                  %1=\"%2\"").arg(QLatin1String(attribute), escaped(value))
           + QLatin1String(tail);
}

} // namespace

// Models 0 and 1 get the first plugin, 2 and above the second.
QString PelloraConfigWriter::pluginFor(int model)
{
    return QLatin1String(model <= 1 ? vavizaPlugin : driverLibraryPlugin);
}

// For example, 56 gives 2, 57 gives 3, 71 gives 2, 72 gives 3 and 73 gives 2.
int PelloraConfigWriter::protocolFor(int model)
{
    if (model < firstVersion3Model)
        return 2;
    for (int exception : version2ModelsAbove)
        if (model == exception)
            return 2;
    return 3;
}

bool PelloraConfigWriter::writesPortName(const Connection &connection)
{
    return connection.address.isEmpty() && connection.portText.compare(QLatin1String("Auto"), Qt::CaseInsensitive) != 0
           && !connection.portText.trimmed().isEmpty();
}

// Accepts "ttyS0" but not "/dev/ttyS0" or an empty text.
bool PelloraConfigWriter::isPlainDeviceName(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(text).hasMatch();
}

// The values go in one pass, so a "%" inside a value is never taken for a
// placeholder, and are escaped, so no value can add attributes or elements.
QString PelloraConfigWriter::compose(const Connection &c)
{
    QString serial;
    QString speed;
    // A network address wins: port name and speed are then left out even if set.
    if (!c.address.isEmpty()) {
        serial = line("IPAddress", c.address);
    } else {
        if (writesPortName(c))
            serial = line("portName", c.portText);
        // Speed 0 means not set, so the attribute is omitted.
        if (c.speed != 0)
            speed = line("boudrate", QString::number(c.speed), " \n  ");
    }
    const QString listen = c.listenAddress.isEmpty()
                               ? QString()
                               : QStringLiteral(" listenAddress=\"%1\"").arg(escaped(c.listenAddress));
    return QStringLiteral("<Pellora   tcpPort=\"") + QString::number(c.serverPort) + QLatin1Char('"') + listen
           + QStringLiteral("> \n   <connection    pluginLibrary=\"") + pluginFor(c.model) + QStringLiteral("\" \n")
           + serial + speed + QStringLiteral("                  protocol=\"") + QString::number(protocolFor(c.model))
           + QStringLiteral("\" \n                  model=\"") + QString::number(c.model)
           + QStringLiteral("\" \n    />  \n </Pellora>");
}

// Empty when the file is missing, is not XML or lacks the attribute; compose() then leaves the
// attribute out.
QString PelloraConfigWriter::existingListenAddress(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QString();
    return document.documentElement().attribute(QStringLiteral("listenAddress"));
}

bool PelloraConfigWriter::write(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // Checked after close(), because buffered bytes may reach the disk only then and fail there.
    return written && file.error() == QFileDevice::NoError;
}

// A file that is already absent counts as removed.
bool PelloraConfigWriter::remove(const QString &path)
{
    return !QFile::exists(path) || QFile::remove(path);
}
