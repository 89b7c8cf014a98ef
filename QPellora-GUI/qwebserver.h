#pragma once
// The local HTTP interface: each request becomes a task file in the work
// folder; the answer file the task engine writes for it becomes the reply.

#include <QAtomicInt>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

class QHttpServer;
class QHttpRequest;
class QHttpResponse;

class QWebServer : public QThread
{
    Q_OBJECT
public:
    struct Config
    {
        bool enabled = false;                            // AJAX/isAjaxApiEnabled
        QHostAddress address = QHostAddress::LocalHost; // AJAX/listenAddress
        quint16 port = 8888;                             // AJAX/vAjaxPort
        QString workFolder;                              // Connect/path
        int answerTimeoutSec = 300;                      // AJAX/answerTimeOut
        // A task the engine has taken is waited for this much longer: it may
        // be printing, and a client that retried would print it twice.
        int takenTaskWaitMs = 390000;
    };

    explicit QWebServer(const Config &config, QObject *parent = nullptr);
    ~QWebServer() override;

    // Set by a request to the control path; read and cleared by the engine.
    bool takeWebApiRequestFlag() { return webApiRequest_.fetchAndStoreOrdered(0) != 0; }
    bool isListening() const;
    quint16 serverPort() const;
    // The engine has written an answer file: it is delivered at once. Safe
    // from any thread.
    void answerWritten();

public slots:
    void slotSendAnswerToClient(quint64 id, const QString &answer);
    void incomingRequest(QHttpRequest *request, QHttpResponse *response);

signals:
    void sigIntSendAnswer(quint64 id, const QByteArray &answer);
    // A task file is ready in the work folder.
    void sigTaskWritten();

protected:
    void run() override;

private:
    quint64 nextRequestId();
    void deliverAnswerFiles();

    QHttpServer *server_ = nullptr;
    quint64 lastRequestId_ = 0;
    QAtomicInt webApiRequest_ {0};
    Config config_;
    QSemaphore answers_;
};

// One waiting request: collects the body, writes the task file and answers
// when the answer with its id arrives.
class QWebResponder : public QObject
{
    Q_OBJECT
public:
    QWebResponder(quint64 id, QHttpRequest *request, QHttpResponse *response,
                  const QString &workFolder, int answerTimeoutSec, int takenTaskWaitMs);
    ~QWebResponder() override;

    QString taskFileName() const;

public slots:
    void accumulate(const QByteArray &piece);
    void reply(quint64 id, const QByteArray &answer);

signals:
    void taskWritten();

private slots:
    void requestComplete();
    void answerTimedOut();

private:
    QPointer<QHttpRequest> request_;
    QPointer<QHttpResponse> response_;
    quint64 id_;
    QString workFolder_;
    QByteArray body_;
    bool formEncoded_;
    bool taken_ = false;
    int takenTaskWaitMs_;
    QTimer answerTimer_;
};

// The headers every reply of the interface carries (web pages rely on them).
void sendWithCrossOriginHeaders(QHttpResponse *response, int status, const QByteArray &body);

// Form-field decoding of the interface: percent escapes, and "+" as a blank
// when the body is form-encoded.
QString decodeFormComponent(const QByteArray &part, bool plusIsBlank);
