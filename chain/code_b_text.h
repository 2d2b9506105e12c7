#pragma once
// Text for an eight-digit seven-segment module in the chip's Code B font: 0-9, '-',
// E, H, L, P and blank, each with an optional decimal point.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chain {

struct CodeBText {
    // Data bytes for digit registers 0..7 (addresses 1..8) under Code B decoding: the
    // character in D3..D0, the decimal point in D7. Digit 7 is the leftmost place on
    // the common modules, so the text starts there; places it leaves free are blank.
    std::array<std::uint8_t, 8> digits{};
    // Characters the font has no shape for, each once, in the order they first appear.
    std::vector<char32_t> refused;
    // Places the text takes, a decimal point counted with the character before it.
    std::size_t places = 0;

    bool fits() const { return refused.empty() && places <= digits.size(); }
};

// Reads UTF-8 text (a broken sequence reads as U+FFFD, which is refused): digits,
// '-', E, H, L, P (either case) and space are characters; '.' lights the decimal point
// of the character before it, or stands on a blank place of its own where there is
// none (at the start, or after another '.').
CodeBText code_b_text(std::string_view utf8);

// A character as a message names it: itself in quotes when it can be seen, its code
// point (U+0009) when it cannot.
std::string character_name(char32_t character);

// Why a text does not fit, in Czech; empty when it fits.
std::string describe_refusal(const CodeBText& text);

}  // namespace chain
