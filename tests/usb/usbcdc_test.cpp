// The CDC and FTDI ports (set-up, reader thread, polling read, chunked write,
// link loss) and the register's USB port that chooses between them.
#include "encodings.h"
#include "ftdi.h"
#include "ovra20protocol.h"
#include "regnusb.h"
#include "usbcdc.h"
#include "usbtest.h"

#include <memory>
#include <mutex>
#include <thread>

using Nox::Ports::UsbCdcPort;
using Nox::Ports::UsbFtdiPort;
using Nox::Regn::Ovra::OvraUsbPort;

namespace {

// Ports whose reconnect gives up after a fraction of a second.
template <class P>
class Quick : public P
{
public:
    Quick()
    {
        // The members belong to a base that depends on P, so they are found only through this->.
        // With the shorter window a test that expects the reconnect to fail ends after about 300
        // ms.
        this->reconnectWindowMs_ = 300;
        this->reconnectPauseMs_ = 10;
    }
};

// Keeps the codes a port reports. The port calls onErrorOccurred from its reader thread while the
// test polls codes(), so both take the mutex and codes() returns a copy.
struct RecordingHandler : Nox::AbstractErrorHandler {
    int showWarning(const wchar_t *, const wchar_t *) override { return 0; }
    int onErrorOccurred(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        reported.push_back(code);
        return 0;
    }
    std::vector<int> codes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reported;
    }
    std::mutex mutex;
    std::vector<int> reported;
};

// Passes on the raw return value of read in result and cuts the buffer to the bytes delivered.
// Both 0 and a negative result give an empty vector, so callers who must tell them apart look at
// result.
std::vector<uint8_t> readBytes(Nox::Ports::LibUSBPort &port, int n, int &result)
{
    std::vector<uint8_t> buffer(size_t(n), 0);
    result = port.read(buffer.data(), n);
    buffer.resize(size_t(result > 0 ? result : 0));
    return buffer;
}

// A reader cycle has succeeded, so that a later error counts as a lost link.
void settle(FakeUsb &usb, int device, Nox::Ports::LibUSBPort &port, bool ftdi = false)
{
    // An FTDI chip puts two status bytes in front of the data of each packet, so that port needs
    // three bytes to deliver the one 0x7E.
    usb.pushIn(device, ftdi ? std::vector<uint8_t>{0x31, 0x60, 0x7E} : std::vector<uint8_t>{0x7E});
    // This timeout stays in force after the call. A test that wants a short wait has to set its
    // own afterwards.
    port.setTimeouts(5000, 0, 0);
    unsigned char b = 0;
    EXPECT_EQ(port.read(&b, 1), 1);
}

Settings portSettings(const FakeUsb &usb, const wchar_t *port, int interface)
{
    Settings s = usb.settings(port);
    s.set(L"Interface", interface);
    return s;
}

TEST(UsbCdcPort, OpenSetsTheLineCodingOnInterfaceOneAndResetsByConfiguration)
{
    // The claim follows the Interface setting, while the line coding goes to interface 1 and the
    // IN endpoint comes from the data interface in both passes.
    for (int interface : {0, 1}) {
        SCOPED_TRACE(interface);
        FakeUsb usb;
        usb.addCdc(1, "2");
        UsbCdcPort port;
        port.init(portSettings(usb, L"USB$1-2", interface));
        ASSERT_EQ(port.open(), 0);
        EXPECT_EQ(port.epIn(), 0x81);  // the data-class interface, whatever Interface says
        const std::vector<std::string> calls = usb.calls();
        EXPECT_EQ(callsStarting(calls, "claim"), std::vector<std::string>{"claim " + std::to_string(interface)});
        // 115200 as 32-bit little-endian, one stop bit, no parity, 8 data bits.
        EXPECT_EQ(callsStarting(calls, "control"), std::vector<std::string>{"control 21 20 0000 0001 1000 00c20100000008"});
        EXPECT_EQ(callsStarting(calls, "set_configuration"), std::vector<std::string>{"set_configuration 1"});
        // The CDC port sets the configuration again in place of a bus reset; the FTDI port does
        // use the reset.
        EXPECT_TRUE(callsStarting(calls, "reset").empty());
        port.close();
    }
    // A configuration that cannot be read is set as -1; the port opens anyway.
    FakeUsb usb;
    usb.addCdc(1, "2");
    usb.fail("libusb_get_configuration", -1);
    UsbCdcPort port;
    port.init(portSettings(usb, L"USB$1-2", 1));
    ASSERT_EQ(port.open(), 0);
    EXPECT_EQ(callsStarting(usb.calls(), "set_configuration"), std::vector<std::string>{"set_configuration -1"});
}

