// The relay over the register's USB interface 3, against the fake libusb.
#include "devicetest.h"
#include "ofd.h"
#include "ovraofdusbport.h"
#include "usbtest.h"

#include <gtest/gtest.h>

using Nox::Regn::Ofd;
using Nox::Regn::Ovra::OvraOfdUsbPort;

TEST(RelayOverUsb, UnitsTravelOnInterfaceThree)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    // As the register describes itself: interfaces 0 to 3, the relay's last.
    usb.addInterface(device, 2, 0xFF, {});
    usb.addInterface(device, 3, 0x0A, {0x84, 0x05});
    OvraOfdUsbPort port(usb.settings(L"USB$1-2"));
    EXPECT_EQ(port.proxyDevice(), &port);
    EXPECT_EQ(port.sendDataToOfd(CmdBuf(std::vector<unsigned char>{1, 2})), 0);

    FastClock clock;
    Ofd ofd(&clock);
    ofd.setTransport(port.proxyDevice());
    ofd.start();
    // The version request goes out on the relay's endpoint.
    ASSERT_TRUE(waitUntil([&] { return usb.outData(device).size() >= 2; }));
    EXPECT_EQ(callsStarting(usb.calls(), "claim"), std::vector<std::string>{"claim 3"});
    EXPECT_EQ(usb.outData(device), (std::vector<uint8_t>{Ofd::RxRequestVersion, 0x00}));
    // The register agrees and asks for the host's version.
    usb.pushIn(device, {Ofd::TxResponseVersion, 0x01, 0x02, Ofd::TxRequestVersion, 0x00});
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<uint8_t> out = usb.outData(device);
        return out.size() >= 5 && std::vector<uint8_t>(out.end() - 3, out.end()) ==
                                       std::vector<uint8_t>{Ofd::RxResponseVersion, 0x01, 0x02};
    }));
    ofd.stop();
    EXPECT_FALSE(port.enabled());
}
