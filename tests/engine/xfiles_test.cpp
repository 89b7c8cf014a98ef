/*
 * Checks two ways of putting a file on disk: writeWhole replaces the file at a fixed path, and
 * writeNew picks a free name from a stem and an extension and returns it. The tests list a fresh
 * temporary directory afterwards, so a leftover temporary file shows up as an extra name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "xfiles.h"

namespace {

// A file that cannot be opened gives a marker text, which keeps it apart from an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

TEST(WorkFolderFiles, WholeWriteReplacesAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kkmStatus.txt");
    ASSERT_TRUE(XFiles::writeWhole(path, "a;"));
    ASSERT_TRUE(XFiles::writeWhole(path, "z;"));
    EXPECT_EQ("z;", contents(path));
    EXPECT_EQ(QStringList({"kkmStatus.txt"}), QDir(dir.path()).entryList(QDir::Files));
    EXPECT_FALSE(XFiles::writeWhole(dir.filePath("missing/kkmStatus.txt"), "a;"));
}

TEST(WorkFolderFiles, NewFilesOfTheSameInstantGetTheirOwnNames)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath("internalSRequests-2026-01-01_10_00_00_000");
    const QString first = XFiles::writeNew(stem, ".int", "d;\n");
    const QString second = XFiles::writeNew(stem, ".int", "m;193\n");
    const QString third = XFiles::writeNew(stem, ".int", "m;195\n");
    EXPECT_EQ(stem + ".int", first);
    EXPECT_EQ(stem + "-1.int", second);
    EXPECT_EQ(stem + "-2.int", third);
    EXPECT_EQ("d;\n", contents(first));
    EXPECT_EQ("m;193\n", contents(second));
    EXPECT_EQ("m;195\n", contents(third));
    EXPECT_EQ(3, QDir(dir.path()).entryList(QDir::Files).size()) << "no temporary file is left behind";
    EXPECT_TRUE(QDir(dir.path()).entryList({"internal*.int"}, QDir::Files).contains(QFileInfo(second).fileName()))
        << "the extra number keeps the scan pattern";
    // With the folder missing, failure is reported as an empty path.
    EXPECT_TRUE(XFiles::writeNew(dir.filePath("missing/x"), ".int", "d;\n").isEmpty());
}
