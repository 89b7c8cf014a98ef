#include "stopsignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the event loop.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing to do when the pipe is full: a stop is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qWarning().noquote() << "Сигналы остановки не перехватываются:" << std::strerror(errno);
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::received);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : stopSignals)
        ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals()
{
    // From here on a signal ends the process the default way again.
    for (int number : stopSignals)
        std::signal(number, SIG_DFL);
    if (signalPipe[0] >= 0) {
        delete notifier_;
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void StopSignals::received()
{
    unsigned char byte = 0;
    while (::read(signalPipe[1], &byte, 1) == 1)
        qWarning().noquote() << QStringLiteral("Получен сигнал %1 (%2): завершение работы")
                                    .arg(int(byte))
                                    .arg(QString::fromLocal8Bit(strsignal(byte)));
    QCoreApplication::quit();
}
