#pragma once
// What the chain is left holding before the port lets go. Linux and macOS raise DTR and
// RTS when a port opens: one CLK edge and one LOAD edge the program does not choose, and
// a TTL adapter's own return to rest after opening makes such a pair too. Whatever the
// shift registers hold then is shifted one bit and latched. 0x8001 is a word that stays
// harmless through all of that: a No-Op (D15..D12 are ignored), 0002 or 0003 shifted by
// one bit, still a No-Op; inverted by the wrong levels it is 7FFE, and shifted FFFC:
// display test off either way.
#include "chain/link.h"

#include <cstdint>

namespace chain {

inline constexpr std::uint16_t park_word = 0x8001;
// Shifted when the chain's length is not known (or shorter): words past the last
// module fall off its end.
inline constexpr std::uint64_t park_words_at_least = 8;
// A count typed by mistake must not hold the port for minutes as it closes (a word takes
// 16 ms and more); modules past this many keep what the last command left them.
inline constexpr std::uint64_t park_words_at_most = 256;

// Shifts park_word for `modules` modules (park_words_at_least to park_words_at_most),
// without LOAD, then rests the lines. Throws PortFailed as every command does.
void park_words(Link& link, std::uint64_t modules = 0);

}  // namespace chain
