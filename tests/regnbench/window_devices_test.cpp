// The window's devices: adding, removing, renaming, selecting, the device
// panel and the device list file regn.cfg.
#include "devicelistfile.h"
#include "modalanswer.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

using Regn = Nox::Regn::IRegn;

// The version has to agree with the version attribute that deviceFile() writes by default. A file
// marked 2.0 is refused by the window further down.
const DeviceFileFormat RegnFile{"1.0", true, false};

// Adds to the window fixture what these cases share: starting on a prepared device list, reading
// the list back from disk, and seeing which settings each fake library was given.
class DevicesTest : public RegnWindowTest
{
protected:
    // The window started anew on a device file.
    void restartWith(const QByteArray &deviceFile)
    {
        // Closing comes first because the window saves its list on closing and would overwrite a
        // file written earlier.
        closeWindow();
        writeDeviceFile(deviceFile);
        startWindow();
        // Leaves the start-up calls behind, so that log() begins with what the test itself does.
        markLog();
    }

    QStringList deviceNames() const
    {
        QStringList names;
        const auto *devices = child<QComboBox>("cmbDeviceList");
        for (int i = 0; i < devices->count(); ++i)
            names << devices->itemText(i);
        return names;
    }

    static QVector<DeviceFileEntry> entriesOnDisk()
    {
        QVector<DeviceFileEntry> entries;
        // The leading :: reaches the free function; the fixture has a member of the same name that
        // would hide it. The callback collects the entry and returns an empty string, which means
        // it is accepted.
        const QString error = ::readDeviceFile(deviceFilePath(), RegnFile, [&](const DeviceFileEntry &entry) {
            entries << entry;
            return QString();
        });
        EXPECT_EQ(error, "");
        return entries;
    }

    // The text put_DeviceSettings was given, in call order, per library.
    static QStringList settingsGiven(FakeRegnControl *fake)
    {
        QStringList given;
        // The arguments are taken as logged, so a text comes with its surrounding quotes, and
        // expected values have to include them.
        for (const auto &call : fake->callsOf("put_DeviceSettings"))
            given << QString::fromStdWString(call.args);
        return given;
    }
};

// The objects are inserted as they stand, without escaping, which lets callers build incomplete or
// foreign content on purpose.
QByteArray deviceFile(const QByteArray &objects, const QByteArray &version = "1.0")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nox_settings_array version=\"" + version + "\">" + objects
           + "</nox_settings_array>";
}

const QString PanelSettings = "<settings><value name=\"Port\">2</value><value name=\"IPPort\">5555</value></settings>";

TEST_F(DevicesTest, DeviceFileRoundTripKeepsNamesTypesOrderAndSettings)
{
    // The third entry has an ampersand, angle brackets and quotes in its name or settings, and its
    // settings are no XML at all. They come back intact only if writing escapes them and reading
    // treats them as plain text.
    const QVector<DeviceFileEntry> written = {
        {"Касса 1", 0, PanelSettings},
        {"Принтер чеков", 1, "<settings><value name=\"Model\">3</value></settings>"},
        {"Касса & <2>", 0, "текст \"с кавычками\" & знаками <>"},
    };
    closeWindow();
    ASSERT_TRUE(::writeDeviceFile(deviceFilePath(), RegnFile, written));
    startWindow();
    EXPECT_EQ(deviceNames(), (QStringList{"Касса 1", "Принтер чеков", "Касса & <2>"}));
    EXPECT_EQ(child<QComboBox>("cmbDeviceList")->currentIndex(), 0);
    // Type 0 goes to the register library and type 1 to the printer library, so the register fake
    // sees entries 0 and 2 in file order and the printer fake just entry 1.
    EXPECT_EQ(settingsGiven(regn), (QStringList{"\"" + written[0].settings + "\"", "\"" + written[2].settings + "\""}));
    EXPECT_EQ(settingsGiven(quillet), QStringList{"\"" + written[1].settings + "\""});

    // Through the program twice: what it writes is what it read.
    closeWindow();
    // This start reads what the window itself wrote on the previous close, and the next close
    // writes it again. A loss that needs a second pass, such as double escaping, would show here.
    startWindow();
    closeWindow();
    const QVector<DeviceFileEntry> read = entriesOnDisk();
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(read.size(), written.size());
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].type, written[i].type);
        EXPECT_EQ(read[i].settings, written[i].settings);
    }
    EXPECT_TRUE(readDeviceFile().startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nox_settings_array version=\"1.0\"><object name=\"Касса 1\" type=\"0\">"));
    // The settings hold the register's passwords.
    EXPECT_EQ(fileMode(deviceFilePath()), 0600);
    // Checked after the close, when the window must have given back the driver objects it created.
    EXPECT_EQ(regn->liveObjects(), 0);
    EXPECT_EQ(quillet->liveObjects(), 0);
}