TEST(UsbFtdiPort, OpenSendsTheDivisorOfTheBaudRateAndResets)
{
    // The value is 3000000 divided by the rate, with the whole part in the low 14 bits and a code
    // for the fraction in the top two. 9600 gives 312.5: 312 is 0x138 and one half is coded as
    // 0x4000, together 4138. 19200 gives 156.25: 0x9c and 0x8000 for a quarter. A rate outside the
    // table is sent as it stands: 14400 is 0x3840, and 70000 is 0x11170, of which 1170 is left.
    // Without BaudRate the value is 0.
    const struct {
        const wchar_t *rate;
        const char *value;
    } cases[] = {
        {L"1200", "09c4"},   {L"2400", "04e2"},  {L"4800", "0271"},  {L"9600", "4138"},
        {L"19200", "809c"},  {L"38400", "c04e"}, {L"57600", "0034"}, {L"115200", "001a"},
        {L"14400", "3840"},  {nullptr, "0000"},  {L"70000", "1170"},  // cut to 16 bits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        FakeUsb usb;
        usb.addFtdi(1, "3");
        UsbFtdiPort port;
        Settings s = portSettings(usb, L"USB$1-3", 0);
        if (c.rate)
            s.set(L"BaudRate", c.rate);
        port.init(s);
        ASSERT_EQ(port.open(), 0);
        const std::vector<std::string> calls = usb.calls();
        // The whole list is compared, so the divisor must be the one control transfer that open
        // makes.
        EXPECT_EQ(callsStarting(calls, "control"),
                  std::vector<std::string>{std::string("control 40 03 ") + c.value + " 0000 1000 -"});
        EXPECT_EQ(callsStarting(calls, "reset"), std::vector<std::string>{"reset"});
    }
}

TEST(UsbQueuedPort, ReaderCyclesUseTheirBufferAndTimeout)
{
    // Buffer length and timeout in milliseconds of one bulk IN transfer, which differ between the
    // two kinds of port.
    const struct {
        bool ftdi;
        int length, timeout;
    } cases[] = {{false, 256, 100}, {true, 1024, 500}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ftdi ? "ftdi" : "cdc");
        FakeUsb usb;
        std::unique_ptr<Nox::Ports::LibUSBPort> port;
        if (c.ftdi) {
            usb.addFtdi(1, "3");
            port.reset(new UsbFtdiPort);
        } else {
            usb.addCdc(1, "3");
            port.reset(new UsbCdcPort);
        }
        port->init(portSettings(usb, L"USB$1-3", c.ftdi ? 0 : 1));
        port->open();
        // open starts the reader thread but does not wait for its first transfer. The length is 0
        // until the fake has seen one.
        ASSERT_TRUE(waitUntil([&] { return usb.lastInLength() != 0; }));
        EXPECT_EQ(usb.lastInLength(), c.length);
        EXPECT_EQ(usb.lastInTimeout(), c.timeout);
    }
}

