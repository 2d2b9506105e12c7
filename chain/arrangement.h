#pragma once
// How the modules of a chain are mounted to form one display: K modules to a row, R rows,
// the corner module 1 sits in, whether the rows run back and forth, and how every module
// is turned or mirrored (as NATOČENÍ MODULŮ turns one). Maps a pixel of the display to the
// module, digit register and bit that light it.
#include "chain/pattern.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace chain {

enum class Corner : std::uint8_t { top_left, top_right, bottom_left, bottom_right };

struct Arrangement {
    // Every side of a matrix module: 8 pixels.
    static constexpr unsigned module_side = 8;
    // The longest chain the arrangement is read for.
    static constexpr unsigned max_modules = 256;

    unsigned across = 1;  // modules in a row
    unsigned rows = 1;
    // Each row after the first runs back the other way, its modules turned half round as
    // they must be for the chain to run on through them (a module's input faces the
    // module before it). Otherwise every row runs from the same side as the first.
    bool serpentine = false;
    Corner first = Corner::top_left;  // where module 1 is, seen from the front
    Orientation orientation;          // of every module, as sent

    unsigned modules() const { return across * rows; }
    unsigned width() const { return across * module_side; }
    unsigned height() const { return rows * module_side; }
    bool operator==(const Arrangement&) const = default;
};

// The LED that shows one pixel of the display.
struct Led {
    unsigned module = 1;  // 1 = nearest the port
    unsigned digit = 0;   // digit register 0..7 (address digit + 1)
    unsigned bit = 0;     // bit of that register's byte, 0..7
    bool operator==(const Led&) const = default;
};

// Pixel (x, y) of the display, x from the left, y from the top; both must lie on it
// (std::out_of_range otherwise).
Led led_of(const Arrangement& arrangement, unsigned x, unsigned y);

// The command line's spelling: "KxR", "-serpentine" after it for rows that run back and
// forth, then, each after a comma, the corner of module 1 ("top-left" unless named:
// "top-right", "bottom-left", "bottom-right"), the turn ("90", "180", "270") and
// "mirror". "4x1", "4x2-serpentine,bottom-right", "8x1,top-right,180,mirror".
struct ArrangementError {
    std::string what;  // in Czech
};
std::variant<Arrangement, ArrangementError> parse_arrangement(std::string_view text);
// The shortest spelling that reads back as the same arrangement.
std::string arrangement_text(const Arrangement& arrangement);

}  // namespace chain
