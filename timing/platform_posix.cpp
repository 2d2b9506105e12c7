#include "timing/counter.h"
#include "timing/clock.h"

#include <sched.h>

#include <time.h>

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

}  // namespace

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
