/*
 * Ties a device server and an emulated register together through one randomly chosen loopback
 * address. The constructor writes that address and the server port into the configuration,
 * startEmulator hands the same address to the emulator, and startServer polls the port until it
 * accepts a connection.
 */
#include "vavizabench.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>

VavizaBench::VavizaBench()
    : address(QStringLiteral("127.0.%1.%2")
                  .arg(QRandomGenerator::global()->bounded(1, 250))
                  .arg(QRandomGenerator::global()->bounded(2, 250)))
{
    install.copyPlugin(QStringLiteral(VAVIZA_PLUGIN), "libplugin_vaviza_qpellora.so");
    install.writeConfig(
        QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection IPAddress=\"%2\"/></QPelloraConfig>")
            .arg(port)
            .arg(address));
}

QString VavizaBench::startEmulator(const vavizaemu::RegisterState &state)
{
    emulator = std::make_unique<vavizaemu::Emulator>(state);
    return emulator->startTcp(address.toStdString()) ? QString()
                                                     : QString::fromStdString(emulator->error());
}

QString VavizaBench::startServer()
{
    install.start();
    QElapsedTimer clock;
    clock.start();
    // Each turn tries a fresh socket. The time limit and the process state are looked at only
    // after a failed attempt, so a connection made late still counts.
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200))
            return QString();
        if (clock.elapsed() > 60000 || install.process().state() == QProcess::NotRunning)
            return QStringLiteral("the device server does not listen: ") + install.output();
        QThread::msleep(50);
    }
}
