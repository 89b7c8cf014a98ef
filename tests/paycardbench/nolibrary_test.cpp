// The window in a folder without the payment-card and driver libraries: no
// default device, the library search of the add button, and no register side.
#include "modalanswer.h"
#include "qstringprint.h"
#include "qt_utils.h"
#include "testfiles.h"
#include "windowtest.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString PaycardFile = "paycard.cfg";
const QString RegisterFile = "paycard_regn.cfg";

class NoLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These tests mean something just when neither library lies beside the program; otherwise
        // the window could load one and no search would start.
        ASSERT_FALSE(QFile::exists(appDir() + "libpaycard.so"));
        ASSERT_FALSE(QFile::exists(appDir() + "libregn.so"));
        QFile::remove(configDir() + PaycardFile);
        const QString script = configDir() + "dialog-script";
        writeFile(script.toStdString(), "return 1\n");
        qputenv("FORMDECK_SCRIPT", script.toLocal8Bit());
        // The answer has to be waiting before the window is constructed, because the error box is
        // modal and opens inside the constructor.
        ModalAnswer box("OK");
        window = std::make_unique<WindowUnderTest>();
        EXPECT_TRUE(box.answered()) << box.error().toStdString();
        // Kept as a string because box ends with this function, while a test compares the text
        // later.
        startBox = box.title() + " | " + box.text();
    }
    Ui_PayCardMainWindow &ui() { return *window->ui(); }

    QString startBox;
    std::unique_ptr<WindowUnderTest> window;
};

TEST_F(NoLibrary, StartsEmptyAndThePortButtonsDoNothing)
{
    EXPECT_EQ(startBox, "Ошибка | Не удалось создать устройство по умолчанию");
    EXPECT_EQ(ui().cmbDevices->count(), 0);
    EXPECT_EQ(window->registers()->count(), 0);
    // A marker: a button that reported an error or cleared it would replace this text.
    window->setError("kept");
    for (QPushButton *button : {ui().pbtnEcrPortModeSync, ui().pbtnEcrPortModeAsync, ui().pbtnEcrPortOn,
                                ui().pbtnEcrPortOff, ui().pbtnEcrPortGetStatus})
        button->click();
    EXPECT_EQ(errorText(*window), "kept");
    EXPECT_EQ(window->pinPadMode(), 0);
    EXPECT_EQ(window->modemMode(), 0);
}

TEST_F(NoLibrary, TheSearchEndsWithAUsableLibraryAndTheNextPressAdds)
{
    // No file first: the question, whose Cancel searches again; then the library.
    ModalAnswer noFile("Cancel");
    // Declared outside the callbacks, which capture them by reference, so the answers live until
    // the checks below. Each one is created while the dialog before it is open, and is thus ready
    // when that dialog closes and the next appears.
    std::unique_ptr<ModalAnswer> again, library;
    QString question;
    noFile.inspect([&](QWidget *) {
        again = std::make_unique<ModalAnswer>("Cancel");
        again->inspect([&](QWidget *) {
            library = std::make_unique<ModalAnswer>("Open");
            library->fill("fileNameEdit", PAYCARD_LIBRARY);
        });
    });
    // The click returns after the whole chain of dialogs has ended, so the answers can be checked
    // straight away.
    ui().pbtnAdd->click();
    ASSERT_TRUE(noFile.answered()) << noFile.error().toStdString();
    EXPECT_EQ(noFile.title(), "Укажите расположение библиотеки дПС");
    // The pointer is tested first: it is still null if the earlier dialog never ran its callback.
    ASSERT_TRUE(again && again->answered());
    EXPECT_EQ(again->title() + " | " + again->text(),
              "Библиотека не указана | Без библиотеки дПС невозможно работать с ПС.\nЗавершить поиск?");
    ASSERT_TRUE(library && library->answered()) << (library ? library->error().toStdString() : "");
    // The search added nothing.
    EXPECT_EQ(ui().cmbDevices->count(), 0);

    // Written after the window has started, so the marker can be lost just through a later write,
    // such as one at exit.
    writeFile((configDir() + RegisterFile).toStdString(), "kept");
    // No answer is prepared this time, as the library found by the first press is used without a
    // dialog.
    ui().pbtnAdd->click();
    ASSERT_EQ(ui().cmbDevices->count(), 1);
    EXPECT_EQ(ui().cmbDevices->itemText(0), "Протокол 0");
    // No register side.
    EXPECT_EQ(window->registers()->count(), 0);
    EXPECT_FALSE(ui().pbtnShowEcrProperties->isEnabled());
    EXPECT_FALSE(ui().gbEcrPortMode->isEnabled());
    EXPECT_FALSE(ui().cmbEcrPortType->isEnabled());
    EXPECT_TRUE(ui().lbCurrentEcrName->fullText().isEmpty());
    // No register to print a slip on.
    ui().teAuthSlip->setPlainText("SLIP");
    ui().pbtnAuthPrintSlip->click();
    EXPECT_EQ(errorText(*window), "Несуществующее устройство");

    // At exit the payment device is written; the register file of a library
    // not loaded in this run stays as it was.
    window.reset();
    EXPECT_TRUE(readFile((configDir() + PaycardFile).toStdString()).find("<object name=\"Протокол 0\">")
                != std::string::npos);
    EXPECT_EQ(readFile((configDir() + RegisterFile).toStdString()), "kept");
}

TEST_F(NoLibrary, NoFileAndOkEndsTheSearch)
{
    ModalAnswer noFile("Cancel");
    std::unique_ptr<ModalAnswer> endSearch;
    // OK answers the question whether to end the search, so no third dialog needs an answer,
    // unlike the Cancel in the test above.
    noFile.inspect([&](QWidget *) { endSearch = std::make_unique<ModalAnswer>("OK"); });
    ui().pbtnAdd->click();
    ASSERT_TRUE(noFile.answered());
    ASSERT_TRUE(endSearch && endSearch->answered());
    EXPECT_EQ(ui().cmbDevices->count(), 0);
    // With the search given up, the payment side still has no library, and the press has added no
    // device.
    EXPECT_FALSE(window->paycards()->isReady());
}

}  // namespace
