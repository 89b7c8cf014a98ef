/*
 * Works the device page and the printer button of the settings window and compares the controls,
 * the stored settings and the server's configuration file. Most tests plant files under a
 * temporary root, open or reopen the window, set the controls with chooseDevice() and click the
 * apply button. Signal spies then count restart requests and notices, and parseConfig() reads back
 * the XML that was written. A click that opens a modal dialog needs its ModalAnswer created
 * beforehand, because the click does not return until the dialog closes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>

#include <pty.h>
#include <unistd.h>

#include "modalanswer.h"
#include "qfixedpaths.h"
#include "settingswindow.h"

namespace {

const char appliedText[] = "Конфигурация применена. Кассовый сервер перезапущен.";

// A pseudo-terminal standing in for a serial device, for the window's life.
class PlantedPty
{
public:
    // The kernel picks the name of the terminal, so a link under the root's /dev gives it the name
    // the test wants. If no terminal can be opened, no link is made and the port is missing from
    // the list.
    PlantedPty(const TempRoot &root, const QString &name)
    {
        char slave[128] = {};
        if (::openpty(&master_, &slave_, slave, nullptr, nullptr) == 0)
            QFile::link(QString::fromLocal8Bit(slave), root.file("/dev/" + name));
    }
    ~PlantedPty()
    {
        ::close(master_);
        ::close(slave_);
    }

private:
    // Both ends stay open for the life of the object, because the link would lead nowhere once the
    // terminal is gone.
    int master_ = -1;
    int slave_ = -1;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList rows(const QComboBox *list)
{
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->itemText(i);
    return captions;
}

TEST(SettingsDevicePage, ModelRowsAndTheStoredModel)
{
    // The setting holds a model number, not a row: 30 sits in row 3 and 78 in row 27, the last. A
    // number that is not in the list, such as 55, falls back to row 0, "Auto".
    const struct {
        const char *stored;
        int row;
    } cases[] = {{"0", 1}, {"1", 2}, {"30", 3}, {"78", 27}, {"-1", 0}, {"99", 0}, {"55", 0}};
    for (const auto &c : cases) {
        SettingsWindow s(QByteArray("[Connect]\nkkmModelId=") + c.stored + "\n");
        const auto *models = s.control<QComboBox>("cbKkmModel");
        ASSERT_EQ(models->count(), 28);
        EXPECT_EQ(models->currentIndex(), c.row) << c.stored;
        EXPECT_TRUE(s.control<QLineEdit>("leIPAddress")->isEnabled()) << "enabled whatever the model";
    }
    SettingsWindow s;
    const auto *models = s.control<QComboBox>("cbKkmModel");
    EXPECT_EQ(models->itemText(0), "Auto");
    EXPECT_EQ(models->itemText(1), "ФР Вавиза-М, RT Elekon..  (встроенный драйвер)");
    EXPECT_EQ(models->itemData(1).toInt(), 0);
    QList<int> numbers;
    // Each row carries its model number as item data, with -1 for "Auto". The order is part of the
    // check.
    for (int i = 0; i < models->count(); ++i)
        numbers << models->itemData(i).toInt();
    EXPECT_EQ(numbers, (QList<int>{-1, 0, 1, 30, 31, 32, 35, 47, 51, 52, 53, 54, 57, 61,
                                   62, 63, 64, 65, 67, 68, 69, 71, 72, 73, 74, 75, 77, 78}));
}

TEST(SettingsDevicePage, AddressAndModelEnableTheControlsThatStillMatter)
{
    SettingsWindow s;
    auto *address = s.control<QLineEdit>("leIPAddress");
    auto *port = s.control<QComboBox>("cbSerialPort");
    auto *speed = s.control<QComboBox>("cbKkmBoudrate");
    // An address makes the serial line meaningless, so port and speed are disabled while one is
    // present. This happens on typing alone, without Return.
    s.type("leIPAddress", "127.0.0.1", false);
    EXPECT_FALSE(port->isEnabled());
    EXPECT_FALSE(speed->isEnabled());
    s.type("leIPAddress", "", false);
    EXPECT_TRUE(port->isEnabled());
    EXPECT_TRUE(speed->isEnabled());

    // The second zero is refused because 300 exceeds 255; the point and the 1 are then accepted,
    // which leaves 30.1.
    s.type("leIPAddress", "300.1", false);
    EXPECT_EQ(address->text(), "30.1") << "only a dotted IPv4 address can be typed";

    auto *models = s.control<QComboBox>("cbKkmModel");
    // Row 3 is chosen first so that going to row 0 is a real change, since a combo box sends no
    // change signal for the row it already shows. Choosing "Auto" disables the address, although a
    // window opened on "Auto" leaves it enabled.
    models->setCurrentIndex(3);
    EXPECT_TRUE(address->isEnabled());
    models->setCurrentIndex(0);
    EXPECT_FALSE(address->isEnabled());
}

TEST(SettingsDevicePage, PortListHoldsTheCharacterDevicesWithoutOpeningThem)
{
    SettingsWindow probe; // its root is planted, then a new window opened
    const PlantedPty usb3(probe.root, "ttyUSB3");
    const PlantedPty acm2(probe.root, "ttyACM2");
    // An ordinary file with a fitting name must not be listed; only character devices count.
    writeFile(probe.root.file("/dev/ttyUSB0"), "not a device");
    writeFile(probe.iniPath(), "[Connect]\nkkmPortName=ttyS9\nkkmSpeedId=3\n");
    probe.reopen();
    const auto *port = probe.control<QComboBox>("cbSerialPort");
    // The terminals were planted in the opposite order, so the list has to be sorted.
    EXPECT_EQ(rows(port), (QStringList{"Auto", "ttyACM2", "ttyUSB3"}));
    EXPECT_EQ(port->currentText(), "ttyS9") << "the stored text, also when it is no row";
    // The speed is stored as a row number: 3 means the fourth entry, 38400. The rows do not run in
    // numerical order, so moving one would change the meaning of stored settings.
    const auto *speed = probe.control<QComboBox>("cbKkmBoudrate");
    EXPECT_EQ(rows(speed), (QStringList{"Auto", "115200", "4800", "38400", "57600", "1200"}));
    EXPECT_EQ(speed->currentText(), "38400");

    writeFile(probe.iniPath(), "[Connect]\nkkmSpeedId=9\n");
    probe.reopen();
    EXPECT_EQ(probe.control<QComboBox>("cbKkmBoudrate")->currentIndex(), 0) << "an unknown row is Auto";
}

TEST(SettingsDevicePage, ShowsTheConfigurationFile)
{
    // QByteArray() is null and stands for no file, while QByteArray("") is empty but not null and
    // does create one. The length 27 is 22 bytes of XML, the NUL and 4 bytes of junk, of which
    // only the XML may be shown.
    const struct {
        const char *what;
        QByteArray file; // null: no file
        const char *shown;
    } cases[] = {
        {"no file", QByteArray(), ""},
        {"empty file", QByteArray(""), "Файл конфигурации отсутствует. Настройка производится в автоматическом режиме."},
        {"text up to a NUL", QByteArray("<Pellora tcpPort=\"1\"/>\0junk", 27), "<Pellora tcpPort=\"1\"/>"},
    };
    for (const auto &c : cases) {
        SettingsWindow s;
        if (!c.file.isNull())
            writeFile(s.root.file("/etc/ZelmarSoft/qpellora.cfg.xml"), c.file);
        // The first window was opened before the file existed, so a new one is needed to load it.
        s.reopen();
        EXPECT_EQ(s.control<QTextEdit>("teKkmConfig")->toPlainText().toStdString(), c.shown) << c.what;
    }
}

struct Applied {
    QDomElement root;
    QDomElement connection;
};

// Uses EXPECT because ASSERT cannot leave a function that returns a value. If the file is missing
// or broken, the elements are null and their attributes read as empty, so the caller's checks fail
// without a crash.
Applied parseConfig(const QString &path)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(readFile(path))) << path.toStdString();
    return {document.documentElement(), document.documentElement().firstChildElement("connection")};
}

// Chooses a model and fills the device controls as the operator does.
void chooseDevice(SettingsWindow &s, int model, const QString &port, int speedRow, const QString &address)
{
    // The model comes first because it decides whether the address field is enabled. findData()
    // turns the number into a row, for example 30 into row 3 and -1 into row 0.
    auto *models = s.control<QComboBox>("cbKkmModel");
    models->setCurrentIndex(models->findData(model));
    // Sets the text without choosing a row, so ports that are not in the list can be entered as
    // well.
    s.control<QComboBox>("cbSerialPort")->setEditText(port);
    s.control<QComboBox>("cbKkmBoudrate")->setCurrentIndex(speedRow);
    s.type("leIPAddress", address, false);
}

TEST(SettingsDevicePage, ApplyWritesTheFileStoresTheDeviceAndRestartsTheServer)
{
    // An address leaves portName and boudrate out of the file and gives protocol 3; a serial line
    // gives protocol 2. Speed row 0, "Auto", leaves out boudrate alone. The settings still store
    // the port and speed as entered, even when the file omits them.
    const struct {
        const char *what;
        int model;
        const char *port;
        int speedRow;
        const char *address;
        QStringList attributes; // of connection, in the file
        const char *protocol;
    } cases[] = {
        {"serial line", 30, "ttyUSB0", 1, "", {"pluginLibrary", "portName", "boudrate", "protocol", "model"}, "2"},
        {"address hides the line", 57, "ttyUSB0", 1, "127.0.0.9", {"pluginLibrary", "IPAddress", "protocol", "model"}, "3"},
        {"built-in driver, speed Auto", 0, "ttyACM1", 0, "", {"pluginLibrary", "portName", "protocol", "model"}, "2"},
    };
    for (const auto &c : cases) {
        SettingsWindow s;
        QSignalSpy restarts(s.window(), &XSettings::sigRestartPellora);
        QSignalSpy notices(s.window(), &XSettings::sigShowInfoMessage);
        // The window is never confirmed with its own buttons, so the port must be taken from the
        // control and not from the stored settings.
        s.type("sbPort", "30001", false); // the value shown, saved or not
        chooseDevice(s, c.model, c.port, c.speedRow, c.address);
        s.click("btnApplyConfig");

        const Applied file = parseConfig(s.serverConfigPath());
        EXPECT_EQ(file.root.tagName(), "Pellora") << c.what;
        EXPECT_EQ(file.root.attribute("tcpPort"), "30001") << c.what;
        QStringList names;
        for (int i = 0; i < file.connection.attributes().count(); ++i)
            names << file.connection.attributes().item(i).nodeName();
        // The order of attributes is not fixed in the DOM, so both lists are sorted before they
        // are compared.
        names.sort();
        QStringList expected = c.attributes;
        expected.sort();
        EXPECT_EQ(names, expected) << c.what;
        EXPECT_EQ(file.connection.attribute("model"), QString::number(c.model)) << c.what;
        EXPECT_EQ(file.connection.attribute("protocol"), c.protocol) << c.what;
        EXPECT_EQ(s.control<QTextEdit>("teKkmConfig")->toPlainText(), QString::fromUtf8(readFile(s.serverConfigPath())));

        EXPECT_EQ(s.stored("Connect/kkmModelId").toInt(), c.model) << c.what;
        EXPECT_EQ(s.stored("Connect/kkmPortName").toString(), c.port) << c.what;
        EXPECT_EQ(s.stored("Connect/kkmSpeedId").toInt(), c.speedRow) << c.what;
        EXPECT_EQ(s.stored("Connect/kkmIPAddress").toString(), c.address) << c.what;
        EXPECT_EQ(restarts.count(), 1) << c.what;
        // Stops here on a wrong count, because the next line reads the first notice.
        ASSERT_EQ(notices.count(), 1) << c.what;
        EXPECT_EQ(notices.at(0).at(0).toString(), QString::fromUtf8(appliedText)) << c.what;
    }
}

TEST(SettingsDevicePage, ApplyAutoDeletesTheFile)
{
    // Starts from a stored serial device, so that the reset to "Auto" has something to replace.
    SettingsWindow s("[Connect]\nkkmModelId=30\nkkmPortName=ttyUSB0\nkkmSpeedId=1\n");
    writeFile(s.serverConfigPath(), "<Pellora tcpPort=\"20000\"><connection portName=\"ttyUSB0\"/></Pellora>");
    QSignalSpy restarts(s.window(), &XSettings::sigRestartPellora);
    QSignalSpy notices(s.window(), &XSettings::sigShowInfoMessage);
    chooseDevice(s, -1, "ttyUSB0", 1, "");
    s.click("btnApplyConfig");
    EXPECT_FALSE(QFile::exists(s.serverConfigPath()));
    EXPECT_EQ(s.control<QTextEdit>("teKkmConfig")->toPlainText(),
              "Включен автоматический поиск ККМ. Файл конфигурации отсутствует.");
    EXPECT_EQ(s.stored("Connect/kkmModelId").toInt(), -1);
    // With automatic search the stored port, speed and address fall back to "Auto", 0 and empty,
    // even though the controls still show the old port.
    EXPECT_EQ(s.stored("Connect/kkmPortName").toString(), "Auto");
    EXPECT_EQ(s.stored("Connect/kkmSpeedId").toInt(), 0);
    EXPECT_EQ(s.stored("Connect/kkmIPAddress").toString(), "");
    EXPECT_EQ(s.control<QComboBox>("cbSerialPort")->currentText(), "ttyUSB0") << "the controls keep what they show";
    EXPECT_EQ(restarts.count(), 1);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), QString::fromUtf8(appliedText));
}

TEST(SettingsDevicePage, UnwritableFileStoresTheDeviceButDoesNotRestart)
{
    SettingsWindow s;
    s.press(QDialogButtonBox::RestoreDefaults); // the settings folder exists
    // A folder at the place of the file makes opening it for writing fail, whatever rights the
    // test runs with.
    QDir().mkpath(s.serverConfigPath());
    QSignalSpy restarts(s.window(), &XSettings::sigRestartPellora);
    QSignalSpy notices(s.window(), &XSettings::sigShowInfoMessage);
    chooseDevice(s, 30, "ttyUSB1", 2, "");
    s.click("btnApplyConfig");
    EXPECT_EQ(restarts.count(), 0);
    ASSERT_EQ(notices.count(), 1);
    // Only the opening sentence is compared, as more text may follow it.
    EXPECT_TRUE(notices.at(0).at(0).toString().startsWith("Не удалось автоматически применить конфигурацию. "));
    // The device is stored although the file could not be written, so the settings and the
    // server's file can differ after a failure.
    EXPECT_EQ(s.stored("Connect/kkmPortName").toString(), "ttyUSB1");
}

TEST(SettingsDevicePage, PortTextThatIsNoDeviceNameIsRefusedAndNothingWritten)
{
    // The values break the form of a plain device name in different ways: a path upwards, a
    // quotation mark, a leading space and a slash.
    for (const char *port : {"../sda", "ttyUSB0\" fastMode=\"", " ttyUSB0", "pts/2"}) {
        SettingsWindow s("[Connect]\nkkmModelId=30\n");
        const QByteArray config = "<Pellora tcpPort=\"20000\"/>";
        writeFile(s.serverConfigPath(), config);
        // Read after the window has opened, so opening it cannot account for a difference found
        // later.
        const QByteArray ini = s.iniBytes();
        QSignalSpy restarts(s.window(), &XSettings::sigRestartPellora);
        chooseDevice(s, 30, port, 1, "");
        ModalAnswer answer("OK");
        s.click("btnApplyConfig");
        EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
        EXPECT_EQ(answer.text(), QStringLiteral("Неверное имя порта: %1").arg(port));
        // The name has to be checked before the first write: the file, the settings and the server
        // must all be untouched.
        EXPECT_EQ(readFile(s.serverConfigPath()), config) << port;
        EXPECT_EQ(s.iniBytes(), ini) << port;
        EXPECT_EQ(restarts.count(), 0) << port;
    }
}

TEST(SettingsDevicePage, ListenAddressOfTheServerIsKept)
{
    SettingsWindow s;
    // The file is written after the window opened and no reopen follows, so applying has to read
    // the listen address from disk. The connection element is the part that is renewed.
    writeFile(s.serverConfigPath(), "<Pellora tcpPort=\"20000\" listenAddress=\"0.0.0.0\"><connection/></Pellora>");
    chooseDevice(s, 57, "", 0, "127.0.0.3");
    s.click("btnApplyConfig");
    const Applied file = parseConfig(s.serverConfigPath());
    EXPECT_EQ(file.root.attribute("listenAddress"), "0.0.0.0");
    EXPECT_EQ(file.connection.attribute("IPAddress"), "127.0.0.3");
}

TEST(SettingsPrinter, NoPrinterOpensEmptyAndCancelWritesNothing)
{
    SettingsWindow s("[Other]\nnonFiskalPrinterName=\noutFormat=0\n");
    const QByteArray ini = s.iniBytes();
    // A starting value no printer would have shows whether the dialog was inspected at all; an
    // empty name alone could not tell.
    QString shownPrinter = "unset";
    ModalAnswer answer("Cancel");
    answer.inspect([&](QWidget *w) {
        if (auto *dialog = qobject_cast<QPrintDialog *>(w))
            shownPrinter = dialog->printer()->printerName();
    });
    s.click("btnSelectNonFiskalPrinter");
    EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
    EXPECT_EQ(shownPrinter, "");
    EXPECT_EQ(s.iniBytes(), ini);
}

TEST(SettingsPrinter, AcceptedPdfOutputStoresFormatAndFile)
{
    SettingsWindow s;
    const QString pdf = s.root.path() + "/slip.pdf";
    // The path of the PDF is known only once the window's root exists, so the settings are written
    // afterwards and the window is opened again. With outFormat 1 the printer name holds the
    // output file's path.
    writeFile(s.iniPath(), "[Other]\nnonFiskalPrinterName=" + pdf.toUtf8() + "\noutFormat=1\n");
    s.reopen();
    ModalAnswer answer("Print");
    s.click("btnSelectNonFiskalPrinter");
    EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
    // Both values have to survive the trip through the print dialog, which shows that accepting it
    // writes them back unchanged.
    EXPECT_EQ(s.stored("Other/outFormat").toInt(), 1);
    EXPECT_EQ(s.stored("Other/nonFiskalPrinterName").toString(), pdf);
}

} // namespace
