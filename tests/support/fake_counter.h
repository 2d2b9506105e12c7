#pragma once
// A counter that moves only when read: each read advances it by a fixed step, so
// busy waits end after a known number of reads and recorded times are exact.
#include "timing/counter.h"

#include <cstdint>

namespace testing_support {

class FakeCounter final : public timing::Counter {
public:
    explicit FakeCounter(std::uint64_t frequency = 10'000'000, std::uint64_t start = 0, std::uint64_t step = 100)
        : frequency_(frequency), value_(start), step_(step)
    {
    }

    std::uint64_t frequency() override { return frequency_; }
    std::uint64_t now() override
    {
        ++reads_;
        const std::uint64_t current = value_;
        value_ += step_;
        return current;
    }

    std::uint64_t frequency_;
    std::uint64_t value_;
    std::uint64_t step_;
    std::uint64_t reads_ = 0;
};

}  // namespace testing_support
