#include "chain/commands.h"
#include "chip/registers.h"
#include "port/port.h"
#include "support/recording.h"
#include "support/virtual_bench.h"
#include "timing/stepping_counter.h"

#include <gtest/gtest.h>

#include <cmath>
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
TEST(Link, AFailedLineCallEndsTheCommandAtOnce)
{
    for (std::uint64_t good_calls : {0u, 1u, 17u, 54u, 55u, 200u}) {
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

// The roles reach the port lines the wiring names and no others; the standard
// wiring makes the very calls the form always made, in their order.
TEST(Link, EachRoleGoesToTheLineItsWiringNames)
{
    std::vector<std::string> standard = {"RTS0", "BRK1", "DTR1", "DTR0"};
    for (int bit = 1; bit < 8; ++bit)
        standard.insert(standard.end(), {"BRK0", "DTR1", "DTR0"});
    standard.insert(standard.end(), {"RTS1", "RTS0", "DTR0", "BRK0", "READ", "DTR0", "RTS0", "BRK0"});
    bool dout = true;
    EXPECT_EQ(calls_of_word({}, &dout), standard);
    EXPECT_FALSE(dout) << "DOUT is read on CTS by default";

    // The wiring without break: DIN on RTS, and LOAD one character on TXD at the port's
    // rate, so a clear of LOAD has nothing to do. DOUT on DSR here.
    std::vector<std::string> no_break = {"RTS1", "DTR1", "DTR0"};
    for (int bit = 1; bit < 8; ++bit)
        no_break.insert(no_break.end(), {"RTS0", "DTR1", "DTR0"});
    no_break.insert(no_break.end(), {"CHAR@9600", "DTR0", "RTS0", "READ", "DTR0", "RTS0", "BRK0"});
    chip::Hookup moved;
    moved.wiring = chip::wiring_of(chip::WiringKind::no_break, chip::Input::dsr);
    EXPECT_EQ(calls_of_word(moved, &dout), no_break);
    EXPECT_TRUE(dout) << "DOUT is read on DSR";
}

// TTL levels keep every call and its order, and turn over only what DIN carries and
// what the input reads; DIN's and the input's own inversion each undo it for that line.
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
    const std::vector<std::string> plain = calls_of_word({}, &read);
    for (const Case& c : cases) {
        bool dout = false;
        chip::Hookup hookup;
        hookup.levels = c.levels;
        const std::vector<std::string> calls = calls_of_word(hookup, &dout);
        ASSERT_EQ(calls.size(), plain.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            // DIN's data calls are those between the first and the latch's LOAD pulse.
            const bool data = calls[i].starts_with("BRK") && i < 25;
            std::string expected = plain[i];
            if (data && c.din_turned)
                expected.back() = expected.back() == '1' ? '0' : '1';
            EXPECT_EQ(calls[i], expected) << chip::preset_name(c.levels.preset) << " call " << i;
        }
        // The log's device reads DSR set and CTS clear.
        EXPECT_EQ(dout, c.input_turned) << chip::inversion_text(c.levels);
    }
}

}  // namespace
