#include "freeport.h"

#include "waituntil.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int firstPort = 21000; // clear of the device server's default 20000
constexpr int lastPort = 32000;  // below the ephemeral range (32768 on)
// A holder of a fixed port may run a whole test of several server starts.
constexpr int fixedPortWaitMs = 4 * kBoundedWaitMs;

bool reserve(quint16 port)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/pellora-test-ports");
    QDir().mkpath(folder);
    const QByteArray lock = QFile::encodeName(QStringLiteral("%1/%2.lock").arg(folder).arg(port));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true; // the descriptor stays open: the lock lasts as long as the process
}

} // namespace

quint16 freePort()
{
    for (;;) {
        const auto port = quint16(QRandomGenerator::global()->bounded(firstPort, lastPort));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port) && reserve(port))
            return port;
    }
}

bool holdFixedPort(quint16 port)
{
    return waitUntil([port] { return reserve(port); }, fixedPortWaitMs);
}
