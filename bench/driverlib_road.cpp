// bench_driverlib_road: the register road with the driver-library plug-in,
// against the register model (link protocol 3) on loopback TCP: a status
// request, a cash-in and a 20-position receipt through the device server and
// through HTTP tasks of the operator program. Each figure stands beside its
// floor, taken in the same run: a bare host replays the bytes the driver
// exchanged for it on a fresh register model in the same state.
//   bench_driverlib_road [--repeat N] [--receipts N]

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "benchtable.h"
#include "freeport.h"
#include "linkreplay.h"
#include "operatorinstallation.h"
#include "roadclient.h"
#include "serverinstallation.h"
#include "waituntil.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProtocol = 2;  // the driver's setting for link protocol 3, the plug-in's default
constexpr int kModel = 27;    // what the register names itself, as the emulator program does
// Bounds each wait separately; the HTTP road waits twice in a row, so its start may take up to two
// bounds.
constexpr int kStartBoundMs = 60000;
// Sizes both the receipts and their totals, so the sum paid follows when this changes.
constexpr int kPositions = 20;
constexpr const char *kPluginName = "libplugin_ovra54_qpellora.so";

struct Options {
    int repeat = 50;
    int receipts = 10;
};

// The register at the end of one road, its conversation recorded.
class RecordedRegister
{
public:
    // Each member is built on the one before it: the recording wraps the line, and the register
    // talks through the recording.
    RecordedRegister() : recorded_(line_), register_(kProtocol, recorded_, kModel) {}
    QString attributes() const
    {
        return QStringLiteral("IPAddress=\"127.0.0.1\" IPPort=\"%1\" protocol=\"3\"").arg(line_.port());
    }
    RecordedLink &link() { return recorded_; }

private:
    // The declaration order matters: members are constructed in this order and destroyed in
    // reverse, so the register goes before the links it refers to.
    regnemu::TcpLink line_;
    RecordedLink recorded_;
    EmulatedRegister register_;
};

// The samples of one figure: the wall time of each and where its bytes lie.
struct Figure {
    std::string name;
    // Entry i here and entry i of the ranges describe the same sample; report pairs them by index.
    std::vector<double> wallMs;
    std::vector<TurnRange> ranges;
    // Samples with a bad answer are counted here, yet their times stay in the figure; a note in
    // the table tells the reader.
    int refused = 0;
};

// Runs `request` as one sample of the figure; it says whether every answer was good.
void sample(RecordedLink &link, Figure &figure, const std::function<bool()> &request)
{
    TurnRange range;
    // The marks before and after the request delimit the register traffic it caused, so the replay
    // can time the same bytes.
    range.from = link.mark();
    const Clock::time_point start = Clock::now();
    figure.refused += request() ? 0 : 1;
    // The clock is read before the closing mark is taken, so the bookkeeping does not count as
    // request time.
    figure.wallMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    range.to = link.mark();
    figure.ranges.push_back(range);
}

// Every figure of one road beside its floor.
bool report(const char *road, RecordedLink &link, std::vector<Figure> &figures, BenchTable &table)
{
    // The ranges of all figures are replayed in one pass: with the default counts 50 + 50 + 10
    // samples give 110 ranges.
    std::vector<TurnRange> ranges;
    for (const Figure &f : figures)
        ranges.insert(ranges.end(), f.ranges.begin(), f.ranges.end());
    // Puts the samples in the order in which they occurred in the conversation; the floors are
    // read back by position in this sorted list.
    std::sort(ranges.begin(), ranges.end(), [](const TurnRange &a, const TurnRange &b) { return a.from < b.from; });
    std::vector<double> replayed;
    int differing = 0;
    std::string error;
    // The whole conversation is handed over, not just the sampled ranges, because turns outside
    // them, such as opening the shift, also shape the register's state.
    if (!replayFloors(kProtocol, kModel, link.turns(), ranges, replayed, differing, error)) {
        std::fprintf(stderr, "%s: the replay stopped: %s\n", road, error.c_str());
        return false;
    }
    for (const Figure &f : figures) {
        Samples wall{f.name + " via " + road}, floor{f.name + ", floor"},
            share{f.name + " via " + road + ", beyond the floor", "%"};
        for (size_t i = 0; i < f.ranges.size(); ++i) {
            // Finds the sample's place in the sorted list by its start mark, which is also the
            // index of its floor.
            const size_t at = size_t(std::find_if(ranges.begin(), ranges.end(),
                                                  [&](const TurnRange &r) { return r.from == f.ranges[i].from; }) -
                                     ranges.begin());
            const double floorMs = replayed[at];
            wall.add(f.wallMs[i]);
            floor.add(floorMs);
            // The extra time as a share of the floor: 50 ms against a floor of 40 ms gives 25 %. A
            // floor of zero gives 0 rather than a division by zero.
            share.add(floorMs > 0 ? 100 * (f.wallMs[i] - floorMs) / floorMs : 0);
        }
        table.reference(floor);
        table.row(wall, "floor (bare host replay)", floor.median());
        table.reference(share);
        if (f.refused > 0)
            table.note(f.name + " via " + road + ": " + std::to_string(f.refused) + " samples not answered with code 0");
    }
    // Differing bytes do not fail the road; the note lets the reader judge how far the floor can
    // be compared.
    if (differing > 0)
        table.note(std::string(road) + ": " + std::to_string(differing) +
                   " register answers of the replay had the right length but other bytes");
    return true;
}

