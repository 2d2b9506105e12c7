#include "support/fake_counter.h"
#include "timing/module2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::FakeCounter;
using testing_support::UsingCounter;

namespace {

class Clock : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module2::ms_per_tick = 0.0;
        Module2::start_count = 0;
    }
};

TEST_F(Clock, TenMegahertzCounterGivesATenthOfAMicrosecondPerTick)
{
    FakeCounter counter(10'000'000, 5'000, 0);
    UsingCounter use(counter);
    Module2::timer_init();
    EXPECT_DOUBLE_EQ(Module2::ms_per_tick, 0.0001);
    EXPECT_EQ(Module2::start_count, 5'000u);
}

TEST_F(Clock, ZeroFrequencyKeepsTheDefaultScale)
{
    FakeCounter counter(0, 1'000, 1'000);
    UsingCounter use(counter);
    Module2::timer_init();
    EXPECT_DOUBLE_EQ(Module2::ms_per_tick, Module2::default_ms_per_tick);
    const double t = Module2::timer_ms();
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_DOUBLE_EQ(t, 1'000 * Module2::default_ms_per_tick);
}

TEST_F(Clock, UncalibratedClockCountsFromTheOriginAtTheDefaultScale)
{
    FakeCounter counter(10'000'000, 1'193'180, 0);
    UsingCounter use(counter);
    EXPECT_NEAR(Module2::timer_ms(), 1'000.0, 1e-6);
    EXPECT_DOUBLE_EQ(Module2::ms_per_tick, Module2::default_ms_per_tick);
}

TEST_F(Clock, InitRestartsNearZeroAndNeverNegative)
{
    FakeCounter counter(10'000'000, 123'456'789, 10);
    UsingCounter use(counter);
    Module2::timer_init();
    const double first = Module2::timer_ms();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.01);
    counter.value_ += 50'000'000;  // five seconds later
    EXPECT_GT(Module2::timer_ms(), 4'999.0);
    Module2::timer_init();
    const double again = Module2::timer_ms();
    EXPECT_GE(again, 0.0);
    EXPECT_LT(again, 0.01);
}

// The count is one 64-bit quantity: moments where its low half turns over its top bit
// or wraps into the high half, and the wrap of the whole count, are ordinary ticks.
TEST_F(Clock, WaitsSpanningHalfCrossingsAndWrapsLastTheirNominalTime)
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
        UsingCounter use(counter);
        Module2::timer_init();
        const std::uint64_t before = counter.value_;
        Module2::wait_ms(1.0);
        const std::uint64_t ticks = counter.value_ - before;  // wraps like the clock does
        EXPECT_GE(ticks, 10'000u);
        EXPECT_LE(ticks, 10'000u + 3 * counter.step_);
        EXPECT_GE(Module2::timer_ms(), 1.0);
    }
}

TEST_F(Clock, ZeroNegativeAndNanWaitsReturnAfterOneMoreRead)
{
    for (double ms : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(ms);
        FakeCounter counter(10'000'000, 0, 100);
        UsingCounter use(counter);
        Module2::timer_init();
        counter.reads_ = 0;
        Module2::wait_ms(ms);
        EXPECT_EQ(counter.reads_, 2u);  // t0, then one check beyond it
    }
}

TEST_F(Clock, WaitNeverEndsEarlyOnThePlatformCounter)
{
    Module2::timer_init();
    const double t0 = Module2::timer_ms();
    Module2::wait_ms(1.0);
    EXPECT_GE(Module2::timer_ms() - t0, 1.0);
}

}  // namespace
