// The wait as the command thread runs it: spinning all the way against sleeping all but
// a learnt margin, side by side in one run, each on a thread tuned the way the panel's
// runner tunes its own (raised priority where allowed, no timer slack). For each: the
// overshoot of 1 ms and 10 ms waits read from std::chrono::steady_clock and the thread's
// CPU time through each run of them, and a whole
// broadcast on the virtual port "SIM9" stamped by the real counter: the thread's CPU
// time per second of command and how far each CLK pulse overran its 1 ms.
#include "benchmarks.h"
#include "chain/commands.h"
#include "chip/registers.h"
#include "figures.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "support/recording.h"
#include "timing/clock.h"
#include "timing/sleeper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace bench {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int short_waits = 1000;
constexpr int long_waits = 100;
constexpr std::uint64_t broadcast_words = 54;  // 2 s of command
constexpr int modules = 9;

const std::string section = "7. The command thread's wait: spin against sleep-then-spin";

// CPU time of the calling thread, in seconds.
double thread_cpu_seconds()
{
#ifdef _WIN32
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 1e7;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
}

struct Measured {
    bool raised = false;
    std::vector<double> short_us;  // overshoot of wait_ms(1)
    std::vector<double> long_us;   // overshoot of wait_ms(10)
    double short_cpu_percent = 0;  // of a core, through the wait_ms(1) in a row
    double long_cpu_percent = 0;   // the same for wait_ms(10)
    std::vector<double> clock_high_us;  // CLK high beyond 1 ms, from the chain's record
    double cpu_percent = 0;        // of a core, per second of command
    double command_ms = 0;
    std::uint64_t margin_ns = 0;   // the learnt margin at the end
    bool trace_ok = false;
};

// Returns the thread's CPU time per second of waiting, in % of a core.
double overshoots(timing::Clock& clock, double ms, int count, std::vector<double>& into)
{
    into.reserve(static_cast<std::size_t>(count));
    const double cpu_before = thread_cpu_seconds();
    const auto first = Steady::now();
    for (int i = 0; i < count; ++i) {
        const auto start = Steady::now();
        clock.wait_ms(ms);
        const std::chrono::duration<double, std::micro> took = Steady::now() - start;
        into.push_back(took.count() - ms * 1000.0);
    }
    const std::chrono::duration<double> wall = Steady::now() - first;
    return (thread_cpu_seconds() - cpu_before) / wall.count() * 100.0;
}

// Runs on a thread of its own, as the panel's commands do.
Measured measure(timing::Sleeper* sleeper, bool raise_priority)
{
    Measured result;
    std::thread worker([&] {
        const timing::TimedThread tuned(raise_priority);
        result.raised = tuned.raised();
        timing::Clock clock(timing::platform_counter(), sleeper);
        clock.timer_init();
        result.short_cpu_percent = overshoots(clock, 1.0, short_waits, result.short_us);
        result.long_cpu_percent = overshoots(clock, 10.0, long_waits, result.long_us);

        sim::VirtualChains chains;
        port::Port port(timing::platform_counter(), &chains);
        port.com_open("SIM" + std::to_string(modules));
        sim::VirtualChain& chain = *chains.chain(modules);
        chain.clear_record();
        chain::Link link(port, clock);
        const double cpu_before = thread_cpu_seconds();
        const auto start = Steady::now();
        chain::broadcast(link, chip::reg::shutdown, 1, broadcast_words);
        const std::chrono::duration<double> wall = Steady::now() - start;
        const double cpu = thread_cpu_seconds() - cpu_before;
        result.command_ms = wall.count() * 1000.0;
        result.cpu_percent = cpu / wall.count() * 100.0;
        result.margin_ns = clock.sleep_margin().margin_ns();

        const auto clocks = testing_support::pulses(chain.events(), sim::Line::clk);
        result.trace_ok = clocks.size() == broadcast_words * 16 && chain.violations().empty();
        for (const auto& pulse : clocks)
            result.clock_high_us.push_back(static_cast<double>(pulse.length()) / 1000.0 - chain::clock_high_ms * 1000.0);
    });
    worker.join();
    return result;
}

void report_overshoot(const std::string& who, const std::string& what, const std::vector<double>& us, bool held)
{
    const Spread spread = spread_of(us);
    const std::string name = who + ": " + what + " (" + std::to_string(spread.count) + ")";
    report({section, name + " median", spread.median, "us", held ? Goal::at_most : Goal::none, 1.0, 3});
    report({section, name + " p99", spread.p99, "us", held ? Goal::at_most : Goal::none, 20.0, 3});
    report({section, name + " max", spread.worst, "us", Goal::none, 0, 1});
}

void side_by_side(benchmark::State& state)
{
    struct Way {
        std::string who;
        timing::Sleeper* sleeper;
        bool raise;
        Measured measured;
    };
    std::vector<Way> ways = {
        {"spin", nullptr, true, {}},
        {"hybrid", &timing::platform_sleeper(), true, {}},
        {"spin, normal priority", nullptr, false, {}},
        {"hybrid, normal priority", &timing::platform_sleeper(), false, {}},
    };
    for (auto _ : state)
        for (auto& way : ways)
            way.measured = measure(way.sleeper, way.raise);
    for (const auto& way : ways)
        if (!way.measured.trace_ok) {
            state.SkipWithError("the broadcast's record is not what it should be");
            return;
        }
    remark(section, std::string("command thread's priority raised (SCHED_FIFO 10 / TIME_CRITICAL): ") +
                        (ways.front().measured.raised ? "yes" : "no, not allowed: the first two rows are at normal priority too"));
    for (const auto& way : ways) {
        const Measured& m = way.measured;
        const bool held = way.raise;  // the runner's own setting
        report_overshoot(way.who, "wait_ms(1) overshoot", m.short_us, held);
        report({section, way.who + ": CPU through the wait_ms(1) in a row", m.short_cpu_percent, "% of a core",
                Goal::none, 0, 1});
        report_overshoot(way.who, "wait_ms(10) overshoot", m.long_us, false);
        report({section, way.who + ": CPU through the wait_ms(10) in a row", m.long_cpu_percent, "% of a core",
                Goal::none, 0, 1});
        report_overshoot(way.who, "CLK high beyond 1 ms in a broadcast", m.clock_high_us, false);
        report({section, way.who + ": CPU per second of command (" + std::to_string(broadcast_words) + " words, SIM9)",
                m.cpu_percent, "% of a core", held ? Goal::at_most : Goal::none, 15.0, 1});
        report({section, way.who + ": the broadcast took", m.command_ms, "ms", Goal::none, 0, 1});
        if (way.sleeper)
            report({section, way.who + ": learnt margin at the end", static_cast<double>(m.margin_ns) / 1000.0, "us",
                    Goal::none, 0, 1});
    }
}

}  // namespace

void register_worker_benchmarks()
{
    benchmark::RegisterBenchmark("worker_wait/spin_and_hybrid", side_by_side)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