TEST_F(DevicesTest, ADeviceWithoutSettingsIsNotWritten)
{
    // The default device's driver has no settings text yet.
    closeWindow();
    // The device is left out but the file is still written, with an empty root element.
    EXPECT_TRUE(entriesOnDisk().isEmpty());
    EXPECT_TRUE(readDeviceFile().contains("<nox_settings_array version=\"1.0\""));

    restartWith(deviceFile("<object name=\"A\" type=\"0\">a</object><object name=\"B\" type=\"0\"></object>"));
    // Reading is more lenient than writing: B has no settings and still appears in the list. It
    // disappears at the next close, which leaves A alone on disk.
    EXPECT_EQ(deviceNames(), (QStringList{"A", "B"}));
    closeWindow();
    const QVector<DeviceFileEntry> read = entriesOnDisk();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].name, "A");
}

TEST_F(DevicesTest, DeviceFilesReadAsFarAsTheyAreGood)
{
    struct Row
    {
        const char *name;
        QByteArray file;
        QStringList devices;
        QString loadError;  // empty: no warning
    };
    // Two outcomes are kept apart. A flawed or foreign element is passed over and the rest is used
    // without a warning; a wrong format or an unknown device type drops the whole list, so even
    // the good device A in the last row is lost.
    const Row rows[] = {
        {"object without type skipped",
         deviceFile("<object name=\"A\" type=\"0\">a</object><object name=\"B\">b</object>"
                    "<object name=\"C\" type=\"1\">c</object>"),
         {"A", "C"}, ""},
        {"empty name gets the default one", deviceFile("<object name=\"\" type=\"0\">a</object>"),
         {DefaultDeviceName}, ""},
        {"other elements ignored with their content",
         deviceFile("<comment><object name=\"X\" type=\"0\">x</object></comment><object name=\"A\" type=\"0\">a"
                    "</object><extra a=\"1\">text</extra>"),
         {"A"}, ""},
        {"payment-card form", deviceFile("<object name=\"A\">a</object>", "2.0"), {DefaultDeviceName},
         "Неизвестный формат файла"},
        {"another root",
         "<?xml version=\"1.0\"?><settings version=\"1.0\"><object name=\"A\" type=\"0\">a</object></settings>",
         {DefaultDeviceName}, "Неизвестный формат файла"},
        {"unknown device type", deviceFile("<object name=\"A\" type=\"0\">a</object><object name=\"B\" type=\"7\">b</object>"),
         {DefaultDeviceName}, "Не удалось создать объект драйвера"},
    };
    for (const Row &row : rows) {
        closeWindow();
        writeDeviceFile(row.file);
        // Has to exist before startWindow(), because the warning is modal and appears during the
        // start; with nobody to answer it the start would not return.
        ModalAnswer warning("OK");
        startWindow();
        EXPECT_EQ(deviceNames(), row.devices) << row.name;
        // An empty loadError also demands that no warning appeared at all.
        EXPECT_EQ(warning.answered(), !row.loadError.isEmpty()) << row.name;
        if (!row.loadError.isEmpty()) {
            EXPECT_EQ(warning.title(), "Ошибка") << row.name;
            EXPECT_EQ(warning.text(),
                      QString("Ошибка загрузки настроек:\n%1\n\nЗагружены настройки по умолчанию").arg(row.loadError))
                << row.name;
        }
        // Nothing read from a refused file stays alive.
        EXPECT_EQ(regn->liveObjects() + quillet->liveObjects(), row.devices.size()) << row.name;
    }
}

TEST_F(DevicesTest, BrokenFilesGiveTheReadersErrorAndTheDefaultDevice)
{
    // The third file is cut at 90 bytes. The XML declaration takes 38 and the root tag 34, so the
    // cut falls 18 bytes into the object tag, just after the first letter of its type attribute.
    for (const QByteArray &file : {QByteArray("not xml at all"), QByteArray(),
                                   deviceFile("<object name=\"A\" type=\"0\">a").left(90)}) {
        closeWindow();
        writeDeviceFile(file);
        ModalAnswer warning("OK");
        startWindow();
        EXPECT_TRUE(warning.answered()) << file.constData();
        EXPECT_TRUE(warning.text().startsWith("Ошибка загрузки настроек:\n")) << warning.text().toStdString();
        // The message puts the reader's text between one line feed and two. An empty text would
        // bring the three together, so their absence proves that a reason was given.
        EXPECT_FALSE(warning.text().contains("\n\n\n")) << "the reader's error is given";
        EXPECT_EQ(deviceNames(), QStringList{DefaultDeviceName});
    }
}

