#pragma once
// What a virtual matrix module lights, as rows of '#' and '.', top row first.
#include "sim/display.h"
#include "sim/max7219.h"

#include <array>
#include <string>

namespace testing_support {

inline std::array<std::string, 8> lit_rows(const sim::Max7219& chip)
{
    const sim::ModuleDisplay shown = sim::display_of(chip);
    std::array<std::string, 8> rows;
    for (unsigned row = 0; row < 8; ++row)
        for (unsigned column = 0; column < 8; ++column)
            rows[row] += shown.matrix_lit(column, row) ? '#' : '.';
    return rows;
}

}  // namespace testing_support
