/*
 * Runs the device's whole set-up against emulated registers and judges it by the command codes
 * they recorded. The first group gives the connection directly and checks port choice, speed,
 * recovery of an interrupted register and failure without a link. The second group leaves out
 * portName and lets init search candidate ports, then a fallback address. Faults and register
 * state are set before init, because init itself sends the commands under test.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include "freeport.h"
#include "plugintestbed.h"

namespace {

using Codes = std::vector<uint16_t>;

TEST(VavizaSetUp, NamedPortWinsOverAddressAndSpeedFallsBackTo115200)
{
    PluginTestBed bed;
    // This second register listens on the configured address only to show, by its zero
    // connections, that the address is not tried when portName is given.
    vavizaemu::Emulator onAddress;
    const QString address = freeLoopbackAddress();
    ASSERT_TRUE(onAddress.startTcp(address.toStdString(), KkmPluginDevice::VavizaTcpPort));
    ASSERT_TRUE(bed.initOnPty({{"IPAddress", address}, {"boudrate", "14400"}}));
    EXPECT_EQ(bed.device.port()->portMode(), XTcpSerialPort::Serial);
    EXPECT_EQ(bed.device.port()->portName().toStdString(), bed.emu.ptyPath());
    EXPECT_EQ(onAddress.connections(), 0u);
    // 14400 is not an accepted speed, so the port ends up at 115200 instead of failing the set-up.
    EXPECT_EQ(bed.device.port()->portBaudRate(), 115200);
}

TEST(VavizaSetUp, ListedSpeedsAreUsedUnchanged)
{
    for (const char *speed : {"4800", "9600", "19200", "38400", "57600"}) {
        PluginTestBed bed;
        ASSERT_TRUE(bed.initOnPty({{"boudrate", speed}})) << speed;
        EXPECT_EQ(bed.device.port()->portBaudRate(), QString(speed).toInt());
    }
}

TEST(VavizaSetUp, SecondSetUpOnlyReopensWithoutBeep)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.initOnPty());
    // Drops the traffic of the first init, so the checks below see only what the second set-up
    // sends.
    bed.emu.clearJournal();
    QDomDocument config = configuration({{"portName", QString::fromStdString(bed.emu.ptyPath())}});
    EXPECT_TRUE(bed.device.initPort(config.documentElement().firstChildElement("connection")));
    EXPECT_TRUE(bed.codes().empty());
    // The single enquiry byte 05 is all that goes out: the line is probed, but no command frame
    // follows.
    EXPECT_EQ(vavizaemu::hex(bed.emu.received()), "05");
}

TEST(VavizaSetUp, ReceiptLeftOpenIsCancelledAndInterruptedPrintResumed)
{
    // Set-up sends 0x13 and 0x11, recovers if the status calls for it, then sends the pair again.
    // An open receipt puts 0x88 between the pairs, and submode 2 or 3 puts 0x29 and 0xB0 there; a
    // ready register gets the two pairs alone.
    struct Case {
        const char *name;
        bool receiptOpen;
        uint8_t submode;
        Codes frames;
    } const cases[] = {
        {"ready", false, 0, {0x13, 0x11, 0x13, 0x11}},
        {"open sale receipt", true, 0, {0x13, 0x11, 0x88, 0x13, 0x11}},
        {"paper ran out while printing", false, 2, {0x13, 0x11, 0x29, 0xB0, 0x13, 0x11}},
        {"waiting for continue print", false, 3, {0x13, 0x11, 0x29, 0xB0, 0x13, 0x11}},
    };
    for (const Case &c : cases) {
        PluginTestBed bed;
        bed.emu.update([&](vavizaemu::RegisterState &s) {
            s.sessionOpen = true;
            s.receipt.open = c.receiptOpen;
            s.submode = c.submode;
        });
        EXPECT_TRUE(bed.initOnPty()) << c.name;
        EXPECT_EQ(bed.codes(), c.frames) << c.name;
        EXPECT_FALSE(bed.emu.state().receipt.open) << c.name;
    }
}

TEST(VavizaSetUp, SilentRegisterFailsInitWithinBounds)
{
    PluginTestBed bed;
    bed.emu.setSilent(true);
    EXPECT_FALSE(bed.initOnPty());
    EXPECT_FALSE(bed.device.state().isOnline);
    // The same 255 serves as the stored device error and as the id of a command answered without a
    // link.
    EXPECT_EQ(bed.device.state().deviceErrorCode, 255);
    // Later commands try again and answer no link.
    EXPECT_EQ(answered(bed.device.Beep()).id, 255);
    EXPECT_FALSE(bed.device.initDevice());
    bed.emu.setSilent(false);
    // The command restores the link by itself once the register answers; init is not run again.
    EXPECT_EQ(answered(bed.device.Beep()).id, 0);
    EXPECT_TRUE(bed.device.initDevice());
    EXPECT_EQ(bed.device.state().deviceErrorCode, 0);
}

TEST(VavizaSetUp, RegisterThatKeepsRefusingTheStatusIsNotReady)
{
    PluginTestBed bed;
    vavizaemu::Fault refusal;
    refusal.kind = vavizaemu::FaultKind::DeviceError;
    refusal.command = 0x11;
    refusal.code = 0x50;
    // The refusal has to outlast every retry, or a later status would succeed and the count below
    // would stop short of the limit.
    refusal.times = vavizaemu::kAlways;
    bed.emu.addFault(refusal);
    // The result is left unchecked; the number of status requests and the online flag are what
    // count here.
    bed.initOnPty();
    Codes statuses;
    for (uint16_t code : bed.codes())
        if (code == 0x11)
            statuses.push_back(code);
    EXPECT_EQ(statuses.size(), size_t(KkmPluginDevice::MaxStatusRepeats));
    EXPECT_FALSE(bed.device.state().isOnline);
}

TEST(VavizaSetUp, OperationBeforeInitAnswersNoLink)
{
    // A bare device is used because the test bed's init helpers would give it a port.
    KkmPluginDevice device;
    const Answered a = answered(device.Beep());
    EXPECT_EQ(a.id, 255);
    EXPECT_EQ(a.text, "Ошибка исполнения команды");
}

// Search over a closed pty and the emulator's pty.
TEST(VavizaSearch, FindsTheRegisterOnACandidatePort)
{
    PluginTestBed bed;
    // Only the emulator is started: initOnPty would pass portName and so bypass the search.
    ASSERT_TRUE(bed.emu.startPty());
    int master = -1, slave = -1;
    char idle[256];
    ASSERT_EQ(openpty(&master, &slave, idle, nullptr, nullptr), 0);
    // The candidates run from worst to best: a path that cannot be opened, a terminal that opens
    // but stays mute, then the register. Both failures must be passed over to reach the third.
    QDomDocument config = configuration(
        {{"searchPorts", QString("/nonexistent/ttyS0,%1,%2").arg(idle, QString::fromStdString(bed.emu.ptyPath()))},
         {"searchAddress", freeLoopbackAddress()}});
    EXPECT_TRUE(bed.device.init(config));
    EXPECT_EQ(bed.device.port()->portName().toStdString(), bed.emu.ptyPath());
    EXPECT_EQ(bed.codes(), (Codes{0x13, 0x11, 0x13, 0x11}));
    close(master);
    close(slave);
}

TEST(VavizaSearch, FallsBackToTheConfiguredAddress)
{
    PluginTestBed bed;
    const QString address = freeLoopbackAddress();
    ASSERT_TRUE(bed.emu.startTcp(address.toStdString(), KkmPluginDevice::VavizaTcpPort));
    // No searchAddress is given, so the fallback address has to come from the environment variable
    // set below.
    QDomDocument config = configuration({{"searchPorts", "/nonexistent/ttyUSB0"}});
    // Restored afterwards: unset, the search would fall back to its built-in address.
    const QByteArray previous = qgetenv("VAVIZA_SEARCH_ADDRESS");
    qputenv("VAVIZA_SEARCH_ADDRESS", address.toUtf8());
    // A non-fatal check, so that a failure still reaches the line that restores the variable.
    EXPECT_TRUE(bed.device.init(config));
    qputenv("VAVIZA_SEARCH_ADDRESS", previous);
    EXPECT_EQ(bed.device.port()->portMode(), XTcpSerialPort::Tcp);
    EXPECT_EQ(bed.codes(), (Codes{0x13, 0x11, 0x13, 0x11}));
}

TEST(VavizaSearch, NothingFoundFailsInit)
{
    KkmPluginDevice device;
    QDomDocument config = configuration({{"searchPorts", "/nonexistent/ttyACM0"}, {"searchAddress", freeLoopbackAddress()}});
    EXPECT_FALSE(device.init(config));
}

TEST(VavizaSearch, AckWithoutAnswerEndsTheSearch)
{
    PluginTestBed bed;
    ASSERT_TRUE(bed.emu.startPty());
    vavizaemu::Fault garbage;
    garbage.kind = vavizaemu::FaultKind::GarbageEnqReply;
    // An ACK to the enquiry marks the port as the register's, so the search settles there and init
    // fails instead of moving on to the address.
    garbage.bytes = {vavizaemu::ACK};
    bed.emu.addFault(garbage);
    // A second, healthy register on the fallback address is not tried.
    vavizaemu::Emulator other;
    const QString address = freeLoopbackAddress();
    ASSERT_TRUE(other.startTcp(address.toStdString(), KkmPluginDevice::VavizaTcpPort));
    QDomDocument config = configuration(
        {{"searchPorts", QString::fromStdString(bed.emu.ptyPath())}, {"searchAddress", address}});
    EXPECT_FALSE(bed.device.init(config));
    EXPECT_EQ(other.connections(), 0u);
}

} // namespace
