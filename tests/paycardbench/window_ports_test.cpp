// The register's ports lent to the payment driver, end to end: the real
// driver library on loopback TCP to the register model, whose pin pad tunnel
// has the terminal emulator behind it, and the window's port buttons.
#include "modelwindow.h"
#include "qstringprint.h"
#include "tunnelpeer.h"

#include <gtest/gtest.h>

namespace {

enum Tunnel { PinPadTunnel = 0, ModemTunnel = 1 };

// The model window with the terminal behind one of the register's tunnels.
class TunnelWindow : public ModelWindow
{
protected:
    explicit TunnelWindow(Tunnel tunnel) : peer_(model_, tunnel, terminal_.port()) {}

    void SetUp() override
    {
        ASSERT_TRUE(peer_.connected());
        ModelWindow::SetUp();
    }
    int pings() const { return terminal_.count("PING"); }
    // An authorization from the window's button; true when it reached the terminal and was confirmed.
    bool authorize()
    {
        const int confirms = terminal_.count("CONFIRM");
        ui().pbtnAuthorization->click();
        EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
        return terminal_.count("CONFIRM") == confirms + 1;
    }

private:
    regnemu::TunnelPeer peer_;
};

class WindowPorts : public TunnelWindow
{
protected:
    WindowPorts() : TunnelWindow(PinPadTunnel) {}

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
};

// The terminal behind the modem: the register dials the terminal's host.
class WindowModem : public TunnelWindow
{
protected:
    WindowModem() : TunnelWindow(ModemTunnel) {}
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
    // No terminal listens on this port: enabling fails and is undone.
    window_->setSetting("IPPort", "1");
    for (const char *protocol : {"7", "11"}) {
        SCOPED_TRACE(protocol);
        useProtocol(protocol);
        EXPECT_FALSE(ui().gbEcrPortMode->isEnabled());
        ui().cbPaycardEnable->click();
        EXPECT_TRUE(errorText(*window_).startsWith("[-10052] ")) << errorText(*window_).toStdString();
        EXPECT_FALSE(ui().cbPaycardEnable->isChecked());
        EXPECT_EQ(paycardEnabled(), 0);
        // The register never talked to the model.
        EXPECT_EQ(registerEnabled(), 0);
        EXPECT_TRUE(emulator_.commands().empty());
    }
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

TEST_F(WindowPorts, AuthorizationsGoThroughTheLivePinPadAfterEveryChange)
{
    enableThroughThePinPad();
    EXPECT_TRUE(authorize()) << "after enabling";

    ui().pbtnShowPaycardProperties->click();
    EXPECT_TRUE(authorize()) << "after the payment dialog";

    ui().pbtnAdd->click();
    ui().cmbDevices->setCurrentIndex(0);
    EXPECT_TRUE(authorize()) << "after selecting it again";

    // The refused register dialog disables the payment device through the null ports.
    ui().pbtnShowEcrProperties->click();
    ui().cbPaycardEnable->click();
    ASSERT_EQ(paycardEnabled(), 1);
    EXPECT_TRUE(authorize()) << "after the register dialog";
    EXPECT_EQ(terminal_.count("AUTH"), 4);
}

TEST_F(WindowModem, AProtocolThroughTheModemEnablesTheRegisterAndDialsTheTerminal)
{
    model_.edit([](regnemu::RegisterModel::State &s) {
        s.tunnels[ModemTunnel].onConnect = {4};
        s.tunnels[ModemTunnel].onDisconnect = {2};
    });
    window_->setSetting("IPPort", QString::number(terminal_.port()));
    useProtocol("9");
    EXPECT_TRUE(ui().gbEcrPortMode->isEnabled());
    EXPECT_TRUE(ui().cmbEcrPortType->isEnabled());
    ui().cmbEcrPortType->setCurrentIndex(ModemTunnel);
    ui().pbtnEcrPortModeSync->click();
    ui().cbPaycardEnable->click();
    EXPECT_EQ(errorText(*window_), "") << errorText(*window_).toStdString();
    EXPECT_EQ(registerEnabled(), 1);
    EXPECT_EQ(paycardEnabled(), 1);
    EXPECT_TRUE(authorize());

    ui().cbPaycardEnable->click();
    EXPECT_EQ(paycardEnabled(), 0);
    EXPECT_EQ(registerEnabled(), 0);
}

}  // namespace
