#pragma once
// The panel's edge: the numbers its boxes read (doubles, possibly with a fraction,
// possibly 0) turned into the bytes and counts the chain commands take.
#include <cstdint>
#include <optional>

namespace panel {

// The byte a number stands for: rounded to the nearest whole number (halves to even),
// then bits 7..0, so 300 gives 44 and -1 gives 255. Every finite double is a whole
// number past 2^53 and has a low byte; infinities and NaN have none and give 0.
std::uint8_t byte_of(double value);

// Passes counted as the panel always has: from 1 while not above the limit. 2.5 gives
// two, anything below 1 (or NaN) none, and so does a limit of 2^53 or more, which a
// double could never count to.
std::uint64_t passes_of(double limit);

// The zero bytes that move a hand-entered word to module `target`: none for 1, 2k − 2
// for k (counted as above, so 1.5 gives one). No value when nothing is to be sent: a
// target below 1, or one too far to be counted to, where latching short of it would
// write the wrong module.
std::optional<std::uint64_t> zero_bytes_to(double target);

}  // namespace panel
