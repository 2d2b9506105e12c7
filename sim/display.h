#pragma once
// The display side of a MAX7219: which LEDs of a module light, and how bright, worked
// out from its registers the way the chip's scan and segment drivers do. Also the
// words a module takes, told in the data sheet's register names.
#include "sim/max7219.h"

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// Segment outputs, as bits of a digit's segment byte (D7..D0 = DP A B C D E F G).
// On an 8 × 8 matrix module the same byte is one column, bit 0 the top row.
enum class Segment : std::uint8_t { g = 0, f = 1, e = 2, d = 3, c = 4, b = 5, a = 6, dp = 7 };

inline constexpr unsigned brightest = 15;

struct ModuleDisplay {
    // Per digit (matrix column), the segments (rows) that light; 0 for a dark digit.
    std::array<std::uint8_t, 8> lit{};
    // Brightness step of every lit LED, 0 (dimmest) .. 15.
    unsigned brightness = 0;

    bool segment_lit(unsigned digit, Segment segment) const
    {
        return ((unsigned{lit.at(digit)} >> static_cast<unsigned>(segment)) & 1u) != 0;
    }
    // Matrix view: column 0..7 is digit 0..7, row 0 the top (bit 0).
    bool matrix_lit(unsigned column, unsigned row) const { return ((unsigned{lit.at(column)} >> row) & 1u) != 0; }
};

// Display Test lights all 64 LEDs at full brightness whatever the other registers say;
// otherwise Shutdown darkens everything, digits past the Scan Limit are dark, and each
// scanned digit shows its register decoded or raw as its Decode Mode bit says.
ModuleDisplay display_of(const Max7219& chip);

// Share of the time a lit LED is driven at a brightness step: (2·step + 1) / 32.
double duty_cycle(unsigned step);

// A word as it reads on the wire and what it sets, e.g. "0x0A0F Intensity 15",
// "0x0355 Digit 2 0x55", "0x0C01 Shutdown 1", "0x0000 No-Op".
std::string describe_word(std::uint16_t word);

}  // namespace sim
