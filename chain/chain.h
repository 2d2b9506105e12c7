#pragma once
// The MAX7219 serial interface on the port lines (DTR = CLK, TXD = DIN, RTS = LOAD),
// and the two ways to reach modules of a daisy chain: one word for every module,
// or one word pushed down to a single module behind No-Op words.
#include <cstdint>

namespace chain {

inline constexpr double clock_high_ms = 1.0;  // CLK high per bit
inline constexpr double load_ms = 1.0;        // LOAD pulse
inline constexpr double byte_gap_ms = 10.0;   // after each byte of a word

// The byte a number stands for: rounded to the nearest whole number (halves to even),
// then bits 7..0, so 300 gives 44 and -1 gives 255. Every finite double is a whole
// number past 2^53 and has a low byte; infinities and NaN have none and give 0.
std::uint8_t byte_of(double value);

// Shifts one byte out, most significant bit first, one 1 ms CLK pulse a bit.
// Does not latch: LOAD stays low, CLK low, DIN at the last bit.
void vystup(double data);

// The 1 ms LOAD pulse, then all three lines to rest.
void latch();

// One word for every module: `count` passes of register, value, load.
void broadcast(double register_number, double value, double count);

// Digit registers 1..8 set to 0 in every module: 8 × `count` words.
void clear_digits(double count);

// Moves the word just shifted in by hand to module `target` behind 2·target − 2 zero
// bytes and latches it; a target below 1 sends nothing.
void place_word(double target);

}  // namespace chain
