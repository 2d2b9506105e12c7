#pragma once
// A virtual chain's chips as a small text file, so that the chain keeps what it holds
// between runs of a program, as a real chain stays powered while no program drives it.
// Each module keeps its shift register and every register; nothing else of the bench
// (adapter, wiring of DOUT, the record) belongs to the chips.
//
//   bodosvit virtuální řetězec 1
//   moduly 2
//   1 8A01 00 7E 30 6D 79 33 5B 5F 70 00 0F 07 01 00 00 00
//   2 0000 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
//
// A module's line: its number, the shift register, then the registers by address 0..F
// (those the chip lacks are always 00). Upper-case hexadecimal, LF line ends. Reading is
// strict: the only text that reads is the text this writer makes.
#include "sim/max7219.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The first line; a file of any other version powers up afresh.
inline constexpr std::string_view chain_state_heading = "bodosvit virtuální řetězec 1";

// No state file longer than this is one this program wrote (64 modules take under 4 kB).
inline constexpr std::size_t chain_state_longest = 8192;

std::string chain_state_text(const ChipChain& chips);

struct ChainStateRead {
    std::optional<ChipChain> chips;  // the modules as saved, 1 .. max_modules of them
    std::string fault;               // why not, in Czech, when there are none
};

// The chips a state text describes; `max_modules` bounds the module count.
ChainStateRead read_chain_state(std::string_view text, int max_modules);

}  // namespace sim
