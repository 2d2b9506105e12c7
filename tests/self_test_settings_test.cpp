// The self-test against the adapters people own: with the right settings the chain takes
// exactly the words sent, with wrong ones the test says so and names, proven, the settings
// that work; each adapter told apart; and the port closed and opened again with the
// system's own edges latching nothing that shows.
#include "chain/commands.h"
#include "chain/module_commands.h"
#include "chain/park_words.h"
#include "chain/self_test.h"
#include "chain/self_test_text.h"
#include "chip/registers.h"
#include "sim/adapter.h"
#include "support/recording.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using chain::Echo;
using chip::Input;
using chip::LevelPreset;
using chip::WiringKind;
using sim::AdapterKind;

using Registers = std::array<std::uint8_t, 16>;

constexpr std::array<Input, 4> inputs = {Input::cts, Input::dsr, Input::dcd, Input::ri};
constexpr std::uint8_t digit_value = 0x5A;

// A chain of `modules` behind an adapter of `kind`, wired as `wires` with DOUT on `dout`;
// modules powered up as clones do, so that nothing left unchanged is unchanged by chance.
struct Bench {
    Bench(int modules, AdapterKind kind, WiringKind wires, Input dout)
    {
        bench.chain().rewire(modules, sim::PowerUp::clone, static_cast<std::uint32_t>(modules) + 11);
        bench.chain().set_adapter(sim::adapter_of(kind));
        bench.chain().set_wires(wires);
        bench.chain().set_dout_wired(dout);
    }

    chain::Outcome run(const chip::Hookup& hookup, const std::function<void(chain::Link&)>& command)
    {
        chain::Link link(bench.port, bench.clock, nullptr, hookup);
        return chain::run(link, command);
    }

    chain::SelfTestReport self_test(const chip::Hookup& hookup, int max_modules = 12)
    {
        chain::SelfTestSettings settings;
        settings.input = hookup.wiring.dout;
        settings.max_modules = max_modules;
        chain::SelfTestReport report;
        EXPECT_EQ(run(hookup, [&](chain::Link& l) { chain::self_test(l, settings, report); }), chain::Outcome::done);
        return report;
    }

    std::vector<Registers> registers()
    {
        std::vector<Registers> all;
        for (int m = 1; m <= bench.chain().modules(); ++m)
            all.push_back(bench.module(m).registers);
        return all;
    }

    // The port let go and taken again as the program does: the system raises DTR and RTS
    // as it opens, the program then rests every line.
    void close_and_reopen()
    {
        bench.chain().set_system_edges(true);
        bench.port.com_close();
        ASSERT_GT(bench.port.com_open("SIM1"), 0);
        bench.port.rest_lines();
        bench.chain().set_system_edges(false);
    }

    testing_support::VirtualBench bench{1};
};

chip::Hookup hookup_of(LevelPreset preset, WiringKind wiring, Input dout)
{
    chip::Hookup hookup;
    hookup.levels.preset = preset;
    hookup.wiring = chip::wiring_of(wiring, dout);
    return hookup;
}

std::string name_of(const chip::Hookup& hookup)
{
    return chip::levels_text(hookup.levels) + " " + std::string(chip::wiring_name(chip::kind_of(hookup.wiring))) +
           " " + std::string(chip::input_name(hookup.wiring.dout));
}

