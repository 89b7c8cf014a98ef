/*
 * Checks how OSettings reads its INI file and writes it back: defaults without a file, conversion
 * of odd values, what a full write keeps, and file permissions. Each test creates a TempRoot
 * before its first OSettings, because the file's path is resolved below that root and the
 * constructor already reads. Tests prepare the file as raw text, change members, save with
 * writeSettings or the one-key writeSetting, and judge the result from the text or from a second
 * object.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <functional>

#include <sys/stat.h>

#include "osettings.h"
#include "qfixedpaths.h"
#include "qstringprint.h"
#include "temproot.h"

namespace {

// Worked out at each call because the root changes from test to test; a stored path would point
// into a directory already gone.
QString settingsFile()
{
    return QFixedPaths::operatorSettingsPath(QCoreApplication::applicationDirPath());
}

void writeIni(const QByteArray &text)
{
    // A fresh root has no settings folder yet, and opening a file for writing does not create one.
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    // Stops this helper alone; the test itself goes on and then reads defaults.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray readIni()
{
    QFile file(settingsFile());
    // An ASSERT needs a function returning void, so the helpers that return a value use EXPECT and
    // carry on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

mode_t fileMode(const QString &path)
{
    // Zeroed, so a failed stat yields mode 0, which cannot pass for the expected 0600.
    struct stat st {};
    EXPECT_EQ(0, ::stat(QFile::encodeName(path).constData(), &st));
    // The mask strips the file type and leaves the permission bits.
    return st.st_mode & 0777;
}

// Lower-case hex in groups of 8-4-4-4-12 within braces, the form in which QUuid prints itself.
const QRegularExpression bracedUuid(QStringLiteral(
    "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));

} // namespace

TEST(OSettings, EveryKeyHasItsDefaultWithoutAFile)
{
    TempRoot root;
    const OSettings s;
    const QString programDir = QCoreApplication::applicationDirPath();

    EXPECT_EQ(settingsFile(), s.fileName());
    EXPECT_TRUE(s.fileName().startsWith(root.path() + "/etc/ZelmarSoft/"));

    EXPECT_TRUE(s.isUseKkm);
    EXPECT_EQ("127.0.0.1", s.host);
    EXPECT_EQ(20000u, s.port);
    EXPECT_EQ(QFixedPaths::defaultWorkFolder(programDir), s.path);
    EXPECT_TRUE(s.path.startsWith(root.path() + "/var/cache/ZelmarSoft/"));
    // Reading does create this folder, although it leaves the settings file unwritten, as the last
    // check shows.
    EXPECT_TRUE(QFileInfo(s.path).isDir()) << "the work folder is created on read";
    EXPECT_TRUE(s.isControlFileName);
    EXPECT_EQ(1, s.sections);
    EXPECT_EQ("", s.pswd);
    EXPECT_TRUE(s.isOldFR);
    EXPECT_FALSE(s.isAutoZReport);
    EXPECT_EQ(0, s.kkmModelId);
    EXPECT_EQ("", s.kkmPortName);
    EXPECT_EQ(0, s.kkmSpeedId);
    EXPECT_EQ("", s.kkmIPAddress);

    EXPECT_FALSE(s.isUseWebAPI);
    for (const QString &empty : {s.scriptTask, s.scriptAnswer, s.scriptPriceList, s.loginScript,
                                 s.loginToken, s.userToken, s.pswdToken})
        EXPECT_EQ("", empty);
    EXPECT_FALSE(s.isExtHandShake);
    EXPECT_EQ("test", s.frId);
    EXPECT_EQ(5000u, s.timeOut);
    EXPECT_EQ(30u, s.requestInterval);
    EXPECT_FALSE(s.isLockURLs);

    EXPECT_EQ("", s.defSaleName);
    EXPECT_TRUE(s.isSingleApp);
    EXPECT_EQ("", s.nonFiskalPrinterName);
    EXPECT_EQ(0, s.outFormat);
    EXPECT_TRUE(s.isUsePrinter);
    EXPECT_EQ("", s.TextBeforeCheck);
    EXPECT_EQ("", s.kassirFIO);
    EXPECT_EQ(0, s.saleLastNalogId);
    EXPECT_EQ(5, s.timeOutScan);
    EXPECT_TRUE(s.isPrintCheck);
    EXPECT_TRUE(s.isNoTrayIcon);
    EXPECT_TRUE(s.isDebugOn);

    EXPECT_FALSE(s.isUseFtp);
    EXPECT_EQ("", s.ftpUser);
    EXPECT_EQ("", s.ftpPswd);
    EXPECT_EQ("", s.ftpService);
    EXPECT_EQ(QLatin1String(OSettings::defaultFtpHost), s.ftpHost);
    EXPECT_EQ(21, s.ftpPort);
    EXPECT_FALSE(s.isUseMobile);
    EXPECT_TRUE(bracedUuid.match(s.guid).hasMatch()) << s.guid.toStdString();

    EXPECT_FALSE(s.isAjaxApiEnabled);
    EXPECT_EQ(8888u, s.vAjaxPort);
    EXPECT_FALSE(s.isWebAPIRqAfterAjaxRq);

    EXPECT_FALSE(QFile::exists(s.fileName())) << "reading writes nothing";
}

TEST(OSettings, ValuesConvertAsTheIniTextSays)
{
    // The member function turns its value into text, so one table covers numbers, flags and
    // strings; flags print as 1 or 0.
    struct Row {
        const char *ini;
        std::function<QString(const OSettings &)> member;
        const char *expected;
    };
    // Text that is no number gives 0, not the default. A flag is false for an empty value, "0" or
    // "false" in any letter case, so "no" counts as true. The sections value is kept in 8 bits:
    // 300 - 256 = 44. QSettings splits an unquoted value at commas, so "Milk, 1l" has to be joined
    // again to come back whole.
    const Row rows[] = {
        {"[Connect]\nport=abc\n", [](const OSettings &s) { return QString::number(s.port); }, "0"},
        {"[Connect]\nport=20001\n", [](const OSettings &s) { return QString::number(s.port); }, "20001"},
        {"[Connect]\nisUseKkm=no\n", [](const OSettings &s) { return QString::number(s.isUseKkm); }, "1"},
        {"[Connect]\nisUseKkm=0\n", [](const OSettings &s) { return QString::number(s.isUseKkm); }, "0"},
        {"[Connect]\nisUseKkm=FALSE\n", [](const OSettings &s) { return QString::number(s.isUseKkm); }, "0"},
        {"[Connect]\nisUseKkm=\n", [](const OSettings &s) { return QString::number(s.isUseKkm); }, "0"},
        {"[Connect]\nsections=300\n", [](const OSettings &s) { return QString::number(s.sections); }, "44"},
        {"[Other]\ntimeOutScan=-3\n", [](const OSettings &s) { return QString::number(s.timeOutScan); }, "-3"},
        {"[Other]\noutFormat=x1\n", [](const OSettings &s) { return QString::number(s.outFormat); }, "0"},
        {"[AJAX]\nvAjaxPort=9000\n", [](const OSettings &s) { return QString::number(s.vAjaxPort); }, "9000"},
        {"[WebAPI]\nfrId=\"a, b\"\n", [](const OSettings &s) { return s.frId; }, "a, b"},
        {"[Connect]\nhost=\n", [](const OSettings &s) { return s.host; }, ""},
        {"[Other]\ndefSaleName=Milk, 1l\n", [](const OSettings &s) { return s.defSaleName; }, "Milk, 1l"},
    };
    for (const Row &row : rows) {
        TempRoot root; // a fresh file each time: a file rewritten within the same instant may be cached
        writeIni(row.ini);
        const OSettings s;
        EXPECT_EQ(QString::fromUtf8(row.expected), row.member(s)) << row.ini;
    }
}

TEST(OSettings, WriteKeepsReadOnlyKeysAndForeignGroupsAndReadsBackTheSame)
{
    TempRoot root;
    writeIni("[FTP]\nftpHost=ftp.example.test\nftpPort=2121\n"
             "[WebAPI]\nisLockURLs=true\n"
             "[Private]\nkeep=me\n"
             "[Connect]\nsections=300\n");
    OSettings s;
    EXPECT_EQ(44, s.sections);
    // These three members belong to keys that a full write leaves alone, so the new values must be
    // lost and the file's own ones come back.
    s.ftpHost = "other.host";
    s.ftpPort = 1;
    s.isLockURLs = false;
    // The semicolon begins a comment in an INI file, and the letters lie outside ASCII, so the
    // value survives only if it is quoted or escaped properly.
    s.kassirFIO = QStringLiteral("Иванова Мария; старший кассир");
    s.host = "127.0.0.2";
    // Larger than 2147483647, so a detour through a signed 32-bit number would spoil it.
    s.port = 4000000000u;
    s.vAjaxPort = 8080;
    s.isOldFR = false;
    s.pswd = "secret";
    s.writeSettings();

    const QByteArray text = readIni();
    EXPECT_TRUE(text.contains("ftpHost=ftp.example.test"));
    EXPECT_TRUE(text.contains("ftpPort=2121"));
    EXPECT_TRUE(text.contains("isLockURLs=true"));
    // The foreign group must survive with its key, although no member corresponds to it.
    EXPECT_TRUE(text.contains("[Private]\nkeep=me"));
    // The narrowed number is what gets written, so the 300 from the file is replaced for good.
    EXPECT_TRUE(text.contains("sections=44"));
    EXPECT_TRUE(text.contains("isOldFR=false"));

    const OSettings again;
    EXPECT_EQ("ftp.example.test", again.ftpHost);
    EXPECT_EQ(2121, again.ftpPort);
    EXPECT_TRUE(again.isLockURLs);
    EXPECT_EQ(s.kassirFIO, again.kassirFIO);
    EXPECT_EQ("127.0.0.2", again.host);
    EXPECT_EQ(4000000000u, again.port);
    EXPECT_EQ(8080u, again.vAjaxPort);
    EXPECT_FALSE(again.isOldFR);
    EXPECT_EQ("secret", again.pswd);
    // The file had no guid, so the one made while reading was saved with the rest and is found
    // again here.
    EXPECT_EQ(s.guid, again.guid);
}

TEST(OSettings, GuidIsFreshOnEveryReadUntilWritten)
{
    TempRoot root;
    OSettings s;
    const QString first = s.guid;
    // Nothing has been saved yet, so a second read finds no key and makes another value. Code that
    // needs a lasting guid has to write the settings first.
    s.readSettings();
    EXPECT_NE(first, s.guid);
    s.writeSettings();
    const OSettings a;
    const OSettings b;
    EXPECT_EQ(s.guid, a.guid);
    EXPECT_EQ(s.guid, b.guid);
}

TEST(OSettings, FileIsOwnerOnlyWhetherNewOrAlreadyThere)
{
    TempRoot root;
    OSettings s;
    s.writeSettings();
    EXPECT_EQ(0600u, fileMode(s.fileName()));

    // Opens an existing file to group and others, so the next write has to tighten the mode itself
    // and cannot rely on how the file was created. The file holds passwords.
    ASSERT_EQ(0, ::chmod(QFile::encodeName(s.fileName()).constData(), 0644));
    s.ftpPswd = "ftp-secret";
    s.writeSettings();
    EXPECT_EQ(0600u, fileMode(s.fileName()));
}

// What the task sources read from it.
namespace {

TEST(SourceSettings, DefaultsKeepTheSourcesLocal)
{
    TempRoot root;
    OSettings s;
    EXPECT_EQ(s.listenAddress, "127.0.0.1");
    EXPECT_EQ(s.answerTimeOut, 300);
    // The top-level domain "invalid" is reserved and does not resolve, so enabling FTP without
    // setting a host reaches nobody.
    EXPECT_TRUE(s.ftpHost.endsWith(".invalid")) << s.ftpHost.toStdString();
}

TEST(SourceSettings, OneKeyWriteKeepsWhatOthersSavedMeanwhile)
{
    TempRoot root;
    OSettings stale; // read before the console saved its changes
    {
        OSettings console;
        console.isUseFtp = true;
        console.ftpPswd = "secret";
        console.writeSettings();
        // Adds a key that OSettings has no member for. The inner block ends before the stale
        // object writes, and the destructor of QSettings has put the key into the file by then.
        QSettings ini(console.fileName(), QSettings::IniFormat);
        ini.setValue("Custom/kept", "yes");
    }
    stale.loginToken = "new-token";
    stale.isUseFtp = false; // a stale value that must not be written
    // The key names the one member to save. A full write here would put back the old isUseFtp and
    // the empty ftpPswd over what the console saved.
    stale.writeSetting("WebAPI/loginToken");

    OSettings now;
    EXPECT_EQ(now.loginToken, "new-token");
    EXPECT_TRUE(now.isUseFtp);
    EXPECT_EQ(now.ftpPswd, "secret");
    EXPECT_EQ(QSettings(now.fileName(), QSettings::IniFormat).value("Custom/kept").toString(), "yes");
}

} // namespace
