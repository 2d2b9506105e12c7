// What a frame costs on a display of matrix modules in a row, in words and in time at
// the program's pulse lengths: a frame sent by chain::write_frame (one pass a digit
// register, each module its own word) against the same picture sent one module at a
// time (chain::write_module, eight words each); and a text scrolled across, in steps a
// second. Words and loads are counted off the virtual chain's record; the time is what
// they take at the nominal lengths (36 ms a word, 1 ms a load), so the figures do not
// depend on the machine. The chain runs on a fake counter that moves 10 µs a read: the
// virtual time it records is the nominal time plus 10 µs for every read of the counter,
// given for one frame as a check that nothing else is sent.
#include "benchmarks.h"
#include "chain/arrangement.h"
#include "chain/commands.h"
#include "chain/matrix_text.h"
#include "chain/module_commands.h"
#include "chain/write_frame.h"
#include "chip/registers.h"
#include "figures.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/stepping_counter.h"
#include "support/recording.h"
#include "timing/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace bench {
namespace {

constexpr std::uint64_t ticks_per_second = 10'000'000;

// A chain of `modules` behind "SIM1", on a counter that moves 10 µs a read.
struct VirtualRig {
    explicit VirtualRig(unsigned modules)
    {
        chain = chains.chain(1);
        chain->rewire(static_cast<int>(modules));
        port.com_open("SIM1");
        clock.timer_init();
    }

    struct Cost {
        double words = 0;  // 16 clock pulses each
        double loads = 0;
        double virtual_ms = 0;
        // Every word's clock pulses and byte gaps, and every load pulse.
        double ms() const { return words * (chain::word_ms - chain::load_ms) + loads * chain::load_ms; }
    };

    Cost cost_of(const std::function<void(chain::Link&)>& command)
    {
        chain->clear_record();
        chain::Link link(port, clock);
        const std::uint64_t start = counter.peek();
        command(link);
        const auto clocks = testing_support::pulses(chain->events(), sim::Line::clk).size();
        const auto loads = testing_support::pulses(chain->events(), sim::Line::load).size();
        return {static_cast<double>(clocks) / 16.0, static_cast<double>(loads),
                static_cast<double>(counter.peek() - start) * 1000.0 / ticks_per_second};
    }

