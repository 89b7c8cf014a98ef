#pragma once
// The register road measured from outside, against the Vaviza-M emulator:
// the device server over loopback TCP and over a pseudo-terminal, the
// operator program's HTTP interface, and what the processes cost at rest.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "benchtable.h"
#include "operatorinstallation.h"
#include "serverinstallation.h"
#include "vavizaemulator.h"

struct RoadOptions {
    int repeat = 200;          // round trips and HTTP tasks
    int receipts = 200;        // 20-position receipts
    int idleSeconds = 30;
    int memoryRequests = 1000;
};

class RoadBench
{
public:
    explicit RoadBench(const RoadOptions &options);
    ~RoadBench();

    // Each returns an empty text, or why it could not run.
    QString roundTrips(BenchTable &table);
    QString receipt(BenchTable &table);
    QString httpTasks(BenchTable &table);
    QString idleAndMemory(BenchTable &table);

private:
    struct Server {
        std::unique_ptr<vavizaemu::Emulator> emulator;
        std::unique_ptr<ServerInstallation> install;
        quint16 port = 0;
    };
    // The device server with the Vaviza-M plug-in dialling a fresh emulator
    // on TCP, or on a pseudo-terminal.
    QString startServer(Server &server, bool pty);
    QString startOperator();
    Samples deviceRequests(const char *name, const QByteArray &element, int count);

    RoadOptions options_;
    Server tcp_;
    Server pty_;
    std::unique_ptr<vavizaemu::Emulator> operatorEmulator_;
    QTemporaryDir operatorRoot_;
    std::unique_ptr<OperatorInstallation> operator_;
    quint16 httpPort_ = 0;
    double statusRoundTripMs_ = 0;
};