TEST(UsbQueuedPort, ReadWaitsForAllBytesAndKeepsAPartialAnswer)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    UsbCdcPort port;
    port.init(portSettings(usb, L"USB$1-2", 1));
    port.open();

    // Before setTimeouts the timeout is 0: read gives up at once.
    usb.pushIn(device, {1, 2, 3, 4, 5, 6});
    // The fake has handed over the bytes, so the empty read that follows is due to the timeout of
    // 0 and not to a device that sent nothing.
    ASSERT_TRUE(waitUntil([&] { return usb.inPending(device) == 0; }));
    int result = -2;
    EXPECT_TRUE(readBytes(port, 6, result).empty());
    EXPECT_EQ(result, 0);

    port.setTimeouts(50, 0, 0);
    // Ten bytes are asked for and six are there. After 50 ms read returns 0 and leaves the six in
    // the queue, so the next read of four gets 1 to 4, and 5 and 6 stay in front of the 7 and 8
    // pushed later.
    EXPECT_TRUE(readBytes(port, 10, result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(port, 4, result), (std::vector<uint8_t>{1, 2, 3, 4}));
    unsigned char none = 0;
    EXPECT_EQ(port.read(&none, -1), 0);  // a count below 0 takes nothing
    usb.pushIn(device, {7, 8});
    port.setTimeouts(5000, 0, 0);
    EXPECT_EQ(readBytes(port, 4, result), (std::vector<uint8_t>{5, 6, 7, 8}));

    // Bytes that arrive with an error in the same transfer are kept.
    usb.pushIn(device, {9}, -1);
    EXPECT_EQ(readBytes(port, 1, result), (std::vector<uint8_t>{9}));
    // A transfer that fails but brought data counts as a good one, so the link is not given up.
    EXPECT_FALSE(port.isConnectionLost());
}

TEST(UsbFtdiPort, StatusBytesAreStrippedAtEveryPacket)
{
    FakeUsb usb;
    const int device = usb.addFtdi(1, "3");
    UsbFtdiPort port;
    port.init(portSettings(usb, L"USB$1-3", 0));
    port.open();
    port.setTimeouts(5000, 0, 0);

    usb.pushIn(device, {0x31, 0x60});        // status only: nothing queued
    usb.pushIn(device, {0x31, 0x60, 0xAA});  // one byte
    std::vector<uint8_t> transfer;
    std::vector<uint8_t> expected{0xAA};
    // Every 64-byte packet begins with its own two status bytes. Stripping only the start of the
    // transfer would leave 0x31 0x60 at offsets 64 and 128 among the data. The packets carry 62,
    // 62 and 1 data bytes.
    for (int packet = 0; packet < 3; ++packet) {  // 64 + 64 + 3 bytes in one transfer
        transfer.push_back(0x31);
        transfer.push_back(0x60);
        const int data = packet < 2 ? 62 : 1;
        for (int i = 0; i < data; ++i) {
            // Each packet starts at a value of its own, 0, 64 or 128, so a lost or shifted byte
            // shows in the comparison.
            transfer.push_back(uint8_t(packet * 64 + i));
            expected.push_back(uint8_t(packet * 64 + i));
        }
    }
    usb.pushIn(device, transfer);
    int result = 0;
    EXPECT_EQ(readBytes(port, int(expected.size()), result), expected);
    // Nothing may be left over: neither the transfer with status bytes only nor the packet heads
    // are queued.
    port.setTimeouts(30, 0, 0);
    EXPECT_TRUE(readBytes(port, 1, result).empty());
}

