#include "timing/stepping_counter.h"
#include "timing/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using timing::SteppingCounter;

namespace {

TEST(Clock, TenMegahertzCounterGivesATenthOfAMicrosecondPerTick)
{
    SteppingCounter counter(10'000'000, 5'000, 0);
    timing::Clock clock(counter);
    clock.timer_init();
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), 0.0001);
    EXPECT_EQ(clock.start_count(), 5'000u);
}

TEST(Clock, ZeroFrequencyKeepsTheDefaultScale)
{
    SteppingCounter counter(0, 1'000, 1'000);
    timing::Clock clock(counter);
    clock.timer_init();
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), timing::Clock::default_ms_per_tick);
    const double t = clock.timer_ms();
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_DOUBLE_EQ(t, 1'000 * timing::Clock::default_ms_per_tick);
}

TEST(Clock, UncalibratedClockCountsFromTheOriginAtTheDefaultScale)
{
    SteppingCounter counter(10'000'000, 1'193'180, 0);
    timing::Clock clock(counter);
    EXPECT_NEAR(clock.timer_ms(), 1'000.0, 1e-6);
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), timing::Clock::default_ms_per_tick);
}

TEST(Clock, InitRestartsNearZeroAndNeverNegative)
{
    SteppingCounter counter(10'000'000, 123'456'789, 10);
    timing::Clock clock(counter);
    clock.timer_init();
    const double first = clock.timer_ms();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.01);
    counter.advance(50'000'000);  // five seconds later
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
        SteppingCounter counter(10'000'000, c.start, 100);
        timing::Clock clock(counter);
        clock.timer_init();
        const std::uint64_t before = counter.peek();
        clock.wait_ms(1.0);
        const std::uint64_t ticks = counter.peek() - before;  // wraps like the clock does
        EXPECT_GE(ticks, 10'000u);
        EXPECT_LE(ticks, 10'000u + 3 * counter.step());
        EXPECT_GE(clock.timer_ms(), 1.0);
    }
}

