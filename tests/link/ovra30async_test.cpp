/*
 * Checks the asynchronous side of Ovra30Protocol: a poll thread keeps a standing task armed for
 * data the register sends by itself, asks devices in request mode, and hands what arrives to the
 * scanner handler, the tunnels or the IOvraOfdProxy. The recorders are filled by that thread and
 * read by the test, so checks wait for a state instead of expecting it at once. stopWaitAsync ends
 * the thread and clears the state of the standing task.
 */
#include "linktest.h"

using namespace Nox::Regn::Ovra;
using regnemu::Bytes;
namespace V3 = regnemu::V3;
using regnemu::Reply;
using regnemu::V3Emulator;

namespace {

// sendDataToOfd runs on the poll thread while the test calls got, so both lock the mutex and got
// returns a copy.
struct RecordingProxy : IOvraOfdProxy
{
    int onDataFromOfdReceived(const CmdBuf &) override { return 0; }
    int sendDataToOfd(const CmdBuf &data) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.insert(received.end(), data.begin(), data.end());
        return data.size();
    }
    AbstractIODevice *proxyDevice() override { return nullptr; }
    Bytes got()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    std::mutex mutex;
    Bytes received;
};

struct AsyncRig
{
    // Leaves open to the test, which can then set handlers and modes first and see what starts the
    // poll. With OfdPort NONE and no mode set, no poll thread runs after open.
    explicit AsyncRig(const wchar_t *ofdPort)
    {
        Settings s = ptySettings(pty);
        s.set(L"OfdPort", ofdPort);
        p.init(s);
    }
    regnemu::PtyLink pty;
    V3Emulator emu{pty};
    Quick<Ovra30Protocol> p;
};

}

TEST(Ovra30Async, ScannerModeArmsTheStandingTaskAndDeliversPushedData)
{
    AsyncRig rig(L"NONE");
    RecordingScanner scanner;
    rig.p.setScannerEventHandler(&scanner);
    rig.p.open();
    EXPECT_FALSE(rig.p.isPollRunning());
    rig.p.setScannerMode(1);
    EXPECT_TRUE(rig.p.isPollRunning());
    ASSERT_TRUE(waitUntil([&] { return !rig.emu.asyncArms().empty(); }));
    EXPECT_EQ(rig.emu.asyncArms()[0], V3::AsyncArmA);
    // Wait until the register holds the standing task, which is what pushed data are delivered
    // under.
    ASSERT_TRUE(waitUntil([&] { return rig.emu.asyncTask() >= 0; }));

    rig.emu.push({0xFE, 'a', 'b'});
    ASSERT_TRUE(waitUntil([&] { return scanner.received() == Bytes{'a', 'b'}; }));
    // Delivered data re-arm the task under the other ID.
    ASSERT_TRUE(waitUntil([&] { return rig.emu.asyncArms().back() == V3::AsyncArmB; }));
    EXPECT_TRUE(waitUntil([&] { return rig.p.asyncTask() == V3::AsyncArmB; }));

    rig.emu.push({0xFE, 'c'});
    ASSERT_TRUE(waitUntil([&] { return scanner.received() == Bytes{'a', 'b', 'c'}; }));
    // The two IDs take turns: B was armed after the first delivery, and A comes again after the
    // second.
    EXPECT_TRUE(waitUntil([&] { return rig.emu.asyncArms().back() == V3::AsyncArmA; }));

    // Commands still run in between.
    EXPECT_EQ(toBytes(rig.p.query(bytes({0x45}), 2000, 5)), (Bytes{'U', 0x00, 0x45}));

    const int acksBefore = int(rig.emu.acks().size());
    const int abortsBefore = rig.emu.aborts();
    // Stopping ends the thread, forgets the task and tells the register with one Abort and at
    // least one acknowledgement.
    rig.p.stopWaitAsync();
    EXPECT_FALSE(rig.p.isPollRunning());
    EXPECT_EQ(rig.p.asyncTask(), -1);
    EXPECT_FALSE(rig.p.asyncArmed());
    EXPECT_TRUE(waitUntil([&] { return rig.emu.aborts() == abortsBefore + 1; }));
    EXPECT_GT(int(rig.emu.acks().size()), acksBefore);
}

