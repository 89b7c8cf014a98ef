#pragma once
// Client of the cloud task server: fetches task packages, posts answers (kept
// in "current.answer" until the server has them) and logs in for a token.
// Every operation blocks its caller until its exchange has ended.

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QSslError;

class XHttpTransport : public QObject
{
    Q_OBJECT
public:
    // The WebAPI settings the client works with, read once when it is made.
    struct Settings
    {
        QString scriptTask;
        QString scriptAnswer;
        QString frId;
        QString loginScript;
        QString userToken;
        QString pswdToken;
        QString loginToken;
        quint32 timeOut = 5000;
        bool isExtHandShake = false;
        QString workFolder; // Connect/path
        // Keeps a new token in the settings file.
        std::function<void(const QString &token)> storeToken;
    };

    static constexpr int loginTimeoutMs = 10000;
    static constexpr int taskTimeoutMs = 10000;
    static constexpr int resendTimeoutMs = 5000;
    static constexpr int maxRedirects = 5;
    static constexpr int maxFailedSends = 16;
    // Larger answers of the server are cut off and count as a failed exchange.
    static constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;
    // The answer not yet delivered, in the work folder.
    static constexpr const char *storedAnswerName = "current.answer";

    explicit XHttpTransport(const Settings &settings, QObject *parent = nullptr);
    ~XHttpTransport() override;

    // WebAPI/timeOut as a wait: 0 to 65535 ms, larger values clamped.
    static int answerTimeoutMs(quint32 setting);

    qint64 taskPackageId = 0;
    QString taskText;

    void getLoginToken();
    void parseXMLTask(const QString &text);
    bool analyzeSendAnswer(const QString &text);
    int failedSends() const { return failedSendCount; }

public slots:
    void slotGetTask();
    void slotSendAnswer(const QString &packageId, const QString &answer);
    void slotSendStoredAnswer(bool isRedirected = false);

signals:
    void sigTaskGet(qint64 id, const QString &task);
    void sigErrorInTask(const QString &errorText);
    void sigMsgForStatus(const QString &text);

private slots:
    void addTokenHeader();
    void sslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

private:
    struct Outcome
    {
        int status = 0;
        bool success = false;
        QByteArray body;
        QString errorString;
        QUrl url;
        QUrl redirectTarget;
    };

    Outcome exchange(const QNetworkRequest &request, const QByteArray &body, bool post, int timeoutMs);
    // The exchange, repeated after each 301 that may be followed; `beforeEach`
    // prepares the request for every attempt.
    Outcome exchangeFollowing(QNetworkRequest &request, const QByteArray &body, bool post, int timeoutMs,
                              const char *signature, const std::function<void()> &beforeEach);
    void logFailure(const Outcome &outcome) const;
    // A 301 is followed only within the same scheme, host and port, to a new URL.
    bool followable(const Outcome &outcome) const;
    QString storedAnswerPath() const;

    QNetworkRequest taskRequest;
    QNetworkRequest answerRequest;
    QNetworkRequest loginRequest;
    Settings settings;
    int failedSendCount = 0;
};

// The answer as the server takes it: URL-safe Base64 without "=".
QByteArray encodeAnswerBody(const QString &answer);
