#include "timing/module2.h"

#include "timing/counter.h"

namespace Module2 {

double ms_per_tick = 0.0;
std::uint64_t start_count = 0;

void timer_init()
{
    auto& source = timing::counter();
    const std::uint64_t frequency = source.frequency();
    if (frequency != 0)
        ms_per_tick = 1000.0 / static_cast<double>(frequency);
    else
        ms_per_tick = default_ms_per_tick;
    start_count = source.now();
}

double timer_ms()
{
    if (ms_per_tick == 0.0)
        ms_per_tick = default_ms_per_tick;
    // Unsigned difference first: exact across the low half's top bit and across a wrap.
    const std::uint64_t ticks = timing::counter().now() - start_count;
    return static_cast<double>(ticks) * ms_per_tick;
}

void wait_ms(double ms)
{
    const double t0 = timer_ms();
    double t = 0.0;
    do {
        t = timer_ms();
    } while (t < t0 + ms);  // a NaN length ends at once instead of spinning forever
}

}  // namespace Module2
