// The register's ports lent to the payment driver, end to end: the real
// driver library on loopback TCP to the register model, whose pin pad tunnel
// has the terminal emulator behind it, and the window's port buttons.
#include "modelwindow.h"
#include "qstringprint.h"
#include "tunnelpeer.h"

#include <gtest/gtest.h>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using Regn = Nox::Regn::IRegn;
using W = PayCardMainWindow;

enum Tunnel { PinPadTunnel = 0, ModemTunnel = 1 };

// The model window with the terminal behind the register's pin pad tunnel.
class WindowPorts : public ModelWindow
{
protected:
    WindowPorts() : peer_(model_, PinPadTunnel, terminal_.port()) {}

    void SetUp() override
    {
        ASSERT_TRUE(peer_.connected());
        ModelWindow::SetUp();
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
    int pings() const
    {
        int n = 0;
        for (const payterm::Request &r : terminal_.requests())
            n += r.name == "PING";
        return n;
    }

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

TEST_F(WindowPorts, ASlipIsPrintedOnTheRegisterTheBenchEnabledForThePinPad)
{
    enableThroughThePinPad();
    ui().teAuthSlip->setPlainText("SLIP");
    ui().pbtnAuthPrintSlip->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    ASSERT_EQ(model_.printed().size(), 1u);
    EXPECT_EQ(model_.printed()[0].substr(model_.printed()[0].find_first_not_of(' ')), "SLIP");
    // The payment device goes on through the same register afterwards.
    EXPECT_EQ(paycardEnabled(), 1);
}

}  // namespace
