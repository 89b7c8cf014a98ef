// bench_road: the register road's times against the Vaviza-M emulator, each
// beside its baseline measured in the same run.
//   bench_road [--repeat N] [--receipts N] [--idle-seconds N] [--memory-requests N]

#include <QCoreApplication>

#include <cstdio>

#include "roadbench.h"
#include "roadclient.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RoadOptions options;
    if (!parseCounts(argc, argv, {{"--repeat", &options.repeat}, {"--receipts", &options.receipts},
                                  {"--idle-seconds", &options.idleSeconds},
                                  {"--memory-requests", &options.memoryRequests}})) {
        std::fprintf(stderr, "usage: bench_road [--repeat N] [--receipts N] [--idle-seconds N] [--memory-requests N]\n");
        return 2;
    }
    // The programs' own log lines would drown the table.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    RoadBench bench(options);
    BenchTable table;
    int failures = 0;
    for (auto step : {&RoadBench::roundTrips, &RoadBench::receipt, &RoadBench::httpTasks, &RoadBench::idleAndMemory}) {
        const QString failed = (bench.*step)(table);
        if (!failed.isEmpty()) {
            std::fprintf(stderr, "bench_road: %s\n", qPrintable(failed));
            ++failures;
        }
    }
    table.print();
    return failures == 0 ? 0 : 1;
}
