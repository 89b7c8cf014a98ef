#pragma once

#include <QString>
#include <QVector>

#include <functional>

// The benches' device list files: an XML document with root
// nox_settings_array (attribute version) holding one object element per
// device, with the attribute name, optionally type, and the device's driver
// settings text as its escaped content.
struct DeviceFileFormat
{
    QString version;
    // Whether each object carries and needs the attribute type.
    bool carriesType;
    // Whether a device whose settings text is empty is written.
    bool writesEmptySettings;
};

struct DeviceFileEntry
{
    QString name;
    int type = 0;
    QString settings;
};

// Reads the file's devices in order, handing each to `take`, which returns an
// error text to stop with (an empty text goes on). Elements other than object
// are skipped, and so is an object without its attributes. Returns the error
// that ended the reading: a reader error, "Неизвестный формат файла" for
// another root or version, or the text `take` gave; empty when the file was
// read whole or does not exist.
QString readDeviceFile(const QString &path, const DeviceFileFormat &format,
                       const std::function<QString(const DeviceFileEntry &)> &take);

// Writes the devices in order, private to the user, through a temporary file
// renamed over the old one: a failed write keeps the previous file.
bool writeDeviceFile(const QString &path, const DeviceFileFormat &format, const QVector<DeviceFileEntry> &entries);