TEST_F(DevicesTest, SettingsTheDriverRefusesDiscardTheWholeList)
{
    closeWindow();
    // The printer stands first so that one device has already been created and accepted when the
    // register's settings are refused.
    writeDeviceFile(deviceFile("<object name=\"A\" type=\"1\">a</object><object name=\"B\" type=\"0\">b</object>"));
    // Scripted before the start, because the settings are handed to the driver while the window
    // loads its file.
    const QString failure = scriptFailure("put_DeviceSettings", -6, "Неверный формат настроек");
    ModalAnswer warning("OK");
    startWindow();
    EXPECT_EQ(warning.text(), QString("Ошибка загрузки настроек:\n%1\n\nЗагружены настройки по умолчанию").arg(failure));
    EXPECT_EQ(deviceNames(), QStringList{DefaultDeviceName});
    // The printer read first and the refused register went back to their libraries.
    EXPECT_EQ(quillet->liveObjects(), 0);
    EXPECT_EQ(quillet->releases().size(), 1u);
    // The one left is the default device's object; the refused one has been released.
    EXPECT_EQ(regn->liveObjects(), 1);
}

TEST_F(DevicesTest, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    // A directory in the file's place makes opening it for writing fail whatever rights the user
    // has.
    QDir().mkpath(deviceFilePath());
    // Set up before the close, since saving, and with it the error message, happens there.
    ModalAnswer warning("OK");
    closeWindow();
    EXPECT_TRUE(warning.answered());
    EXPECT_EQ(warning.title(), "Ошибка");
    EXPECT_EQ(warning.text(), "Сохранить настройки не удалось");
    EXPECT_TRUE(QFileInfo(deviceFilePath()).isDir());
    // Removed again so that no directory stays where the device file belongs.
    QDir(deviceFilePath()).removeRecursively();
}

TEST_F(DevicesTest, AddingADeviceRunsItsSettingsDialog)
{
    struct Row
    {
        const char *name;
        const char *button;
        bool printer;
        int dialogResult;   // what ShowProperties answers; -1 with a result code
        bool added;
    };
    // A positive answer keeps the new device, 0 drops it without a message, and a negative one
    // drops it and shows the driver's error.
    const Row rows[] = {
        {"register confirmed", "pbtnAddECR", false, 1, true},
        {"printer confirmed", "pbtnAddPrinter", true, 1, true},
        {"register cancelled", "pbtnAddECR", false, 0, false},
        {"printer refused", "pbtnAddPrinter", true, -1, false},
    };
    for (const Row &row : rows) {
        closeWindow();
        // Without a stored list each row begins with one default device, so the count afterwards
        // is 2 if the device was added and 1 if not.
        QFile::remove(deviceFilePath());
        startWindow();
        FakeRegnControl *fake = row.printer ? quillet : regn;
        // Taken after the restart, because closing the window releases objects too and the fakes
        // keep counting from row to row.
        const size_t releasedBefore = fake->releases().size();
        const size_t callsBefore = fake->calls().size();
        QString failure;
        if (row.dialogResult < 0) {
            // The failure is scripted by hand on the fake that the row uses. The expected text is
            // the code in brackets followed by the description.
            fake->setResult("ShowProperties", -1);
            fake->setNumbers("get_ResultCode", {-3800});
            fake->setText("get_ResultDescription", L"Нет связи");
            failure = "[-3800] Нет связи";
        } else {
            fake->setResult("ShowProperties", row.dialogResult);
        }
        ModalAnswer error("OK");
        click(row.button);
        // Back to a neutral answer before the checks and the next row.
        fake->setResult("ShowProperties", 0);

        QStringList steps;
        const auto calls = fake->calls();
        // Starts at the count taken before the click. Reads are skipped, and so is the destruction
        // that a dropped device adds to the log.
        for (size_t i = callsBefore; i < calls.size(); ++i)
            if (calls[i].op.rfind("get_", 0) != 0 && calls[i].op != "destroy")
                steps << QString::fromStdString(calls[i].op);
        // The first four steps are compared because the window may go on talking to a device that
        // was kept. The dialog must come after the three preparing calls, the same ones the
        // default device gets at the start.
        EXPECT_EQ(steps.mid(0, 4), (QStringList{"put_ApplicationHandle", "put_DeviceSingleSetting",
                                                "ApplySingleSettings", "ShowProperties"}))
            << row.name;
        EXPECT_EQ(deviceNames().size(), row.added ? 2 : 1) << row.name;
        EXPECT_EQ(error.answered(), !failure.isEmpty()) << row.name;
        EXPECT_EQ(error.text(), failure) << row.name;
        if (row.added) {
            const auto *devices = child<QComboBox>("cmbDeviceList");
            // The new device is appended at index 1 and selected at once.
            EXPECT_EQ(devices->currentIndex(), 1) << row.name;
            EXPECT_EQ(devices->currentText(), DefaultDeviceName) << row.name;
            EXPECT_EQ(currentDeviceName(), DefaultDeviceName) << row.name;
            EXPECT_EQ(fake->releases().size(), releasedBefore) << row.name;
        } else {
            // Not kept, and released through the library that made it.
            EXPECT_EQ(fake->releases().size(), releasedBefore + 1) << row.name;
            // Each release is recorded with the name of a library, which shows that a printer did
            // not go back through the register's library.
            EXPECT_EQ(fake->releases().back().second, row.printer ? "quillet" : "regn") << row.name;
        }
    }
}

