// The register's ports lent to the payment driver, end to end: the real
// driver library on loopback TCP to the register model, whose pin pad tunnel
// has the terminal emulator behind it, and the window's port buttons.
#include "payterm.h"
#include "qstringprint.h"
#include "qt_utils.h"
#include "registermodel.h"
#include "settings.h"
#include "testfiles.h"
#include "tunnelpeer.h"
#include "v3emulator.h"
#include "windowtest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using Regn = Nox::Regn::IRegn;
using W = PayCardMainWindow;

enum Tunnel { PinPadTunnel = 0, ModemTunnel = 1 };

// The window's register 1 on the model, its payment device 1 on `protocol`.
class WindowPorts : public ::testing::Test
{
protected:
    WindowPorts() : emulator_(link_, model_.responder()), peer_(model_, PinPadTunnel, terminalPort()) {}

    void SetUp() override
    {
        ASSERT_TRUE(peer_.connected());
        QFile::remove(configDir() + "paycard.cfg");
        QFile::remove(configDir() + "paycard_regn.cfg");
        // The settings dialogs' stand-in accepts.
        const QString script = configDir() + "dialog-script";
        writeFile(script.toStdString(), "return 1\n");
        qputenv("FORMDECK_SCRIPT", script.toLocal8Bit());
        window_.reset(new WindowUnderTest);
        Settings settings;
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", link_.port());
        settings.set(L"Model", 14).set(L"Protocol", 2).set(L"OfdPort", L"NONE").set(L"AccessPassword", 30);
        std::wstring text;
        settings.saveTo(text, 5);
        window_->setBuff(W::RegnTextSetter(&Regn::put_DeviceSettings), QString::fromStdWString(text),
                         window_->registers()->device(1));
    }
    void TearDown() override { window_.reset(); }

    void useProtocol(const char *protocol)
    {
        window_->setSetting("Protocol", protocol);
        window_->execMethod(W::PayCardCommand(&PayCard::ApplySingleSettings));
        window_->ui()->cmbDevices->setCurrentIndex(-1);
        window_->ui()->cmbDevices->setCurrentIndex(0);
    }
    // Protocol 8 enabled through the pin pad tunnel in synchronous mode.
    void enableThroughThePinPad()
    {
        useProtocol("8");
        ui().cmbEcrPortType->setCurrentIndex(PinPadTunnel);
        ui().pbtnEcrPortModeSync->click();
        ui().cbPaycardEnable->click();
        ASSERT_EQ(errorText(*window_), "");
        ASSERT_EQ(paycardEnabled(), 1);
    }
    int registerEnabled() { return window_->getInt(W::RegnIntGetter(&Regn::get_DeviceEnabled)); }
    int paycardEnabled() { return window_->getInt(W::PayCardIntGetter(&PayCard::get_DeviceEnabled)); }
    int pings() const
    {
        int n = 0;
        for (const payterm::Request &r : terminal_.requests())
            n += r.name == "PING";
        return n;
    }

    Ui_PayCardMainWindow &ui() { return *window_->ui(); }

    std::unique_ptr<WindowUnderTest> window_;
    payterm::Terminal terminal_;

private:
    int terminalPort()
    {
        if (!terminal_.start())
            throw std::runtime_error("the terminal emulator cannot listen");
        return terminal_.port();
    }

protected:
    regnemu::RegisterModel model_;
    regnemu::TcpLink link_;
    regnemu::V3Emulator emulator_;

private:
    regnemu::TunnelPeer peer_;
};

TEST_F(WindowPorts, AProtocolThroughThePinPadEnablesTheRegisterAndReachesTheTerminal)
{
    useProtocol("8");
    EXPECT_TRUE(ui().gbEcrPortMode->isEnabled());
    ui().cmbEcrPortType->setCurrentIndex(0);
    ui().pbtnEcrPortModeSync->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    EXPECT_EQ(window_->pinPadMode(), 1);
    ui().cbPaycardEnable->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    EXPECT_EQ(registerEnabled(), 1);
    EXPECT_EQ(paycardEnabled(), 1);
    EXPECT_TRUE(ui().cbPaycardEnable->isChecked());
    EXPECT_EQ(pings(), 1);

    ui().cbPaycardEnable->click();
    EXPECT_EQ(paycardEnabled(), 0);
    EXPECT_EQ(registerEnabled(), 0);
}

