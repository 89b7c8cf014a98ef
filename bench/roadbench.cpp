/*
 * Times requests on their way through the device server and the operator program, and sets each
 * figure beside the cost of the layers below. One device server talks to its emulator over TCP,
 * another over a pseudo-terminal, and the operator program has an emulator of its own. roundTrips
 * must run before httpTasks, which takes the stored status median as its reference, and both must
 * run before idleAndMemory, which watches the processes they started. The steps return an empty
 * string on success and the reason on failure; the figures go into the BenchTable.
 */
#include "roadbench.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "freeport.h"
#include "roadclient.h"
#include "temproot.h"
#include "vaviza/kkmplugin.h"
#include "vavizaclient.h"
#include "waituntil.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int StartBoundMs = 60000;
constexpr int ReceiptItems = 20;
constexpr int PtyBaud = 115200;
constexpr int BitsPerByte = 10; // start, 8 data, stop
constexpr uint32_t OperatorPassword = 30;
// What the link layer spends on purpose per exchange: before ENQ, after an answer.
constexpr int PacingPerExchangeMs = KkmPluginDevice::EnqLeadMs + KkmPluginDevice::AnswerTakenPauseMs;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString loopbackAddress()
{
    return QStringLiteral("127.%1.%2.%3")
        .arg(QRandomGenerator::global()->bounded(1, 250))
        .arg(QRandomGenerator::global()->bounded(1, 250))
        .arg(QRandomGenerator::global()->bounded(2, 250));
}

// Sends back what it received, once the whole request is in; closes.
class EchoServer
{
public:
    // The port is left at zero, so the kernel picks a free one and getsockname reads it back. The
    // socket listens before the thread starts, so a client may connect as soon as the constructor
    // returns.
    explicit EchoServer(int requestSize) : size_(requestSize)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        ::bind(fd_, reinterpret_cast<sockaddr *>(&at), sizeof at);
        ::listen(fd_, 16);
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&at), &length);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoServer()
    {
        // A connection that closes at once lets the accept return.
        stopping_ = true;
        // The flag has to be set before this connection is made. Otherwise the loop could test it
        // too early, go back into accept and leave the join waiting.
        const int fd = connectLoopback(port_);
        if (fd >= 0)
            ::close(fd);
        thread_.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }

private:
    void serve()
    {
        while (!stopping_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                break;
            // The request may come in pieces; echoing only after size_ bytes makes the client wait
            // for the full transfer both ways.
            const QByteArray got = receive(client, [&](const QByteArray &b) { return b.size() >= size_; });
            sendAll(client, got);
            ::close(client);
        }
    }

    int fd_ = -1;
    int size_;
    quint16 port_ = 0;
    // Written by the destroying thread and read by the serving one.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Host bytes ENQ outside frames: each was preceded by the link's lead pause.
int enquiries(const vavizaemu::Bytes &received)
{
    int count = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        if (received[i] == vavizaemu::STX && i + 1 < received.size())
            i += size_t(received[i + 1]) + 2;
        else if (received[i] == vavizaemu::ENQ)
            ++count;
    }
    return count;
}

struct ProcessCost {
    double cpuSeconds = 0;
    double rssMb = 0;
};

