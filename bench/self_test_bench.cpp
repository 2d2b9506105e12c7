// How long the chain test takes on the virtual chains behind "SIM4" and "SIM9" (DOUT
// wired to CTS), timed by the real counter, against its nominal time: one 1 ms CLK
// pulse a bit. Once with an ideal adapter, once with one whose every line call blocks
// for a millisecond, as a USB adapter's does.
#include "benchmarks.h"
#include "chain/commands.h"
#include "chain/self_test.h"
#include "figures.h"
#include "port/port.h"
#include "sim/adapter.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {
namespace {

void chain_test(benchmark::State& state, int modules, int max_modules, sim::AdapterKind kind)
{
    timing::Clock clock(timing::platform_counter());
    sim::VirtualChains chains;
    port::Port port(timing::platform_counter(), &chains);
    sim::VirtualChain& chain = *chains.chain(modules);
    chain.set_adapter(sim::adapter_of(kind));
    port.com_open("SIM" + std::to_string(modules));
    clock.timer_init();
    chain::Link link(port, clock);
    chain::SelfTestSettings settings;
    settings.max_modules = max_modules;

    std::vector<double> durations;
    std::vector<double> bit_ratios;
    std::uint64_t bits = 0;
    double nominal_bit_ms = 0;
    for (auto _ : state) {
        chain.clear_record();
        chain::SelfTestReport report;
        chain::self_test(link, settings, report);
        if (report.echo != chain::Echo::found || report.modules != modules) {
            state.SkipWithError("the test did not find the chain");
            break;
        }
        durations.push_back(report.duration_ms);
        bit_ratios.push_back(report.bit_ms / report.nominal_bit_ms);
        bits = report.bits;
        nominal_bit_ms = report.nominal_bit_ms;
    }
    port.com_close();
    if (durations.empty())
        return;

    const std::string section = "6. Chain test on SIM" + std::to_string(modules) + ", " +
                                std::string(sim::adapter_name(kind)) + " adapter, looking for up to " +
                                std::to_string(max_modules) + " modules, real counter";
    const double nominal_ms = static_cast<double>(bits) * nominal_bit_ms;
    const Spread duration = spread_of(durations);
    const Spread bit = spread_of(bit_ratios);
    report({section, "bits clocked", static_cast<double>(bits), "", Goal::none, 0, 0});
    report({section, "duration (" + std::to_string(duration.count) + " runs) median", duration.median, "ms", Goal::none, 0, 0});
    report({section, "nominal: bits x 1 ms CLK set, 1 ms clear", nominal_ms, "ms", Goal::none, 0, 0});
    report({section, "duration / nominal, median", duration.median / nominal_ms, "x", Goal::none, 0, 4});
    if (kind == sim::AdapterKind::ideal)
        report({section, "bit time, median run", bit.median, "x 2 ms", Goal::at_most, 1.01, 5});
    else
        report({section, "bit time, median run", bit.median, "x 2 ms", Goal::none, 0, 3});
    state.counters["duration_ms"] = duration.median;
}

void sim4(benchmark::State& state) { chain_test(state, 4, 64, sim::AdapterKind::ideal); }
void sim9(benchmark::State& state) { chain_test(state, 9, 64, sim::AdapterKind::ideal); }
void sim4_shortest(benchmark::State& state) { chain_test(state, 4, 4, sim::AdapterKind::ideal); }
void sim9_shortest(benchmark::State& state) { chain_test(state, 9, 9, sim::AdapterKind::ideal); }
void sim4_slow(benchmark::State& state) { chain_test(state, 4, 64, sim::AdapterKind::slow_lines); }

}  // namespace

void register_self_test_benchmarks()
{
    // About 1.2 s a run with the default maximum of 64 modules; 5 s with slow calls.
    benchmark::RegisterBenchmark("chain_test/SIM4_max64", sim4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("chain_test/SIM9_max64", sim9)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("chain_test/SIM4_max4", sim4_shortest)
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("chain_test/SIM9_max9", sim9_shortest)
        ->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("chain_test/SIM4_max64_slow_lines", sim4_slow)
        ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace bench
