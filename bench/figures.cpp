#include "figures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <sys/utsname.h>
#endif

namespace bench {
namespace {

struct Entry {
    Figure figure;
    std::string text;  // a remark when not empty
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> all;
    return all;
}

std::string fixed(double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string verdict(const Figure& f)
{
    if (f.goal == Goal::none)
        return {};
    const bool at_most = f.goal == Goal::at_most;
    const std::string target = (at_most ? "< " : "> ") + fixed(f.target, f.decimals) + " " + f.unit;
    const bool met = at_most ? f.value < f.target : f.value > f.target;
    if (met)
        return "target " + target + ": met";
    std::string margin;
    if (at_most)
        margin = fixed(f.value - f.target, f.decimals) + " " + f.unit + " over";
    else
        margin = fixed(f.target - f.value, f.decimals) + " " + f.unit + " short";
    if (f.target != 0) {
        const double percent = std::fabs(f.value / f.target - 1.0) * 100.0;
        margin += " (" + fixed(percent, percent < 1.0 ? 3 : 1) + " %)";
    }
    return "target " + target + ": MISSED by " + margin;
}

}  // namespace

void report(Figure figure)
{
    for (auto& entry : entries())
        if (entry.text.empty() && entry.figure.section == figure.section && entry.figure.name == figure.name) {
            entry.figure = std::move(figure);
            return;
        }
    entries().push_back({std::move(figure), {}});
}

void remark(const std::string& section, const std::string& text)
{
    for (const auto& entry : entries())
        if (entry.figure.section == section && entry.text == text)
            return;
    Entry entry;
    entry.figure.section = section;
    entry.text = text;
    entries().push_back(std::move(entry));
}

void print_summary(std::ostream& out, const std::string& title)
{
    out << "\n== " << title << " ==\n" << machine_description() << "\n";
    std::string section;
    int missed = 0;
    for (const auto& [f, text] : entries()) {
        if (f.section != section) {
            section = f.section;
            out << "\n" << section << "\n";
        }
        if (!text.empty()) {
            out << "  " << text << "\n";
            continue;
        }
        std::string line = "  " + f.name;
        line.resize(std::max<std::size_t>(line.size() + 1, 56), ' ');
        std::string value = fixed(f.value, f.decimals) + " " + f.unit;
        value.resize(std::max<std::size_t>(value.size() + 1, 24), ' ');
        out << line << value << verdict(f) << "\n";
        const bool at_most = f.goal == Goal::at_most;
        if (f.goal != Goal::none && !(at_most ? f.value < f.target : f.value > f.target))
            ++missed;
    }
    out << "\n" << missed << (missed == 1 ? " target missed" : " targets missed") << "\n";
}

std::string machine_description()
{
    std::string model = "unknown CPU";
#ifndef _WIN32
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                model = line.substr(std::min(line.size(), colon + 2));
            break;
        }
#endif
    std::string text = "Machine: " + model + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores";
#ifndef _WIN32
    utsname names{};
    if (uname(&names) == 0)
        text += ", " + std::string(names.sysname) + " " + names.release;
#endif
    return text;
}

Spread spread_of(std::vector<double> values)
{
    Spread spread;
    spread.count = values.size();
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double p) {
        const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
        return values[std::clamp<std::size_t>(k, 1, values.size()) - 1];
    };
    spread.median = rank(0.5);
    spread.p99 = rank(0.99);
    spread.worst = values.back();
    return spread;
}

}  // namespace bench
