/*
 * Carries out task files on the cash register server and returns their answers. A file is claimed
 * by renaming it and turned into queued commands; each command that needs the register goes out
 * over its own TCP connection, and the collected lines end in an ".answer" file or in a signal for
 * the cloud. Every exchange also feeds a watchdog, which asks by signal for a core restart when
 * good answers have been absent too long. The work folder and server address are handed over under
 * handOverLock_, and a semaphore lets wakeUp cut a rest short.
 */
#include "xmonitoringthread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomNamedNodeMap>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include "qdownloadmanagerftp.h"
#include "qstablexml.h"
#include "qwebserver.h"
#include "xfiles.h"
#include "xhttptransport.h"

namespace {

const char *const sendCommandSignature = "XMonitoringThread::sResultDoneCommand XMonitoringThread::slotSendCommand(QString)";

QString serverNotAnswer()
{
    return QStringLiteral("255;Server not answer");
}

QString brokenAnswer()
{
    return QStringLiteral("255;Ошибка в ответе кассового сервера (XML). Нет связи с ядром?");
}

// The device server's answers may be indented or wrapped: parse them flattened.
QDomDocument parseAnswerText(const QString &answer, bool *ok)
{
    QDomDocument doc;
    *ok = doc.setContent(answer.simplified());
    // Failure gives an empty document, on which element lookups yield null elements, so callers
    // can read it without a check.
    return *ok ? doc : QDomDocument();
}

} // namespace

XMonitoringThread::XMonitoringThread(eWorkMode mode)
    : QThread(nullptr)
    , workMode_(mode)
{
    // Needed for signals that carry a QFileInfo, such as the task file, to be queued to another
    // thread.
    qRegisterMetaType<QFileInfo>("QFileInfo");
    // The watchdog counts from here until a first answer arrives, so it cannot fire right after
    // the start.
    lastAnswerTime_ = now();
    cloudPackageId_ = -1;
    isCoreAutoStart = !QCoreApplication::arguments().contains(QStringLiteral("coreAutoStartOff"));
    kkmValues_ = std::make_unique<QKkmValues>(settings_.path);
    setupTaskSources();
}

// Only after the thread has ended: the reader lives on it.
XMonitoringThread::~XMonitoringThread() = default;

void XMonitoringThread::setPathWorkDir(QString path)
{
    if (!QDir(path).exists())
        QDir().mkdir(path);
    // The folder is made before the lock is taken, so readers of the path do not wait for the
    // disk.
    QMutexLocker locker(&handOverLock_);
    workFolder_ = path;
}

void XMonitoringThread::setQpelloraAddress(QString host, quint64 port)
{
    // Host and port change under one lock, and serverAddress reads them under it, so a new host is
    // never paired with the old port.
    QMutexLocker locker(&handOverLock_);
    serverHost_ = host;
    serverPort_ = quint16(port);
}

QString XMonitoringThread::workFolder() const
{
    QMutexLocker locker(&handOverLock_);
    return workFolder_;
}

QPair<QString, quint16> XMonitoringThread::serverAddress() const
{
    QMutexLocker locker(&handOverLock_);
    return {serverHost_, serverPort_};
}

void XMonitoringThread::addTasks(QQueue<XConvert::strQueueData> tasks)
{
    queue_.append(tasks);
}

// Made on first use, so that the reader belongs to the thread that runs the tasks and not to the
// one that constructed this object.
XConvert *XMonitoringThread::taskReader()
{
    if (!reader_) {
        reader_ = std::make_unique<XConvert>();
        // This object lives in the thread that created it, so an automatic connection would queue
        // the signal there. A direct one passes it on at once from the emitting thread.
        connect(reader_.get(), &XConvert::sigShowInfoMessage, this, &XMonitoringThread::sigShowInfoMessage,
                Qt::DirectConnection);
        connect(reader_.get(), &XConvert::sigRestartCore, this, &XMonitoringThread::sigRestartCore,
                Qt::DirectConnection);
    }
    return reader_.get();
}

void XMonitoringThread::processTaskFile(const QFileInfo &file, eQueueRunner runner)
{
    // Keeps the original name although the file is renamed below: the answer file's name is built
    // from it.
    currentTaskFile_ = file;
    qDebug().noquote() << "File=" + file.fileName();
    // Taken by renaming it first: a task its client has given up on (removed
    // from the folder) can then never run after the client was told so.
    QString path = file.absoluteFilePath();
    // Three outcomes: renamed, the task runs under the taken name; not renamed and gone, it was
    // withdrawn and nothing runs; not renamed but still present, it runs under its own name.
    const QString taken = path + QLatin1String(takenTaskSuffix);
    if (QFile::rename(path, taken)) {
        path = taken;
    } else if (!QFile::exists(path)) {
        qWarning().noquote() << "Файл-задание отозван до исполнения:" << file.fileName();
        return;
    }
    for (const XConvert::strQueueData &command : taskReader()->convertFile(path))
        queue_.enqueue(command);
    if (runner == runnerWebAPI)
        slotRunQueue_WebAPI();
    else
        slotRunQueue_FileAPI();
}

