// The chain test on the virtual port: every adapter, every input, wired or not, for
// chains of several lengths, against what that wiring must give; and what the test
// leaves behind however it ends.
#include "chain/park_words.h"
#include "chain/self_test.h"
#include "chain/self_test_text.h"
#include "sim/adapter.h"
#include "support/recording.h"
#include "support/virtual_bench.h"
#include "timing/stepping_counter.h"
#include "timing/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using chain::DinBreak;
using chain::Echo;
using chip::Input;
using sim::AdapterKind;
using testing_support::VirtualBench;

constexpr std::array<Input, 4> inputs = {Input::cts, Input::dsr, Input::dcd, Input::ri};

// A virtual chain of any length up to 64 behind an open port, its modules powered up as
// clone modules do: registers and shift registers random, so that nothing the test
// leaves unchanged is unchanged by chance.
struct LoopBench {
    explicit LoopBench(int modules, std::uint32_t seed = 7)
    {
        bench.chain().rewire(modules, sim::PowerUp::clone, seed);
        for (int m = 1; m <= modules; ++m)
            registers_before.push_back(bench.module(m).registers);
    }

    chain::Outcome run(const chain::SelfTestSettings& settings, chain::Progress* watch = nullptr)
    {
        auto link = bench.link();
        return chain::run(link, [&](chain::Link& l) { chain::self_test(l, settings, report, watch); });
    }

    // LOAD never rose, and no register changed. Where RTS was tried as DIN on a chain
    // wired the standard way, RTS is LOAD there: it latched, but only No-Ops.
    void expect_chain_untouched()
    {
        const auto& chain = bench.chain();
        if (!report.tried_no_break) {
            EXPECT_TRUE(testing_support::pulses(chain.events(), sim::Line::load).empty()) << "LOAD rose";
            EXPECT_TRUE(chain.latches().empty());
        }
        for (int m = 1; m <= chain.modules(); ++m)
            EXPECT_EQ(bench.module(m).registers, registers_before[static_cast<std::size_t>(m - 1)]) << "module " << m;
    }

    VirtualBench bench{1};
    std::vector<std::array<std::uint8_t, 16>> registers_before;
    chain::SelfTestReport report;
};

struct Case {
    int modules;
    AdapterKind kind;
    bool inverted;   // an adapter with inverted inputs, whatever its kind
    bool connected;  // DOUT wired to the input tested
    Input input;
};

std::string name_of(const Case& c)
{
    return std::to_string(c.modules) + " modules, " + std::string(sim::adapter_name(c.kind)) +
           (c.inverted ? " inverted" : "") + ", " + std::string(chip::input_name(c.input)) +
           (c.connected ? " wired" : " not wired");
}

std::vector<Case> all_cases()
{
    std::vector<Case> cases;
    std::size_t n = 0;
    for (int modules : {1, 4, 9, sim::VirtualChain::max_modules})
        for (AdapterKind kind : {AdapterKind::ideal, AdapterKind::slow_lines, AdapterKind::short_break,
                                 AdapterKind::slow_break, AdapterKind::no_break, AdapterKind::inverted})
            for (bool inverted : {false, true}) {
                if (kind == AdapterKind::inverted && !inverted)
                    continue;  // the same as its inverted case
                for (bool connected : {true, false})
                    cases.push_back({modules, kind, inverted, connected, inputs[n++ % inputs.size()]});
            }
    return cases;
}