TEST(SelfTestSettings, RightSettingsLandExactlyTheWordsWrongOnesAreNamedWithTheSettingsThatWork)
{
    std::size_t n = 0;
    for (LevelPreset preset : {LevelPreset::rs232, LevelPreset::ttl})
        for (WiringKind wires : {WiringKind::standard, WiringKind::no_break})
            for (int modules : {1, 4, 9}) {
                const Input dout = inputs[n % inputs.size()];
                const Input other = inputs[(n + 1 + static_cast<std::size_t>(modules)) % inputs.size()];
                ++n;
                const AdapterKind kind = preset == LevelPreset::ttl ? AdapterKind::ttl : AdapterKind::rs232;
                const chip::Hookup right = hookup_of(preset, wires, dout);
                // Every setting wrong at once: the other levels, DOUT looked for elsewhere,
                // the standard wiring on a chain wired without break.
                const chip::Hookup wrong = hookup_of(preset == LevelPreset::ttl ? LevelPreset::rs232 : LevelPreset::ttl,
                                                     WiringKind::standard, other);
                SCOPED_TRACE(std::to_string(modules) + " modules behind " + std::string(sim::adapter_name(kind)) +
                             ", wired " + name_of(right) + ", tried " + name_of(wrong));
                Bench bench(modules, kind, wires, dout);

                const auto found = bench.self_test(wrong);
                EXPECT_FALSE(found.settings_work());
                ASSERT_TRUE(found.works_with.has_value()) << chain::self_test_text(found, chain::Outcome::done);
                EXPECT_EQ(*found.works_with, right) << name_of(*found.works_with);
                EXPECT_FALSE(found.after_rewiring.has_value());
                const auto findings = chain::self_test_findings(found, chain::Outcome::done);
                EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const chain::Finding& f) {
                    return f.severity == chain::Severity::problem && f.text.find("Ověřeno funguje") != std::string::npos;
                }));

                const auto report = bench.self_test(right);
                EXPECT_TRUE(report.settings_work()) << chain::self_test_text(report, chain::Outcome::done);
                EXPECT_EQ(report.modules, modules);
                EXPECT_EQ(report.clk_inverted, preset == LevelPreset::ttl);
                EXPECT_FALSE(report.inverted);
                EXPECT_FALSE(report.works_with.has_value());
                EXPECT_EQ(chain::recommended_options(report), "");

                // DISPLEJ ZAP, then a digit word to the last module but one (or the only one).
                bench.bench.chain().clear_record();
                const auto before = bench.registers();
                const int target = modules > 1 ? modules - 1 : 1;
                const auto passes = static_cast<std::uint64_t>(modules);
                ASSERT_EQ(bench.run(right,
                                    [&](chain::Link& l) {
                                        chain::broadcast(l, chip::reg::shutdown, 1, passes);
                                        chain::write_module(l, static_cast<std::uint64_t>(target), passes,
                                                            chain::Word{chip::reg::digit(3), digit_value});
                                    }),
                          chain::Outcome::done);
                auto expected = before;
                for (int m = 1; m <= modules; ++m) {
                    auto& registers = expected[static_cast<std::size_t>(m - 1)];
                    registers[chip::reg::shutdown] = 1;
                    if (m == target)
                        registers[chip::reg::digit(3)] = digit_value;
                }
                EXPECT_EQ(bench.registers(), expected);
                EXPECT_TRUE(bench.bench.chain().violations().empty())
                    << sim::describe(bench.bench.chain().violations().front());
            }
}

