#include "kkmplugin.h"

#include "qbuildversion.h"

#include <QDebug>
#include <QLocale>
#include <QThread>

#include "qcontrolprotocol.h"

namespace {

constexpr char STX = 0x02;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

constexpr int EnqWriteTimeoutMs = 5500;
constexpr int ByteWriteTimeoutMs = 2500;
constexpr int FrameWriteTimeoutMs = 100;
constexpr int MaxAnswerLen = 127;

const char *const ExchangeFailed = "Ошибка исполнения команды";
const char *const NoDevice = "Нет связи с устройством";
const char *const NoErrors = "Ошибок нет";

void sleepMs(int ms)
{
    QThread::msleep(ulong(ms));
}

QDomDocument answer(int code, const QString &text, const QString &name,
                    const QMap<QString, QString> &values = {})
{
    return QControlProtocol::compileAnswerByRequest(QString::number(code), text, name, values);
}

QDomDocument failed(const QString &name)
{
    return answer(0xFF, ExchangeFailed, name);
}

int errorOffset(const QByteArray &frame)
{
    return (frame.size() > 2 && quint8(frame.at(2)) == 0xFF) ? 4 : 3;
}

QString num(quint64 v)
{
    return QString::number(v);
}

} // namespace

KkmPluginDevice::KkmPluginDevice()
{
    qDebug().noquote() << "KkmPluginDevice::KkmPluginDevice()" << "start";
    // The builder exists from the start so that an operation called before
    // init answers "no link" instead of touching a null object.
    m_commands = new QVavizaCommands;
    qDebug().noquote() << "KkmPluginDevice::KkmPluginDevice()" << "end";
}

KkmPluginDevice::~KkmPluginDevice()
{
    delete m_port;
    delete m_commands;
}

// ---------------------------------------------------------------- identity

QString KkmPluginDevice::versionFromBuildDate(const QString &dateText)
{
    return QBuildVersion::fromBuildDate(dateText, QStringLiteral("-linux"));
}

QString KkmPluginDevice::getPluginInfo()
{
    return versionFromBuildDate(QStringLiteral(__DATE__));
}

QString KkmPluginDevice::getPluginType()
{
    return QStringLiteral("QPellora.VavizaM");
}

void KkmPluginDevice::setPluginMode(const QString &mode)
{
    m_pluginMode = mode;
}

QString KkmPluginDevice::getPluginMode()
{
    return m_pluginMode;
}

void KkmPluginDevice::setUserPassword(quint32 password)
{
    m_commands->setUserPassword(password);
}

// -------------------------------------------------------------- link layer

void KkmPluginDevice::markLinkLost()
{
    m_state.isOnline = false;
    m_state.deviceErrorCode = 0xFF;
}

int KkmPluginDevice::putSymb(char byte)
{
    if (!m_port || !m_port->isOpen()) {
        qWarning().noquote() << "Не могу прочитать информацию из порта. Порт не открыт!";
        markLinkLost();
        return LinkNone;
    }
    m_port->putChar(byte);
    if (m_port->waitForBytesWritten(byte == ENQ ? EnqWriteTimeoutMs : ByteWriteTimeoutMs))
        return LinkOk;
    qWarning().noquote() << "Timeout write byte";
    return LinkWriteTimeout;
}

int KkmPluginDevice::sendACK()
{
    return putSymb(ACK);
}

int KkmPluginDevice::sendNAK()
{
    return putSymb(NAK);
}

int KkmPluginDevice::sendENQ()
{
    for (int restart = 0; restart <= MaxEnqRestarts; ++restart) {
        qDebug().noquote() << "Отправляю в кассу начальный байт ENQ. Должен получить или NAK или ACK.";
        sleepMs(15);
        if (putSymb(ENQ) != LinkOk) {
            qWarning().noquote() << "...Не могу послать ENQ. Связи c ККМ нет.";
            markLinkLost();
            return LinkNone;
        }
        sleepMs(50);
        // A reply found after any of the four waits is taken: one left in the
        // port would be misread as the reply to the next enquiry.
        for (int wait = 0; wait < 4 && m_port->bytesAvailable() == 0; ++wait)
            m_port->waitForReadyRead(50);
        if (m_port->bytesAvailable() == 0) {
            qWarning().noquote() << "ENQ: Не дождался...";
            qWarning().noquote() << "ENQ: Данные от ККМ не поступили. Нет связи с ККМ.";
            markLinkLost();
            return LinkNone;
        }
        m_port->waitForReadyRead(10);
        const QByteArray reply = m_port->read(1);
        qDebug().noquote() << "Get " << reply.toHex();
        if (reply == QByteArray(1, NAK)) {
            qDebug().noquote() << "NAK";
            m_state.isOnline = true;
            return LinkNak;
        }
        if (reply == QByteArray(1, ACK)) {
            qWarning().noquote() << "ACK -- ФР готовит какой-то ответ";
            m_state.isOnline = true;
            return LinkAck;
        }
        qDebug().noquote() << ".. in port" << m_port->bytesAvailable() << "bytes. Clear port data.";
        m_port->readAll();
    }
    qWarning().noquote() << "ENQ: на запрос приходят посторонние байты. Нет связи с ККМ.";
    markLinkLost();
    return LinkNone;
}

