#include "chain/commands.h"
#include "chip/registers.h"
#include "port/port.h"
#include "support/recording.h"
#include "support/virtual_bench.h"
#include "timing/stepping_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <limits>

namespace {

using sim::Line;
using testing_support::clocked_bits;
using testing_support::pulses;
using testing_support::VirtualBench;

std::vector<bool> bits_of(std::initializer_list<int> bytes)
{
    std::vector<bool> bits;
    for (int byte : bytes)
        for (int bit = 7; bit >= 0; --bit)
            bits.push_back(((byte >> bit) & 1) != 0);
    return bits;
}

TEST(Vystup, ShiftsMostSignificantBitFirstWithoutLoad)
{
    for (int value : {12, 255, 0, 0xA5}) {
        SCOPED_TRACE(value);
        VirtualBench bench;
        auto link = bench.link();
        chain::vystup(link, static_cast<std::uint8_t>(value));
        const auto& events = bench.chain().events();
        EXPECT_EQ(clocked_bits(events), bits_of({value}));
        EXPECT_TRUE(pulses(events, Line::load).empty());
        EXPECT_FALSE(bench.chain().level(Line::load));
        EXPECT_FALSE(bench.chain().level(Line::clk));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().line, Line::load);  // LOAD low before the first bit
        EXPECT_TRUE(bench.chain().latches().empty());
    }
}

TEST(Latch, PulsesLoadThenRestsEveryLine)
{
    VirtualBench bench;
    auto link = bench.link();
    chain::vystup(link, 0x0A);
    chain::vystup(link, 0x0F);
    chain::latch(link);
    const auto loads = pulses(bench.chain().events(), Line::load);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_GE(loads[0].length(), 1'000'000u);
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    EXPECT_EQ(bench.module(1).reg(chip::reg::intensity), 0x0F);
}

TEST(Broadcast, EveryModuleTakesTheWordAfterCountPasses)
{
    VirtualBench bench(4);
    auto link = bench.link();
    chain::broadcast(link, chip::reg::shutdown, 1, 4);
    const auto& latches = bench.chain().latches();
    ASSERT_EQ(latches.size(), 4u);
    EXPECT_EQ(latches.back().words, (std::vector<std::uint16_t>{0x0C01, 0x0C01, 0x0C01, 0x0C01}));
    for (int m = 1; m <= 4; ++m)
        EXPECT_FALSE(bench.module(m).in_shutdown()) << m;
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    EXPECT_TRUE(bench.chain().violations().empty());
}

TEST(Broadcast, SendsOneWordAndOneLoadAPass)
{
    for (std::uint64_t passes : {3u, 1u, 0u}) {
        SCOPED_TRACE(passes);
        VirtualBench bench(4);
        auto link = bench.link();
        chain::broadcast(link, chip::reg::shutdown, 1, passes);
        EXPECT_EQ(pulses(bench.chain().events(), Line::load).size(), passes);
        if (passes == 0)
            EXPECT_TRUE(bench.chain().events().empty());  // no line touched at all
        else
            EXPECT_EQ(clocked_bits(bench.chain().events()).size(), 16 * passes);
        for (const auto& latch : bench.chain().latches())
            EXPECT_EQ(latch.words[0], 0x0C01);
    }
}

TEST(Broadcast, TimingOfEveryPulseAndGapMeetsItsNominalLength)
{
    VirtualBench bench(2);
    auto link = bench.link();
    chain::broadcast(link, chip::reg::decode_mode, 255, 2);
    const auto& events = bench.chain().events();
    for (const auto& clk : pulses(events, Line::clk))
        EXPECT_GE(clk.length(), 1'000'000u);
    for (const auto& load : pulses(events, Line::load))
        EXPECT_GE(load.length(), 1'000'000u);
    // After every eighth falling CLK edge the line stays quiet for the 10 ms gap.
    const auto clocks = pulses(events, Line::clk);
    for (std::size_t i = 7; i < clocks.size(); i += 8) {
        const std::uint64_t fall = clocks[i].fall_ns;
        std::uint64_t next = UINT64_MAX;
        for (const auto& e : events)
            if (e.t_ns > fall && e.level) {
                next = e.t_ns;
                break;
            }
        EXPECT_GE(next - fall, 10'000'000u) << "byte " << i / 8;
    }
}

