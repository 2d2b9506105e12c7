#pragma once
// The MAX7219 serial interface on the port lines (DTR = CLK, TXD = DIN, RTS = LOAD),
// and the two ways to reach modules of a daisy chain: one word for every module,
// or one word pushed down to a single module behind No-Op words.
// Every command takes whole bytes and counts; reading them from what an operator typed
// is the caller's business.
#include "chain/link.h"

#include <cstdint>

namespace chain {

inline constexpr double clock_high_ms = 1.0;  // CLK high per bit
inline constexpr double load_ms = 1.0;        // LOAD pulse
inline constexpr double byte_gap_ms = 10.0;   // after each byte of a word
// A word with its load pulse, at the nominal lengths: 37 ms.
inline constexpr double word_ms = 16 * clock_high_ms + 2 * byte_gap_ms + load_ms;

// Shifts one byte out, most significant bit first, one 1 ms CLK pulse a bit.
// Does not latch: LOAD stays low, CLK low, DIN at the last bit.
void vystup(Link& link, std::uint8_t byte);

// The 1 ms LOAD pulse, then all three lines to rest.
void latch(Link& link);

// A byte typed by hand: shifted in, then the lines to rest without a load pulse, so
// that it waits in the chain for the next byte or the confirm.
void shift_then_rest(Link& link, std::uint8_t byte);

// One word for every module: `passes` times register, value, load.
void broadcast(Link& link, std::uint8_t register_address, std::uint8_t value, std::uint64_t passes);

// Digit registers 1..8 set to 0 in every module: 8 × `passes` words.
void clear_digits(Link& link, std::uint64_t passes);

// Moves the word just shifted in by hand down the chain behind `zero_bytes` zero bytes
// and latches it: 2k − 2 zero bytes put it into module k.
void place_word(Link& link, std::uint64_t zero_bytes);

}  // namespace chain
