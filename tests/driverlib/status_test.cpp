// The status query against the register emulator, and the status record's
// map and page.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "driverlib/kkmplugin.h"
#include "pluginbed.h"
#include "qstringprint.h"

namespace {

// The emulator's values are not fixed here, so most checks are on the form of each value: plain
// numbers, dates, times and flags.
TEST(DriverLibPluginStatus, QueryReadsTheRegisterIntoTheAnswer)
{
    Register reg(Register::Tcp, 3);
    ASSERT_TRUE(reg.started());
    // Built without a path, unlike the plug-ins on the scripted double, so this one works with the
    // driver library it finds by default.
    KkmPluginDevice plugin;
    QDomDocument config = configuration(tcpAttributes(reg));
    ASSERT_TRUE(plugin.init(config));

    const Answer status = answerOf(plugin.GetStatus());
    EXPECT_EQ(status.id, "0");
    EXPECT_EQ(status.element, "getDeviceStatus");
    const QMap<QString, QString> &v = status.values;
    EXPECT_EQ(v.value("isOnline"), "1");
    EXPECT_EQ(v.value("deviceErrorCode"), "0");
    // Accepts a lone zero or digits without a leading zero, so a serial number passed through as
    // "000123" would fail.
    const QRegularExpression number(QStringLiteral("^(0|[1-9][0-9]*)$"));
    for (const char *key : {"serialNumber", "inn", "currentDocNumber"})
        EXPECT_TRUE(number.match(v.value(key)).hasMatch()) << key << " " << v.value(key).toStdString();
    // Empty when the register's clock reads zeros.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\d{4}\\.\\d{2}\\.\\d{2})?$")).match(v.value("dateFR")).hasMatch())
        << v.value("dateFR").toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$")).match(v.value("timeFR")).hasMatch());
    // The three modes are an open shift, an expired one and a closed one, in that order. Which of
    // them applies depends on the emulator's state.
    EXPECT_TRUE(QStringList({"2", "3", "4"}).contains(v.value("modeFR"))) << v.value("modeFR").toStdString();
    for (const char *key : {"isSessionOpen", "isCapOpen", "isMoneyBoxOpen", "isRollCheckTapePresent", "isOpticalSensorCheckTape"})
        EXPECT_TRUE(v.value(key) == "0" || v.value(key) == "1") << key;
    // The page travels in the map as Base64 of UTF-8 text, so it is decoded in the reverse order.
    const QString page = QString::fromUtf8(QByteArray::fromBase64(v.value("statusMessageHTML").toLatin1()));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<table width='100%'>"))) << page.toStdString();
    // The page and the map must show the same serial number, whatever the register reports.
    EXPECT_TRUE(page.contains(QStringLiteral("Заводской номер <b>%1</b>").arg(v.value("serialNumber"))));

    // The same plug-in is asked again after it has held a full record. Comparing the whole map
    // shows that none of the earlier values survive the loss of the link.
    reg.switchOff();
    const Answer off = answerOf(plugin.GetStatus());
    EXPECT_EQ(off.id, "255");
    EXPECT_EQ(off.text, "Нет связи");
    EXPECT_EQ(off.values, (QMap<QString, QString>{{"isOnline", "0"}}));
    EXPECT_FALSE(plugin.state().isOnline);
}

// The record is filled by hand, so no driver or register takes part and each flag can be set to
// both values.
TEST(DriverLibPluginStatus, RecordShowsItsFlagsOnTheMapAndThePage)
{
    QKkmVaviza_State state;
    // The page spells out the month, so the locale is fixed to keep the expected text the same on
    // any system.
    state.locale = QLocale(QLocale::Russian, QLocale::Russia);
    // A new record counts as offline and gives a single key. Setting isOnline below is what opens
    // the rest of the map.
    EXPECT_EQ(state.getStatusAsMap(), (QMap<QString, QString>{{"isOnline", "0"}}));

    state.isOnline = true;
    state.serialNumber = 123;
    // This number is above 4294967295, the largest unsigned 32-bit value, so it needs a 64-bit
    // field to reach the page whole.
    state.inn = 7701234567;
    state.currentDocNumber = 70000;
    state.deviceErrorCode = -3801;
    state.dateFR = QDate(2026, 3, 5);
    state.timeFR = QTime(9, 7, 1);
    const struct {
        qint8 mode;
        bool paper, cover, drawer;
        // Fragments the page must contain. Some run across the table markup to tie a value to its
        // row: a bare "Нет" in red would not show that it belongs to the paper roll.
        std::vector<QString> shown;
    } cases[] = {
        {QKkmVaviza_State::ShiftClosed, true, false, false,
         {"Закрытая смена.", "<font color='green'>Есть</font>", "<font color='green'>Бумага есть</font>",
          "<font color='green'>Опущена</font>", "<font color='green'>Закрыт</font>"}},
        {QKkmVaviza_State::ShiftOpen, false, true, true,
         {"Открытая смена, 24 часа не кончились.", "Рулон чековой ленты</td><td><font color='red'>Нет</font>",
          "<font color='red'>Бумаги нет</font></td></tr><tr><td>Рычаг", "<font color='blue'>Поднята</font>",
          "<font color='blue'>Открыт</font>"}},
        {QKkmVaviza_State::ShiftExpired, true, false, false, {"<font color='red'>Открытая смена, 24 часа кончились.</font>"}},
    };
    // The record is reused from case to case, so each pass sets the mode and the four flags again.
    // The paper value drives two of these flags together.
    for (const auto &c : cases) {
        state.modeFR = c.mode;
        state.isRollCheckTapePresent = state.isOpticalSensorCheckTape = c.paper;
        state.isCapOpen = c.cover;
        state.isMoneyBoxOpen = c.drawer;
        const QMap<QString, QString> map = state.getStatusAsMap();
        EXPECT_EQ(map.value("modeFR"), QString::number(c.mode));
        EXPECT_EQ(map.value("isRollCheckTapePresent"), c.paper ? "1" : "0");
        EXPECT_EQ(map.value("isOpticalSensorCheckTape"), c.paper ? "1" : "0");
        EXPECT_EQ(map.value("isCapOpen"), c.cover ? "1" : "0");
        EXPECT_EQ(map.value("currentDocNumber"), "70000");
        EXPECT_EQ(map.value("deviceErrorCode"), "-3801");
        EXPECT_EQ(map.value("dateFR"), "2026.03.05");
        EXPECT_EQ(map.value("timeFR"), "09:07:01");
        const QString page = QString::fromUtf8(QByteArray::fromBase64(map.value("statusMessageHTML").toLatin1()));
        // The map's page must be exactly what the record's own method returns, with only the
        // encoding added.
        EXPECT_EQ(page, state.getStatusMessageHTML());
        EXPECT_TRUE(page.contains(QStringLiteral("Заводской номер <b>123</b>, ИНН <b>7701234567</b>")));
        // The page writes the day without a leading zero, while the map gives the same date as
        // 2026.03.05.
        EXPECT_TRUE(page.contains(QStringLiteral("5 марта 2026 09:07:01"))) << page.toStdString();
        for (const QString &text : c.shown)
            EXPECT_TRUE(page.contains(text)) << text.toStdString();
    }
    // A null date must turn into empty text, the same form the register test accepts when the
    // clock reads zeros.
    state.dateFR = QDate();
    EXPECT_EQ(state.getStatusAsMap().value("dateFR"), "");
}

} // namespace