// What the test makes of each adapter with the settings a new user starts from (RS-232,
// standard wiring, CTS; TTL where said), on a chain wired the standard way and on one
// wired without break.
TEST(SelfTestSettings, EveryAdapterIsToldApartAndTheWayToDriveItNamed)
{
    struct Case {
        AdapterKind kind;
        WiringKind wires;
        Input dout;
        std::optional<chip::Hookup> works_with;
        std::optional<chip::Hookup> after_rewiring;
        const char* options;
        LevelPreset start = LevelPreset::rs232;
    };
    const auto h = hookup_of;
    chip::Hookup inverted_input = h(LevelPreset::rs232, WiringKind::standard, Input::cts);
    inverted_input.levels.invert_input = true;
    const Case cases[] = {
        {AdapterKind::ideal, WiringKind::standard, Input::cts, {}, {}, ""},
        {AdapterKind::rs232, WiringKind::standard, Input::cts, {}, {}, ""},
        // Inputs alone turned over: a note while the levels fit, part of the answer when not.
        {AdapterKind::inverted, WiringKind::standard, Input::cts, inverted_input, {}, "--levels rs232 --invert input",
         LevelPreset::ttl},
        {AdapterKind::inverted, WiringKind::standard, Input::cts, {}, {}, ""},
        {AdapterKind::slow_lines, WiringKind::standard, Input::cts, {}, {}, ""},
        {AdapterKind::ttl, WiringKind::standard, Input::cts, h(LevelPreset::ttl, WiringKind::standard, Input::cts), {},
         "--levels ttl"},
        {AdapterKind::ch340, WiringKind::standard, Input::cts, {}, h(LevelPreset::ttl, WiringKind::no_break, Input::cts),
         "--levels ttl --wiring no-break"},
        {AdapterKind::ch340, WiringKind::no_break, Input::cts, h(LevelPreset::ttl, WiringKind::no_break, Input::cts), {},
         "--levels ttl --wiring no-break"},
        // Under its own TTL levels the slow break garbles the sequence; the other levels tell why.
        {AdapterKind::ch340, WiringKind::standard, Input::cts, {}, h(LevelPreset::ttl, WiringKind::no_break, Input::cts),
         "--wiring no-break", LevelPreset::ttl},
        {AdapterKind::pl2303_clone, WiringKind::standard, Input::cts, {},
         h(LevelPreset::rs232, WiringKind::no_break, Input::cts), "--wiring no-break"},
        {AdapterKind::pl2303_clone, WiringKind::no_break, Input::cts,
         h(LevelPreset::ttl, WiringKind::no_break, Input::cts), {}, "--levels ttl --wiring no-break"},
        {AdapterKind::cdc_acm, WiringKind::standard, Input::cts, {},
         h(LevelPreset::rs232, WiringKind::no_break, Input::dsr), "--wiring no-break --input dsr"},
        {AdapterKind::cdc_acm, WiringKind::no_break, Input::cts, {},
         h(LevelPreset::rs232, WiringKind::no_break, Input::dsr), "--wiring no-break --input dsr"},
        {AdapterKind::cdc_acm, WiringKind::no_break, Input::dsr,
         h(LevelPreset::ttl, WiringKind::no_break, Input::dsr), {}, "--levels ttl --wiring no-break --input dsr"},
        {AdapterKind::short_break, WiringKind::standard, Input::cts, {},
         h(LevelPreset::rs232, WiringKind::no_break, Input::cts), "--wiring no-break"},
        {AdapterKind::slow_break, WiringKind::standard, Input::cts, {},
         h(LevelPreset::rs232, WiringKind::no_break, Input::cts), "--wiring no-break"},
        {AdapterKind::ttl, WiringKind::standard, Input::cts, {}, {}, "", LevelPreset::ttl},
        {AdapterKind::no_break, WiringKind::no_break, Input::ri,
         h(LevelPreset::rs232, WiringKind::no_break, Input::ri), {}, "--wiring no-break --input ri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sim::adapter_name(c.kind)) + " wired " + std::string(chip::wiring_name(c.wires)) +
                     ", DOUT on " + std::string(chip::input_name(c.dout)));
        Bench bench(4, c.kind, c.wires, c.dout);
        const auto report = bench.self_test(h(c.start, WiringKind::standard, Input::cts));
        const std::string text = chain::self_test_text(report, chain::Outcome::done);
        EXPECT_EQ(report.settings_work(), !c.works_with && !c.after_rewiring) << text;
        EXPECT_EQ(report.works_with, c.works_with) << text;
        EXPECT_EQ(report.after_rewiring, c.after_rewiring) << text;
        EXPECT_EQ(chain::recommended_options(report), c.options);
        // Where the sequence came back, CLK told the levels apart.
        if (report.echo == Echo::found) {
            EXPECT_EQ(report.clk_inverted, sim::adapter_of(c.kind).inverted_outputs);
        }
        // The words say what to change.
        if (c.after_rewiring && chip::kind_of(c.after_rewiring->wiring) == WiringKind::no_break) {
            EXPECT_NE(text.find("DIN modulu z TXD na RTS"), std::string::npos) << text;
        }
        if (c.after_rewiring && c.after_rewiring->wiring.dout != c.dout) {
            EXPECT_NE(text.find("CDC-ACM"), std::string::npos) << text;
        }
    }
}

