#pragma once
// The bitmap font for text on 8-pixel-high matrices: proportional glyphs drawn in
// chain/matrix_font.txt, which the build compiles in. Every letter of Czech and Slovak
// in both cases, A-Z, digits, common punctuation and the degree sign.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace chain {

// One character: its columns left to right, bit 0 the top row (as a matrix module's
// digit registers take them). No spacing of its own.
struct Glyph {
    std::vector<std::uint8_t> columns;
};

class MatrixFont {
public:
    // The font drawn for this program.
    static const MatrixFont& builtin();

    // A font file: "= X" (or "= U+0020") starts the glyph of character X, eight lines of
    // '#' and '.' follow, all as wide; lines starting with ';' and blank lines between
    // glyphs are comments. Throws std::invalid_argument naming the line at a fault.
    static MatrixFont parse(std::string_view text);

    // Null when the font lacks the character.
    const Glyph* glyph(char32_t character) const;
    const std::map<char32_t, Glyph>& glyphs() const { return glyphs_; }

private:
    std::map<char32_t, Glyph> glyphs_;
};

}  // namespace chain
