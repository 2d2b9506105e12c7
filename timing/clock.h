#pragma once
// Millisecond clock on the high-resolution counter, and the busy wait that times every
// pulse on the port lines. The wait spins: a sleep would stretch 1 ms clock pulses by
// a whole scheduler tick. Given a sleeper, it sleeps to a deadline short of the end by
// as much as its sleeps have been seen to wake late, and spins the rest: the same
// precision for a fraction of the processor where sleeps wake on time, and where they
// wake late, short waits spun whole while the long ones still sleep most of their time.
#include "timing/counter.h"
#include "timing/sleeper.h"

#include <cstdint>

namespace timing {

class Clock {
public:
    // Scale used before the counter's frequency is known: a 1,193,180 Hz counter.
    static constexpr double default_ms_per_tick = 0.000838096515;

    // Without a sleeper every wait spins all the way.
    explicit Clock(Counter& counter, Sleeper* sleeper = nullptr) : counter_(counter), sleeper_(sleeper) {}

    // Calibrates against the counter's frequency and restarts the clock at 0.
    // A frequency of 0 keeps the default scale rather than dividing by it.
    void timer_init();

    // Milliseconds since the last timer_init.
    double timer_ms();

    // Waits until ms milliseconds have passed, spinning at least its last stretch; reads
    // the clock at least once more. Sleeps only once timer_init has calibrated the
    // clock, as a sleep is real time and an uncalibrated millisecond is not.
    void wait_ms(double ms);

    // Sleeps are taken only while at least this much of a wait remains beyond the margin.
    static constexpr std::uint64_t shortest_sleep_ns = 50'000;
    const SleepMargin& sleep_margin() const { return margin_; }

    // Milliseconds per counter tick; 0 until timer_init or the first timer_ms.
    double ms_per_tick() const { return ms_per_tick_; }
    // Counter value at the last timer_init.
    std::uint64_t start_count() const { return start_count_; }
    Counter& counter() const { return counter_; }

private:
    void sleep_until(double end_ms, double now_ms);

    Counter& counter_;
    Sleeper* sleeper_;
    SleepMargin margin_;
    bool calibrated_ = false;
    double ms_per_tick_ = 0.0;
    std::uint64_t start_count_ = 0;
};

// Non-zero asks for real-time scheduling of the process, 0 for normal.
void realtime_priority(std::int16_t flag);

}  // namespace timing
