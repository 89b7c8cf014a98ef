/*
 * Queues FTP commands and runs them one at a time as a small state machine over the control
 * connection. enqueue() stores a command, startNext() takes it and sends its first line, and
 * handleReply() moves it on with the server's replies until finish() reports it and schedules the
 * next. Transfers also open a passive data socket, whose slots share step_, transferReplyDone_ and
 * dataDone_ with the reply handling. Socket signals and zero timers drive it all, so an event loop
 * has to run in the object's thread.
 */
#include "qftp.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

QFtp::QFtp(QObject *parent)
    : QObject(parent)
    , control_(new QTcpSocket(this))
{
    qRegisterMetaType<QUrlInfo>();
    connect(control_, &QTcpSocket::hostFound, this, [this] { setState(Connecting); });
    connect(control_, &QTcpSocket::connected, this, &QFtp::controlConnected);
    connect(control_, &QTcpSocket::readyRead, this, &QFtp::controlReadyRead);
    connect(control_, &QTcpSocket::disconnected, this, &QFtp::controlClosed);
    connect(control_, &QAbstractSocket::errorOccurred, this,
            &QFtp::controlError);
}

QFtp::~QFtp()
{
    queue_.clear();
    // With this cleared and the socket's signals cut, the abort below cannot report a command out
    // of a half-destroyed object.
    running_ = false;
    dropDataSocket();
    control_->disconnect(this);
    control_->abort();
}

int QFtp::enqueue(Command command, const QString &a1, const QString &a2, QIODevice *dev)
{
    Pending p;
    p.id = ++nextId_;
    p.command = command;
    p.arg1 = a1;
    p.arg2 = a2;
    p.device = dev;
    queue_.enqueue(p);
    // Deferred to the event loop, so the caller has the id before commandFinished can carry it.
    // startNext() returns at once while another command runs, and finish() schedules it again.
    QTimer::singleShot(0, this, &QFtp::startNext);
    return p.id;
}

int QFtp::connectToHost(const QString &host, quint16 port)
{
    return enqueue(ConnectToHost, host, QString::number(port));
}

int QFtp::login(const QString &user, const QString &password)
{
    return enqueue(Login, user, password);
}

int QFtp::close()
{
    return enqueue(Close);
}

int QFtp::list(const QString &dir)
{
    return enqueue(List, dir);
}

int QFtp::cd(const QString &dir)
{
    return enqueue(Cd, dir);
}

int QFtp::get(const QString &file, QIODevice *dev, TransferType)
{
    return enqueue(Get, file, QString(), dev);
}

int QFtp::put(QIODevice *dev, const QString &file, TransferType)
{
    return enqueue(Put, file, QString(), dev);
}

int QFtp::remove(const QString &file)
{
    return enqueue(Remove, file);
}

int QFtp::mkdir(const QString &dir)
{
    return enqueue(Mkdir, dir);
}

void QFtp::abort()
{
    // Emptied before finish(), so the waiting commands never start; they get no commandFinished
    // either. Only the running one does, and a command queued by its slots starts later, after the
    // connection is gone.
    queue_.clear();
    finish(true, UnknownError, QStringLiteral("Aborted"));
    dropDataSocket();
    replyBuffer_.clear();
    multiLine_.clear();
    control_->abort();
    setState(Unconnected);
}

void QFtp::setState(State s)
{
    state_ = s;
}

void QFtp::send(const QByteArray &line)
{
    control_->write(line + "\r\n");
}

void QFtp::startNext()
{
    if (running_ || queue_.isEmpty())
        return;
    current_ = queue_.dequeue();
    running_ = true;
    error_ = NoError;
    errorString_.clear();
    step_ = 0;
    transferReplyDone_ = false;
    dataDone_ = false;
    listBuffer_.clear();

    // A line break in an argument would smuggle a second command.
    if (current_.arg1.contains(QRegularExpression("[\r\n]")) || current_.arg2.contains(QRegularExpression("[\r\n]"))) {
        finish(true, UnknownError, QStringLiteral("Invalid argument"));
        return;
    }
    if (current_.command == ConnectToHost) {
        if (control_->state() != QAbstractSocket::UnconnectedState) {
            finish(false);
            return;
        }
        replyBuffer_.clear();
        multiLine_.clear();
        setState(HostLookup);
        control_->connectToHost(current_.arg1, static_cast<quint16>(current_.arg2.toUInt()));
        return;
    }
    // Closing an absent connection counts as success, hence this check ahead of the general one
    // that fails with NotConnected.
    if (current_.command == Close && control_->state() != QAbstractSocket::ConnectedState) {
        setState(Unconnected);
        finish(false);
        return;
    }
    if (control_->state() != QAbstractSocket::ConnectedState) {
        finish(true, NotConnected, QStringLiteral("Not connected"));
        return;
    }
    switch (current_.command) {
    case Login:
        step_ = 1;
        send("USER " + current_.arg1.toUtf8());
        break;
    case Close:
        setState(Closing);
        send("QUIT");
        break;
    case Cd:
        send("CWD " + current_.arg1.toUtf8());
        break;
    case Remove:
        send("DELE " + current_.arg1.toUtf8());
        break;
    case Mkdir:
        send("MKD " + current_.arg1.toUtf8());
        break;
    case List:
    case Get:
    case Put:
        if ((current_.command != List) && !current_.device) {
            finish(true, UnknownError, QStringLiteral("No local file"));
            return;
        }
        // Transfers count their steps from here: 1 after TYPE I, 2 after PASV, 3 once the data
        // socket is connected and the transfer command sent, 4 once the server has announced the
        // transfer.
        step_ = 1;
        send("TYPE I");
        break;
    default:
        finish(true, UnknownError, QStringLiteral("Unknown command"));
    }
}