TEST_F(DevicesTest, AnAddedPrinterIsStoredAsType1)
{
    quillet->setResult("ShowProperties", 1);
    click("pbtnAddPrinter");
    const auto created = quillet->callsOf("ShowProperties");
    ASSERT_EQ(created.size(), 1u);
    // The printer's settings dialog gave it settings.
    window->setBuff(&Regn::put_DeviceSettings, "printer settings");
    // The text is changed directly in the list, and the saved entry below carries it: the name
    // stored is the one the combo box shows.
    child<QComboBox>("cmbDeviceList")->setItemText(1, "Принтер");
    closeWindow();
    const QVector<DeviceFileEntry> read = entriesOnDisk();
    // The default register is missing from the file because it never got a settings text, so the
    // printer is entry 0 although it was item 1.
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].name, "Принтер");
    EXPECT_EQ(read[0].type, 1);
    EXPECT_EQ(read[0].settings, "printer settings");
}

TEST_F(DevicesTest, SelectingADeviceMakesItTheOneCalled)
{
    restartWith(deviceFile("<object name=\"A\" type=\"0\">a</object><object name=\"B\" type=\"1\">b</object>"));
    auto *devices = child<QComboBox>("cmbDeviceList");
    window->guard([this] { window->execMethod(&Regn::Beep); });
    EXPECT_EQ(regn->callsOf("Beep").size(), 1u);
    devices->setCurrentIndex(1);
    EXPECT_EQ(currentDeviceName(), "B");
    window->guard([this] { window->execMethod(&Regn::Beep); });
    EXPECT_EQ(quillet->callsOf("Beep").size(), 1u);
    // The count is still 1 after the second Beep, so the call went to the new device instead of to
    // both.
    EXPECT_EQ(regn->callsOf("Beep").size(), 1u);
}

TEST_F(DevicesTest, RemovingDevicesSelectsANeighbourAndFinallyDisablesTheControls)
{
    restartWith(deviceFile("<object name=\"A\" type=\"0\">a</object><object name=\"B\" type=\"0\">b</object>"));
    auto *devices = child<QComboBox>("cmbDeviceList");
    // The last device is selected, so its removal has no following neighbour and the selection has
    // to fall back to A.
    devices->setCurrentIndex(1);
    click("pbtnRemoveDevice");
    EXPECT_EQ(deviceNames(), QStringList{"A"});
    EXPECT_EQ(currentDeviceName(), "A");
    EXPECT_EQ(regn->liveObjects(), 1);
    // A call after the removal shows that the window now addresses A and not the released object:
    // no error may appear.
    window->guard([this] { window->execMethod(&Regn::Beep); });
    EXPECT_EQ(errorText(), "");

    click("pbtnRemoveDevice");
    EXPECT_TRUE(deviceNames().isEmpty());
    EXPECT_EQ(regn->liveObjects(), 0);
    for (const char *control : {"pbtnRemoveDevice", "pbtnRenameDevice", "pbtnProperties", "cbEnable", "cbScannerEnabled"})
        EXPECT_FALSE(child<QWidget>(control)->isEnabled()) << control;
    EXPECT_EQ(currentDeviceName(), "");
    // Nothing is left to remove; the button does nothing, even when pressed.
    QMetaObject::invokeMethod(window.get(), "on_pbtnRemoveDevice_clicked");
    EXPECT_TRUE(deviceNames().isEmpty());
}

