// The driver bench window in a folder without the driver libraries: it
// starts with no device, and finds a library where the user points.
#include "benchtest.h"
#include "modalanswer.h"
#include "qstringprint.h"
#include "qt_utils.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs the main window where no driver library can be found and checks what the user sees: the
// start box, the device list, the error label and the dialogs. The fixture builds the window with
// a ModalAnswer already armed, because the constructor opens a box. Single clicks can open several
// windows in a row, and AnswerChain steps through those. The last test points the file dialog at a
// fake library and follows its calls and live objects through the control function it exports.
const QString MissingDevice = "Несуществующее устройство";

// Buttons whose handlers call no driver (or, for the picture buffer, find
// nothing to send before they would).
const QStringList ButtonsWithoutDriver = {"pbtnAddECR", "pbtnAddPrinter", "pbtnRemoveDevice", "pbtnRenameDevice",
                                          "pbtnGetSystemDateTime", "pbtnClearScanData", "pbtnLoadPictureFromBuffer"};

// Answers modal windows one after the other, each step armed while the
// window before it is shown.
class AnswerChain
{
public:
    // One window to answer. An empty field name fills nothing, and an empty look is skipped.
    struct Step
    {
        QString button;
        QString field;  // filled with `text` when not empty
        QString text;
        std::function<void(QWidget *)> look = {};
    };
    // Arms only the first step; each later one is armed from the callback before it. Those
    // callbacks hold this object's address, so it must outlive the windows.
    explicit AnswerChain(std::vector<Step> steps) : steps_(std::move(steps)) { arm(0); }

    // Title and text of each window answered, in order.
    QStringList seen() const
    {
        QStringList all;
        // Steps whose window never opened are left out, so a short list shows where the chain
        // stopped.
        for (const auto &answer : answers_)
            if (answer->answered())
                all << answer->title() + " | " + answer->text();
        return all;
    }

private:
    // Arms one step and lets its callback arm the next while the current window is still open. The
    // next window may open within the same click, before control returns to the test. An index
    // past the last step ends the chain.
    void arm(size_t index)
    {
        if (index >= steps_.size())
            return;
        auto answer = std::make_unique<ModalAnswer>(steps_[index].button);
        if (!steps_[index].field.isEmpty())
            answer->fill(steps_[index].field, steps_[index].text);
        answer->inspect([this, index](QWidget *window) {
            if (steps_[index].look)
                steps_[index].look(window);
            arm(index + 1);
        });
        answers_.push_back(std::move(answer));
    }

    std::vector<Step> steps_;
    // Kept until the chain is destroyed, so seen() can read windows that have closed. The pointers
    // keep each answer at its address when the vector grows during a callback.
    std::vector<std::unique_ptr<ModalAnswer>> answers_;
};

// Holds a window whose start box has been answered, along with that box's title and text for the
// first test to compare.
class NoLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QFile::exists(benchLibraryPath("regn")));
        QFile::remove(configDir() + "regn.cfg");
        // Loads the library by path just to learn the loader's message, which differs between
        // systems. The message can quote the path, so spelling it differently here can break the
        // comparison with the start box.
        QLibrary probe(appDir() + "/regn");
        EXPECT_FALSE(probe.load());
        loaderError = probe.errorString();
        initRegnBenchResources();
        ModalAnswer box("OK");
        window = std::make_unique<RegnMainWindow>();
        EXPECT_TRUE(box.answered());
        startBoxTitle = box.title();
        startBoxText = box.text();
    }

    QString errorText() const { return window->findChild<QLabel *>("errorLabel")->text(); }
    QComboBox *devices() const { return window->findChild<QComboBox *>("cmbDeviceList"); }

    QString loaderError;
    QString startBoxTitle;
    QString startBoxText;
    std::unique_ptr<RegnMainWindow> window;
};

