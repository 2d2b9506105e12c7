#pragma once
// The tick source behind the millisecond clock: the performance counter on Windows,
// CLOCK_MONOTONIC (counted as a 1 GHz counter) elsewhere. Tests and benchmarks hand a
// counter of their own to the clock and the port, so that clock arithmetic and recorded
// line times are checked without waiting.
#include <cstdint>

namespace timing {

class Counter {
public:
    virtual ~Counter() = default;
    // Ticks per second; 0 when the platform cannot tell.
    virtual std::uint64_t frequency() = 0;
    // The whole 64-bit count; it may wrap, differences stay exact.
    virtual std::uint64_t now() = 0;
};

// The platform's own counter.
Counter& platform_counter();

// Converts a tick difference to nanoseconds at the given frequency (0 reads as 1 GHz).
std::uint64_t ticks_to_ns(std::uint64_t ticks, std::uint64_t frequency);

// The counter's present reading in nanoseconds, for time stamps.
std::uint64_t now_ns(Counter& counter);

}  // namespace timing
