/*
 * Checks how the fixed paths of configuration, logs, caches and programs follow from the folder a
 * program is installed in. The first test covers the subfolder derived from that folder, the
 * second the full paths built with it, and the third the same paths moved under a test root. The
 * root comes from an environment variable of the process, so each test depends on whether it is
 * set.
 */
#include <gtest/gtest.h>

#include "qfixedpaths.h"
#include "temproot.h"

TEST(FixedPaths, InstallSubfolder)
{
    // The folder above the program's own decides. ZelmarSoft in any of these spellings gives no
    // subfolder, and another name is kept with a slash: /usr/lib/ZelmarSoft/B/QPellora gives "B/".
    // Directly under the root that name is empty, which leaves "/".
    const struct {
        const char *programDir;
        const char *subfolder;
    } cases[] = {
        {"/usr/lib/ZelmarSoft/QPellora", ""},
        {"/usr/lib/zelmarsoft/QPellora", ""},
        {"/usr/lib/ZELMARSOFT/DozerIduzu", ""},
        {"/opt/QPellora", "opt/"},
        {"/usr/lib/ZelmarSoft/B/QPellora", "B/"},
        {"/QPellora", "/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.programDir);
        EXPECT_EQ(QFixedPaths::installSubfolder(c.programDir), c.subfolder);
    }
}

TEST(FixedPaths, ProductionPaths)
{
    // A root left in the environment would stand in front of every path expected below.
    qunsetenv(QFixedPaths::rootVariable);
    const QString std = "/usr/lib/ZelmarSoft/QPellora";
    EXPECT_EQ(QFixedPaths::serverConfigPath(std, ""), "/etc/ZelmarSoft/qpellora.cfg.xml");
    EXPECT_EQ(QFixedPaths::serverConfigPath(std, "-2"), "/etc/ZelmarSoft/qpellora-2.cfg.xml");
    EXPECT_EQ(QFixedPaths::serverConfigPath("/opt/QPellora", ""), "/etc/ZelmarSoft/opt/qpellora.cfg.xml");
    EXPECT_EQ(QFixedPaths::operatorSettingsPath("/usr/lib/ZelmarSoft/DozerIduzu"),
              "/etc/ZelmarSoft/supervisor.ini");
    EXPECT_EQ(QFixedPaths::operatorSettingsPath("/usr/lib/ZelmarSoft/B/DozerIduzu"),
              "/etc/ZelmarSoft/B/supervisor.ini");
    // Only the last parent counts: /x leaves no trace. This folder has no slash at its end, unlike
    // the log folders below.
    EXPECT_EQ(QFixedPaths::defaultWorkFolder("/x/B/DozerIduzu"), "/var/cache/ZelmarSoft/B/Exchange");
    EXPECT_EQ(QFixedPaths::defaultLogFolder(std, "QPellora"), "/var/log/ZelmarSoft/QPellora/");
    EXPECT_EQ(QFixedPaths::defaultLogFolder("/x/B/DozerIduzu", "DozerIduzu"),
              "/var/log/ZelmarSoft/B/DozerIduzu/");
    EXPECT_EQ(QFixedPaths::deviceServerProgram("/usr/lib/ZelmarSoft/DozerIduzu"),
              "/usr/lib/ZelmarSoft/QPellora/QPellora");
    EXPECT_EQ(QFixedPaths::deviceServerProgram("/usr/lib/ZelmarSoft/B/DozerIduzu"),
              "/usr/lib/ZelmarSoft/B/QPellora/QPellora");
    EXPECT_EQ(QFixedPaths::operatorCacheFolder("/usr/lib/ZelmarSoft/DozerIduzu"), "/var/cache/ZelmarSoft/DozerIduzu/");
    EXPECT_EQ(QFixedPaths::operatorCacheFolder("/x/Brand/DozerIduzu"), "/var/cache/ZelmarSoft/Brand/DozerIduzu/");
    EXPECT_EQ(QFixedPaths::updateFolder("/x/Brand/DozerIduzu"), "/var/cache/ZelmarSoft/Brand/DozerIduzu/update");
    EXPECT_EQ(QFixedPaths::updateKeyFile("/usr/lib/ZelmarSoft/DozerIduzu"),
              "/usr/lib/ZelmarSoft/DozerIduzu/update-key.pem");
}

TEST(FixedPaths, RelocatedUnderTestRoot)
{
    {
        // Its own block ends the root's life before the checks after it, which expect the variable
        // to be gone and paths to be plain again.
        TempRoot root;
        const QString std = "/usr/lib/ZelmarSoft/QPellora";
        EXPECT_EQ(QFixedPaths::serverConfigPath(std, ""), root.path() + "/etc/ZelmarSoft/qpellora.cfg.xml");
        EXPECT_EQ(QFixedPaths::defaultLogFolder(std, "QPellora"),
                  root.path() + "/var/log/ZelmarSoft/QPellora/");
        EXPECT_EQ(QFixedPaths::deviceServerProgram("/usr/lib/ZelmarSoft/DozerIduzu"),
                  root.path() + "/usr/lib/ZelmarSoft/QPellora/QPellora");
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet(QFixedPaths::rootVariable));
    EXPECT_EQ(QFixedPaths::rooted("/etc/x"), "/etc/x");
}
