/*
 * Reads and writes device lists as streamed XML, one device at a time. Reading funnels each
 * failure, including a refusal by the callback, into the stream reader's error state, which ends
 * the loop and supplies the returned text. Writing goes to a temporary file that replaces the
 * target only at the final commit.
 */
#include "devicelistfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const char RootElement[] = "nox_settings_array";
const char DeviceElement[] = "object";
const char VersionAttribute[] = "version";
const char NameAttribute[] = "name";
const char TypeAttribute[] = "type";
const QFile::Permissions PrivateFile = QFile::ReadOwner | QFile::WriteOwner;

QString tr(const char *text)
{
    return QCoreApplication::translate("DeviceListFile", text);
}

}  // namespace

QString readDeviceFile(const QString &path, const DeviceFileFormat &format,
                       const std::function<QString(const DeviceFileEntry &)> &take)
{
    QFile file(path);
    // A file that cannot be opened counts as an empty list, not as an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader reader(&file);
    if (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String(RootElement)
            || reader.attributes().value(VersionAttribute) != format.version)
            reader.raiseError(tr("Неизвестный формат файла"));
    }
    while (!reader.hasError() && reader.readNextStartElement()) {
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() != QLatin1String(DeviceElement) || !attributes.hasAttribute(NameAttribute)
            || (format.carriesType && !attributes.hasAttribute(TypeAttribute))) {
            // Consumes the whole subtree; otherwise an object nested in a skipped element would be
            // read as a device.
            reader.skipCurrentElement();
            continue;
        }
        DeviceFileEntry entry;
        entry.name = attributes.value(NameAttribute).toString();
        // Text that is not a number gives type 0.
        if (format.carriesType)
            entry.type = attributes.value(TypeAttribute).toInt();
        entry.settings = reader.readElementText();
        // A child element or broken XML inside the settings text is an error here, so `take` never
        // sees a partly read device.
        if (reader.hasError())
            break;
        const QString refused = take(entry);
        if (!refused.isEmpty())
            reader.raiseError(refused);
    }
    return reader.hasError() ? reader.errorString() : QString();
}

bool writeDeviceFile(const QString &path, const DeviceFileFormat &format, const QVector<DeviceFileEntry> &entries)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The settings texts hold the register's passwords.
    file.setPermissions(PrivateFile);
    QXmlStreamWriter writer(&file);
    writer.writeStartDocument();
    writer.writeStartElement(RootElement);
    writer.writeAttribute(VersionAttribute, format.version);
    for (const DeviceFileEntry &entry : entries) {
        // Such a device vanishes from the file, so a later read will not bring it back.
        if (entry.settings.isEmpty() && !format.writesEmptySettings)
            continue;
        writer.writeStartElement(DeviceElement);
        writer.writeAttribute(NameAttribute, entry.name);
        if (format.carriesType)
            writer.writeAttribute(TypeAttribute, QString::number(entry.type));
        writer.writeCharacters(entry.settings);
        writer.writeEndElement();
    }
    // The root's end ends the document: no line break after it.
    writer.writeEndElement();
    // After a writer error the commit is skipped, and the QSaveFile destructor discards the
    // temporary file.
    return !writer.hasError() && file.commit();
}
