// How the modules are put in rows for the space they have: the largest readable cell
// with every module in view, or a vertical scroll when even the smallest leaves some
// out; never anything to scroll sideways.
#include "panel/modules_view.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using panel::Face;
using panel::grid_for;
using panel::ModuleGrid;
using panel::ModuleMetrics;
using Shape = panel::ModuleShape;

// About what the register font and the caption font give at 96 dpi.
const ModuleMetrics metrics{133, 20, 58, 13};
constexpr int scroll_bar = 15;

bool fits(QSize size, QSize space) { return size.width() <= space.width() && size.height() <= space.height(); }

std::string name(QSize space, int modules, Face face)
{
    return std::to_string(space.width()) + "x" + std::to_string(space.height()) + ", " + std::to_string(modules) +
           (face == Face::matrix ? " matrices" : " digit modules");
}

TEST(ModuleGrid, LargestReadableCellWithAllInViewElseScrollsOnlyVertically)
{
    const QSize spaces[] = {{131, 600}, {337, 560}, {500, 400}, {940, 700}, {1233, 600},
                            {1900, 900}, {300, 150}, {2400, 260}, {100, 100}};
    for (const QSize space : spaces)
        for (int modules : {1, 2, 4, 9, 16, 33, 64})
            for (Face face : {Face::matrix, Face::digits}) {
                SCOPED_TRACE(name(space, modules, face));
                const ModuleGrid grid = grid_for(space, modules, face, metrics, scroll_bar);
                ASSERT_GE(grid.columns, 1);
                ASSERT_LE(grid.columns, modules);
                EXPECT_GE(grid.cell, Shape::min_cell);
                EXPECT_LE(grid.cell, Shape::max_cell);
                const QSize size = Shape::grid(modules, grid.columns, grid.cell, face, metrics);
                const int width = space.width() - (grid.scrolls ? scroll_bar : 0);
                // Nothing sideways, unless one module alone is wider than the space.
                if (Shape::grid(1, 1, Shape::min_cell, face, metrics).width() <= width) {
                    EXPECT_LE(size.width(), width);
                } else {
                    EXPECT_EQ(grid.columns, 1);
                }

                bool any_fits_at_least = false;
                for (int columns = 1; columns <= modules; ++columns)
                    any_fits_at_least |= fits(Shape::grid(modules, columns, Shape::min_cell, face, metrics), space);
                EXPECT_EQ(grid.scrolls, !any_fits_at_least);
                if (!grid.scrolls) {
                    EXPECT_LE(size.height(), space.height());
                    // No other number of columns shows them larger.
                    for (int columns = 1; grid.cell < Shape::max_cell && columns <= modules; ++columns) {
                        EXPECT_FALSE(fits(Shape::grid(modules, columns, grid.cell + 1, face, metrics), space))
                            << columns << " columns at cell " << grid.cell + 1;
                    }
                } else if (grid.cell > Shape::min_cell) {
                    // Scrolling: a whole row still fits the height.
                    EXPECT_LE(2 * Shape::margin + Shape::module(grid.cell, face, metrics).height(), space.height());
                }
            }
}

TEST(ModuleGrid, ChosenForCommonShapesOfSpace)
{
    struct Case {
        QSize space;
        int modules;
        ModuleGrid expected;
    };
    const Case cases[] = {
        // One module, all the room it wants: the largest cell.
        {{1900, 900}, 1, {1, Shape::max_cell, false}},
        // Everything fits at the largest cell in one row or several: one row.
        {{3000, 2000}, 4, {4, Shape::max_cell, false}},
        // A wide, low space: one row of eight, as large as the height allows (23 is
        // 8 · 23 + 2 · 7 = 198 high, plus caption and registers 292 with margins).
        {{1900, 300}, 8, {8, 23, false}},
        // Too many for the height: as many columns as the width takes beside the
        // scroll bar, the cell as large as they leave room for.
        {{1233, 600}, 64, {8, 16, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.space, c.modules, Face::matrix));
        const ModuleGrid grid = grid_for(c.space, c.modules, Face::matrix, metrics, scroll_bar);
        EXPECT_EQ(std::tie(grid.columns, grid.cell, grid.scrolls),
                  std::tie(c.expected.columns, c.expected.cell, c.expected.scrolls))
            << grid.columns << " columns, cell " << grid.cell << (grid.scrolls ? ", scrolls" : "");
    }
}

// Of the column counts that give the same cell, the one with the fewest rows, then the
// fewest columns: nine modules that fit two rows go five and four, not eight and one.
TEST(ModuleGrid, EqualCellsGoToTheFewestRowsAsEvenAsTheyCome)
{
    const QSize one = Shape::module(Shape::min_cell + 4, Face::matrix, metrics);
    const int width = 2 * Shape::margin + 8 * one.width() + 7 * Shape::column_gap;
    const int height = 2 * Shape::margin + 2 * one.height() + Shape::row_gap;
    const ModuleGrid grid = grid_for(QSize(width, height), 9, Face::matrix, metrics, scroll_bar);
    EXPECT_FALSE(grid.scrolls);
    EXPECT_EQ(grid.columns, 5);
}

}  // namespace
