// bench_road: the register road's times against the Vaviza-M emulator, each
// beside its baseline measured in the same run.
//   bench_road [--repeat N] [--receipts N] [--idle-seconds N] [--memory-requests N]

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include "roadbench.h"

namespace {

bool parse(int argc, char **argv, RoadOptions &o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0)
            return false;
        if (!std::strcmp(argv[i], "--repeat"))
            o.repeat = value;
        else if (!std::strcmp(argv[i], "--receipts"))
            o.receipts = value;
        else if (!std::strcmp(argv[i], "--idle-seconds"))
            o.idleSeconds = value;
        else if (!std::strcmp(argv[i], "--memory-requests"))
            o.memoryRequests = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RoadOptions options;
    if (!parse(argc, argv, options)) {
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