TEST(UsbQueuedPort, WritesGoOutInPacketSizedChunks)
{
    std::vector<uint8_t> block(150);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i);
    // 150 bytes go out as 64, 64 and 22, which makes three transfers. If a transfer moves only 10
    // bytes, CDC needs 150 / 10 = 15 of them. FTDI stops after the first, which moved 10 of 64,
    // and returns 0, so its result does not tell that some bytes went out. An error ends both
    // after one transfer with 0.
    const struct {
        bool ftdi;
        int outLimit;       // bytes a transfer moves (0: all)
        int failure;        // result of every OUT transfer
        int result;         // of write
        size_t transfers;   // bulk OUT transfers made
        const char *line;   // log line of a failure
    } cases[] = {
        {false, 0, 0, 150, 3, nullptr},
        {true, 0, 0, 150, 3, nullptr},
        // CDC counts what moved and sends the rest; FTDI gives up at the first short chunk.
        {false, 10, 0, 150, 15, nullptr},
        {true, 10, 0, 0, 1, nullptr},
        {false, 0, -1, 0, 1, "usb write error = fake error -1"},
        {true, 0, -1, 0, 1, "error = fake error -1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ftdi ? "ftdi " : "cdc ") << c.outLimit << " " << c.failure);
        FakeUsb usb;
        const int device = c.ftdi ? usb.addFtdi(1, "3") : usb.addCdc(1, "2");
        std::unique_ptr<Nox::Ports::LibUSBPort> port;
        if (c.ftdi)
            port.reset(new UsbFtdiPort);
        else
            port.reset(new UsbCdcPort);
        port->init(portSettings(usb, c.ftdi ? L"USB$1-3" : L"USB$1-2", c.ftdi ? 0 : 1));
        port->open();
        // The port's read timeout also serves as the timeout of each bulk OUT transfer, which is
        // the 700 at the end of the logged calls.
        port->setTimeouts(700, 0, 0);
        usb.outLimit(device, c.outLimit);
        usb.fail("bulk_out", c.failure);
        const DriverLog log;
        EXPECT_EQ(port->write(block.data(), int(block.size())), c.result);
        const std::vector<std::string> transfers = callsStarting(usb.calls(), "bulk_out");
        EXPECT_EQ(transfers.size(), c.transfers);
        // Sizes and content are compared only where nothing holds the transfers back; the other
        // rows check the count and the result.
        if (c.outLimit == 0 && c.failure == 0) {
            EXPECT_EQ(transfers, (std::vector<std::string>{"bulk_out 02 64 700", "bulk_out 02 64 700",
                                                           "bulk_out 02 22 700"}));
            EXPECT_EQ(usb.outData(device), block);
        }
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << ::testing::PrintToString(log.lines());
        }
        EXPECT_EQ(port->write(block.data(), 0), 0);
    }
}

TEST(UsbQueuedPort, ClosedPortsNeitherReadNorWrite)
{
    UsbCdcPort cdc;
    UsbFtdiPort ftdi;
    unsigned char b[4] = {};
    // A closed USB port answers 0, where the Bluetooth port answers -1.
    EXPECT_EQ(cdc.read(b, 4), 0);
    EXPECT_EQ(cdc.write(b, 4), 0);
    EXPECT_EQ(ftdi.read(b, 4), 0);
    EXPECT_EQ(ftdi.write(b, 4), 0);
    // Close of a never-opened port only stops a thread that never ran.
    EXPECT_EQ(cdc.close(), 0);
    EXPECT_EQ(ftdi.close(), 0);
}

TEST(UsbQueuedPort, AnEarlyErrorIsIgnoredALaterOneLosesTheLink)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    // Pushed before open, so that it is the very first thing the reader gets.
    usb.pushIn(device, {}, -1);  // before anything succeeded: ignored
    Quick<UsbCdcPort> port;
    RecordingHandler handler;
    // Set before open, because the reader may report as soon as it runs.
    port.setErrorHandler(&handler);
    port.init(portSettings(usb, L"USB$1-2", 1));
    const DriverLog log;
    port.open();
    // The early error has to be taken before good data is pushed.
    ASSERT_TRUE(waitUntil([&] { return usb.inPending(device) == 0; }));
    usb.pushIn(device, {0x55});  // a cycle that succeeds
    port.setTimeouts(5000, 0, 0);
    int result = 0;
    // The byte arrives although the error came first, so the reader has gone on. This good cycle
    // is also what makes the next error count as a loss.
    EXPECT_EQ(readBytes(port, 1, result), std::vector<uint8_t>{0x55});
    EXPECT_TRUE(handler.codes().empty());

    usb.unplug(device, -4);
    // The reader marks the link lost before it tells the handler.
    ASSERT_TRUE(waitUntil([&] { return port.isConnectionLost() && !handler.codes().empty(); }));
    // One loss gives one report and one log line, although the device keeps failing.
    EXPECT_EQ(handler.codes(), std::vector<int>{-21});
    EXPECT_EQ(log.starting("usb read error = "), std::vector<std::string>{"usb read error = -4"});
}