int KkmPluginDevice::sendCommand(const QByteArray &frame)
{
    if (!m_state.isOnline) {
        qWarning().noquote() << "ККМ выключена. Ошибка связи.";
        markLinkLost();
        if (m_port)
            m_port->close();
        return LinkNone;
    }
    qDebug().noquote() << "Попытка отправить команду в ККМ";
    qDebug().noquote() << "Put " << QVavizaCommands::maskedHex(frame);
    m_port->write(frame);
    m_port->waitForBytesWritten(FrameWriteTimeoutMs);
    m_port->flush();
    qDebug().noquote() << "Сообщение отправлено. Требуется подтверждение (ACK).";
    for (int wait = 0; wait < 11 && m_port->bytesAvailable() == 0; ++wait) {
        if (m_port->waitForReadyRead(50))
            break;
    }
    const QByteArray reply = m_port->read(1);
    if (reply.isEmpty()) {
        qDebug().noquote() << "Сообщение отправлено. NO ACK!";
        markLinkLost();
        return LinkNone;
    }
    if (reply.at(0) == NAK) {
        qWarning().noquote() << "Ошибка приема команды со стороны ФР. ACK от ККМ не получен. Команда ККМ не распознана.";
        qWarning().noquote() << QString::asprintf("Получен байт 0x%.2x", quint8(reply.at(0)));
        m_state.isOnline = true;
        return LinkNak;
    }
    if (reply.at(0) == ACK) {
        qDebug().noquote() << "Получено подтверждение доставки сообщения от ККМ.";
        m_state.isOnline = true;
        return LinkOk;
    }
    markLinkLost();
    return LinkNone;
}

int KkmPluginDevice::commandPauseMs(quint8 command)
{
    switch (command) {
    case 0x10:
    case 0x11:
        return 20;
    case 0x13:
    case 0x17:
        return 3;
    case 0x1A:
        return 75;
    case 0x40:
    case 0x41:
    case 0x42:
        return 7000;
    case 0x85:
        return 1000;
    case 0xE0:
        return 3000;
    default:
        return 25;
    }
}

void KkmPluginDevice::pauseByCommand(quint8 command)
{
    sleepMs(qMin(commandPauseMs(command), m_timings.maxCommandPauseMs));
}

void KkmPluginDevice::drainPort(int reads, int pauseUs)
{
    for (int i = 0; i < reads; ++i) {
        QThread::usleep(ulong(pauseUs));
        m_port->waitForReadyRead(0);
        if (m_port->readAll().isEmpty())
            break;
    }
}

