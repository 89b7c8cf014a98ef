// The Vaviza-M plug-in's set-up: the connection settings, the search for a
// register, and opening the link before each command.

#include "kkmplugin.h"

#include <QDebug>
#include <QThread>


// An attribute that exists wins even when its value is empty; the environment is read just when
// the attribute is missing. Before init has stored the connection element, m_connection has no
// attributes and the environment decides.
QString KkmPluginDevice::setting(const char *attribute, const char *environment) const
{
    if (m_connection.hasAttribute(attribute))
        return m_connection.attribute(attribute);
    return qEnvironmentVariable(environment);
}

// The configured list is split on commas without trimming, so "/dev/a, /dev/b" yields a second
// name that starts with a space. With nothing configured the result is 60 names ordered by number:
// /dev/ttyS0, /dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS1 and so on.
QStringList KkmPluginDevice::searchPorts() const
{
    const QString configured = setting("searchPorts", "VAVIZA_SEARCH_PORTS");
    if (!configured.isEmpty())
        return configured.split(',', Qt::SkipEmptyParts);
    QStringList names;
    for (int n = 0; n < 20; ++n) {
        for (const char *pattern : {"ttyS%1", "ttyUSB%1", "ttyACM%1"})
            names << "/dev/" + QString(pattern).arg(n);
    }
    return names;
}

QString KkmPluginDevice::searchAddress() const
{
    const QString configured = setting("searchAddress", "VAVIZA_SEARCH_ADDRESS");
    return configured.isEmpty() ? QString(DefaultSearchAddress) : configured;
}

// The connection element is kept because setUpAgain repeats the set-up from it. Both passwords are
// in place before the port opens, since initPort already sends Beep on a first connection. Once
// the port is open, the result is the link state left by the status wait.
bool KkmPluginDevice::init(QDomDocument &configuration)
{
    m_connection = configuration.documentElement().firstChildElement("connection");
    m_initialised = true;
    // toUInt fails on a missing, negative or non-numeric attribute and the default is used; an
    // explicit "0" converts and is kept as 0.
    const auto password = [this](const char *attribute, quint32 fallback) {
        bool ok = false;
        const quint32 value = m_connection.attribute(attribute).toUInt(&ok);
        return ok ? value : fallback;
    };
    setUserPassword(password("operatorPassword", DefaultOperatorPassword));
    m_commands->setAdminPassword(password("adminPassword", DefaultAdminPassword));
    if (!initPort(m_connection))
        return false;
    // waitReadyDevice returns false when the register is ready and true when it gave up, hence the
    // negation.
    if (!waitReadyDevice()) {
        Beep();
        GetStatus();
        qWarning().noquote() << "Инициализация кассы прошла успешно";
    }
    return m_state.isOnline;
}

void KkmPluginDevice::failSetUp()
{
    qWarning().noquote() << "Инициализация кассы не удалась";
    markLinkLost();
}