    timing::SteppingCounter counter{ticks_per_second, 0, 100};
    timing::Clock clock{counter};
    sim::VirtualChains chains;
    port::Port port{counter, &chains};
    sim::VirtualChain* chain = nullptr;
};

// A picture with every column of every module different, so that every pass is needed.
chain::Frame busy_frame(const chain::Arrangement& arrangement)
{
    chain::Frame frame = chain::Frame::for_display(arrangement);
    for (unsigned x = 0; x < frame.width(); ++x)
        for (unsigned y = 0; y < frame.height(); ++y)
            frame.set(x, y, (x * 7 + y * 3) % 5 < 2);
    return frame;
}

void frame_costs(benchmark::State& state, unsigned modules)
{
    const auto arrangement = std::get<chain::Arrangement>(chain::parse_arrangement(std::to_string(modules) + "x1"));
    const chain::Frame frame = busy_frame(arrangement);
    const std::vector<chain::ModuleDigits> digits = chain::module_digits(arrangement, frame);
    VirtualRig rig(modules);
    VirtualRig::Cost passes;
    VirtualRig::Cost full;
    VirtualRig::Cost one_at_a_time;
    double planned_ms = 0;
    for (auto _ : state) {
        chain::SentFrame nothing;
        passes = rig.cost_of([&](chain::Link& link) {
            planned_ms = chain::write_frame(link, arrangement, frame, nothing).nominal_ms();
        });
        chain::SentFrame again;
        full = rig.cost_of([&](chain::Link& link) { chain::write_frame(link, arrangement, frame, again, {true, 8}); });
        one_at_a_time = rig.cost_of([&](chain::Link& link) {
            for (unsigned m = 1; m <= modules; ++m) {
                std::vector<chain::Word> words;
                for (unsigned digit = 0; digit < 8; ++digit)
                    words.push_back({chip::reg::digit(digit), digits[m - 1][digit]});
                chain::write_module(link, m, modules, words);
            }
        });
    }
    const std::string section = "9. A frame on " + std::to_string(modules) + " modules in a row, nominal time";
    const double n = modules;
    // Words are whole: "< 9N + 0.5" is "at most 8 passes of N words and the push-out".
    report({section, "write_frame: words (8 passes + push-out)", passes.words, "", Goal::at_most, 9 * n + 0.5, 1});
    report({section, "write_frame: loads", passes.loads, "", Goal::none, 0, 0});
    report({section, "write_frame: time", passes.ms(), "ms", Goal::none, 0, 0});
    report({section, "write_frame: time as planned (FramePlan::nominal_ms) / as sent", planned_ms / passes.ms(), "x",
            Goal::none, 0, 4});
    report({section, "write_frame: virtual time / time", passes.virtual_ms / passes.ms(), "x", Goal::none, 0, 4});
    report({section, "write_frame, full (control registers too): words", full.words, "", Goal::at_most, 14 * n + 0.5, 1});
    report({section, "write_frame, full: time", full.ms(), "ms", Goal::none, 0, 0});
    report({section, "one module at a time (write_module x " + std::to_string(modules) + "): words", one_at_a_time.words, "",
            Goal::none, 0, 0});
    report({section, "one module at a time: time", one_at_a_time.ms(), "ms", Goal::none, 0, 0});
    report({section, "one at a time / write_frame, time", one_at_a_time.ms() / passes.ms(), "x", Goal::none, 0, 2});
    state.counters["frame_ms"] = passes.ms();
}

// The pangram scrolled once across, from entering at the right to gone at the left,
// each step sending only the passes that changed.
void scroll_steps(benchmark::State& state, unsigned modules)
{
    const auto arrangement = std::get<chain::Arrangement>(chain::parse_arrangement(std::to_string(modules) + "x1"));
    const chain::MatrixText text = chain::render_text("Příliš žluťoučký kůň");
    const chain::Scroll scroll{text.columns, arrangement.width(), arrangement.height(), false, 1};
    VirtualRig rig(modules);
    std::vector<double> step_ms;
    std::vector<double> step_words;
    for (auto _ : state) {
        step_ms.clear();
        step_words.clear();
        chain::SentFrame sent;
        for (std::uint64_t step = 0; step < *scroll.steps(); ++step) {
            const auto cost = rig.cost_of([&](chain::Link& link) {
                chain::write_frame(link, arrangement, scroll.frame(step), sent, {step == 0, 8});
            });
            if (step > 0) {  // the first frame is a full one
                step_ms.push_back(cost.ms());
                step_words.push_back(cost.words);
            }
        }
    }
    if (step_ms.empty())
        return;
    double words = 0;
    double ms = 0;
    for (std::size_t k = 0; k < step_ms.size(); ++k) {
        words += step_words[k];
        ms += step_ms[k];
    }
    const double steps = static_cast<double>(step_ms.size());
    const double slowest = *std::max_element(step_ms.begin(), step_ms.end());
    const std::string section = "10. \"Příliš žluťoučký kůň\" scrolled across " + std::to_string(modules) +
                                " modules in a row, nominal time";
    report({section, "steps (one column each)", steps, "", Goal::none, 0, 0});
    report({section, "words a step, mean", words / steps, "", Goal::at_most, 9.0 * modules + 0.5, 1});
    report({section, "time a step, mean", ms / steps, "ms", Goal::none, 0, 1});
    report({section, "steps a second, mean", 1000.0 * steps / ms, "/s", Goal::none, 0, 2});
    report({section, "slowest step", slowest, "ms", Goal::none, 0, 1});
    report({section, "steps a second any text can keep up (slowest step)", 1000.0 / slowest, "/s", Goal::none, 0, 2});
    state.counters["step_ms"] = ms / steps;
}

}  // namespace

void register_frame_benchmarks()
{
    for (const unsigned modules : {4u, 8u, 16u}) {
        benchmark::RegisterBenchmark(("frame/" + std::to_string(modules) + "x1").c_str(),
                                     [modules](benchmark::State& state) { frame_costs(state, modules); })
            ->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("frame/scroll_" + std::to_string(modules) + "x1").c_str(),
                                     [modules](benchmark::State& state) { scroll_steps(state, modules); })
            ->Iterations(1)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace bench
