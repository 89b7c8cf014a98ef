// Protocols 8 and 9: the library reaches the terminal through the real
// register driver's pin pad and modem tunnels, over the register model whose
// tunnel has the terminal emulator behind it.
#include "ovra30protocol.h"
#include "ovradrv.h"
#include "paycardlibrary.h"
#include "registermodel.h"
#include "tunnelpeer.h"
#include "v3emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using regnemu::Bytes;

enum : uint8_t { Connection = 0xE4 };
// The values index the register model's tunnels and are also the second byte of the dial command
// checked below.
enum Tunnel { PinPad = 0, Modem = 1 };
const int SyncMode = 1;

// The register driver on loopback TCP to the register model.
struct RegisterRig
{
    RegisterRig() : emulator(link, model.responder())
    {
        Settings settings;
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", link.port());
        settings.set(L"OfdPort", L"NONE").set(L"AccessPassword", 30);
        drv.reset(new Nox::Regn::Ovra::OvraDrv(14, 0x199, nullptr, new Nox::Regn::Ovra::Ovra30Protocol));
        drv->setSettings(settings);
        drv->enable(1);
    }
    // The driver goes first, while the emulator at the other end of its link still exists.
    ~RegisterRig() { drv.reset(); }

    // The order of the members matters: the emulator is built from the link and the model's
    // responder, so both have to be declared before it.
    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    regnemu::V3Emulator emulator;
    std::unique_ptr<Nox::Regn::Ovra::OvraDrv> drv;
};

// Runs one authorization from enabling to the end and checks its trace. The names are compared as
// a whole list, so a repeated, extra or reordered request fails too. A failed ASSERT leaves only
// this helper; the calling test goes on.
void authorize(TerminalFixture &f)
{
    ASSERT_EQ(f.enable(), 0) << f.resultCode();
    f.setAuthorizationInputs();
    ASSERT_EQ(f.card().BeginAuthorization(), 0) << f.resultCode();
    ASSERT_EQ(f.card().EndAuthorization(), 0) << f.resultCode();
    EXPECT_EQ(f.text(&PayCard::get_AuthorizationCode), L"A1B2C3");
    EXPECT_FALSE(f.text(&PayCard::get_SlipText).empty());
    std::vector<std::string> names;
    for (const payterm::Request &r : f.terminal().requests())
        names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"PING", "AUTH", "CONFIRM"}));
}

TEST(PaycardTunnels, Protocol8GoesThroughThePinPad)
{
    // Declared before the fixture and so destroyed after it: the payment driver is released before
    // the register driver whose port it was given.
    RegisterRig rig;
    TerminalFixture f;
    regnemu::TunnelPeer peer(rig.model, PinPad, f.terminal().port());
    ASSERT_TRUE(peer.connected());
    rig.drv->setPinPadMode(SyncMode);
    f.setSetting(L"Protocol", L"8");
    // The address setting does not matter: nothing goes over TCP.
    f.setSetting(L"IPPort", L"1");
    f.card().put_PinPadDevice(rig.drv->pinPadDevice());
    authorize(f);
    // The AUTH frame went whole into the pin pad tunnel.
    Bytes written;
    rig.model.edit([&](regnemu::RegisterModel::State &s) { written = s.tunnels[PinPad].written; });
    // Request 1 is AUTH, as request 0 is PING. The frame built here holds the name line alone
    // while the one sent carries fields as well, so its first three and last two bytes are left
    // out and only the middle is searched for.
    const std::string auth = payterm::frame(f.terminal().requests()[1].name + "\n");
    EXPECT_NE(std::search(written.begin(), written.end(), auth.begin() + 3, auth.end() - 2), written.end());
}

TEST(PaycardTunnels, Protocol9DialsTheTerminalHostThroughTheModem)
{
    RegisterRig rig;
    TerminalFixture f;
    regnemu::TunnelPeer peer(rig.model, Modem, f.terminal().port());
    ASSERT_TRUE(peer.connected());
    // The tunnel's answers to a connect and a disconnect are set before authorize(), which makes
    // the driver dial.
    rig.model.edit([](regnemu::RegisterModel::State &s) {
        s.tunnels[Modem].onConnect = {4};
        s.tunnels[Modem].onDisconnect = {2};
    });
    rig.drv->setModemMode(SyncMode);
    f.setSetting(L"Protocol", L"9");
    f.card().put_ModemDevice(rig.drv->modemDevice());
    authorize(f);

    // The register was asked to dial 127.0.0.1 at the terminal's port.
    const int port = f.terminal().port();
    // The address goes out byte by byte and the port with its low byte first: port 40000, or
    // 0x9C40, ends the command with 0x40, 0x9C.
    const Bytes dial{Connection, Modem, 1, 0, 1, 127, 0, 0, 1, uint8_t(port), uint8_t(port >> 8)};
    const std::vector<Bytes> commands = rig.emulator.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), dial), commands.end());
}

TEST(PaycardTunnels, AReplacedPortDropsTheLinkWithoutTouchingTheOldOne)
{
    RegisterRig rig;
    TerminalFixture f;
    regnemu::TunnelPeer peer(rig.model, PinPad, f.terminal().port());
    rig.drv->setPinPadMode(SyncMode);
    f.setSetting(L"Protocol", L"8");
    f.card().put_PinPadDevice(rig.drv->pinPadDevice());
    ASSERT_EQ(f.enable(), 0) << f.resultCode();
    // Taking the port away has to disable the device by itself. Enabling it again then fails with
    // -3, just as it does when no port was ever put.
    f.card().put_PinPadDevice(nullptr);
    EXPECT_EQ(f.number(&PayCard::get_DeviceEnabled), 0);
    EXPECT_LT(f.card().put_DeviceEnabled(1), 0);
    EXPECT_EQ(f.resultCode(), -3);
}

}  // namespace