// Sends one request and waits for the whole answer. The result is also kept in the last-answer
// members, and sigCommandDone reports the exchange even when the server could not be reached.
XMonitoringThread::sResultDoneCommand XMonitoringThread::slotSendCommand(QString request)
{
    sResultDoneCommand result;
    // Without a configured host the command counts as done with code 0: nothing is sent and
    // sigCommandDone is not emitted. The address used further down comes from serverAddress, not
    // from this setting.
    if (settings_.host.isEmpty()) {
        lastAnswerCode_ = QStringLiteral("0;NoKkmConfigFlag");
        lastExchangeOk_ = true;
        result.answerCode = lastAnswerCode_;
        result.isOk = true;
        return result;
    }
    // The reader does not exist until a task file has been processed; the hash is empty until
    // then.
    const QByteArray hash = reader_ ? reader_->currentFileHash() : QByteArray();

    QTcpSocket socket;
    lastRequest_ = request;
    socket.abort();
    const QPair<QString, quint16> address = serverAddress();
    socket.connectToHost(address.first, address.second);
    const bool connected = socket.waitForConnected(limits_.connectMs);
    if (!connected || socket.state() != QAbstractSocket::ConnectedState) {
        qWarning() << (connected ? "Кассовый сервер не отвечает!" : "Данные от кассового сервера не поступили!");
        emit sigCommandDone(currentTaskFile_, hash, request, QString());
        lastAnswerCode_ = serverNotAnswer();
        lastExchangeOk_ = false;
        lastAnswerDocument_ = QDomDocument();
        checkQPelloraState();
        settings_.readSettings();
        result.answerCode = lastAnswerCode_;
        return result;
    }

    const QByteArray bytes = request.toUtf8();
    qDebug() << "MSG=" << bytes;
    socket.write(bytes);
    socket.flush();

    qDebug() << sendCommandSignature << "Start read server answer";
    // Data that is already buffered may not raise readyRead again, so the wait is entered only
    // when there is none.
    if (socket.bytesAvailable() == 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
        // A server that closes without answering ends the wait at once.
        connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(limits_.firstDataMs);
        loop.exec();
    }
    qDebug() << sendCommandSignature << "Ready read server answer";
    QByteArray received = socket.readAll();

    // The answer ends when the server closes or falls silent; it is read to
    // its end however many portions it comes in, within the bounds.
    if (!received.isEmpty()) {
        QElapsedTimer whole;
        whole.start();
        while (socket.state() == QAbstractSocket::ConnectedState && received.size() <= limits_.maxAnswerBytes) {
            // Two bounds apply, one on the silence between portions and one on the whole answer,
            // and the shorter wins: with 300 ms left of the whole, a 500 ms silence limit waits
            // only 300.
            const qint64 left = limits_.wholeAnswerMs - whole.elapsed();
            if (left <= 0 || !socket.waitForReadyRead(int(qMin<qint64>(left, limits_.furtherDataMs))))
                break;
            received += socket.readAll();
        }
        // Picks up what arrived together with the server's close, which ends the loop before it is
        // read.
        received += socket.readAll();
        // The loop checks the size before a read, so the last portion can exceed the bound and is
        // cut here.
        if (received.size() > limits_.maxAnswerBytes) {
            qCritical() << sendCommandSignature << "Answer too large, cut at" << limits_.maxAnswerBytes;
            received.truncate(limits_.maxAnswerBytes);
        }
    }
    qDebug() << sendCommandSignature << "End read server answer";
    const int nul = received.indexOf('\0');
    if (nul >= 0)
        received.truncate(nul);
    const QString answer = QString::fromUtf8(received);
    socket.disconnectFromHost();

    qCritical().noquote() << sendCommandSignature << "Ans=" + answer.left(300) + "..." + answer.right(300);
    emit sigCommandDone(currentTaskFile_, hash, lastRequest_, answer);
    // Parses the answer on its own and may already trigger the watchdog. A second check below does
    // no harm, since a restart request resets the time it measures.
    lastAnswerCode_ = getAnswerCode(answer);

    bool parsed = false;
    lastAnswerDocument_ = parseAnswerText(answer, &parsed);
    const QDomElement error = lastAnswerDocument_.documentElement().firstChildElement(QStringLiteral("error"));
    // The default of 255 puts an unreadable answer, whose document is empty, on the same path as
    // an explicit 255.
    if (error.attribute(QStringLiteral("id"), QStringLiteral("255")).toInt() == 255) {
        qDebug() << sendCommandSignature << "Get 255 code";
        checkQPelloraState();
    } else {
        lastAnswerTime_ = now();
    }
    // Success here means that something was received. An answer with a register error code is
    // still a completed exchange and does not stop a cloud queue.
    lastExchangeOk_ = !answer.isEmpty();

    result.answerCode = lastAnswerCode_;
    result.isOk = lastExchangeOk_;
    result.answerDocument = lastAnswerDocument_;
    return result;
}