TEST(SelfTest, EveryWiringAndAdapterGivesExactlyItsFindings)
{
    for (const Case& c : all_cases()) {
        SCOPED_TRACE(name_of(c));
        LoopBench loop(c.modules);
        auto adapter = sim::adapter_of(c.kind);
        adapter.inverted_inputs = c.inverted;
        loop.bench.chain().set_adapter(adapter);
        // Not wired: DOUT left open, or on another input than the one tested.
        const Input other = c.input == Input::cts ? Input::ri : Input::cts;
        loop.bench.chain().set_dout_wired(c.connected ? c.input : (c.modules % 2 != 0 ? Input::none : other));
        loop.bench.chain().clear_record();

        chain::SelfTestSettings settings;
        settings.input = c.input;
        chain::Progress watch;
        ASSERT_EQ(loop.run(settings, &watch), chain::Outcome::done);
        const auto& report = loop.report;

        if (c.kind == AdapterKind::no_break) {
            EXPECT_EQ(report.echo, Echo::no_data);
            EXPECT_EQ(report.din, DinBreak::refused);
            EXPECT_FALSE(report.break_accepted);
            EXPECT_TRUE(loop.bench.port.line_fault()) << "a refused call is a failed call";
        } else if (!c.connected) {
            EXPECT_EQ(report.echo, c.inverted ? Echo::stuck_high : Echo::stuck_low);
            EXPECT_EQ(report.din, DinBreak::unknown);
            EXPECT_TRUE(report.break_accepted);
        } else {
            EXPECT_EQ(report.echo, Echo::found);
            EXPECT_EQ(report.modules, c.modules);
            EXPECT_EQ(report.inverted, c.inverted);
            switch (c.kind) {
            case AdapterKind::short_break:
                EXPECT_EQ(report.din, DinBreak::cut_short);
                EXPECT_LE(report.break_from_ms, 20.0);
                EXPECT_GE(report.break_to_ms, 20.0);
                break;
            case AdapterKind::slow_break:
                EXPECT_EQ(report.din, DinBreak::smeared);
                EXPECT_LE(report.break_from_ms, 200.0);
                EXPECT_GE(report.break_to_ms, 200.0);
                break;
            default:
                EXPECT_EQ(report.din, DinBreak::held);
                EXPECT_GE(report.longest_run_ms, 37.0) << "the run must outlast the panel's longest hold";
                break;
            }
        }

        // Nothing latched, nothing changed, lines at rest, the chain left holding the
        // harmless words, or zeros where break could not be set to shift them in.
        loop.expect_chain_untouched();
        const auto& chain = loop.bench.chain();
        EXPECT_TRUE(testing_support::all_at_rest(chain));
        const bool carries_ones = report.din == DinBreak::held || report.din == DinBreak::cut_short;
        const std::uint16_t parked = carries_ones || report.works_with ? chain::park_word : 0;
        for (int m = 1; m <= c.modules; ++m)
            ASSERT_EQ(loop.bench.module(m).shift, parked) << "module " << m;
        if (adapter.break_mode == sim::BreakMode::held && !report.tried_no_break) {
            EXPECT_TRUE(chain.violations().empty()) << sim::describe(chain.violations().front());
        }
        for (const auto& pulse : testing_support::pulses(chain.events(), sim::Line::clk))
            ASSERT_GE(pulse.length(), 1'000'000u) << "CLK high at " << pulse.rise_ns;

        // Progress went in whole groups, as far as planned at least; a run proving other
        // settings adds its own.
        EXPECT_EQ(report.bits % 16, 0u);
        EXPECT_GE(watch.done(), report.bits / 16);
        EXPECT_GE(watch.planned(), watch.done());

        // The adapter's figures: every output line timed, the slow one at its call time;
        // DIN's refused set is its only call where break is refused.
        for (const auto& line : report.lines) {
            if (report.din != DinBreak::refused) {
                EXPECT_GT(line.calls, 0u);
            }
        }
        EXPECT_GT(report.lines.front().calls, 0u) << "CLK";
        ASSERT_FALSE(report.commands.empty());
        const auto& word = report.commands.front();
        EXPECT_EQ(word.command, chain::PanelCommand::word);
        EXPECT_DOUBLE_EQ(word.nominal_ms, 37.0);
        if (adapter.line_call_ns > 0) {
            for (const auto& line : report.lines)
                EXPECT_GE(line.median_ms, 1.0);
            EXPECT_GE(word.expected_ms, word.nominal_ms + 34.0) << "32 CLK calls and LOAD's two, 1 ms each";
        } else {
            EXPECT_LT(word.expected_ms, word.nominal_ms * 1.05);
        }
    }
}

