/*
 * Talks to the cloud task server: one blocking HTTP exchange at the bottom, a loop that follows
 * permitted 301 redirects above it, and login, task fetch and answer delivery on top. A fetched
 * package is decoded and passed on by signal. An answer is first copied to the work folder, and
 * the copy goes once the reply counts as accepted. A 401 renews the token but does not repeat the
 * refused operation, so the caller has to start it again. The two ways of sending an answer share
 * failedSendCount, which decides when a stored answer is given up.
 */
#include "xhttptransport.h"

#include <QDebug>
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace {
// Parts the query string from the encoded body in the stored answer file. The body's Base64
// alphabet has no brackets or asterisks, so it cannot contain the mark.
const char *const breakMark = "[*BREAK*]";
const char *const beginLine = "-----------begin----------------";
const char *const endLine = "------------end-----------------";
const char *const badXml = "Ошибка: неправильный формат сообщения с сервера. XML имеет неправильный формат. <br>[ %1 ]";
const char *const noPackage = "Ошибка: неправильный формат сообщения с сервера. XML не имеет обязательного тега package.";

// Text ends at the first zero byte: "ab\0cd" gives "ab", and bytes without a zero are taken whole.
QString untilNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// A JSON string literal, escaped by the JSON writer.
QByteArray jsonString(const QString &value)
{
    // A one-element array gives the writer a document to print; cutting the outer brackets leaves
    // the quoted literal, so ["a\"b"] becomes "a\"b" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

QByteArray encodeAnswerBody(const QString &answer)
{
    // "-" and "_" need no percent-encoding in a form body, while "+", "/" and "=" would. "Hi"
    // becomes "data=SGk".
    return "data=" + answer.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

XHttpTransport::XHttpTransport(const Settings &s, QObject *parent)
    : QObject(parent)
    , settings(s)
{
    taskRequest.setUrl(QUrl(settings.scriptTask + QStringLiteral("?kkm_id=%1").arg(settings.frId)));
    answerRequest.setUrl(QUrl(settings.scriptAnswer));
    loginRequest.setUrl(QUrl(settings.loginScript));
    addTokenHeader();
}

XHttpTransport::~XHttpTransport() = default;

int XHttpTransport::answerTimeoutMs(quint32 setting)
{
    // The clamp comes before the cast: 4294967295 gives 65535, where a plain cast to int would
    // give a negative wait.
    return static_cast<int>(qMin<quint32>(setting, 65535));
}

QString XHttpTransport::storedAnswerPath() const
{
    return QStringLiteral("%1/%2").arg(settings.workFolder, QLatin1String(storedAnswerName));
}

void XHttpTransport::addTokenHeader()
{
    if (settings.loginToken.isEmpty() || settings.loginScript.isEmpty())
        return;
    qCritical() << "Add Token header";
    // Pointers, so that the member requests themselves get the headers and not copies.
    for (QNetworkRequest *r : {&taskRequest, &answerRequest}) {
        r->setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(settings.loginToken).toUtf8());
        r->setRawHeader("Content-Type", "application/json");
    }
}

// Only logs. The errors are not ignored on the reply, so the connection still fails and the
// exchange ends without success.
void XHttpTransport::sslErrors(QNetworkReply *, const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &e : errors)
        texts << e.errorString();
    qDebug() << "SSL error: " + texts.join('\n');
}

// Runs one request in a local event loop: the caller waits, but other events of its thread are
// still delivered meanwhile. Each call has its own network manager, so no cookies or connections
// carry over to the next.
XHttpTransport::Outcome XHttpTransport::exchange(const QNetworkRequest &request, const QByteArray &body,
                                                 bool post, int timeoutMs)
{
    QNetworkRequest r(request);
    // Redirects are ours to judge, never the network layer's.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkAccessManager> nam(new QNetworkAccessManager);
    connect(nam.get(), &QNetworkAccessManager::sslErrors, this, &XHttpTransport::sslErrors);
    // Declared after the manager and so destroyed before it; the manager is the reply's parent and
    // would otherwise delete it first.
    std::unique_ptr<QNetworkReply> reply(post ? nam->post(r, body) : nam->get(r));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QNetworkReply *raw = reply.get();
    // The total is -1 while the length is unknown, so the bytes received are checked too. abort()
    // makes the reply finish with an error, which ends the loop and leaves success false.
    connect(raw, &QNetworkReply::downloadProgress, &loop, [raw](qint64 received, qint64 total) {
        if (received > maxReplyBytes || total > maxReplyBytes)
            raw->abort();
    });
    timer.start(timeoutMs);
    // A reply that has already finished will not signal again, and the loop would then sit until
    // the timer fires.
    if (!reply->isFinished())
        loop.exec();

    Outcome out;
    out.url = reply->url();
    // Still unfinished means the timer ended the loop. The status stays 0, which callers handle as
    // an ordinary failure, neither 401 nor 301.
    if (!reply->isFinished()) {
        reply->disconnect(this);
        reply->abort();
        out.errorString = QStringLiteral("time-out");
    } else {
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Nothing but 200 counts: a 204 or a 301 comes without a network error and is still no
        // success.
        out.success = reply->error() == QNetworkReply::NoError && out.status == 200;
        out.body = reply->readAll();
        out.errorString = reply->errorString();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isValid())
            out.redirectTarget = out.url.resolved(target);
    }
    return out;
}

