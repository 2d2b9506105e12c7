#pragma once
// Writing chosen registers of one module of a chain, or of all of them: the pattern of
// a matrix module, text in Code B, brightness. A word for one module goes in with
// No-Op words on both sides, one for every other module of the chain, so that the one
// load pulse changes that module alone, whatever the chain held before.
#include "chain/code_b_text.h"
#include "chain/link.h"
#include "chain/pattern.h"

#include <cstdint>
#include <span>
#include <vector>

namespace chain {

struct Word {
    std::uint8_t address;  // register, D11..D8
    std::uint8_t data;
    bool operator==(const Word&) const = default;
};

// Shifts one word in, address first, each byte followed by the usual gap; no load.
void shift_word(Link& link, Word word);

// Whether `module` names a module of a chain of `modules`: 1 ≤ module ≤ modules.
constexpr bool in_chain(std::uint64_t module, std::uint64_t modules) { return module >= 1 && module <= modules; }

// Each word in turn into module `module` (1 = nearest the port) of a chain of
// `modules`: No-Op words for the modules past it, the word, No-Op words for the
// modules before it, one load pulse. `modules` words and one load a word given; every
// byte is followed by the usual gap. At the end, modules − module + 1 No-Op words with no
// load push the last word out past the chain, so that a display button's loads, one a
// word, cannot hand it on to the modules beyond. Throws std::invalid_argument, before any
// line moves, when the module is not in the chain.
void write_module(Link& link, std::uint64_t module, std::uint64_t modules, std::span<const Word> words);
inline void write_module(Link& link, std::uint64_t module, std::uint64_t modules, Word word)
{
    write_module(link, module, modules, std::span<const Word>(&word, 1));
}

// Each word in turn into every module: `modules` copies of it, then one load, so that
// no module latches a word that earlier traffic left in its shift register.
void write_all(Link& link, std::uint64_t modules, std::span<const Word> words);
inline void write_all(Link& link, std::uint64_t modules, Word word)
{
    write_all(link, modules, std::span<const Word>(&word, 1));
}

// Digit registers 1..8 (digits 0..7, a matrix module's columns 1..8) take the pattern's
// columns, left to right.
std::vector<Word> pattern_words(const Pattern& pattern);

// The Intensity register; `level` 0..15 (std::out_of_range otherwise).
Word intensity_word(unsigned level);

// The eight digits of a text that fits (std::invalid_argument otherwise), digit 0
// first, after Decode Mode = Code B on all digits when `set_code_b` asks for it.
std::vector<Word> text_words(const CodeBText& text, bool set_code_b);

}  // namespace chain