// One reception of an answer frame: 0 a whole frame with the right length and
// check byte, 1 no frame began, 8 a frame that must not be used.
int KkmPluginDevice::receiveFrame(QByteArray &answer)
{
    answer.clear();
    qDebug().noquote() << "Start get answer";

    // Start byte; anything before it is line noise and skipped, within bounds.
    int stray = 0;
    const auto takeStx = [&]() {
        while (m_port->bytesAvailable() > 0 && stray <= MaxStrayBytes) {
            const QByteArray byte = m_port->read(1);
            if (byte.isEmpty())
                break;
            if (byte.at(0) == STX)
                return true;
            ++stray;
        }
        return false;
    };
    if (m_port->bytesAvailable() == 0)
        m_port->waitForReadyRead(10);
    if (m_port->bytesAvailable() == 0) {
        qDebug().noquote() << "... порт пуст. Ждём-с...";
        m_port->waitForReadyRead(50);
    }
    bool gotStx = takeStx();
    for (int check = 1; !gotStx && check < 10 && stray <= MaxStrayBytes; ++check) {
        qDebug().noquote() << "... опять порт пуст. Ждём-с...";
        m_port->waitForReadyRead(40);
        gotStx = takeStx();
    }
    if (!gotStx && stray <= MaxStrayBytes) {
        m_port->waitForReadyRead(40);
        qWarning().noquote() << "STX: Не дождался нужного кол-ва байт... читаю что есть...";
        gotStx = takeStx();
    }
    qDebug().noquote() << "STX getted";
    if (stray > 0)
        qWarning().noquote() << "Skipped" << stray << "bytes before STX";
    if (!gotStx) {
        qWarning().noquote() << "Байт STX не получен!";
        return LinkNone;
    }
    answer.append(STX);

    // Length byte, and at least one byte behind it.
    if (m_port->bytesAvailable() == 0)
        m_port->waitForReadyRead(150);
    for (int check = 0; check < 10 && m_port->bytesAvailable() <= 1; ++check)
        m_port->waitForReadyRead(50);
    if (m_port->bytesAvailable() <= 1) {
        m_port->waitForReadyRead(50);
        qWarning().noquote() << "LEN: Не дождался нужного кол-ва байт... читаю что есть...";
        qWarning().noquote() << "Байт LEN не получен!";
        return LinkNone;
    }
    const int len = quint8(m_port->read(1).at(0));
    answer.append(char(len));
    qDebug().noquote() << "Message len=" << len;
    if (len > MaxAnswerLen) {
        qWarning().noquote() << "Неправильная длина сообщения! LEN=" << len;
        return LinkBadFrame;
    }

    // Body.
    if (m_port->bytesAvailable() < len)
        m_port->waitForReadyRead(20);
    qint64 seen = m_port->bytesAvailable();
    for (int counter = 10; m_port->bytesAvailable() < len;) {
        qDebug().noquote() << "Ждём появления в порту не менее " << len << " а в порту сейчас "
                 << m_port->bytesAvailable() << " итерация=" << counter;
        m_port->waitForReadyRead(20);
        --counter;
        if (m_port->bytesAvailable() != seen) {
            seen = m_port->bytesAvailable();
            continue;
        }
        if (counter <= 0)
            break;
    }
    if (m_port->bytesAvailable() >= len) {
        answer += m_port->read(len);
    } else {
        qWarning().noquote() << "Body: Не дождался нужного кол-ва байт... читаю что есть...";
        for (int pass = 0; pass < 10 && answer.size() < len + 2; ++pass) {
            if (m_port->bytesAvailable() > 0 || m_port->waitForReadyRead(20))
                answer += m_port->read(len + 2 - answer.size());
        }
    }

    // Check byte.
    qDebug().noquote() << "А теперь CRC...";
    for (int wait = 0; wait < 22 && m_port->bytesAvailable() == 0; ++wait)
        m_port->waitForReadyRead(20);
    if (m_port->bytesAvailable() == 0) {
        qWarning().noquote() << "Не дождался нужного кол-ва байт... читаю что есть...";
        qWarning().noquote() << "Байт контрольной суммы не получен!";
        return LinkBadFrame;
    }
    answer += m_port->read(1);
    qDebug().noquote() << "Get " << answer.toHex();

    if (answer.size() != len + 3) {
        qWarning().noquote() << "Неправильная длина сообщения! Дожно быть " << len + 3 << " а получено "
                   << answer.size();
        qDebug().noquote() << answer.toHex();
        return LinkBadFrame;
    }
    const quint8 received = quint8(answer.at(answer.size() - 1));
    // The check byte covers LEN up to the last data byte, not STX.
    const quint8 computed = quint8(QVavizaCommands::calcCRC(answer.mid(1, answer.size() - 2)));
    if (received != computed) {
        qWarning().noquote() << "Не сходится контрольная сумма!";
        qWarning().noquote() << QString::asprintf("..CRC сообщения=0x%.2x    CRC вычисленное=0x%.2x",
                                                  received, computed);
        qWarning().noquote() << answer.toHex();
        return LinkBadFrame;
    }
    qDebug().noquote() << "Send ACK (всё нормально)";
    sendACK();
    sleepMs(40);
    return LinkOk;
}

int KkmPluginDevice::getAnswer(QByteArray &answer)
{
    // A corrupted answer is refused with NAK and read again; it is never used.
    int result = LinkNone;
    for (int attempt = 1; attempt <= AnswerReadAttempts; ++attempt) {
        result = receiveFrame(answer);
        if (result == LinkOk)
            return LinkOk;
        if (result == LinkNone && attempt == 1)
            return LinkNone;
        if (result == LinkNone)
            break;
        drainPort(10, 20000);
        qDebug().noquote() << "Send NAK";
        sendNAK();
    }
    qWarning().noquote() << "Ответ ККМ повреждён, повторы исчерпаны";
    answer.clear();
    return LinkBadFrame;
}

int KkmPluginDevice::doneCommand(QByteArray frame, QByteArray &answer, bool flag)
{
    Q_UNUSED(flag)
    answer.clear();
    if (!m_initialised) {
        qWarning().noquote() << "Касса не инициализирована";
        return LinkNone;
    }
    if (frame.isEmpty()) {
        qWarning().noquote() << "Команда не отправлена: кадр не собран";
        return LinkNone;
    }
    if (!openPort()) {
        qWarning().noquote() << "Инициализация кассы не удалась";
        markLinkLost();
    } else {
        m_state.deviceErrorCode = 0;
    }
    qDebug().noquote() << "Отправляю команду в кассу.";
    qDebug().noquote() << "Проверка порта";
    if (sendCommand(frame) != LinkOk) {
        markLinkLost();
        return LinkNone;
    }
    pauseByCommand(quint8(frame.at(2)));
    const int result = getAnswer(answer);
    m_lastExchange = QDateTime::currentDateTime();
    const int at = errorOffset(answer);
    if (result == LinkOk && answer.size() >= at + 2) {
        m_state.deviceErrorCode = quint8(answer.at(at));
        if (m_state.deviceErrorCode != 0)
            qWarning().noquote() << "...команда выполнена c ошибкой" << m_state.deviceErrorCode;
        else
            qWarning().noquote() << "...команда выполнена успешно.";
        qDebug().noquote() << "--------------------------------------\n\n";
        return LinkOk;
    }
    qWarning().noquote() << "..команда выполнена с ошибкой" << result;
    qDebug().noquote() << "--------------------------------------\n\n";
    if (result == LinkNone) {
        markLinkLost();
        return LinkNone;
    }
    // A whole frame too short to carry an error code is still an answer;
    // a corrupted one is not.
    return result == LinkOk ? LinkOk : LinkNone;
}