bool XHttpTransport::followable(const Outcome &o) const
{
    const QUrl &t = o.redirectTarget;
    // A 301 without a target cannot be followed, and one that points to itself would only repeat
    // the same request.
    if (!t.isValid() || t == o.url)
        return false;
    if (t.scheme() != o.url.scheme() || t.host().compare(o.url.host(), Qt::CaseInsensitive) != 0
        || effectivePort(t) != effectivePort(o.url)) {
        qCritical() << Q_FUNC_INFO << "Redirect to another server refused:" << t.toString();
        return false;
    }
    return true;
}

XHttpTransport::Outcome XHttpTransport::exchangeFollowing(QNetworkRequest &request, const QByteArray &body,
                                                          bool post, int timeoutMs, const char *signature,
                                                          const std::function<void()> &beforeEach)
{
    for (int hops = 0;; ++hops) {
        // Runs before redirected attempts as well, so it sees the URL that is about to be used.
        if (beforeEach)
            beforeEach();
        const Outcome o = exchange(request, body, post, timeoutMs);
        if (signature)
            qCritical() << signature << "Code=" << o.status;
        // With maxRedirects at 5 there are at most six exchanges. An outcome that still has status
        // 301 was refused or came after the last permitted hop.
        if (o.status != 301 || hops >= maxRedirects || !followable(o))
            return o;
        // The request is the caller's member, so the new URL outlives this call: later task
        // fetches go straight to it.
        request.setUrl(o.redirectTarget);
        qCritical() << signature << "Get 301: Redirect to " << o.redirectTarget.toString();
    }
}

void XHttpTransport::logFailure(const Outcome &o) const
{
    qCritical() << "Error get data WebAPI: id=" << o.status << " msg=" << o.errorString;
}

void XHttpTransport::getLoginToken()
{
    if (settings.loginScript.isEmpty())
        return;
    loginRequest.setRawHeader("Content-Type", "application/json-patch+json");
    loginRequest.setRawHeader("accept", "text/plain");
    // Both values go through jsonString, so a quote or backslash in the password cannot break the
    // document.
    const QByteArray body = "{\"userName\": " + jsonString(settings.userToken) + ", \"password\": "
                            + jsonString(settings.pswdToken) + "} ";
    const Outcome o = exchangeFollowing(loginRequest, body, true, loginTimeoutMs, Q_FUNC_INFO, [this] {
        qCritical() << "void XHttpTransport::getLoginToken()" << "Go to " << loginRequest.url().toString();
    });
    if (o.success) {
        qDebug() << "Содержимое WebAPI пакета TOKEN";
        qDebug() << beginLine;
        qDebug() << endLine; // the body holds the token: never logged
        const QJsonValue token = QJsonDocument::fromJson(o.body).object().value("accessToken");
        // A reply that is not JSON, or has no string under this key, leaves the earlier token in
        // use.
        if (token.isString()) {
            settings.loginToken = token.toString();
            // The callback is optional, and calling an empty std::function throws.
            if (settings.storeToken)
                settings.storeToken(settings.loginToken);
            addTokenHeader();
        }
    } else if (o.status != 301) {
        qCritical() << "Error get data WebAPI-Token: " << o.errorString;
        emit sigMsgForStatus(QStringLiteral("Ошибка транспортного уровня"));
    }
}