TEST(Clock, ZeroNegativeAndNanWaitsReturnAfterOneMoreRead)
{
    for (double ms : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(ms);
        SteppingCounter counter(10'000'000, 0, 100);
        timing::Clock clock(counter);
        clock.timer_init();
        const std::uint64_t reads = counter.reads();
        clock.wait_ms(ms);
        EXPECT_EQ(counter.reads() - reads, 2u);  // t0, then one check beyond it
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

// A sleep on the fake counter: it moves the count on by what was asked plus an overrun
// the test chooses, as a scheduler that wakes the thread late would.
class FakeSleeper final : public timing::Sleeper {
public:
    explicit FakeSleeper(SteppingCounter& counter) : counter_(counter) {}

    void sleep_ns(std::uint64_t ns) override
    {
        asked_ns.push_back(ns);
        const std::uint64_t slept = early ? ns / 2 : ns + overrun_ns;
        counter_.advance(slept * counter_.frequency_hz() / 1'000'000'000u);
    }

    std::uint64_t overrun_ns = 0;
    bool early = false;  // as when a signal ends the sleep
    std::vector<std::uint64_t> asked_ns;

private:
    SteppingCounter& counter_;
};

// 10 MHz, 1 µs a read: a spin of n µs takes about n reads.
struct SleepingClock {
    SleepingClock()
    {
        clock.timer_init();
    }

    // Waits `ms` and returns how long it took, in counter ticks, and how many reads it spun.
    std::uint64_t wait(double ms, std::uint64_t* spun_reads = nullptr)
    {
        const std::uint64_t before = counter.peek();
        const std::size_t sleeps = sleeper.asked_ns.size();
        const std::uint64_t reads = counter.reads();
        clock.wait_ms(ms);
        if (spun_reads)
            *spun_reads = counter.reads() - reads - (sleeper.asked_ns.size() - sleeps);
        return counter.peek() - before;
    }

    SteppingCounter counter{10'000'000, 0, 10};
    FakeSleeper sleeper{counter};
    timing::Clock clock{counter, &sleeper};
};

// However late the sleeps end, a wait never ends before its time; once the sleeps'
// lateness is known, it sleeps up to the margin and spins only that.
TEST(HybridWait, SleepsAllButTheLearntMarginAndNeverEndsEarly)
{
    for (std::uint64_t overrun_us : {0u, 40u, 300u}) {
        SCOPED_TRACE(overrun_us);
        SleepingClock c;
        c.sleeper.overrun_ns = overrun_us * 1000;
        for (int i = 0; i < 60; ++i) {
            const double ms = i % 3 == 0 ? 10.0 : 1.0;
            EXPECT_GE(c.wait(ms), static_cast<std::uint64_t>(ms * 10'000)) << i;
        }
        // Each sleep is seen to overrun by one read more, the read that ends it.
        const std::uint64_t seen_overrun = overrun_us * 1000 + 1000;
        const std::uint64_t expected_margin = seen_overrun + seen_overrun / 4 + timing::SleepMargin::floor_ns;
        EXPECT_NEAR(static_cast<double>(c.clock.sleep_margin().margin_ns()), static_cast<double>(expected_margin), 10.0);
        // Settled: a 10 ms wait sleeps once and spins about the margin, less its overrun.
        std::uint64_t spun = 0;
        const std::uint64_t took = c.wait(10.0, &spun);
        EXPECT_GE(took, 100'000u);
        EXPECT_LE(took, 100'000u + 3 * c.counter.step());  // no later than a spinning wait
        const std::uint64_t spin_us = (expected_margin - seen_overrun) / 1000;
        EXPECT_GE(spun, spin_us - 2);
        EXPECT_LE(spun, spin_us + 3);
    }
}

// A sleep that overran the margin raises it at once, and the margin falls back to the
// recent sleeps' level over a few dozen punctual ones; overruns that keep coming hold it
// up (to its ceiling) until a whole window of punctual sleeps has passed.
TEST(HybridWait, TheMarginFollowsHowLateTheSleepsEnd)
{
    constexpr std::uint64_t punctual_margin = 10'000 + 2'500 + timing::SleepMargin::floor_ns;
    const auto punctual = [](timing::SleepMargin& margin, std::size_t sleeps) {
        for (std::size_t i = 0; i < sleeps; ++i)
            margin.observe(500'000, 510'000);  // 10 µs late
    };
    timing::SleepMargin margin;
    EXPECT_EQ(margin.margin_ns(), timing::SleepMargin::initial_ns);
    punctual(margin, timing::SleepMargin::window);
    EXPECT_EQ(margin.margin_ns(), punctual_margin);

    margin.observe(500'000, 600'000);  // 100 µs late: covered from the next sleep on
    EXPECT_EQ(margin.margin_ns(), 100'000u + timing::SleepMargin::floor_ns);
    punctual(margin, 20);
    EXPECT_LT(margin.margin_ns(), 100'000u + timing::SleepMargin::floor_ns);
    EXPECT_GT(margin.margin_ns(), punctual_margin);
    punctual(margin, 100);
    EXPECT_EQ(margin.margin_ns(), punctual_margin);  // one of the outliers in the window

    margin.observe(500'000, 9'500'000);  // 9 ms late: as far as the margin goes
    EXPECT_EQ(margin.margin_ns(), timing::SleepMargin::most_ns);
    punctual(margin, 300);
    EXPECT_EQ(margin.margin_ns(), punctual_margin);

    for (int i = 0; i < 3; ++i) {
        margin.observe(500'000, 700'000);  // 200 µs late, three times in a window
        punctual(margin, 80);              // each surge faded by then, not the window
    }
    EXPECT_EQ(margin.margin_ns(), 200'000u + 50'000u + timing::SleepMargin::floor_ns);
    punctual(margin, timing::SleepMargin::window);
    EXPECT_EQ(margin.margin_ns(), punctual_margin);

    // Until enough sleeps are seen the safe guess holds, and while the window fills
    // the worst one seen counts.
    timing::SleepMargin fresh;
    for (std::size_t i = 0; i + 1 < timing::SleepMargin::warm_up; ++i)
        fresh.observe(100'000, 100'000);
    EXPECT_EQ(fresh.margin_ns(), timing::SleepMargin::initial_ns);
    fresh.observe(100'000, 180'000);
    EXPECT_EQ(fresh.margin_ns(), 80'000u + 20'000u + timing::SleepMargin::floor_ns);
    // A sleep cut short by a signal overran nothing.
    fresh.observe(100'000, 20'000);
    EXPECT_EQ(fresh.margin_ns(), 80'000u + 20'000u + timing::SleepMargin::floor_ns);
}

TEST(HybridWait, ASleepCutShortIsFollowedByAnotherAndTheWaitStillLasts)
{
    SleepingClock c;
    c.sleeper.early = true;
    EXPECT_GE(c.wait(10.0), 100'000u);
    EXPECT_GE(c.sleeper.asked_ns.size(), 2u);
}

// Zero, negative and NaN waits, waits shorter than the margin, and any wait on a clock
// not yet calibrated (its milliseconds are not real ones) never sleep.
TEST(HybridWait, SleepsOnlyWhenThereIsTimeToSleep)
{
    for (double ms : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), 0.5}) {
        SCOPED_TRACE(ms);
        SleepingClock c;
        c.clock.wait_ms(ms);
        EXPECT_TRUE(c.sleeper.asked_ns.empty());
    }
    SteppingCounter counter(10'000'000, 0, 10);
    FakeSleeper sleeper(counter);
    timing::Clock uncalibrated(counter, &sleeper);
    uncalibrated.wait_ms(1.0);
    EXPECT_TRUE(sleeper.asked_ns.empty());
}

// The platform's own sleep and thread tuning: the wait keeps its lower bound on the real
// counter, measured by the standard library's clock.
TEST(HybridWait, NeverEndsEarlyOnThePlatformCounter)
{
    const timing::TimedThread tuned;
    timing::Clock clock(timing::platform_counter(), &timing::platform_sleeper());
    clock.timer_init();
    for (int i = 0; i < 30; ++i) {
        const double ms = i % 2 == 0 ? 1.0 : 10.0;
        const auto started = std::chrono::steady_clock::now();
        clock.wait_ms(ms);
        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - started;
        EXPECT_GE(waited.count(), ms) << i;
    }
    EXPECT_GT(clock.sleep_margin().observed(), 0u);
}

}  // namespace
