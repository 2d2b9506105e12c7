// How faithfully whole commands keep their pulse lengths: broadcast and clear_digits
// sent through the port lines to the virtual chain behind "SIM4", stamped by the real
// counter, and read back from the chain's record like a logic analyser trace.
#include "benchmarks.h"
#include "chain/commands.h"
#include "chip/registers.h"
#include "figures.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "support/recording.h"
#include "timing/clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {
namespace {

constexpr int modules = 4;
constexpr int bits_per_byte = 8;
// One word as the commands send it: sixteen CLK pulses, two byte gaps, one LOAD pulse.
constexpr double word_nominal_ms = 2 * bits_per_byte * chain::clock_high_ms + 2 * chain::byte_gap_ms + chain::load_ms;

struct Ratios {
    std::vector<double> clock_high;
    std::vector<double> load;
    std::vector<double> byte_gap;
    std::vector<double> whole;
};

double ratio(std::uint64_t measured_ns, double nominal_ms) { return static_cast<double>(measured_ns) / (nominal_ms * 1e6); }

// Appends what one command's record shows; false when the record is not what the
// command should have produced, so that a broken protocol never passes for precise.
bool read_trace(const sim::VirtualChain& chain, std::size_t words, Ratios& into)
{
    const auto& events = chain.events();
    const auto clocks = testing_support::pulses(events, sim::Line::clk);
    const auto loads = testing_support::pulses(events, sim::Line::load);
    if (clocks.size() != words * 2 * bits_per_byte || loads.size() != words || !chain.violations().empty())
        return false;
    for (const auto& pulse : clocks)
        into.clock_high.push_back(ratio(pulse.length(), chain::clock_high_ms));
    for (const auto& pulse : loads)
        into.load.push_back(ratio(pulse.length(), chain::load_ms));

    // A byte gap runs from the byte's last CLK fall to the next line call, whichever it
    // is; DOUT's changes in the record are the chips', not calls.
    std::size_t falls = 0;
    std::size_t gaps = 0;
    bool clk = false;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const auto& event = events[i];
        if (event.line != sim::Line::clk)
            continue;
        if (clk && !event.level && ++falls % bits_per_byte == 0) {
            std::size_t next = i + 1;
            while (next < events.size() && events[next].line == sim::Line::dout)
                ++next;
            if (next == events.size())
                break;
            into.byte_gap.push_back(ratio(events[next].t_ns - event.t_ns, chain::byte_gap_ms));
            ++gaps;
        }
        clk = event.level;
    }
    return gaps == 2 * words;
}

void report_spread(const std::string& section, const std::string& what, const std::vector<double>& ratios)
{
    const Spread spread = spread_of(ratios);
    const std::string count = " (" + std::to_string(spread.count) + ")";
    report({section, what + count + " median", spread.median, "x nominal", Goal::at_most, 1.001, 5});
    report({section, what + count + " worst", spread.worst, "x nominal", Goal::at_most, 1.05, 5});
}

void command_fidelity(benchmark::State& state, const std::string& title, std::size_t words,
                      const std::function<void(chain::Link&)>& command)
{
    timing::Clock clock(timing::platform_counter());
    sim::VirtualChains chains;
    port::Port port(timing::platform_counter(), &chains);
    sim::VirtualChain& chain = *chains.chain(modules);
    port.com_open("SIM" + std::to_string(modules));
    clock.timer_init();
    chain::Link link(port, clock);

    Ratios ratios;
    for (auto _ : state) {
        chain.clear_record();
        const auto start = std::chrono::steady_clock::now();
        command(link);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ratios.whole.push_back(took.count() / (static_cast<double>(words) * word_nominal_ms));
        if (!read_trace(chain, words, ratios)) {
            state.SkipWithError("the record does not show the command's words");
            break;
        }
    }
    port.com_close();

    const std::string section = "2. Word fidelity, " + title + " on SIM4, real counter (ratio measured / nominal)";
    report_spread(section, "CLK high 1 ms", ratios.clock_high);
    report_spread(section, "LOAD pulse 1 ms", ratios.load);
    report_spread(section, "byte gap 10 ms", ratios.byte_gap);
    report_spread(section, "whole command " + std::to_string(static_cast<int>(static_cast<double>(words) * word_nominal_ms)) + " ms",
                  ratios.whole);
    const Spread clock_high = spread_of(ratios.clock_high);
    state.counters["clk_median"] = clock_high.median;
    state.counters["clk_worst"] = clock_high.worst;
}

void broadcast_four(benchmark::State& state)
{
    command_fidelity(state, "broadcast(12, 1, 4)", modules,
                     [](chain::Link& link) { chain::broadcast(link, chip::reg::shutdown, 1, modules); });
}

void clear_four(benchmark::State& state)
{
    command_fidelity(state, "clear_digits(4)", 8 * modules, [](chain::Link& link) { chain::clear_digits(link, modules); });
}

}  // namespace

void register_word_benchmarks()
{
    // Ten broadcasts (1.5 s) and three clears (3.6 s): 2176 clock pulses in all.
    benchmark::RegisterBenchmark("word_fidelity/broadcast_12_1_4", broadcast_four)
        ->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("word_fidelity/clear_digits_4", clear_four)
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace bench
