// The settings dialog of the real libregn.so through the real libformdeck.so,
// against the emulated register on loopback TCP: the settings page, the
// connection test, OK and Cancel, and the register parameters page.
#include "freeport.h"
#include "modalanswer.h"
#include "regnlibrary.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Searches all descendants by object name and type; null when either does not match.
template <class T>
T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// The first test compares the whole list, so the order of the boxes matters as well as their
// titles.
QStringList groupTitles(QWidget *window)
{
    QStringList titles;
    for (const QGroupBox *box : window->findChildren<QGroupBox *>())
        titles << box->title();
    return titles;
}

// The placeholder lets a missing label fail the prefix checks with a readable message instead of a
// null dereference.
QString resultOf(QWidget *window)
{
    const QLabel *result = child<QLabel>(window, "Result");
    return result ? result->text() : QStringLiteral("(no Result line)");
}

// The assertion leaves only this function, so the caller goes on after a missing button. click()
// runs the slots before it returns; if a slot opens a modal dialog, the answer to it must exist
// before the press.
void press(QWidget *window, const QString &button)
{
    QPushButton *found = child<QPushButton>(window, button);
    ASSERT_NE(found, nullptr) << button.toStdString();
    found->click();
}

// Drives the dialog from opening to closing within one call. Checks in the callback run while the
// dialog is open, so tests copy texts out of its widgets and examine them after it has closed.
class SettingsDialog : public RegnDialogTest
{
protected:
    // Runs the dialog; `look` works in it, then `button` closes it.
    int show(const QString &button, std::function<void(QWidget *)> look)
    {
        ModalAnswer answer(button);
        answer.inspect(std::move(look));
        // Blocks until the dialog is closed, which is why the answer is set up first. The tests
        // expect 1 after Ok and 0 after Cancel.
        const int shown = regn->ShowProperties();
        EXPECT_TRUE(answer.answered()) << answer.error().toStdString();
        return shown;
    }
};

// Tests the connection twice in one dialog, first with the closed port and then with the
// emulator's port typed in but not yet confirmed. The second must pass, so the test has to use
// what the editors hold, not the settings applied before.
TEST_F(SettingsDialog, TheTestReadsTheNewPortAndOkAppliesIt)
{
    // The device starts pointed where nothing answers.
    const QString closed = QString::number(freePort());
    ASSERT_EQ(regn->put_DeviceSingleSetting(L"IPPort", closed.toStdWString().c_str()), 0);
    ASSERT_EQ(regn->ApplySingleSettings(), 0);
    const QString emulatorPort = QString::number(link.port());
    QString failed, passed;
    const int shown = show("Ok", [&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), "Свойства");
        EXPECT_EQ(groupTitles(w), QStringList({"Устройство", "Параметры подключения"}));
        for (const char *button : {"Ok", "Cancel", "TestDevice", "ECRParams", "SearchPage", "ServicePage", "About"})
            EXPECT_NE(child<QPushButton>(w, button), nullptr) << button;
        EXPECT_EQ(child<QWidget>(w, "ConnectionType"), nullptr) << "another platform's setting";
        // A network port: its address is open to edits, the serial line's speed is not.
        EXPECT_EQ(child<QComboBox>(w, "Port")->currentData().toString(), "TCPIP");
        EXPECT_TRUE(child<QWidget>(w, "IPPort")->isEnabled());
        EXPECT_FALSE(child<QWidget>(w, "BaudRate")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(w, "IPPort")->text(), closed);

        press(w, "TestDevice");
        failed = resultOf(w);
        child<QLineEdit>(w, "IPPort")->setText(emulatorPort);
        press(w, "TestDevice");
        passed = resultOf(w);
    });
    EXPECT_EQ(shown, 1);
    // The line starts with the result code in brackets, so "[-" matches any negative code without
    // fixing which one.
    EXPECT_TRUE(failed.startsWith("[-")) << failed.toStdString();
    EXPECT_TRUE(passed.startsWith("[0] Ошибок нет")) << passed.toStdString();
    EXPECT_NE(passed.indexOf("версия"), -1) << "the register's description follows: " << passed.toStdString();
    EXPECT_EQ(setting("IPPort"), emulatorPort);
    EXPECT_NE(settingsText().indexOf(emulatorPort), -1) << settingsText().toStdString();
    EXPECT_EQ(setting("Model"), "27") << "the register's own model number is only reported";
}

// Edits the address and port type and even runs a connection test with them, then cancels. The
// full settings text must match the copy taken beforehand, so neither the edits nor the test may
// leave a trace.
TEST_F(SettingsDialog, CancelLeavesTheSettingsAsTheyWere)
{
    const QString before = settingsText();
    const int shown = show("Cancel", [&](QWidget *w) {
        child<QLineEdit>(w, "IPAddress")->setText("127.0.0.2");
        QComboBox *port = child<QComboBox>(w, "Port");
        // Looks the entry up by its stored data, so the test does not depend on the text shown in
        // the list.
        port->setCurrentIndex(port->findData("TTY"));
        EXPECT_TRUE(child<QWidget>(w, "TTYSuffix")->isEnabled()) << "the change lists follow the port";
        EXPECT_FALSE(child<QWidget>(w, "IPAddress")->isEnabled());
        press(w, "TestDevice");
    });
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(settingsText(), before);
    EXPECT_EQ(setting("IPAddress"), "127.0.0.1");
    EXPECT_EQ(setting("Port"), "TCPIP");
}