QByteArray saleElement(int i)
{
    // The number makes each position's text different, while price and amount stay the same, so
    // the receipt total is a plain multiple.
    return QStringLiteral("<Sale Text=\"Товар %1\" Price=\"1000\" Amount=\"1000\" Group=\"1\" "
                          "Tax1=\"1\" Tax2=\"0\" Tax3=\"0\" Tax4=\"0\"/>")
        .arg(i)
        .toUtf8();
}

// Starts a device server against a recorded register, waits for a good status answer, opens the
// shift, then takes the three figures one after another. An empty result means success, otherwise
// it is the reason for the failure.
QString deviceServerRoad(const Options &o, BenchTable &table)
{
    // Declared before the server, so it is destroyed after it and the server's register does not
    // vanish first.
    RecordedRegister reg;
    ServerInstallation server;
    server.copyPlugin(QStringLiteral(PLUGIN_FILE), QLatin1String(kPluginName));
    server.copyPlugin(QStringLiteral(REGN_FILE), QStringLiteral("bins/linux-x64/libregn.so"));
    const quint16 port = freePort();
    // The plug-in name here must equal the name it was copied under above, and the attributes
    // carry the port of the recorded register.
    server.writeConfig(QStringLiteral("<QPelloraConfig tcpPort=\"%1\"><connection pluginLibrary=\"%2\" %3/></QPelloraConfig>")
                           .arg(port)
                           .arg(QLatin1String(kPluginName), reg.attributes()));
    server.discardOutput();
    server.start();
    const auto ask = [port](const QByteArray &element) { return answeredWell(exchangeOnce(port, envelope(element))); };
    // The server needs time to come up, so the status request is repeated until it is answered
    // well. After a timeout one more exchange supplies the reply for the error text.
    if (!waitUntil([&] { return ask("<getDeviceStatus/>"); }, kStartBoundMs))
        return QStringLiteral("the device server with the driver-library plug-in does not answer: ") +
               QString::fromUtf8(exchangeOnce(port, envelope("<getDeviceStatus/>")));
    // The shift is opened once, outside the figures: its prescribed waits are no road's.
    ask("<OpenSession/>");

    std::vector<Figure> figures{{"getDeviceStatus", {}, {}, 0}, {"CashIn", {}, {}, 0},
                                {std::to_string(kPositions) + "-position receipt", {}, {}, 0}};
    for (int i = 0; i < o.repeat; ++i)
        sample(reg.link(), figures[0], [&] { return ask("<getDeviceStatus/>"); });
    for (int i = 0; i < o.repeat; ++i)
        sample(reg.link(), figures[1], [&] { return ask("<CashIn Summa=\"100\"/>"); });
    for (int n = 0; n < o.receipts; ++n) {
        // One sample is the whole receipt: opening, 20 positions and closing, 22 requests in all.
        sample(reg.link(), figures[2], [&] {
            bool ok = ask("<OpenCheck operator=\"Кассир\" type=\"Sale\"/>");
            for (int i = 1; i <= kPositions; ++i)
                ok = ask(saleElement(i)) && ok;
            // The request stands to the left of ok here and in the loop, so it is sent even after
            // an earlier failure; the other order would skip it. The cash is 20 * 1000 = 20000.
            return ask(QByteArray("<CloseCheck SummaCash=\"") + QByteArray::number(kPositions * 1000) + "\"/>") && ok;
        });
    }
    return report("device server", reg.link(), figures, table) ? QString() : QStringLiteral("no floor");
}