TEST(SelfTest, ChainLongerThanTheMaximumIsNeverTakenForAShorterOne)
{
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        LoopBench loop(9, seed);
        chain::SelfTestSettings settings;
        settings.max_modules = 8;
        ASSERT_EQ(loop.run(settings), chain::Outcome::done);
        EXPECT_NE(loop.report.echo, Echo::found);
        loop.expect_chain_untouched();
        EXPECT_TRUE(testing_support::all_at_rest(loop.bench.chain()));
    }
    LoopBench loop(9);
    chain::SelfTestSettings settings;
    settings.max_modules = 9;
    ASSERT_EQ(loop.run(settings), chain::Outcome::done);
    EXPECT_EQ(loop.report.echo, Echo::found);
    EXPECT_EQ(loop.report.modules, 9);
}

// The adapter pulled at any stage: at a line call, or just before the read after a
// falling edge. The command ends as a port failure, nothing more is sent, LOAD never
// rose, and the words say so.
TEST(SelfTest, PortPulledMidTestEndsItAsAPortFailure)
{
    std::uint64_t total = 0;
    {
        LoopBench whole(4);
        whole.bench.chain().clear_record();
        ASSERT_EQ(whole.run({}), chain::Outcome::done);
        total = whole.bench.chain().line_calls();
    }
    std::vector<std::uint64_t> pulls;
    // The test proper, not the words parked after it: those take the last few hundred.
    for (std::uint64_t from : {std::uint64_t{0}, total / 3, total * 2 / 3})
        for (std::uint64_t k = 0; k < 4; ++k)
            pulls.push_back(from + k);  // four in a row: one of them is followed by a read
    for (std::uint64_t good : pulls) {
        SCOPED_TRACE("pulled after " + std::to_string(good) + " of " + std::to_string(total) + " line calls");
        LoopBench loop(4);
        loop.bench.chain().clear_record();
        loop.bench.chain().unplug_after(good);
        const auto outcome = loop.run({});
        EXPECT_EQ(outcome, chain::Outcome::port_failed);
        EXPECT_TRUE(loop.bench.port.line_fault());
        EXPECT_EQ(loop.bench.chain().line_calls(), good) << "something was sent after the failure";
        EXPECT_NE(loop.report.echo, Echo::found);
        loop.expect_chain_untouched();
        const auto findings = chain::self_test_findings(loop.report, outcome);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].severity, chain::Severity::problem);
        EXPECT_NE(findings[0].text.find("Port selhal"), std::string::npos) << findings[0].text;
    }
}

TEST(SelfTest, StopEndsItAtAGroupBoundaryWithNothingLatchedAndTheLinesAtRest)
{
    // About 110 counter reads a bit: in the first group, in the lead, in the pattern.
    for (std::uint64_t stop_at : {1u, 50'000u, 113'000u, 118'000u}) {
        SCOPED_TRACE(stop_at);
        chain::Progress watch;
        timing::SteppingCounter counter(10'000'000, 100, 100);
        counter.on_read([&watch, stop_at](std::uint64_t read) {
            if (read == stop_at)
                watch.request_stop();
        });
        timing::Clock clock(counter);
        sim::VirtualChains chains;
        port::Port port(counter, &chains);
        ASSERT_GT(port.com_open("SIM4"), 0);
        clock.timer_init();
        sim::VirtualChain& chain = *chains.chain(4);
        chain.clear_record();

        chain::Link link(port, clock);
        chain::SelfTestReport report;
        const auto outcome =
            chain::run(link, [&](chain::Link& l) { chain::self_test(l, chain::SelfTestSettings{}, report, &watch); });
        EXPECT_EQ(outcome, chain::Outcome::stopped);
        EXPECT_GT(report.bits, 0u);
        EXPECT_EQ(report.bits % 16, 0u) << "stopped inside a group";
        EXPECT_EQ(watch.done() * 16, report.bits);
        EXPECT_TRUE(testing_support::pulses(chain.events(), sim::Line::load).empty());
        EXPECT_TRUE(testing_support::all_at_rest(chain));
        const auto findings = chain::self_test_findings(report, outcome);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].severity, chain::Severity::note);
    }
}

TEST(SelfTest, PortClosedSendsNothing)
{
    LoopBench loop(4);
    loop.bench.port.com_close();
    EXPECT_EQ(loop.run({}), chain::Outcome::done);
    EXPECT_EQ(loop.report.echo, Echo::not_run);
    EXPECT_EQ(loop.bench.chain().line_calls(), 0u);
    const auto findings = chain::self_test_findings(loop.report, chain::Outcome::done);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].text.find("Port není otevřen"), std::string::npos);
}