// Opens two further windows from inside the settings dialog, one after the other, each with its
// own answer created before the button that opens it.
TEST_F(SettingsDialog, TheServicePageAndAboutTellWhatTheRegisterIs)
{
    QString info, status, about;
    const int shown = show("Cancel", [&](QWidget *w) {
        ModalAnswer service("Close");
        service.inspect([&](QWidget *page) {
            EXPECT_EQ(page->windowTitle(), "Сервис");
            info = child<QLabel>(page, "ServiceInfoLine")->text();
            status = child<QLabel>(page, "ServiceStatus")->text();
            // The callback closes the page itself, which lets the press that opened it return.
            static_cast<QDialog *>(page)->reject();
        });
        press(w, "ServicePage");
        ModalAnswer box("OK");
        press(w, "About");
        EXPECT_TRUE(box.answered()) << box.error().toStdString();
        about = box.title();
    });
    EXPECT_EQ(shown, 0);
    EXPECT_NE(info.indexOf("версия"), -1) << info.toStdString();
    EXPECT_TRUE(status.startsWith("[0]")) << status.toStdString();
    EXPECT_EQ(about, "О программе");
    EXPECT_EQ(resultCode(), 0);
}

// Where model 27 keeps the tape width, value 200.
enum { LayoutTable = 25, TapeWidthField = 1 };

// The value starts as 1 in the emulated register, is read on the page, changed to 2 and confirmed
// there. The outer dialog is then cancelled, yet the register must hold 2: Ok on the parameters
// page writes directly and does not wait for the settings dialog.
TEST_F(SettingsDialog, TheRegisterParametersPageReadsAValueAndWritesTheChangedOneBack)
{
    model.setField(LayoutTable, 1, TapeWidthField, {0x01});
    QString read, status;
    const int shown = show("Cancel", [&](QWidget *w) {
        ModalAnswer parameters("Ok");
        parameters.inspect([&](QWidget *page) {
            EXPECT_EQ(page->windowTitle(), "Параметры ККТ");
            QTabWidget *tabs = page->findChild<QTabWidget *>();
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->count(), 21);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == "12 Параметры печати")
                    tabs->setCurrentIndex(i);
            QComboBox *width = child<QComboBox>(page, "value200");
            // Inside a lambda the assertion only ends the lambda; the answer and the outer dialog
            // carry on, and the checks at the end of the test then report the unread value.
            ASSERT_NE(width, nullptr);
            read = width->currentData().toString();
            const int other = width->findData("2");
            if (other >= 0) {
                width->setCurrentIndex(other);
            } else {
                // When the list does not offer 2, the entry is added, so the write is still
                // exercised with a value that differs from the one read.
                width->addItem("2", "2");
                width->setCurrentIndex(width->count() - 1);
            }
            status = child<QLabel>(page, "ECRParamsStatus")->text();
        });
        press(w, "ECRParams");
        EXPECT_TRUE(parameters.answered()) << parameters.error().toStdString();
        EXPECT_TRUE(resultOf(w).startsWith("[0]")) << resultOf(w).toStdString();
    });
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(read, "1") << status.toStdString();
    EXPECT_EQ(model.field(LayoutTable, 1, TapeWidthField), regnemu::Bytes{0x02});
}

// Export writes what the page read; an edited file imported stands in the
// editors, and OK writes it to the register.
TEST_F(SettingsDialog, RegisterParametersGoToAFileAndComeBackFromIt)
{
    model.setField(LayoutTable, 1, TapeWidthField, {0x01});
    QTemporaryDir folder;
    const QString path = folder.filePath("params.txt");
    QByteArray exported;
    QString imported;
    // Dialogs nest three deep here: settings, parameters, then a file dialog. Each answer lives in
    // the callback of the window that opens the next one.
    show("Cancel", [&](QWidget *w) {
        ModalAnswer parameters("Ok");
        parameters.inspect([&](QWidget *page) {
            ModalAnswer save("Save");
            // fileNameEdit is the object name of the name field in Qt's own file dialog, so the
            // path is typed there before the button is pressed.
            save.fill("fileNameEdit", path);
            press(page, "Export");
            EXPECT_TRUE(save.answered()) << save.error().toStdString();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            exported = file.readAll();
            // Empties the file after the export has been read, so the new text replaces it instead
            // of following it.
            file.resize(0);
            // Three cases in one file: a # line that is not counted, a value the page has, and one
            // it lacks. The status must therefore report one loaded and one not on the page.
            file.write("# edited\nvalue 200=3\nvalue 9999=1\n");
            // Closing writes out the buffered text, which the import needs to find when it opens
            // the file by its path.
            file.close();

            ModalAnswer open("Open");
            open.fill("fileNameEdit", path);
            press(page, "Import");
            EXPECT_TRUE(open.answered()) << open.error().toStdString();
            imported = child<QComboBox>(page, "value200")->currentData().toString();
            EXPECT_EQ(child<QLabel>(page, "ECRParamsStatus")->text(), "Загружено параметров: 1, нет на странице: 1");
        });
        press(w, "ECRParams");
        EXPECT_TRUE(parameters.answered()) << parameters.error().toStdString();
    });
    EXPECT_NE(exported.indexOf("value 200=1\n"), -1) << exported.toStdString();
    EXPECT_EQ(imported, "3");
    // The register went from 1 to 3 though the number was never set in an editor by the test, so
    // it can only have come from the file.
    EXPECT_EQ(model.field(LayoutTable, 1, TapeWidthField), regnemu::Bytes{0x03});
}

}  // namespace
