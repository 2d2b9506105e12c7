#pragma once
// The fastest timing this port and chain carry: the self-test run at shorter and shorter
// timings, several times at each, until one fails. What is offered keeps a step of
// margin: the step slower than the shortest that passed every run, never one that
// failed even once.
#include "chain/link.h"
#include "chain/self_test.h"
#include "chip/hookup.h"

#include <optional>
#include <span>
#include <vector>

namespace port {
class Port;
}
namespace timing {
class Clock;
}

namespace chain {

// From the original timing down to no wait at all. The gap between bytes gives the chips
// nothing they need, so it shortens first; then the pulse, the gap along with it.
std::span<const chip::PulseTiming> timing_ladder();

struct TimingStep {
    chip::PulseTiming timing;
    int runs = 0;    // self-tests run at it
    int passed = 0;  // of those, the ones that found the chain as the first run did
};

struct FoundTiming {
    Outcome outcome = Outcome::done;  // port_failed or stopped: what was found so far is kept
    std::vector<TimingStep> steps;     // in the ladder's order, as far as it was tried
    int modules = 0;                   // the chain's length, as the first run found it
    std::optional<chip::PulseTiming> shortest_passed;
    // The step slower than the shortest that passed (itself when that is the original);
    // none when even the original did not pass every run.
    std::optional<chip::PulseTiming> offered;
    // At the offered timing, with the line calls as the test timed them on this adapter:
    // one word with its load, and a full picture on this chain of 8×8 modules (eight
    // passes of a word a module, and the No-Op words that push the last one out).
    double word_ms = 0;
    double frame_ms = 0;
};

// Whether a self-test proves the chain works: the sequence came back whole, through a
// held DIN, at the length `modules` (any length when 0).
bool passes(const SelfTestReport& report, int modules);

// Tries each step of the ladder `runs` times on the port, in the hookup's wiring and
// levels, stopping at the first step where any run fails. `watch` sees every run's
// progress and can stop the search between groups of bits.
FoundTiming find_fastest_timing(port::Port& port, timing::Clock& clock, const chip::Hookup& hookup,
                                const SelfTestSettings& settings, int runs = 3, Progress* watch = nullptr);

}  // namespace chain
