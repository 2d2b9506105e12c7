#pragma once
// Millisecond clock on the high-resolution counter, and the busy wait that times every
// pulse on the port lines. The wait spins: a sleep would stretch 1 ms clock pulses by
// a whole scheduler tick.
#include <cstdint>

namespace Module2 {

// Milliseconds per counter tick; 0 until timer_init or the first timer_ms.
extern double ms_per_tick;
// Counter value at the last timer_init.
extern std::uint64_t start_count;

// Scale used before the counter's frequency is known: a 1,193,180 Hz counter.
inline constexpr double default_ms_per_tick = 0.000838096515;

// Calibrates against the counter's frequency and restarts the clock at 0.
// A frequency of 0 keeps the default scale rather than dividing by it.
void timer_init();

// Milliseconds since the last timer_init.
double timer_ms();

// Spins until ms milliseconds have passed; reads the clock at least once more.
void wait_ms(double ms);

// Non-zero asks for real-time scheduling of the process, 0 for normal.
void realtime_priority(std::int16_t flag);

}  // namespace Module2