// Until a connection succeeds, the settings choose between a serial name, an IP address and a
// search, in that order. After that m_port keeps its mode, name and speed, and later calls just
// reopen it. A failed first attempt leaves m_firstConnect set, so the next one reads the settings
// again.
bool KkmPluginDevice::initPort(const QDomElement &connection)
{
    if (!m_port)
        m_port = new XTcpSerialPort;

    if (!m_firstConnect) {
        qDebug().noquote() << "Connect start";
        const bool ok = openPort();
        if (!ok)
            failSetUp();
        else
            m_state.deviceErrorCode = 0;
        qDebug().noquote() << "Connect done";
        return ok;
    }

    if (connection.hasAttribute("portName")) {
        const QString name = connection.attribute("portName", "COM1");
        static const QList<int> speeds = {4800, 9600, 19200, 38400, 57600, 115200};
        // The configuration key is spelled "boudrate". Text that is no number becomes 0, and 0 or
        // an unlisted speed such as 14400 falls back to 115200.
        const int asked = connection.attribute("boudrate", "115200").toInt();
        qWarning().noquote() << "Try use config by port=" << name;
        m_port->setPortMode(XTcpSerialPort::Serial);
        m_port->setPortName(name);
        m_port->setPortBaudRate(speeds.contains(asked) ? asked : 115200);
        if (!openPort()) {
            failSetUp();
            return false;
        }
        m_state.deviceErrorCode = 0;
        qWarning().noquote() << "Connect to KKM use config by port=" << name << "....done";
    } else if (connection.hasAttribute("IPAddress")) {
        const QString address = connection.attribute("IPAddress");
        qWarning().noquote() << "Try to KKM use config by IPAddress=" << address << ".....";
        m_port->setPortMode(XTcpSerialPort::Tcp);
        m_port->setIPAddress(address);
        m_port->setIPPort(VavizaTcpPort);
        if (!openPort()) {
            failSetUp();
            qWarning().noquote() << "Connect to KKM use config by IPAddress=" << address << "....error="
                       << m_port->getLasError();
            return false;
        }
        m_state.deviceErrorCode = 0;
        qWarning().noquote() << "Connect to KKM use config by IPAddress=" << address << "....done";
    } else {
        qDebug().noquote() << "AutoFind KKM";
        // A successful findFR leaves the port closed but still set to what answered, so openPort
        // below can open it as it stands.
        if (!findFR(true))
            return false;
        if (!openPort()) {
            failSetUp();
            qWarning().noquote() << "Connect to KKM use auto config ....false";
            return false;
        }
        m_state.deviceErrorCode = 0;
        qWarning().noquote() << "Connect to KKM use autoconfig....done";
    }
    m_state.isOnline = true;
    // A nested initPort, reached through openPort and setUpAgain, may already have cleared the
    // flag and beeped; the test keeps the outer call from beeping again. The flag falls before
    // Beep so that a set-up started during that command takes the short reconnect path.
    if (m_firstConnect) {
        m_firstConnect = false;
        Beep();
    }
    return true;
}

// With scan set, a first pass opens and closes the listed names to drop those that cannot be
// opened; otherwise the current port name is the sole serial candidate. The second pass sends ENQ
// at up to six speeds per candidate, and TCP is tried after the serial lines gave no register.
bool KkmPluginDevice::findFR(bool scan)
{
    qWarning().noquote() << "Старт автоматического поиска ФР Вавиза-М.";
    if (!m_port)
        m_port = new XTcpSerialPort;
    QStringList candidates;
    m_port->setPortMode(XTcpSerialPort::Serial);
    if (scan) {
        for (const QString &name : searchPorts()) {
            m_port->setPortName(name);
            if (m_port->open()) {
                candidates << name;
                qWarning().noquote() << "Need scan: " << name;
                m_port->close();
            }
        }
    } else {
        candidates << m_port->portName();
    }

    for (const QString &name : candidates) {
        for (int speed : {115200, 38400, 4800, 19200, 57600, 9600}) {
            qWarning().noquote() << "Test[" << name << "] speed=" << speed;
            m_port->setPortMode(XTcpSerialPort::Serial);
            m_port->setPortName(name);
            if (!m_port->open())
                continue;
            m_port->setPortBaudRate(speed);
            qDebug().noquote() << "Отправляю в кассу начальный байт ENQ. Должен получить или NAK или ACK.";
            const Probe verdict = probeVerdict(sendENQ(), QString("...ККМ найдена на скорости %1").arg(speed),
                                               QString("FR speed %1").arg(speed));
            // The port closes after the verdict, because probeVerdict may still have to read and
            // confirm a held answer.
            m_port->close();
            // Absent moves on to the next speed, while FalseAlarm ends the whole search with
            // false, before the remaining ports and TCP.
            if (verdict != Probe::Absent)
                return verdict == Probe::Found;
        }
    }

    const QString address = searchAddress();
    m_port->setPortMode(XTcpSerialPort::Tcp);
    m_port->setIPAddress(address);
    m_port->setIPPort(VavizaTcpPort);
    qWarning().noquote() << "Test[" << address << ":7778" << "]";
    if (!m_port->open()) {
        qWarning().noquote() << "*************";
        return false;
    }
    const Probe verdict = probeVerdict(sendENQ(), "...ККМ найдена", QString());
    m_port->close();
    if (verdict == Probe::Absent)
        qWarning().noquote() << "*************";
    return verdict == Probe::Found;
}

