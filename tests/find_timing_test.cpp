// Proving a timing on the virtual adapters: a timing shorter than an adapter can carry
// fails its self-test, and the search offers the step above the shortest that passes,
// which differs between a motherboard port and a USB adapter as it would on hardware.
#include "chain/commands.h"
#include "chain/find_timing.h"
#include "sim/adapter.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::AdapterKind;
using testing_support::VirtualBench;

// An adapter's kind with the levels it needs: the USB modules are TTL.
struct AdapterSetup {
    AdapterKind kind;
    chip::Hookup hookup;
};

AdapterSetup setup_of(AdapterKind kind)
{
    AdapterSetup setup{kind, {}};
    if (sim::adapter_of(kind).inverted_outputs)
        setup.hookup.levels.preset = chip::LevelPreset::ttl;
    return setup;
}

struct AdapterBench {
    explicit AdapterBench(AdapterKind kind, int modules = 3) : bench(modules) { bench.chain().set_adapter(sim::adapter_of(kind)); }

    chain::SelfTestReport self_test(const chip::Hookup& hookup)
    {
        chain::Link link(bench.port, bench.clock, nullptr, hookup);
        chain::SelfTestReport report;
        EXPECT_EQ(chain::run(link, [&](chain::Link& l) { chain::self_test(l, settings, report); }), chain::Outcome::done);
        return report;
    }

    VirtualBench bench;
    chain::SelfTestSettings settings{chip::Input::cts, 4, 0};
};

// A USB adapter reports DOUT only as often as it polls it (1 ms): a pulse that gives the
// chain less than that before the read brings back the bit before, so the sequence comes
// back garbled. A motherboard port reads it at once, and passes the same timing. The
// slow adapter is a USB adapter's timing alone (1 ms calls, 1 ms poll), at RS-232 levels.
TEST(FindTiming, ATimingShorterThanTheAdapterCarriesFailsItsSelfTest)
{
    struct Case {
        AdapterKind kind;
        chip::PulseTiming timing;
        bool passes;
    };
    const Case cases[] = {
        {AdapterKind::slow_lines, chip::original_timing, true},
        {AdapterKind::slow_lines, {1000, 1000}, true},
        {AdapterKind::slow_lines, {500, 500}, false},
        {AdapterKind::slow_lines, chip::fastest_timing, false},
        {AdapterKind::rs232, chip::fastest_timing, true},
        {AdapterKind::ideal, {10, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sim::adapter_name(c.kind)) + " at " + chip::timing_text(c.timing));
        AdapterBench loop(c.kind);
        chip::Hookup hookup = setup_of(c.kind).hookup;
        hookup.timing = c.timing;
        const chain::SelfTestReport report = loop.self_test(hookup);
        EXPECT_EQ(chain::passes(report, 3), c.passes) << "echo " << static_cast<int>(report.echo);
        // Every bit waits its pulse with CLK set and again with it clear, at least.
        EXPECT_GE(report.nominal_ms, static_cast<double>(report.bits) * 2 * chain::held_ms(c.timing));
        // However short, no pulse the test made is shorter than its timing asks.
        EXPECT_TRUE(loop.bench.chain().violations().empty()) << sim::describe(loop.bench.chain().violations().front());
    }
}

// The search stops at the first step that fails and offers the step above the shortest
// that passed every run; each step it passed passes again when tried alone, and the one
// below it does not.
TEST(FindTiming, TheFastestFoundIsTheShortestThatPassesWithAStepOfMargin)
{
    const auto ladder = chain::timing_ladder();
    chip::PulseTiming offered_without_lag;
    for (AdapterKind kind : {AdapterKind::rs232, AdapterKind::slow_lines, AdapterKind::ideal}) {
        SCOPED_TRACE(std::string(sim::adapter_name(kind)));
        const AdapterSetup setup = setup_of(kind);
        AdapterBench loop(kind);
        const chain::FoundTiming found =
            chain::find_fastest_timing(loop.bench.port, loop.bench.clock, setup.hookup, loop.settings, 2);
        ASSERT_EQ(found.outcome, chain::Outcome::done);
        EXPECT_EQ(found.modules, 3);
        ASSERT_TRUE(found.shortest_passed && found.offered);

        std::size_t shortest = 0;
        while (!(ladder[shortest] == *found.shortest_passed))
            ++shortest;
        ASSERT_GT(shortest, 0u) << "the original passes on every one of these";
        EXPECT_EQ(*found.offered, ladder[shortest - 1]);
        for (std::size_t i = 0; i < found.steps.size(); ++i) {
            EXPECT_EQ(found.steps[i].timing, ladder[i]);
            EXPECT_EQ(found.steps[i].passed == 2, i <= shortest) << chip::timing_text(ladder[i]);
        }
        // Tried alone, the shortest passes and the step below fails.
        chip::Hookup alone = setup.hookup;
        alone.timing = *found.shortest_passed;
        EXPECT_TRUE(chain::passes(loop.self_test(alone), 3));
        if (shortest + 1 < ladder.size()) {
            alone.timing = ladder[shortest + 1];
            EXPECT_FALSE(chain::passes(loop.self_test(alone), 3)) << chip::timing_text(alone.timing);
        }

        // The word and the full frame priced at the offered timing, line calls included.
        EXPECT_GT(found.word_ms, chain::word_ms_at(*found.offered));
        // Eight passes of a word a module and the push-out: 27 words, 8 of them with a load.
        EXPECT_NEAR(found.frame_ms, 27 * found.word_ms - 19 * chain::pulse_ms(*found.offered), 1e-6);
        if (kind != AdapterKind::slow_lines) {
            offered_without_lag = *found.offered;
            EXPECT_LT(found.offered->pulse_us, 100u);
        } else {
            // 1 ms calls and a 1 ms poll: the pulse must give the poll its time.
            EXPECT_EQ(found.offered->pulse_us, 1000u);
            EXPECT_LT(found.offered->gap_us, chip::original_timing.gap_us);
            EXPECT_NE(*found.offered, offered_without_lag);
        }
    }
}

// Nothing passes when nothing comes back: no timing is offered.
TEST(FindTiming, AChainThatNeverAnswersIsOfferedNoTiming)
{
    AdapterBench loop(AdapterKind::rs232);
    loop.bench.chain().set_dout_wired(chip::Input::none);
    const chain::FoundTiming found = chain::find_fastest_timing(loop.bench.port, loop.bench.clock, {}, loop.settings, 3);
    EXPECT_EQ(found.outcome, chain::Outcome::done);
    ASSERT_EQ(found.steps.size(), 1u);
    EXPECT_EQ(found.steps[0].runs, 1);
    EXPECT_EQ(found.steps[0].passed, 0);
    EXPECT_FALSE(found.offered);
    EXPECT_FALSE(found.shortest_passed);
}

}  // namespace