// Reads one snapshot from /proc. CPU time is the total since the process started, so a load figure
// needs the difference of two snapshots. What can't be read stays zero.
ProcessCost processCost(qint64 pid)
{
    ProcessCost cost;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The program name stands in parentheses and may itself hold spaces or brackets, so the
        // split begins after the last closing one. The first element is then field 3, which puts
        // field 14 at index 11.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // utime and stime, the 14th and 15th fields of the line.
        if (f.size() > 12)
            cost.cpuSeconds = double(f[11].toLongLong() + f[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &l : status.readAll().split('\n')) {
            if (l.startsWith("VmRSS:"))
                cost.rssMb = l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return cost;
}

} // namespace

RoadBench::RoadBench(const RoadOptions &options) : options_(options) {}

RoadBench::~RoadBench() = default;

// The order matters: the emulator starts first because the configuration needs its address or pty
// path, and the configuration must be written before the server process starts. The emulator and
// the installation stay in the Server passed in, so they outlive this call.
QString RoadBench::startServer(Server &server, bool pty)
{
    vavizaemu::RegisterState state;
    state.startSession();
    server.emulator = std::make_unique<vavizaemu::Emulator>(state);
    const QString address = loopbackAddress();
    if (!(pty ? server.emulator->startPty() : server.emulator->startTcp(address.toStdString())))
        return QString::fromStdString(server.emulator->error());
    server.install = std::make_unique<ServerInstallation>();
    server.install->copyPlugin(builtBinaryDir() + "/libplugin_vaviza_qpellora.so", "libplugin_vaviza_qpellora.so");
    server.port = freePort();
    const QString connection = pty ? QStringLiteral("portName=\"%1\" boudrate=\"%2\"")
                                         .arg(QString::fromStdString(server.emulator->ptyPath()))
                                         .arg(PtyBaud)
                                   : QStringLiteral("IPAddress=\"%1\"").arg(address);
    server.install->writeConfig(QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection %2/></QPelloraConfig>")
                                    .arg(server.port)
                                    .arg(connection));
    server.install->discardOutput();
    server.install->start();
    const quint16 port = server.port;
    // An open port is not enough: the server counts as started only once it answers a status
    // request well, so start-up time stays out of the measurements.
    if (!waitUntil([port] { return answeredWell(exchangeOnce(port, envelope("<getDeviceStatus/>"))); },
                   StartBoundMs))
        return QStringLiteral("the device server does not answer: ") + server.install->output();
    return QString();
}

// Sends to the TCP device server, so startServer must have succeeded for tcp_. The envelope is
// built once, outside the timed span.
Samples RoadBench::deviceRequests(const char *name, const QByteArray &element, int count)
{
    Samples s{name};
    const QByteArray request = envelope(element);
    for (int i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        exchangeOnce(tcp_.port, request);
        s.add(msSince(start));
    }
    return s;
}

QString RoadBench::roundTrips(BenchTable &table)
{
    const QString failed = startServer(tcp_, false);
    if (!failed.isEmpty())
        return failed;

    // The emulator alone: a second one, same state, spoken to by a bare host.
    vavizaemu::RegisterState state;
    // Prepared in the same way as in startServer, so that both emulators begin alike.
    state.startSession();
    vavizaemu::Emulator alone(state);
    const QString address = loopbackAddress();
    VavizaClient host;
    if (!alone.startTcp(address.toStdString()) || !host.connectTcp(address.toStdString(), vavizaemu::kDefaultTcpPort))
        return QStringLiteral("the baseline emulator does not start");

    struct Request {
        const char *name;
        QByteArray element;
        uint16_t code;
        VavizaClient::Bytes data;
    };
    // Each entry holds one request in two forms: the element for the device server, and the
    // command code with its data for the bare host. Both forms must ask for the same thing, such
    // as the amount 100 in CashIn, or the comparison means nothing.
    const Request requests[] = {
        {"getDeviceStatus", "<getDeviceStatus/>", 0x11, {}},
        {"CashIn", "<CashIn Summa=\"100\"/>", 0x50, le(100, 5)},
    };
    for (const Request &r : requests) {
        const QByteArray request = envelope(r.element);
        Samples echo{std::string("bare TCP echo, ") + r.name + " bytes"};
        {
            // Lives only for this block, so its thread has ended before the next series is timed.
            // It gets the exact request size, as it answers only when that many bytes are in.
            EchoServer server(int(request.size()));
            for (int i = 0; i < options_.repeat; ++i) {
                const Clock::time_point start = Clock::now();
                exchangeOnce(server.port(), request);
                echo.add(msSince(start));
            }
        }
        Samples emulator{std::string("emulator alone, ") + r.name + " exchange"};
        for (int i = 0; i < options_.repeat; ++i) {
            const Clock::time_point start = Clock::now();
            host.command(r.code, OperatorPassword, r.data);
            emulator.add(msSince(start));
        }
        const Samples server = deviceRequests((std::string(r.name) + " via device server (TCP)").c_str(),
                                              r.element, options_.repeat);
        table.reference(echo);
        table.reference(emulator);
        // The pacing is added once, which fits a request that costs the device server a single
        // exchange with the register.
        table.row(server, "emulator alone + pacing " + std::to_string(PacingPerExchangeMs) + " ms",
                  emulator.median() + PacingPerExchangeMs);
        table.row(server, "bare TCP echo", echo.median());
        // Kept for httpTasks, which compares its task with this round trip.
        if (r.code == 0x11)
            statusRoundTripMs_ = server.median();
    }
    return QString();
}

// Times whole receipts of 22 requests: the opening, 20 sales and the closing. The limit is worked
// out anew for each receipt from the traffic the emulator saw, so repeated enquiries or extra
// commands raise it too.
QString RoadBench::receipt(BenchTable &table)
{
    const QString failed = startServer(pty_, true);
    if (!failed.isEmpty())
        return failed;
    QList<QByteArray> requests{"<OpenCheck operator=\"Кассир\" type=\"Sale\"/>"};
    for (int i = 1; i <= ReceiptItems; ++i)
        requests << QStringLiteral("<Sale Text=\"Товар %1\" Price=\"1000\" Amount=\"1000\" Group=\"1\" "
                                   "Tax1=\"1\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\"/>")
                        .arg(i)
                        .toUtf8();
    // The cash equals the sum of the prices, 20 x 1000 = 20000, and follows ReceiptItems if that
    // changes.
    requests << QByteArray("<CloseCheck SummaCash=\"") + QByteArray::number(ReceiptItems * 1000) + "\"/>";

    Samples measured{"20-position receipt via device server (pty 115200)"};
    Samples limit{"link time + pacing"};
    int refused = 0;
    for (int n = 0; n < options_.receipts; ++n) {
        // Without this the byte and command counts below would also include the earlier receipts.
        pty_.emulator->clearJournal();
        const Clock::time_point start = Clock::now();
        for (const QByteArray &element : requests)
            refused += answeredWell(exchangeOnce(pty_.port, envelope(element))) ? 0 : 1;
        measured.add(msSince(start));
        const vavizaemu::Bytes in = pty_.emulator->received();
        // Bytes in both directions count, as if they never overlapped: 1152 bytes x 10 bits at
        // 115200 baud take 100 ms.
        const double wireMs = double(in.size() + pty_.emulator->sent().size()) * BitsPerByte * 1000 / PtyBaud;
        // The lead pause is counted per ENQ received, the pause after an answer per command,
        // because the two numbers may differ.
        const double pacingMs = enquiries(in) * KkmPluginDevice::EnqLeadMs
            + double(pty_.emulator->commands().size()) * KkmPluginDevice::AnswerTakenPauseMs;
        limit.add(wireMs + pacingMs);
    }
    table.row(measured, "link time (bytes x 10 / baud) + pacing; emulator delays 0", limit.median());
    // A median of 1100 ms against a limit of 1000 ms gives 10 %; adding 0.5 before the cast rounds
    // a positive value to the nearest whole number.
    table.note("Receipt: software overhead over link time + pacing = "
               + std::to_string(int((measured.median() / limit.median() - 1) * 100 + 0.5)) + " % (median); "
               + std::to_string(refused) + " requests not answered with code 0.");
    return QString();
}

// Sets up a separate chain: an emulator, a device server installed for the operator program, and
// the program itself with its HTTP port. The emulator must be listening before the program starts,
// and the ports must be chosen before configure writes them.
QString RoadBench::startOperator()
{
    vavizaemu::RegisterState state;
    state.startSession();
    operatorEmulator_ = std::make_unique<vavizaemu::Emulator>(state);
    const QString address = loopbackAddress();
    if (!operatorEmulator_->startTcp(address.toStdString()))
        return QString::fromStdString(operatorEmulator_->error());
    operator_ = std::make_unique<OperatorInstallation>(operatorRoot_.path());
    const quint16 serverPort = freePort();
    httpPort_ = freePort();
    if (!operator_->installDeviceServer(serverPort, address))
        return QStringLiteral("the device server cannot be installed");
    operator_->configure(serverPort, httpPort_);
    operator_->start();
    const quint16 port = httpPort_;
    // Two waits, since HTTP may answer before the device behind it does; only a reply with d;0;
    // shows that a task gets through.
    if (!operator_->waitForHttp(StartBoundMs)
        || !waitUntil([port] { return httpPost(port, "d;\n").contains("d;0;"); }, StartBoundMs))
        return QStringLiteral("the operator program does not answer: ") + operator_->output();
    return QString();
}

// Starts the operator program and leaves it running for idleAndMemory. The reference is the status
// median from roundTrips, so the gap between the two is what the program and its HTTP layer add.
QString RoadBench::httpTasks(BenchTable &table)
{
    const QString failed = startOperator();
    if (!failed.isEmpty())
        return failed;
    Samples tasks{"HTTP task \"d;\" via operator program"};
    for (int i = 0; i < options_.repeat; ++i) {
        const Clock::time_point start = Clock::now();
        httpPost(httpPort_, "d;\n");
        tasks.add(msSince(start));
    }
    table.row(tasks, "its device round trip (getDeviceStatus via device server)", statusRoundTripMs_);
    return QString();
}

QString RoadBench::idleAndMemory(BenchTable &table)
{
    if (!tcp_.install || !operator_)
        return QStringLiteral("the processes are not running");
    // The list is taken once, so the indexes of watched and before match in both measurements.
    const QList<qint64> operatorChildren = operator_->children();
    struct Watched {
        std::string name;
        qint64 pid;
    };
    std::vector<Watched> watched{{"device server", tcp_.install->process().processId()},
                                 {"operator program", operator_->process().processId()}};
    for (qint64 pid : operatorChildren)
        watched.push_back({"operator's device server", pid});

    std::vector<ProcessCost> before;
    for (const Watched &w : watched)
        before.push_back(processCost(w.pid));
    // Nothing is sent during this sleep, so the CPU time used meanwhile is the processes' own idle
    // work.
    std::this_thread::sleep_for(std::chrono::seconds(options_.idleSeconds));
    for (size_t i = 0; i < watched.size(); ++i) {
        Samples idle{watched[i].name + ": idle CPU over " + std::to_string(options_.idleSeconds) + " s", "%"};
        // The growth in CPU seconds as a share of the waiting time: 0.05 s over 10 s is 0.5 %,
        // just the goal. idleSeconds must be above zero, and a longer wait gives a finer figure
        // because the kernel counts in whole ticks.
        idle.add((processCost(watched[i].pid).cpuSeconds - before[i].cpuSeconds) * 100 / options_.idleSeconds);
        table.row(idle, "goal", 0.5);
    }

    // A new snapshot in the same array: the memory comparison starts here, after the idle wait.
    for (size_t i = 0; i < watched.size(); ++i)
        before[i] = processCost(watched[i].pid);
    // Only the load matters here, so the samples are dropped and the name is left empty. The
    // operator program then gets the same number of tasks.
    deviceRequests("", "<getDeviceStatus/>", options_.memoryRequests);
    for (int i = 0; i < options_.memoryRequests; ++i)
        httpPost(httpPort_, "d;\n");
    for (size_t i = 0; i < watched.size(); ++i) {
        Samples rss{watched[i].name + ": resident memory after " + std::to_string(options_.memoryRequests)
                        + " requests",
                    "MB"};
        // A single reading after the load; growth over the value before it shows memory the
        // process has kept.
        rss.add(processCost(watched[i].pid).rssMb);
        table.row(rss, "before them", before[i].rssMb);
    }
    return QString();
}
