/*
 * Checks what the plugin tells its host about itself, first on directly created objects and the
 * linked-in entry point, then on the built plugin file loaded through Qt.
 */
#include <gtest/gtest.h>

#include <QPluginLoader>

#include "vaviza/kkmplugin.h"

// moc generates this function and no header offers it, so it is declared by hand.
extern "C" QObject *qt_plugin_instance();

TEST(PluginIdentity, VersionTextFromTheBuildDate)
{
    EXPECT_EQ(KkmPluginDevice::versionFromBuildDate("May 30 2019"), "5.19.5.30-linux");
    // The compiler pads one-digit days with a blank.
    EXPECT_EQ(KkmPluginDevice::versionFromBuildDate("Jan  3 2021"), "5.21.1.3-linux");
    // Year, month and day follow the leading 5 without zero padding, so December 18 gives 12.18
    // and January 3 gives 1.3.
    EXPECT_EQ(KkmPluginDevice::versionFromBuildDate("Dec 18 2026"), "5.26.12.18-linux");
    KkmPluginDevice device;
    EXPECT_EQ(device.getPluginInfo(), KkmPluginDevice::versionFromBuildDate(__DATE__));
}

TEST(PluginIdentity, TypeAndMode)
{
    KkmPluginDevice device;
    EXPECT_EQ(device.getPluginType(), "QPellora.VavizaM");
    EXPECT_EQ(device.getPluginMode(), "Native.Mode");
    device.setPluginMode("Other mode");
    EXPECT_EQ(device.getPluginMode(), "Other mode");
}

TEST(PluginIdentity, EntryPointHandsOutOneInstance)
{
    QObject *first = qt_plugin_instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(qt_plugin_instance(), first);
    EXPECT_NE(first->qt_metacast("KkmPluginDevice"), nullptr);
    EXPECT_NE(first->qt_metacast("KkmPlugin"), nullptr);
    // Casting by interface id is the route qobject_cast takes for a plugin interface.
    EXPECT_NE(first->qt_metacast(KkmPlugin_iid), nullptr);
}

TEST(PluginIdentity, PluginFileCarriesItsMetadata)
{
    QPluginLoader loader(PLUGIN_FILE);
    // Metadata is read from the file itself, before instance() loads the library.
    EXPECT_EQ(loader.metaData().value("IID").toString(), "example.zelmarsoft.qt5.kkm.vavizam");
    EXPECT_EQ(loader.metaData().value("className").toString(), "KkmPluginDevice");
    EXPECT_TRUE(loader.metaData().value("MetaData").toObject().isEmpty());
    QObject *instance = loader.instance();
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    KkmPlugin *plugin = qobject_cast<KkmPlugin *>(instance);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getPluginType(), "QPellora.VavizaM");
    // Loaders for the same file share one root object.
    QPluginLoader again(PLUGIN_FILE);
    EXPECT_EQ(again.instance(), instance);
}
