#include "support/fake_counter.h"
#include "timing/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using testing_support::FakeCounter;

namespace {

TEST(Clock, TenMegahertzCounterGivesATenthOfAMicrosecondPerTick)
{
    FakeCounter counter(10'000'000, 5'000, 0);
    timing::Clock clock(counter);
    clock.timer_init();
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), 0.0001);
    EXPECT_EQ(clock.start_count(), 5'000u);
}

TEST(Clock, ZeroFrequencyKeepsTheDefaultScale)
{
    FakeCounter counter(0, 1'000, 1'000);
    timing::Clock clock(counter);
    clock.timer_init();
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), timing::Clock::default_ms_per_tick);
    const double t = clock.timer_ms();
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_DOUBLE_EQ(t, 1'000 * timing::Clock::default_ms_per_tick);
}

TEST(Clock, UncalibratedClockCountsFromTheOriginAtTheDefaultScale)
{
    FakeCounter counter(10'000'000, 1'193'180, 0);
    timing::Clock clock(counter);
    EXPECT_NEAR(clock.timer_ms(), 1'000.0, 1e-6);
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), timing::Clock::default_ms_per_tick);
}

TEST(Clock, InitRestartsNearZeroAndNeverNegative)
{
    FakeCounter counter(10'000'000, 123'456'789, 10);
    timing::Clock clock(counter);
    clock.timer_init();
    const double first = clock.timer_ms();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.01);
    counter.value_ += 50'000'000;  // five seconds later
    EXPECT_GT(clock.timer_ms(), 4'999.0);
    clock.timer_init();
    const double again = clock.timer_ms();
    EXPECT_GE(again, 0.0);
    EXPECT_LT(again, 0.01);
}

// The count is one 64-bit quantity: moments where its low half turns over its top bit
// or wraps into the high half, and the wrap of the whole count, are ordinary ticks.
TEST(Clock, WaitsSpanningHalfCrossingsAndWrapsLastTheirNominalTime)
{
    struct Case {
        const char* what;
        std::uint64_t start;
    };
    const Case cases[] = {
        {"low half's top bit", 0x7FFF'FFFFull - 5'000},
        {"low half wraps", 0xFFFF'FFFFull - 5'000},
        {"high half's top bit", 0x7FFF'FFFF'FFFF'FFFFull - 5'000},
        {"whole count wraps", 0xFFFF'FFFF'FFFF'FFFFull - 5'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCounter counter(10'000'000, c.start, 100);
        timing::Clock clock(counter);
        clock.timer_init();
        const std::uint64_t before = counter.value_;
        clock.wait_ms(1.0);
        const std::uint64_t ticks = counter.value_ - before;  // wraps like the clock does
        EXPECT_GE(ticks, 10'000u);
        EXPECT_LE(ticks, 10'000u + 3 * counter.step_);
        EXPECT_GE(clock.timer_ms(), 1.0);
    }
}

TEST(Clock, ZeroNegativeAndNanWaitsReturnAfterOneMoreRead)
{
    for (double ms : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(ms);
        FakeCounter counter(10'000'000, 0, 100);
        timing::Clock clock(counter);
        clock.timer_init();
        counter.reads_ = 0;
        clock.wait_ms(ms);
        EXPECT_EQ(counter.reads_, 2u);  // t0, then one check beyond it
    }
}

// Measured with the standard library's steady clock, not with the clock under test: a
// wrong scale would fool a measurement that used it.
TEST(Clock, WaitNeverEndsEarlyOnThePlatformCounter)
{
    timing::Clock clock(timing::platform_counter());
    clock.timer_init();
    for (double ms : {1.0, 10.0}) {
        SCOPED_TRACE(ms);
        const auto started = std::chrono::steady_clock::now();
        clock.wait_ms(ms);
        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - started;
        EXPECT_GE(waited.count(), ms);
    }
}

}  // namespace
