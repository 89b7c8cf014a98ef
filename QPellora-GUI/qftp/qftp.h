#pragma once
// A small FTP client: commands are queued and run one after another over one
// control connection; transfers use passive mode. Every command ends with
// commandFinished(id, error); a listing reports its entries through listInfo
// before that.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include "qurlinfo.h"

class QIODevice;
class QTcpSocket;

class QFtp : public QObject
{
    Q_OBJECT
public:
    enum State { Unconnected, HostLookup, Connecting, Connected, LoggedIn, Closing };
    enum Error { NoError, UnknownError, HostNotFound, ConnectionRefused, NotConnected };
    enum Command { None, ConnectToHost, Login, Close, List, Cd, Get, Put, Remove, Mkdir };
    enum TransferType { Binary, Ascii };

    explicit QFtp(QObject *parent = nullptr);
    ~QFtp() override;

    int connectToHost(const QString &host, quint16 port = 21);
    int login(const QString &user, const QString &password);
    int close();
    int list(const QString &dir = QString());
    int cd(const QString &dir);
    int get(const QString &file, QIODevice *dev, TransferType type = Binary);
    int put(QIODevice *dev, const QString &file, TransferType type = Binary);
    int remove(const QString &file);
    int mkdir(const QString &dir);
    // Drops the pending commands and the connection; the running command
    // finishes with an error.
    void abort();

    State state() const { return state_; }
    Command currentCommand() const { return current_.command; }
    Error error() const { return error_; }
    QString errorString() const { return errorString_; }

signals:
    void commandFinished(int id, bool error);
    void listInfo(const QUrlInfo &info);

private slots:
    void controlConnected();
    void controlReadyRead();
    void controlError();
    void controlClosed();
    void dataConnected();
    void dataReadyRead();
    void dataClosed();
    void dataError();
    void startNext();

private:
    struct Pending
    {
        int id = 0;
        Command command = None;
        QString arg1;
        QString arg2;
        QPointer<QIODevice> device;
    };

    int enqueue(Command command, const QString &a1 = QString(), const QString &a2 = QString(),
                QIODevice *dev = nullptr);
    void setState(State s);
    void send(const QByteArray &line);
    void handleReply(int code, const QString &text);
    void openPassive(const QString &text);
    void transferStep();
    void finish(bool failed, Error err = UnknownError, const QString &text = QString());
    void dropDataSocket();

    QTcpSocket *control_;
    QTcpSocket *data_ = nullptr;
    QQueue<Pending> queue_;
    Pending current_;
    bool running_ = false;
    int nextId_ = 0;
    State state_ = Unconnected;
    Error error_ = NoError;
    QString errorString_;
    QByteArray replyBuffer_;
    QString multiLine_; // code of a multi-line reply under way
    int step_ = 0;
    bool transferReplyDone_ = false;
    bool dataDone_ = false;
    QByteArray listBuffer_;
};
