/*
 * Sizes one module from its LED cell and its fixed text metrics. grid_for then searches column
 * counts and cells for the largest layout that fits, and falls back to a vertically scrolling one.
 */
#include "panel/module_grid.h"

#include <algorithm>
#include <cmath>

namespace panel {

int ModuleShape::digitHeight(int cell) { return static_cast<int>(std::lround(1.9 * cell)); }

QSize ModuleShape::panel(int cell, Face face, const ModuleMetrics& metrics)
{
    // Eight cells plus padding on each side: cell 20 gives pad 6 and a side of 172.
    const int side = 8 * cell + 2 * pad(cell);
    if (face == Face::matrix)
        return {side, side};
    return {side, digitHeight(cell) + metrics.label_height + 2 * pad(cell)};
}

QSize ModuleShape::module(int cell, Face face, const ModuleMetrics& metrics)
{
    const QSize leds = panel(cell, face, metrics);
    return {std::max(leds.width(), metrics.text_width), metrics.caption_height + leds.height() + metrics.text_height};
}

QSize ModuleShape::grid(int modules, int columns, int cell, Face face, const ModuleMetrics& metrics)
{
    modules = std::max(1, modules);
    columns = std::clamp(columns, 1, modules);
    // Rows round up: 10 modules in 4 columns take 3 rows.
    const int rows = (modules + columns - 1) / columns;
    const QSize one = module(cell, face, metrics);
    return {2 * margin + columns * one.width() + (columns - 1) * column_gap,
            2 * margin + rows * one.height() + (rows - 1) * row_gap};
}

ModuleGrid grid_for(QSize space, int modules, Face face, const ModuleMetrics& metrics, int scroll_bar)
{
    using Shape = ModuleShape;
    modules = std::max(1, modules);
    const auto rows = [&](int columns) { return (modules + columns - 1) / columns; };

    // Cell 0 marks that no layout has fitted yet.
    ModuleGrid best{1, 0, false};
    for (int columns = 1; columns <= modules; ++columns) {
        // More columns only get wider.
        if (Shape::grid(modules, columns, Shape::min_cell, face, metrics).width() > space.width())
            break;
        // Tries cells from the largest down, but only while one could still beat the best so far:
        // a larger cell, or an equal one with fewer rows.
        for (int cell = Shape::max_cell;
             cell >= Shape::min_cell &&
             (cell > best.cell || (cell == best.cell && rows(columns) < rows(best.columns)));
             --cell) {
            const QSize size = Shape::grid(modules, columns, cell, face, metrics);
            if (size.width() <= space.width() && size.height() <= space.height()) {
                best = {columns, cell, false};
                // The first fit from the top is the largest cell for this column count.
                break;
            }
        }
    }
    if (best.cell > 0)
        return best;

    // Too many for the height: rows as wide as the width takes beside the scroll bar.
    const int width = space.width() - scroll_bar;
    ModuleGrid scrolled{1, Shape::min_cell, true};
    // Most columns first, so that the fewest rows scroll; one column if none fits.
    for (int columns = modules; columns > 1; --columns)
        if (Shape::grid(modules, columns, Shape::min_cell, face, metrics).width() <= width) {
            scrolled.columns = columns;
            break;
        }
    for (int cell = Shape::max_cell; cell > Shape::min_cell; --cell) {
        // The height of a single row with its margins, which must still fit the space.
        const int row = 2 * Shape::margin + Shape::module(cell, face, metrics).height();
        if (Shape::grid(modules, scrolled.columns, cell, face, metrics).width() <= width && row <= space.height()) {
            // The cell stays at min_cell when no larger one fits.
            scrolled.cell = cell;
            break;
        }
    }
    return scrolled;
}

}  // namespace panel