// Reduces an answer to "id;text": <error id="0" text="ok"/> below the root gives "0;ok". It also
// moves the watchdog: a parsed answer with an id other than 255 renews the time of the last good
// answer.
QString XMonitoringThread::getAnswerCode(QString answer)
{
    bool parsed = false;
    const QDomDocument doc = parseAnswerText(answer, &parsed);
    if (!parsed) {
        checkQPelloraState();
        return brokenAnswer();
    }
    const QDomElement error = doc.documentElement().firstChildElement(QStringLiteral("error"));
    const QString id = error.attribute(QStringLiteral("id"));
    if (id.toInt() == 255)
        checkQPelloraState();
    else
        lastAnswerTime_ = now();
    return QStringLiteral("%1;%2").arg(id, error.attribute(QStringLiteral("text")));
}

void XMonitoringThread::checkQPelloraState()
{
    // Read again on each check, so that a changed isUseKkm takes effect without a restart.
    settings_.readSettings();
    if (!isCoreAutoStart || !settings_.isUseKkm)
        return;
    // The absolute value keeps the watchdog working when the clock is set back: an hour back
    // counts as 3600 seconds and not as -3600.
    const qint64 seconds = qAbs(lastAnswerTime_.secsTo(now()));
    if (seconds <= watchdogSeconds) {
        qDebug() << "void XMonitoringThread::checkQPelloraState()"
                 << "Ещё не истек таймаут ожидания зависшего ядра" << seconds;
        return;
    }
    const QString message = QStringLiteral("Кассовое ядро перезапущено, т.к. нет ответа от ККМ более %1 секунд. "
                                           "Проверьте качество подключения ККМ к ПК!")
                                .arg(watchdogSeconds);
    emit sigQPelloraNotResponse();
    emit sigShowInfoMessage(message);
    // Gives the core a full new interval to come up before the next restart request.
    lastAnswerTime_ = now();
    qCritical().noquote() << "void XMonitoringThread::checkQPelloraState()" << message;
}

// Flattens the attributes of the root's direct children: <error id="0"/> becomes "error.id=0;".
// The root's own attributes and deeper elements are left out.
QString XMonitoringThread::compileXMLString(QDomDocument answer)
{
    QString list;
    for (QDomElement element = answer.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        for (const QDomAttr &attribute : QStableXml::attributes(element))
            list += element.tagName() + QLatin1Char('.') + attribute.name() + QLatin1Char('=')
                    + attribute.value() + QLatin1Char(';');
    }
    return list;
}

// One line per command. The answer code brings a semicolon of its own, so word "X" with code
// "0;ok" starts "X;0;ok;", followed by the encoded document and the attribute list. Base64 keeps a
// document of several lines within this one.
QString XMonitoringThread::answerLine(const XConvert::strQueueData &command)
{
    const QByteArray document = QStableXml::toString(command.answerDocument, 1).toUtf8();
    const QByteArray encoded =
        document.isEmpty() ? QByteArray()
                           : document.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return command.commandWord + QLatin1Char(';') + command.answerCode + QLatin1Char(';')
           + QString::fromLatin1(encoded) + QLatin1Char(';') + compileXMLString(command.answerDocument)
           + QLatin1Char('\n');
}

// Empties the queue in order and returns the commands with their answers filled in. With
// stopOnFailure, the failed command is still in the result, but those after it are dropped and get
// no answer line.
QList<XConvert::strQueueData> XMonitoringThread::executeQueue(int pauseMs, bool stopOnFailure)
{
    QList<XConvert::strQueueData> done;
    while (!queue_.isEmpty()) {
        XConvert::strQueueData command = queue_.dequeue();
        // A line the reader answered itself (refused, or done without the
        // register) already carries its answer: nothing is sent.
        const bool refused = !command.answerCode.isEmpty();
        sResultDoneCommand result;
        if (!refused) {
            result = slotSendCommand(command.requestText);
            command.answerCode = result.answerCode;
            command.answerDocument = result.answerDocument;
        }
        done.append(command);
        // Nothing was sent, so the register needs no pause and there is no exchange to judge.
        if (refused)
            continue;
        QThread::msleep(pauseMs);
        if (stopOnFailure && !result.isOk) {
            qCritical() << "В процессе исполнения набора команд WebAPI возникла ошибка. Дальнейшее есполнение "
                           "команд приостановлено. Очередь команд очищена!";
            queue_.clear();
            emit sigShowInfoMessage(QStringLiteral("Обнаружена системная ошибка на кассе. Требуется перезапуск "
                                                   "устройства. Проверьте соединение кассы с компьютером"));
        }
    }
    return done;
}

