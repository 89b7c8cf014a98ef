// The window beside the scripted driver double in place of libregn.so, with
// the real payment-card library: the port buttons' status lines and refusals,
// the modes put again after the register dialog, and an add without a
// register object.
#include "fakeregncontrol.h"
#include "modalanswer.h"
#include "qstringprint.h"
#include "qt_utils.h"
#include "testfiles.h"
#include "windowtest.h"

#include <QFile>
#include <QLibrary>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The values are the positions in cmbEcrPortType, where the tests pass them to setCurrentIndex.
enum PortKind { PinPad = 0, Modem = 1 };

// Each test gets a reset driver double and a new window with no saved configuration. The double is
// reached through a control function in the library, so what a test scripts there is what the
// window's register calls meet.
class FakeRegister : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resolving loads the library. QLibrary's destructor does not unload it, so the control
        // pointer stays valid after this local object is gone.
        QLibrary library(appDir() + "libregn.so");
        auto control = reinterpret_cast<FakeRegnControlFunction>(library.resolve(FAKE_REGN_CONTROL_SYMBOL));
        ASSERT_TRUE(control) << library.errorString().toStdString();
        fake = control();
        // The double lives as long as the loaded library, so answers and recorded calls of an
        // earlier test would otherwise remain.
        fake->reset();
        // Removed before the window is built, so that no devices or modes saved by an earlier test
        // are read back.
        QFile::remove(configDir() + "paycard.cfg");
        QFile::remove(configDir() + "paycard_regn.cfg");
        const QString script = configDir() + "dialog-script";
        writeFile(script.toStdString(), "return 1\n");
        qputenv("FORMDECK_SCRIPT", script.toLocal8Bit());
        window = std::make_unique<WindowUnderTest>();
        // A protocol through the register: the port controls are open.
        window->setSetting("Protocol", "8");
        // Setting the same index again emits no signal. Going through -1 makes a real change,
        // after which the window takes up the new protocol.
        ui().cmbDevices->setCurrentIndex(-1);
        ui().cmbDevices->setCurrentIndex(0);
        ASSERT_TRUE(ui().gbEcrPortMode->isEnabled());
    }
    void TearDown() override { window.reset(); }

    // Makes one driver method fail and fills the error record that is read afterwards, which the
    // window shows as "[-3] Порт занят".
    void refuse(const std::string &op)
    {
        fake->setResult(op, -1);
        fake->setNumbers("get_ResultCode", {-3});
        fake->setText("get_ResultDescription", L"Порт занят");
    }
    std::wstring lastArgs(const std::string &op) const
    {
        const auto calls = fake->callsOf(op);
        return calls.empty() ? L"<none>" : calls.back().args;
    }
    Ui_PayCardMainWindow &ui() { return *window->ui(); }

    FakeRegnControl *fake = nullptr;
    std::unique_ptr<WindowUnderTest> window;
};

TEST_F(FakeRegister, StatusLinesOfEitherPort)
{
    // The modem values are set for the pin pad too and must not appear there. State 6 gets no
    // description, and a signal of 0 or an empty text is shown as a question mark; state 7 shows
    // all of them filled.
    struct Case {
        int kind;
        int state;
        int signal;
        std::wstring operatorName, error;
        QString text;
    };
    const QString buffers = "Входной буффер - 5 б\nВыходной буффер - 7 б";
    const Case cases[] = {
        {PinPad, 4, -71, L"МТС", L"E1", buffers},
        {Modem, 6, 0, L"", L"", "Модем \nМощность сигнала ? dBm\nОператор - ?\nПоследняя ошибка - \n?\n" + buffers},
        {Modem, 7, -71, L"МТС", L"E1",
         "Модем инициализирован (GPRS-соединение)\nМощность сигнала -71 dBm\nОператор - МТС\n"
         "Последняя ошибка - \nE1\n" + buffers},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        fake->setNumbers("get_ReadSize", {5});
        fake->setNumbers("get_WriteSize", {7});
        fake->setNumbers("get_ModemStatus", {double(c.state)});
        fake->setNumbers("get_ModemSignal", {double(c.signal)});
        fake->setText("get_ModemOperator", c.operatorName);
        fake->setText("get_ModemError", c.error);
        ui().cmbEcrPortType->setCurrentIndex(c.kind);
        // An old message is put first to show that a successful request clears it.
        window->setError("old");
        ui().pbtnEcrPortGetStatus->click();
        EXPECT_EQ(errorText(*window), "");
        EXPECT_EQ(ui().teStatus->toPlainText(), c.text);
        EXPECT_FALSE(ui().teStatus->toPlainText().endsWith("\n"));
    }
    // One pin pad row and two modem rows: a click asks only the selected kind of port.
    EXPECT_EQ(fake->callsOf("GetPinPadStatus").size(), 1u);
    EXPECT_EQ(fake->callsOf("GetModemStatus").size(), 2u);
}