TEST_F(WindowPorts, AProtocolOverTcpLeavesTheRegisterAlone)
{
    useProtocol("7");
    EXPECT_FALSE(ui().gbEcrPortMode->isEnabled());
    // No terminal listens on this port: enabling fails and is undone.
    window_->setSetting("IPPort", "1");
    window_->execMethod(W::PayCardCommand(&PayCard::ApplySingleSettings));
    ui().cbPaycardEnable->click();
    EXPECT_TRUE(errorText(*window_).startsWith("[-10052] ")) << errorText(*window_).toStdString();
    EXPECT_FALSE(ui().cbPaycardEnable->isChecked());
    EXPECT_EQ(paycardEnabled(), 0);
    // The register never talked to the model.
    EXPECT_EQ(registerEnabled(), 0);
    EXPECT_TRUE(emulator_.commands().empty());
}

TEST_F(WindowPorts, ARefusedRegisterDialogLendsTheLivePortsAgain)
{
    enableThroughThePinPad();
    // The register's dialog library is not in its search folders: the dialog
    // is refused, and the null ports lent before it are replaced by the live ones again.
    ui().pbtnShowEcrProperties->click();
    EXPECT_TRUE(errorText(*window_).startsWith("[-13] ")) << errorText(*window_).toStdString();
    // The box mirrors the payment device, which the null ports disabled.
    EXPECT_FALSE(ui().cbPaycardEnable->isChecked());
    ui().cbPaycardEnable->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    EXPECT_EQ(paycardEnabled(), 1);
    EXPECT_EQ(pings(), 2);
}

TEST_F(WindowPorts, ThePaymentDialogAndAReturnToTheDeviceKeepItsPortsLive)
{
    enableThroughThePinPad();
    ui().pbtnShowPaycardProperties->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    EXPECT_EQ(paycardEnabled(), 1);
    EXPECT_TRUE(ui().cbPaycardEnable->isChecked());

    // A second device with a register of its own, then back to the first.
    ui().pbtnAdd->click();
    ASSERT_EQ(ui().cmbDevices->count(), 2);
    EXPECT_FALSE(ui().cbPaycardEnable->isChecked());
    ui().cmbDevices->setCurrentIndex(0);
    EXPECT_TRUE(ui().cbPaycardEnable->isChecked());
    const int before = pings();
    ui().cbPaycardEnable->click();
    ui().cbPaycardEnable->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    EXPECT_EQ(pings(), before + 1);
}

TEST_F(WindowPorts, ModeButtonsRememberWhatTheRegisterAccepted)
{
    enableThroughThePinPad();
    ui().cmbEcrPortType->setCurrentIndex(ModemTunnel);
    ui().pbtnEcrPortModeAsync->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    EXPECT_EQ(window_->modemMode(), 2);
    EXPECT_EQ(window_->pinPadMode(), 1);
    EXPECT_EQ(ui().lbEcrModemMode->fullText(), "Модем: асинхронно");
    EXPECT_EQ(ui().lbEcrPinpadMode->fullText(), "Пинпад: синхронно");
}

TEST_F(WindowPorts, EachTunnelsStatusComesFromTheRegisterAndNoPortOnlyClearsTheError)
{
    enableThroughThePinPad();
    for (int kind : {PinPadTunnel, ModemTunnel}) {
        ui().teStatus->setPlainText("before");
        ui().cmbEcrPortType->setCurrentIndex(kind);
        ui().pbtnEcrPortGetStatus->click();
        EXPECT_EQ(errorText(*window_), "") << kind;
        EXPECT_NE(ui().teStatus->toPlainText(), "before") << kind;
    }
    ui().teStatus->setPlainText("before");
    ui().cmbEcrPortType->setCurrentIndex(-1);
    ui().pbtnEcrPortGetStatus->click();
    EXPECT_EQ(errorText(*window_), "");
    EXPECT_EQ(ui().teStatus->toPlainText(), "before");
}

}  // namespace
