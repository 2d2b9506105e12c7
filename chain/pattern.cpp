#include "chain/pattern.h"

namespace chain {
namespace {

constexpr unsigned last = 7;

}  // namespace

void Pattern::set(unsigned column, unsigned row, bool on)
{
    const auto bit = static_cast<std::uint8_t>(1u << row);
    std::uint8_t& code = columns.at(column);
    code = on ? static_cast<std::uint8_t>(code | bit) : static_cast<std::uint8_t>(code & ~bit);
}

std::optional<Orientation> Orientation::of_degrees(int degrees, bool mirror)
{
    if (degrees < 0 || degrees > 270 || degrees % 90 != 0)
        return std::nullopt;
    return Orientation{static_cast<unsigned>(degrees / 90), mirror};
}

Cell oriented(Cell drawn, Orientation orientation)
{
    Cell cell = drawn;
    if (orientation.mirrored)
        cell.column = last - cell.column;
    // A clockwise quarter turn: the top row becomes the right column.
    for (unsigned turn = 0; turn < orientation.quarter_turns % 4; ++turn)
        cell = {last - cell.row, cell.column};
    return cell;
}

Pattern oriented(const Pattern& pattern, Orientation orientation)
{
    Pattern result;
    for (unsigned column = 0; column <= last; ++column)
        for (unsigned row = 0; row <= last; ++row)
            if (pattern.lit(column, row)) {
                const Cell to = oriented(Cell{column, row}, orientation);
                result.set(to.column, to.row, true);
            }
    return result;
}

}  // namespace chain