TEST(UsbCdcPort, AfterALinkLossReadReconnectsOrRaises21)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    Quick<UsbCdcPort> port;
    port.init(portSettings(usb, L"USB$1-2", 1));
    port.open();
    // Without a good cycle first, the reader would take the unplugging for an early error and
    // ignore it, and the wait below would run out.
    settle(usb, device, port);
    usb.unplug(device, -4);
    ASSERT_TRUE(waitUntil([&] { return port.isConnectionLost(); }));

    // The device comes back: read opens it again and goes on.
    usb.unplug(device, 0);
    // Waiting at the device before read is called. To return these bytes, read has to notice the
    // loss, open the device again and start a new reader within the same call.
    usb.pushIn(device, {1, 2});
    int result = 0;
    EXPECT_EQ(readBytes(port, 2, result), (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(port.isConnectionLost());

    // It stays away: read raises -21, "Соединение разорвано".
    usb.unplug(device, -4);
    ASSERT_TRUE(waitUntil([&] { return port.isConnectionLost(); }));
    // With the device impossible to open, read keeps trying until the reconnect window is over and
    // only then raises.
    usb.fail("libusb_open", -4);
    unsigned char b[2];
    // The exception object itself is needed for the error record below, so the code alone would
    // not do.
    try {
        port.read(b, 2);
        ADD_FAILURE() << "no raise";
    } catch (const Nox::Exception &e) {
        EXPECT_EQ(e.code(), -21);
        Nox::Error record;  // what the driver object reports
        record.init(e);
        EXPECT_EQ(record.codeDescription(), L"Соединение разорвано");
    }
}

TEST(UsbCdcPort, ALossNoticedWhileReadWaitsEndsThatRead)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    UsbCdcPort port;
    port.init(portSettings(usb, L"USB$1-2", 1));
    port.open();
    settle(usb, device, port);
    // Far longer than the 50 ms until the unplugging, so the -1 must come from the loss and not
    // from the timeout, which would give 0. A read that is already waiting ends this way;
    // reconnecting is left to a read that starts on a lost link.
    port.setTimeouts(20000, 0, 0);
    std::thread unplugger([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        usb.unplug(device, -4);
    });
    unsigned char b[4];
    EXPECT_EQ(port.read(b, 4), -1);
    // The thread uses usb and device by reference and must end before they go out of scope.
    unplugger.join();
}

TEST(UsbFtdiPort, AfterALinkLossWriteFailsAndReadTimesOut)
{
    FakeUsb usb;
    const int device = usb.addFtdi(1, "3");
    UsbFtdiPort port;
    port.init(portSettings(usb, L"USB$1-3", 0));
    port.open();
    settle(usb, device, port, true);
    // Must follow settle, which leaves a timeout of 5000 behind.
    port.setTimeouts(20, 0, 0);
    usb.unplug(device, -4);
    ASSERT_TRUE(waitUntil([&] { return port.isConnectionLost(); }));
    unsigned char b[4] = {1, 2, 3, 4};
    // Unlike the CDC port, the FTDI port neither reconnects nor raises on a lost link: write gives
    // -1 and read just runs into its timeout with 0. A caller has to ask isConnectionLost() to
    // tell a loss from a silent device.
    EXPECT_EQ(port.write(b, 4), -1);
    EXPECT_EQ(port.read(b, 4), 0);
}

TEST(UsbQueuedPort, OpenStartsWithAnEmptyQueue)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    UsbCdcPort port;
    port.init(portSettings(usb, L"USB$1-2", 1));
    port.open();
    usb.pushIn(device, {1, 2, 3});
    // Once the fake has nothing pending, the bytes are on the port's side. Any that turned up
    // after the reopen would come from an old queue.
    ASSERT_TRUE(waitUntil([&] { return usb.inPending(device) == 0; }));
    port.close();
    port.open();
    port.setTimeouts(30, 0, 0);
    unsigned char b[3];
    EXPECT_EQ(port.read(b, 3), 0);
}