void QFtp::controlConnected()
{
    setState(Connecting); // connected at the TCP level; the greeting decides
}

void QFtp::controlReadyRead()
{
    replyBuffer_ += control_->readAll();
    int nl;
    // Only whole lines are handled; an incomplete rest waits in replyBuffer_ for the next read.
    // The lines "220-Hello" and "220 Ready" make one reply: the first sets multiLine_ to 220, the
    // second clears it and passes on 220 with "Ready".
    while ((nl = replyBuffer_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(replyBuffer_.left(nl)).trimmed();
        replyBuffer_.remove(0, nl + 1);
        if (line.size() < 3)
            continue;
        const QString code = line.left(3);
        const QChar sep = line.size() > 3 ? line.at(3) : QChar(' ');
        if (!multiLine_.isEmpty()) {
            // A multi-line reply ends with its code followed by a blank.
            if (code == multiLine_ && sep == ' ') {
                multiLine_.clear();
                handleReply(code.toInt(), line.mid(4));
            }
            continue;
        }
        bool isNumber = false;
        const int value = code.toInt(&isNumber);
        if (!isNumber)
            continue;
        if (sep == '-') {
            multiLine_ = code;
            continue;
        }
        handleReply(value, line.mid(4));
    }
}

void QFtp::handleReply(int code, const QString &text)
{
    if (!running_)
        return;
    // The first digit gives the kind: 150 is 1 (more follows), 226 is 2 (done), 331 is 3 (more
    // input wanted), 550 is 5 (refused).
    const int kind = code / 100;
    switch (current_.command) {
    case ConnectToHost:
        if (code == 220) {
            setState(Connected);
            finish(false);
        } else if (kind != 1) {
            finish(true, ConnectionRefused, text);
            control_->abort();
            setState(Unconnected);
        }
        return;
    case Login:
        if (step_ == 1 && (code == 331 || code == 332)) {
            step_ = 2;
            send("PASS " + current_.arg2.toUtf8());
        } else if (code == 230 || code == 202) {
            setState(LoggedIn);
            finish(false);
        } else {
            finish(true, UnknownError, text);
        }
        return;
    case Close:
        if (kind == 2) {
            // If the socket closes at once, controlClosed() has already finished the command and
            // the finish() below does nothing.
            control_->disconnectFromHost();
            setState(Unconnected);
            finish(false);
        } else {
            finish(true, UnknownError, text);
        }
        return;
    case Cd:
    case Remove:
    case Mkdir:
        if (kind == 2)
            finish(false);
        else if (kind != 1)
            finish(true, UnknownError, text);
        return;
    case List:
    case Get:
    case Put:
        if (kind >= 4) {
            finish(true, UnknownError, text);
            return;
        }
        if (step_ == 1 && kind == 2) {
            step_ = 2;
            send("PASV");
        } else if (step_ == 2 && code == 227) {
            openPassive(text);
        } else if (step_ == 3 && kind == 1) {
            step_ = 4;
            transferStep();
        } else if (step_ >= 3 && kind == 2) {
            // The final reply and the end of the data come over two connections, in either order.
            // A 226 that overtakes the last bytes only sets this flag, and dataClosed() then
            // finishes the command. For a Put this side closes the data connection, so the reply
            // alone decides.
            transferReplyDone_ = true;
            if (dataDone_ || current_.command == Put)
                finish(false);
        }
        return;
    default:
        return;
    }
}

void QFtp::openPassive(const QString &text)
{
    static const QRegularExpression re("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)");
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        finish(true, UnknownError, QStringLiteral("Bad passive mode answer: ") + text);
        return;
    }
    // The last two numbers are the port's high and low byte: 19,137 gives 19 * 256 + 137 = 5001.
    const quint16 port = static_cast<quint16>(m.captured(5).toUInt() * 256 + m.captured(6).toUInt());
    dropDataSocket();
    data_ = new QTcpSocket(this);
    connect(data_, &QTcpSocket::connected, this, &QFtp::dataConnected);
    connect(data_, &QTcpSocket::readyRead, this, &QFtp::dataReadyRead);
    connect(data_, &QTcpSocket::disconnected, this, &QFtp::dataClosed);
    connect(data_, &QAbstractSocket::errorOccurred, this,
            &QFtp::dataError);
    // The data connection goes to the host we already talk to, whatever
    // address the answer names.
    data_->connectToHost(control_->peerAddress(), port);
}

