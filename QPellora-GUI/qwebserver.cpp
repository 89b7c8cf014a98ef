/*
 * Passes web requests to a task engine through files and returns its answers. For each ordinary
 * request a QWebResponder collects the body and writes ajax-task-<id>.txt into the work folder;
 * the answer comes back as the same name plus .answer. The thread's run() looks for such files and
 * emits them with their id, and the responder with that id answers its client. HTTP traffic is
 * handled in the thread that created the server, so the answers cross threads as queued signals.
 */
#include "qwebserver.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "qhttprequest.h"
#include "qhttpresponse.h"
#include "qhttpserver.h"

namespace {
const char *const controlPath = "callWebApiRequest";
const int answerPollMs = 100;
} // namespace

QWebServer::QWebServer(const Config &config, QObject *parent)
    : QThread(parent)
    , config_(config)
{
    // When disabled, server_ stays null and isListening() is false. Otherwise listening starts
    // right here, but answer files are delivered only while the thread is running.
    if (!config_.enabled)
        return;
    qDebug() << "Run Ajax server on port" << config_.port;
    server_ = new QHttpServer(this);
    connect(server_, &QHttpServer::newRequest, this, &QWebServer::incomingRequest);
    if (!server_->listen(config_.address, config_.port))
        qWarning() << Q_FUNC_INFO << "cannot listen on" << config_.address.toString() << config_.port;
}

QWebServer::~QWebServer()
{
    // The flag is set before the semaphore wakes run(), so the loop sees it and ends. wait() then
    // keeps the members alive until the thread has left them.
    requestInterruption();
    answers_.release();
    wait();
}

bool QWebServer::isListening() const
{
    return server_ && server_->serverPort() != 0;
}

quint16 QWebServer::serverPort() const
{
    return server_ ? server_->serverPort() : 0;
}

void QWebServer::answerWritten()
{
    // Wakes run() at once instead of at its next poll.
    answers_.release();
}

quint64 QWebServer::nextRequestId()
{
    // Requests of the same millisecond must not share a task file.
    const quint64 now = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    // Three requests in millisecond 1000 get 1000, 1001 and 1002. Ids also keep rising if the
    // clock is set back.
    lastRequestId_ = now > lastRequestId_ ? now : lastRequestId_ + 1;
    return lastRequestId_;
}

void QWebServer::incomingRequest(QHttpRequest *request, QHttpResponse *response)
{
    const quint64 id = nextRequestId();
    qDebug() << Q_FUNC_INFO << "Path=" << request->path();

    // mid(1) drops the leading "/", so "/callwebapirequest" matches. The call just raises a flag
    // and is answered without a task file.
    if (request->path().mid(1).compare(QLatin1String(controlPath), Qt::CaseInsensitive) == 0) {
        webApiRequest_.storeRelease(1);
        response->setHeader("Content-Type", "text/html");
        response->writeHead(200);
        response->end(QStringLiteral("call %1 is done").arg(request->path()).toUtf8());
        return;
    }
    if (request->method() == QLatin1String("OPTIONS")) {
        sendWithCrossOriginHeaders(response, 200, QByteArray());
        return;
    }
    // Created when the headers are complete, so it is connected before the first piece of the body
    // arrives. It has no parent; done() of the response ends its life, whether the client was
    // answered or left.
    auto *responder = new QWebResponder(id, request, response, config_.workFolder,
                                        config_.answerTimeoutSec, config_.takenTaskWaitMs);
    // Each answer reaches all open responders, and reply() picks its own by id.
    connect(this, &QWebServer::sigIntSendAnswer, responder, &QWebResponder::reply);
    connect(responder, &QWebResponder::taskWritten, this, &QWebServer::sigTaskWritten);
    connect(response, &QHttpResponse::done, responder, &QObject::deleteLater);
}

void QWebServer::slotSendAnswerToClient(quint64 id, const QString &answer)
{
    emit sigIntSendAnswer(id, answer.toUtf8());
}

void QWebServer::run()
{
    while (!isInterruptionRequested()) {
        deliverAnswerFiles();
        // The poll stays for answer files written by anyone else.
        if (answers_.tryAcquire(1, answerPollMs))
            answers_.tryAcquire(answers_.available());
    }
}

void QWebServer::deliverAnswerFiles()
{
    QDir dir(config_.workFolder);
    dir.setNameFilters({"ajax-task-*.txt.answer"});
    dir.setFilter(QDir::Files); // name filters ignore case
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : dir.entryInfoList()) {
        // Skips the ten characters of "ajax-task-": "ajax-task-1700.txt.answer" becomes
        // "1700.txt.answer" and then "1700". A name without a valid number gives 0, an id that
        // nextRequestId() does not hand out.
        QString idText = fi.fileName().mid(10);
        idText.remove(QLatin1String(".txt.answer"), Qt::CaseInsensitive);
        const quint64 id = idText.toULongLong();
        qDebug() << Q_FUNC_INFO << fi.fileName() << "ID=" << idText << "ID int=" << id
                 << fi.absoluteFilePath();
        QFile file(fi.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly)) {
            qDebug() << Q_FUNC_INFO << fi.absoluteFilePath() + " open for read";
            QByteArray bytes = file.readAll();
            // The answer ends at the first zero byte, so "ok" followed by a zero and more bytes is
            // sent as "ok".
            const int nul = bytes.indexOf('\0');
            if (nul >= 0)
                bytes.truncate(nul);
            slotSendAnswerToClient(id, QString::fromUtf8(bytes));
            file.close();
        }
        // Keeps the next scan from delivering the answer again; one that no client waits for is
        // dropped as well.
        file.remove();
    }
}

