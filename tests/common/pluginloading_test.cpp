/*
 * Loads small libraries through QPluginLoader and checks which of them pass as a KkmPlugin. One
 * fits the contract, one is no plug-in, one serves another contract and one does not exist.
 */
#include <gtest/gtest.h>

#include <QPluginLoader>

#include "kkmplugin.h"

namespace {

QString fake(const char *name)
{
    // FAKES_DIR has to be a string literal from the build, since it is joined to the rest at
    // compile time.
    return QStringLiteral(FAKES_DIR "/lib%1.so").arg(name);
}

} // namespace

TEST(PluginContract, PluginCastsThroughTheInterfaceIdentifier)
{
    QPluginLoader loader(fake("fake_kkmplugin"));
    // The metadata is read from the library before instance() creates the object, so the
    // identifier can be checked without running plug-in code.
    EXPECT_EQ(loader.metaData().value("IID").toString(), "example.zelmarsoft.qt5.kkm.fake");
    EXPECT_EQ(loader.metaData().value("className").toString(), "KkmPluginDevice");
    QObject *instance = loader.instance();
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    KkmPlugin *plugin = qobject_cast<KkmPlugin *>(instance);
    ASSERT_NE(plugin, nullptr);
    EXPECT_NE(instance->qt_metacast(KkmPlugin_iid), nullptr);
    EXPECT_EQ(plugin->getPluginMode(), "Native.Mode");
    plugin->setPluginMode("Other");
    EXPECT_EQ(plugin->getPluginMode(), "Other");
    // The entry point hands out one instance.
    QPluginLoader again(fake("fake_kkmplugin"));
    EXPECT_EQ(again.instance(), instance);
}

TEST(PluginContract, OtherLibrariesAreRefused)
{
    QPluginLoader notAPlugin(fake("fake_notaplugin"));
    EXPECT_EQ(notAPlugin.instance(), nullptr);
    EXPECT_FALSE(notAPlugin.errorString().isEmpty());

    // A plug-in of another contract loads, but is no KkmPlugin.
    QPluginLoader other(fake("fake_otherplugin"));
    QObject *instance = other.instance();
    ASSERT_NE(instance, nullptr) << other.errorString().toStdString();
    // The cast compares interface identifiers, so a loaded object of another contract gives null.
    EXPECT_EQ(qobject_cast<KkmPlugin *>(instance), nullptr);
    EXPECT_EQ(instance->qt_metacast(KkmPlugin_iid), nullptr);

    QPluginLoader missing(fake("no_such_plugin"));
    EXPECT_EQ(missing.instance(), nullptr);
}
