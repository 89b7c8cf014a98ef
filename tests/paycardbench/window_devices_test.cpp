// The window's two device lists on the real payment-card and driver
// libraries, found beside the test program as the bench finds them beside
// itself, and the settings dialog's stand-in: start, add, remove, rename,
// selection and the device files in the temporary home.
#include "driverlog.h"
#include "modalanswer.h"
#include "qstringprint.h"
#include "qt_utils.h"
#include "testfiles.h"
#include "windowtest.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Both libraries log the creation and release of each object.
const std::string logFolder = logIntoTempFolder(3);

using PayCard = Nox::PayCard::IPayCard;
using W = PayCardMainWindow;

const QString PaycardFile = "paycard.cfg";
const QString RegisterFile = "paycard_regn.cfg";
// Used both for the files the tests write and for the bytes they expect back, where nothing stands
// between the declaration and the root element.
const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class WindowDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A window saves its devices when it is destroyed, so without this a test would start with
        // the devices of the one before.
        QFile::remove(configDir() + PaycardFile);
        QFile::remove(configDir() + RegisterFile);
        script_ = configDir() + "dialog-script";
        qputenv("FORMDECK_SCRIPT", script_.toLocal8Bit());
        answerDialogWith(1);
    }
    // The settings dialog's stand-in returns `result` without asking.
    void answerDialogWith(int result)
    {
        writeFile(script_.toStdString(), "return " + std::to_string(result) + "\n");
    }
    static QByteArray fileBytes(const QString &name)
    {
        // A file that cannot be opened reads as empty, so a missing file shows up as a failed
        // comparison.
        QFile file(configDir() + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeConfig(const QString &name, const QByteArray &bytes)
    {
        QFile file(configDir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The settings text of a payment device of `protocol`, as the library writes it.
    static QString paycardSettings(int protocol)
    {
        // The text comes from a short-lived window that has the protocol applied. That window
        // writes both device files as it closes, so call this before writeConfig(), or the
        // prepared file is overwritten.
        WindowUnderTest window;
        QNoxPaycard *card = window.paycards()->device(1);
        window.setSetting("Protocol", QString::number(protocol), card);
        window.execMethod(W::PayCardCommand(&PayCard::ApplySingleSettings), card);
        return window.getBuff(W::PayCardTextGetter(&PayCard::get_DeviceSettings), card);
    }
    static QByteArray object(const QString &name, const QString &settings)
    {
        // The settings are XML themselves and go in escaped, as plain character content of the
        // element. The name is not escaped here, so it must not contain markup characters.
        return "<object name=\"" + name.toUtf8() + "\">" + settings.toHtmlEscaped().toUtf8() + "</object>";
    }

    QString script_;
};

TEST_F(WindowDevices, StartsWithADefaultDeviceAndItsRegister)
{
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    ASSERT_EQ(ui.cmbDevices->count(), 1);
    EXPECT_EQ(ui.cmbDevices->itemText(0), "Протокол 0");
    // Ids start at 1 while the rows of the list start at 0. The id is kept as the row's data.
    EXPECT_EQ(ui.cmbDevices->itemData(0).toInt(), 1);
    EXPECT_EQ(ui.cmbDevices->currentIndex(), 0);
    EXPECT_EQ(ui.lbCurrentPayCardName->fullText(), "Протокол 0");
    EXPECT_EQ(window.registers()->count(), 1);
    EXPECT_FALSE(ui.lbCurrentEcrName->fullText().isEmpty());
    EXPECT_TRUE(ui.pbtnShowEcrProperties->isEnabled());
    // Protocol 0 goes over TCP: the register's ports stay out of reach.
    EXPECT_FALSE(ui.gbEcrPortMode->isEnabled());
    EXPECT_FALSE(ui.cmbEcrPortType->isEnabled());
    EXPECT_FALSE(ui.cbPaycardEnable->isChecked());
    // The labels show the register driver's own modes.
    EXPECT_EQ(ui.lbEcrPinpadMode->fullText(), "Пинпад: асинхронно");
    EXPECT_EQ(ui.lbEcrModemMode->fullText(), "Модем: асинхронно");
}

TEST_F(WindowDevices, AddingPairsTheNewDeviceWithANewRegister)
{
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    // SetUp() has the dialog answer 1, so this add is accepted. The new device gets id 2 and
    // becomes the current one.
    ui.pbtnAdd->click();
    ASSERT_EQ(ui.cmbDevices->count(), 2);
    EXPECT_EQ(ui.cmbDevices->itemData(1).toInt(), 2);
    EXPECT_EQ(ui.cmbDevices->currentIndex(), 1);
    EXPECT_EQ(ui.cmbDevices->itemText(1), "Протокол 0");
    EXPECT_EQ(window.registers()->count(), 2);
    EXPECT_EQ(window.paycards()->currentId(), 2);

    // A declined dialog adds nothing and releases both new objects.
    answerDialogWith(0);
    // Started after the first two devices were made, so the single creation and single release
    // counted for each library belong to the declined add alone.
    const DriverLog log;
    ui.pbtnAdd->click();
    EXPECT_EQ(ui.cmbDevices->count(), 2);
    EXPECT_EQ(window.paycards()->count(), 2);
    EXPECT_EQ(window.registers()->count(), 2);
    for (const char *library : {"PayCard", "Regn"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(log.starting(std::string(">> Create") + library + "Interface()").size(), 1u);
        EXPECT_EQ(log.starting(std::string(">> Release") + library + "Interface()").size(), 1u);
    }

    // The register of a device is the one of its id, never the one current before.
    ui.cmbDevices->setCurrentIndex(0);
    EXPECT_EQ(window.registers()->device(1), window.registers()->device());
    // Makes register 2 current while payment device 1 stays selected. A lookup that went by the
    // current register would now return the wrong one.
    window.registers()->setCurrentDevice(2);
    QNoxRegn *paired = nullptr;
    window.guarded([&] { paired = window.ecrDevice(); });
    EXPECT_EQ(paired, window.registers()->device(1));
}

TEST_F(WindowDevices, RemovingTheOnlyDeviceDisablesTheControls)
{
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    ui.pbtnRemove->click();
    EXPECT_EQ(ui.cmbDevices->count(), 0);
    EXPECT_EQ(window.paycards()->count(), 0);
    EXPECT_EQ(window.registers()->count(), 0);
    // The element type is spelled out because the list mixes push buttons with a check box, and
    // the compiler cannot deduce a common type from different pointer types.
    for (QWidget *control : std::initializer_list<QWidget *>{ui.pbtnRemove, ui.pbtnRename,
                                                             ui.pbtnShowPaycardProperties, ui.pbtnShowEcrProperties,
                                                             ui.cbPaycardEnable})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(ui.lbCurrentPayCardName->fullText().isEmpty());
    EXPECT_TRUE(ui.lbCurrentEcrName->fullText().isEmpty());
    // Nothing is current: no register either.
    window.guarded([&] { window.ecrDevice(); });
    EXPECT_EQ(errorText(window), "Несуществующее устройство");
}

TEST_F(WindowDevices, RenameProposesTheProtocolAndKeepsTheNameOnAnEmptyAnswer)
{
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    struct Case {
        QString answer;
        QString name;
    };
    // The order matters: the empty answer of the second case has to keep the name that the first
    // one gave.
    for (const Case &c : {Case{"Касса 1", "Касса 1"}, Case{"", "Касса 1"}}) {
        // Set up before the click, because the dialog is modal and the click does not return until
        // it is closed.
        ModalAnswer answer("OK");
        QString proposed;
        // Notes the proposed text, which the answer then replaces. It is the protocol's label in
        // both cases, even after the device has been renamed.
        answer.inspect([&](QWidget *dialog) {
            if (auto *edit = dialog->findChild<QLineEdit *>())
                proposed = edit->text();
        });
        answer.fill("", c.answer);
        ui.pbtnRename->click();
        ASSERT_TRUE(answer.answered()) << answer.error().toStdString();
        EXPECT_EQ(answer.title(), "Переименование");
        EXPECT_EQ(proposed, "Протокол 0");
        EXPECT_EQ(ui.cmbDevices->itemText(0), c.name);
        EXPECT_EQ(ui.lbCurrentPayCardName->fullText(), c.name);
    }
}

TEST_F(WindowDevices, DevicesAndNamesSurviveARestartByteForByte)
{
    QString first, second, register1, register2, registerName1, registerName2;
    {
        // The inner block ends the first window's life, and its destructor writes the two files
        // compared below. The settings texts are therefore read out before the block closes.
        WindowUnderTest window;
        Ui_PayCardMainWindow &ui = *window.ui();
        ui.pbtnAdd->click();
        // The name holds angle brackets, an ampersand and quotes, so it survives only if it is
        // escaped on writing and restored on reading.
        ui.cmbDevices->setItemText(0, "Касса <1> & \"2\"");
        // Register 2 on a port of its own, so the two settings texts differ.
        QNoxRegn *ecr2 = window.registers()->device(2);
        ASSERT_GE(ecr2->nox()->put_DeviceSingleSetting(L"IPPort", 4242), 0);
        window.execMethod(W::RegnCommand(&Nox::Regn::IRegn::ApplySingleSettings), ecr2);
        QNoxPaycard *card = window.paycards()->device(2);
        window.setSetting("Protocol", "7", card);
        window.execMethod(W::PayCardCommand(&PayCard::ApplySingleSettings), card);
        first = window.getBuff(W::PayCardTextGetter(&PayCard::get_DeviceSettings), window.paycards()->device(1));
        second = window.getBuff(W::PayCardTextGetter(&PayCard::get_DeviceSettings), card);
        register1 = window.getBuff(W::RegnTextGetter(&Nox::Regn::IRegn::get_DeviceSettings), window.registers()->device(1));
        register2 = window.getBuff(W::RegnTextGetter(&Nox::Regn::IRegn::get_DeviceSettings), window.registers()->device(2));
        registerName1 = defaultDeviceName(window.registers()->device(1)->nox());
        registerName2 = defaultDeviceName(ecr2->nox());
    }
    ASSERT_FALSE(first.isEmpty());
    // The whole file is compared: one element per device in the order of the list, with no line
    // breaks between them. The first element is spelled out because its name needs escaping, which
    // object() does not do.
    EXPECT_EQ(fileBytes(PaycardFile), Declaration + "<nox_settings_array version=\"2.0\">"
                                          + "<object name=\"Касса &lt;1&gt; &amp; &quot;2&quot;\">"
                                          + first.toHtmlEscaped().replace("&#39;", "'").toUtf8() + "</object>"
                                          + object("Протокол 0", second) + "</nox_settings_array>");
    EXPECT_EQ(fileBytes(RegisterFile), Declaration + "<nox_settings_array version=\"2.0\">"
                                           + object(registerName1, register1) + object(registerName2, register2)
                                           + "</nox_settings_array>");
    // The mask keeps Qt's bits for owner, group and others and drops those for the current user,
    // which repeat the owner's here. What remains must be read and write for the owner and nothing
    // for anyone else.
    EXPECT_EQ(QFile(configDir() + RegisterFile).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFile(configDir() + PaycardFile).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    // A second window starts from the files that the first one left.
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    ASSERT_EQ(ui.cmbDevices->count(), 2);
    EXPECT_EQ(ui.cmbDevices->itemText(0), "Касса <1> & \"2\"");
    EXPECT_EQ(ui.cmbDevices->itemText(1), "Протокол 0");
    EXPECT_EQ(window.getSetting("Protocol", window.paycards()->device(2)), "7");
    ASSERT_EQ(window.registers()->count(), 2);
    // If the two texts were equal, registers loaded in the wrong order would go unnoticed.
    ASSERT_NE(register1, register2);
    EXPECT_EQ(window.getBuff(W::RegnTextGetter(&Nox::Regn::IRegn::get_DeviceSettings), window.registers()->device(1)),
              register1);
    EXPECT_EQ(window.getBuff(W::RegnTextGetter(&Nox::Regn::IRegn::get_DeviceSettings), window.registers()->device(2)),
              register2);
}

TEST_F(WindowDevices, ABrokenFileIsReportedAndTheDefaultsUsed)
{
    const QString good = paycardSettings(2);
    // Replaces each 2 in the text, the protocol's included, and 99 is past the last protocol, 13.
    const QString refused = QString(good).replace("2", "99");
    const QByteArray root = Declaration + "<nox_settings_array version=\"2.0\">";
    struct Case {
        const char *what;
        QByteArray file;
        QString warning;  // part of the box's text
    };
    // In the second case a good device stands before the refused one, and it must not survive: a
    // file is taken whole or not at all. The third file breaks off inside its element, and its
    // empty warning is contained in any text, so the wording of the XML error is left open.
    const Case cases[] = {
        {"old version", Declaration + "<nox_settings_array version=\"1.0\">" + object("a", good) + "</nox_settings_array>",
         "Неизвестный формат файла"},
        {"second of three refused", root + object("a", good) + object("b", refused) + object("c", good)
                                        + "</nox_settings_array>",
         "[-24] "},
        {"broken XML", root + "<object name=\"a\">" + good.toUtf8(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because the window of the case before saved its own devices
        // over the file when it closed.
        writeConfig(PaycardFile, c.file);
        // Has to wait before the window is made: the message box comes up while the window is
        // being constructed.
        ModalAnswer answer("OK");
        WindowUnderTest window;
        ASSERT_TRUE(answer.answered()) << answer.error().toStdString();
        EXPECT_EQ(answer.title(), "Ошибка");
        EXPECT_TRUE(answer.text().startsWith("Ошибка загрузки настроек:\n")) << answer.text().toStdString();
        EXPECT_TRUE(answer.text().contains(c.warning)) << answer.text().toStdString();
        EXPECT_TRUE(answer.text().endsWith("\n\nЗагружены настройки по умолчанию"));
        // One fresh default device in place of the file's.
        ASSERT_EQ(window.ui()->cmbDevices->count(), 1);
        EXPECT_EQ(window.ui()->cmbDevices->itemText(0), "Протокол 0");
        EXPECT_EQ(window.registers()->count(), 1);
    }
}

TEST_F(WindowDevices, SkippedElementsAndEmptyNames)
{
    const QString good = paycardSettings(7);
    // Only an object element directly under the root and with a name attribute makes a device. The
    // nested one and the one without a name are passed over, while an empty name counts, so two of
    // the four remain: "a" and the unnamed one.
    writeConfig(PaycardFile, Declaration + "<nox_settings_array version=\"2.0\">" + object("a", good)
                                 + "<other><object name=\"x\"/></other>"
                                 // No name: skipped with its content.
                                 + "<object>" + good.toHtmlEscaped().toUtf8() + "</object>" + object("", good)
                                 + "</nox_settings_array>");
    // One register, kept at its defaults by its empty content.
    writeConfig(RegisterFile, Declaration + "<nox_settings_array version=\"2.0\"><object name=\"r\"></object>"
                                  + "</nox_settings_array>");
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    ASSERT_EQ(ui.cmbDevices->count(), 2);
    EXPECT_EQ(ui.cmbDevices->itemText(0), "a");
    // The driver's own default name stands in for the empty one.
    EXPECT_FALSE(ui.cmbDevices->itemText(1).isEmpty());
    EXPECT_NE(ui.cmbDevices->itemText(1), "Протокол 7");
    // Two payment devices, one register: two fresh registers.
    EXPECT_EQ(window.registers()->count(), 2);
}

TEST_F(WindowDevices, AFailedWriteIsReported)
{
    // Held by pointer so that the test decides when it closes, as the saving happens in the
    // destructor. It is made before the folder exists, so it starts up without an error.
    auto window = std::make_unique<WindowUnderTest>();
    // A folder in the file's place: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(configDir() + PaycardFile));
    // The answer waits before the window is destroyed, since the message box blocks inside the
    // destructor.
    ModalAnswer answer("OK");
    window.reset();
    EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
    EXPECT_EQ(answer.text(), "Сохранить настройки не удалось");
    // SetUp() removes files only and could not delete this folder, so later tests would stumble
    // over it.
    QDir(configDir() + PaycardFile).removeRecursively();
}

TEST_F(WindowDevices, ProtocolsThroughTheRegisterOpenThePortControls)
{
    WindowUnderTest window;
    Ui_PayCardMainWindow &ui = *window.ui();
    struct Case {
        const char *protocol;
        bool ports;
    };
    // The two protocols that go through the register come first, so the later cases show the
    // controls being closed again and not merely staying closed.
    for (const Case &c : {Case{"9", true}, Case{"8", true}, Case{"7", false}, Case{"11", false}, Case{"x", false}}) {
        SCOPED_TRACE(c.protocol);
        // A text that is no number is refused and counts as 0 anyway.
        window.guarded([&] { window.setSetting("Protocol", c.protocol, window.paycards()->device(1)); });
        // The put alone does not refresh the window, so the update that reads the protocol and
        // sets the controls is called here.
        window.guarded([&] { window.updateDeviceInfo(); });
        EXPECT_EQ(ui.gbEcrPortMode->isEnabled(), c.ports);
        EXPECT_EQ(ui.cmbEcrPortType->isEnabled(), c.ports);
    }
}

}  // namespace
