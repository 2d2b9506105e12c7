#include "timing/counter.h"

namespace timing {

std::uint64_t ticks_to_ns(std::uint64_t ticks, std::uint64_t frequency)
{
    constexpr std::uint64_t ns_per_s = 1'000'000'000;
    if (frequency == 0 || frequency == ns_per_s)
        return ticks;
    // Split into whole seconds and the rest so that neither product overflows 64 bits
    // for any realistic frequency (the rest is below the frequency).
    const std::uint64_t seconds = ticks / frequency;
    const std::uint64_t rest = ticks % frequency;
    const auto rest_ns = static_cast<std::uint64_t>(
        static_cast<long double>(rest) * ns_per_s / static_cast<long double>(frequency));
    return seconds * ns_per_s + rest_ns;
}

std::uint64_t now_ns(Counter& counter) { return ticks_to_ns(counter.now(), counter.frequency()); }

}  // namespace timing
