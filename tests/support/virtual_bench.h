#pragma once
// A virtual chain on a fake counter, opened through a port as the panel opens it:
// protocol tests run in microseconds and their recorded times are exact.
#include "chain/link.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/stepping_counter.h"
#include "timing/clock.h"

#include <string>

namespace testing_support {

class VirtualBench {
public:
    // `step` counter ticks pass at every read: 100 is 10 µs a read at 10 MHz.
    explicit VirtualBench(int modules = 4, std::uint64_t step = 100) : counter{10'000'000, 0, step}
    {
        chain_ = chains.chain(modules);
        port.com_open("SIM" + std::to_string(modules));
        clock.timer_init();
        chain_->clear_record();
    }

    sim::VirtualChain& chain() { return *chain_; }
    sim::Max7219 module(int number) const { return chain_->chips().module(number); }
    chain::Link link() { return chain::Link(port, clock); }

    timing::SteppingCounter counter;
    timing::Clock clock{counter};
    sim::VirtualChains chains;
    port::Port port{counter, &chains};

private:
    sim::VirtualChain* chain_ = nullptr;
};

}  // namespace testing_support
