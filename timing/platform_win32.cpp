#include "timing/counter.h"
#include "timing/clock.h"
#include "timing/sleeper.h"

#include <windows.h>
#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace timing {
namespace {

// The counter's high and low halves read together as one unsigned 64-bit count: the low
// half counts 0..4294967295 even when its top bit is set, and the high half is never
// sign-extended, so differences stay exact across every carry and wrap.
constexpr std::uint64_t whole_count(LONG high, DWORD low)
{
    return (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | static_cast<std::uint64_t>(low);
}
static_assert(whole_count(0, 0x8000'0000u) == 0x8000'0000u);
static_assert(whole_count(1, 0xFFFF'FFFFu) == 0x1'FFFF'FFFFull);
static_assert(whole_count(-1, 0xFFFF'FFFFu) == 0xFFFF'FFFF'FFFF'FFFFull);

std::uint64_t whole_count(const LARGE_INTEGER& value) { return whole_count(value.HighPart, value.LowPart); }

class PerformanceCounter final : public Counter {
public:
    std::uint64_t frequency() override
    {
        LARGE_INTEGER value{};
        if (!QueryPerformanceFrequency(&value))
            return 0;
        return whole_count(value);
    }
    std::uint64_t now() override
    {
        LARGE_INTEGER value{};
        QueryPerformanceCounter(&value);
        return whole_count(value);
    }
};

// A high-resolution waitable timer where the system has one (Windows 10 1803 on), else
// Sleep at the timer period: each thread keeps its own timer. A deadline is slept as
// what remains of it, counted just before: the timer's absolute times are wall-clock
// times, which the user or the network may set.
class TimerSleeper final : public Sleeper {
public:
    void sleep_ns(std::uint64_t ns) override
    {
        thread_local const HANDLE timer =
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (timer) {
            LARGE_INTEGER due{};
            due.QuadPart = -static_cast<LONGLONG>(ns / 100);  // relative, in 100 ns units
            if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
                WaitForSingleObject(timer, INFINITE);
                return;
            }
        }
        Sleep(static_cast<DWORD>(ns / 1'000'000));
    }
};

}  // namespace

Sleeper& platform_sleeper()
{
    static TimerSleeper instance;
    return instance;
}

TimedThread::TimedThread(bool raise_priority)
{
    old_priority_ = GetThreadPriority(GetCurrentThread());
    raised_ = raise_priority && SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
    timer_set_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

TimedThread::~TimedThread()
{
    if (raised_)
        SetThreadPriority(GetCurrentThread(), old_priority_);
    if (timer_set_)
        timeEndPeriod(1);
}

Counter& platform_counter()
{
    static PerformanceCounter instance;
    return instance;
}

void realtime_priority(std::int16_t flag)
{
    SetPriorityClass(GetCurrentProcess(), flag != 0 ? REALTIME_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
}

}  // namespace timing
