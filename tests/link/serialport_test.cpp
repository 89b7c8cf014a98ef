/*
 * Checks the POSIX serial port from its settings down to the terminal flags and the bytes on the
 * line. Path, range and flag tests need no device, since init() only stores settings and
 * fillOptions() works on a termios structure in memory. The others open the slave side of a
 * pseudo-terminal: the test plays the device at the other end and reads the flags back through its
 * own slave descriptor. A port is used in the order init(), open(), setTimeouts(), then read() or
 * write(); on a closed port the last three give -1.
 */
#include "linktest.h"

#include "serialport.h"

#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// An empty suffix leaves TTYSuffix unset instead of storing an empty text.
Settings serialSettings(const std::wstring &port, const std::wstring &suffix = L"")
{
    Settings s;
    s.set(L"Port", port);
    if (!suffix.empty())
        s.set(L"TTYSuffix", suffix);
    return s;
}

// Raw mode: no output processing, no translations, no flow by characters, no echo.
void expectRaw(const termios &t)
{
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_oflag & OPOST);
    // These flags would change or swallow bytes of a binary stream: ICRNL turns 0x0D into 0x0A,
    // and IXON takes 0x11 and 0x13 as flow control.
    EXPECT_FALSE(t.c_iflag & (INLCR | ICRNL | IXON | IXANY | IXOFF));
    EXPECT_FALSE(t.c_lflag & (ISIG | ICANON | ECHO | ECHOE));
}

// Takes the settings by value and overwrites the port and suffix, so a test passes just the
// options it is about. A failed open is recorded but does not end the test, and the port is
// returned either way.
std::unique_ptr<SerialPortPosix> openOn(const regnemu::PtyLink &pty, Settings s)
{
    s.set(L"Port", L"TTY").set(L"TTYSuffix",
                               widen(pty.ttySuffix()));
    auto port = std::make_unique<SerialPortPosix>();
    EXPECT_EQ(port->init(s), 0);
    EXPECT_EQ(port->open(), 0);
    return port;
}

}

