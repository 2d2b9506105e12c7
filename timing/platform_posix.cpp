#include "timing/counter.h"
#include "timing/clock.h"
#include "timing/sleeper.h"

#include <pthread.h>
#include <sched.h>

#include <time.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace timing {
namespace {

class MonotonicCounter final : public Counter {
public:
    std::uint64_t frequency() override { return 1'000'000'000; }
    std::uint64_t now() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u
             + static_cast<std::uint64_t>(ts.tv_nsec);
    }
};

class NanoSleeper final : public Sleeper {
public:
    explicit NanoSleeper(Counter& own) : own_(own) {}

    void sleep_ns(std::uint64_t ns) override
    {
        const timespec span = as_timespec(ns);
        clock_nanosleep(CLOCK_MONOTONIC, 0, &span, nullptr);  // interrupted: the wait sleeps again
    }

    // On its own counter (CLOCK_MONOTONIC in nanoseconds) the deadline is handed to the
    // kernel as it is; a late return from the call is not slept on top.
    void sleep_until(Counter& counter, std::uint64_t deadline) override
    {
        if (&counter != &own_) {
            Sleeper::sleep_until(counter, deadline);
            return;
        }
        const timespec at = as_timespec(deadline);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }

private:
    static timespec as_timespec(std::uint64_t ns)
    {
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000u);
        ts.tv_nsec = static_cast<long>(ns % 1'000'000'000u);
        return ts;
    }

    Counter& own_;
};

// Above every ordinary thread, low among the real-time ones: the kernel's own threads
// keep their place.
constexpr int timed_priority = 10;

}  // namespace

Sleeper& platform_sleeper()
{
    static NanoSleeper instance(platform_counter());
    return instance;
}

TimedThread::TimedThread(bool raise_priority)
{
    sched_param param{};
    if (raise_priority && pthread_getschedparam(pthread_self(), &old_policy_, &param) == 0) {
        old_priority_ = param.sched_priority;
        sched_param raised{};
        raised.sched_priority = timed_priority;
        // Refused without the privilege (CAP_SYS_NICE or an RLIMIT_RTPRIO); then the
        // thread runs on as it was.
        raised_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &raised) == 0;
    }
#if defined(__linux__)
    // Sleeps end up to 50 µs late by default, by design: that slack is the margin the
    // wait would otherwise have to spin.
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (slack >= 0) {
        old_slack_ = static_cast<unsigned long>(slack);
        timer_set_ = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    }
#endif
}

TimedThread::~TimedThread()
{
    if (raised_) {
        sched_param param{};
        param.sched_priority = old_priority_;
        pthread_setschedparam(pthread_self(), old_policy_, &param);
    }
#if defined(__linux__)
    if (timer_set_)
        prctl(PR_SET_TIMERSLACK, old_slack_, 0UL, 0UL, 0UL);
#endif
}

Counter& platform_counter()
{
    static MonotonicCounter instance;
    return instance;
}

void realtime_priority(std::int16_t flag)
{
    // The closest POSIX kin of the real-time priority class; refused without privilege,
    // which is ignored just as a refused SetPriorityClass would be.
    sched_param param{};
    if (flag != 0) {
        param.sched_priority = sched_get_priority_max(SCHED_FIFO);
        sched_setscheduler(0, SCHED_FIFO, &param);
    } else {
        param.sched_priority = 0;
        sched_setscheduler(0, SCHED_OTHER, &param);
    }
}

}  // namespace timing
