#pragma once
// Samples of one measured figure and the table every benchmark prints: each
// figure beside its baseline, measured in the same run, and their ratio.

#include <string>
#include <utility>
#include <vector>

struct Samples {
    explicit Samples(std::string figure, std::string unitName = "ms")
        : name(std::move(figure)), unit(std::move(unitName))
    {
    }

    std::string name;
    std::string unit;
    std::vector<double> values;

    void add(double v) { values.push_back(v); }
    double median() const { return quantile(0.5); }
    double p95() const { return quantile(0.95); }
    // Nearest-rank quantile; 0 for no samples.
    double quantile(double q) const;
};

class BenchTable
{
public:
    // `baseline` is another figure of the run (by its median); `baselineName`
    // says what it is.
    void row(const Samples &figure, const std::string &baselineName, double baseline);
    // A figure that is its own reference (printed without a ratio).
    void reference(const Samples &figure);
    void note(const std::string &text) { notes_.push_back(text); }
    void print() const;

private:
    struct Row {
        std::string name, unit;
        size_t count;
        double median, p95;
        std::string baselineName;
        double baseline;
        bool hasBaseline;
    };
    std::vector<Row> rows_;
    std::vector<std::string> notes_;
};