void XMonitoringThread::slotRunQueue_FileAPI()
{
    qDebug() << "void XMonitoringThread::slotRunQueue_FileAPI()";
    QString text;
    // A failed command does not stop the rest, so each queued command gets its line in the answer
    // file.
    for (const XConvert::strQueueData &command : executeQueue(fileApiPauseMs, false)) {
        // A refused line tells nothing about the register.
        if (!command.requestText.isEmpty())
            kkmValues_->slotParseAnswer(command.answerDocument);
        qDebug().noquote() << QStringLiteral("VALREG =%1;%2;\n").arg(command.commandWord, command.answerCode);
        text += answerLine(command);
    }
    // Written even when empty: whoever waits for the task hears it is done.
    const QString answerPath = currentTaskFile_.absoluteFilePath() + QStringLiteral(".answer");
    // A full disk or a read-only folder must not lose the answer: the log keeps it.
    if (!XFiles::writeWhole(answerPath, text.toUtf8()))
        qCritical().noquote() << QStringLiteral("Не могу записать файл-ответ %1, ответ:\n%2").arg(answerPath, text);
    // Comes after the write, so that the web server finds the file in place when it looks for it.
    if (webServer_)
        webServer_->answerWritten();
}

void XMonitoringThread::slotRunQueue_WebAPI()
{
    QString text;
    for (const XConvert::strQueueData &command : executeQueue(webApiPauseMs, true)) {
        if (!command.requestText.isEmpty())
            kkmValues_->slotParseAnswer(command.answerDocument);
        text += answerLine(command);
    }
    // The whole set is answered as one text under the package's id; -1 then marks that no package
    // is in work.
    sendWebAPIAnswer(QString::number(cloudPackageId_), text);
    cloudPackageId_ = -1;
}

void XMonitoringThread::sendWebAPIAnswer(QString packageId, QString answer)
{
    emit sigSendWebAPIAnswer(packageId, answer);
}

void XMonitoringThread::slotReadyReadFromSocket()
{
    qCritical() << "Get answer";
}

// Files of the first pattern match the second as well, so the smaller of the two ages decides when
// they go.
void XMonitoringThread::removeOldAnswers()
{
    removeAnswersByParam({QStringLiteral("internalReg*.answer")}, registerAnswerMaxAgeS);
    removeAnswersByParam({QStringLiteral("*.answer")}, answerMaxAgeS);
}

// The semaphore keeps the release, so a wake-up that comes before the rest begins is not lost: the
// next wakeable rest returns at once.
void XMonitoringThread::wakeUp()
{
    wake_.release();
}

void XMonitoringThread::rest(int ms, bool wakeable)
{
    // When set, this function takes over the waiting entirely, and pending wake-ups stay uncounted
    // for.
    if (sleeper_) {
        sleeper_(ms);
        return;
    }
    // A plain sleep lasts its full time and leaves wake-ups for the next wakeable rest.
    if (!wakeable) {
        QThread::msleep(ulong(ms));
        return;
    }
    // One wake-up serves every task that arrived meanwhile.
    if (wake_.tryAcquire(1, ms))
        wake_.tryAcquire(wake_.available());
}

void XMonitoringThread::removeAnswersByParam(QStringList nameFilters, int seconds)
{
    // Files created before this moment go: at 12:00:00 an age of 60 seconds puts the limit at
    // 11:59:00, and a file made exactly then stays.
    const QDateTime limit = now().addSecs(-seconds);
    for (const QFileInfo &file : QDir(workFolder()).entryInfoList(nameFilters, QDir::Files, QDir::Name)) {
        // The cloud answer not yet delivered is kept until it is.
        if (file.fileName() == QLatin1String(XHttpTransport::storedAnswerName))
            continue;
        // Some file systems record no creation time; the last metadata change then stands in for
        // it.
        QDateTime created = file.birthTime();
        if (!created.isValid())
            created = file.metadataChangeTime();
        if (created < limit)
            QFile::remove(file.absoluteFilePath());
    }
}
