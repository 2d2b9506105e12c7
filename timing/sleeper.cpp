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
    overruns_[seen_ % window] = overrun;
    ++seen_;
    surge_ns_ = std::max(surge_ns_ - surge_ns_ / surge_fades_by, overrun);
    if (seen_ >= warm_up) {
        // The largest overrun seen while the window fills; once full, the largest but the
        // few outliers. Nth-element on a copy: 256 values, a microsecond, taken in the
        // margin itself.
        const std::size_t held = std::min(seen_, window);
        const std::size_t skipped = held == window ? outliers : 0;
        std::array<std::uint64_t, window> sorted = overruns_;
        const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(held);
        const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(skipped);
        std::nth_element(sorted.begin(), at, end, std::greater<>());
        high_ns_ = *at + *at / 4;
    }
    settle();
}

void SleepMargin::passed()
{
    surge_ns_ -= surge_ns_ / surge_fades_by;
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