TEST_F(DevicesTest, RenameProposesTheDefaultNameAndKeepsTheOldOneOnAnEmptyAnswer)
{
    struct Row
    {
        QString typed;
        const char *button;
        QString expectedName;
    };
    // The rows build on one another: the empty answer and the cancelled one must leave the name
    // given by the first row.
    const Row rows[] = {
        {"Касса у входа", "OK", "Касса у входа"},
        {"", "OK", "Касса у входа"},
        {"Другое имя", "Cancel", "Касса у входа"},
        {"Касса 2", "OK", "Касса 2"},
    };
    for (const Row &row : rows) {
        QString proposed;
        QString title;
        QString label;
        ModalAnswer rename(row.button);
        // Runs while the dialog is open, since its texts cannot be read once it is gone. The
        // assertion inside leaves just this lambda; the expectations after the click then fail on
        // the empty strings.
        rename.inspect([&](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            ASSERT_NE(input, nullptr);
            title = input->windowTitle();
            label = input->labelText();
            proposed = input->textValue();
            input->setTextValue(row.typed);
        });
        click("pbtnRenameDevice");
        EXPECT_TRUE(rename.answered()) << rename.error().toStdString();
        EXPECT_EQ(title, "Переименование");
        EXPECT_EQ(label, "Новое имя устройства:");
        // The proposal stays the default name even in later rows, where the device already bears
        // another one.
        EXPECT_EQ(proposed, DefaultDeviceName);
        EXPECT_EQ(deviceNames(), QStringList{row.expectedName});
        EXPECT_EQ(currentDeviceName(), row.expectedName);
    }
}

TEST_F(DevicesTest, DevicePanelTexts)
{
    struct Row
    {
        int session;
        int cheque;
        int lineLength;
        QString sessionText;
        QString chequeText;  // the label before this row keeps its text for an unknown state
    };
    // The order counts, because unknown states are checked against what the row before left on the
    // label: 11 keeps the text of state 8, and -1 that of state 10. For the session, 1 reads as
    // open while 0 and 2 both read as closed.
    const Row rows[] = {
        {1, 0, 48, "Смена открыта", "Чек закрыт"},
        {0, 1, 32, "Смена закрыта", "Чек продажи / прихода"},
        {2, 2, 36, "Смена закрыта", "Чек возврата\nпродажи / прихода"},
        {1, 3, 40, "Смена открыта", "Чек аннулир. прод."},
        {1, 8, 40, "Смена открыта", "Чек коррекции\nвозврата прихода"},
        {1, 11, 40, "Смена открыта", "Чек коррекции\nвозврата прихода"},
        {1, 10, 57, "Смена открыта", "Чек коррекции\nвозврата расхода"},
        {1, -1, 57, "Смена открыта", "Чек коррекции\nвозврата расхода"},
    };
    for (const Row &row : rows) {
        regn->setNumbers("get_SessionOpened", {static_cast<double>(row.session)});
        regn->setNumbers("get_CheckState", {static_cast<double>(row.cheque)});
        regn->setNumbers("get_CharLineLength", {static_cast<double>(row.lineLength)});
        regn->setNumbers("get_Mode", {17});
        // Called directly, so the panel is filled from the scripted numbers without any device
        // command in between.
        window->updateDeviceInfo();
        EXPECT_EQ(child<QLabel>("lbSessionState")->text(), row.sessionText);
        EXPECT_EQ(child<QLabel>("lbChequeState")->text(), row.chequeText) << row.cheque;
        EXPECT_EQ(child<QLabel>("lbCharLineLength")->text(), QString("Чековая лента: %1").arg(row.lineLength));
        EXPECT_EQ(child<QComboBox>("cmbMode")->currentIndex(), -1) << "mode 17 is no item of the list";
    }
    // The counterpart to mode 17: 4 is an item of the list, so the selection returns from -1 to a
    // real entry.
    regn->setNumbers("get_Mode", {4});
    window->updateDeviceInfo();
    EXPECT_EQ(child<QComboBox>("cmbMode")->currentText(), "4 - Программирования");
}

}  // namespace