// Only the exact kind "TTY" uses the suffix. Any other text is appended to "/dev/ttyS" and the
// suffix is ignored, so lower-case "tty" gives "/dev/ttyStty". init() does not look at whether the
// device exists.
TEST(SerialPort, PathRuleOnlyBuildsThePath)
{
    const struct {
        const wchar_t *port, *suffix;
        const char *path;
    } cases[] = {
        {L"TTY", L"ttyUSB0", "/dev/ttyUSB0"},
        {L"1", L"ttyUSB0", "/dev/ttyS1"},
        {L"0", L"", "/dev/ttyS0"},
        {L"tty", L"x", "/dev/ttyStty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        SerialPortPosix port;
        EXPECT_EQ(port.init(serialSettings(c.port, c.suffix)), 0);
        EXPECT_EQ(port.devicePath(), c.path);
        EXPECT_FALSE(port.enabled());
    }
    // An unknown class number gives null, so the result has to be checked; a port that is made
    // belongs to the caller.
    EXPECT_EQ(SerialPort::make_instance(2), nullptr);
    std::unique_ptr<SerialPort> made(SerialPort::make_instance(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->clsid(), 1);
}

// A value out of range falls back to the default, not to the nearest bound: 3 data bits become 8,
// not 4, and 3 stop bits become 0, not 2. The third row holds values at the edges that are kept,
// such as 4 bits and parity 4.
TEST(SerialPort, SettingsAreClampedToTheirRanges)
{
    const struct {
        int bits, parity, stop, flow;
        int wantBits, wantParity, wantStop, wantFlow;
    } cases[] = {
        {9, 7, 3, 3, 8, 0, 0, 0},
        {3, 5, 1, 2, 8, 0, 1, 2},
        {4, 4, 2, 1, 4, 4, 2, 1},
        {7, 2, 0, 0, 7, 2, 0, 0},
    };
    for (const auto &c : cases) {
        Settings s = serialSettings(L"0");
        s.set(L"Bits", c.bits).set(L"Parity", c.parity).set(L"StopBits", c.stop);
        s.set(L"FlowControl", c.flow);
        SerialPortPosix port;
        port.init(s);
        EXPECT_EQ(port.dataBits(), c.wantBits);
        EXPECT_EQ(port.parity(), c.wantParity);
        EXPECT_EQ(port.stopBits(), c.wantStop);
        EXPECT_EQ(port.flowControl(), c.wantFlow);
    }
    SerialPortPosix defaults;
    defaults.init(Settings());
    EXPECT_EQ(defaults.baudRate(), 115200);
    EXPECT_EQ(defaults.dataBits(), 8);
}

// Passing the range check does not mean that the terminal gets the value. 4 and 5 data bits are
// set as CS8, parity 3 and 4 as no parity, and 14400 baud, which has no speed constant here, as
// 115200.
TEST(SerialPort, TerminalOptions)
{
    const struct {
        int baud, bits, parity, stop, flow;
        speed_t speed;
        tcflag_t size;
    } cases[] = {
        {9600, 7, 2, 1, 1, B9600, CS7},
        {14400, 8, 1, 0, 0, B115200, CS8},
        {921600, 6, 0, 2, 2, B921600, CS6},
        {57600, 5, 3, 0, 0, B57600, CS8},
        {1200, 4, 4, 0, 0, B1200, CS8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baud);
        Settings s = serialSettings(L"0");
        s.set(L"BaudRate", c.baud).set(L"Bits", c.bits).set(L"Parity", c.parity);
        s.set(L"StopBits", c.stop).set(L"FlowControl", c.flow);
        SerialPortPosix port;
        port.init(s);
        // Start from everything set, so each cleared flag shows.
        termios t;
        std::memset(&t, 0xFF, sizeof t);
        port.fillOptions(t);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(bool(t.c_cflag & PARENB), c.parity == 1 || c.parity == 2);
        // PARODD means nothing while parity is off, so it is compared just for odd (1) and even
        // (2).
        if (c.parity == 1 || c.parity == 2) {
            EXPECT_EQ(bool(t.c_cflag & PARODD), c.parity == 1);
        }
        EXPECT_EQ(bool(t.c_iflag & INPCK), c.parity == 1 || c.parity == 2);
        EXPECT_FALSE(t.c_iflag & ISTRIP);
        // termios has a single flag for more than one stop bit, so the settings 1 and 2 both end
        // up as CSTOPB.
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.stop != 0);
        EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.flow == 1);
        expectRaw(t);
    }
}

// What a pseudo-terminal keeps of the options (it forces 8 bits and no parity).
TEST(SerialPort, TerminalOptionsReachThePseudoTerminal)
{
    const struct {
        int baud, stop, flow;
        speed_t speed;
    } cases[] = {{9600, 1, 1, B9600}, {14400, 0, 0, B115200}, {460800, 2, 2, B460800}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baud);
        regnemu::PtyLink pty;
        Settings s;
        s.set(L"BaudRate", c.baud).set(L"StopBits", c.stop).set(L"FlowControl", c.flow);
        auto port = openOn(pty, s);
        ASSERT_TRUE(port->enabled());
        termios t{};
        // The test's descriptor and the port's refer to the same terminal, so this shows what the
        // port has really set.
        ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.stop != 0);
        EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.flow == 1);
        expectRaw(t);
    }
}

// VTIME counts tenths of a second, and the wait is rounded up: 250 ms gives 3 and 1 ms gives 1.
// Rounding down would turn a short wait into none at all. Negative waits count as 0. With VMIN at
// 0 a read may return without a byte once that time is over.
TEST(SerialPort, WaitTimeoutSetsVtimeAndBlocking)
{
    const struct {
        int wait;
        cc_t vtime;
    } cases[] = {{250, 3}, {0, 0}, {100, 1}, {1, 1}, {-5, 0}};
    regnemu::PtyLink pty;
    auto port = openOn(pty, Settings());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wait);
        EXPECT_EQ(port->setTimeouts(20, c.wait, 7), 0);
        termios t{};
        ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], c.vtime);
    }
    // The same three values again change nothing and report success.
    EXPECT_EQ(port->setTimeouts(20, -5, 7), 0);
}

