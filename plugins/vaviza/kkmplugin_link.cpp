// The Vaviza-M plug-in's link layer: ENQ handshake, frame out, answer in.
// Every wait for the register's bytes ends when they are there; its bound is
// the time the register has always been given.

#include "kkmplugin.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include "linkbytes.h"

namespace {

constexpr int EnqWriteTimeoutMs = 5500;
constexpr int ByteWriteTimeoutMs = 2500;
constexpr int FrameWriteTimeoutMs = 100;
constexpr int MaxAnswerLen = 127;
// The line counts as quiet after an empty read this long after the last one.
constexpr int QuietReads = 10;
constexpr int QuietPauseUs = 20000;

void sleepMs(int ms)
{
    QThread::msleep(ulong(ms));
}

int errorOffset(const QByteArray &frame)
{
    return (frame.size() > 2 && quint8(frame.at(2)) == 0xFF) ? 4 : 3;
}

} // namespace

void KkmPluginDevice::markLinkLost()
{
    m_state.isOnline = false;
    m_state.deviceErrorCode = 0xFF;
}

bool KkmPluginDevice::waitForBytes(qint64 count, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (m_port->bytesAvailable() < count) {
        const qint64 left = boundMs - clock.elapsed();
        if (left <= 0 || !m_port->isOpen())
            return false;
        // A wait that fails before its time is a port gone, not a slow register.
        if (!m_port->waitForReadyRead(int(left)) && m_port->bytesAvailable() < count
            && clock.elapsed() < boundMs)
            return false;
    }
    return true;
}

int KkmPluginDevice::putSymb(char byte)
{
    if (!m_port || !m_port->isOpen()) {
        qWarning().noquote() << "Не могу прочитать информацию из порта. Порт не открыт!";
        markLinkLost();
        return LinkNone;
    }
    m_port->putChar(byte);
    if (m_port->waitForBytesWritten(byte == LinkByte::ENQ ? EnqWriteTimeoutMs : ByteWriteTimeoutMs))
        return LinkOk;
    qWarning().noquote() << "Timeout write byte";
    return LinkWriteTimeout;
}

int KkmPluginDevice::sendACK()
{
    return putSymb(LinkByte::ACK);
}

int KkmPluginDevice::sendNAK()
{
    return putSymb(LinkByte::NAK);
}