void XHttpTransport::slotGetTask()
{
    qDebug() << Q_FUNC_INFO << "Run get WebAPI";
    const Outcome o = exchangeFollowing(taskRequest, QByteArray(), false, taskTimeoutMs, Q_FUNC_INFO, [this] {
        addTokenHeader();
        qCritical() << "void XHttpTransport::slotGetTask()" << "Go to " << taskRequest.url().toString();
    });
    if (o.success) {
        qDebug() << "Содержимое WebAPI пакета:" << beginLine << o.body << endLine;
        parseXMLTask(untilNul(o.body));
    } else if (o.status == 401) {
        // Only the token is renewed here; the package is fetched by the next call.
        qCritical() << Q_FUNC_INFO << "Get 401: Go to Update token";
        getLoginToken();
    } else if (o.status != 301) {
        logFailure(o);
        qCritical() << " url=" << o.url.toString();
    }
}

// Expects <package id="7"><data>Base64</data></package> and announces it as task 7 with the
// decoded text. Format errors are reported by sigErrorInTask instead.
void XHttpTransport::parseXMLTask(const QString &text)
{
    // Reset first, so that a document that cannot be read does not leave the previous package's id
    // and text behind.
    taskPackageId = -1;
    taskText.clear();
    if (text.isEmpty())
        return;
    QDomDocument doc;
    if (!doc.setContent(text)) {
        emit sigErrorInTask(QString::fromUtf8(badXml).arg(text));
        return;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("package")) {
        emit sigErrorInTask(QString::fromUtf8(noPackage));
        return;
    }
    // A missing id gives -1. Id 0 may come without data: <package id="0"/> is announced as task 0
    // with empty text. For other ids the first child node must be the data element.
    taskPackageId = root.attribute("id", "-1").toInt();
    const QDomElement data = root.firstChild().toElement();
    if (taskPackageId != 0 && data.tagName() != QLatin1String("data")) {
        emit sigErrorInTask(QStringLiteral("Ошибка: неправильный формат сообщения с сервера. В пакете отсутствуют команды для исполнения."));
        return;
    }
    taskText = untilNul(QByteArray::fromBase64(data.text().toLatin1()));
    qDebug() << "Содержимое WebAPI(Parse) пакета:" << beginLine << taskText << endLine;
    emit sigTaskGet(taskPackageId, taskText);
}

// Tells whether the stored copy may be removed. Without the extended handshake the 200 status is
// enough, and the failure count is left as it was.
bool XHttpTransport::analyzeSendAnswer(const QString &text)
{
    if (!settings.isExtHandShake)
        return true;
    QDomDocument doc;
    if (!doc.setContent(text)) {
        qCritical() << QString::fromUtf8(badXml).arg(text);
        ++failedSendCount;
        return false;
    }
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("package")) {
        qCritical() << noPackage;
        emit sigMsgForStatus(QString::fromUtf8(noPackage));
        ++failedSendCount;
        return false;
    }
    // A missing attribute reads as empty and counts as a refusal; "OK" and "ok" are both accepted.
    if (root.attribute("result").compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0) {
        qDebug() << "Сервер успешно принял ответ.";
        emit sigMsgForStatus(QStringLiteral("Сервер успешно принял ответ."));
        failedSendCount = 0;
        return true;
    }
    qCritical() << "ОШИБКА принятия сервером ответа!";
    emit sigMsgForStatus(QStringLiteral("ОШИБКА принятия сервером ответа!"));
    ++failedSendCount;
    return false;
}