void KkmPluginDevice::checkPortState()
{
    if (!m_port || !m_port->isOpen() || !m_lastExchange.isValid())
        return;
    if (m_lastExchange.secsTo(QDateTime::currentDateTime()) > m_timings.idleSeconds) {
        m_port->close();
        qDebug().noquote() << "Освобождаю порт для другой программы";
        m_lastExchange = QDateTime::currentDateTime();
    }
}

// ------------------------------------------------------- set-up, discovery

QString KkmPluginDevice::setting(const char *attribute, const char *environment) const
{
    if (m_connection.hasAttribute(attribute))
        return m_connection.attribute(attribute);
    return qEnvironmentVariable(environment);
}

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

bool KkmPluginDevice::init(QDomDocument &configuration)
{
    m_connection = configuration.documentElement().firstChildElement("connection");
    m_initialised = true;
    const auto password = [this](const char *attribute, quint32 fallback) {
        bool ok = false;
        const quint32 value = m_connection.attribute(attribute).toUInt(&ok);
        return ok ? value : fallback;
    };
    setUserPassword(password("operatorPassword", DefaultOperatorPassword));
    m_commands->setAdminPassword(password("adminPassword", DefaultAdminPassword));
    if (!initPort(m_connection))
        return false;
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
    if (m_firstConnect) {
        m_firstConnect = false;
        Beep();
    }
    return true;
}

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

    // An answer the register holds after ACK: take it off the line and confirm it.
    const auto takeHeldAnswer = [this]() {
        QThread::usleep(2000);
        drainPort(10, 500);
        sendACK();
    };
    for (const QString &name : candidates) {
        for (int speed : {115200, 38400, 4800, 19200, 57600, 9600}) {
            qWarning().noquote() << "Test[" << name << "] speed=" << speed;
            m_port->setPortMode(XTcpSerialPort::Serial);
            m_port->setPortName(name);
            if (!m_port->open())
                continue;
            m_port->setPortBaudRate(speed);
            qDebug().noquote() << "Отправляю в кассу начальный байт ENQ. Должен получить или NAK или ACK.";
            const int result = sendENQ();
            if (result == LinkNak) {
                qWarning().noquote() << "...ККМ найдена на скорости" << speed;
                m_port->close();
                return true;
            }
            if (result == LinkAck) {
                if (m_port->bytesAvailable() == 0) {
                    qWarning().noquote() << "...ложная сработка";
                    m_port->close();
                    return false;
                }
                qWarning().noquote() << "...ККМ найдена! ACK!";
                qWarning().noquote() << "FR speed " << speed;
                takeHeldAnswer();
                m_port->close();
                return true;
            }
            m_port->close();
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
    const int result = sendENQ();
    if (result == LinkNak) {
        qWarning().noquote() << "...ККМ найдена";
        m_port->close();
        return true;
    }
    if (result == LinkAck && m_port->bytesAvailable() > 0) {
        qWarning().noquote() << "...ККМ найдена! ACK!";
        takeHeldAnswer();
        m_port->close();
        return true;
    }
    if (result == LinkAck)
        qWarning().noquote() << "...ложная сработка";
    m_port->close();
    if (result != LinkAck)
        qWarning().noquote() << "*************";
    return false;
}

bool KkmPluginDevice::setUpAgain()
{
    // openPort and initPort call each other while the register stays silent.
    if (m_setUpDepth >= MaxNestedSetUps) {
        failSetUp();
        return false;
    }
    ++m_setUpDepth;
    const bool ok = initPort(m_connection);
    --m_setUpDepth;
    return ok;
}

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
        if (m_state.isOnline ? ++refusals >= MaxStatusRepeats : ++offline >= MaxOfflineStatusAttempts) {
            qWarning().noquote() << "Нет связи с ККМ";
            markLinkLost();
            return true;
        }
    }
}

// ------------------------------------------------------------------ runners