int KkmPluginDevice::sendENQ()
{
    for (int restart = 0; restart <= MaxEnqRestarts; ++restart) {
        qDebug().noquote() << "Отправляю в кассу начальный байт ENQ. Должен получить или NAK или ACK.";
        sleepMs(EnqLeadMs);
        if (putSymb(LinkByte::ENQ) != LinkOk) {
            qWarning().noquote() << "...Не могу послать ENQ. Связи c ККМ нет.";
            markLinkLost();
            return LinkNone;
        }
        // A reply found at any moment of the wait is taken: one left in the
        // port would be misread as the reply to the next enquiry.
        if (!waitForBytes(1, EnqReplyBoundMs)) {
            qWarning().noquote() << "ENQ: Не дождался...";
            qWarning().noquote() << "ENQ: Данные от ККМ не поступили. Нет связи с ККМ.";
            markLinkLost();
            return LinkNone;
        }
        const QByteArray reply = m_port->read(1);
        qDebug().noquote() << "Get " << reply.toHex();
        if (reply == QByteArray(1, LinkByte::NAK)) {
            qDebug().noquote() << "NAK";
            m_state.isOnline = true;
            return LinkNak;
        }
        if (reply == QByteArray(1, LinkByte::ACK)) {
            qWarning().noquote() << "ACK -- ФР готовит какой-то ответ";
            m_state.isOnline = true;
            return LinkAck;
        }
        qDebug().noquote() << ".. in port" << m_port->bytesAvailable() << "bytes. Clear port data.";
        // Until the line is quiet: the rest of what came may still be on its way.
        drainPort(QuietReads, QuietPauseUs);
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
    waitForBytes(1, FrameAckBoundMs);
    const QByteArray reply = m_port->read(1);
    if (reply.isEmpty()) {
        qDebug().noquote() << "Сообщение отправлено. NO ACK!";
        markLinkLost();
        return LinkNone;
    }
    if (reply.at(0) == LinkByte::NAK) {
        qWarning().noquote() << "Ошибка приема команды со стороны ФР. ACK от ККМ не получен. Команда ККМ не распознана.";
        qWarning().noquote() << QString::asprintf("Получен байт 0x%.2x", quint8(reply.at(0)));
        m_state.isOnline = true;
        return LinkNak;
    }
    if (reply.at(0) == LinkByte::ACK) {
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
    // The register's execution time is the most it may take before its
    // answer begins; an answer that begins sooner is read at once.
    waitForBytes(1, qMin(commandPauseMs(command), m_timings.maxCommandPauseMs));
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

// Start byte; anything before it is line noise and skipped, within bounds.
bool KkmPluginDevice::awaitStart()
{
    if (m_port->bytesAvailable() == 0)
        qDebug().noquote() << "... порт пуст. Ждём-с...";
    QElapsedTimer clock;
    clock.start();
    int stray = 0;
    bool gotStx = false;
    while (!gotStx && stray <= MaxStrayBytes) {
        while (!gotStx && m_port->bytesAvailable() > 0 && stray <= MaxStrayBytes) {
            const QByteArray byte = m_port->read(1);
            if (byte.isEmpty())
                break;
            gotStx = byte.at(0) == LinkByte::STX;
            stray += gotStx ? 0 : 1;
        }
        const qint64 left = AnswerStartBoundMs - clock.elapsed();
        if (gotStx || left <= 0 || !waitForBytes(1, int(left)))
            break;
    }
    if (!gotStx)
        qWarning().noquote() << "STX: Не дождался нужного кол-ва байт... читаю что есть...";
    qDebug().noquote() << "STX getted";
    if (stray > 0)
        qWarning().noquote() << "Skipped" << stray << "bytes before STX";
    if (!gotStx)
        qWarning().noquote() << "Байт STX не получен!";
    return gotStx;
}

// Length byte, and at least one byte behind it.
int KkmPluginDevice::readLength(QByteArray &answer)
{
    if (!waitForBytes(2, LengthBoundMs)) {
        qWarning().noquote() << "LEN: Не дождался нужного кол-ва байт... читаю что есть...";
        qWarning().noquote() << "Байт LEN не получен!";
        return -1;
    }
    const int len = quint8(m_port->read(1).at(0));
    answer.append(char(len));
    qDebug().noquote() << "Message len=" << len;
    return len;
}

// Body: the wait goes on while bytes keep arriving; a stall ends it and what
// came is taken, for the length check to refuse.
void KkmPluginDevice::readBody(QByteArray &answer, int len)
{
    for (qint64 seen = m_port->bytesAvailable(); seen < len; seen = m_port->bytesAvailable()) {
        qDebug().noquote() << "Ждём появления в порту не менее " << len << " а в порту сейчас " << seen;
        if (!waitForBytes(seen + 1, BodyStallBoundMs)) {
            qWarning().noquote() << "Body: Не дождался нужного кол-ва байт... читаю что есть...";
            break;
        }
    }
    answer += m_port->read(len);
}

bool KkmPluginDevice::readCheckByte(QByteArray &answer)
{
    qDebug().noquote() << "А теперь CRC...";
    if (!waitForBytes(1, CheckByteBoundMs)) {
        qWarning().noquote() << "Не дождался нужного кол-ва байт... читаю что есть...";
        qWarning().noquote() << "Байт контрольной суммы не получен!";
        return false;
    }
    answer += m_port->read(1);
    qDebug().noquote() << "Get " << answer.toHex();
    return true;
}

int KkmPluginDevice::checkFrame(const QByteArray &answer, int len)
{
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
    return LinkOk;
}

// One reception of an answer frame: 0 a whole frame with the right length and
// check byte, 1 no frame began, 8 a frame that must not be used.
int KkmPluginDevice::receiveFrame(QByteArray &answer)
{
    answer.clear();
    qDebug().noquote() << "Start get answer";
    if (!awaitStart())
        return LinkNone;
    answer.append(LinkByte::STX);
    const int len = readLength(answer);
    if (len < 0)
        return LinkNone;
    if (len > MaxAnswerLen) {
        qWarning().noquote() << "Неправильная длина сообщения! LEN=" << len;
        return LinkBadFrame;
    }
    readBody(answer, len);
    if (!readCheckByte(answer) || checkFrame(answer, len) != LinkOk)
        return LinkBadFrame;
    qDebug().noquote() << "Send ACK (всё нормально)";
    sendACK();
    sleepMs(AnswerTakenPauseMs);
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
        drainPort(QuietReads, QuietPauseUs);
        // The last refusal would bring an answer nobody reads; left
        // unconfirmed, the register offers it at the next ENQ instead.
        if (attempt == AnswerReadAttempts)
            break;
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
