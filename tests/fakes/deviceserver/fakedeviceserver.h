#pragma once
// A scripted stand-in for the device server on a loopback port.
//
// Like the real server it reads one request per connection until 100 ms
// bring nothing new; it records the request and answers as the next
// scripted reply says (canned, delayed, in pieces, closed without answer,
// silent; any bytes, XML or not). It runs on its own thread, so the client
// under test may block the calling thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class FakeDeviceServer
{
public:
    struct Reply {
        QList<QByteArray> pieces; // written in order
        int delayMs = 0;          // before the first piece
        int gapMs = 0;            // between two pieces
        bool close = true;        // close after the last piece; false: stay open and silent

        static Reply answer(const QByteArray &bytes);
        static Reply delayed(const QByteArray &bytes, int delayMs);
        static Reply inPieces(const QList<QByteArray> &pieces, int gapMs);
        static Reply closeWithoutAnswer();
        static Reply silence();
    };

    using Attributes = QList<QPair<QString, QString>>;

    // <ControlProtocol messageType="answer"><error id=.. text=../><command .../></ControlProtocol>
    static QByteArray answerDocument(int id, const QString &text, const QString &command = QString(),
                                     const Attributes &attributes = Attributes());

    // A loopback port on which nothing listens.
    static quint16 unusedPort();

    FakeDeviceServer();
    ~FakeDeviceServer();
    FakeDeviceServer(const FakeDeviceServer &) = delete;
    FakeDeviceServer &operator=(const FakeDeviceServer &) = delete;

    quint16 port() const;

    // Replies for the next connections, in order.
    void enqueue(const Reply &reply);
    // Reply once the script is used up (at first: a success answer without values).
    void setDefaultReply(const Reply &reply);

    // Requests received so far, one per connection, in arrival order.
    QList<QByteArray> requests() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
