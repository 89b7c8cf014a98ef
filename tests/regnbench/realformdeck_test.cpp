// "Добавить ККТ" and "Свойства" on the real driver library with the real
// settings dialog library beside it: the new register is set up in the
// dialog, tested and added, as a user adds one.
#include "modalanswer.h"
#include "qt_squeezedlabel.h"
#include "realdriverwindow.h"
#include "windowslots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Takes the add and properties buttons through the real settings dialog, with the base fixture's
// window already connected to a first register. A second emulated register is the target for the
// added device. The dialog is modal, so a ModalAnswer is prepared before the button press, works
// on the dialog while it is open, and then closes it. Afterwards the tests read the device list
// and the driver's own settings to see what was kept.
class RealFormdeck : public RealDriverWindow
{
protected:
    QComboBox *devices() const { return child<QComboBox>("cmbDeviceList"); }
    QString currentSetting(const wchar_t *name) const
    {
        // Zero-filled, so a buffer the driver leaves untouched reads as an empty string.
        wchar_t text[256] = {};
        window->device()->nox()->get_DeviceSingleSetting(name, text, 256);
        return QString::fromWCharArray(text);
    }
    // Fills the dialog's settings page the way a user points it at `target`.
    static void pointDialogAt(QWidget *dialog, const EmulatedRegister &target)
    {
        // Setting keys double as the editors' object names: "IPPort" is both the key and the line
        // edit to fill.
        for (const auto &setting : target.settings()) {
            QWidget *editor = dialog->findChild<QWidget *>(setting.first);
            ASSERT_NE(editor, nullptr) << setting.first.toStdString();
            if (auto *combo = qobject_cast<QComboBox *>(editor)) {
                // Matched by item data rather than by the visible label; findData gives -1 when
                // the value is not offered.
                const int index = combo->findData(setting.second);
                ASSERT_GE(index, 0) << setting.first.toStdString() << " " << setting.second.toStdString();
                combo->setCurrentIndex(index);
            } else {
                qobject_cast<QLineEdit *>(editor)->setText(setting.second);
            }
        }
    }

    // Has its own link and port, which tells its settings apart from the first register's.
    EmulatedRegister second;
};

TEST_F(RealFormdeck, ARegisterSetUpAndTestedInTheDialogIsAdded)
{
    QString result;
    ModalAnswer answer("Ok");
    answer.inspect([&](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Свойства");
        pointDialogAt(dialog, second);
        dialog->findChild<QPushButton *>("TestDevice")->click();
        // Copied out here, while the dialog is still open, and checked after it has closed.
        result = dialog->findChild<QLabel *>("Result")->text();
    });
    pressButton(window.get(), "pbtnAddECR");
    ASSERT_TRUE(answer.answered()) << answer.error().toStdString();
    EXPECT_TRUE(result.startsWith("[0]")) << result.toStdString();
    ASSERT_EQ(devices()->count(), 2);
    EXPECT_EQ(devices()->currentIndex(), 1);
    EXPECT_EQ(currentSetting(L"IPPort"), QString::number(second.link.port()));

    child<QCheckBox>("cbEnable")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(child<QCheckBox>("cbEnable")->isChecked());
    EXPECT_GT(second.link.acceptedConnections(), 0);
}

TEST_F(RealFormdeck, ACancelledDialogAddsNothingAndPropertiesKeepTheDevice)
{
    ModalAnswer cancel("Cancel");
    pressButton(window.get(), "pbtnAddECR");
    ASSERT_TRUE(cancel.answered()) << cancel.error().toStdString();
    EXPECT_EQ(devices()->count(), 1);

    const QString port = currentSetting(L"IPPort");
    ModalAnswer properties("Cancel");
    // The edit is followed by Cancel, so port "1" must not reach the driver.
    properties.inspect([](QWidget *dialog) { dialog->findChild<QLineEdit *>("IPPort")->setText("1"); });
    pressButton(window.get(), "pbtnProperties");
    ASSERT_TRUE(properties.answered()) << properties.error().toStdString();
    EXPECT_EQ(currentSetting(L"IPPort"), port);
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(child<QCheckBox>("cbEnable")->isChecked()) << "the device is connected again after the dialog";
}

}  // namespace
