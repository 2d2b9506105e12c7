#pragma once
// What the modules of a virtual chain display, as text: for someone without the
// hardware, and for the tests that run the program.
#include "chain/arrangement.h"
#include "sim/virtual_chain.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class View {
    matrix,     // 8 × 8 LEDs, '#' lit and '.' dark
    digits,     // eight seven-segment digits as the characters they show
    registers,  // every register in hexadecimal
    latches,    // every word each LOAD latched
    display,    // the modules as mounted (--arrangement), one picture
    fitting,    // matrix (display with --arrangement), digits or registers, as the chain's Decode Mode suggests
};

// "matrix", "digits,registers" …; none for an empty list or an unknown name.
std::optional<std::vector<View>> parse_views(std::string_view text);
inline constexpr std::string_view view_names = "matrix, display, digits, registers, latches";
inline constexpr std::string_view fitting_view_name = "auto";  // --show alone

// The view that fits the chain's mode: matrix when no module decodes, digits when
// every module decodes every digit (Code B), registers for anything between.
View fitting_view(const sim::ChipChain& chips);

// The character a digit's segments (DP A B C D E F G, the point left out) show: the
// Code B font, a few letters seven segments can draw, ' ' for a dark digit and '?'
// for a pattern that is no character.
char glyph_of(std::uint8_t segments);

// Modules side by side, module 1 (nearest the port) on the left, eight to a band:
// a caption, then rows 1..8 (bit 0 of each column on top) of '#' and '.'.
std::string matrix_view(const sim::ChipChain& chips);

// The whole display as its modules are mounted, '#' lit and '.' dark, under a caption;
// a pixel of a module the chain lacks is a blank.
std::string display_view(const sim::ChipChain& chips, const chain::Arrangement& arrangement);

// One line a module, digit 7 on the left as on the display: "IO 1  [ 12.34567]".
std::string digits_view(const sim::ChipChain& chips);

// One line a module: "IO 1  1:00 2:00 … C:01 F:00 ZAPNUTO".
std::string registers_view(const sim::ChipChain& chips);

// One line a LOAD, in order: "3  IO 1 0x0C01 Shutdown 1  IO 2 0x0000 No-Op".
std::string latches_view(std::span<const sim::LatchedWords> latches);

// The views asked for, one after another with a blank line between them. `arrangement`
// is the one given (--arrangement), if any: without it the display is a row of all the
// modules.
std::string render(std::span<const View> views, const sim::ChipChain& chips,
                   std::span<const sim::LatchedWords> latches, const std::optional<chain::Arrangement>& arrangement);

}  // namespace cli
