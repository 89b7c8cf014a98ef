/*
 * Exercises the port class that hides a serial line or a TCP socket behind one interface. A
 * pseudo-terminal stands for the serial cable, with the test holding the master end, and a
 * loopback address stands for the network. The cases cover carrying bytes, a refused connection,
 * changing the mode while open, and a mode with no device behind it.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <pty.h>
#include <unistd.h>

#include "freeport.h"
#include "vaviza/xtcpserialport.h"

namespace {

struct Pty {
    Pty() { openpty(&master, &slave, name, nullptr, nullptr); }
    ~Pty()
    {
        close(master);
        close(slave);
    }
    int master = -1, slave = -1;
    char name[256] = {};
};

TEST(SerialOrTcpPort, PseudoTerminalCarriesBytesAtEverySpeed)
{
    Pty pty;
    XTcpSerialPort port;
    port.setPortMode(XTcpSerialPort::Serial);
    port.setPortName(pty.name);
    EXPECT_EQ(port.portName(), QString(pty.name));
    // The same port object is closed and reopened on each pass, so a close that leaves the line
    // held would show at the next speed.
    for (int speed : {4800, 9600, 19200, 38400, 57600, 115200}) {
        ASSERT_TRUE(port.open()) << speed << port.getLasError().toStdString();
        port.setPortBaudRate(speed);
        ASSERT_TRUE(port.putChar('\x05'));
        ASSERT_TRUE(port.waitForBytesWritten(500));
        char c = 0;
        ASSERT_EQ(read(pty.master, &c, 1), 1);
        EXPECT_EQ(c, '\x05');
        ASSERT_EQ(write(pty.master, "\x15\x06", 2), 2);
        ASSERT_TRUE(port.waitForReadyRead(500));
        // The two bytes may arrive in separate notifications; without this wait the readAll below
        // could run before the second one is buffered.
        while (port.bytesAvailable() < 2 && port.waitForReadyRead(100)) {
        }
        // Taking one byte must leave the other in the buffer for readAll.
        EXPECT_EQ(port.read(1), QByteArray("\x15"));
        EXPECT_EQ(port.readAll(), QByteArray("\x06"));
        port.close();
        EXPECT_FALSE(port.isOpen());
    }
}

TEST(SerialOrTcpPort, TcpWithoutListenerDoesNotOpen)
{
    XTcpSerialPort port;
    port.setPortMode(XTcpSerialPort::Tcp);
    EXPECT_TRUE(port.portName().isEmpty());
    port.setIPAddress(freeLoopbackAddress());
    port.setIPPort(7778);
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.getLasError().isEmpty());
}

TEST(SerialOrTcpPort, SwitchingToTcpFreesTheSerialLine)
{
    // Declared before the port, so it is destroyed after it.
    Pty pty;
    QTcpServer server;
    const QString address = freeLoopbackAddress();
    ASSERT_TRUE(server.listen(QHostAddress(address), 7778));
    XTcpSerialPort port;
    port.setPortMode(XTcpSerialPort::Serial);
    port.setPortName(pty.name);
    ASSERT_TRUE(port.open());
    port.setPortMode(XTcpSerialPort::Tcp);
    port.setIPAddress(address);
    port.setIPPort(7778);
    ASSERT_TRUE(port.open());
    EXPECT_TRUE(port.isOpen());
    // Changing the mode is enough to drop the open connection; there is no call to close.
    port.setPortMode(XTcpSerialPort::Serial);
    EXPECT_FALSE(port.isOpen());
}

TEST(SerialOrTcpPort, NoDeviceModeDoesNothing)
{
    XTcpSerialPort port;
    port.setPortMode(7);
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.write("abc"), 0);
    EXPECT_FALSE(port.putChar('a'));
    EXPECT_TRUE(port.readAll().isEmpty());
    // Unlike the refused TCP connection, an open without a device leaves no error text.
    EXPECT_TRUE(port.getLasError().isEmpty());
}

} // namespace
