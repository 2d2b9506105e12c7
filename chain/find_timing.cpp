#include "chain/find_timing.h"

#include "chain/write_frame.h"
#include "chip/registers.h"

#include <array>

namespace chain {

std::span<const chip::PulseTiming> timing_ladder()
{
    static constexpr std::array<chip::PulseTiming, 11> ladder = {{
        chip::original_timing,
        {1000, 5000},
        {1000, 2000},
        {1000, 1000},
        {500, 500},
        {200, 200},
        {100, 100},
        {50, 50},
        {20, 20},
        {10, 10},
        chip::fastest_timing,
    }};
    return ladder;
}

bool passes(const SelfTestReport& report, int modules)
{
    return report.settings_work() && (modules == 0 || report.modules == modules);
}

namespace {

// The word and the frame at the offered timing, the word's line calls as the test's
// figures priced them.
void price(FoundTiming& found, const SelfTestReport& report)
{
    if (report.commands.empty() || !found.offered)
        return;
    const CommandFigures& word = report.commands.front();
    found.word_ms = word.expected_ms;
    const double calls_ms = word.expected_ms - word.nominal_ms;
    FramePlan frame;
    frame.modules = static_cast<std::uint64_t>(found.modules);
    frame.passes.resize(chip::digit_count);
    found.frame_ms = frame.nominal_ms(*found.offered) + static_cast<double>(frame.words()) * calls_ms;
}

}  // namespace

FoundTiming find_fastest_timing(port::Port& port, timing::Clock& clock, const chip::Hookup& hookup,
                                const SelfTestSettings& settings, int runs, Progress* watch)
{
    FoundTiming found;
    const auto ladder = timing_ladder();
    // The report of the last run at each step, to price the step offered.
    std::vector<SelfTestReport> last_reports;
    for (const chip::PulseTiming& timing : ladder) {
        chip::Hookup tried = hookup;
        tried.timing = timing;
        Link link(port, clock, watch, tried);
        TimingStep step{timing, 0, 0};
        SelfTestReport report;
        for (int run = 0; run < runs; ++run) {
            found.outcome = chain::run(link, [&](Link& l) { self_test(l, settings, report); });
            if (found.outcome != Outcome::done)
                break;
            ++step.runs;
            if (!passes(report, found.modules))
                break;
            if (found.modules == 0)
                found.modules = report.modules;
            ++step.passed;
        }
        found.steps.push_back(step);
        last_reports.push_back(report);
        if (found.outcome != Outcome::done || step.passed < runs)
            break;
        found.shortest_passed = timing;
    }
    if (found.shortest_passed) {
        // The step before the shortest, with the report of its own last run.
        std::size_t shortest = 0;
        while (!(ladder[shortest] == *found.shortest_passed))
            ++shortest;
        const std::size_t offered = shortest == 0 ? 0 : shortest - 1;
        found.offered = ladder[offered];
        price(found, last_reports[offered]);
    }
    return found;
}

}  // namespace chain
