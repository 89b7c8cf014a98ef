/*
 * Reduces samples to nearest-rank quantiles and prints them as a Markdown table followed by the
 * notes. Each row stores its median and 95th percentile when it is added, so samples added to a
 * figure later do not change it.
 */
#include "benchtable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double Samples::quantile(double q) const
{
    if (values.empty())
        return 0;
    // Sorts a copy, so the samples stay in the order they were measured.
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Of 10 samples the median is rank 5, index 4, without averaging, and p95 is rank ceil(9.5) =
    // 10, index 9. A quantile of 0 gives rank 0, which is taken as the first value.
    const size_t rank = size_t(std::ceil(q * double(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void BenchTable::row(const Samples &figure, const std::string &baselineName, double baseline)
{
    rows_.push_back({figure.name, figure.unit, figure.values.size(), figure.median(), figure.p95(),
                     baselineName, baseline, true});
}

void BenchTable::reference(const Samples &figure)
{
    rows_.push_back({figure.name, figure.unit, figure.values.size(), figure.median(), figure.p95(),
                     std::string(), 0, false});
}

void BenchTable::print() const
{
    std::printf("| figure | n | median | p95 | baseline | baseline value | ratio |\n");
    std::printf("|---|---:|---:|---:|---|---:|---:|\n");
    for (const Row &r : rows_) {
        if (!r.hasBaseline) {
            std::printf("| %s | %zu | %.2f %s | %.2f %s | (reference) | | |\n", r.name.c_str(), r.count,
                        r.median, r.unit.c_str(), r.p95, r.unit.c_str());
            continue;
        }
        // A baseline of zero prints the ratio 0 instead of dividing by it.
        const double ratio = r.baseline > 0 ? r.median / r.baseline : 0;
        std::printf("| %s | %zu | %.2f %s | %.2f %s | %s | %.2f %s | %.2f |\n", r.name.c_str(), r.count,
                    r.median, r.unit.c_str(), r.p95, r.unit.c_str(), r.baselineName.c_str(), r.baseline,
                    r.unit.c_str(), ratio);
    }
    for (const std::string &n : notes_)
        std::printf("\n%s\n", n.c_str());
    std::fflush(stdout);
}
