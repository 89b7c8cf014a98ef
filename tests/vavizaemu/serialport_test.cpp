/*
 * Runs one emulator through two cycles of open, exchange and close, at 115200 and then 9600 baud.
 * Each cycle sends a lone 0x05, then a framed command, and acknowledges the framed reply.
 */
#include <gtest/gtest.h>

#include <QSerialPort>

#include "vavizaclient.h"
#include "vavizaemulator.h"

// The plug-in reaches a serial register through QSerialPort: the emulator's
// pseudo-terminal must open, take the line settings and carry bytes both ways.
TEST(EmulatorPty, ServesQSerialPort)
{
    vavizaemu::Emulator emu;
    ASSERT_TRUE(emu.startPty()) << emu.error();
    for (const qint32 speed : {115200, 9600}) {
        SCOPED_TRACE(speed);
        QSerialPort port(QString::fromStdString(emu.ptyPath()));
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        EXPECT_TRUE(vavizaemu::Emulator::waitUntil([&] { return emu.clientConnected(); }, VavizaClient::kWaitMs));
        EXPECT_TRUE(port.setBaudRate(speed));
        EXPECT_TRUE(port.setDataBits(QSerialPort::Data8));
        EXPECT_TRUE(port.setStopBits(QSerialPort::OneStop));
        EXPECT_TRUE(port.setFlowControl(QSerialPort::NoFlowControl));

        port.write("\x05", 1);
        ASSERT_TRUE(port.waitForBytesWritten(VavizaClient::kWaitMs));
        ASSERT_TRUE(port.waitForReadyRead(VavizaClient::kWaitMs));
        EXPECT_EQ(port.readAll(), QByteArray("\x15"));

        const VavizaClient::Bytes f = VavizaClient::frame(VavizaClient::body(0x13, 30));
        port.write(reinterpret_cast<const char *>(f.data()), qint64(f.size()));
        ASSERT_TRUE(port.waitForBytesWritten(VavizaClient::kWaitMs));
        QByteArray in;
        // The reply may arrive in pieces, so reads accumulate up to 7 bytes; a timeout ends the
        // loop and the comparison below then fails.
        while (in.size() < 7 && port.waitForReadyRead(VavizaClient::kWaitMs))
            in += port.readAll();
        // The explicit length keeps the 0x00 byte from ending the array early. The last byte
        // equals the XOR of the four before it: 03^13^00^1e = 0e, where 00 1e is the 30 sent.
        EXPECT_EQ(in, QByteArray("\x06\x02\x03\x13\x00\x1e\x0e", 7));
        port.write("\x06", 1);
        port.waitForBytesWritten(VavizaClient::kWaitMs);
        port.close();
        // A released line is visible to tests of the host's idle release.
        EXPECT_TRUE(vavizaemu::Emulator::waitUntil([&] { return !emu.clientConnected(); }, VavizaClient::kWaitMs));
    }
    // Totals span both passes because emu lives outside the loop.
    EXPECT_EQ(emu.state().beeps, 2u);
    EXPECT_EQ(emu.connections(), 2u);
}