TEST(ClearDigits, SendsDigitsOneToEightInOrderPerPass)
{
    VirtualBench bench(1);
    for (unsigned digit = 0; digit < chip::digit_count; ++digit)
        bench.chain().chips().module(1).set(chip::reg::digit(digit), 0xFF);
    auto link = bench.link();
    chain::clear_digits(link, 1);
    const auto& latches = bench.chain().latches();
    ASSERT_EQ(latches.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(latches[i].words[0], (i + 1) << 8);
    for (unsigned digit = 0; digit < chip::digit_count; ++digit)
        EXPECT_EQ(bench.module(1).digit(digit), 0);
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    EXPECT_TRUE(bench.chain().violations().empty());
}

TEST(ClearDigits, TwoModulesTakeSixteenWords)
{
    VirtualBench bench(2);
    for (unsigned digit = 0; digit < chip::digit_count; ++digit)
        bench.chain().chips().module(2).set(chip::reg::digit(digit), 0x55);
    auto link = bench.link();
    chain::clear_digits(link, 2);
    EXPECT_EQ(bench.chain().latches().size(), 16u);
    EXPECT_EQ(pulses(bench.chain().events(), Line::load).size(), 16u);
    for (unsigned digit = 0; digit < chip::digit_count; ++digit)
        EXPECT_EQ(bench.module(2).digit(digit), 0);
}

TEST(PlaceWord, ShiftsItsZeroBytesThenOneLoad)
{
    for (std::uint64_t zero_bytes : {0u, 1u, 4u}) {
        SCOPED_TRACE(zero_bytes);
        VirtualBench bench(4);
        auto link = bench.link();
        chain::place_word(link, zero_bytes);
        EXPECT_EQ(clocked_bits(bench.chain().events()), std::vector<bool>(static_cast<std::size_t>(8 * zero_bytes), false));
        EXPECT_EQ(pulses(bench.chain().events(), Line::load).size(), 1u);
        EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    }
}

TEST(PlaceWord, WordReachesModuleThreeBehindNoOps)
{
    VirtualBench bench(4);
    auto link = bench.link();
    chain::vystup(link, 10);
    chain::vystup(link, 15);
    chain::place_word(link, 4);
    const auto words = bench.chain().latches().back().words;
    EXPECT_EQ(words[0], 0x0000);
    EXPECT_EQ(words[1], 0x0000);
    EXPECT_EQ(words[2], 0x0A0F);
    EXPECT_EQ(bench.module(3).reg(chip::reg::intensity), 0x0F);
    EXPECT_EQ(bench.module(1).reg(chip::reg::intensity), 0);
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
}

TEST(Chain, WithThePortClosedTheWaitsRunButNoLineMoves)
{
    VirtualBench bench(4);
    bench.port.com_close();
    const double t0 = bench.clock.timer_ms();
    auto link = bench.link();
    chain::broadcast(link, chip::reg::shutdown, 1, 1);
    EXPECT_GE(bench.clock.timer_ms() - t0, 8 * 1.0 + 2 * 10.0 + 1.0);
    EXPECT_TRUE(bench.chain().events().empty());
}

}  // namespace

