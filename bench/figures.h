#pragma once
// Figures gathered while the benchmarks run, printed together at the end beside the
// targets they are held to. A missed target is printed as missed, with the margin;
// targets live here and nowhere is one relaxed to make a run look better.
#include <iosfwd>
#include <string>
#include <vector>

namespace bench {

enum class Goal { none, at_most, at_least };

struct Figure {
    std::string section;  // what was measured, e.g. "Busy wait"
    std::string name;
    double value = 0;
    std::string unit;
    Goal goal = Goal::none;
    double target = 0;
    int decimals = 2;
};

// Keeps a figure; one with the same section and name replaces it, since benchmarks with
// automatic iteration counts run several times and the last run is the measured one.
void report(Figure figure);
// A line of text under a section, for facts that are not numbers ("DTR refused").
void remark(const std::string& section, const std::string& text);

// Every figure and remark in the order first reported, each target marked met or missed.
void print_summary(std::ostream& out, const std::string& title);
// CPU model, cores and kernel, as the figures depend on them.
std::string machine_description();

struct Spread {
    double median = 0;
    double p99 = 0;
    double worst = 0;  // the largest value
    std::size_t count = 0;
};
// Nearest-rank median and 99th percentile; an empty set gives zeros.
Spread spread_of(std::vector<double> values);

}  // namespace bench