QWebResponder::QWebResponder(quint64 id, QHttpRequest *request, QHttpResponse *response,
                             const QString &workFolder, int answerTimeoutSec, int takenTaskWaitMs)
    : request_(request)
    , response_(response)
    , id_(id)
    , workFolder_(workFolder)
    , formEncoded_(request->header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
    , takenTaskWaitMs_(takenTaskWaitMs)
{
    connect(request, &QHttpRequest::data, this, &QWebResponder::accumulate);
    connect(request, &QHttpRequest::end, this, &QWebResponder::requestComplete);
    // Set up here but started only when the task file is in place, so a slow upload does not use
    // up the answer time.
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(answerTimeoutSec * 1000);
    connect(&answerTimer_, &QTimer::timeout, this, &QWebResponder::answerTimedOut);
}

QWebResponder::~QWebResponder()
{
    // The pointer is null if the connection has already destroyed the request, and deleting null
    // does nothing.
    delete request_.data();
}

QString QWebResponder::taskFileName() const
{
    return QStringLiteral("%1/ajax-task-%2.txt").arg(workFolder_).arg(id_);
}

void QWebResponder::accumulate(const QByteArray &piece)
{
    // The server layer bounds the body; the task is parsed once it is whole.
    body_ += piece;
}

void QWebResponder::requestComplete()
{
    bool found = false;
    QString task;
    // Splitting comes before decoding, so an encoded separator stays part of the value:
    // "data=a%26b" gives "a&b".
    for (const QByteArray &pair : body_.split('&')) {
        const QList<QByteArray> parts = pair.split('=');
        // "data" and "data=a=b" are skipped, having one and three parts; "data=" counts as found,
        // with an empty task.
        if (parts.size() != 2)
            continue;
        if (decodeFormComponent(parts[0], formEncoded_).compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        task = decodeFormComponent(parts[1], formEncoded_); // the last one wins
    }
    if (!found) {
        sendWithCrossOriginHeaders(response_, 400, "no data field");
        return;
    }
    // Written aside and renamed, so the engine never reads a half-written task.
    QSaveFile file(taskFileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(task.toUtf8()) < 0 || !file.commit()) {
        qWarning() << Q_FUNC_INFO << "cannot write" << taskFileName();
        sendWithCrossOriginHeaders(response_, 500, "cannot write the task file");
        return;
    }
    answerTimer_.start();
    emit taskWritten();
}

void QWebResponder::reply(quint64 id, const QByteArray &answer)
{
    // Not this request's answer, or the response is already gone.
    if (id != id_ || !response_)
        return;
    answerTimer_.stop();
    sendWithCrossOriginHeaders(response_, 200, answer);
}

void QWebResponder::answerTimedOut()
{
    if (!response_)
        return;
    // Removed while still waiting: the engine never runs it after the client
    // was told. Once taken (renamed by the engine) its answer is waited for.
    if (!taken_ && !QFile::remove(taskFileName())) {
        // Second stage, entered at most once. With a 10 s time-out and a 5000 ms wait, an
        // untouched task is withdrawn and gets 504 at 10 s; a taken one gets it at 15 s unless its
        // answer comes first.
        taken_ = true;
        qWarning() << Q_FUNC_INFO << "task taken, waiting for its answer:" << taskFileName();
        answerTimer_.start(takenTaskWaitMs_);
        return;
    }
    qWarning() << Q_FUNC_INFO << "no answer for" << taskFileName();
    sendWithCrossOriginHeaders(response_, 504, "no answer from the task engine");
}

void sendWithCrossOriginHeaders(QHttpResponse *response, int status, const QByteArray &body)
{
    if (!response)
        return;
    response->setHeader("Content-Type", "text/html; charset=UTF-8");
    // The size is in bytes, not characters. Being set here, it keeps end() from adding its own.
    response->setHeader("Content-Length", QByteArray::number(body.size()));
    response->setHeader("Vary", "Accept-Encoding");
    response->setHeader("X-Frame-Options", "SAMEORIGIN");
    response->setHeader("Access-Control-Allow-Origin", "*");
    response->setHeader("Access-Control-Allow-Methods", "GET, POST");
    response->setHeader("Access-Control-Allow-Headers", "X-Custom-Header");
    response->writeHead(status);
    response->end(body);
}

QString decodeFormComponent(const QByteArray &part, bool plusIsBlank)
{
    QByteArray raw = part;
    // Must come before percent-decoding, or an encoded plus would turn into a blank: "a+b%2Bc"
    // gives "a b+c", and "a+b+c" when plusIsBlank is false.
    if (plusIsBlank)
        raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}
