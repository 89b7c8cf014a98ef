#include "linktest.h"

using namespace Nox::Regn::Ovra;
using regnemu::Bytes;
using regnemu::V2Emulator;

TEST(Ovra20, RoundTripOverPty)
{
    regnemu::PtyLink pty;
    V2Emulator emu(pty);
    Quick<Ovra20Protocol> p;
    quickTimeouts(p);
    Settings s = ptySettings(pty);
    s.set(L"AccessPassword", 30);
    p.init(s);
    p.open();
    const CmdBuf answer = p.query(bytes({0x3F}), 0, 1);
    EXPECT_EQ(toBytes(answer), (Bytes{'U', 0x00, 0x3F}));
    ASSERT_EQ(emu.frames().size(), 1u);
    EXPECT_EQ(emu.frames()[0], (Bytes{0x00, 0x30, 0x3F}));
}
