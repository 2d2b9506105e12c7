// The millisecond clock on the real performance counter. Durations are read from the
// counter directly, independently of the clock under test, and only as lower bounds.
#include "timing/clock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace {

std::uint64_t performance_count()
{
    LARGE_INTEGER value{};
    QueryPerformanceCounter(&value);
    return static_cast<std::uint64_t>(value.QuadPart);
}

std::uint64_t performance_frequency()
{
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    return static_cast<std::uint64_t>(value.QuadPart);
}

bool running_under_wine()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class WindowsClock : public ::testing::Test {
protected:
    void TearDown() override { timing::realtime_priority(0); }

    timing::Clock clock{timing::platform_counter()};
};

TEST_F(WindowsClock, CalibratesToThePerformanceCounterFrequency)
{
    const std::uint64_t frequency = performance_frequency();
    ASSERT_GT(frequency, 0u);
    clock.timer_init();
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), 1000.0 / static_cast<double>(frequency));
    if (running_under_wine()) {
        EXPECT_EQ(frequency, 10'000'000u);
        EXPECT_DOUBLE_EQ(clock.ms_per_tick(), 0.0001);
    }
}

TEST_F(WindowsClock, StartCountIsTheWholeCounterReading)
{
    const std::uint64_t before = performance_count();
    clock.timer_init();
    const std::uint64_t after = performance_count();
    EXPECT_GE(clock.start_count(), before);
    EXPECT_LE(clock.start_count(), after);
    EXPECT_GE(clock.timer_ms(), 0.0);
}

TEST_F(WindowsClock, WaitsLastAtLeastTheirNominalTimeOnTheCounter)
{
    const std::uint64_t frequency = performance_frequency();
    clock.timer_init();
    for (double ms : {1.0, 10.0}) {
        SCOPED_TRACE(ms);
        const std::uint64_t before = performance_count();
        clock.wait_ms(ms);
        const std::uint64_t ticks = performance_count() - before;
        EXPECT_GE(static_cast<double>(ticks), ms * static_cast<double>(frequency) / 1000.0);
    }
}

// Before any timer_init the clock assumes a 1,193,180 Hz counter whatever the real one
// runs at: a 10 ms wait then spins for 11,932 real ticks.
TEST_F(WindowsClock, UncalibratedWaitCountsTicksAtTheDefaultScale)
{
    const std::uint64_t before = performance_count();
    clock.wait_ms(10.0);
    const std::uint64_t ticks = performance_count() - before;
    EXPECT_DOUBLE_EQ(clock.ms_per_tick(), timing::Clock::default_ms_per_tick);
    EXPECT_GE(static_cast<double>(ticks), 10.0 / timing::Clock::default_ms_per_tick - 1.0);
}

TEST_F(WindowsClock, RealtimePriorityIsAskedForAndGivenBack)
{
    struct Case {
        std::int16_t flag;
        bool raised;
    };
    const Case cases[] = {{1, true}, {0, false}, {-1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        timing::realtime_priority(c.flag);
        const DWORD priority = GetPriorityClass(GetCurrentProcess());
        if (c.raised)  // without the privilege Windows grants the high class instead
            EXPECT_TRUE(priority == REALTIME_PRIORITY_CLASS || priority == HIGH_PRIORITY_CLASS) << priority;
        else
            EXPECT_EQ(priority, static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    }
}

}  // namespace
