#pragma once
// A counter that moves only when read: each read returns the count and moves it on by
// a fixed step. Busy waits on it end after a known number of reads and every recorded
// time is exact, so it stands in for the platform's counter wherever time must not
// pass: tests, a virtual port's virtual time, and counting a command's line calls
// without its waits. Safe to read from several threads.
#include "timing/counter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace timing {

class SteppingCounter final : public Counter {
public:
    // 10 MHz, 10 µs a read unless told otherwise.
    explicit SteppingCounter(std::uint64_t frequency = 10'000'000, std::uint64_t start = 0, std::uint64_t step = 100)
        : frequency_(frequency), value_(start), step_(step)
    {
    }

    std::uint64_t frequency() override { return frequency_; }
    std::uint64_t now() override
    {
        const std::uint64_t read = reads_.fetch_add(1) + 1;
        if (on_read_)
            on_read_(read);
        return value_.fetch_add(step_.load());
    }

    // The count as the next read returns it, without reading.
    std::uint64_t peek() const { return value_.load(); }
    // Time passing without a read, as a sleep would let it.
    void advance(std::uint64_t ticks) { value_.fetch_add(ticks); }
    std::uint64_t step() const { return step_.load(); }
    void set_step(std::uint64_t step) { step_.store(step); }
    std::uint64_t reads() const { return reads_.load(); }
    std::uint64_t frequency_hz() const { return frequency_; }

    // Called at every read, with its number from 1, before the count moves: a test's
    // way to make something happen at a chosen moment of a command. Set it before
    // other threads read.
    void on_read(std::function<void(std::uint64_t read)> hook) { on_read_ = std::move(hook); }

private:
    const std::uint64_t frequency_;
    std::atomic<std::uint64_t> value_;
    std::atomic<std::uint64_t> step_;
    std::atomic<std::uint64_t> reads_ = 0;
    std::function<void(std::uint64_t)> on_read_;
};

}  // namespace timing
