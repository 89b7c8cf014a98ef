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

bool reserve(const QString &name)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/pellora-test-ports");
    QDir().mkpath(folder);
    const QByteArray lock = QFile::encodeName(QStringLiteral("%1/%2.lock").arg(folder, name));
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
        if (probe.listen(QHostAddress::Any, port) && reserve(QString::number(port)))
            return port;
    }
}

QString freeLoopbackAddress()
{
    QRandomGenerator *random = QRandomGenerator::global();
    for (;;) {
        // 127.0.0.x stays for the servers that listen on 127.0.0.1.
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(random->bounded(1, 255))
                                    .arg(random->bounded(0, 256))
                                    .arg(random->bounded(1, 255));
        if (reserve(QStringLiteral("address-") + address))
            return address;
    }
}

bool holdFixedPort(quint16 port)
{
    return waitUntil([port] { return reserve(QString::number(port)); }, fixedPortWaitMs);
}
