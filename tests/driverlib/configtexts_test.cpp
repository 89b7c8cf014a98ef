// The configuration file's table of texts against this plug-in's init: the
// driver settings each text gives, with no register on any line.
#include <gtest/gtest.h>

#include "configtexts.h"
#include "driverlib/kkmplugin.h"
#include "driverlog.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

TEST(DriverLibPluginConfigTexts, EachTextGivesItsDriverSettings)
{
    KkmPluginDevice plugin;
    for (const ConfigText &c : configTexts()) {
        SCOPED_TRACE(c.what);
        MessageLog messages;
        DriverLog driverLog;
        QDomDocument document;
        if (c.text)
            document.setContent(QString::fromUtf8(c.text).replace(QLatin1String("%TTY%"), QLatin1String("nonexistent-tty")));
        EXPECT_FALSE(plugin.init(document));
        const std::string put = ">> put_DeviceSingleSetting() ";
        EXPECT_TRUE(driverLog.contains(put + "Port = " + c.driverPort)) << driverLog.text();
        EXPECT_TRUE(driverLog.contains(put + "BaudRate = " + std::to_string(c.driverBaudRate)));
        EXPECT_TRUE(driverLog.contains(put + "Protocol = " + std::to_string(c.driverProtocol)));
        EXPECT_EQ(messages.contains(QStringLiteral("Запуск автоматического поиска ККМ ОВРА")), c.driverSearches);
    }
}

} // namespace
