#include "timing/clock.h"

namespace timing {

void Clock::timer_init()
{
    const std::uint64_t frequency = counter_.frequency();
    if (frequency != 0)
        ms_per_tick_ = 1000.0 / static_cast<double>(frequency);
    else
        ms_per_tick_ = default_ms_per_tick;
    start_count_ = counter_.now();
}

double Clock::timer_ms()
{
    if (ms_per_tick_ == 0.0)
        ms_per_tick_ = default_ms_per_tick;
    // Unsigned difference first: exact across the low half's top bit and across a wrap.
    const std::uint64_t ticks = counter_.now() - start_count_;
    return static_cast<double>(ticks) * ms_per_tick_;
}

void Clock::wait_ms(double ms)
{
    const double t0 = timer_ms();
    double t = 0.0;
    do {
        t = timer_ms();
    } while (t < t0 + ms);  // a NaN length ends at once instead of spinning forever
}

}  // namespace timing