// Measures the same three kinds of work as the device server road, but sends them as task lines
// over HTTP to the operator program, which has a device server installed beside it.
QString httpRoad(const Options &o, BenchTable &table)
{
    RecordedRegister reg;
    QTemporaryDir root;
    OperatorInstallation install(root.path());
    const quint16 serverPort = freePort();
    const quint16 httpPort = freePort();
    if (!install.installDeviceServerWithDriverLib(serverPort, QStringLiteral(PLUGIN_FILE),
                                                  QLatin1String(kPluginName), QStringLiteral(REGN_FILE),
                                                  reg.attributes()))
        return QStringLiteral("the device server cannot be installed");
    install.configure(serverPort, httpPort);
    install.start();
    const auto post = [httpPort](const QByteArray &lines, int answers) {
        const QByteArray reply = httpPost(httpPort, lines);
        // Counts the answers carrying code 0; the caller states how many lines it sent, so one
        // refused line makes the sample bad.
        return reply.count(";0;") >= answers;
    };
    // An open HTTP port is not enough: the second wait goes on until a status task is answered
    // with code 0.
    if (!install.waitForHttp(kStartBoundMs) || !waitUntil([&] { return post("d;\n", 1); }, kStartBoundMs))
        return QStringLiteral("the operator program does not answer: ") + install.output();

    // One opening line, 20 positions and one total line make 22 lines, hence the kPositions + 2
    // answers expected. The total is 20 * 10 = 200.00.
    QByteArray receipt = "b;0;Кассир;\n";
    for (int i = 1; i <= kPositions; ++i)
        receipt += "s;Товар " + QByteArray::number(i) + ";10.00;1;1;\n";
    receipt += "t;" + QByteArray::number(kPositions * 10) + ".00;0;\n";
    // As through the device server: the shift is opened before the figures.
    post(receipt, kPositions + 2);

    std::vector<Figure> figures{{"HTTP task \"d;\"", {}, {}, 0}, {"HTTP task \"i;100.00;\"", {}, {}, 0},
                                {"HTTP tasks of a " + std::to_string(kPositions) + "-position receipt", {}, {}, 0}};
    for (int i = 0; i < o.repeat; ++i)
        sample(reg.link(), figures[0], [&] { return post("d;\n", 1); });
    for (int i = 0; i < o.repeat; ++i)
        sample(reg.link(), figures[1], [&] { return post("i;100.00;\n", 1); });
    for (int n = 0; n < o.receipts; ++n)
        sample(reg.link(), figures[2], [&] { return post(receipt, kPositions + 2); });
    // The outcome is kept so that the programs are stopped whether or not the floors could be
    // taken.
    const bool ok = report("operator program", reg.link(), figures, table);
    install.stop();
    return ok ? QString() : QStringLiteral("no floor");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    // Exit code 2 stands for wrong arguments, 1 for a road that failed and 0 for a complete run.
    if (!parseCounts(argc, argv, {{"--repeat", &options.repeat}, {"--receipts", &options.receipts}})) {
        std::fprintf(stderr, "usage: bench_driverlib_road [--repeat N] [--receipts N]\n");
        return 2;
    }
    // Set before the roads launch their programs, since a process receives its environment at its
    // start.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    BenchTable table;
    int failures = 0;
    // A failed road does not stop the next one, and the table is still printed with the figures
    // that were reported.
    for (auto road : {&deviceServerRoad, &httpRoad}) {
        const QString failed = road(options, table);
        if (!failed.isEmpty()) {
            std::fprintf(stderr, "bench_driverlib_road: %s\n", qPrintable(failed));
            ++failures;
        }
    }
    table.note("Floors: the same register bytes replayed by a bare host on a fresh register model; "
               "the shift opened before the figures");
    table.print();
    return failures == 0 ? 0 : 1;
}