TEST(Ovra30Async, TunnelsAndTheFiscalDataChannel)
{
    AsyncRig rig(L"COM");
    RecordingTunnel pinpad, modem, wifi;
    RecordingProxy proxy;
    rig.p.setPinPadDevice(&pinpad);
    rig.p.setModemDevice(&modem);
    rig.p.setWiFiDevice(&wifi);
    rig.p.setModemMode(2);
    rig.p.setWiFiMode(1);
    rig.p.setOfdProxy(&proxy);
    rig.emu.setResponder([](const Bytes &c) {
        if (c == Bytes{0xE2, 0x02})
            return Reply::ok({'w'});
        return Reply::error(175);
    });
    rig.p.open();
    EXPECT_TRUE(rig.p.isPollRunning());

    // Wi-Fi in request mode is polled with E2 02.
    ASSERT_TRUE(waitUntil([&] { return !wifi.received().empty(); }));
    EXPECT_EQ(wifi.received()[0], 'w');
    // The modem pushes; so does the fiscal data channel.
    rig.emu.push({0xE3, 0x01, 0x00, 'm', 'n'});
    rig.emu.push({0xDA, 0x01, 0x02});
    // 09 is none of the three tunnels, so the frame must not end up with the pinpad.
    rig.emu.push({0xE3, 0x09, 0x00, 'x'});
    EXPECT_TRUE(waitUntil([&] { return modem.received() == Bytes{'m', 'n'}; }));
    EXPECT_TRUE(waitUntil([&] { return proxy.got() == Bytes{0x01, 0x02}; }));
    EXPECT_TRUE(pinpad.received().empty());

    rig.p.stopWaitAsync();
    // A register with nothing to send (-4101) is no failure worth a line.
    EXPECT_EQ(logText().find("Ошибка запроса данных"), std::string::npos);
    EXPECT_NE(logText().find("Данные модема: "), std::string::npos);
}

TEST(Ovra30Async, NoConnectionStopsThePollThread)
{
    AsyncRig rig(L"NONE");
    RecordingTunnel pinpad;
    rig.p.setPinPadDevice(&pinpad);
    rig.p.setPinPadMode(1);
    rig.p.open();
    rig.p.startWaitAsync();
    // Must hold before the replies are cut off, or the wait for the thread to stop would prove
    // nothing.
    ASSERT_TRUE(rig.p.isPollRunning());
    rig.emu.inject(V3Emulator::SilentReply, 100000);
    EXPECT_TRUE(waitUntil([&] { return !rig.p.isPollRunning(); }, 20000));
    EXPECT_NE(logText().find("Ошибка запроса данных пинпада"), std::string::npos);
}

TEST(Ovra30Async, StoppingADisabledProtocolSendsNothing)
{
    AsyncRig rig(L"NONE");
    rig.p.open();
    rig.p.setScannerMode(1);
    ASSERT_TRUE(rig.p.isPollRunning());
    ASSERT_TRUE(waitUntil([&] { return rig.emu.asyncTask() >= 0; }));
    rig.p.close();
    // Counted after close, so that the comparison covers stopWaitAsync alone, which resets its own
    // state even though it sends nothing.
    const int aborts = rig.emu.aborts();
    rig.p.stopWaitAsync();
    EXPECT_FALSE(rig.p.isPollRunning());
    EXPECT_FALSE(rig.p.asyncArmed());
    EXPECT_EQ(rig.p.asyncTask(), -1);
    // Give a stray packet the time to arrive before looking.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.emu.aborts(), aborts);
}

TEST(Ovra30Async, AQuietStandingTaskIsRequestedAgain)
{
    AsyncRig rig(L"NONE");
    rig.p.open();
    rig.p.setScannerMode(1);
    // The first listen clears the buffer left from before open and arms again.
    ASSERT_TRUE(waitUntil([&] { return rig.emu.asyncArms().size() == 2; }));
    // Waiting for both arms and both requests makes sure that asyncTask returns the task that
    // stays, not the one the clearing dropped.
    ASSERT_TRUE(waitUntil([&] { return rig.emu.reqs().size() == 2; }));
    const int task = rig.p.asyncTask();
    auto requests = [&] {
        const auto reqs = rig.emu.reqs();
        return std::count(reqs.begin(), reqs.end(), task);
    };
    const auto before = requests();
    // Nothing is pushed here, so a growing count means that the driver asked again by itself; the
    // unchanged ID shows that it did not arm a new task.
    EXPECT_TRUE(waitUntil([&] { return requests() > before; }, 10000));
    EXPECT_EQ(rig.p.asyncTask(), task);
}
