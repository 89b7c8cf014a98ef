// The benches' device list file: the three ways its users differ (version,
// the type attribute, devices without settings), and what a reader refuses.
#include "devicelistfile.h"
#include "qstringprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The fields are the version, whether the type attribute is written, and whether devices without
// settings are kept. This format writes types and skips the empty device; the next does the
// opposite.
const DeviceFileFormat DriverBench{"1.0", true, false};
const DeviceFileFormat CardBench{"2.0", false, true};

// A file that cannot be opened gives empty bytes, which then fail the comparison with the expected
// content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads with a taker that accepts whatever it is given: returning an empty string tells the reader
// to go on. Entries passed on before an error would still be in the result, so an empty list
// proves that nothing was handed out.
QVector<DeviceFileEntry> readAll(const QString &path, const DeviceFileFormat &format, QString *error)
{
    QVector<DeviceFileEntry> entries;
    *error = readDeviceFile(path, format, [&](const DeviceFileEntry &entry) {
        entries << entry;
        return QString();
    });
    return entries;
}

class DeviceListFileTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // Initialised from the folder, so it must stay declared after it; members are built in
    // declaration order.
    const QString path = folder.filePath("devices.cfg");
    // Name, type and settings, picked for their edge cases: settings that contain markup and an
    // entity that is already escaped, a device without settings, and quotes inside a name.
    const QVector<DeviceFileEntry> devices = {
        {"Касса", 0, "<settings a=\"1\">&amp;</settings>"},
        {"Пусто", 1, ""},
        {"Терминал \"2\"", 1, "x"},
    };
};

TEST_F(DeviceListFileTest, EachFormWritesAndReadsItsOwnDevices)
{
    struct Row
    {
        const char *name;
        DeviceFileFormat format;
        QByteArray expected;
        QStringList namesRead;
    };
    // Settings are escaped once more as a whole, so "&amp;" is stored as "&amp;amp;" and reading
    // undoes exactly one level. The first format leaves out the device with empty settings, so two
    // names come back; the second keeps it and gives three.
    const Row rows[] = {
        {"driver bench", DriverBench,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nox_settings_array version=\"1.0\">"
         "<object name=\"Касса\" type=\"0\">&lt;settings a=&quot;1&quot;&gt;&amp;amp;&lt;/settings&gt;</object>"
         "<object name=\"Терминал &quot;2&quot;\" type=\"1\">x</object></nox_settings_array>",
         {"Касса", "Терминал \"2\""}},
        {"payment-card bench", CardBench,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nox_settings_array version=\"2.0\">"
         "<object name=\"Касса\">&lt;settings a=&quot;1&quot;&gt;&amp;amp;&lt;/settings&gt;</object>"
         "<object name=\"Пусто\"></object><object name=\"Терминал &quot;2&quot;\">x</object></nox_settings_array>",
         {"Касса", "Пусто", "Терминал \"2\""}},
    };
    for (const Row &row : rows) {
        // Both rows use the same path, so the second write also replaces the file of the first.
        ASSERT_TRUE(writeDeviceFile(path, row.format, devices)) << row.name;
        EXPECT_EQ(contentOf(path), row.expected) << row.name;
        QString error;
        const QVector<DeviceFileEntry> read = readAll(path, row.format, &error);
        EXPECT_EQ(error, "") << row.name;
        QStringList names;
        for (const DeviceFileEntry &entry : read)
            names << entry.name;
        EXPECT_EQ(names, row.namesRead) << row.name;
        // value(0) gives a default entry when nothing was read, so a failed read shows as a
        // mismatch instead of an index out of range.
        EXPECT_EQ(read.value(0).settings, devices[0].settings) << row.name;
        // The other bench's file is refused whole.
        const DeviceFileFormat &other = row.format.version == "1.0" ? CardBench : DriverBench;
        // The file still has this row's format. With the other format the taker receives no entry
        // at all, so the refusal comes before the first device.
        EXPECT_TRUE(readAll(path, other, &error).isEmpty()) << row.name;
        EXPECT_EQ(error, "Неизвестный формат файла") << row.name;
    }
}

TEST_F(DeviceListFileTest, WrittenPrivateAndWholeOverTheOldFile)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The old file is made readable for group and others (0644), so the 0600 found later must come
    // from the writing and is not inherited from the old file.
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(writeDeviceFile(path, DriverBench, devices));
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask strips the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.path() + "/devices.cfg", path);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"devices.cfg"}) << "no temporary file left";

    // A path that cannot be written leaves what is there.
    const QString blocked = folder.filePath("blocked");
    // A directory stands where the file should go, so the write has to fail, and the directory
    // must survive the attempt.
    QDir().mkpath(blocked);
    EXPECT_FALSE(writeDeviceFile(blocked, DriverBench, devices));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(DeviceListFileTest, TheTakerStopsTheReadingWithItsText)
{
    ASSERT_TRUE(writeDeviceFile(path, DriverBench, devices));
    QStringList taken;
    // The taker refuses the very first device. The file holds two, so a single taken name proves
    // that reading ended there, and the taker's text becomes the reader's result.
    const QString error = readDeviceFile(path, DriverBench, [&](const DeviceFileEntry &entry) {
        taken << entry.name;
        return QString("[-6] refused");
    });
    EXPECT_EQ(error, "[-6] refused");
    EXPECT_EQ(taken, QStringList{"Касса"});
    // No file: nothing read and nothing wrong.
    EXPECT_EQ(readDeviceFile(folder.filePath("none"), DriverBench, [](const DeviceFileEntry &) { return QString(); }),
              "");
}

}  // namespace
