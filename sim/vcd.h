#pragma once
// Line records as a Value Change Dump (IEEE 1364), for GTKWave, PulseView and
// sigrok-cli. Signals are named pin_port (CLK_DTR, DIN_TXD, LOAD_RTS, and DOUT_CTS or
// the like when DOUT is wired back): plain identifiers, as a '/' is not one and an
// escaped name keeps its backslash in sigrok.
#include "sim/virtual_chain.h"

#include <cstdint>
#include <span>
#include <string>

namespace sim {

// One microsecond: line calls on a motherboard port are microseconds apart, and a
// finer scale makes sigrok and PulseView expand a 2 s command into billions of samples.
inline constexpr std::uint64_t vcd_tick_ns = 1000;

// The dump of `events` (in time order) with the lines at `initial` before the first.
// DOUT is a signal of its own only when it is wired to an input. File time 0 is
// `origin_ns` and carries the initial values; times round to the nearest microsecond,
// and changes that would share or precede a time are moved one microsecond after the
// one before, so no edge is lost and the order of the calls is kept. Calls that leave
// a line's level unchanged are not changes and are left out. The dump ends one
// millisecond after the last change, showing the final levels.
std::string vcd_text(std::span<const LineEvent> events, LineLevels initial, std::uint64_t origin_ns,
                     chip::Input dout_wired = chip::Input::none);

}  // namespace sim
