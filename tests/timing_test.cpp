#include "timing/stepping_counter.h"
#include "timing/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

// Sleeps on the fake counter: a sleep to a deadline moves the count to it plus a
// lateness the test chooses (by the sleep's number), as a scheduler that wakes the thread
// late would; `early` ends it halfway, as a signal would.
class FakeSleeper final : public timing::Sleeper {
public:
    explicit FakeSleeper(SteppingCounter& counter) : counter_(counter) {}

    void sleep_ns(std::uint64_t ns) override
    {
        asked_ns.push_back(ns);
        counter_.advance(ticks(early ? ns / 2 : ns + lateness_ns(asked_ns.size() - 1)));
    }

    void sleep_until(timing::Counter& counter, std::uint64_t deadline) override
    {
        EXPECT_EQ(&counter, &counter_);
        const std::uint64_t left = deadline - counter_.peek();
        asked_ns.push_back(left * 1'000'000'000u / counter_.frequency_hz());
        counter_.advance(early ? left / 2 : left + ticks(lateness_ns(asked_ns.size() - 1)));
    }

    std::function<std::uint64_t(std::size_t)> lateness_ns = [](std::size_t) { return std::uint64_t{0}; };
    bool early = false;
    std::vector<std::uint64_t> asked_ns;

private:
    std::uint64_t ticks(std::uint64_t ns) const { return ns * counter_.frequency_hz() / 1'000'000'000u; }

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

std::uint64_t expected_margin(std::uint64_t lateness_ns)
{
    return std::min(lateness_ns + timing::SleepMargin::floor_ns,
                    timing::SleepMargin::longest_spin_ns);
}

// A command's rhythm, eight 1 ms clock pulses and a 10 ms gap, on machines whose sleeps
// wake on time and late. No wait ever ends early; once the lateness is learnt, a wait
// sleeps to the margin before its end and spins the rest, so it ends when a spinning
// one would. Where sleeps wake later than a 1 ms pulse can sleep through, the pulses are
// spun whole and the gap still sleeps: a command never costs the whole processor.
TEST(HybridWait, SleepsAllButTheMarginTheLatenessNeeds)
{
    struct Machine {
        const char* what;
        std::function<std::uint64_t(std::size_t)> lateness_ns;
        std::uint64_t settled_lateness_ns;  // the high percentile of it
        bool pulses_sleep;
        double most_spun;  // of the time, once settled
    };
    const auto always = [](std::uint64_t ns) { return [ns](std::size_t) { return ns; }; };
    const std::vector<Machine> machines = {
        {"on time", always(0), 0, true, 0.05},
        {"40 us late", always(40'000), 40'000, true, 0.05},
        {"300 us late", always(300'000), 300'000, true, 0.15},
        {"1.2 ms late", always(1'200'000), 1'200'000, false, 0.6},
        {"every other sleep 1.2 ms late", [](std::size_t i) { return i % 2 ? 1'200'000u : 0u; }, 1'200'000, false, 0.6},
        {"8 ms late, the processor lost", always(8'000'000), 8'000'000, false, 0.75},
    };
    for (const Machine& machine : machines) {
        SCOPED_TRACE(machine.what);
        SleepingClock c;
        c.sleeper.lateness_ns = machine.lateness_ns;
        const auto word = [&c](std::uint64_t* spun_us, std::size_t* pulse_sleeps) {
            for (int bit = 0; bit < 8; ++bit) {
                const std::size_t sleeps = c.sleeper.asked_ns.size();
                std::uint64_t spun = 0;
                EXPECT_GE(c.wait(1.0, &spun), 10'000u);
                *spun_us += spun;
                *pulse_sleeps += c.sleeper.asked_ns.size() - sleeps;
            }
            std::uint64_t spun = 0;
            EXPECT_GE(c.wait(10.0, &spun), 100'000u);
            *spun_us += spun;
        };
        for (int i = 0; i < 40; ++i) {
            std::uint64_t spun = 0;
            std::size_t sleeps = 0;
            word(&spun, &sleeps);
        }
        // The sleep is asked to end at a deadline, so the reads before it add nothing to
        // the lateness seen (within a tick of rounding).
        EXPECT_NEAR(static_cast<double>(c.clock.sleep_margin().margin_ns()),
                    static_cast<double>(expected_margin(machine.settled_lateness_ns)), 200.0);

        std::uint64_t spun_us = 0;
        std::size_t pulse_sleeps = 0;
        const std::uint64_t before = c.counter.peek();
        const std::size_t sleeps = c.sleeper.asked_ns.size();
        word(&spun_us, &pulse_sleeps);
        const double took_us = static_cast<double>(c.counter.peek() - before) / 10.0;
        EXPECT_EQ(pulse_sleeps > 0, machine.pulses_sleep);
        EXPECT_GT(c.sleeper.asked_ns.size(), sleeps);  // the gap slept
        EXPECT_LE(static_cast<double>(spun_us), machine.most_spun * took_us);
        if (machine.settled_lateness_ns < timing::SleepMargin::longest_spin_ns) {  // no later than spinning
            EXPECT_LE(took_us, 18'000.0 + 9 * 3.0);
        }
    }
}

// The margin is a high percentile of how late the recent sleeps woke, plus the floor:
// not the mean (half the sleeps late is late), not one outlier in a window, full or
// filling, and no ceiling below the lateness a spin can still outwait.
TEST(HybridWait, TheMarginIsAHighPercentileOfTheLateness)
{
    struct Pattern {
        const char* what;
        std::size_t sleeps;
        std::function<std::uint64_t(std::size_t)> late_us;
        std::uint64_t margin_ns;
    };
    constexpr std::uint64_t floor = timing::SleepMargin::floor_ns;
    const std::vector<Pattern> patterns = {
        {"on time", 256, [](std::size_t) { return 0u; }, floor},
        {"10 us late", 256, [](std::size_t) { return 10u; }, 10'000 + floor},
        {"every other sleep 1 ms late", 256, [](std::size_t i) { return i % 2 ? 1000u : 10u; }, 1'000'000 + floor},
        {"two 1 ms late in the window, a while ago", 300,
         [](std::size_t i) { return i == 100 || i == 150 ? 1000u : 10u; }, 10'000 + floor},
        {"three 1 ms late in the window", 300,
         [](std::size_t i) { return i == 100 || i == 150 || i == 200 ? 1000u : 10u; }, 1'000'000 + floor},
        {"older ones out of the window", 600,
         [](std::size_t i) { return i < 300 ? 1000u : 10u; }, 10'000 + floor},
        {"one 1 ms late while the window filled, a while ago", 200,
         [](std::size_t i) { return i == 20 ? 1000u : 10u; }, 10'000 + floor},
        {"two 1 ms late while the window fills", 100,
         [](std::size_t i) { return i == 20 || i == 90 ? 1000u : 10u; }, 1'000'000 + floor},
        {"2 ms late throughout", 256, [](std::size_t) { return 2000u; }, 2'000'000 + floor},
        {"20 ms late throughout", 256, [](std::size_t) { return 20'000u; }, timing::SleepMargin::longest_spin_ns},
        {"3 ms late just now", 257, [](std::size_t i) { return i == 256 ? 3000u : 10u; }, 3'000'000 + floor},
    };
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.what);
        timing::SleepMargin margin;
        for (std::size_t i = 0; i < pattern.sleeps; ++i)
            margin.observe(500'000, 500'000 + pattern.late_us(i) * 1000);
        EXPECT_EQ(margin.margin_ns(), pattern.margin_ns);
    }
}

// A sleep that woke later than the margin raises it at once, and it falls back to the
// recent sleeps' level over a few dozen punctual ones. Until enough sleeps are seen a
// safe guess holds, unless one already woke later than that.
TEST(HybridWait, TheMarginRisesAtOnceAndFallsGradually)
{
    constexpr std::uint64_t punctual_margin = 10'000 + timing::SleepMargin::floor_ns;
    const auto punctual = [](timing::SleepMargin& margin, std::size_t sleeps) {
        for (std::size_t i = 0; i < sleeps; ++i)
            margin.observe(500'000, 510'000);  // 10 µs late
    };
    timing::SleepMargin margin;
    EXPECT_EQ(margin.margin_ns(), timing::SleepMargin::initial_ns);
    punctual(margin, timing::SleepMargin::window);
    EXPECT_EQ(margin.margin_ns(), punctual_margin);
    margin.observe(500'000, 1'500'000);  // 1 ms late: covered from the next sleep on
    EXPECT_EQ(margin.margin_ns(), 1'000'000u + timing::SleepMargin::floor_ns);
    punctual(margin, 20);
    EXPECT_LT(margin.margin_ns(), 1'000'000u);
    EXPECT_GT(margin.margin_ns(), 400'000u);
    punctual(margin, 200);
    EXPECT_EQ(margin.margin_ns(), punctual_margin);
    // Waits that went by unslept let it go just as fast.
    margin.observe(500'000, 1'500'000);
    for (int i = 0; i < 20; ++i)
        margin.passed();
    EXPECT_LT(margin.margin_ns(), 1'000'000u);
    EXPECT_GT(margin.margin_ns(), 400'000u);
    for (int i = 0; i < 200; ++i)
        margin.passed();
    EXPECT_EQ(margin.margin_ns(), punctual_margin);

    timing::SleepMargin fresh;
    for (std::size_t i = 0; i + 2 < timing::SleepMargin::warm_up; ++i)
        fresh.observe(100'000, 100'000);
    EXPECT_EQ(fresh.margin_ns(), timing::SleepMargin::initial_ns);
    fresh.observe(100'000, 900'000);  // later than the guess, still warming up
    EXPECT_EQ(fresh.margin_ns(), 800'000u + timing::SleepMargin::floor_ns);
    // Warmed up: one late wake-up in sixteen is set aside from the percentile and stays
    // covered only as it fades.
    fresh.observe(100'000, 180'000);
    EXPECT_EQ(fresh.margin_ns(), 800'000u - 800'000u / 32 + timing::SleepMargin::floor_ns);
    // A sleep cut short by a signal woke late by nothing.
    timing::SleepMargin cut;
    for (std::size_t i = 0; i < timing::SleepMargin::window; ++i)
        cut.observe(100'000, 20'000);
    EXPECT_EQ(cut.margin_ns(), timing::SleepMargin::floor_ns);
}

// One late wake-up among punctual ones: the 1 ms waits after it are spun whole while it
// is covered, and sleep again once it has faded with the waits that went by unslept, not
// only with the sleeps that are no longer taken.
TEST(HybridWait, ALateWakeUpIsLetGoOfAsTheWaitsGoBy)
{
    SleepingClock c;
    for (int i = 0; i < 300; ++i)
        c.wait(1.0);
    const std::size_t late_one = c.sleeper.asked_ns.size();
    c.sleeper.lateness_ns = [late_one](std::size_t i) { return i == late_one ? 1'200'000u : 0u; };
    EXPECT_GT(c.wait(1.0), 20'000u);  // unforeseen: late by nearly all of it
    EXPECT_GE(c.clock.sleep_margin().margin_ns(), 1'200'000u);
    int unslept = 0;
    for (std::size_t sleeps = c.sleeper.asked_ns.size(); c.sleeper.asked_ns.size() == sleeps && unslept < 100;
         ++unslept)
        EXPECT_GE(c.wait(1.0), 10'000u);
    EXPECT_GE(unslept, 5);
    EXPECT_LE(unslept, 15);
}

// Two late wake-ups among the first sleeps raise the margin past a 1 ms pulse, so from
// then on only the 10 ms gaps sleep, two a word. The window counts waits, so they leave
// it within a window's worth of waits and the pulses sleep again; counted in sleeps,
// they would stay for over a hundred words, a whole command spun pulse by pulse.
TEST(HybridWait, LateWakeUpsLeaveTheWindowAsTheWaitsGoBy)
{
    timing::SleepMargin margin;
    for (int i = 0; i < 20; ++i)
        margin.observe(800'000, 810'000);
    margin.observe(800'000, 2'000'000);
    margin.observe(800'000, 2'000'000);
    ASSERT_GT(margin.margin_ns(), 1'000'000u);
    std::size_t words = 0;
    for (; margin.margin_ns() > 1'000'000u - timing::Clock::shortest_sleep_ns && words < 200; ++words) {
        for (int pulse = 0; pulse < 17; ++pulse)
            margin.passed();
        margin.observe(9'000'000, 9'010'000);
        margin.observe(9'000'000, 9'010'000);
    }
    EXPECT_LE(words, timing::SleepMargin::window / 19 + 1);
    EXPECT_EQ(margin.margin_ns(), 10'000u + timing::SleepMargin::floor_ns);
}

// A sleeper with only a relative sleep sleeps what remains of a deadline, counted on the
// counter it is given, and nothing once the deadline has passed, across a wrap too.
TEST(HybridWait, ADeadlineIsSleptAsWhatRemainsOfIt)
{
    class RelativeSleeper final : public timing::Sleeper {
    public:
        void sleep_ns(std::uint64_t ns) override { asked.push_back(ns); }
        std::vector<std::uint64_t> asked;
    };
    struct Case {
        std::uint64_t now;
        std::uint64_t deadline;
        std::vector<std::uint64_t> asked_ns;
    };
    constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    for (const Case& c : std::vector<Case>{{1000, 11'000, {1'000'000}},
                                           {1000, 1000, {}},
                                           {1000, 400, {}},
                                           {top - 499, 500, {100'000}},
                                           {500, top - 499, {}}}) {
        SCOPED_TRACE(c.now);
        SteppingCounter counter(10'000'000, c.now, 0);
        RelativeSleeper sleeper;
        sleeper.sleep_until(counter, c.deadline);
        EXPECT_EQ(sleeper.asked, c.asked_ns);
    }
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
