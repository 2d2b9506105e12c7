#include "timing/clock.h"

#include <algorithm>

namespace timing {

void Clock::timer_init()
{
    const std::uint64_t frequency = counter_.frequency();
    calibrated_ = frequency != 0;
    if (calibrated_)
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
    if (sleeper_ && calibrated_)
        sleep_until(t0 + ms, t0);
    double t = 0.0;
    do {
        t = timer_ms();
    } while (t < t0 + ms);  // a NaN length ends at once instead of spinning forever
}

// Sleeps, to a deadline the margin before the end, while a worthwhile sleep remains;
// learns from each sleep how late it woke.
void Clock::sleep_until(double end_ms, double now_ms)
{
    constexpr double ns_per_ms = 1e6;
    constexpr double longest_sleep_ms = 1000.0;  // a very long wait sleeps in pieces
    for (bool first = true;; first = false) {
        const double margin_ms = static_cast<double>(margin_.margin_ns()) / ns_per_ms;
        const double sleep_ms = end_ms - now_ms - margin_ms;
        if (!(sleep_ms * ns_per_ms >= static_cast<double>(shortest_sleep_ns))) {  // NaN too
            if (first && (end_ms - now_ms) * ns_per_ms >= static_cast<double>(shortest_sleep_ns))
                margin_.passed();  // long enough to sleep, but for the margin
            return;
        }
        const double asked_ms = std::min(sleep_ms, longest_sleep_ms);
        const auto ticks = static_cast<std::uint64_t>((now_ms + asked_ms) / ms_per_tick_);
        sleeper_->sleep_until(counter_, start_count_ + ticks);
        const double after = timer_ms();
        const double slept_ms = after > now_ms ? after - now_ms : 0.0;
        margin_.observe(static_cast<std::uint64_t>(asked_ms * ns_per_ms),
                        static_cast<std::uint64_t>(slept_ms * ns_per_ms));
        now_ms = after;
    }
}

}  // namespace timing