TEST_F(NoLibraryTest, StartsWithoutADeviceAndEveryDriverButtonSaysSo)
{
    EXPECT_EQ(startBoxTitle, "Ошибка");
    EXPECT_EQ(startBoxText, QString("Не удалось создать устройство по умолчанию [%1]").arg(loaderError));
    EXPECT_EQ(devices()->count(), 0);
    for (const char *control : {"pbtnRemoveDevice", "pbtnRenameDevice", "pbtnProperties", "cbEnable", "cbScannerEnabled"})
        EXPECT_FALSE(window->findChild<QWidget *>(control)->isEnabled()) << control;

    // Goes through the buttons on the form instead of a fixed list, so a new button with a click
    // slot is checked too unless it is listed as needing no driver.
    for (QPushButton *button : window->findChild<QStackedWidget *>("stackedWidgetMain")->findChildren<QPushButton *>()) {
        const QString name = button->objectName();
        const QByteArray slot = QString("on_%1_clicked()").arg(name).toLatin1();
        if (ButtonsWithoutDriver.contains(name) || window->metaObject()->indexOfSlot(slot) < 0)
            continue;
        // Without this, the text left by the previous button would satisfy the check.
        window->resetError();
        // No window is expected; if one opens, Cancel closes it so that the test fails instead of
        // hanging.
        ModalAnswer unexpected("Cancel");
        // invokeMethod takes the bare name, so the two parentheses are cut off. Calling the slot
        // directly also reaches disabled buttons, on which click() does nothing.
        QMetaObject::invokeMethod(window.get(), slot.left(slot.size() - 2).constData());
        EXPECT_FALSE(unexpected.answered()) << name.toStdString() << " opened " << unexpected.title().toStdString();
        EXPECT_EQ(errorText(), MissingDevice) << name.toStdString();
    }
    // The settings button, disabled without a device, says so as well.
    QMetaObject::invokeMethod(window.get(), "on_pbtnProperties_clicked");
    EXPECT_EQ(errorText(), MissingDevice);
}

TEST_F(NoLibraryTest, AddingAsksForTheLibraryUntilTheUserGivesUp)
{
    // Two rounds: Cancel in the file dialog brings up the question, Cancel there opens the file
    // dialog again, and OK in the second round ends the search.
    AnswerChain chain({{"Cancel", "", ""}, {"Cancel", "", ""}, {"Cancel", "", ""}, {"OK", "", ""}});
    window->findChild<QPushButton *>("pbtnAddPrinter")->click();
    EXPECT_EQ(chain.seen(), (QStringList{
                                "Укажите расположение библиотеки дПЧ | ",
                                "Библиотека не указана | Без библиотеки дПЧ невозможно работать с ПЧ.\nЗавершить поиск?",
                                "Укажите расположение библиотеки дПЧ | ",
                                "Библиотека не указана | Без библиотеки дПЧ невозможно работать с ПЧ.\nЗавершить поиск?",
                            }));
    EXPECT_EQ(devices()->count(), 0);
}

TEST_F(NoLibraryTest, ALibraryTheUserPointsAtIsLoadedAndUsed)
{
    QTemporaryDir folder;
    const QString notALibrary = folder.filePath("regn.txt");
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();
    const QString fakeLibrary = FAKE_REGN_LIBRARY_PATH;
    QLibrary fake(fakeLibrary);
    // The system loads a library file once per process, so this control and the window share the
    // same fake state.
    auto control = reinterpret_cast<FakeRegnControlFunction>(fake.resolve(FAKE_REGN_CONTROL_SYMBOL));
    ASSERT_NE(control, nullptr);
    control()->reset();
    control()->setResult("ShowProperties", 1);
    QString filter;
    {
        // Read while the dialog is open, since the click returns only after it has closed.
        auto readFilter = [&](QWidget *dialog) { filter = qobject_cast<QFileDialog *>(dialog)->nameFilters().join(";;"); };
        AnswerChain giveUp({{"Cancel", "", "", readFilter}, {"OK", "", ""}});
        window->findChild<QPushButton *>("pbtnAddECR")->click();
    }
    EXPECT_EQ(filter, "Динамические библиотеки (*.so);;Все файлы (*.*)");

    // One click, three windows: the text file fails to load, the error box is confirmed, and the
    // file dialog returns to take the fake library.
    AnswerChain chain({{"Open", "fileNameEdit", notALibrary}, {"OK", "", ""}, {"Open", "fileNameEdit", fakeLibrary}});
    window->findChild<QPushButton *>("pbtnAddECR")->click();
    const QStringList seen = chain.seen();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[1].startsWith("Ошибка | ")) << seen[1].toStdString();
    EXPECT_GT(seen[1].size(), QString("Ошибка | ").size()) << "the loader's text";
    ASSERT_EQ(devices()->count(), 1);
    EXPECT_EQ(devices()->currentIndex(), 0);
    EXPECT_EQ(control()->callsOf("ShowProperties").size(), 1u);
    EXPECT_EQ(errorText(), "");

    // Found once, the library is not asked for again.
    window->findChild<QPushButton *>("pbtnAddECR")->click();
    // No answer is armed for this click, so a file dialog would block the test here.
    EXPECT_EQ(devices()->count(), 2);
    // Destroying the window has to release both devices. The control can still be called
    // afterwards because the QLibrary above keeps the library loaded.
    window.reset();
    EXPECT_EQ(control()->liveObjects(), 0);
}

}  // namespace
