#include "chain/pattern.h"

namespace chain {
namespace {

constexpr unsigned last = 7;

Pattern mirrored(const Pattern& pattern)
{
    Pattern result;
    for (unsigned column = 0; column <= last; ++column)
        result.columns[column] = pattern.columns[last - column];
    return result;
}

// A clockwise quarter turn: the top row becomes the right column.
Pattern turned(const Pattern& pattern)
{
    Pattern result;
    for (unsigned column = 0; column <= last; ++column)
        for (unsigned row = 0; row <= last; ++row)
            result.set(column, row, pattern.lit(row, last - column));
    return result;
}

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

Pattern oriented(const Pattern& pattern, Orientation orientation)
{
    Pattern result = orientation.mirrored ? mirrored(pattern) : pattern;
    for (unsigned turn = 0; turn < orientation.quarter_turns % 4; ++turn)
        result = turned(result);
    return result;
}

}  // namespace chain