void KkmPluginDevice::confirmReady()
{
    const int result = sendENQ();
    if (result == LinkAck) {
        qDebug().noquote() << "ACK получен. Касса держит в порту какой-то ответ. Прочитаем его...";
        QByteArray extra;
        getAnswer(extra);
        qDebug().noquote() << (extra.isEmpty() ? "В порту ничего не оказалось :(" : "Порт очищен");
    } else if (result == LinkNak) {
        qDebug().noquote() << "NAK получен. Касса готова к работе...";
    } else {
        // The register has carried the command out; its answer stands, so that
        // nobody repeats the command and prints twice.
        qWarning().noquote() << "Нет ответа на ENQ после выполнения команды; передаю ответ команды";
    }
    qDebug().noquote() << "Command correct.";
}

QDomDocument KkmPluginDevice::runSimpleCommand(const QByteArray &frame, const QString &name)
{
    QByteArray reply;
    if (doneCommand(frame, reply, false) != LinkOk) {
        qDebug().noquote() << "Command not correct";
        return failed(name);
    }
    confirmReady();
    int code = 0;
    QString text;
    m_state.parseSimpleAnswer(reply, code, text);
    qDebug().noquote() << "Command correct done.";
    return answer(code, text, name);
}

QDomDocument KkmPluginDevice::runValue(const QByteArray &frame, const QString &name,
                                       const Parser &parser)
{
    QByteArray reply;
    if (doneCommand(frame, reply, false) != LinkOk)
        return failed(name);
    int code = 0;
    QString text;
    const QMap<QString, QString> values = parser(reply, code, text);
    return answer(code, text, name, values);
}

QDomDocument KkmPluginDevice::runGetReg(const QByteArray &frame, const QString &name, qint64 reg)
{
    const bool money = name == "getMoneyReg";
    return runValue(frame, name, [&](const QByteArray &reply, int &code, QString &text) {
        const quint64 value = money ? m_state.parseMoneyRegAnswer(reply, code, text)
                                    : m_state.parseOperRegAnswer(reply, code, text);
        qWarning().noquote() << "RegId=" << reg << " value=" << value;
        return QMap<QString, QString>{{"Value", num(value)}, {"idReg", QString::number(reg)}};
    });
}

QDomDocument KkmPluginDevice::runCashOut(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        return QMap<QString, QString>{{"DocNum", num(m_state.parseCashInOut(reply, code, text))}};
    });
}

QDomDocument KkmPluginDevice::runGetNotClearedSumma(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        confirmReady();
        const quint64 sum = m_state.parseGetNotClearedSummaAnswer(reply, code, text);
        return QMap<QString, QString>{{"Value", QString::number(qint64(sum))}};
    });
}

QDomDocument KkmPluginDevice::runSubTotal(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        return QMap<QString, QString>{{"Money", num(m_state.parseSubTotalAnswer(reply, code, text))}};
    });
}

QDomDocument KkmPluginDevice::runOpenSessionFN(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        const QKkmVaviza_State::FiscalTriple t = m_state.parseOpenSessionFN(reply, code, text);
        return QMap<QString, QString>{{"newSessionFNId", num(t.first)},
                                      {"numberFD", num(t.fiscalDocNumber)},
                                      {"fiskalMark", num(t.fiscalSign)}};
    });
}

QDomDocument KkmPluginDevice::runCorrectionCheck(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        const QKkmVaviza_State::FiscalTriple t = m_state.parseCorrectionCheck(reply, code, text);
        return QMap<QString, QString>{{"checkNumber", num(t.first)},
                                      {"numberFD", num(t.fiscalDocNumber)},
                                      {"fiskalMark", num(t.fiscalSign)}};
    });
}

QDomDocument KkmPluginDevice::runGetLastFdId(const QByteArray &frame, const QString &name)
{
    GetStatus();
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        return QMap<QString, QString>{{"id", num(m_state.parseFN_GetDocIdFromStatusFN(reply, code, text))}};
    });
}

QDomDocument KkmPluginDevice::runFindDocById(const QByteArray &frame, const QString &name)
{
    return runValue(frame, name, [this](const QByteArray &reply, int &code, QString &text) {
        const quint32 sign = m_state.parseFN_GetFiskalMarkFromGetDocById(reply, code, text);
        return QMap<QString, QString>{{"fiskalMark", num(sign)},
                                      {"fiskalDocId", num(m_state.lastFiscalDocNumber)}};
    });
}

// --------------------------------------------------------------- operations

QDomDocument KkmPluginDevice::GetStatus()
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ СТАТУС>";
    QByteArray reply;
    doneCommand(m_commands->GetStatus(), reply, false);
    int code = 0;
    QString text;
    m_state.parseFullState(reply, code, text);
    return answer(code, text, "getDeviceStatus", m_state.getStatusAsMap());
}

QDomDocument KkmPluginDevice::Beep()
{
    qWarning().noquote() << "Команда <ГУДОК>";
    return runSimpleCommand(m_commands->Beep(), "Beep");
}

