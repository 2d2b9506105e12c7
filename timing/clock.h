#pragma once
// Millisecond clock on the high-resolution counter, and the busy wait that times every
// pulse on the port lines. The wait spins: a sleep would stretch 1 ms clock pulses by
// a whole scheduler tick.
#include "timing/counter.h"

#include <cstdint>

namespace timing {

class Clock {
public:
    // Scale used before the counter's frequency is known: a 1,193,180 Hz counter.
    static constexpr double default_ms_per_tick = 0.000838096515;

    explicit Clock(Counter& counter) : counter_(counter) {}

    // Calibrates against the counter's frequency and restarts the clock at 0.
    // A frequency of 0 keeps the default scale rather than dividing by it.
    void timer_init();

    // Milliseconds since the last timer_init.
    double timer_ms();

    // Spins until ms milliseconds have passed; reads the clock at least once more.
    void wait_ms(double ms);

    // Milliseconds per counter tick; 0 until timer_init or the first timer_ms.
    double ms_per_tick() const { return ms_per_tick_; }
    // Counter value at the last timer_init.
    std::uint64_t start_count() const { return start_count_; }
    Counter& counter() const { return counter_; }

private:
    Counter& counter_;
    double ms_per_tick_ = 0.0;
    std::uint64_t start_count_ = 0;
};

// Non-zero asks for real-time scheduling of the process, 0 for normal.
void realtime_priority(std::int16_t flag);

}  // namespace timing
