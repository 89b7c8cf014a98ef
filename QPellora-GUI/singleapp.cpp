#include "singleapp.h"

#include <QFile>
#include <QTimer>

namespace {

constexpr int segmentSize = 5000;
constexpr int pollIntervalMs = 200;
constexpr int maxMessageBytes = 127; // one signed length byte
constexpr int maxStaleSegments = 16;

// A first instance that was killed leaves its segment behind with nobody
// attached; attaching and detaching removes it (and its key file), so a crash
// does not lock the program out until the next reboot. A live holder keeps it.
// The segment's system key comes from the key file's inode, so a key file that
// is missing, or made anew on an inode another dead segment's file had, must
// be checked too: the file is made first, and the check repeats for each new
// file until no segment answers to it.
void removeStaleSegments(const QString &key)
{
    for (int attempt = 0; attempt < maxStaleSegments; ++attempt) {
        QSharedMemory stale(key);
        QFile keyFile(stale.nativeKey());
        if (!keyFile.open(QIODevice::WriteOnly | QIODevice::Append) || !stale.attach())
            return;
        stale.detach();
        if (keyFile.exists())
            return; // a live instance holds it
    }
}

} // namespace

SingleApplication::SingleApplication(int &argc, char **argv, const QString &key)
    : QApplication(argc, argv)
{
    memory_.setKey(key);

    removeStaleSegments(key);

    if (memory_.create(segmentSize, QSharedMemory::ReadWrite)) {
        memory_.lock();
        static_cast<char *>(memory_.data())[0] = 0;
        memory_.unlock();
        anotherInstance_ = false;
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &SingleApplication::checkForMessage);
        timer->start(pollIntervalMs);
    } else if (memory_.attach(QSharedMemory::ReadWrite)) {
        anotherInstance_ = true;
    }
}

SingleApplication::~SingleApplication()
{
    if (memory_.isAttached())
        memory_.detach();
}

bool SingleApplication::sendMessage(const QString &message)
{
    if (!anotherInstance_)
        return false;
    const QByteArray bytes = message.toUtf8();
    if (bytes.isEmpty() || bytes.size() > maxMessageBytes)
        return false;

    memory_.lock();
    char *data = static_cast<char *>(memory_.data());
    const int size = qMin(memory_.size(), segmentSize);
    int at = 0;
    while (at < size && data[at] > 0)
        at += data[at] + 1;
    // Length byte, the text and the new end mark must all fit.
    const bool fits = at + bytes.size() + 2 <= size;
    if (fits) {
        data[at] = static_cast<char>(bytes.size());
        memcpy(data + at + 1, bytes.constData(), bytes.size());
        data[at + 1 + bytes.size()] = 0;
    }
    memory_.unlock();
    return fits;
}

void SingleApplication::checkForMessage()
{
    QStringList messages;
    memory_.lock();
    char *data = static_cast<char *>(memory_.data());
    const int size = qMin(memory_.size(), segmentSize);
    int at = 0;
    while (at < size && data[at] > 0) {
        const int length = qMin<int>(data[at], size - at - 1);
        messages << QString::fromUtf8(data + at + 1, int(qstrnlen(data + at + 1, length)));
        at += data[at] + 1;
    }
    if (size > 0)
        data[0] = 0;
    memory_.unlock();
    if (!messages.isEmpty())
        emit messageAvailable(messages);
}
