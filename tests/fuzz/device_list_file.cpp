// The benches' device list files: whatever the file holds, reading ends in the
// devices read and an error text, never a crash; the devices read, written
// again, read back the same, so a bench that saves what it loaded loses none.

#include "devicelistfile.h"
#include "fuzzqt.h"

#include <QFile>

namespace {

const DeviceFileFormat formats[] = {{"1.0", true, false}, {"2.0", false, true}};

QVector<DeviceFileEntry> readAll(const QString &path, const DeviceFileFormat &format)
{
    QVector<DeviceFileEntry> entries;
    readDeviceFile(path, format, [&](const DeviceFileEntry &entry) {
        entries << entry;
        return QString();
    });
    return entries;
}

bool same(const DeviceFileEntry &a, const DeviceFileEntry &b, bool withType)
{
    return a.name == b.name && a.settings == b.settings && (!withType || a.type == b.type);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = fuzz::freshFolder(QStringLiteral("devices"));
    const QString path = folder + QStringLiteral("/devices.cfg");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fuzz::bytes(data, size)) != qint64(size))
            fuzz::broken(QStringLiteral("cannot write the input file"));
    }
    for (const DeviceFileFormat &format : formats) {
        QVector<DeviceFileEntry> read = readAll(path, format);
        // Devices without settings are not written in the form that leaves them out.
        QVector<DeviceFileEntry> kept;
        for (const DeviceFileEntry &entry : read)
            if (format.writesEmptySettings || !entry.settings.isEmpty())
                kept << entry;
        const QString copy = folder + QStringLiteral("/copy.cfg");
        if (!writeDeviceFile(copy, format, kept))
            fuzz::broken(QStringLiteral("writing the devices read failed"));
        const QVector<DeviceFileEntry> again = readAll(copy, format);
        if (again.size() != kept.size())
            fuzz::broken(QStringLiteral("%1 devices written, %2 read back").arg(kept.size()).arg(again.size()));
        for (int i = 0; i < kept.size(); ++i)
            if (!same(kept[i], again[i], format.carriesType))
                fuzz::broken(QStringLiteral("device %1 changed: %2").arg(i).arg(kept[i].name));
    }
    return 0;
}