TEST_F(FakeRegister, ARefusedModeKeepsTheRememberedOne)
{
    ui().cmbEcrPortType->setCurrentIndex(PinPad);
    ui().pbtnEcrPortModeSync->click();
    EXPECT_EQ(window->pinPadMode(), 1);
    // Set after the first click has succeeded, so there is a remembered mode, 1, that the refused
    // one could overwrite.
    refuse("put_PinPadMode");
    ui().pbtnEcrPortModeAsync->click();
    EXPECT_EQ(errorText(*window), "[-3] Порт занят");
    EXPECT_EQ(window->pinPadMode(), 1);
    EXPECT_EQ(window->modemMode(), 0);
}

TEST_F(FakeRegister, ARefusedStatusKeepsTheOldText)
{
    for (int kind : {PinPad, Modem}) {
        refuse(kind == PinPad ? "GetPinPadStatus" : "GetModemStatus");
        // A marker text: it must survive, since a failed request has no status to show.
        ui().teStatus->setPlainText("before");
        ui().cmbEcrPortType->setCurrentIndex(kind);
        ui().pbtnEcrPortGetStatus->click();
        EXPECT_EQ(errorText(*window), "[-3] Порт занят") << kind;
        EXPECT_EQ(ui().teStatus->toPlainText(), "before") << kind;
    }
}

TEST_F(FakeRegister, TheRegisterDialogPutsTheRememberedModesAgain)
{
    ui().cmbEcrPortType->setCurrentIndex(Modem);
    ui().pbtnEcrPortModeAsync->click();
    ASSERT_EQ(window->modemMode(), 2);
    // The dialog may leave the ports in another mode, so the window sends both remembered modes
    // afterwards.
    ui().pbtnShowEcrProperties->click();
    EXPECT_EQ(errorText(*window), "");
    EXPECT_EQ(fake->callsOf("ShowProperties").size(), 1u);
    // The modem mode chosen, 0 for the pin pad never chosen.
    EXPECT_EQ(lastArgs("put_ModemMode"), L"2");
    EXPECT_EQ(lastArgs("put_PinPadMode"), L"0");
}

TEST_F(FakeRegister, AnAddWithoutARegisterObjectFailsAndAddsNothing)
{
    fake->setCreateNull(true);
    // Created before the click, because the message box keeps click() from returning until it is
    // answered.
    ModalAnswer box("OK");
    ui().pbtnAdd->click();
    ASSERT_TRUE(box.answered()) << box.error().toStdString();
    EXPECT_EQ(box.title() + " | " + box.text(), "Ошибка | Не удалось создать устройство");
    // The one device present from the start remains, and the payment-card and register lists must
    // stay the same length.
    EXPECT_EQ(ui().cmbDevices->count(), 1);
    EXPECT_EQ(window->paycards()->count(), 1);
    EXPECT_EQ(window->registers()->count(), 1);
}

}  // namespace