// After the self-test or any command, the chain holds words that the CLK and LOAD edges of
// the next open turn into No-Ops: no display test, no digit changed.
TEST(SelfTestSettings, ClosingAndOpeningAfterTheTestOrAnyCommandLatchesNothingVisible)
{
    // The display test off first: clone modules may power up in it.
    const std::vector<std::pair<const char*, std::function<void(chain::Link&, std::uint64_t)>>> commands = {
        {"TEST DISPLEJE VYP", [](chain::Link& l, std::uint64_t n) { chain::broadcast(l, chip::reg::display_test, 0, n); }},
        {"DISPLEJ ZAP", [](chain::Link& l, std::uint64_t n) { chain::broadcast(l, chip::reg::shutdown, 1, n); }},
        {"VYPNOUT LED", [](chain::Link& l, std::uint64_t n) { chain::clear_digits(l, n); }},
        {"a digit to module 2",
         [](chain::Link& l, std::uint64_t n) { chain::write_module(l, 2, n, chain::Word{chip::reg::digit(7), 0xFF}); }},
    };
    for (LevelPreset preset : {LevelPreset::rs232, LevelPreset::ttl})
        for (WiringKind wires : {WiringKind::standard, WiringKind::no_break})
            for (int modules : {4, 9}) {
                const AdapterKind kind = preset == LevelPreset::ttl ? AdapterKind::ttl : AdapterKind::rs232;
                const chip::Hookup hookup = hookup_of(preset, wires, Input::cts);
                SCOPED_TRACE(std::to_string(modules) + " modules, " + name_of(hookup));
                Bench bench(modules, kind, wires, Input::cts);
                const auto n = static_cast<std::uint64_t>(modules);
                // The test parks the words itself.
                ASSERT_TRUE(bench.self_test(hookup).settings_work());
                auto kept = bench.registers();
                bench.close_and_reopen();
                EXPECT_EQ(bench.registers(), kept) << "after the self-test";
                for (const auto& command : commands) {
                    SCOPED_TRACE(command.first);
                    ASSERT_EQ(bench.run(hookup, [&](chain::Link& l) { command.second(l, n); }), chain::Outcome::done);
                    ASSERT_EQ(bench.run(hookup, [&](chain::Link& l) { chain::park_words(l, n); }), chain::Outcome::done);
                    kept = bench.registers();
                    bench.close_and_reopen();
                    EXPECT_EQ(bench.registers(), kept);
                    for (int m = 1; m <= modules; ++m)
                        EXPECT_FALSE(bench.bench.module(m).testing()) << "module " << m;
                }
            }
}

// A stop asked for while the test proves other settings ends it there: what the first
// run found is kept, nothing is claimed proven, no LOAD rose, the lines rest.
TEST(SelfTestSettings, AStopWhileOtherSettingsAreProvenKeepsWhatWasFound)
{
    const chip::Hookup wrong = hookup_of(LevelPreset::rs232, WiringKind::standard, Input::cts);
    std::uint64_t reads = 0;
    {
        Bench whole(4, AdapterKind::ttl, WiringKind::standard, Input::cts);
        const std::uint64_t from = whole.bench.counter.reads();
        ASSERT_TRUE(whole.self_test(wrong).works_with.has_value());
        reads = whole.bench.counter.reads() - from;
    }
    // The proof is a run as long as the first on this chain: three quarters in, it runs.
    Bench bench(4, AdapterKind::ttl, WiringKind::standard, Input::cts);
    chain::Progress watch;
    const std::uint64_t stop_at = bench.bench.counter.reads() + reads * 3 / 4;
    bench.bench.counter.on_read([&watch, stop_at](std::uint64_t read) {
        if (read == stop_at)
            watch.request_stop();
    });
    chain::SelfTestSettings settings;
    settings.max_modules = 12;
    chain::SelfTestReport report;
    const auto outcome =
        bench.run(wrong, [&](chain::Link& l) { chain::self_test(l, settings, report, &watch); });
    EXPECT_EQ(outcome, chain::Outcome::stopped);
    EXPECT_EQ(report.echo, Echo::found);
    EXPECT_TRUE(report.clk_inverted);
    EXPECT_FALSE(report.works_with.has_value());
    EXPECT_TRUE(testing_support::pulses(bench.bench.chain().events(), sim::Line::load).empty());
    for (sim::Line line : chip::outputs)  // at rest: a TTL adapter puts a cleared line out high
        EXPECT_TRUE(bench.bench.chain().level(line)) << chip::info(line).port_line;
    EXPECT_GT(watch.done(), report.bits / 16) << "stopped before the proof began";
}

}  // namespace
