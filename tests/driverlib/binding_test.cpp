// Binding the driver library and the operation pattern around it: what the
// plug-in says about itself, a library that cannot serve, and a driver that
// throws out of a call.
#include <gtest/gtest.h>

#include "driverlib/kkmplugin.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

TEST(DriverLibPluginIdentity, VersionTextHasNoLeadingZerosAndToleratesDoubledBlanks)
{
    // __DATE__ pads a day below 10 with a blank, not a zero, so "May  3 2019" has two blanks in a
    // row. The version takes the last two digits of the year, then month and day as plain numbers:
    // 5.19.5.3.
    const struct {
        const char *buildDate;
        const char *version;
    } cases[] = {
        {"May  3 2019", "5.19.5.3-linux-ovra"},
        {"May 30 2019", "5.19.5.30-linux-ovra"},
        {"Dec 19 2026", "5.26.12.19-linux-ovra"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KkmPluginDevice::versionFromBuildDate(QLatin1String(c.buildDate)), QLatin1String(c.version))
            << c.buildDate;

    // The path leads to no library, so the identity answers below must come from the plug-in
    // itself, without a driver.
    KkmPluginDevice plugin(QStringLiteral("/nonexistent/libregn.so"));
    EXPECT_EQ(plugin.getPluginType(), "QPellora.OVRA");
    EXPECT_EQ(plugin.getPluginInfo(), KkmPluginDevice::versionFromBuildDate(QStringLiteral(__DATE__)));
    EXPECT_EQ(plugin.getPluginMode(), "Native.Mode");
    plugin.setPluginMode(QStringLiteral("Other"));
    EXPECT_EQ(plugin.getPluginMode(), "Other");
}

// Without a driver object nothing reaches a register and nothing claims it did.
TEST(DriverLibPluginBinding, LibraryThatCannotServeLeavesThePluginWithoutDriver)
{
    // The first path fails at loading and has a message of its own. The other two get past loading
    // but yield no driver object, so they share the second message.
    const struct {
        QString path;
        QString logLine;
    } cases[] = {
        {QStringLiteral("/nonexistent/bins/linux-x64/libregn.so"), QStringLiteral("Не удалось загрузить библиотеку regn - ")},
        {QStringLiteral(BROKEN_REGN_DIR "/noexport/libregn.so"), QStringLiteral("Cannot create Regn object")},
        {QStringLiteral(BROKEN_REGN_DIR "/nullfactory/libregn.so"), QStringLiteral("Cannot create Regn object")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The log has to exist before the plug-in, whose constructor already tries to load the
        // library and reports the failure.
        MessageLog log;
        KkmPluginDevice plugin(c.path);
        EXPECT_FALSE(plugin.hasDriver());
        EXPECT_TRUE(log.anyStartsWith(c.logLine)) << log.lines().join("\n").toStdString();

        QDomDocument config = configuration(QStringLiteral("IPAddress=\"127.0.0.1\" IPPort=\"1\""));
        EXPECT_FALSE(plugin.init(config));
        const Answer status = answerOf(plugin.GetStatus());
        EXPECT_EQ(status.id, "255");
        EXPECT_EQ(status.text, "Нет связи");
        EXPECT_EQ(status.element, "getDeviceStatus");
        EXPECT_EQ(status.values, (QMap<QString, QString>{{"isOnline", "0"}}));
        const Answer beep = answerOf(plugin.Beep());
        EXPECT_EQ(beep.id, "255");
        EXPECT_EQ(beep.text, "Нет связи");
        const Answer unsupported = answerOf(plugin.getMoneyReg(1));
        // Even without a driver the answer is -199 and not 255: an unsupported operation is
        // recognised before the connection matters.
        EXPECT_EQ(unsupported.id, "-199");
        EXPECT_EQ(unsupported.text, "Команда не поддерживается");
        EXPECT_EQ(unsupported.element, "getMoneyReg");
        // There is no result to compare; the call just has to return when no driver object is
        // there.
        plugin.checkPortState();
    }
}

TEST(DriverLibPluginBinding, UnsupportedOperationsAnswerAtOnceWithoutTheRegister)
{
    MessageLog log;
    KkmPluginDevice plugin;
    // With a working driver present, the -199 answers below cannot be put down to a missing
    // library. The plug-in is not initialised, so an attempt to reach a register would show up in
    // the log as a failed search.
    ASSERT_TRUE(plugin.hasDriver());
    // The requests run while this array is being filled, one after another. The loop merely looks
    // at the answers, and the log check after it covers the whole set.
    const struct {
        QDomDocument answer;
        const char *element;
    } cases[] = {
        {plugin.getMoneyReg(1), "getMoneyReg"},
        {plugin.getOperReg(1), "getOperReg"},
        {plugin.CorrectionCheck(100, QKkmDefines::DocTypeCheck(0)), "CorrectionCheck"},
        {plugin.StartDoCorrectionCheck(), "StartDoCorrectionCheck"},
        {plugin.OpenSessionFN(), "OpenSessionFN"},
        {plugin.ContinuePrint(), "ContinuePrint"},
        {plugin.LoadImageLine(1, QByteArray(4, 'x')), "LoadImageLine"},
        {plugin.PrintImage(1, 2), "PrintImage"},
    };
    for (const auto &c : cases) {
        const Answer answer = answerOf(c.answer);
        EXPECT_EQ(answer.id, "-199") << c.element;
        EXPECT_EQ(answer.text, "Команда не поддерживается") << c.element;
        EXPECT_EQ(answer.element, c.element);
    }
    // No port was opened for them.
    EXPECT_FALSE(log.contains(QStringLiteral("Поиск ККМ не удался.")));
}

TEST(DriverLibPluginBinding, ExceptionOutOfTheDriverBecomesAnAnswer)
{
    // Declared before the plug-in and therefore destroyed after it, so the register is still there
    // while the plug-in shuts down.
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    MessageLog log;
    KkmPluginDevice plugin(QStringLiteral(BROKEN_REGN_DIR "/throwing/libregn.so"));
    ASSERT_TRUE(plugin.hasDriver());
    QDomDocument config = configuration(tcpAttributes(reg));
    // The test beep of the full check throws; the register was found all the same.
    EXPECT_TRUE(plugin.init(config));
    const Answer beep = answerOf(plugin.Beep());
    EXPECT_EQ(beep.id, "-1");
    EXPECT_EQ(beep.text, "Необрабатываемое исключение (Beep refused)");
    EXPECT_EQ(beep.element, "Beep");
    // One message comes from the beep inside init, the other from the direct call, so the
    // exception is logged on both paths.
    EXPECT_GE(log.count(QStringLiteral("Необрабатываемое исключение (Beep refused)")), 2);
    // The plug-in goes on serving.
    EXPECT_EQ(answerOf(plugin.GetStatus()).id, "0");
}

} // namespace
