#include "chain/chain.h"
#include "support/recording.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(ByteOf, RoundsThenKeepsTheLowEightBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int byte;
    };
    const Case cases[] = {
        {12, 12},    {255, 255}, {256, 0},   {300, 44},      {-1, 255},     {-256, 0},
        {12.4, 12},  {12.6, 13}, {12.5, 12}, {13.5, 14},     {-0.5, 0},     {1e300, 0},
        {4294967296.0 + 7, 7},   {-4294967296.0 - 1, 255},   {inf, 0},      {-inf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},       {9007199254740993.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chain::byte_of(c.value), c.byte) << c.value;
}

TEST(Vystup, ShiftsMostSignificantBitFirstWithoutLoad)
{
    for (int value : {12, 255, 0, 0xA5}) {
        SCOPED_TRACE(value);
        VirtualBench bench;
        chain::vystup(value);
        const auto& events = bench.chain().events();
        EXPECT_EQ(clocked_bits(events), bits_of({value}));
        EXPECT_TRUE(pulses(events, Line::rts).empty());
        EXPECT_FALSE(bench.chain().level(Line::rts));
        EXPECT_FALSE(bench.chain().level(Line::dtr));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().line, Line::rts);  // LOAD low before the first bit
        EXPECT_TRUE(bench.chain().latches().empty());
    }
}

TEST(Vystup, OnlyTheLowByteOfLargeValuesIsShifted)
{
    VirtualBench bench;
    chain::vystup(300);
    EXPECT_EQ(clocked_bits(bench.chain().events()), bits_of({44}));
}

TEST(Latch, PulsesLoadThenRestsEveryLine)
{
    VirtualBench bench;
    chain::vystup(0x0A);
    chain::vystup(0x0F);
    chain::latch();
    const auto loads = pulses(bench.chain().events(), Line::rts);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_GE(loads[0].length(), 1'000'000u);
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    EXPECT_EQ(bench.module(1).intensity, 0x0F);
}

TEST(Broadcast, EveryModuleTakesTheWordAfterCountPasses)
{
    VirtualBench bench(4);
    chain::broadcast(12, 1, 4);
    const auto& latches = bench.chain().latches();
    ASSERT_EQ(latches.size(), 4u);
    EXPECT_EQ(latches.back().words, (std::vector<std::uint16_t>{0x0C01, 0x0C01, 0x0C01, 0x0C01}));
    for (int m = 1; m <= 4; ++m)
        EXPECT_FALSE(bench.module(m).in_shutdown()) << m;
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    EXPECT_TRUE(bench.chain().violations().empty());
}

TEST(Broadcast, PassesFollowTheCountingRule)
{
    struct Case {
        double count;
        std::size_t loads;
    };
    // Limits no count can reach would freeze the window for good: they send nothing.
    for (const Case c : {Case{3, 3}, Case{2.5, 2}, Case{0.99, 0}, Case{0, 0}, Case{-3, 0},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0},
                         Case{std::numeric_limits<double>::infinity(), 0}, Case{9007199254740992.0, 0},
                         Case{1e300, 0}}) {
        SCOPED_TRACE(c.count);
        VirtualBench bench(4);
        chain::broadcast(12, 1, c.count);
        EXPECT_EQ(pulses(bench.chain().events(), Line::rts).size(), c.loads);
        if (c.loads == 0)
            EXPECT_TRUE(bench.chain().events().empty());  // no line touched at all
        else
            EXPECT_EQ(clocked_bits(bench.chain().events()).size(), 16 * c.loads);
    }
}

TEST(Broadcast, TimingOfEveryPulseAndGapMeetsItsNominalLength)
{
    VirtualBench bench(2);
    chain::broadcast(9, 255, 2);
    const auto& events = bench.chain().events();
    for (const auto& clk : pulses(events, Line::dtr))
        EXPECT_GE(clk.length(), 1'000'000u);
    for (const auto& load : pulses(events, Line::rts))
        EXPECT_GE(load.length(), 1'000'000u);
    // After every eighth falling CLK edge the line stays quiet for the 10 ms gap.
    const auto clocks = pulses(events, Line::dtr);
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
    bench.chain().chips().module(1).digits.fill(0xFF);
    chain::clear_digits(1);
    const auto& latches = bench.chain().latches();
    ASSERT_EQ(latches.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(latches[i].words[0], (i + 1) << 8);
    for (auto digit : bench.module(1).digits)
        EXPECT_EQ(digit, 0);
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    EXPECT_TRUE(bench.chain().violations().empty());
}

TEST(ClearDigits, TwoModulesTakeSixteenWords)
{
    VirtualBench bench(2);
    bench.chain().chips().module(2).digits.fill(0x55);
    chain::clear_digits(2);
    EXPECT_EQ(bench.chain().latches().size(), 16u);
    for (auto digit : bench.module(2).digits)
        EXPECT_EQ(digit, 0);
}

TEST(PlaceWord, PadsWithNoOpsToReachTheTarget)
{
    struct Case {
        double target;
        std::size_t zero_bytes;
        std::size_t loads;
    };
    // A module too far to count to (1e308 doubles to an infinite pad count) gets nothing.
    for (const Case c : {Case{1, 0, 1}, Case{3, 4, 1}, Case{1.5, 1, 1}, Case{0, 0, 0}, Case{-2, 0, 0},
                         Case{0.5, 0, 0}, Case{1e308, 0, 0}, Case{4503599627370497.0, 0, 0}}) {
        SCOPED_TRACE(c.target);
        VirtualBench bench(4);
        chain::place_word(c.target);
        EXPECT_EQ(clocked_bits(bench.chain().events()).size(), 8 * c.zero_bytes);
        EXPECT_EQ(pulses(bench.chain().events(), Line::rts).size(), c.loads);
    }
}

TEST(PlaceWord, WordReachesModuleThreeBehindNoOps)
{
    VirtualBench bench(4);
    chain::vystup(10);
    chain::vystup(15);
    chain::place_word(3);
    const auto& words = bench.chain().latches().back().words;
    EXPECT_EQ(words[0], 0x0000);
    EXPECT_EQ(words[1], 0x0000);
    EXPECT_EQ(words[2], 0x0A0F);
    EXPECT_EQ(bench.module(3).intensity, 0x0F);
    EXPECT_EQ(bench.module(1).intensity, 0);
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
}

TEST(Chain, WithThePortClosedTheWaitsRunButNoLineMoves)
{
    VirtualBench bench(4);
    Module1::com_close();
    const double t0 = Module2::timer_ms();
    chain::broadcast(12, 1, 1);
    EXPECT_GE(Module2::timer_ms() - t0, 8 * 1.0 + 2 * 10.0 + 1.0);
    EXPECT_TRUE(bench.chain().events().empty());
}

}  // namespace
