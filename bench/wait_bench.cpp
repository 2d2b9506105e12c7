// How far past its nominal length a wait ends: the busy wait that times every pulse,
// beside the sleep it replaces. Overshoot is read from std::chrono::steady_clock, not
// from the clock under test.
#include "benchmarks.h"
#include "figures.h"
#include "timing/counter.h"
#include "timing/clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace bench {
namespace {

// Each benchmark runs exactly this many waits per length through Iterations(), so every spread
// below counts 1000 waits.
constexpr int waits_per_length = 1000;

using Steady = std::chrono::steady_clock;

// Median overshoot by who waited and for how many milliseconds.
std::map<std::pair<std::string, int>, double>& medians()
{
    // A function-local static shared by every run in the process, so the busy and sleep benchmarks
    // of one length can find each other's median. Entries are overwritten, never removed.
    static std::map<std::pair<std::string, int>, double> all;
    return all;
}

template <class Wait> void measure_overshoot(benchmark::State& state, const std::string& who, double ms, Wait wait)
{
    std::vector<double> overshoot_us;
    // max_iterations equals the fixed Iterations() count, so the vector never grows during the
    // timed loop.
    overshoot_us.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = Steady::now();
        wait(ms);
        const auto end = Steady::now();
        const std::chrono::duration<double, std::micro> took = end - start;
        // Overshoot in microseconds: a 1 ms wait that steady_clock sees take 1.004 ms gives 4.0.
        // An early return gives a negative value.
        overshoot_us.push_back(took.count() - ms * 1000.0);
    }
    const Spread spread = spread_of(std::move(overshoot_us));
    state.counters["median_us"] = spread.median;
    state.counters["p99_us"] = spread.p99;
    state.counters["max_us"] = spread.worst;

    const std::string length = std::to_string(static_cast<int>(ms)) + " ms";
    const std::string section = "1. Wait overshoot beyond nominal (" + std::to_string(spread.count) + " waits each)";
    // Only the busy wait of 1 ms carries goals: a median of at most 1.0 us and a p99 of at most
    // 20.0 us. Every other row is reported without a goal.
    const bool held = who == "wait_ms" && ms == 1.0;
    report({section, who + "(" + length + ") median", spread.median, "us", held ? Goal::at_most : Goal::none, 1.0, 3});
    report({section, who + "(" + length + ") p99", spread.p99, "us", held ? Goal::at_most : Goal::none, 20.0, 3});
    report({section, who + "(" + length + ") max", spread.worst, "us", Goal::none, 0, 3});

    const int whole_ms = static_cast<int>(ms);
    // The ratio appears only once both ways have run for this length. If the busy median is zero
    // or negative it is skipped rather than divided by. With a sleep median of 60 us and a busy
    // median of 0.8 us, the ratio is 75x, against an at-least goal of 50 for 1 ms.
    medians()[{who, whole_ms}] = spread.median;
    const auto busy = medians().find({"wait_ms", whole_ms});
    const auto sleep = medians().find({"sleep_for", whole_ms});
    if (busy != medians().end() && sleep != medians().end() && busy->second > 0)
        report({section, "sleep_for / wait_ms median (" + length + ")", sleep->second / busy->second, "x",
                whole_ms == 1 ? Goal::at_least : Goal::none, 50.0, 1});
}

void busy_wait(benchmark::State& state)
{
    timing::Clock clock(timing::platform_counter());
    // The clock is built on the platform counter and initialised before its first wait_ms.
    clock.timer_init();
    // The clock is captured by reference; it outlives the lambda because measure_overshoot returns
    // before busy_wait does.
    measure_overshoot(state, "wait_ms", static_cast<double>(state.range(0)), [&clock](double ms) { clock.wait_ms(ms); });
}

void sleep_wait(benchmark::State& state)
{
    measure_overshoot(state, "sleep_for", static_cast<double>(state.range(0)), [](double ms) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
    });
}

}  // namespace

void register_wait_benchmarks()
{
    // Side by side for each length.
    for (const int ms : {1, 10})
        for (auto* b : {benchmark::RegisterBenchmark("wait_overshoot/busy_wait_ms", busy_wait),
                        benchmark::RegisterBenchmark("wait_overshoot/sleep_for", sleep_wait)})
            b->Arg(ms)->Iterations(waits_per_length)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace bench