QDomDocument KkmPluginDevice::getMoneyReg(qint64 reg)
{
    qWarning().noquote() << "Команда <ЗАПРОС ДЕНЕЖНОГО РЕГИСТРА>";
    return runGetReg(m_commands->getMoneyReg(reg), "getMoneyReg", reg);
}

QDomDocument KkmPluginDevice::getOperReg(qint64 reg)
{
    qWarning().noquote() << "Команда <ЗАПРОС ОПЕРАЦИОННОГО РЕГИСТРА>";
    return runGetReg(m_commands->getOperReg(reg), "getOperReg", reg);
}

QDomDocument KkmPluginDevice::CutCheck(bool fullCut)
{
    qWarning().noquote() << "Команда <ОБРЕЗКА ЧЕКА>";
    return runSimpleCommand(m_commands->CutCheck(fullCut), "CutCheck");
}

QDomDocument KkmPluginDevice::FeedDocument(qint8 lines, QKkmDefines::DocumentType doc)
{
    qWarning().noquote() << "Команда <ПРОТЯЖКА>";
    return runSimpleCommand(m_commands->FeedDocument(lines, doc), "FeedDocument");
}

QDomDocument KkmPluginDevice::XReport()
{
    GetStatus();
    qWarning().noquote() << "Команда <X-ОТЧЕТ>";
    return runSimpleCommand(m_commands->XReport(), "XReport");
}

QDomDocument KkmPluginDevice::ZReport()
{
    GetStatus();
    qWarning().noquote() << "Команда <Z-ОТЧЕТ>";
    return runSimpleCommand(m_commands->ZReport(), "ZReport");
}

QDomDocument KkmPluginDevice::SectionReport()
{
    qWarning().noquote() << "Команда <ОТЧЕТ ПО СЕКЦИЯМ>";
    return runSimpleCommand(m_commands->SectionReport(), "SectionsReport");
}

QDomDocument KkmPluginDevice::CashIn(qint64 sum)
{
    qWarning().noquote() << "Команда <ВНЕСЕНИЕ ДЕНЕЖНЫХ СРЕДСТВ В КАССУ>";
    return runCashOut(m_commands->CashIn(sum), "CashIn");
}

QDomDocument KkmPluginDevice::CashOut(qint64 sum)
{
    qWarning().noquote() << "Команда <ИЗЪЯТИЕ ДЕНЕЖНЫХ СРЕДСТВ ИЗ КАССЫ>";
    return runCashOut(m_commands->CashOut(sum), "CashOut");
}

QDomDocument KkmPluginDevice::GetNotClearedSumma()
{
    qWarning().noquote() << "Команда <ЗАПРОС НЕОБНУЛЯЕМОЙ СУММЫ>";
    return runGetNotClearedSumma(m_commands->GetNotClearedSumma(), "GetNotClearedSumma");
}

QDomDocument KkmPluginDevice::CloseCheck(qint64 cash, const QString &text, qint16 discount,
                                         qint64 sum2, qint64 sum3, qint64 sum4, qint8 tax1,
                                         qint8 tax2, qint8 tax3, qint8 tax4)
{
    qWarning().noquote() << "Команда <ЗАКРЫТЬ ЧЕК>";
    return runSubTotal(m_commands->CloseCheck(QKkmDefines::utf2win1251(text), discount, cash, sum2,
                                              sum3, sum4, tax1, tax2, tax3, tax4),
                       "CloseCheck");
}

QDomDocument KkmPluginDevice::CloseCheckV2(const QString &text, quint8 taxSystem, quint8 reserved,
                                           qint64 cash, qint64 electronic, qint64 prepayment,
                                           qint64 postpayment, qint64 counterProvision)
{
    return runSimpleCommand(m_commands->CloseCheckV2(QKkmDefines::utf2win1251(text), taxSystem,
                                                     reserved, cash, electronic, prepayment,
                                                     postpayment, counterProvision),
                            "CloseCheckV2");
}

QDomDocument KkmPluginDevice::DiscountCheck(qint64 sum, const QString &text, qint8 tax1,
                                            qint8 tax2, qint8 tax3, qint8 tax4)
{
    qWarning().noquote() << "Команда <СКИДКА ПО ЧЕКУ>";
    return runSimpleCommand(m_commands->DiscountCheck(sum, QKkmDefines::utf2win1251(text), tax1,
                                                      tax2, tax3, tax4),
                            "DiscountCheck");
}

QDomDocument KkmPluginDevice::ChancelCheck()
{
    qWarning().noquote() << "Команда <ОТМЕНА ЧЕКА>";
    return runSimpleCommand(m_commands->ChancelCheck(), "ChancelCheck");
}

QDomDocument KkmPluginDevice::SubTotal()
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ НАКОПЛЕНИЕ ПО ЧЕКУ>";
    return runSubTotal(m_commands->SubTotal(), "SubTotal");
}

