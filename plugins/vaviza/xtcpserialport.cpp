/*
 * Forwards byte-stream calls to a serial port or a TCP socket, whichever the mode selects through
 * device(). setPortMode() has to come first: it creates the device on first use, and a port name
 * or baud rate given before the serial device exists is dropped. Both devices can exist side by
 * side, and open() closes the other one before opening its own. Without a device the calls return
 * 0, false or an empty value.
 */
#include "xtcpserialport.h"

#include <QSerialPort>
#include <QTcpSocket>

XTcpSerialPort::XTcpSerialPort(QObject *parent) : QObject(parent) {}

XTcpSerialPort::~XTcpSerialPort()
{
    // The devices are created without a parent, so they are deleted here; deleting a null pointer
    // does nothing.
    delete m_serial;
    delete m_tcp;
}

void XTcpSerialPort::setPortMode(int mode)
{
    m_mode = mode;
    if (mode == Serial && !m_serial) {
        m_serial = new QSerialPort;
        // Line settings are restored on close by default; parity stays none.
        m_serial->setDataBits(QSerialPort::Data8);
        m_serial->setStopBits(QSerialPort::OneStop);
        m_serial->setFlowControl(QSerialPort::NoFlowControl);
    } else if (mode == Tcp && !m_tcp) {
        m_tcp = new QTcpSocket;
    }
}

void XTcpSerialPort::setPortName(const QString &name)
{
    if (m_serial)
        m_serial->setPortName(name);
}

void XTcpSerialPort::setPortBaudRate(int rate)
{
    if (m_serial)
        m_serial->setBaudRate(rate);
}

int XTcpSerialPort::portBaudRate() const
{
    return m_serial ? int(m_serial->baudRate()) : 0;
}

QString XTcpSerialPort::portName() const
{
    // Qt keeps a bare name for devices under /dev; the link needs the path.
    return m_serial ? m_serial->portName().startsWith('/') ? m_serial->portName()
                                                           : "/dev/" + m_serial->portName()
                    : QString();
}

QIODevice *XTcpSerialPort::device() const
{
    if (m_mode == Serial)
        return m_serial;
    if (m_mode == Tcp)
        return m_tcp;
    return nullptr;
}

bool XTcpSerialPort::open()
{
    if (m_mode == Serial) {
        if (m_tcp && m_tcp->isOpen())
            m_tcp->close();
        // No null check is needed: m_mode becomes Serial or Tcp only in setPortMode(), which
        // creates the matching device.
        return m_serial->open(QIODevice::ReadWrite);
    }
    if (m_mode == Tcp) {
        if (m_serial && m_serial->isOpen())
            m_serial->close();
        // Drops what is left of an earlier connection, since a socket must be unconnected before
        // it can connect again. The wait below blocks the calling thread for up to 30 seconds.
        m_tcp->abort();
        m_tcp->connectToHost(m_ipAddress, m_ipPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        return m_tcp->waitForConnected(ConnectTimeoutMs);
    }
    return false;
}

bool XTcpSerialPort::isOpen() const
{
    QIODevice *d = device();
    // A socket counts as open as soon as connecting starts, so the connection state is tested
    // instead. The null test keeps a missing device from matching a missing socket.
    if (d == m_tcp && m_tcp)
        return m_tcp->state() == QAbstractSocket::ConnectedState;
    return d && d->isOpen();
}

void XTcpSerialPort::close()
{
    if (m_mode == Tcp && m_tcp) {
        // Closes at once and discards unsent data, so anything that must arrive has to be written
        // out before.
        m_tcp->abort();
        return;
    }
    if (QIODevice *d = device())
        d->close();
}

qint64 XTcpSerialPort::write(const QByteArray &data)
{
    QIODevice *d = device();
    // 0 means there is no device; a failed write gives the device's own -1.
    return d ? d->write(data) : 0;
}

bool XTcpSerialPort::putChar(char c)
{
    QIODevice *d = device();
    return d && d->putChar(c);
}

bool XTcpSerialPort::flush()
{
    // QIODevice has no flush(), so this call cannot go through device().
    if (m_mode == Serial && m_serial)
        return m_serial->flush();
    if (m_mode == Tcp && m_tcp)
        return m_tcp->flush();
    return false;
}

bool XTcpSerialPort::waitForBytesWritten(int ms)
{
    QIODevice *d = device();
    return d && d->waitForBytesWritten(ms);
}

bool XTcpSerialPort::waitForReadyRead(int ms)
{
    QIODevice *d = device();
    return d && d->waitForReadyRead(ms);
}

qint64 XTcpSerialPort::bytesAvailable() const
{
    QIODevice *d = device();
    return d ? d->bytesAvailable() : 0;
}

QByteArray XTcpSerialPort::read(qint64 count)
{
    QIODevice *d = device();
    return d ? d->read(count) : QByteArray();
}

QByteArray XTcpSerialPort::readAll()
{
    QIODevice *d = device();
    return d ? d->readAll() : QByteArray();
}

QString XTcpSerialPort::getLasError() const
{
    QIODevice *d = device();
    return d ? d->errorString() : QString();
}
