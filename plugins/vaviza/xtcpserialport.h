#pragma once
// One byte-stream port for the link layer: a serial line or a TCP connection,
// chosen by the mode. The link layer never touches the Qt devices itself.

#include <QByteArray>
#include <QObject>
#include <QString>

class QIODevice;
class QSerialPort;
class QTcpSocket;

class XTcpSerialPort : public QObject
{
    Q_OBJECT
public:
    enum ePortMode { Serial = 0, Tcp = 1 };

    static constexpr int ConnectTimeoutMs = 30000;

    explicit XTcpSerialPort(QObject *parent = nullptr);
    ~XTcpSerialPort() override;

    void setPortMode(int mode);
    int portMode() const { return m_mode; }
    void setPortName(const QString &name);
    void setPortBaudRate(int rate);
    int portBaudRate() const;
    QString portName() const;
    void setIPAddress(const QString &address) { m_ipAddress = address; }
    void setIPPort(quint16 port) { m_ipPort = port; }
    QString ipAddress() const { return m_ipAddress; }
    quint16 ipPort() const { return m_ipPort; }

    bool open();
    bool isOpen() const;
    void close();
    qint64 write(const QByteArray &data);
    bool putChar(char c);
    bool flush();
    bool waitForBytesWritten(int ms);
    bool waitForReadyRead(int ms);
    qint64 bytesAvailable() const;
    QByteArray read(qint64 count);
    QByteArray readAll();
    QString getLasError() const;

private:
    QIODevice *device() const;

    int m_mode = -1;
    QSerialPort *m_serial = nullptr;
    QTcpSocket *m_tcp = nullptr;
    quint16 m_ipPort = 0;
    QString m_ipAddress;
};
