#pragma once
// Words fed straight into a virtual chain's lines, one time unit a line call: for tests
// of the chips themselves, with no port or clock in between.
#include "sim/virtual_chain.h"

#include <cstdint>

namespace testing_support {

inline void shift_word(sim::VirtualChain& chain, std::uint16_t word, std::uint64_t& t)
{
    for (int bit = 15; bit >= 0; --bit) {
        chain.drive(sim::Line::din, ((word >> bit) & 1) != 0, t++);
        chain.drive(sim::Line::clk, true, t++);
        chain.drive(sim::Line::clk, false, t++);
    }
}

inline void load(sim::VirtualChain& chain, std::uint64_t& t)
{
    chain.drive(sim::Line::load, true, t++);
    chain.drive(sim::Line::load, false, t++);
}

}  // namespace testing_support
