// The bench's two settings dialogs through the real libformdeck.so beside
// it: the payment device's page and the register's, opened from the window.
#include "modalanswer.h"
#include "qt_utils.h"
#include "windowtest.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using W = PayCardMainWindow;

// These tests click the bench window's own buttons to open a real modal dialog, let a prepared
// ModalAnswer act inside it, and then read the device back through the window. The edit made in
// the dialog must reach the payment device after Ok and must not reach the register after Cancel.
// Each test gets its own window, built on removed config files.
class WindowDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both files go before the window is built, so settings saved by an earlier run cannot
        // stand in for the defaults expected here.
        QFile::remove(configDir() + "paycard.cfg");
        QFile::remove(configDir() + "paycard_regn.cfg");
        window = std::make_unique<WindowUnderTest>();
        ASSERT_NE(window->paycards()->device(1), nullptr);
    }
    // The name must be the object name of an existing push button, since the lookup result is used
    // unchecked.
    void press(const char *button) { window->findChild<QPushButton *>(button)->click(); }
    QString registerSetting(const wchar_t *name) const
    {
        // Zeroed, so a call that writes nothing reads back as an empty string.
        wchar_t text[256] = {};
        window->ecrDevice()->nox()->get_DeviceSingleSetting(name, text, 256);
        return QString::fromWCharArray(text);
    }

    std::unique_ptr<WindowUnderTest> window;
};

TEST_F(WindowDialogs, ThePaymentDevicesDialogShowsItsSettingsAndOkAppliesThem)
{
    // Must exist before the click, because the modal dialog opens inside it.
    ModalAnswer answer("Ok");
    answer.inspect([](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Свойства платежной системы");
        EXPECT_NE(dialog->findChild<QComboBox *>("Protocol"), nullptr);
        QSpinBox *port = dialog->findChild<QSpinBox *>("IPPort");
        // A failed assertion here leaves only the lambda, not the test.
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->maximum(), 65535);
        EXPECT_EQ(port->value(), 8888);
        dialog->findChild<QLineEdit *>("PointCode")->setText("ТОЧКА-7");
    });
    press("pbtnShowPaycardProperties");
    ASSERT_TRUE(answer.answered()) << answer.error().toStdString();
    QNoxPaycard *card = window->paycards()->device(1);
    EXPECT_NE(window->getBuff(W::PayCardTextGetter(&PayCard::get_DeviceSettings), card).indexOf("ТОЧКА-7"), -1);
    EXPECT_EQ(errorText(*window), "");
}

TEST_F(WindowDialogs, TheRegistersDialogOpensFromTheBenchAndCancelKeepsItsSettings)
{
    // Read before the dialog opens, as the reference for the comparison after Cancel.
    const QString before = registerSetting(L"IPAddress");
    ModalAnswer answer("Cancel");
    answer.inspect([](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Свойства");
        EXPECT_NE(dialog->findChild<QComboBox *>("Port"), nullptr);
        dialog->findChild<QLineEdit *>("IPAddress")->setText("127.0.0.9");
    });
    press("pbtnShowEcrProperties");
    ASSERT_TRUE(answer.answered()) << answer.error().toStdString();
    EXPECT_EQ(registerSetting(L"IPAddress"), before) << "nothing of the edit stays";
    EXPECT_EQ(errorText(*window), "");
}

}  // namespace
