#pragma once
// Words fed straight into a virtual chain's lines, 100 ns a line call (the chip's own
// shortest clock period): for tests of the chips themselves, with no port or clock in
// between.
#include "sim/virtual_chain.h"

#include <cstdint>
#include <utility>

namespace testing_support {

inline constexpr std::uint64_t fed_call_ns = 100;

// The time of this call; the next one comes a call later.
inline std::uint64_t next_call(std::uint64_t& t) { return std::exchange(t, t + fed_call_ns); }

inline void shift_word(sim::VirtualChain& chain, std::uint16_t word, std::uint64_t& t)
{
    for (int bit = 15; bit >= 0; --bit) {
        chain.drive(sim::Line::din, ((word >> bit) & 1) != 0, next_call(t));
        chain.drive(sim::Line::clk, true, next_call(t));
        chain.drive(sim::Line::clk, false, next_call(t));
    }
}

inline void load(sim::VirtualChain& chain, std::uint64_t& t)
{
    chain.drive(sim::Line::load, true, next_call(t));
    chain.drive(sim::Line::load, false, next_call(t));
}

}  // namespace testing_support
