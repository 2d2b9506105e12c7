// The virtual chain's rules on pulse lengths: those of the timing in force, which the
// link tells it, and the chip's own minimums, which hold whatever the timing.
#include "chain/commands.h"
#include "chip/registers.h"
#include "sim/virtual_chain.h"
#include "chain/self_test.h"
#include "support/virtual_bench.h"
#include "timing/stepping_counter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using sim::Rule;
using testing_support::VirtualBench;

std::set<Rule> rules_broken(const sim::VirtualChain& chain)
{
    std::set<Rule> rules;
    for (const auto& violation : chain.violations())
        rules.insert(violation.rule);
    return rules;
}

// A command run at one timing, judged against another: pulses shorter than the timing
// in force are noted, CLK and LOAD each by name; pulses as long or longer are not.
TEST(TimingRules, TheCheckerHoldsPulsesToTheTimingInForce)
{
    struct Case {
        chip::PulseTiming sent;
        chip::PulseTiming judged;
        bool short_pulses;
    };
    const Case cases[] = {
        {chip::original_timing, chip::original_timing, false},
        {{250, 2000}, {250, 2000}, false},
        {chip::fastest_timing, chip::fastest_timing, false},
        {chip::original_timing, {500, 0}, false},  // longer than asked is lawful
        {{250, 2000}, chip::original_timing, true},
        {chip::fastest_timing, {100, 1000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(chip::timing_text(c.sent) + " judged at " + chip::timing_text(c.judged));
        VirtualBench bench(2);
        chip::Hookup hookup;
        hookup.timing = c.sent;
        chain::Link link(bench.port, bench.clock, nullptr, hookup);
        EXPECT_EQ(bench.chain().timing_in_force(), c.sent) << "the link tells the chain its timing";
        bench.chain().set_timing_in_force(c.judged);
        chain::broadcast(link, chip::reg::shutdown, 1, 2);
        const std::set<Rule> expected =
            c.short_pulses ? std::set<Rule>{Rule::clk_pulse_short, Rule::load_pulse_short} : std::set<Rule>{};
        EXPECT_EQ(rules_broken(bench.chain()), expected);
        if (c.short_pulses) {  // every CLK pulse and both loads
            EXPECT_EQ(bench.chain().violations().size(), 2u * 16 + 2);
        }
        EXPECT_EQ(bench.module(2).reg(chip::reg::shutdown), 1) << "the chips take the words either way";
    }
}

// The wiring without break latches with a character: its pulse is as long as the rate
// makes it (0.94 ms at 9600 baud), shorter than the original 1 ms, and not the driver's
// to lengthen; only the chip's minimum applies to it.
TEST(TimingRules, ACharactersLoadPulseIsHeldOnlyToTheChipsMinimum)
{
    VirtualBench bench(1);
    bench.chain().set_wires(chip::WiringKind::no_break);
    chip::Hookup hookup;
    hookup.wiring = chip::no_break_wiring;
    chain::Link link(bench.port, bench.clock, nullptr, hookup);
    chain::broadcast(link, chip::reg::intensity, 5, 1);
    EXPECT_EQ(bench.module(1).reg(chip::reg::intensity), 5);
    EXPECT_TRUE(bench.chain().violations().empty()) << sim::describe(bench.chain().violations().front());
}

// With no wait asked for, on an adapter whose calls take no time and a counter that moves
// 10 ns a read, the commands and the self-test still keep the chip's minimums: where DIN
// keeps its level nothing else parts a falling CLK edge from the next rising one.
TEST(TimingRules, TheFastestTimingStillKeepsTheChipsMinimums)
{
    timing::SteppingCounter counter(1'000'000'000, 0, 10);
    timing::Clock clock(counter);
    sim::VirtualChains chains;
    port::Port port(counter, &chains);
    ASSERT_GT(port.com_open("SIM2"), 0);
    clock.timer_init();
    chip::Hookup hookup;
    hookup.timing = chip::fastest_timing;
    chain::Link link(port, clock, nullptr, hookup);
    chain::clear_digits(link, 2);  // runs of zeros: DIN never moves within a byte
    chain::broadcast(link, chip::reg::intensity, 0xFF, 2);
    chain::SelfTestReport report;
    chain::self_test(link, chain::SelfTestSettings{chip::Input::cts, 2, 0}, report);
    EXPECT_EQ(report.echo, chain::Echo::found);
    EXPECT_EQ(chains.chain(2)->chips().module(2).reg(chip::reg::intensity), 0xFF);
    EXPECT_TRUE(chains.chain(2)->violations().empty()) << sim::describe(chains.chain(2)->violations().front());
}

// Whatever the timing, the chip needs CLK high and low for 50 ns each, a clock period of
// 100 ns and a LOAD pulse of 50 ns, judged at its pins; on a TTL adapter a set line is
// low there, so the CLK pulse the port makes is the chip's low time.
TEST(TimingRules, PulsesTooShortForTheChipAreNotedWhateverTheTiming)
{
    struct Case {
        std::string what;
        bool ttl;
        std::uint64_t set_ns;    // CLK set by the port, for this long
        std::uint64_t clear_ns;  // then clear for this long, then set again
        std::set<Rule> expected;
    };
    const Case cases[] = {
        {"lawful", false, 50, 50, {}},
        {"short high", false, 49, 60, {Rule::clk_high_too_short}},
        {"short low", false, 60, 49, {Rule::clk_low_too_short}},
        {"short period", false, 50, 40, {Rule::clk_low_too_short, Rule::clk_period_too_short}},
        {"short set on ttl is a short low", true, 49, 60, {Rule::clk_low_too_short}},
        {"short clear on ttl is a short high", true, 60, 49, {Rule::clk_high_too_short}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::VirtualChain chain(1);
        if (c.ttl)
            chain.set_adapter(sim::adapter_of(sim::AdapterKind::ttl));
        ASSERT_TRUE(chain.open(0));
        std::uint64_t t = 1000;
        for (int pulse = 0; pulse < 3; ++pulse) {
            chain.drive(chip::Output::dtr, true, t += c.clear_ns);
            chain.drive(chip::Output::dtr, false, t += c.set_ns);
        }
        EXPECT_EQ(rules_broken(chain), c.expected);
    }

    sim::VirtualChain chain(1);
    ASSERT_TRUE(chain.open(0));
    chain.drive(chip::Output::rts, true, 1000);
    chain.drive(chip::Output::rts, false, 1049);
    EXPECT_EQ(rules_broken(chain), std::set<Rule>{Rule::load_too_short});
    EXPECT_EQ(sim::describe(chain.violations()[0]), "1049 ns: LOAD pulse under 50 ns");
    EXPECT_EQ(sim::rule_text_czech(Rule::load_too_short), "impulz LOAD kratší než 50 ns");
}

}  // namespace
