// What the timing in force and the skipped line calls buy on each adapter: a word's line
// calls and its time at "jako originál" and "co nejrychleji", on every virtual adapter in
// both wirings (the virtual port spends each adapter's call time on the real counter),
// against its nominal waits and against the floor the adapter's calls set (calls per
// word × call time, and the 0x00 character of the wiring without break); a full picture
// on 8 modules; and the same word on the Linux backend, a pseudo-terminal taking the
// break calls and a fake taking the modem-line ones.
#include "benchmarks.h"
#include "chain/arrangement.h"
#include "chain/commands.h"
#include "chain/write_frame.h"
#include "chip/registers.h"
#include "figures.h"
#include "port/port.h"
#include "sim/adapter.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"
#include "timing/counter.h"

#ifndef _WIN32
#include "port/device_posix.h"
#include "support/pseudo_terminal.h"

#include <sys/ioctl.h>
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <variant>

namespace bench {
namespace {

const std::string section = "12. Timing in force and line calls";

// A word as the commands sent it before calls were skipped: 25 a byte, 5 for the latch.
constexpr double calls_per_word_before = 55;

struct Timed {
    chip::PulseTiming timing;
    const char* name;
    std::uint64_t words;  // enough to see past the first word's extra calls
};
const Timed timings[] = {{chip::original_timing, "jako originál", 4}, {chip::fastest_timing, "co nejrychleji", 40}};

chip::Hookup hookup_for(const sim::Adapter& adapter, chip::WiringKind wiring, const chip::PulseTiming& timing)
{
    chip::Hookup hookup;
    hookup.wiring = chip::wiring_of(wiring, chip::Input::cts);
    if (adapter.inverted_outputs)
        hookup.levels.preset = chip::LevelPreset::ttl;
    hookup.timing = timing;
    return hookup;
}

struct WordRun {
    chain::Outcome outcome = chain::Outcome::done;
    double calls_per_word = 0;
    double word_ms = 0;
    bool lawful = true;
};

// `words` words of DISPLEJ ZAP on the port, after one to bring the lines to a known state.
WordRun run_words(port::Port& port, timing::Clock& clock, const chip::Hookup& hookup, std::uint64_t words)
{
    chain::Link link(port, clock, nullptr, hookup);
    WordRun run;
    run.outcome = chain::run(link, [](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, 1); });
    if (run.outcome != chain::Outcome::done)
        return run;
    const std::uint64_t calls = port.line_calls();
    const auto start = std::chrono::steady_clock::now();
    run.outcome = chain::run(link, [words](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, words); });
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    run.calls_per_word = static_cast<double>(port.line_calls() - calls) / static_cast<double>(words);
    run.word_ms = took.count() / static_cast<double>(words);
    return run;
}

void adapter_words(benchmark::State& state, sim::AdapterKind kind, chip::WiringKind wiring)
{
    const sim::Adapter adapter = sim::adapter_of(kind);
    const std::string label = std::string(sim::adapter_name(kind)) + ", " + std::string(chip::wiring_name(wiring));
    for (auto _ : state) {
        for (const Timed& timed : timings) {
            sim::VirtualChains chains;
            sim::VirtualChain& chain = *chains.chain(4);
            chain.set_adapter(adapter);
            chain.set_wires(wiring);
            port::Port port(timing::platform_counter(), &chains);
            timing::Clock clock(timing::platform_counter());
            clock.timer_init();
            port.com_open("SIM4");
            const WordRun run = run_words(port, clock, hookup_for(adapter, wiring, timed.timing), timed.words);
            const std::string what = label + ", " + timed.name;
            if (run.outcome != chain::Outcome::done) {
                remark(section, what + ": the adapter refused a call (break): this wiring cannot run on it");
                continue;
            }
            // The floor: the calls at the adapter's call time, and the character's ten bit
            // times where LOAD is one.
            const double call_ms = static_cast<double>(adapter.line_call_ns) / 1e6;
            double floor_ms = run.calls_per_word * call_ms;
            if (wiring == chip::WiringKind::no_break)
                floor_ms += 10.0 * static_cast<double>(port::zero_byte_pulse_ns(port.baud())) / 9 / 1e6;
            const double nominal_ms = chain::word_ms_at(timed.timing);
            report({section, what + ": calls per word (were " + std::to_string(int(calls_per_word_before)) + ")",
                    run.calls_per_word, "calls", Goal::none, 0, 1});
            report({section, what + ": word", run.word_ms, "ms", Goal::none, 0, 3});
            report({section, what + ": nominal + floor (" + std::to_string(nominal_ms).substr(0, 5) + " + " +
                                 std::to_string(floor_ms).substr(0, 5) + ")",
                    nominal_ms + floor_ms, "ms", Goal::none, 0, 3});
            report({section, what + ": word over nominal + floor", run.word_ms - nominal_ms - floor_ms, "ms",
                    Goal::none, 0, 3});
            if (!chain.violations().empty())
                remark(section, what + ": " + sim::describe(chain.violations().front()));
        }
    }
}

