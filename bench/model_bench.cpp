// How fast the chip model runs: a nine-module chain, the longest "SIMn" offers, fed
// clock edges directly (ChipChain) and as line calls (VirtualChain, with its record).
#include "benchmarks.h"
#include "figures.h"
#include "sim/max7219.h"
#include "sim/virtual_chain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace bench {
namespace {

const std::string section = "5. Chip model, 9 modules";
constexpr int modules = sim::VirtualChains::ports;
constexpr std::uint64_t cycles_between_clears = 1u << 15;

using Steady = std::chrono::steady_clock;

double per_second(std::uint64_t count, Steady::duration took)
{
    return static_cast<double>(count) / std::chrono::duration<double>(took).count();
}

void chip_chain_clock(benchmark::State& state)
{
    sim::ChipChain chips(modules);
    std::uint64_t edges = 0;
    const auto start = Steady::now();
    for (auto _ : state) {
        chips.clock_rising((edges & 3u) == 1u);  // a changing DIN, as real words have
        benchmark::ClobberMemory();
        ++edges;
    }
    const auto took = Steady::now() - start;
    benchmark::DoNotOptimize(chips.module(modules).shift);
    state.SetItemsProcessed(static_cast<std::int64_t>(edges));
    report({section, "ChipChain::clock_rising", per_second(edges, took) / 1e6, "M rising edges/s", Goal::at_least, 10.0, 1});
}

void virtual_chain_drive(benchmark::State& state)
{
    sim::VirtualChain chain(modules);
    chain.open(0);
    std::uint64_t cycles = 0;
    std::uint64_t t_ns = 0;
    const auto start = Steady::now();
    for (auto _ : state) {
        chain.drive(sim::Line::clk, true, t_ns);
        chain.drive(sim::Line::clk, false, t_ns += 1'000'000);
        // The record is kept, as it is behind the port, but emptied now and then.
        if (++cycles % cycles_between_clears == 0)
            chain.clear_record();
    }
    const auto took = Steady::now() - start;
    state.SetItemsProcessed(static_cast<std::int64_t>(2 * cycles));
    report({section, "VirtualChain::drive, CLK up and down", per_second(cycles, took) / 1e6, "M rising edges/s",
            Goal::at_least, 10.0, 1});
    report({section, "VirtualChain::drive, every call", per_second(2 * cycles, took) / 1e6, "M line calls/s", Goal::none, 0, 1});
}

}  // namespace

void register_model_benchmarks()
{
    benchmark::RegisterBenchmark("chip_model/ChipChain9_clock_rising", chip_chain_clock)->UseRealTime();
    benchmark::RegisterBenchmark("chip_model/VirtualChain9_drive_cycle", virtual_chain_drive)->UseRealTime();
}

}  // namespace bench