QDomDocument KkmPluginDevice::RepeatDocument()
{
    qWarning().noquote() << "Команда <ПОВТОР ПОСЛЕДНЕГО ДОКУМЕНТА>";
    return runSimpleCommand(m_commands->RepeatDocument(), "RepeatDocument");
}

QDomDocument KkmPluginDevice::ContinuePrint()
{
    qWarning().noquote() << "Команда <ПРОДОЛЖИТЬ ПЕЧАТЬ>";
    return runSimpleCommand(m_commands->ContinuePrint(), "ContinuePrint");
}

QDomDocument KkmPluginDevice::PrintTextLineBold(const QString &text, QKkmDefines::DocumentType doc)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ СТРОКИ BOLD>";
    return runSimpleCommand(m_commands->PrintTextLineBold(QKkmDefines::utf2win1251(text), doc),
                            "PrintTextLineBold");
}

QDomDocument KkmPluginDevice::PrintTextLine(const QString &text, QKkmDefines::DocumentType doc)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ СТРОКИ>";
    return runSimpleCommand(m_commands->PrintTextLine(QKkmDefines::utf2win1251(text), doc),
                            "PrintTextLine");
}

QDomDocument KkmPluginDevice::PrintTextLineLong(const QString &text, QKkmDefines::DocumentType doc)
{
    const QString name = "PrintTextLineLong";
    const QStringList lines = text.split("#kkm_br#", Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (waitReadyDevice())
        return answer(0xFF, NoDevice, name);
    QDomDocument result;
    bool failedLine = false;
    for (const QString &line : lines) {
        qDebug().noquote() << "LINE=" << line;
        const QDomDocument lineAnswer =
            runSimpleCommand(m_commands->PrintTextLine(QKkmDefines::utf2win1251(line), doc), name);
        // The first line that failed is what the caller must hear about.
        if (!failedLine) {
            result = lineAnswer;
            failedLine = QControlProtocol::parseAnswer(lineAnswer).errorId != 0;
        }
        sleepMs(20);
    }
    qWarning().noquote() << "Команда <ПЕЧАТЬ ТЕКСТА> finished";
    return result;
}

QDomDocument KkmPluginDevice::OpenCashBox(quint8 box)
{
    qWarning().noquote() << "Команда <ОТКРЫТЬ ДЕНЕЖНЫЙ ЯЩИК>";
    return runSimpleCommand(m_commands->OpenCashBox(box), "OpenCashBox");
}

QDomDocument KkmPluginDevice::PrintTextLineFont(const QString &text, QKkmDefines::DocumentType doc,
                                                quint8 font)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ СТРОКИ ЗАДАННЫМ ШРИФТОМ>";
    Beep();
    return runSimpleCommand(m_commands->PrintTextLineFont(QKkmDefines::utf2win1251(text), doc, font),
                            "PrintTextLineFont");
}

QDomDocument KkmPluginDevice::LoadImageLine(quint8 line, const QByteArray &dots)
{
    qWarning().noquote() << "Команда <ЗАГРУЗКА СТРОКИ ИЗОБРАЖЕНИЯ>";
    return runSimpleCommand(m_commands->LoadImageLine(line, dots), "LoadImageLine");
}

QDomDocument KkmPluginDevice::PrintImage(quint8 firstLine, quint8 lastLine)
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ ИЗОБРАЖЕНИЯ>";
    return runSimpleCommand(m_commands->PrintImage(firstLine, lastLine), "PrintImage");
}

QDomDocument KkmPluginDevice::OpenSession()
{
    GetStatus();
    qWarning().noquote() << "Команда <ОТКРЫТЬ СМЕНУ>";
    return runSimpleCommand(m_commands->OpenSession(), "OpenSession");
}

QDomDocument KkmPluginDevice::OpenSessionFN()
{
    qWarning().noquote() << "Команда <ОТКРЫТЬ СМЕНУ ФН>";
    return runOpenSessionFN(m_commands->OpenSessionFN(), "OpenSessionFN");
}

QDomDocument KkmPluginDevice::SetTLV(quint16 tag, quint16 type, const QByteArray &value)
{
    qWarning().noquote() << "Команда <Передать произвольную TLV структуру>";
    return runSimpleCommand(m_commands->SetTLV(tag, type, value), "SetTLV");
}

QDomDocument KkmPluginDevice::StartDoCorrectionCheck()
{
    qWarning().noquote() << "Команда <Начать формирование чека коррекции>";
    return runSimpleCommand(m_commands->StartDoCorrectionCheck(), "StartDoCorrectionCheck");
}

QDomDocument KkmPluginDevice::CorrectionCheck(qint64 sum, QKkmDefines::DocTypeCheck type)
{
    qWarning().noquote() << "Команда <Чек коррекции>";
    return runCorrectionCheck(m_commands->CorrectionCheck(sum, type), "CorrectionCheck");
}

