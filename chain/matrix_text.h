#pragma once
// Text on a display of matrix modules: UTF-8 text made into columns of the matrix font,
// placed on a frame, or scrolled across it right to left one column a step.
#include "chain/frame.h"
#include "chain/matrix_font.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chain {

// A text's columns, left to right, bit 0 the top row: its glyphs with one dark column
// between them. When the font lacks characters, or the text is not UTF-8, `refusal`
// says so (in Czech, naming every character missing) and there are no columns.
struct MatrixText {
    std::vector<std::uint8_t> columns;
    std::vector<char32_t> missing;  // each once, in the order met
    bool broken_utf8 = false;
    std::string refusal;

    bool ok() const { return refusal.empty(); }
};

MatrixText render_text(std::string_view utf8, const MatrixFont& font = MatrixFont::builtin());

enum class Align : std::uint8_t { left, centre, right };

// The columns on a frame of the given size, eight rows high, as near the middle of its
// height as whole rows allow; a text wider than the frame shows its start, middle or
// end as placed.
Frame placed(const std::vector<std::uint8_t>& columns, unsigned width, unsigned height, Align align);

// Text too wide for the display, moving right to left one column a step. Step 0 shows
// the text's first column at the display's right edge. A pass runs until the text has
// left at the left edge (a blank frame), or, for the last pass when asked, stops as soon
// as its last column reaches the right edge: the text's end stays on the display.
struct Scroll {
    std::vector<std::uint8_t> columns;
    unsigned width = 0;
    unsigned height = 8;
    bool end_on_last_frame = false;
    std::optional<std::uint64_t> passes = 1;  // none: until stopped

    // Steps in all; none when it scrolls until stopped.
    std::optional<std::uint64_t> steps() const;
    // The frame at any step (past the end, the last one).
    Frame frame(std::uint64_t step) const;
};

}  // namespace chain
