#pragma once
// How the chain window lays a chain's modules out: the size of a module at a given LED
// cell, and the grid of rows and columns that shows them largest in the room there is.
#include <QSize>

namespace panel {

// How modules are drawn; real chains are built of one kind.
enum class Face { matrix, digits };

// The parts of a module that keep their size whatever the LEDs' size, in pixels.
struct ModuleMetrics {
    int text_width = 0;     // the widest register line
    int caption_height = 0;  // "IO n" above the LEDs
    int text_height = 0;    // the register lines beneath them
    int label_height = 0;   // the digit numbers beneath seven-segment digits
};

// Modules in rows, module 1 at the top left: how many a row, and the LED cell.
struct ModuleGrid {
    int columns = 1;
    int cell = 0;          // one LED, or the width of one seven-segment digit
    bool scrolls = false;  // taller than the space: it scrolls vertically
};

// Sizes of the modules and the gaps between them, for a given cell.
struct ModuleShape {
    static constexpr int margin = 8;
    static constexpr int column_gap = 14;
    static constexpr int row_gap = 12;
    // Below this the LEDs and digits stop being readable; above it they only waste room.
    static constexpr int min_cell = 10;
    static constexpr int max_cell = 48;
    static constexpr int usual_cell = 20;

    static int pad(int cell) { return cell / 3 > 3 ? cell / 3 : 3; }
    static int digitHeight(int cell);
    static QSize panel(int cell, Face face, const ModuleMetrics& metrics);
    static QSize module(int cell, Face face, const ModuleMetrics& metrics);
    // The whole grid of `modules` in rows of `columns`, margins included.
    static QSize grid(int modules, int columns, int cell, Face face, const ModuleMetrics& metrics);
};

// The grid that shows the modules largest in `space`: of every number of columns, the
// one that gives the largest cell with all modules in view (the fewest rows among
// equals). When even the smallest readable cell leaves some out, the grid scrolls
// vertically instead: as many columns as the width takes beside a scroll bar
// `scroll_bar` wide, the cell as large as that width allows while one row still fits
// the height. Nothing ever scrolls sideways but a module wider than the whole space.
ModuleGrid grid_for(QSize space, int modules, Face face, const ModuleMetrics& metrics, int scroll_bar);

}  // namespace panel