void QFtp::dataConnected()
{
    step_ = 3;
    switch (current_.command) {
    case List:
        send(current_.arg1.isEmpty() ? QByteArray("LIST") : "LIST " + current_.arg1.toUtf8());
        break;
    case Get:
        send("RETR " + current_.arg1.toUtf8());
        break;
    case Put:
        send("STOR " + current_.arg1.toUtf8());
        break;
    default:
        break;
    }
}

void QFtp::transferStep()
{
    if (current_.command != Put || !data_)
        return;
    if (!current_.device) {
        finish(true, UnknownError, QStringLiteral("No local file"));
        return;
    }
    // Reached only after the server's go-ahead. The whole file is read into memory;
    // disconnectFromHost() closes once the written bytes are sent, and that close tells the server
    // the file has ended.
    data_->write(current_.device->readAll());
    data_->disconnectFromHost();
}

void QFtp::dataReadyRead()
{
    if (!data_ || !running_)
        return;
    const QByteArray bytes = data_->readAll();
    if (current_.command == Get && current_.device)
        current_.device->write(bytes);
    else if (current_.command == List)
        listBuffer_ += bytes;
}

void QFtp::dataClosed()
{
    if (!running_ || current_.command == Put)
        return;
    // Picks up bytes that arrived along with the close, before the data counts as complete.
    dataReadyRead();
    dataDone_ = true;
    if (current_.command == List) {
        const QDateTime now = QDateTime::currentDateTime();
        for (const QByteArray &raw : listBuffer_.split('\n')) {
            // Lines that fromListLine() cannot read, such as "total 12", are skipped. The entries
            // go out before finish(), so they reach the receiver ahead of commandFinished.
            const QUrlInfo info = QUrlInfo::fromListLine(QString::fromUtf8(raw).remove('\r'), now);
            if (info.isValid())
                emit listInfo(info);
        }
    }
    if (transferReplyDone_)
        finish(false);
}

void QFtp::dataError()
{
    // The server closing its end is how a download normally ends, and dataClosed() deals with
    // that.
    if (data_ && data_->error() != QAbstractSocket::RemoteHostClosedError)
        finish(true, UnknownError, data_->errorString());
}

void QFtp::dropDataSocket()
{
    if (!data_)
        return;
    // Signals are cut first, since abort() would otherwise run dataClosed(). Deletion is deferred
    // because this can be called from one of the socket's own signals.
    data_->disconnect(this);
    data_->abort();
    data_->deleteLater();
    data_ = nullptr;
}

void QFtp::controlError()
{
    const auto err = control_->error();
    // Reports failed connection attempts only; a connection lost later is reported by
    // controlClosed().
    if (running_ && current_.command == ConnectToHost) {
        finish(true, err == QAbstractSocket::HostNotFoundError ? HostNotFound : ConnectionRefused,
               control_->errorString());
        setState(Unconnected);
    }
}

void QFtp::controlClosed()
{
    dropDataSocket();
    if (running_) {
        // A server may hang up on QUIT without a reply, so this end counts as success.
        if (current_.command == Close)
            finish(false);
        else
            finish(true, NotConnected, QStringLiteral("Connection closed by the server"));
    }
    setState(Unconnected);
}

void QFtp::finish(bool failed, Error err, const QString &text)
{
    // A started command may be ended from several places; the later calls stop here, so it reports
    // once.
    if (!running_)
        return;
    running_ = false;
    if (failed) {
        error_ = err;
        errorString_ = text;
    }
    if (current_.command == List || current_.command == Get || current_.command == Put)
        dropDataSocket();
    emit commandFinished(current_.id, failed);
    // Cleared after the signal, because receivers read currentCommand() in their slots.
    current_ = Pending();
    QTimer::singleShot(0, this, &QFtp::startNext);
}
