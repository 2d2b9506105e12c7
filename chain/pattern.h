#pragma once
// An 8 × 8 picture for a matrix module, as the panel's grid draws it, and the ways a
// module may be mounted or wired that turn it: the pattern is turned before it is sent,
// so that the module shows it the way it was drawn.
#include <array>
#include <cstdint>
#include <optional>

namespace chain {

struct Pattern {
    // Column 0 (left) .. 7; bit r of a column is row r, row 0 the top. The same bytes as
    // the grid's column codes, and what digit registers 1..8 of a matrix module take.
    std::array<std::uint8_t, 8> columns{};

    bool lit(unsigned column, unsigned row) const { return ((unsigned{columns.at(column)} >> row) & 1u) != 0; }
    void set(unsigned column, unsigned row, bool on);

    bool operator==(const Pattern&) const = default;
};

struct Orientation {
    unsigned quarter_turns = 0;  // clockwise, 0..3
    bool mirrored = false;       // left and right swapped, before turning

    // 0, 90, 180 or 270 degrees clockwise; nothing for any other angle.
    static std::optional<Orientation> of_degrees(int degrees, bool mirrored = false);
    unsigned degrees() const { return 90 * (quarter_turns % 4); }
    bool operator==(const Orientation&) const = default;
};

// The pattern mirrored (if asked), then turned clockwise by the quarter turns.
Pattern oriented(const Pattern& pattern, Orientation orientation);

// Where the LED drawn at (column, row) of a module ends up in the pattern sent to it.
struct Cell {
    unsigned column = 0;
    unsigned row = 0;
    bool operator==(const Cell&) const = default;
};
Cell oriented(Cell drawn, Orientation orientation);

}  // namespace chain