// A full picture on 8 modules in a row: every digit register of every module, then the
// No-Op words that push the last out: 72 words, 8 loads.
void frame_on_eight(benchmark::State& state, sim::AdapterKind kind)
{
    const sim::Adapter adapter = sim::adapter_of(kind);
    const auto arrangement = std::get<chain::Arrangement>(chain::parse_arrangement("8x1"));
    chain::Frame frame = chain::Frame::for_display(arrangement);
    for (unsigned x = 0; x < frame.width(); ++x)
        for (unsigned y = 0; y < frame.height(); ++y)
            frame.set(x, y, (x * 7 + y * 3) % 5 < 2);
    for (auto _ : state) {
        for (const Timed& timed : timings) {
            sim::VirtualChains chains;
            chains.chain(8)->set_adapter(adapter);
            port::Port port(timing::platform_counter(), &chains);
            timing::Clock clock(timing::platform_counter());
            clock.timer_init();
            port.com_open("SIM8");
            chain::Link link(port, clock, nullptr, hookup_for(adapter, chip::WiringKind::standard, timed.timing));
            chain::SentFrame sent;
            chain::FramePlan plan;
            const auto start = std::chrono::steady_clock::now();
            chain::run(link, [&](chain::Link& l) { plan = chain::write_frame(l, arrangement, frame, sent); });
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            const std::string what = "frame on 8 modules, " + std::string(sim::adapter_name(kind)) + ", " + timed.name;
            report({section, what + " (nominal " + std::to_string(plan.nominal_ms(timed.timing)).substr(0, 6) + " ms)",
                    took.count(), "ms", Goal::none, 0, 1});
            report({section, what + ": calls", static_cast<double>(port.line_calls()), "calls", Goal::none, 0, 0});
        }
    }
}

#ifndef _WIN32
// The backend's modem-line ioctls go to the pty too, as a syscall each (it refuses them),
// and are answered here as a tty would; break goes to the pty as it is.
int modem_bits = 0;
int fake_modem_ioctl(int fd, unsigned long request, void* argument)
{
    const int system = ::ioctl(fd, request, argument);  // NOLINT: the pty's own answer, or its refusal
    if (request != TIOCMBIS && request != TIOCMBIC && request != TIOCMGET)
        return system;
    int& bits = *static_cast<int*>(argument);
    if (request == TIOCMBIS)
        modem_bits |= bits;
    else if (request == TIOCMBIC)
        modem_bits &= ~bits;
    else
        bits = modem_bits;
    return 0;
}

void posix_words(benchmark::State& state)
{
    testing_support::PseudoTerminal pty;
    if (pty.path().empty()) {
        state.SkipWithError(("no pseudo-terminal: " + pty.error()).c_str());
        return;
    }
    const port::posix::IoctlCall system_calls = port::posix::ioctl_hook;
    port::posix::ioctl_hook = fake_modem_ioctl;
    for (auto _ : state) {
        for (const Timed& timed : timings) {
            port::Port port(timing::platform_counter(), nullptr);
            timing::Clock clock(timing::platform_counter());
            clock.timer_init();
            port::Opened opened = port::posix::open_tty(pty.path());
            if (!opened.device) {
                state.SkipWithError(("open_tty refused the pty: " + opened.error).c_str());
                break;
            }
            port.open_device(std::move(opened));
            chip::Hookup hookup;
            hookup.timing = timed.timing;
            const WordRun run = run_words(port, clock, hookup, timed.words * 10);
            const std::string what = std::string("Linux backend on a pty, standard, ") + timed.name;
            if (run.outcome != chain::Outcome::done) {
                remark(section, what + ": a line call failed");
                continue;
            }
            report({section, what + ": calls per word", run.calls_per_word, "calls", Goal::none, 0, 1});
            report({section, what + ": word (nominal " + std::to_string(chain::word_ms_at(timed.timing)).substr(0, 5) +
                                 " ms)",
                    run.word_ms, "ms", Goal::none, 0, 4});
            report({section, what + ": (word - nominal) per call", run.word_ms * 1000 / run.calls_per_word -
                                                     chain::word_ms_at(timed.timing) * 1000 / run.calls_per_word,
                    "µs", Goal::none, 0, 2});
        }
    }
    port::posix::ioctl_hook = system_calls;
}
#endif

}  // namespace

void register_timing_benchmarks()
{
    for (sim::AdapterKind kind : {sim::AdapterKind::ideal, sim::AdapterKind::rs232, sim::AdapterKind::ttl,
                                  sim::AdapterKind::ch340, sim::AdapterKind::pl2303_clone, sim::AdapterKind::cdc_acm})
        for (chip::WiringKind wiring : {chip::WiringKind::standard, chip::WiringKind::no_break})
            benchmark::RegisterBenchmark(("timing/words/" + std::string(sim::adapter_name(kind)) + "/" +
                                          std::string(chip::wiring_name(wiring)))
                                             .c_str(),
                                         adapter_words, kind, wiring)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    for (sim::AdapterKind kind : {sim::AdapterKind::rs232, sim::AdapterKind::ttl})
        benchmark::RegisterBenchmark(("timing/frame8/" + std::string(sim::adapter_name(kind))).c_str(), frame_on_eight, kind)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
#ifndef _WIN32
    benchmark::RegisterBenchmark("timing/posix_pty", posix_words)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
}

}  // namespace bench
