#pragma once
// The MAX7219 serial interface on the port lines (DTR = CLK, TXD = DIN, RTS = LOAD),
// and the two ways to reach modules of a daisy chain: one word for every module,
// or one word pushed down to a single module behind No-Op words.
// Every command takes whole bytes and counts; reading them from what an operator typed
// is the caller's business.
#include "chain/link.h"

#include <cstdint>

namespace chain {

// The lengths the link's timing gives: each CLK pulse, the LOAD pulse, the gap after
// each byte, and a word with its load pulse, all waits and no line call.
constexpr double pulse_ms(const chip::PulseTiming& timing) { return timing.pulse_us / 1000.0; }
constexpr double byte_gap_ms_at(const chip::PulseTiming& timing) { return timing.gap_us / 1000.0; }
constexpr double word_ms_at(const chip::PulseTiming& timing)
{
    return 17 * pulse_ms(timing) + 2 * byte_gap_ms_at(timing);
}

// CLK high, CLK low between two bits and LOAD each last at least the chip's whole clock
// period (100 ns; its minimums are 50 ns), whatever the timing: with no wait asked for and
// a DIN that keeps its level, nothing else parts one edge from the next on a fast port.
inline constexpr double shortest_pulse_ms = 0.0001;
constexpr double held_ms(const chip::PulseTiming& timing)
{
    return pulse_ms(timing) > shortest_pulse_ms ? pulse_ms(timing) : shortest_pulse_ms;
}

// The same at the timing the panel has always used.
inline constexpr double clock_high_ms = pulse_ms(chip::original_timing);  // CLK high per bit
inline constexpr double load_ms = pulse_ms(chip::original_timing);        // LOAD pulse
inline constexpr double byte_gap_ms = byte_gap_ms_at(chip::original_timing);  // after each byte of a word
// A word with its load pulse, at the nominal lengths: 37 ms.
inline constexpr double word_ms = word_ms_at(chip::original_timing);
static_assert(clock_high_ms == 1.0 && byte_gap_ms == 10.0 && word_ms == 37.0);

// Shifts one byte out, most significant bit first, one CLK pulse a bit.
// Does not latch: LOAD stays low, CLK low, DIN at the last bit.
void vystup(Link& link, std::uint8_t byte);

// The LOAD pulse, then all three lines to rest.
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
