#include "timing/sleeper.h"

#include "timing/counter.h"

#include <algorithm>
#include <functional>

namespace timing {

void Sleeper::sleep_until(Counter& counter, std::uint64_t deadline)
{
    const std::uint64_t left = deadline - counter.now();
    if (left == 0 || left > ~std::uint64_t{0} / 2)  // passed already (the difference wrapped)
        return;
    sleep_ns(ticks_to_ns(left, counter.frequency()));
}

void SleepMargin::observe(std::uint64_t asked_ns, std::uint64_t slept_ns)
{
    // A signal can end a sleep early; past the longest spin, lateness is all alike.
    const std::uint64_t overrun = std::min(slept_ns > asked_ns ? slept_ns - asked_ns : 0, longest_spin_ns);
    ++seen_;
    surge_ns_ = std::max(surge_ns_ - surge_ns_ / surge_fades_by, overrun);
    remember(overrun);
}

void SleepMargin::passed()
{
    surge_ns_ -= surge_ns_ / surge_fades_by;
    remember(unslept);
}

// Takes a wait into the window and estimates its high percentile again: nth-element on
// the sleeps it holds, 256 values at most, a microsecond, taken in the margin itself.
void SleepMargin::remember(std::uint64_t overrun_ns)
{
    overruns_[waits_ % window] = overrun_ns;
    ++waits_;
    if (seen_ >= warm_up) {
        std::array<std::uint64_t, window> slept{};
        const std::size_t filled = std::min(waits_, window);
        const auto end = std::copy_if(overruns_.begin(), overruns_.begin() + static_cast<std::ptrdiff_t>(filled),
                                      slept.begin(), [](std::uint64_t overrun) { return overrun != unslept; });
        const auto held = static_cast<std::size_t>(end - slept.begin());
        if (held == 0) {
            high_ns_ = 0;
        } else {
            const std::size_t skipped = std::min((held + sleeps_per_outlier - 1) / sleeps_per_outlier, held - 1);
            const auto at = slept.begin() + static_cast<std::ptrdiff_t>(skipped);
            std::nth_element(slept.begin(), at, end, std::greater<>());
            high_ns_ = *at;
        }
    }
    settle();
}

void SleepMargin::settle()
{
    if (seen_ < warm_up)  // the guess, unless a sleep already woke later than it
        margin_ns_ = std::max(initial_ns, surge_ns_ + floor_ns);
    else  // the window's estimate, unless a recent surge is higher still
        margin_ns_ = std::max(high_ns_, surge_ns_) + floor_ns;
    margin_ns_ = std::min(margin_ns_, longest_spin_ns);
}

}  // namespace timing