namespace {

// A line call that fails ends the command there: no further call, no further wait.
// Each count of good calls ends where the next call follows without a wait of its own
// (before any call, after DIN or a falling CLK edge, at a word's end), so that all the
// time after the last good call is what the failure left running. The first word costs
// 40 calls, each after it 38.
TEST(Link, AFailedLineCallEndsTheCommandAtOnce)
{
    for (std::uint64_t good_calls : {0u, 1u, 16u, 40u, 42u, 200u}) {
        SCOPED_TRACE(good_calls);
        VirtualBench bench(4);
        bench.chain().unplug_after(good_calls);
        auto link = bench.link();
        EXPECT_THROW(chain::broadcast(link, chip::reg::shutdown, 1, 50), chain::PortFailed);
        EXPECT_EQ(bench.chain().line_calls(), good_calls);
        const std::uint64_t failed_at = bench.chain().events().empty() ? 0 : bench.chain().events().back().t_ns;
        const std::uint64_t now = timing::ticks_to_ns(bench.counter.peek(), bench.counter.frequency_hz());
        EXPECT_LT(now - failed_at, 1'000'000u) << "a wait ran after the failure";
        EXPECT_TRUE(bench.port.line_fault());
    }
}

// A stop takes effect where a word has gone out whole: every module has latched only
// whole words of the command, and the lines are at rest.
TEST(Link, AStopEndsTheCommandAtTheNextWordBoundary)
{
    for (std::uint64_t stop_at : {1u, 500u, 2'345u, 7'777u}) {
        SCOPED_TRACE(stop_at);
        chain::Progress progress;
        timing::SteppingCounter counter(10'000'000, 100, 100);
        counter.on_read([&progress, stop_at](std::uint64_t read) {
            if (read == stop_at)
                progress.request_stop();
        });
        timing::Clock clock(counter);
        sim::VirtualChains chains;
        port::Port port(counter, &chains);
        ASSERT_GT(port.com_open("SIM3"), 0);
        clock.timer_init();
        chain::Link link(port, clock, &progress);

        EXPECT_THROW(chain::clear_digits(link, 3), chain::Stopped);
        const auto& latches = chains.chain(3)->latches();
        EXPECT_EQ(progress.planned(), 24u);
        EXPECT_EQ(latches.size(), progress.done());
        EXPECT_LT(progress.done(), 24u);
        for (std::size_t i = 0; i < latches.size(); ++i)
            EXPECT_EQ(latches[i].words[0], ((i % 8) + 1) << 8) << "word " << i;
        EXPECT_TRUE(testing_support::all_at_rest(*chains.chain(3)));
    }
}

// The port's calls as a device sees them: "DTR1", "RTS0", "BRK1", and each read.
class CallLog final : public port::LineDevice {
public:
    explicit CallLog(std::vector<std::string>& calls) : calls_(calls) {}
    bool set_dtr(bool on) override { return log("DTR", on); }
    bool set_rts(bool on) override { return log("RTS", on); }
    bool set_break(bool on) override { return log("BRK", on); }
    std::optional<std::uint32_t> modem_status() override
    {
        calls_.push_back("READ");
        return port::ms_dsr_on;
    }
    bool send_zero_byte(std::uint32_t baud) override
    {
        calls_.push_back("CHAR@" + std::to_string(baud));
        return true;
    }

private:
    bool log(const char* line, bool on)
    {
        calls_.push_back(std::string(line) + (on ? "1" : "0"));
        return true;
    }
    std::vector<std::string>& calls_;
};

std::vector<std::string> calls_of_word(const chip::Hookup& hookup, bool* dout = nullptr)
{
    std::vector<std::string> calls;
    timing::SteppingCounter counter;
    timing::Clock clock(counter);
    port::Port port(counter, nullptr);
    port::Opened opened;
    opened.device = std::make_unique<CallLog>(calls);
    opened.handle = 1;
    port.open_device(std::move(opened));
    clock.timer_init();
    chain::Link link(port, clock, nullptr, hookup);
    chain::vystup(link, 0x80);
    chain::latch(link);
    if (dout)
        *dout = link.dout();
    link.rest_lines();
    return calls;
}

// The levels the calls leave on the port lines, in order: each call that changes a line.
std::vector<std::string> changes_of(const std::vector<std::string>& calls)
{
    std::vector<std::string> changes;
    std::map<std::string, char> state;
    for (const std::string& call : calls) {
        if (call == "READ" || call.starts_with("CHAR")) {
            changes.push_back(call);
            continue;
        }
        const std::string line = call.substr(0, 3);
        if (state.count(line) == 0 || state[line] != call.back())
            changes.push_back(call);
        state[line] = call.back();
    }
    return changes;
}

// The roles reach the port lines the wiring names and no others, in the order the form
// always moved them; no call is made that leaves its line as it was, except the rest's
// three, which are made whatever the port last did.
TEST(Link, EachRoleGoesToTheLineItsWiringNames)
{
    const std::vector<std::string> rest = {"DTR0", "RTS0", "BRK0"};
    std::vector<std::string> standard = {"RTS0", "BRK1", "DTR1", "DTR0", "BRK0", "DTR1", "DTR0"};
    for (int bit = 2; bit < 8; ++bit)
        standard.insert(standard.end(), {"DTR1", "DTR0"});
    standard.insert(standard.end(), {"RTS1", "RTS0", "READ"});
    // Each call up to the rest changes its line.
    EXPECT_EQ(changes_of(standard), standard);
    bool dout = true;
    standard.insert(standard.end(), rest.begin(), rest.end());
    EXPECT_EQ(calls_of_word({}, &dout), standard);
    EXPECT_FALSE(dout) << "DOUT is read on CTS by default";

    // The wiring without break: DIN on RTS, and LOAD one character on TXD at the port's
    // rate, so a clear of LOAD has nothing to do. DOUT on DSR here.
    std::vector<std::string> no_break = {"RTS1", "DTR1", "DTR0", "RTS0", "DTR1", "DTR0"};
    for (int bit = 2; bit < 8; ++bit)
        no_break.insert(no_break.end(), {"DTR1", "DTR0"});
    no_break.insert(no_break.end(), {"CHAR@9600", "READ"});
    chip::Hookup moved;
    moved.wiring = chip::wiring_of(chip::WiringKind::no_break, chip::Input::dsr);
    EXPECT_EQ(changes_of(no_break), no_break);
    no_break.insert(no_break.end(), rest.begin(), rest.end());
    EXPECT_EQ(calls_of_word(moved, &dout), no_break);
    EXPECT_TRUE(dout) << "DOUT is read on DSR";
}

// What DIN's line holds at each rising CLK edge, and every call on the other lines.
struct LinesSeen {
    std::vector<bool> din_at_clock;
    std::vector<std::string> others;
    bool din_at_end = false;
};

LinesSeen seen(const std::vector<std::string>& calls)
{
    LinesSeen lines;
    for (const std::string& call : calls) {
        if (call.starts_with("BRK")) {
            lines.din_at_end = call.back() == '1';
            continue;
        }
        if (call == "DTR1")
            lines.din_at_clock.push_back(lines.din_at_end);
        lines.others.push_back(call);
    }
    return lines;
}

// TTL levels keep every call on CLK and LOAD and their order, and turn over only what
// DIN carries and what the input reads; DIN's and the input's own inversion each undo it
// for that line. DIN's line is cleared at the end whatever it carried.
TEST(Link, LevelsTurnOverOnlyTheDataAndTheInput)
{
    struct Case {
        chip::Levels levels;
        bool din_turned;
        bool input_turned;
    };
    using chip::LevelPreset;
    const Case cases[] = {
        {{LevelPreset::rs232, false, false}, false, false},
        {{LevelPreset::ttl, false, false}, true, true},
        {{LevelPreset::ttl, true, false}, false, true},
        {{LevelPreset::ttl, false, true}, true, false},
        {{LevelPreset::rs232, true, true}, true, true},
    };
    bool read = false;
    const LinesSeen plain = seen(calls_of_word({}, &read));
    ASSERT_EQ(plain.din_at_clock, bits_of({0x80}));
    for (const Case& c : cases) {
        SCOPED_TRACE(chip::levels_text(c.levels));
        bool dout = false;
        chip::Hookup hookup;
        hookup.levels = c.levels;
        const LinesSeen turned = seen(calls_of_word(hookup, &dout));
        EXPECT_EQ(turned.others, plain.others);
        ASSERT_EQ(turned.din_at_clock.size(), plain.din_at_clock.size());
        for (std::size_t i = 0; i < plain.din_at_clock.size(); ++i)
            EXPECT_EQ(turned.din_at_clock[i], plain.din_at_clock[i] != c.din_turned) << "bit " << i;
        EXPECT_FALSE(turned.din_at_end);
        // The log's device reads DSR set and CTS clear.
        EXPECT_EQ(dout, c.input_turned);
    }
}

// A call is skipped only while the port knows the line's state: after an open, after a
// failed call and after a refused character it makes the call again.
TEST(Link, APortSkipsOnlyTheCallsWhoseLineItKnows)
{
    std::vector<std::string> calls;
    timing::SteppingCounter counter;
    port::Port port(counter, nullptr);
    const auto open = [&] {
        port::Opened opened;
        opened.device = std::make_unique<CallLog>(calls);
        opened.handle = 1;
        port.open_device(std::move(opened));
    };
    open();
    EXPECT_TRUE(port.set(chip::Output::dtr, false));  // unknown after an open: made
    EXPECT_TRUE(port.set(chip::Output::dtr, false));  // known: skipped
    EXPECT_TRUE(port.set(chip::Output::txd, true));
    EXPECT_TRUE(port.set(chip::Output::txd, true));
    EXPECT_TRUE(port.dtr(0));                         // the named calls are always made
    EXPECT_TRUE(port.set(chip::Output::dtr, false));
    EXPECT_TRUE(port.rest_lines());                    // all three, whatever is known
    EXPECT_TRUE(port.set(chip::Output::txd, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"DTR0", "BRK1", "DTR0", "DTR0", "RTS0", "BRK0"}));
    EXPECT_EQ(port.line_calls(), calls.size());

    calls.clear();
    open();
    EXPECT_TRUE(port.set(chip::Output::rts, true));
    EXPECT_EQ(calls, std::vector<std::string>{"RTS1"}) << "reopened: nothing known";
    EXPECT_EQ(port.line_calls(), 1u);
}

TEST(Link, AFailedCallLeavesItsLineUnknown)
{
    VirtualBench bench(1);
    bench.chain().set_adapter(sim::adapter_of(sim::AdapterKind::no_break));
    EXPECT_FALSE(bench.port.set(chip::Output::txd, true));  // refused
    const std::uint64_t before = bench.chain().line_calls();
    EXPECT_TRUE(bench.port.set(chip::Output::txd, false));
    EXPECT_TRUE(bench.port.set(chip::Output::txd, false));
    EXPECT_EQ(bench.chain().line_calls(), before + 1) << "the clear after a refusal is made, once";
}

}  // namespace