QDomDocument KkmPluginDevice::OpenCheck(const QString &cashier, QKkmDefines::DocTypeCheck type,
                                        bool print)
{
    if (!cashier.trimmed().isEmpty()) {
        qWarning().noquote() << "Команда <УСТАНОВИТЬ ИМЯ КАССИРА>" << cashier;
        const QByteArray name = QVavizaCommands::textField(QKkmDefines::utf2win1251(cashier), 64);
        runSimpleCommand(m_commands->setParam(2, 30, 2, name), "setParam");
    }
    qWarning().noquote() << "Команда <ОТКРЫТЬ ЧЕК =>" << (print ? "true" : "false");
    const QDomDocument opened = runSimpleCommand(m_commands->OpenCheck(type), "OpenCheck");
    qWarning().noquote() << "Команда <ОТКРЫТЬ ЧЕК>";
    return opened;
}

QDomDocument KkmPluginDevice::GetLastFiscalDocID()
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ НОМЕР ПОСЛЕДНЕГО ФД>";
    return runGetLastFdId(m_commands->LastFdId(), "GetLastFdId");
}

QDomDocument KkmPluginDevice::GetFiskalMarkById(quint32 docNumber)
{
    qWarning().noquote() << "Команда <ПОЛУЧИТЬ ИНФО О ДОКУМЕНТЕ ПО НОМЕРУ GetFiskalMarkById>";
    m_state.lastFiscalDocNumber = docNumber;
    if (docNumber == 0)
        GetLastFiscalDocID();
    return runFindDocById(m_commands->FindInfoByID(m_state.lastFiscalDocNumber), "GetFiskalMarkById");
}

QDomDocument KkmPluginDevice::numDoc(const QString &name, qint64 reg)
{
    const QControlProtocol::answerByCommand reply = QControlProtocol::parseAnswer(getOperReg(reg));
    const QString valueText = reply.values.value("Value");
    qDebug().noquote() << "OPER=" << valueText;
    const qint64 value = m_state.modeFR == 4 ? 0 : valueText.toLongLong();
    const QMap<QString, QString> values{
        {"value", QString::number(value)},
        {"session", QString::number(m_state.numberLastClousedSession + 1)}};
    // The register's refusal is passed on: a count of 0 must not read as success.
    if (reply.errorId != 0)
        return answer(reply.errorId, reply.errorText, name, values);
    return answer(0, NoErrors, name, values);
}

QDomDocument KkmPluginDevice::Get_num_sale_check()
{
    return numDoc("GetNumSaleCheck", 144);
}

QDomDocument KkmPluginDevice::Get_num_returnsale_check()
{
    return numDoc("GetNumReturnSaleCheck", 146);
}

QDomDocument KkmPluginDevice::Get_num_buy_check()
{
    return numDoc("GetNumBuyCheck", 145);
}

QDomDocument KkmPluginDevice::Get_num_returnbuy_check()
{
    return numDoc("GetNumReturnBuyCheck", 147);
}

QDomDocument KkmPluginDevice::PrintClishe()
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ КЛИШЕ>";
    return runSimpleCommand(m_commands->PrintClishe(), "PrintClishe");
}

QDomDocument KkmPluginDevice::PrintReklama()
{
    qWarning().noquote() << "Команда <ПЕЧАТЬ РЕКЛАМЫ>";
    return runSimpleCommand(m_commands->PrintReklama(), "PrintReklama");
}

QDomDocument KkmPluginDevice::PrintQR(const QString &data)
{
    Q_UNUSED(data)
    qWarning().noquote() << "Команда <ПЕЧАТЬ QR-Code>";
    // The register has no command for it; success here would lose the code silently.
    return answer(UnsupportedCode, "Команда не поддерживается", "PrintQR");
}

QDomDocument KkmPluginDevice::FiskalOperation(OperationType type, const QString &text,
                                              qint64 quantity, qint64 price, qint8 department,
                                              qint8 tax, qint8 positionType, qint8 paymentType)
{
    qWarning().noquote() << "Команда <ПРОДАЖА>";
    static const QMap<int, QString> names{
        {opSale, "Sale"}, {opReturnSale, "ReturnSale"}, {opBuy, "Buy"}, {opReturnBuy, "ReturnBuy"}};
    const QString name = names.value(type, "FiskalOperation");
    // Thousandths of a unit at the interface, millionths in the register's
    // 6-byte field; a quantity that does not fit is the register's own range error.
    if (quantity < 0 || quantity > MaxQuantity) {
        qWarning().noquote() << "Quantity out of range:" << quantity;
        return answer(QuantityRangeCode, QKkmVaviza_State::getErrorText(QuantityRangeCode), name);
    }
    return runSimpleCommand(m_commands->OperationFNv2(type, quantity * 1000, price, department, tax,
                                                      positionType, paymentType,
                                                      QKkmDefines::utf2win1251(text)),
                            name);
}
