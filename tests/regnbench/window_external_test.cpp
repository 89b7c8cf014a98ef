// The external devices page in the window on the fake driver: what the
// window puts into its fields once the form is built.
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Reads the page's fields right after the window opens and compares them with fixed start values.
// Nothing is pressed or typed first. Combo boxes go through a helper that writes an item as its
// key, an equals sign and its text, so one list comparison covers keys, texts, order and count.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemData(i).toString() + "=" + box->itemText(i);
    return items;
}

TEST_F(RegnWindowTest, ExternalDevicesPageStartsWithTheWindowsValues)
{
    EXPECT_EQ(child<QTabWidget>("twExternalDevices")->currentWidget()->objectName(), "tabScanner");
    EXPECT_FALSE(child<QCheckBox>("cbScannerEnabled")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("cbScannerEnabled")->isEnabled());
    for (const char *address : {"leModemIpAddress", "leWiFiIpAddress"})
        EXPECT_EQ(child<QLineEdit>(address)->text(), "127.0.0.1") << address;
    for (const char *port : {"spinModemIpPort", "spinWiFiIpPort"})
        EXPECT_EQ(child<QSpinBox>(port)->value(), 5555) << port;
    // Compared as text, not as a value, so that the unit after the number is checked too.
    for (const char *size : {"spinReadPinPadSize", "spinReadModemSize", "spinReadWiFiSize"})
        EXPECT_EQ(child<QSpinBox>(size)->text(), "1 б") << size;

    const QStringList modes{"0=0 - Выключен", "1=1 - Синхронно", "2=2 - Асинхронно"};
    const QStringList connections{"1=1 - TCP/IP", "2=2 - UDP"};
    for (const char *box : {"cmbPinPadMode", "cmbModemMode", "cmbWiFiMode"}) {
        EXPECT_EQ(itemsOf(child<QComboBox>(box)), modes) << box;
        // Index 0 stands for key 0 here, but for key 1 in the connection lists below.
        EXPECT_EQ(child<QComboBox>(box)->currentIndex(), 0) << box;
    }
    for (const char *box : {"cmbModemConnectionType", "cmbWiFiConnectionType"}) {
        EXPECT_EQ(itemsOf(child<QComboBox>(box)), connections) << box;
        EXPECT_EQ(child<QComboBox>(box)->currentIndex(), 0) << box;
    }
}

}  // namespace
