#pragma once
// A counter that asks for a stop once it has been read a given number of times: a stop
// that arrives at any moment of a command, as one from the window's thread does.
#include "chain/link.h"
#include "timing/counter.h"

#include <cstdint>

namespace testing_support {

class StoppingCounter final : public timing::Counter {
public:
    StoppingCounter(chain::Progress& progress, std::uint64_t stop_at_read) : progress_(progress), stop_at_(stop_at_read) {}
    std::uint64_t frequency() override { return 10'000'000; }
    std::uint64_t now() override
    {
        if (++reads_ == stop_at_)
            progress_.request_stop();
        return value_ += 100;
    }

private:
    chain::Progress& progress_;
    std::uint64_t stop_at_;
    std::uint64_t reads_ = 0;
    std::uint64_t value_ = 0;
};

}  // namespace testing_support