TEST(SerialPort, ReadStopsAtTheDeadlineWithWhatArrived)
{
    regnemu::PtyLink pty;
    auto port = openOn(pty, Settings());
    port->setTimeouts(300, 50, 0);
    pty.write({1, 2, 3, 4});
    unsigned char buffer[10] = {};
    // Ten bytes are asked for and four are there, so the read runs to its 300 ms deadline and
    // returns the four instead of failing.
    EXPECT_EQ(port->read(buffer, 10), 4);
    EXPECT_EQ(regnemu::Bytes(buffer, buffer + 4), (regnemu::Bytes{1, 2, 3, 4}));

    // Bytes that come in pieces before the deadline are gathered into one read.
    std::thread later([&] {
        pty.write({5});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.write({6, 7});
    });
    // The deadline is far longer than the 30 ms gap between the two writes, so the read has to go
    // on after the first piece and ends on its count of 3.
    port->setTimeouts(3000, 50, 0);
    EXPECT_EQ(port->read(buffer, 3), 3);
    later.join();
    EXPECT_EQ(regnemu::Bytes(buffer, buffer + 3), (regnemu::Bytes{5, 6, 7}));

    port->setTimeouts(50, 0, 0);
    // Running out of time with nothing received gives 0; -1 is kept for a closed port.
    EXPECT_EQ(port->read(buffer, 10), 0);
}

TEST(SerialPort, WriteGoesOutAsIs)
{
    regnemu::PtyLink pty;
    auto port = openOn(pty, Settings());
    // With output processing left on, a terminal may send 0x0A as 0x0D 0x0A, and five bytes would
    // arrive instead of four.
    EXPECT_EQ(port->write("\x02\x0a\x0d\x03", 4), 4);
    regnemu::Bytes got;
    uint8_t b;
    // Ends at four bytes or at the first wait that brings none, so lost output shows as a mismatch
    // and not as a hang.
    while (got.size() < 4 && pty.readByte(b, 1000))
        got.push_back(b);
    EXPECT_EQ(got, (regnemu::Bytes{0x02, 0x0a, 0x0d, 0x03}));
}

TEST(SerialPort, ClosedPortAndFailedOpens)
{
    SerialPortPosix port;
    unsigned char b = 0;
    EXPECT_EQ(port.read(&b, 1), -1);
    EXPECT_EQ(port.write(&b, 1), -1);
    EXPECT_EQ(port.setParity(1), -1);
    EXPECT_EQ(port.setTimeouts(100, 10, 0), -1);
    // Closing a port that was not opened is no error, so cleanup code need not ask first.
    EXPECT_EQ(port.close(), 0);

    // A missing device and a directory both count as an unavailable port.
    port.init(serialSettings(L"TTY", L"regn-no-such-device"));
    EXPECT_EQ(port.open(), -3);
    port.init(serialSettings(L"TTY", L"pts/"));
    EXPECT_EQ(port.open(), -3);
    EXPECT_FALSE(port.enabled());

    // A file that is no terminal opens but cannot be set up: the failure is
    // reported and the descriptor let go.
    port.init(serialSettings(L"TTY", L"null"));
    // Here the result is the positive errno of the failed terminal call, unlike the -3 of a device
    // that could not be opened. Callers that test only for negative values would miss it.
    EXPECT_EQ(port.open(), ENOTTY);
    EXPECT_FALSE(port.enabled());
}

TEST(SerialPort, InitReopensAnOpenPort)
{
    regnemu::PtyLink pty;
    auto port = openOn(pty, Settings());
    Settings s;
    s.set(L"Port", L"TTY").set(L"TTYSuffix",
                               widen(pty.ttySuffix()));
    s.set(L"BaudRate", 2400);
    // No open() follows: init() on an open port puts the new speed on the line by itself and
    // leaves the port enabled.
    EXPECT_EQ(port->init(s), 0);
    EXPECT_TRUE(port->enabled());
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetispeed(&t), speed_t(B2400));
}