TEST(OvraUsbPort, ChoosesFtdiForVendor0403AndCdcOtherwise)
{
    // 1027 is 0x0403 and 10514 is 0x2912. A vid of 0 means that the row sets neither Vid nor Pid,
    // so the choice has to rest on the device at the given position. If none is found, the choice
    // is still made and falls on CDC, and open reports the failure.
    const struct {
        const wchar_t *port;
        int vid;
        bool ftdi;
        int claimed;  // the interface claimed; -1: open raises -3
    } cases[] = {
        {L"USB", 1027, true, 0},       // Interface stays absent: 0
        {L"USB", 10514, false, 1},     // a CDC register keeps its data on interface 1
        {L"USB$1-3", 0, true, 0},      // the vendor comes from the device at that position
        {L"USB$1-2", 0, false, 1},
        {L"USB$9-9", 0, false, -1},    // not found: a CDC port, whose open fails
        {L"USB$", 0, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Nox::Utils::Encodings::wstr_to_utf8(c.port));
        FakeUsb usb;
        usb.addCdc(1, "2");
        usb.addFtdi(1, "3");
        OvraUsbPort port;
        Settings s = usb.settings(c.port);
        if (c.vid)
            s.set(L"Vid", c.vid).set(L"Pid", c.ftdi ? 0x6001 : 1);
        port.init(s);
        if (c.claimed < 0) {
            EXPECT_EQ(codeOf([&] { port.open(); }), Nox::Result::PortUnavailable);
            // The inner port exists even though open raised, so its kind can be checked.
            ASSERT_NE(port.innerPort(), nullptr);
            EXPECT_NE(dynamic_cast<UsbCdcPort *>(port.innerPort()), nullptr);
            continue;
        }
        ASSERT_EQ(port.open(), 0);
        EXPECT_EQ(dynamic_cast<UsbFtdiPort *>(port.innerPort()) != nullptr, c.ftdi);
        EXPECT_EQ(dynamic_cast<UsbCdcPort *>(port.innerPort()) != nullptr, !c.ftdi);
        const std::vector<std::string> calls = usb.calls();
        EXPECT_EQ(callsStarting(calls, "claim"), std::vector<std::string>{"claim " + std::to_string(c.claimed)});
        // CLEAR_FEATURE(ENDPOINT_HALT) on IN, then OUT, after the set-up.
        const std::vector<std::string> control = callsStarting(calls, "control");
        // One transfer sets the line, either the CDC line coding or the FTDI divisor, and two
        // clear the endpoints. The first differs by kind and is checked in the tests of those
        // ports.
        ASSERT_EQ(control.size(), 3u);
        EXPECT_EQ(control[1], "control 02 01 0000 0081 1000 -");
        EXPECT_EQ(control[2], "control 02 01 0000 0002 1000 -");
        EXPECT_EQ(port.clsid(), 2);
        EXPECT_TRUE(port.enabled());
    }
}

TEST(OvraUsbPort, ForwardsToItsInnerPortAndKeepsTheTimeoutsForTheNextOne)
{
    // Never given settings, so it has no inner port to forward to. Transfers fail with -1, while
    // close and setTimeouts still succeed.
    OvraUsbPort idle;
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_EQ(idle.read(b, 4), -1);
    EXPECT_EQ(idle.write(b, 4), -1);
    EXPECT_EQ(idle.close(), 0);
    EXPECT_EQ(idle.setTimeouts(100, 0, 0), 0);
    EXPECT_FALSE(idle.enabled());
    EXPECT_FALSE(idle.isConnectionLost());

    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    OvraUsbPort port;
    port.init(usb.settings(L"USB$1-2"));
    ASSERT_EQ(port.open(), 0);
    // A fresh port waits as long as the link protocol waits for a write, never without limit.
    EXPECT_EQ(port.write(b, 4), 4);
    // No setTimeouts has been called yet, so the 500 is the port's own default.
    EXPECT_EQ(callsStarting(usb.calls(), "bulk_out").back(), "bulk_out 02 4 500");
    port.setTimeouts(120, 0, 0);
    ASSERT_EQ(port.open(), 0);  // a new inner port
    // open has replaced the inner port, and 120 was given to the old one. The outer port must
    // remember it and hand it on.
    EXPECT_EQ(port.innerPort()->timeout(), 120);
    usb.pushIn(device, {5, 6});
    EXPECT_EQ(port.read(b, 2), 2);
    EXPECT_EQ(b[0], 5);

    RecordingHandler handler;
    // Set on the outer port after open, so it has to reach the inner port that is already running.
    port.setErrorHandler(&handler);
    // Goes straight to the inner port, so the timeout of 5000 is not remembered by the outer one.
    settle(usb, device, *port.innerPort());
    usb.unplug(device, -4);
    // The reader marks the link lost before it tells the handler.
    ASSERT_TRUE(waitUntil([&] { return port.isConnectionLost() && !handler.codes().empty(); }));
    EXPECT_EQ(handler.codes(), std::vector<int>{-21});
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.enabled());
}