void XHttpTransport::slotSendAnswer(const QString &packageId, const QString &answer)
{
    const QString query = QStringLiteral("?kkm_id=%1&package_id=%2").arg(settings.frId, packageId);
    const QByteArray body = encodeAnswerBody(answer);
    // Built anew for each answer, because the request may still hold another answer's query or a
    // redirect's URL.
    answerRequest.setUrl(QUrl(settings.scriptAnswer + query));
    const Outcome o = exchangeFollowing(answerRequest, body, true, answerTimeoutMs(settings.timeOut), Q_FUNC_INFO, [&] {
        qDebug() << "Send answer";
        emit sigMsgForStatus(QStringLiteral("Отправка ответа на сервер. ID=%1").arg(packageId));
        // Kept until the server has it, also across a restart.
        QSaveFile stored(storedAnswerPath());
        // slotSendStoredAnswer splits this file again at the mark. It keeps the original query,
        // not a redirected URL. A new answer replaces an undelivered one; if writing fails, the
        // sending goes on regardless.
        if (stored.open(QIODevice::WriteOnly) && stored.write(query.toUtf8() + breakMark + body) >= 0)
            stored.commit();
        answerRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        qCritical() << "Answer script adr = " << answerRequest.url().toString();
        addTokenHeader();
        qDebug() << "Ans=" << answer.left(100);
    });
    if (o.success) {
        qDebug() << o.body;
        if (analyzeSendAnswer(untilNul(o.body)))
            QFile::remove(storedAnswerPath());
        qDebug() << "answer send done";
    } else if (o.status == 401) {
        qCritical() << Q_FUNC_INFO << "Get 401: Update token";
        getLoginToken();
    } else if (o.status != 301) {
        logFailure(o); // the stored answer is sent again later
    }
}

void XHttpTransport::slotSendStoredAnswer(bool isRedirected)
{
    const QString path = storedAnswerPath();
    // After 16 counted failures the next call sends nothing: it drops the file and starts the
    // count afresh.
    if (failedSendCount >= maxFailedSends) {
        // The answer is given up; the package id stays, so the package is
        // never run a second time.
        QFile::remove(path);
        qCritical() << Q_FUNC_INFO << path;
        failedSendCount = 0;
        return;
    }
    qCritical() << Q_FUNC_INFO << "FName=" << path;
    QFile file(path);
    // No file means that no answer is waiting.
    if (!file.open(QIODevice::ReadOnly))
        return;
    qDebug() << "Попытка отправить результат WebAPI запроса после рестарта ПО.";
    emit sigMsgForStatus(QStringLiteral("Попытка отправить результат WebAPI запроса после рестарта ПО."));
    const QStringList parts = untilNul(file.readAll()).split(QLatin1String(breakMark));
    file.close();
    if (parts.size() != 2)
        return;
    // With isRedirected set, the request keeps the URL it already has.
    if (!isRedirected)
        answerRequest.setUrl(QUrl(settings.scriptAnswer + parts[0]));
    // The second part is already encoded, "data=" included, and is posted as it was stored.
    const Outcome o = exchangeFollowing(answerRequest, parts[1].toUtf8(), true, resendTimeoutMs, nullptr, [this] {
        qCritical() << "Answer script adr = " << answerRequest.url().toString();
        answerRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        addTokenHeader();
    });
    if (o.success) {
        qCritical() << "WebAPI.ANSWER_HANDSHAKE:" << o.body;
        if (analyzeSendAnswer(untilNul(o.body)))
            QFile::remove(path);
    } else if (o.status == 401) {
        qCritical() << Q_FUNC_INFO << "Get 401: Update token";
        getLoginToken();
    } else if (o.status != 301) {
        logFailure(o);
        // Time-outs count here too, while a 401 does not: it says nothing against the answer
        // itself.
        ++failedSendCount;
        emit sigMsgForStatus(QStringLiteral("Ошибка отправки информации о статусе исполнения команды WebAPI (после рестарта ПО)"));
        qCritical() << "Ошибка отправки информации о статусе исполнения команды WebAPI (после рестарта ПО): " << o.errorString;
    }
}