// The words: every report the test can give, each problem with what to check, numbers
// with a decimal comma, the count checked against POČET IO in both directions.
TEST(SelfTestWords, EveryProblemSaysWhatToCheckAndNumbersReadAsCzech)
{
    std::vector<chain::SelfTestReport> reports;
    for (Echo echo : {Echo::not_run, Echo::no_data, Echo::found, Echo::stuck_low, Echo::stuck_high, Echo::garbled})
        for (DinBreak din :
             {DinBreak::unknown, DinBreak::held, DinBreak::cut_short, DinBreak::smeared, DinBreak::refused}) {
            chain::SelfTestReport report;
            report.settings.input = Input::dcd;
            report.echo = echo;
            report.din = din;
            report.modules = 3;
            report.inverted = echo == Echo::found;
            report.break_from_ms = 19.5;
            report.break_to_ms = 20.75;
            report.longest_run_ms = 53.25;
            report.lines[0] = {100, 1.25, 3.5};
            report.bits = 2000;
            report.bit_ms = 1.125;
            report.commands = {{chain::PanelCommand::word, 3, 37.0, 100.5}};
            reports.push_back(report);
        }
    for (const auto& report : reports)
        for (auto outcome : {chain::Outcome::done, chain::Outcome::port_failed, chain::Outcome::stopped}) {
            const auto findings = chain::self_test_findings(report, outcome);
            ASSERT_FALSE(findings.empty());
            for (const auto& finding : findings) {
                SCOPED_TRACE(finding.text);
                if (finding.severity == chain::Severity::problem) {
                    EXPECT_FALSE(finding.check.empty()) << "a problem without what to check";
                }
                EXPECT_EQ(finding.text.find("  "), std::string::npos);
            }
            const std::string text = chain::self_test_text(report, outcome);
            for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1))
                if (dot > 0 && dot + 1 < text.size()) {
                    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(text[dot - 1])) &&
                                 std::isdigit(static_cast<unsigned char>(text[dot + 1])))
                        << "a decimal point in: " << text.substr(dot > 10 ? dot - 10 : 0, 20);
                }
        }

    // What the stuck and garbled findings name: the input tested.
    for (const auto& report : reports)
        if (report.echo == Echo::stuck_low || report.echo == Echo::stuck_high || report.echo == Echo::garbled) {
            const auto findings = chain::self_test_findings(report, chain::Outcome::done);
            EXPECT_NE(findings.front().text.find("DCD"), std::string::npos) << findings.front().text;
            EXPECT_NE(findings.front().check.find("DCD"), std::string::npos) << findings.front().check;
        }
}

TEST(SelfTestWords, TheCountIsCheckedAgainstPocetIo)
{
    struct CountCase {
        int expected;
        chain::Severity severity;
        const char* says;
    };
    const CountCase cases[] = {
        {0, chain::Severity::note, "POČET IO není vyplněn"},
        {4, chain::Severity::ok, "POČET IO (4) souhlasí"},
        {8, chain::Severity::problem, "POČET IO je 8, ale řetěz má jen 4 moduly"},
        {2, chain::Severity::problem, "POČET IO je 2, ale řetěz má 4 moduly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        chain::SelfTestReport report;
        report.settings.expected_modules = c.expected;
        report.echo = Echo::found;
        report.modules = 4;
        report.din = DinBreak::held;
        EXPECT_EQ(report.count_matches(), c.expected == 4);
        const auto findings = chain::self_test_findings(report, chain::Outcome::done);
        bool seen = false;
        for (const auto& finding : findings)
            if (finding.text.find(c.says) != std::string::npos) {
                seen = true;
                EXPECT_EQ(finding.severity, c.severity);
            }
        EXPECT_TRUE(seen) << c.says;
    }
    EXPECT_EQ(chain::modules_text(1), "1 modul");
    EXPECT_EQ(chain::modules_text(4), "4 moduly");
    EXPECT_EQ(chain::modules_text(5), "5 modulů");
    EXPECT_EQ(chain::modules_text(64), "64 modulů");
}

}  // namespace
