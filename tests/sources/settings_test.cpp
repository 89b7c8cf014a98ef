/*
 * Checks the defaults of the settings and that saving one key leaves the rest of the file alone.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "osettings.h"
#include "temproot.h"

namespace {

TEST(SourceSettings, DefaultsKeepTheSourcesLocal)
{
    TempRoot root;
    OSettings s;
    EXPECT_EQ(s.listenAddress, "127.0.0.1");
    EXPECT_EQ(s.answerTimeOut, 300);
    // The .invalid domain is reserved and never resolves, so an unset FTP host reaches no server.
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
        // Leaving this scope flushes the file before the stale object writes.
        QSettings ini(console.fileName(), QSettings::IniFormat);
        ini.setValue("Custom/kept", "yes");
    }
    stale.loginToken = "new-token";
    stale.isUseFtp = false; // a stale value that must not be written
    // Writes the named key alone; a full writeSettings() here would switch FTP off again.
    stale.writeSetting("WebAPI/loginToken");

    OSettings now;
    EXPECT_EQ(now.loginToken, "new-token");
    EXPECT_TRUE(now.isUseFtp);
    EXPECT_EQ(now.ftpPswd, "secret");
    EXPECT_EQ(QSettings(now.fileName(), QSettings::IniFormat).value("Custom/kept").toString(), "yes");
}

} // namespace