// What the reply to an enquiry says about the port under test, the same for
// a serial line and for TCP.
KkmPluginDevice::Probe KkmPluginDevice::probeVerdict(int enqResult, const QString &foundText,
                                                     const QString &speedText)
{
    if (enqResult == LinkNak) {
        qWarning().noquote() << foundText;
        return Probe::Found;
    }
    if (enqResult != LinkAck)
        return Probe::Absent;
    // An ACK is a register only when its held answer follows.
    if (!waitForBytes(1, HeldAnswerBoundMs)) {
        qWarning().noquote() << "...ложная сработка";
        return Probe::FalseAlarm;
    }
    qWarning().noquote() << "...ККМ найдена! ACK!";
    if (!speedText.isEmpty())
        qWarning().noquote() << speedText;
    // Take the held answer off the line and confirm it.
    QThread::usleep(2000);
    drainPort(10, 500);
    sendACK();
    return Probe::Found;
}

bool KkmPluginDevice::setUpAgain()
{
    // openPort and initPort call each other while the register stays silent.
    if (m_setUpDepth >= MaxNestedSetUps) {
        failSetUp();
        return false;
    }
    // Nothing returns between the two changes of the depth, so it is back at its old value once
    // initPort ends and later set-ups get the full allowance.
    ++m_setUpDepth;
    const bool ok = initPort(m_connection);
    --m_setUpDepth;
    return ok;
}

// An open port is reused and just asked again with ENQ. NAK means the register is free for a
// command; a reply other than NAK or ACK, or silence, repeats the set-up.
bool KkmPluginDevice::openPort()
{
    m_lastExchange = QDateTime::currentDateTime();
    if (!m_port)
        return false;
    if (!m_port->isOpen() && !m_port->open()) {
        qWarning().noquote() << "Не могу открыть порт " << m_port->portName()
                             << ". Возможно он используется другим приложением.";
        m_port->close();
        return false;
    }
    const int result = sendENQ();
    if (result == LinkNak)
        return true;
    if (result == LinkAck) {
        // The register holds an old answer: take it off the line (getAnswer
        // confirms it), whether the port was open already or not. A new
        // set-up would only meet the same answer again.
        qWarning().noquote() << "...ККМ найдена! ACK!";
        QByteArray old;
        getAnswer(old);
        return true;
    }
    return setUpAgain();
}

bool KkmPluginDevice::initDevice()
{
    const bool ok = openPort();
    if (!ok)
        failSetUp();
    else
        m_state.deviceErrorCode = 0;
    return ok;
}

// Returns false once the register is online with code 0, true when the attempts run out.
bool KkmPluginDevice::waitReadyDevice()
{
    qDebug().noquote() << "waitReadyDevice()";
    int refusals = 0;
    int offline = 0;
    for (;;) {
        QByteArray reply;
        doneCommand(m_commands->GetStatus(), reply, false);
        int code = 0;
        QString text;
        m_state.parseFullState(reply, code, text);
        if (m_state.isOnline && code == 0) {
            // The whole mode byte is compared, so 0x08 cancels the receipt but 0x18 does not.
            if (m_state.modeFR == 8) {
                qWarning().noquote() << "Исправление зависшего чека. Аннулирование чека.";
                ChancelCheck();
            }
            if (m_state.subModeFR == 2 || m_state.subModeFR == 3) {
                qWarning().noquote() << "Исправление активного отсутствия бумаги. Аннулирование чека.";
                FeedDocument(1, QKkmDefines::docCheck);
                ContinuePrint();
            }
            return false;
        }
        // Refusals and silences have separate counters that are not reset, so mixed replies still
        // end the loop, after at most MaxStatusRepeats + MaxOfflineStatusAttempts - 1 rounds.
        if (m_state.isOnline ? ++refusals >= MaxStatusRepeats : ++offline >= MaxOfflineStatusAttempts) {
            qWarning().noquote() << "Нет связи с ККМ";
            markLinkLost();
            return true;
        }
    }
}

