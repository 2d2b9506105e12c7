// What one line call costs on the virtual port: Port::dtr on "SIM4", the path every
// CLK edge of the panel takes, chip shifting and the event record included.
#include "benchmarks.h"
#include "figures.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/counter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace bench {
namespace {

// The chain records every call. Emptying the record every so many calls keeps memory
// flat; the record's events are plain values, so the emptying itself costs next to nothing.
constexpr std::uint64_t calls_between_clears = 1u << 16;

void virtual_dtr(benchmark::State& state)
{
    sim::VirtualChains chains;
    port::Port port(timing::platform_counter(), &chains);
    sim::VirtualChain& chain = *chains.chain(4);
    port.com_open("SIM4");

    std::int16_t level = 1;
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        port.dtr(level);
        level = static_cast<std::int16_t>(1 - level);
        if (++calls % calls_between_clears == 0)
            chain.clear_record();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const bool refused = port.line_fault();
    port.com_close();
    chain.clear_record();
    if (refused) {
        state.SkipWithError("the virtual port refused a line call");
        return;
    }
    report({"3. Cost of one line call", "Port::dtr on SIM4 (virtual port)", took.count() / static_cast<double>(calls), "ns",
            Goal::at_most, 100.0, 1});
}

}  // namespace

void register_line_benchmarks()
{
    benchmark::RegisterBenchmark("line_call/virtual_SIM4_dtr", virtual_dtr)->UseRealTime();
}

}  // namespace bench