TEST(GetPidAndVid, IdsFromTheSettingsOrFromTheDevice)
{
    FakeUsb usb;
    usb.addCdc(1, "2", 0x2912, 0x0007);
    // A plain USB or COM1 is no device position. USB takes the ids from the settings, while
    // USB$1-2 takes them from the device even though the settings hold 11 and 22. USB$12 lacks the
    // dash between bus and port and is refused like a device that is not there.
    const struct {
        const wchar_t *port;
        bool result;
        int vid, pid;
    } cases[] = {
        {L"USB", true, 11, 22},
        {L"USB$1-2", true, 0x2912, 0x0007},
        {L"USB$9-9", false, -1, -1},
        {L"USB$12", false, -1, -1},
        {L"USB$", true, -1, -1},  // nothing behind "$": the ids stay as they were
        {L"COM1", true, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Nox::Utils::Encodings::wstr_to_utf8(c.port));
        Settings s = usb.settings(c.port);
        s.set(L"Vid", 11).set(L"Pid", 22);
        // Starting at -1 shows which rows leave the ids untouched, among them two that still
        // return true.
        int vid = -1, pid = -1;
        EXPECT_EQ(Nox::Utils::getPidAndVid(s, vid, pid), c.result);
        EXPECT_EQ(vid, c.vid);
        EXPECT_EQ(pid, c.pid);
    }
    EXPECT_EQ(usb.outstanding(), 0);

    // libusb that cannot start, or cannot be loaded: false, never a raise.
    usb.fail("libusb_init", -99);
    int vid = 0, pid = 0;
    const DriverLog log;
    EXPECT_FALSE(Nox::Utils::getPidAndVid(usb.settings(L"USB$1-2"), vid, pid));
    EXPECT_TRUE(log.contains("Ошибка инициализации libusb [-99]"));
    // Both libraries are dropped, since one that is still loaded would be used and the empty
    // folder never searched.
    Nox::Utils::USBLibrary::instance().unload();
    Nox::Utils::UdevLibrary::instance().unload();
    const TempFolder empty;
    Settings nowhere;
    nowhere.set(L"Port", L"USB$1-2").set(L"SearchDir", widen(empty.path()));
    EXPECT_FALSE(Nox::Utils::getPidAndVid(nowhere, vid, pid));
    EXPECT_TRUE(log.contains("Не удалось загрузить libusb " + empty.path()));
}

TEST(OvraUsbPort, TheProtocolMakesItForUsbPortSettings)
{
    FakeUsb usb;
    usb.addCdc(1, "2");
    // USBX gives a USB port as well: the start of the name decides, not the whole of it.
    for (const wchar_t *kind : {L"USB", L"USB$1-2", L"USBX"}) {
        Nox::Regn::Ovra::Ovra20Protocol protocol;
        protocol.init(usb.settings(kind));
        EXPECT_EQ(protocol.portType(), 2);
    }
    Nox::Regn::Ovra::Ovra20Protocol protocol;
    Settings s;
    s.set(L"Port", L"BLUETOOTH");
    protocol.init(s);
    // The number that the Bluetooth port itself returns as clsid(), just as 2 is that of
    // OvraUsbPort.
    EXPECT_EQ(protocol.portType(), 7);
}

}  // namespace
